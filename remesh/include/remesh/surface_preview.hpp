// The preview scene of a loaded triangulated surface: the surface shown from both sides in the
// object colours, the bounding volume the remesher fills, and the ball or cylinder that marks the
// refinement volume. Built first as plain arrays, then handed to the kit's scene.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "formats/tri_surface.hpp"

namespace remesh {

// Extent of a point cloud in the box frame, widened by the margin of the volume kind.
struct SurfaceExtent {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0, zmin = 0, zmax = 0, rmin = 0, rmax = 0;
};

enum BoxType : int { box_rectangular = 0, box_tube = 2, box_cylinder = 5 };

// box_type of the control file for a dialog's bounding-box choice (1 gives 0, 2 gives 5, 3 gives 2).
inline int box_type_of_choice(int choice) {
  return choice == 2 ? box_cylinder : choice == 3 ? box_tube : box_rectangular;
}

// The preview scene's arrays of a surface, made ahead: its vertices in single precision, x, y and z
// apart, and each triangle twice, both windings. Each is taken only where it holds them all, with
// the room the preview adds besides (a bounding volume and a marker).
struct SceneArrays {
  static constexpr std::size_t room_vertices = 512, room_corners = 4096;
  std::vector<float> x, y, z;
  std::vector<int> corners;
};

struct PreviewInput {
  const formats::tri_surface::Surface* surface = nullptr;  // vertices as read
  int object_count = 1;
  int box_type = box_rectangular;  // after any fall-back
  int symmetry_yz = 0, symmetry_zx = 0;
  SurfaceExtent extent;
  float rotation_x = 0, rotation_y = 0, rotation_z = 0;  // degrees
  float centre_x = 0, centre_y = 0, centre_z = 0;
  bool show_volume = false;
  bool refinement_on = false;  // sizes the scene for a marker
  bool draw_marker = false;    // the marker itself (CAD dialog, settings changed, refinement on)
  int refinement_shape = 1;    // 1 ball, 2 cylinder
  float refinement_radius = 0;
  std::array<float, 6> refinement_centres{};  // centre 1 x, y, z, centre 2 x, y, z
  // When set: the scene's arrays made ahead for this surface, handed over to the scene instead of
  // being made here (they are then empty).
  SceneArrays* made = nullptr;
};

// A polygon list with vertex numbers from 1 within its own vertex arrays.
struct Polygons {
  std::vector<float> x, y, z;
  std::vector<int> start{0};  // polygon p has corners[start[p-1] .. start[p]-1]
  std::vector<int> corners;
  int vertex_count() const { return int(x.size()); }
  int polygon_count() const { return int(start.size()) - 1; }
  void add_vertex(float a, float b, float c) { x.push_back(a), y.push_back(b), z.push_back(c); }
  void add(std::initializer_list<int> p) {
    corners.insert(corners.end(), p);
    start.push_back(int(corners.size()));
  }
  void add(const std::vector<int>& p) {
    corners.insert(corners.end(), p.begin(), p.end());
    start.push_back(int(corners.size()));
  }
};

struct SurfacePreview {
  bool opened = false;  // false: no scene (refinement on with a shape other than 1 or 2)
  std::int64_t vertex_capacity = 0, facet_capacity = 0, material_capacity = 0, scene_capacity = 0;
  std::vector<std::uint32_t> colours;  // materials 1..object count + 1
  Polygons volume;                     // world frame; empty when not shown or of no kind
  int marker = 0;                      // 0 none, 1 ball (world frame), 2 cylinder (its own frame)
  Polygons marker_shape;
  // The cylinder's placement: moved to `origin`, then turned by `tilt` degrees about `axis` when
  // `tilted`.
  std::array<float, 3> origin{}, axis{};
  float tilt = 0;
  bool tilted = false;
};

// Colour as the scene takes it: red + 256 green + 65536 blue.
std::uint32_t scene_colour(int red, int green, int blue);

// The bounding volume in the box frame (before the move into the world), by kind and symmetry.
Polygons bounding_volume_shape(int box_type, int symmetry_yz, int symmetry_zx, const SurfaceExtent& e);

SurfacePreview build_surface_preview(const PreviewInput& in);

// Puts the preview into a new current kit scene. The surface's triangles use their object's
// material; an object number outside 1..object count names a material that is never defined, so
// it draws in the kit's undefined-material grey. False (nothing built) when the preview opens no
// scene.
bool emit_surface_preview(const PreviewInput& in, const SurfacePreview& p);

// Polar rotation in the plane of two coordinates (a, b) by `sign` times the angle in degrees, with
// points within 0.001 of the axis put on it.
void rotate_in_plane(float& a, float& b, float degrees, int sign);

}  // namespace remesh
