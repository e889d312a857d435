#pragma once
// Node picking: the node of a view's boundary faces under the cursor of the last double click. Result
// views, nodal curves and the model editor hand over the arrays of the mesh their own view shows.

#include <array>
#include <cstdint>
#include <span>

#include "core/program_wide.hpp"
#include "core/view_state.hpp"

namespace view {

// What a view shows, for a pick. Element e, face f and node n (all from 1) are at [e-1], [4(f-1)..] and
// [3(n-1)..]. Node numbers outside 1..node_count and faces or elements past their arrays are passed
// over, never read.
struct PickMesh {
  int object_filter = 0;  // 0: all faces; else only faces whose element belongs to this object
  int face_count = 0;
  int node_count = 0;
  std::span<const std::int32_t> element_objects;  // object number per element
  std::span<const std::int32_t> boundary_faces;   // 4 node numbers per face
  std::span<const std::int32_t> face_elements;    // element per face
  float marker_radius = 0.0f;                     // sphere that marks a node picked for point information
  std::span<const float> node_coords;             // x, y, z per node, where the view shows them
  // The mirrored copies the view shows beside the mesh: z, x and y negated (the XY, YZ and ZX planes), and
  // each combination of the planes on. A node is found at any of its copies.
  bool mirror_xy = false, mirror_yz = false, mirror_zx = false;
};

// The node of the mesh nearest to the eye whose projection lies within `tolerance` of the cursor (sx,
// sy): view coordinates with the centre at 0 and the view from -0.5 to 0.5 across, y upwards. The
// camera's eye, target and up are those of the last redraw; `aspect` is the view's height over its
// width. Each node is tried once, from the first face that reaches it; the first of equal depths wins.
// Nodes at or behind the eye are no candidates. When no node is that near but the cursor lies on a face
// (the nearest to the eye of the faces under it), that face's corner nearest to the cursor on the screen
// is found. Returns 0 when nothing qualifies; `shown_at`, when given, gets where the found node (or its
// mirrored copy) is shown.
// The bounding box of the node coordinates and the faces grouped by place are kept from one pick to the
// next while the coordinates' and faces' arrays, the counts and the kit's current scene (and its revision)
// stay the same: a view that changes its mesh builds its scene again before the next pick.
int nearest_node_under_cursor(const PickMesh&, const core::ViewCamera&, double sx, double sy, double aspect,
                              double tolerance, std::array<float, 3>* shown_at = nullptr);

// The pick of a double click: the cursor and aspect from the camera's pick words, converted through the
// kit's current GL target; the tolerance is `pick_radius` (per cent of the view) / 100. In the point
// information state a node found is marked where it is shown with a sphere of the marker radius in a new
// material (one above the scene's count, colour 255, 0, 185) and the view is redrawn. Returns the node, or 0.
int pick_node_at_cursor(const PickMesh&, core::ViewCamera&, const core::DisplayOptions&, float pick_radius,
                        core::PickState);

}  // namespace view
