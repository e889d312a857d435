// The layout check on small sets of blocks: what it accepts and which faults it refuses, including
// ones a check of the eight corners alone would miss.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "library/parametric_objects.hpp"

namespace {

using Set = core::BuildingBlockSet;

// Two unit cubes side by side in x, every edge straight.
Set two_cubes() {
  static const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  Set s;
  s.block_count = 2;
  s.block_system.create(2, 1);
  // Each block gets 22 points, and only corners 1 to 8 are set below. Points 9 to 22 stay at zero
  // unless a case places them.
  s.block_points.create(3, 22, 2, 0.0f);
  s.block_mesh_control.create(3, 3, 2, 1);
  for (int b = 1; b <= 2; ++b)
    for (int j = 1; j <= 8; ++j)
      for (int c = 1; c <= 3; ++c) s.block_points(c, j, b) = cube[j - 1][c - 1] + (b == 2 && c == 1 ? 1.0f : 0.0f);
  return s;
}

void put(Set& s, int block, int point, float x, float y, float z) {
  s.block_points(1, point, block) = x;
  s.block_points(2, point, block) = y;
  s.block_points(3, point, block) = z;
}

TEST(BlockInversionCheck, AcceptsSoundBlocksAndNamesTheFirstRefusedOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::function<void(Set&)> change;
    int refused;  // 0: accepted
  } cases[] = {
      {"straight edges", [](Set&) {}, 0},
      {"mid-side points on their edges", [](Set& s) { put(s, 2, 9, 1.5f, 0, 0); }, 0},
      {"an edge bowed outwards", [](Set& s) { put(s, 2, 10, 2.3f, 0.5f, 0); }, 0},
      {"corner 2 moved behind corner 1", [](Set& s) { put(s, 2, 2, 0.5f, 0, 0); }, 2},
      {"an edge bowed through the opposite face", [](Set& s) { put(s, 2, 9, 1.5f, 1.2f, 0); }, 2},
      {"a mid-side point past its edge's end", [](Set& s) { put(s, 1, 17, 1.9f, 0, 1); }, 1},
      {"a point that is not a number", [=](Set& s) { put(s, 2, 18, 2, 0.5f, nan); }, 2},
      {"an infinite corner", [=](Set& s) { put(s, 1, 7, 1, 1, inf); }, 1},
      {"a flat block",
       [](Set& s) {
         // Puts the top corners of block 1 at z = 0, giving that block zero height.
         for (int j = 5; j <= 8; ++j) s.block_points(3, j, 1) = 0;
       },
       1},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh pair, so changes from one case never carry into the next.
    Set s = two_cubes();
    c.change(s);
    int bad = 0;
    // bad receives the number of the first refused block. It is checked only for cases expected to
    // be refused.
    EXPECT_EQ(library::blocks_can_be_meshed(s, &bad), c.refused == 0) << c.what;
    if (c.refused != 0) {
      EXPECT_EQ(bad, c.refused) << c.what;
    }
  }
}

}  // namespace
