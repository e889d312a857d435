// mesh3.txt as meshgen writes it from a block set, and what it refuses to write.
#include <gtest/gtest.h>

#include <cmath>

#include "block_fixtures.hpp"
#include "formats/block_mesh_control_file.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/test_paths.hpp"

namespace {

namespace bmc = formats::block_mesh_control;

// Makes the temporary folder the program folder, which is where mesh3.txt is written. written()
// parses it back with the format's own reader and fails the test if that read fails.
class ControlFile : public ::testing::Test {
 protected:
  void SetUp() override { sysio::set_program_folder(dir.path); }
  bmc::BlockMeshControl written() {
    bmc::BlockMeshControl c;
    EXPECT_TRUE(bmc::read(dir.file("mesh3.txt"), c));
    return c;
  }
  fixtures::TempFolder dir;
};

// The object path need not exist: only mesh3.txt is compared, byte for byte, with the stored file.
TEST_F(ControlFile, OneDefaultCubeIsTheFixtureByteForByte) {
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(fixtures::cube_set(), "/lib/cube.mob"));
  std::string got, want;
  ASSERT_TRUE(sysio::read_file(dir.file("mesh3.txt"), got, std::int64_t{1} << 30));
  ASSERT_TRUE(sysio::read_file(test_paths::source("formats/tests/data/default_cube_mesh3.txt"), want, std::int64_t{1} << 30));
  EXPECT_EQ(got, want);
}

TEST_F(ControlFile, SystemNumbersCountCylindricalUpAndPolarDown) {
  core::BuildingBlockSet s = fixtures::cube_set(5);
  const int systems[5] = {1, 2, 3, 2, 3};
  for (int b = 1; b <= 5; ++b) s.block_system(b) = systems[b - 1];
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(s, dir.file("x.MOB")));
  const bmc::BlockMeshControl c = written();
  EXPECT_EQ(c.mesh_path, dir.file("x.gen"));
  // 5 blocks, 20 points per block gives 100 points, and 4 non-Cartesian systems.
  EXPECT_EQ(c.counts, (std::array<std::int32_t, 4>{5, 100, 4, 0}));
  ASSERT_EQ(c.systems.size(), 4u);
  // Cylindrical blocks 2 and 4 get 1 and 2, and polar blocks 3 and 5 get -1 and -2, in block
  // order. The Cartesian block 1 gets no entry.
  const int k[4] = {1, -1, 2, -2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.systems[std::size_t(i)].k, k[i]);
  const int point_system[5] = {0, 1, -1, 2, -2};
  for (int b = 0; b < 5; ++b)
    for (int j = 0; j < 20; ++j) {
      EXPECT_EQ(c.points[std::size_t(20 * b + j)].system, point_system[b]);
      EXPECT_EQ(c.points[std::size_t(20 * b + j)].number, 20 * b + j + 1);
    }
  // blocks[3] is block 4. Entry 0 is its number, and entries 2 to 21 are its points 61 to 80,
  // which is 20 * 3 + 1 to 20 * 4.
  EXPECT_EQ(c.blocks[3][0], 4);
  EXPECT_EQ(c.blocks[3][2], 61);
  EXPECT_EQ(c.blocks[3][21], 80);
}

TEST_F(ControlFile, EachBlockKeepsItsOwnMeshControl) {
  core::BuildingBlockSet s = fixtures::cube_set(2);
  // Points 1, 4, 5, 8 of the default cube lie at x 0 and the rest at x 1. This moves block 2 one
  // unit along x, so it shares a face with block 1.
  s.block_points(1, 1, 2) = s.block_points(1, 4, 2) = s.block_points(1, 5, 2) = s.block_points(1, 8, 2) = 1;
  s.block_points(1, 2, 2) = s.block_points(1, 3, 2) = s.block_points(1, 6, 2) = s.block_points(1, 7, 2) = 2;
  fixtures::set_divisions(s, 1, 7, 4, 3);
  // Direction 2 of block 1 gets kind 4 with factor 3. With its 4 divisions this gives the lengths
  // 3, 2, 2, 3 checked below.
  s.block_mesh_control(2, 2, 1) = 4;
  s.block_mesh_control(2, 3, 1) = 3;
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(s, dir.file("x.mob")));
  const bmc::BlockMeshControl c = written();
  EXPECT_EQ(c.lists[0].divisions, (std::array<std::int32_t, 3>{7, 4, 3}));
  EXPECT_EQ(c.lists[0].lengths[1], (std::vector<std::int32_t>{3, 2, 2, 3}));
  EXPECT_EQ(c.lists[1].divisions, (std::array<std::int32_t, 3>{5, 5, 5}));  // not passed on to the neighbour
  EXPECT_EQ(c.lists[1].lengths[1], std::vector<std::int32_t>(5, 1));
}

