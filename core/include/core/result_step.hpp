#pragma once
// The loaded result step: what the result readers fill and the views, picks and result routines read.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Object kinds of a result step (`object_kinds`); opening a result file sets every object to workpiece.
inline constexpr std::int32_t result_object_electrode = 1;
inline constexpr std::int32_t result_object_workpiece = 2;
inline constexpr std::int32_t result_object_coating = 3;
inline constexpr std::int32_t result_object_interface = -1;

// Counts are 0 and the arrays empty until a result file is loaded; the readers size and fill them.
struct ResultStepFields {
  int node_count = 0;
  int element_count = 0;
  int object_count = 0;
  int boundary_face_count = 0;
  int tool_count = 0;
  int tool_point_capacity = 0;  // second extents of the tool tables
  int tool_facet_capacity = 0;
  OneBased<float, 2> node_coords;            // 3 x node_count, mm
  OneBased<float, 2> reference_coords;       // 3 x node_count: displacements are scaled against these
  OneBased<std::int32_t, 2> connectivity;    // 8 x element_count
  OneBased<std::int32_t, 1> element_object;  // object number per element
  OneBased<std::int32_t, 2> boundary_faces;  // 4 x boundary_face_count, corner nodes
  OneBased<std::int32_t, 1> face_owner;      // owner element per boundary face
  OneBased<std::int32_t, 2> node_kinds;      // 2 x node_count: kind code and object
  OneBased<std::int32_t, 1> node_code;       // one code per node
  int contact_point_count = 0;
  OneBased<std::int32_t, 1> contact_nodes;  // node numbers of the contact points
  OneBased<std::int32_t, 1> tool_point_count;
  OneBased<std::int32_t, 1> tool_facet_count;
  OneBased<float, 3> tool_points;            // (tool, point, x/y/z)
  OneBased<float, 3> reference_tool_points;  // (tool, point, x/y/z)
  OneBased<std::int32_t, 3> tool_facets;     // (tool, facet, corner): point numbers within that tool
  OneBased<std::int32_t, 1> object_kinds;    // per object, result_object_*
  // Two further counts of the step, handed to the result routines with these start values.
  int count_a = 9, count_b = 1;
};

}  // namespace core
