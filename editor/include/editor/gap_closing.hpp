#pragma once
// Closing the gaps of the model before existing connections are defined: the tool contact of the
// model's surface nodes (codes, re-projection onto the tool surfaces, release and hand-over), and
// the closing itself, which moves rigid groups of objects along z until they touch.

#include <array>
#include <cstdint>
#include <vector>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"

namespace editor {

// The contact tolerance of the tool surfaces, and the capture distance of codes above 9000.
inline constexpr float contact_tolerance = 0.05f;
inline constexpr float wide_capture = 2.5f;

// The tool of a tool contact code (a negative surface code), 0 when the code is not negative or
// names no tool in 1..tool_count.
std::int32_t contact_tool(float code, std::int32_t tool_count);

// The symmetry class of a code that is not negative: 0..7 for the eight symmetry codes, code div
// 1000 from 10000 on; -1 for any other code, which is left alone.
std::int32_t symmetry_class(float code);

// -(class * 1000 + 110 + tool).
float tool_contact_code(std::int32_t symmetry_class, std::int32_t tool);

// ---- kernels for one node P and one facet V1 V2 V3 ----

using Point = std::array<float, 3>;

struct FacetRelation {
  Point a{}, b{}, c{};  // V1 - P, V2 - P, V3 - P
  Point n{};            // unit((V3 - V1) x (V2 - V1))
  float plane_distance = 0.0f;
  bool degenerate = false;  // zero area: no normal
};
FacetRelation relate_node_to_tool_facet(const Point& p, const Point& v1, const Point& v2, const Point& v3);

// The nearest edge (1: V1-V2, 2: V2-V3, 3: V3-V1) whose line has the foot of P on it, 0 when none.
struct NearestEdge {
  int edge = 0;
  float distance = 0.0f;
};
NearestEdge find_nearest_facet_edge(const Point& p, const Point& v1, const Point& v2, const Point& v3);

// The nearest corner (1..3; the lower on a tie) from A, B, C and its distance.
struct NearestVertex {
  int corner = 1;
  float distance = 0.0f;
};
NearestVertex find_nearest_facet_vertex(const Point& a, const Point& b, const Point& c);

// (B x A).n, (C x B).n, (A x C).n in double; the foot of P is in the triangle when all >= -1e-12.
std::array<double, 3> compute_triangle_side_products(const Point& a, const Point& b, const Point& c, const Point& n);

Point compute_tool_facet_normal(const Point& v1, const Point& v2, const Point& v3);

// Codes, re-projects or releases the mesh's surface nodes against the surface of tool `tool`
// (1..tool_count); called for every tool in ascending order within one run, since the list signs
// that mark handled nodes are restored by the call for the last tool.
void snap_nodes_to_facing_surface(std::int32_t tool, std::int32_t tool_count, core::ModelMesh& m);

// The same, trying every facet for every node: what the fast form must give.
void snap_nodes_to_facing_surface_literal(std::int32_t tool, std::int32_t tool_count, core::ModelMesh& m);

// Closes the gaps between the groups of objects (`groups`: objects + 1 entries, the group of
// each object and the group count): the tool contact of every tool, then the groups joined by a
// shared tool or by the xy symmetry plane, then round by round the nearest group above or below
// moved along z. Tools touching a moved group move with it. Ends early, returning false, when a
// round finds no group to close; the caller then restores the model. `progress` (0..100) may be
// null.
bool close_object_gaps(core::ModelMesh& m, const core::ObjectTable& o, std::int32_t tool_count,
                       core::OneBased<std::int32_t, 1> groups, void (*progress)(int) = nullptr);

// The nearest hits of one round, exposed for the tests: the same search trying every triangle.
bool close_object_gaps_literal(core::ModelMesh& m, const core::ObjectTable& o, std::int32_t tool_count,
                               core::OneBased<std::int32_t, 1> groups);

}  // namespace editor
