// Library objects the tests build in a folder of their own: a two-block building-block object in
// its various revisions, objects of the other mesh types, single boxes for the placement cases.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "casefiles/library_object.hpp"
#include "core/building_block_set.hpp"
#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "formats/building_block_object_file.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "sysio/atomic_file.hpp"

namespace fixture {

namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;
namespace fs = std::filesystem;

inline constexpr float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

// Two unit blocks: block 1 as it stands, block 2 turned 90 degrees about z, so it lies at x -1..0 and
// shares block 1's face x = 0. Both have origin `origin`.
inline core::BuildingBlockSet two_blocks(std::array<float, 3> origin = {0, 0, 0}) {
  core::BuildingBlockSet s;
  s.block_count = 2;
  s.block_system.create(2, 1);
  s.block_points.create(3, 22, 2, 0.0f);
  for (int b = 1; b <= 2; ++b) {
    for (int j = 1; j <= 8; ++j)
      for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = cube[j - 1][c - 1];
    for (int c = 1; c <= 3; ++c) s.block_points(c, core::block_point_origin, b) = origin[std::size_t(c - 1)];
  }
  s.block_points(3, core::block_point_rotations, 2) = 90;
  s.block_mesh_control.create(3, 3, 2, 1);
  return s;
}

// The generator's mesh of two_blocks: one element per block in the block's own frame, the nodes of
// the shared face once per block (16 nodes). Node 9 sits 0.0005 from block 2's turning axis.
inline gm::GeneratedMesh two_block_mesh() {
  gm::GeneratedMesh g;
  g.title = "two blocks";
  g.coordinates.create(3, 16, 0.0f);
  g.connectivity.create(8, 2, 0);
  g.object_ids.create(2, 0);
  for (int e = 1; e <= 2; ++e) {
    g.object_ids(e) = e;
    for (int j = 1; j <= 8; ++j) {
      const int k = 8 * (e - 1) + j;
      g.connectivity(j, e) = k;
      for (int c = 1; c <= 3; ++c) g.coordinates(c, k) = cube[j - 1][c - 1];
    }
  }
  g.coordinates(1, 9) = 0.0005f;
  return g;
}

// The object's mesh as the scaling and cooling tools store it in the ".mob": 12 nodes in object
// coordinates (block 1's nodes, then block 2's four outer ones), cooling on the top face of block 1.
inline lob::LibraryObject two_blocks_with_mesh(float revision) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = revision;
  o.mesh_type = 1;
  o.blocks = two_blocks();
  o.has_mesh = true;
  const float outer[4][3] = {{-1, 0, 0}, {-1, 1, 0}, {-1, 0, 1}, {-1, 1, 1}};
  o.coordinates.create(3, 12, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 1; c <= 3; ++c) o.coordinates(c, k) = cube[k - 1][c - 1];
  for (int k = 9; k <= 12; ++k)
    for (int c = 1; c <= 3; ++c) o.coordinates(c, k) = outer[k - 9][c - 1];
  o.connectivity.create(8, 2, 0);
  const int e[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 4, 10, 9, 5, 8, 12, 11}};
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 8; ++j) o.connectivity(j, k) = e[k - 1][j - 1];
  o.object_ids.create(2, 1);
  o.cooling_nodes.create(4, 0);
  for (int i = 1; i <= 4; ++i) o.cooling_nodes(i) = 4 + i;
  return o;
}

// A single hexahedron spanning the given box, at revision 4.00 (mesh in the ".mob").
inline lob::LibraryObject box(std::array<float, 3> lo, std::array<float, 3> hi) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = 1;
  o.blocks.block_system.create(0, 0);
  o.blocks.block_points.create(3, 22, 0, 0.0f);
  o.blocks.block_mesh_control.create(3, 3, 0, 0);
  o.has_mesh = true;
  o.coordinates.create(3, 8, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 0; c < 3; ++c) o.coordinates(c + 1, k) = cube[k - 1][c] > 0 ? hi[std::size_t(c)] : lo[std::size_t(c)];
  o.connectivity.create(8, 1, 0);
  for (int j = 1; j <= 8; ++j) o.connectivity(j, 1) = j;
  o.object_ids.create(1, 1);
  o.cooling_nodes.create(0, 0);
  return o;
}

// An object of another mesh type with a one-element ".gen" and the given cooling nodes.
inline lob::LibraryObject other_type(int mesh_type, std::initializer_list<int> cooling) {
  lob::LibraryObject o;
  o.has_revision = true;
  o.revision = 4.0f;
  o.mesh_type = mesh_type;
  o.surface.counts = {500, 8, 1};
  o.cooling_nodes.create(int(cooling.size()), 0);
  int i = 0;
  for (int k : cooling) o.cooling_nodes(++i) = k;
  o.cooling_size = cooling.size() > 0 ? 8 : 0;
  o.short_cooling_count = mesh_type == 8;
  return o;
}

inline gm::GeneratedMesh one_element_mesh(float height = 1.0f) {
  gm::GeneratedMesh g;
  g.title = "one element";
  g.coordinates.create(3, 8, 0.0f);
  for (int k = 1; k <= 8; ++k)
    for (int c = 1; c <= 3; ++c) g.coordinates(c, k) = cube[k - 1][c - 1] * (c == 3 ? height : 1.0f);
  g.connectivity.create(8, 1, 0);
  for (int j = 1; j <= 8; ++j) g.connectivity(j, 1) = j;
  g.object_ids.create(1, 1);
  return g;
}

// A fresh folder per test.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number keeps runs of the same test in other build trees out of this folder.
    dir_ = fs::temp_directory_path() / (std::string("kalven_lob_") + info->test_suite_name() + "_" + info->name() +
                                        "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kit::start_headless();
    kit::headless::set_client_size(400, 300);
    kit::select_gl_target(kit::Target{});
  }
  void TearDown() override {
    kit::stop();
    fs::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string put(const std::string& name, const lob::LibraryObject& o) {
    EXPECT_TRUE(lob::write(path(name), o).ok()) << name;
    return path(name);
  }
  std::string put_blocks(const std::string& name, const core::BuildingBlockSet& s) {
    EXPECT_TRUE(formats::building_block_object::write(path(name), s).ok()) << name;
    return path(name);
  }
  void put_mesh(const std::string& name, const gm::GeneratedMesh& g) {
    EXPECT_TRUE(gm::write(path(name), g).ok()) << name;
  }
  void put_text(const std::string& name, const std::string& text) {
    EXPECT_TRUE(sysio::write_file_atomically(path(name), text).ok()) << name;
  }
  std::string text_of(const std::string& name) {
    std::string s;
    EXPECT_TRUE(sysio::read_file(path(name), s, std::int64_t{1} << 30).ok()) << name;
    return s;
  }
  fs::path dir_;
};

inline const kit::SceneData& scene() { return *kit::current_scene(); }
inline std::array<int, 3> colour_of(int material) {
  const std::uint32_t c = kit::material_colour(scene(), material);
  return {kit::red_of(c), kit::green_of(c), kit::blue_of(c)};
}

}  // namespace fixture
