// The building-block set: resizing, placing points, the object file through the headless kit.
#include <gtest/gtest.h>

#include <cmath>

#include "block_fixtures.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"

namespace {

// Bundles the four arrays and the top value that resize_meshgen_arrays takes by reference, so a
// test can resize them in one call and copy the whole state to compare with later.
struct Set {
  core::OneBased<std::int32_t, 1> system;
  core::OneBased<std::int32_t, 3> control;
  core::OneBased<float, 3> points;
  float top = 0;
  // The arrays are resized together to n blocks. The tests below check that count() of each array
  // equals n afterwards.
  void resize(int n) { meshgen::resize_meshgen_arrays(system, control, n, points, top); }
};

// Checks that block b holds the default new block. Points 1 to 8 are the unit cube corners and
// points 9 to 22 are zero, except the z of point 21, which is origin_z. The system is 1, and the
// control in every direction is 5, 1, 2.
void expect_cube(const Set& s, int b, float origin_z) {
  const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int j = 1; j <= 8; ++j)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.points(c, j, b), cube[j - 1][c - 1]) << b << " " << j;
  for (int j = 9; j <= 22; ++j)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.points(c, j, b), (j == 21 && c == 3) ? origin_z : 0.0f) << b;
  EXPECT_EQ(s.system(b), 1);
  for (int d = 1; d <= 3; ++d) {
    EXPECT_EQ(s.control(d, 1, b), 5);
    EXPECT_EQ(s.control(d, 2, b), 1);
    EXPECT_EQ(s.control(d, 3, b), 2);
  }
}

// From a top of 3, growing from one block to three places block 2 at z 4 and block 3 at z 6, and
// leaves the top at 7.
TEST(ResizeMeshgenArrays, FirstSizeHasNoCubesThenGrowingStacksCubes) {
  Set s;
  s.top = 3.0f;
  s.resize(1);
  ASSERT_EQ(s.points.count(), 1);
  for (float v : s.points) EXPECT_EQ(v, 0.0f);  // no storage yet: zero points, not a cube
  EXPECT_EQ(s.top, 3.0f);
  // The control of the first block is filled even though its points stay zero.
  EXPECT_EQ(s.control(2, 1, 1), 5);

  // A marker value, so the check after growing shows block 1 was neither reset nor replaced by a
  // cube.
  s.points(1, 5, 1) = 9;  // block 1 is kept as it is
  s.resize(3);
  EXPECT_EQ(s.points(1, 5, 1), 9.0f);
  expect_cube(s, 2, 4.0f);
  expect_cube(s, 3, 6.0f);
  EXPECT_EQ(s.top, 7.0f);

  const Set before = s;
  s.resize(3);  // the same count changes nothing, not even the top
  EXPECT_EQ(s.points, before.points);
  EXPECT_EQ(s.top, 7.0f);

  s.resize(4);
  // This mark on block 4 is dropped by the shrink below. Only blocks 1 and 2 are compared
  // afterwards.
  s.points(2, 3, 4) = -1;
  const Set four = s;
  s.resize(2);  // shrinking keeps the first blocks exactly and leaves the top
  EXPECT_EQ(s.system.count(), 2);
  EXPECT_EQ(s.control.count(), 2);
  EXPECT_EQ(s.points.count(), 2);
  for (int b = 1; b <= 2; ++b)
    for (int j = 1; j <= 22; ++j)
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.points(c, j, b), four.points(c, j, b));
  EXPECT_EQ(s.top, four.top);
}

