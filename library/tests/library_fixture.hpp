// Library objects for the library's tests, written into a program folder: one-element objects of the
// mesh types with a ".gen", a revision-4.00 building-block object carrying its own mesh, and a head of
// a mesh type no way makes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"

namespace library_fixture {

namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;
namespace fs = std::filesystem;

inline constexpr float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// One hexahedron of the given size.
inline gm::GeneratedMesh one_element(float size) {
  gm::GeneratedMesh g;
  g.title = "one element";
  g.coordinates.create(3, 8, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 1; c <= 3; ++c) g.coordinates(c, k) = size * cube[k - 1][c - 1];
  g.connectivity.create(8, 1, 0);
  for (int j = 1; j <= 8; ++j) g.connectivity(j, 1) = j;
  g.object_ids.create(1, 1);
  return g;
}

// The head of an object of mesh type 2..6 or 8 at revision 4.00, without cooling nodes.
inline lob::LibraryObject other_type(int mesh_type) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = mesh_type;
  o.surface.counts = {500, 8, 1};
  o.cooling_nodes.create(0, 0);
  o.short_cooling_count = mesh_type == 8;
  return o;
}

// A building-block object at revision 4.00 with its one-element mesh in the file (no ".gen").
inline lob::LibraryObject block_with_mesh(float size) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 1;
  o.blocks.block_system.create(0, 0);
  o.blocks.block_points.create(3, 22, 0, 0.0f);
  o.blocks.block_mesh_control.create(3, 3, 0, 0);
  o.has_mesh = true;
  const gm::GeneratedMesh g = one_element(size);
  o.coordinates = g.coordinates;
  o.connectivity = g.connectivity;
  o.object_ids.create(1, 1);
  o.cooling_nodes.create(0, 0);
  return o;
}

inline void write_object(const fs::path& mob, const lob::LibraryObject& o) {
  fs::create_directories(mob.parent_path());
  ASSERT_TRUE(lob::write(mob, o).ok()) << mob;
}

inline void write_mesh(const fs::path& gen, float size) {
  fs::create_directories(gen.parent_path());
  ASSERT_TRUE(gm::write(gen, one_element(size)).ok()) << gen;
}

// An object of mesh type 2..6 or 8 with its mesh beside it (`stem` + ".mob" and `stem` + ".gen", or
// the given extensions).
inline void write_pair(const fs::path& folder, const std::string& stem, int mesh_type, float size,
                       const std::string& mob_ext = ".mob", const std::string& gen_ext = ".gen") {
  write_object(folder / (stem + mob_ext), other_type(mesh_type));
  write_mesh(folder / (stem + gen_ext), size);
}

}  // namespace library_fixture