// Each case must fail with a non-empty detail and must leave no mesh3.txt behind.
TEST_F(ControlFile, RefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    core::BuildingBlockSet set;
    std::string path;
  };
  std::vector<Case> cases;
  const std::string ok_path = dir.file("x.mob");
  cases.push_back({"object path not ending in .mob", fixtures::cube_set(), dir.file("x.gen")});
  cases.push_back({"object path of two characters", fixtures::cube_set(), "ab"});
  // 1 + 252 + 4 gives a path of 257 bytes.
  cases.push_back({"path over 256 bytes", fixtures::cube_set(), "/" + std::string(252, 'p') + ".mob"});
  cases.push_back({"500 blocks", fixtures::cube_set(500), ok_path});
  core::BuildingBlockSet polar = fixtures::cube_set(100);
  for (int b = 1; b <= 100; ++b) fixtures::set_polar_default(polar, b);
  cases.push_back({"100 polar blocks", polar, ok_path});
  core::BuildingBlockSet big = fixtures::cube_set(2);
  // Block 1 alone has 50 * 50 * 40 = 100000 elements.
  fixtures::set_divisions(big, 1, 50, 50, 40);
  cases.push_back({"over 99999 elements", big, ok_path});
  core::BuildingBlockSet nan = fixtures::cube_set();
  nan.block_points(2, 14, 1) = std::nanf("");
  cases.push_back({"a point that is not a number", nan, ok_path});
  core::BuildingBlockSet kind = fixtures::cube_set();
  kind.block_mesh_control(3, 2, 1) = 5;
  cases.push_back({"a kind outside 1..4", kind, ok_path});
  core::BuildingBlockSet divisions = fixtures::cube_set();
  divisions.block_mesh_control(1, 1, 1) = 1000;
  cases.push_back({"1000 divisions", divisions, ok_path});
  for (const Case& c : cases) {
    const formats::Outcome o = meshgen::write_block_mesh_control_file(c.set, c.path);
    EXPECT_FALSE(o) << c.what;
    EXPECT_FALSE(o.detail.empty()) << c.what;
    EXPECT_FALSE(sysio::exists(dir.file("mesh3.txt"))) << c.what;
  }
  // 499 blocks and 99 polar blocks still fit.
  core::BuildingBlockSet most = fixtures::cube_set(499);
  for (int b = 1; b <= 99; ++b) fixtures::set_polar_default(most, b);
  for (int b = 1; b <= 499; ++b) fixtures::set_divisions(most, b, 2, 2, 2);
  EXPECT_TRUE(meshgen::write_block_mesh_control_file(most, ok_path));
}

TEST_F(ControlFile, CompanionOfAnObjectFile) {
  // Only an all-lowercase or all-uppercase .mob maps to a lowercase .gen. A mixed-case extension
  // or another extension gives no companion.
  EXPECT_EQ(meshgen::companion_mesh_path("/lib/a.mob"), "/lib/a.gen");
  EXPECT_EQ(meshgen::companion_mesh_path("/lib/a.MOB"), "/lib/a.gen");
  EXPECT_EQ(meshgen::companion_mesh_path("/lib/a.Mob"), std::nullopt);
  EXPECT_EQ(meshgen::companion_mesh_path("/lib/a.gen"), std::nullopt);
  // Readers take "a.GEN" when only that one is there.
  const std::string obj = dir.file("a.mob");
  // When neither file exists, the lowercase name is returned.
  EXPECT_EQ(meshgen::find_companion_mesh(obj), dir.file("a.gen"));
  ASSERT_TRUE(sysio::write_file_atomically(dir.file("a.GEN"), std::string_view("x")));
  EXPECT_EQ(meshgen::find_companion_mesh(obj), dir.file("a.GEN"));
  ASSERT_TRUE(sysio::write_file_atomically(dir.file("a.gen"), std::string_view("x")));
  EXPECT_EQ(meshgen::find_companion_mesh(obj), dir.file("a.gen"));
}

}  // namespace