// Trace of the "y then x" case. Turning (1, 0, 0) 90 degrees about y gives (0, 0, -1), as the "90
// about y" case sends z to x. Turning that 90 degrees about x then gives (0, 1, 0).
TEST(PlaceBlockPoint, TurnsZThenYThenXThenShifts) {
  const struct {
    const char* what;
    std::array<float, 3> p, origin, rot, want;
    float tol;
  } cases[] = {
      {"near the z axis lands on it", {0.0005f, 0.0002f, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 5}, 1e-6f},
      {"90 about z", {1, 0, 0}, {0, 0, 0}, {0, 0, 90}, {0, 1, 0}, 1e-6f},
      {"90 about y", {0, 0, 1}, {0, 0, 0}, {0, 90, 0}, {1, 0, 0}, 1e-6f},
      {"90 about x", {0, 1, 0}, {0, 0, 0}, {90, 0, 0}, {0, 0, 1}, 1e-6f},
      {"z first, then y", {1, 0, 0}, {0, 0, 0}, {0, 90, 90}, {0, 1, 0}, 1e-6f},
      {"y then x", {1, 0, 0}, {0, 0, 0}, {90, 90, 0}, {0, 1, 0}, 1e-6f},
      {"then the origin", {1, 0, 0}, {0, 0, 10}, {0, 0, 90}, {0, 1, 10}, 1e-6f},
      {"negative side", {-2, 0, 0}, {1, 1, 1}, {0, 0, 90}, {1, -1, 1}, 1e-6f},
      {"below the axis", {0, -3, 0}, {0, 0, 0}, {0, 0, 180}, {0, 3, 0}, 2e-6f},
  };
  for (const auto& c : cases) {
    std::array<float, 3> p = c.p;
    meshgen::place_block_point(p, c.origin, c.rot);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[std::size_t(k)], c.want[std::size_t(k)], c.tol) << c.what << " " << k;
  }
  // The loop above allows 1e-6, so this repeats the first case to check that x comes out as
  // exactly zero.
  std::array<float, 3> p{0.0005f, 0.0002f, 5};
  meshgen::place_block_point(p, {0, 0, 0}, {0, 0, 0});
  EXPECT_EQ(p[0], 0.0f);  // snapped exactly: rho is 0
}

// Starts the headless kit so message boxes are recorded rather than shown, and gives each test its
// own temporary folder.
class ObjectFile : public ::testing::Test {
 protected:
  void SetUp() override { kit::start_headless(); }
  void TearDown() override { kit::stop(); }
  fixtures::TempFolder dir;
};

TEST_F(ObjectFile, WrittenSetReadsBackAndAFailedReadKeepsTheOldSet) {
  core::BuildingBlockSet s = fixtures::quarter_cap_set();
  s.selected_block = 7;
  const std::string path = dir.file("cap.mob");
  ASSERT_TRUE(meshgen::write_building_block_object(path, s));
  // Reading into a different set shows that the file replaces the blocks and the selection.
  // mesh_top_z is set to 2.5 to show that it is not taken from the file.
  core::BuildingBlockSet back = fixtures::cube_set();
  back.mesh_top_z = 2.5f;
  ASSERT_TRUE(meshgen::read_building_block_object(path, back));
  EXPECT_EQ(back.block_count, 20);
  EXPECT_EQ(back.selected_block, 7);
  EXPECT_EQ(back.block_points, s.block_points);
  EXPECT_EQ(back.block_mesh_control, s.block_mesh_control);
  EXPECT_EQ(back.mesh_top_z, 2.5f);
  EXPECT_TRUE(kit::headless::boxes().empty());

  std::string text;
  ASSERT_TRUE(sysio::read_file(path, text, std::int64_t{1} << 30));
  // Rewriting the file without its last 10 bytes gives a cut file for the failing read below.
  ASSERT_TRUE(sysio::write_file_atomically(path, text.substr(0, text.size() - 10)));
  const core::BuildingBlockSet kept = back;
  EXPECT_FALSE(meshgen::read_building_block_object(path, back));
  EXPECT_EQ(back.block_points, kept.block_points);
  EXPECT_EQ(back.block_count, kept.block_count);
  // A missing file fails in the same way, so the two failed reads leave exactly two identical
  // boxes.
  EXPECT_FALSE(meshgen::read_building_block_object(dir.file("missing.mob"), back));
  const auto& boxes = kit::headless::boxes();
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& b : boxes) {
    EXPECT_EQ(b.text, "File is damaged or contain inappropriate data");
    EXPECT_EQ(b.title, "Open...");
    EXPECT_EQ(b.icon, kit::bi_exclamation);
  }
}

}  // namespace
