#pragma once
// Block sets and runs the meshgen tests share: the editor's default shapes, a quarter electrode cap
// laid out as the cap builders lay it out, a temporary program folder, grovik3 and gmsh runs.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/building_block_set.hpp"
#include "formats/generated_mesh_file.hpp"

namespace fixtures {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it.
struct TempFolder {
  fs::path path;
  TempFolder();
  ~TempFolder();
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Set of n unit cubes at the origin with (5, 1, 2) in every direction, Cartesian.
core::BuildingBlockSet cube_set(int n = 1);
void set_corners(core::BuildingBlockSet& s, int b, const float corners[8][3]);
// Moves the points of block b by (dx, dy, dz).
void translate(core::BuildingBlockSet& s, int b, float dx, float dy, float dz);
void set_cylindrical_default(core::BuildingBlockSet& s, int b);  // the editor's quarter ring
void set_polar_default(core::BuildingBlockSet& s, int b);        // the editor's piece of a shell
void set_divisions(core::BuildingBlockSet& s, int b, int n1, int n2, int n3);
// A quarter of an electrode cap of 20 blocks (type A0 with d1 16, d3 12, R1 40, l1 20, l2 10.5).
core::BuildingBlockSet quarter_cap_set();

std::string grovik3_path();

struct MesherRun {
  int exit_code = -1;
  bool mesh_read = false;
  formats::generated_mesh::GeneratedMesh mesh;
};
// Writes mesh3.txt for `set` into `folder` (as the program folder), runs grovik3 there and reads the
// mesh it wrote to folder/obj.gen.
MesherRun run_grovik3(const TempFolder& folder, const core::BuildingBlockSet& set);
// Runs grovik3 on a mesh3.txt text as given.
MesherRun run_grovik3_on(const TempFolder& folder, const std::string& control_text);

// gmsh, when installed.
std::optional<std::string> gmsh_path();
struct GmshMesh {
  std::vector<std::array<double, 3>> nodes;
  std::vector<int> edge_nodes;  // indexes into nodes of the nodes on curves
  double volume = 0;
};
// Transfinite hexahedral meshing of a set of Cartesian blocks with straight sides and uniform
// divisions; blocks meeting at whole faces share them.
std::optional<GmshMesh> gmsh_boxes(const TempFolder& folder, const core::BuildingBlockSet& set);
// The quarter ring between radii r0 and r1, 0 to 90 degrees, height h, with n divisions each way.
std::optional<GmshMesh> gmsh_ring(const TempFolder& folder, double r0, double r1, double h, int n);

// Every node of `a` has one of `b` within `tol` (and the counts agree when `same_count`).
int unmatched_nodes(const std::vector<std::array<double, 3>>& a, const std::vector<std::array<double, 3>>& b,
                    double tol);
std::vector<std::array<double, 3>> nodes_of(const formats::generated_mesh::GeneratedMesh& m);

}  // namespace fixtures
