// Passing mesh control between blocks that share faces: the rows it follows, the sense it keeps and
// the faces it does not count as shared.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "block_fixtures.hpp"
#include "meshgen/block_editor.hpp"

namespace {

using Control = std::array<int, 3>;  // divisions, kind, density factor

void set_control(core::BuildingBlockSet& s, int b, int d, Control c) {
  for (int k = 1; k <= 3; ++k) s.block_mesh_control(d, k, b) = c[std::size_t(k - 1)];
}

Control control_of(const core::BuildingBlockSet& s, int b, int d) {
  return {s.block_mesh_control(d, 1, b), s.block_mesh_control(d, 2, b), s.block_mesh_control(d, 3, b)};
}

void set_origin(core::BuildingBlockSet& s, int b, float x, float y, float z) {
  s.block_points(1, core::block_point_origin, b) = x;
  s.block_points(2, core::block_point_origin, b) = y;
  s.block_points(3, core::block_point_origin, b) = z;
}

// Every block starts with control of its own in each direction, (10b + d, 1, 1 + d), so what a
// block keeps is told apart from what it receives.
core::BuildingBlockSet marked_cubes(int n) {
  core::BuildingBlockSet s = fixtures::cube_set(n);
  for (int b = 1; b <= n; ++b)
    for (int d = 1; d <= 3; ++d) set_control(s, b, d, {10 * b + d, 1, 1 + d});
  return s;
}

// The start block's values in the worked examples: divisions (8, 6, 4), kinds (2, 3, 1), factors (3, 4, 2).
void set_start(core::BuildingBlockSet& s, int b) {
  set_control(s, b, 1, {8, 2, 3});
  set_control(s, b, 2, {6, 3, 4});
  set_control(s, b, 3, {4, 1, 2});
}

struct Case {
  std::string name;
  std::function<core::BuildingBlockSet()> make;
  int start;
  // Expected control of every block and direction after the run.
  std::vector<std::vector<Control>> expected;
};

const Control start1{8, 2, 3}, start2{6, 3, 4}, start3{4, 1, 2};
Control own(int b, int d) { return {10 * b + d, 1, 1 + d}; }

std::vector<Case> cases() {
  return {
      {"two cubes side by side along x",
       [] {
         auto s = marked_cubes(2);
         set_start(s, 1);
         set_origin(s, 2, 1, 0, 0);
         return s;
       },
       1,
       {{start1, start2, start3}, {own(2, 1), start2, start3}}},
      {"second cube turned 180 degrees about z: direction 2 runs the other way, its kind is mirrored",
       [] {
         auto s = marked_cubes(2);
         set_start(s, 1);
         set_origin(s, 2, 2, 1, 0);
         s.block_points(3, core::block_point_rotations, 2) = 180;
         return s;
       },
       1,
       {{start1, start2, start3}, {own(2, 1), {6, 2, 4}, start3}}},
      {"three in a row from the first: the third is reached through the face opposite the shared one",
       [] {
         auto s = marked_cubes(3);
         set_start(s, 1);
         set_origin(s, 2, 1, 0, 0);
         set_origin(s, 3, 2, 0, 0);
         return s;
       },
       1,
       {{start1, start2, start3}, {own(2, 1), start2, start3}, {own(3, 1), start2, start3}}},
      {"three in a row from the middle: both ends at the first level",
       [] {
         auto s = marked_cubes(3);
         set_start(s, 2);
         set_origin(s, 2, 1, 0, 0);
         set_origin(s, 3, 2, 0, 0);
         return s;
       },
       2,
       {{own(1, 1), start2, start3}, {start1, start2, start3}, {own(3, 1), start2, start3}}},
      {"corners 0.02 mm apart do not make a shared face",
       [] {
         auto s = marked_cubes(2);
         set_start(s, 1);
         set_origin(s, 2, 1.02f, 0, 0);
         return s;
       },
       1,
       {{start1, start2, start3}, {own(2, 1), own(2, 2), own(2, 3)}}},
      {"a cylindrical block and a Cartesian block meeting in the global frame",
       [] {
         auto s = marked_cubes(2);
         fixtures::set_cylindrical_default(s, 1);
         set_start(s, 1);
         // The box [0.5, 1] x [-1, 0] x [0, 1]: its face y = 0 is the ring's face at angle 0.
         const float box[8][3] = {{0.5f, -1, 0}, {1, -1, 0}, {1, 0, 0}, {0.5f, 0, 0},
                                  {0.5f, -1, 1}, {1, -1, 1}, {1, 0, 1}, {0.5f, 0, 1}};
         fixtures::set_corners(s, 2, box);
         return s;
       },
       1,
       {{start1, start2, start3}, {start1, own(2, 2), start3}}},
      {"mid-side points take no part: a curved side still shares the face",
       [] {
         auto s = marked_cubes(2);
         set_start(s, 1);
         set_origin(s, 2, 1, 0, 0);
         for (int j : {9, 12, 17, 20}) s.block_points(2, j, 2) = 0.3f;
         return s;
       },
       1,
       {{start1, start2, start3}, {own(2, 1), start2, start3}}},
  };
}

TEST(PropagateBlockMeshControl, CasesOfTheTable) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    core::BuildingBlockSet s = c.make();
    const core::BuildingBlockSet before = s;
    meshgen::propagate_block_mesh_control(s, c.start);
    for (int b = 1; b <= s.block_count; ++b)
      for (int d = 1; d <= 3; ++d)
        EXPECT_EQ(control_of(s, b, d), c.expected[std::size_t(b - 1)][std::size_t(d - 1)])
            << "block " << b << " direction " << d;
    // Nothing but the mesh control changes.
    EXPECT_EQ(s.block_points, before.block_points);
    EXPECT_EQ(s.block_system, before.block_system);
  }
}

// A ring of four quarter rings closes on itself: the run still ends, and every block takes the start
// block's divisions around and across the ring.
TEST(PropagateBlockMeshControl, ClosedRingEnds) {
  core::BuildingBlockSet s = marked_cubes(4);
  for (int b = 1; b <= 4; ++b) {
    fixtures::set_cylindrical_default(s, b);
    s.block_points(3, core::block_point_rotations, b) = 90.0f * float(b - 1);
  }
  set_start(s, 1);
  meshgen::propagate_block_mesh_control(s, 1);
  for (int b = 2; b <= 4; ++b) {
    EXPECT_EQ(control_of(s, b, 1), start1) << b;
    EXPECT_EQ(control_of(s, b, 3), start3) << b;
  }
}

}  // namespace
