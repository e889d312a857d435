// Loading of a triangulated surface for display: the bounding volume the remesher fills, the
// refinement volume of the CAD surface dialog, and the preview scene.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/view_state.hpp"
#include "remesh/stl_conversion.hpp"
#include "remesh/surface_preview.hpp"

namespace remesh {

// Smallest and largest x, y, z and distance from the z axis of n points (3 per point), widened by
// the margin of the volume kind; see the table in the source. The xy flag is not used.
void measure_point_cloud_extent(std::span<const float> points, int n, SurfaceExtent& out, int box_type, int symmetry_xy,
                                int symmetry_yz, int symmetry_zx);

// The views' shared values this operation touches; a null pointer leaves that part out.
struct ViewState {
  bool* fit_view_request = nullptr;  // when set: reset the camera, fit it to the surface, clear it
  core::ViewCamera* camera = nullptr;
  int* scene_capacity = nullptr;  // set to the new scene's capacity
};

// The arguments in the order the callers hand them over.
struct LoadSurfaceRequest {
  std::string surface_path;  // trailing blanks are cut
  int refinement_shape = 1;  // in/out: 1 ball, 2 cylinder
  int element_layout = 0;    // 0: four numbers per triangle line, 1: and the object
  int caller = 1;            // 1 CAD surface dialog, 2 remesh wizard
  int refinement_on = 0;
  int show_bounding_volume = 0;
  int loaded = 0;  // out
  int action = 0;  // 9 surface just loaded, 10 settings changed
  int object_count = 1;
  int box_type = box_rectangular;  // in/out: a degenerate tube becomes a cylinder
  int symmetry_xy = 0, symmetry_yz = 0, symmetry_zx = 0;
  float rotation_z = 0, rotation_y = 0, rotation_x = 0;        // degrees
  float refinement_radius = 0;                                 // in/out
  float box_centre_x = 0, box_centre_y = 0, box_centre_z = 0;  // in/out (rectangular box: written)
  std::array<float, 6> refinement_centres{};                   // in/out: centre 1 x, y, z, centre 2 x, y, z
  // The surface the last STL conversion wrote: taken instead of reading the file while the file is
  // unchanged (element layout 0 only).
  // Its preview scene arrays are taken by the first loading that uses it.
  ConvertedSurface* converted = nullptr;
};

// Messages of the tube fall-back.
inline constexpr const char* tube_hole_too_small =
    "The inner radius of the tubular bounding box becomes too small. The cylindrical bounding box is selected";
inline constexpr const char* tube_wall_too_thin =
    "The inner and outer radii of the tubular bounding box become similar. The cylindrical bounding box is selected";

// Reads the surface and builds its scene. A damaged file: the message, `loaded` 0 and nothing else
// changed. Dialog 112 is touched only when the caller is the CAD surface dialog.
void load_triangle_surface(LoadSurfaceRequest& r, const ViewState& view = {});

// Steps of the operation, for the callers' tests: the working copy in the box frame, and the
// extent with the box centre and the tube fall-back applied (0: none, 1 or 2: which message).
std::vector<float> box_frame_points(const formats::tri_surface::Surface& s, const LoadSurfaceRequest& r);
int settle_bounding_volume(std::span<const float> points, LoadSurfaceRequest& r, SurfaceExtent& extent);
// Both steps at once, each vertex taken to the box frame and measured without a working copy; with
// `as_they_stand`, the extremes of the surface's vertices themselves, measured before: taken where
// the box frame moves no vertex.
int settle_bounding_volume(const formats::tri_surface::Surface& s, LoadSurfaceRequest& r, SurfaceExtent& extent,
                           const PointExtremes* as_they_stand = nullptr);
// The vertex nearest to p (squared distance in single precision) as a pass that takes vertex 1 and
// then each vertex strictly nearer than the one held finds it: the first of the nearest, or vertex 1
// when its own distance is not a number; (0, 0, 0) without vertices.
std::array<float, 3> nearest_vertex(const formats::tri_surface::Surface& s, const std::array<float, 3>& p);

}  // namespace remesh
