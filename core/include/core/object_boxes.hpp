#pragma once
// Per-object geometry of the model mesh: bounding boxes (with the symmetry planes taken into
// account for their centres), node centroids, the object owning a picked node, the electrode
// axes and the diameters of cooled electrodes' cooling surfaces.
//
// The box of an object covers the 8 nodes of every element of that object, starting from
// minimum +1.0e9 and maximum -1.0e9; all arithmetic in 32-bit reals. Elements whose object number
// lies outside 1..object count, and node numbers outside the coordinate array, are passed over.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

inline constexpr float empty_box_minimum = 1.0e9f;
inline constexpr float empty_box_maximum = -1.0e9f;

// The model space: every coordinate of the model and its tools lies within -1e9 to 1e9 mm, the range
// the boxes above are built for. Edits that would take a point out of it are refused.
inline constexpr float model_space_limit = 1.0e9f;
inline bool in_model_space(float v) { return v >= -model_space_limit && v <= model_space_limit; }  // false for NaN

// ObjectBoxes (3 x 2 x objects): minimum x, y, z, then maximum x, y, z of every object.
void compute_object_boxes(std::int32_t element_count, std::int32_t case_object_count, std::int32_t node_count,
                          const OneBased<std::int32_t, 1>& element_object_ids,
                          const OneBased<std::int32_t, 2>& element_connectivity,
                          const OneBased<float, 2>& node_coordinates, OneBased<float, 3>& object_boxes);

// object_box_records (9 x objects): minimum x, y, z, maximum x, y, z, centre x, y, z. A centre
// coordinate is 0 when the box starts on an active symmetry plane (|minimum| < 0.01).
void compute_object_boxes_with_symmetry(std::int32_t element_count, std::int32_t case_object_count,
                                        std::int32_t symmetry_xy, std::int32_t symmetry_yz, std::int32_t symmetry_zx,
                                        const OneBased<std::int32_t, 1>& element_object_ids,
                                        const OneBased<std::int32_t, 2>& element_connectivity,
                                        const OneBased<float, 2>& node_coordinates,
                                        OneBased<float, 2>& object_box_records);

// Centre of one object's box with the same rule at the tolerance 0.001.
void compute_object_box_centre(std::int32_t object, std::int32_t element_count, std::int32_t symmetry_xy,
                               std::int32_t symmetry_yz, std::int32_t symmetry_zx,
                               const OneBased<std::int32_t, 1>& element_object_ids,
                               const OneBased<std::int32_t, 2>& element_connectivity, float& centre_x, float& centre_y,
                               float& centre_z, const OneBased<float, 2>& node_coordinates);

// The object of the first element, among those of electrodes and workpieces, that uses the node;
// 0 when there is none.
void find_object_of_node(std::int32_t& object, std::int32_t element_count, std::int32_t node,
                         const OneBased<std::int32_t, 1>& object_kind,
                         const OneBased<std::int32_t, 1>& element_object_ids,
                         const OneBased<std::int32_t, 2>& element_connectivity);

// ObjectCentroids (3 x objects): mean of each object's distinct nodes, summed in the order the
// elements first meet them; (0, 0, 0) for an object without nodes.
void compute_object_centroids(std::int32_t element_count, std::int32_t case_object_count, std::int32_t node_count,
                              const OneBased<std::int32_t, 1>& element_object_ids,
                              const OneBased<std::int32_t, 2>& element_connectivity,
                              OneBased<float, 2>& object_centroids, const OneBased<float, 2>& node_coordinates);

// Electrode axis points (x, y) in object order, points within 0.01 of an earlier one dropped;
// one point (0, 0) when there is no electrode.
void compute_object_extents(const OneBased<std::int32_t, 1>& object_kind,
                            const OneBased<std::int32_t, 1>& element_object_ids,
                            const OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count,
                            std::int32_t case_object_count, std::int32_t symmetry_yz, std::int32_t symmetry_zx,
                            std::int32_t& electrode_centre_count, const OneBased<float, 2>& node_coordinates,
                            OneBased<float, 2>& electrode_centres);

// Value 3 of cooling_settings of every cooled object: twice the largest xy-distance of its
// cooling-surface nodes from the nearest electrode axis, at least 0.002.
void measure_object_diameters(std::int32_t case_object_count, std::int32_t node_count,
                              std::int32_t electrode_centre_count, const OneBased<std::int32_t, 1>& cooling_kind,
                              const OneBased<std::int32_t, 2>& node_kind_pairs,
                              const OneBased<float, 2>& node_coordinates, const OneBased<float, 2>& electrode_centres,
                              OneBased<float, 2>& cooling_settings);

}  // namespace core
