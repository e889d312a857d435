#pragma once
// dorvax3's mesher: a closed triangulated surface filled with hexahedra on a uniform grid of its
// bounding box, boundary nodes moved onto the surface where the elements around them allow it.
#include <array>
#include <string>
#include <vector>

#include "formats/generated_mesh_file.hpp"
#include "formats/tri_surface.hpp"

namespace dorvax3 {

struct Vec {
  double x = 0, y = 0, z = 0;
};

// The frame of the bounding box: the world frame turned about x, then y, then z (degrees), with
// its origin at `origin` (the box centre for the round kinds, the world origin for the box).
struct BoxFrame {
  double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // columns: the box axes in world coordinates
  Vec origin;
};
// Turns smaller than 0.01 degrees are not made, as in the surface display.
BoxFrame make_box_frame(int box_type, Vec centre, double rotation_z, double rotation_y, double rotation_x);
Vec to_box(const BoxFrame& f, Vec world);
Vec to_world(const BoxFrame& f, Vec box);

struct Settings {
  BoxFrame frame;
  bool symmetry[3] = {false, false, false};  // planes x = 0 (yz), y = 0 (zx), z = 0 (xy)
  double edge_angle = 45.0;                  // degrees between panel normals that makes an edge
};

// The surface made ready for meshing: coincident corners joined, closed by mirroring where its open
// edges lie on symmetry planes, split into shells with their nesting depth, and its enclosed volume.
struct PreparedSurface {
  std::vector<Vec> points;               // box frame
  std::vector<std::array<int, 3>> tris;  // consistently oriented; the first `own` are the file's
  int own = 0;
  std::vector<int> shell_of;                // per triangle
  std::vector<int> depth;                   // per shell: how many other shells contain it
  std::vector<char> own_shell;              // per shell: holds panels of the file (not only mirror images)
  std::vector<std::array<double, 4>> cuts;  // planes that closed it, box frame: n.x n.y n.z d, kept n.q+d >= 0
  double volume = 0;                        // of the part the mesh fills
  Vec lo, hi;                               // extent of the file's points in the box frame
};

// False with `why` for a surface that is open (other than on symmetry planes), non-manifold, not
// orientable, flat or without triangles.
bool prepare_surface(const formats::tri_surface::Surface& s, const Settings& settings, PreparedSurface& out,
                     std::string& why);

struct MeshResult {
  bool over_limit = false;  // more than 99999 nodes or elements (or cells in the box beyond reason)
  bool every_body = false;  // every body holds at least one element
  int nx = 0, ny = 0, nz = 0;
  double volume = 0;                            // of the elements
  formats::generated_mesh::GeneratedMesh mesh;  // world coordinates
  bool edges_reproduced = false;
};

// The grid closest to `cells` cells over the extent, with near-cubic cells.
std::array<int, 3> grid_divisions(Vec extent, long long cells);

// Meshes at one cell count (positive). The object number goes into every element.
MeshResult mesh_surface(const PreparedSurface& s, const Settings& settings, long long cells, int object_number);

// All corner Jacobians of the mesh positive.
bool all_corner_jacobians_positive(const formats::generated_mesh::GeneratedMesh& mesh);

}  // namespace dorvax3
