#pragma once
// Thin layer objects for coatings and interfaces: `add_surface_layer` grows a layer one element
// thick on the upper or lower faces of the active object, `attach_layers_to_surfaces` finds, for
// every interface object, its base object and the object across the layer from it.

#include <cstdint>

#include "core/boundary_face_list.hpp"
#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"

namespace editor {

inline constexpr int layer_side_upper = 1;
inline constexpr int layer_side_lower = 2;

// The largest model the files can hold: node and element numbers in five columns, object numbers
// in two.
inline constexpr std::int32_t max_model_nodes = 99999;
inline constexpr std::int32_t max_model_elements = 99999;
inline constexpr std::int32_t max_model_objects = 99;

// The limits a growing operation checks; the model files' own unless a caller (a benchmark of the
// in-memory work) gives wider ones.
struct ModelLimits {
  std::int32_t nodes = max_model_nodes;
  std::int32_t elements = max_model_elements;
  std::int32_t objects = max_model_objects;
};

// Outcome of add_surface_layer.
enum class LayerStatus {
  added = 0,
  no_face = 1,   // no face meets the range and the intervals
  inverted = 2,  // an element of the layer would fold over at a bend
  too_large = 3  // the model would pass the node, element or object limit
};

// Builds the layer on the faces of the active object that meet its range of faces, its interval
// limits and the symmetry planes, and appends it as a new object (origin 2, linked to the base on
// `side`) that becomes the active object. On anything but `added` it shows the reason (titled
// "Add upper layer..." or "Add lower layer...") and leaves the mesh and the objects as they were,
// apart from a boundary face list it may have rebuilt. The face list is left as it was for the
// old mesh; the caller marks it stale. Only the name arrays, links, origins, join partners and the
// mesh's per-object arrays grow; the caller grows the rest of the object table.
LayerStatus add_surface_layer(core::ObjectTable& objects, core::ModelMesh& mesh,
                              core::OneBased<std::int32_t, 1>& node_codes, int side, const ModelLimits& limits = {});

// Sets the base object (column 1 of interface_objects) of every interface and, where the opposing
// object (column 2) was found automatically (positive), finds it again: the nearest other object met
// by vertical rays from the interface's face nodes away from the base, else the object whose
// centroid lies nearest in that direction, else the base itself. A layer linked on both sides keeps
// its stored base, searching up when the base lies below it and down when above. The face list is
// used as passed: faces of objects without faces in it take the centroid rule.
void attach_layers_to_surfaces(std::int32_t face_count, std::int32_t object_count, std::int32_t node_count,
                               core::OneBased<std::int32_t, 2>& interface_objects,
                               const core::OneBased<std::int32_t, 2>& layer_links,
                               const core::OneBased<std::int32_t, 1>& object_kind,
                               const core::OneBased<std::int32_t, 1>& element_object_ids,
                               const core::BoundaryFaceList& faces, const core::OneBased<float, 2>& object_centroids,
                               const core::OneBased<float, 2>& node_coordinates);

// The same on the model's own face list, which must match the node numbering.
void attach_layers_to_surfaces(core::ObjectTable& objects, const core::ModelMesh& mesh);

}  // namespace editor
