#pragma once
// The cut of the result mesh by a plane: the plane itself, the clipping of boundary faces to the side that
// remains, and the section polygon of one hexahedron. The section walk is shared by every scene that
// shows cut sections; it reports each corner's identity and local coordinates beside its position.

#include <array>
#include <cstdint>
#include <vector>

#include "core/one_based.hpp"

namespace view {

using Point3 = std::array<float, 3>;

// The plane through three points. `active` is false when the cut is off or when the points give no
// usable normal (collinear or coincident points): the scene is then drawn as if the cut were off.
struct CutPlane {
  bool active = false;
  Point3 p1{};      // the plane's first point
  Point3 normal{};  // unit normal of (P2 - P1) x (P3 - P1); points with d > 0 are removed
};

// points: 3 x 3, one point per column (x, y, z in rows). A cross product shorter than this is no normal.
inline constexpr float cut_normal_epsilon = 1.0e-12f;
CutPlane make_cut_plane(const core::OneBased<float, 2>& points, bool on);

// Signed distance n . (P - P1) in single precision, the one formula every caller uses.
inline float signed_distance(const CutPlane& c, float x, float y, float z) {
  return c.normal[0] * (x - c.p1[0]) + c.normal[1] * (y - c.p1[1]) + c.normal[2] * (z - c.p1[2]);
}

// ---- Boundary faces ----

// The clipped outline of one quadrilateral face. Each corner is either an original corner (its index 0..3
// into the face) or a new point; new points are listed in the order they are made.
struct ClippedFace {
  int corner_count = 0;                // 0: nothing is drawn
  std::array<int, 5> corners{};        // >= 0: original corner index; < 0: new point -1 - k
  int new_count = 0;                   // 0..2
  std::array<Point3, 2> new_points{};  // in the order they are added to the scene
};

// Clips the face with corners at `pos` (stored order) and their signed distances `d` to the remaining
// side (d <= 0). Crossings lie at least 0.1 % of their edge away from both corners.
void clip_face(const std::array<Point3, 4>& pos, const std::array<float, 4>& d, ClippedFace& out);

// ---- Element sections ----

enum class NodeSide : std::int8_t { remaining = -1, on_plane = 0, removed = 1 };

// |d| below 1e-4 (compared in double precision) lies on the plane.
inline NodeSide classify_node(float d) {
  const double v = d;
  if ((v < 0 ? -v : v) < 1.0e-4) return NodeSide::on_plane;
  return v > 0 ? NodeSide::removed : NodeSide::remaining;
}

// One corner of a section: a node on the plane (node_b == 0) or the crossing of the edge from node_a to
// node_b. `corner_a`/`corner_b` are the element's own corner numbers 1..8 (corner_b 0 for a node).
struct SectionCorner {
  int node_a = 0, node_b = 0;
  int corner_a = 0, corner_b = 0;
  Point3 world{};  // position in the scene
  Point3 local{};  // (xi, eta, zeta) in the element's cube -1..1
};

// First point, second point and 25 walk steps at most.
inline constexpr int max_section_corners = 27;
struct ElementSection {
  int count = 0;
  std::array<SectionCorner, max_section_corners> corners;
};

// Local coordinates of the element's eight corners (connectivity order).
inline constexpr std::array<Point3, 8> hex_corner_local{
    {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}};
// The six faces (corner numbers 1..8), each anticlockwise seen from outside.
inline constexpr std::array<std::array<int, 4>, 6> hex_faces{
    {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}}};

// The section of one hexahedron by the plane, from its eight node numbers, their signed distances and
// their positions. The corners come in order around the section's boundary, as they are found; an
// element wholly on one side, or touched at one node only, gives none. A section is drawn only with 3 to
// 8 corners, but every corner found is reported (each gets its own vertex in a scene).
void walk_element_section(const std::array<int, 8>& nodes, const std::array<float, 8>& d,
                          const std::array<Point3, 8>& pos, ElementSection& out);

// Whether the section's facet runs reversed (corners 1, k, k-1, ..., 2): the normal of its first three
// corners points away from the removed side. Collinear corners keep the order found.
bool section_reversed(const ElementSection& s, const CutPlane& plane);

}  // namespace view
