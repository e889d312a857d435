// The block sets of the ISO caps and the standard sheets: worked values of each type to four
// decimals, the divisions of each block table, which dimensions move which points, and the parts of
// every set the layouts leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/parametric_objects.hpp"

namespace {

using library::IsoElectrodeParameters;
using library::SheetDimensions;

struct PointCase {
  int block, point;
  float x, y, z;
};

// Checks each listed point's three coordinates within 5e-5, which is half a unit in the fourth
// decimal, so values written to four decimals pass. The trace names the set, block and point of
// any failure.
void expect_points(const core::BuildingBlockSet& s, const std::vector<PointCase>& cases, const char* what) {
  for (const PointCase& c : cases) {
    SCOPED_TRACE(std::string(what) + " block " + std::to_string(c.block) + " point " + std::to_string(c.point));
    // block_points is indexed (coordinate 1 to 3, point, block), all counting from 1. The loop
    // reads the coordinates in the order x, y, z.
    EXPECT_NEAR(s.block_points(1, c.point, c.block), c.x, 5e-5);
    EXPECT_NEAR(s.block_points(2, c.point, c.block), c.y, 5e-5);
    EXPECT_NEAR(s.block_points(3, c.point, c.block), c.z, 5e-5);
  }
}

// A default-constructed IsoElectrodeParameters gives the layout its default dimensions. Callers
// pass a changed copy only where a dimension is under test.
core::BuildingBlockSet cap(int type, IsoElectrodeParameters p = {}) { return library::lay_out_iso_electrode(type, p); }

// Points at angles come from a radius times cos and sin. For example, block 4 point 3 is 8·cos 45°
// = 5.6569, point 10 is 8·(cos, sin) 22.5° = (7.3910, 3.0615), and block 20 point 2 is 5.475·cos
// 45° = 3.8714.
TEST(IsoCapLayout, A0WorkedValues) {
  const core::BuildingBlockSet s = cap(library::iso_a0);
  expect_points(s,
                {// block 1: the core square, bulged to (0.4, 0.4), no mid-side points
                 {1, 1, 0, 0, 0},
                 {1, 2, 0.5f, 0, 0},
                 {1, 3, 0.4f, 0.4f, 0},
                 {1, 4, 0, 0.5f, 0},
                 {1, 5, 0, 0, 1},
                 {1, 7, 0.4f, 0.4f, 1},
                 {1, 9, 0, 0, 0},
                 // block 4: face ring, M = (4.5, 0.2020), face edge at rf = 8, h = 0.8082, P8 = (8, 2.0082)
                 {4, 1, 1, 0, 0},
                 {4, 2, 8, 0, 0.8082f},
                 {4, 3, 5.6569f, 5.6569f, 0.8082f},
                 {4, 4, 0.7071f, 0.7071f, 0},
                 {4, 6, 8, 0, 2.0082f},
                 {4, 9, 4.5f, 0, 0.2020f},
                 {4, 10, 7.3910f, 3.0615f, 0.8082f},
                 {4, 12, 0.9239f, 0.3827f, 0},
                 // P12 = (5.475, 3.2633), P9 at radius 2 with computed cosines
                 {6, 6, 5.475f, 0, 3.2633f},
                 {6, 8, 2 * 0.70710677f, 2 * 0.70710677f, 2.5f},
                 // P11 at 1.25 and 45 degrees is (0.8839, 0.8839); P13 = (0, 5)
                 {12, 7, 0.8839f, 0.8839f, 2.75f},
                 {15, 5, 0, 0, 5},
                 // block 20 turned: starts at (0, rb, zb), point 9 at 67.5 degrees
                 {20, 1, 0, 5.475f, 9.5f},
                 {20, 2, 3.8714f, 3.8714f, 9.5f},
                 {20, 9, 2.0952f, 5.0582f, 9.5f},
                 {20, 5, 0, 6, 20}},
                "A0");
}

// One parameter object serves both types, so B0 and C0 are laid out from the same default
// dimensions.
TEST(IsoCapLayout, B0AndC0WorkedValues) {
  IsoElectrodeParameters p;
  expect_points(cap(library::iso_b0, p),
                {// P8 = (2, 2), M = (2, 0.0282), P11 = (8, 2.9994), P14 = (4, 4), P9 = (0, 2.75)
                 {4, 2, 3, 0, 0.1127f},
                 {4, 6, 2, 0, 2},
                 {4, 9, 2, 0, 0.0282f},
                 {6, 2, 8, 0, 2.9994f},
                 {6, 3, 5.6569f, 5.6569f, 2.9994f},
                 {6, 6, 4, 0, 4},
                 {12, 5, 0, 0, 2.75f},
                 {12, 6, 1.25f, 0, 2.75f},
                 {15, 5, 0, 0, 4}},
                "B0");
  // The C0 set is kept in a variable because the loop below reads its contact face a second time.
  const core::BuildingBlockSet c0 = cap(library::iso_c0, p);
  expect_points(c0,
                {{4, 1, 1, 0, 0},
                 {4, 2, 8, 0, 0},
                 {4, 3, 5.6569f, 5.6569f, 0},
                 {4, 4, 0.7071f, 0.7071f, 0},
                 {4, 5, 1, 0, 1},
                 {4, 6, 8, 0, 2},
                 {4, 7, 5.6569f, 5.6569f, 2},
                 {4, 8, 0.7071f, 0.7071f, 1},
                 {4, 9, 4.5f, 0, 0},
                 {6, 6, 5.475f, 0, 3.25f},
                 {15, 5, 0, 0, 5}},
                "C0");
  // The whole contact face of C0 lies in z = 0.
  for (int b = 1; b <= 5; ++b)
    for (int j : {1, 2, 3, 4, 9, 10, 11, 12}) EXPECT_EQ(c0.block_points(3, j, b), 0.0f) << b << " " << j;
}

// In block 6 the points at 45° are the 0° radii times cos 45°. For example, 4.4895·0.7071 =
// 3.1746.
TEST(IsoCapLayout, F1AndG0WorkedValues) {
  const core::BuildingBlockSet f1 = cap(library::iso_f1);
  expect_points(f1,
                {{6, 1, 3, 0, 0.1127f},
                 {6, 2, 8, 0, 7.5289f},
                 {6, 3, 5.6569f, 5.6569f, 7.5289f},
                 {6, 4, 2.1213f, 2.1213f, 0.1127f},
                 {6, 5, 2, 0, 2},
                 {6, 6, 4.4895f, 0, 6.9265f},
                 {6, 7, 3.1746f, 3.1746f, 6.9265f},
                 {6, 8, 1.4142f, 1.4142f, 2},
                 {6, 9, 6.6332f, 0, 3.0567f},
                 {6, 11, 4.6904f, 4.6904f, 3.0567f},
                 {4, 9, 2, 0, 0.0282f}},
                "F1");
  // The G0 set is held so its shared blocks can be compared bit for bit with F1's below.
  const core::BuildingBlockSet g0 = cap(library::iso_g0);
  expect_points(g0,
                {{6, 2, 6.2960f, 0, 3.2406f},
                 {6, 9, 4.8748f, 0, 1.4377f},
                 {8, 6, 8, 0, 6.1919f},
                 {8, 5, 5.475f, 0, 9.5f},
                 {13, 5, 1.25f, 0, 6.9265f}},
                "G0");
  // The face, the nose and the inner points are those of F1.
  for (int b : {1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18})
    for (int j = 1; j <= 20; ++j)
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(g0.block_points(c, j, b), f1.block_points(c, j, b)) << b << " " << j;
}

// Divisions as (count, kind, factor) per direction.
struct DivisionCase {
  // Identifies the cap type and the block number whose mesh-control entries are expected.
  int type, block;
  // d[direction − 1][entry − 1] holds the expected entries 1 to 3 of block_mesh_control for that
  // direction.
  int d[3][3];
};

// Each type is laid out again for every row with default dimensions, so each row stands alone.
TEST(IsoCapLayout, BlockTableDivisions) {
  const DivisionCase cases[] = {
      {library::iso_a0, 1, {{3, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_a0, 3, {{3, 1, 2}, {2, 1, 2}, {3, 1, 2}}},
      {library::iso_a0, 4, {{10, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_a0, 8, {{3, 1, 2}, {3, 1, 2}, {2, 2, 2}}},
      {library::iso_a0, 15, {{3, 1, 2}, {3, 1, 2}, {10, 1, 2}}},
      {library::iso_a0, 18, {{3, 1, 2}, {3, 1, 2}, {2, 2, 2}}},
      {library::iso_c0, 4, {{10, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_b0, 4, {{5, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_b0, 7, {{3, 2, 3}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_b0, 12, {{3, 1, 2}, {3, 1, 2}, {5, 1, 2}}},
      {library::iso_b0, 15, {{3, 1, 2}, {3, 1, 2}, {3, 2, 3}}},
      {library::iso_f1, 6, {{4, 2, 3}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_f1, 14, {{2, 1, 2}, {3, 1, 2}, {4, 2, 3}}},
      {library::iso_f1, 9, {{3, 1, 2}, {3, 1, 2}, {2, 2, 2}}},
      {library::iso_g0, 6, {{5, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
      {library::iso_g0, 9, {{3, 1, 2}, {3, 1, 2}, {3, 2, 2}}},
      {library::iso_g0, 13, {{2, 1, 2}, {3, 1, 2}, {5, 1, 2}}},
      {library::iso_g0, 15, {{3, 1, 2}, {3, 1, 2}, {5, 1, 2}}},
      {library::iso_g0, 17, {{2, 1, 2}, {3, 1, 2}, {3, 2, 2}}},
      {library::iso_g0, 18, {{3, 1, 2}, {3, 1, 2}, {3, 2, 2}}},
      {library::iso_g0, 20, {{3, 1, 2}, {3, 1, 2}, {3, 1, 2}}},
  };
  for (const DivisionCase& c : cases) {
    const core::BuildingBlockSet s = cap(c.type);
    // Both the direction and the entry run from 1 to 3, matching the 1-based indexing of
    // block_mesh_control.
    for (int dir = 1; dir <= 3; ++dir)
      for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(s.block_mesh_control(dir, k, c.block), c.d[dir - 1][k - 1])
            << "type " << c.type << " block " << c.block << " direction " << dir << " entry " << k;
  }
}

// Points 13 to 16 and the frame records stay (0, 0, 0); every block Cartesian; block 1 current.
void expect_untouched_records(const core::BuildingBlockSet& s, int blocks) {
  // The assertion ends the helper when the count differs, so the loops below never walk past the
  // blocks the set holds.
  ASSERT_EQ(s.block_count, blocks);
  EXPECT_EQ(s.selected_block, 1);
  for (int b = 1; b <= blocks; ++b) {
    // Block system 1 is the Cartesian kind that the comment above requires of every block.
    EXPECT_EQ(s.block_system(b), 1);
    // Points 21 and 22 are the frame records; 13 to 16 are the unused points.
    for (int j : {13, 14, 15, 16, 21, 22})
      for (int c = 1; c <= 3; ++c) EXPECT_EQ(s.block_points(c, j, b), 0.0f) << b << " " << j;
  }
}

TEST(IsoCapLayout, RecordsTheLayoutsLeaveAlone) {
  // Each of these five type numbers gives 20 blocks. The sheets give 30 and 32 blocks.
  for (int type : {1, 2, 3, 5, 6}) expect_untouched_records(cap(type), 20);
  expect_untouched_records(library::lay_out_standard_sheet(1, {}), 30);
  expect_untouched_records(library::lay_out_standard_sheet(2, {}), 32);
  // iso_d0 is laid out as an empty set.
  EXPECT_EQ(cap(library::iso_d0).block_count, 0);
}

// Compares only the point and mesh-control tables. block_count, selected_block and block_system
// are not compared.
bool same_set(const core::BuildingBlockSet& a, const core::BuildingBlockSet& b) {
  return a.block_points == b.block_points && a.block_mesh_control == b.block_mesh_control;
}

// The expected results are that F1 does not read e or a, and G0 does not read e.
TEST(IsoCapLayout, WhichDimensionsMoveWhichPoints) {
  IsoElectrodeParameters other;
  other.e = 7;
  other.a = 55;
  EXPECT_TRUE(same_set(cap(library::iso_f1), cap(library::iso_f1, other)));
  IsoElectrodeParameters e_only;
  e_only.e = 0;
  EXPECT_TRUE(same_set(cap(library::iso_g0), cap(library::iso_g0, e_only)));
  // In G0 the angle moves P11, N and P18 (wherever they are placed) and nothing else.
  IsoElectrodeParameters steeper;
  steeper.a = 40;
  const core::BuildingBlockSet g = cap(library::iso_g0), h = cap(library::iso_g0, steeper);
  // Holds (radius, z) of the three G0 points that depend on the angle, taken from the default
  // layout. Their y is 0, so x is their radius.
  const float moving[3][2] = {{g.block_points(1, 2, 6), g.block_points(3, 2, 6)},
                              {g.block_points(1, 9, 6), g.block_points(3, 9, 6)},
                              {g.block_points(1, 6, 8), g.block_points(3, 6, 8)}};
  // Counts the points that changed. Without this count, a layout that ignored a would pass the
  // loop trivially.
  int moved = 0;
  for (int b = 1; b <= 20; ++b)
    for (int j = 1; j <= 20; ++j) {
      const float x = g.block_points(1, j, b), y = g.block_points(2, j, b), z = g.block_points(3, j, b);
      // Points whose coordinates are bit-identical in both layouts are skipped.
      if (x == h.block_points(1, j, b) && y == h.block_points(2, j, b) && z == h.block_points(3, j, b)) continue;
      ++moved;
      // The radius is compared rather than x and y, so the same point repeated in another block at
      // another angle still counts as known.
      const float r = std::hypot(x, y);
      bool known = false;
      // The radius may differ by 1e-4 because cos and sin products round differently. The height
      // must match exactly.
      for (const auto& m : moving) known = known || (std::fabs(r - m[0]) < 1e-4f && z == m[1]);
      EXPECT_TRUE(known) << "block " << b << " point " << j;
    }
  // moved must be positive, which proves the change in a reached the layout.
  EXPECT_GT(moved, 0);
  // The angle moves points only. The division counts stay the same.
  EXPECT_EQ(g.block_mesh_control, h.block_mesh_control);
}

TEST(SheetLayout, SquaredSheetWorkedValues) {
  const core::BuildingBlockSet s = library::lay_out_standard_sheet(library::squared_sheet, {});
  expect_points(s,
                {{1, 1, 0, 0, 0},
                 {1, 2, 0.5f, 0, 0},
                 {1, 3, 0.4f, 0.4f, 0},
                 {1, 4, 0, 0.5f, 0},
                 {1, 5, 0, 0, 0.25f},
                 {1, 7, 0.4f, 0.4f, 0.25f},
                 {5, 10, 0.9239f, 0.3827f, 0},
                 {13, 1, 1, 0, 0},
                 {13, 2, 4.5f, 0, 0},
                 {13, 3, 3.1819804f, 3.1819804f, 0},
                 {13, 4, 0.7071f, 0.7071f, 0},
                 {13, 10, 4.1574578f, 1.7220755f, 0},
                 {13, 12, 0.9239f, 0.3827f, 0},
                 {14, 6, 4.3f, 0, 0.5f},
                 {14, 7, 3.0405593f, 3.0405593f, 0.5f},
                 {22, 1, 4.3f, 0, 0.5f},
                 {22, 2, 4.5f, 0, 0.25f},
                 {22, 6, 4.7f, 0, 0.5f},
                 {22, 5, 4.5f, 0, 0.75f},
                 {27, 1, 4.7f, 0, 0},
                 {27, 2, 12, 0, 0},
                 {27, 3, 12, 12, 0},
                 {27, 4, 3.3234017f, 3.3234017f, 0},
                 {27, 5, 4.7f, 0, 0.5f},
                 {27, 7, 12, 12, 0.5f},
                 {27, 12, 4.7f * 0.9238795f, 4.7f * 0.38268343f, 0},
                 {27, 9, 0, 0, 0},
                 {30, 2, 12, 12, 0.5f},
                 {30, 3, 0, 12, 0.5f},
                 {30, 8, 0, 4.7f, 1}},
                "squared");
  // Single precision products of the radius and the computed cosines, to the last bit.
  EXPECT_EQ(s.block_points(1, 3, 13), 3.1819804f);
  // Exact equality is checked here, so a change in the order of the float operations shows up even
  // within 5e-5.
  EXPECT_EQ(s.block_points(1, 10, 13), 4.1574578f);
  EXPECT_EQ(s.block_points(2, 10, 13), 1.7220755f);
  EXPECT_EQ(s.block_points(1, 7, 14), 3.0405593f);
  EXPECT_EQ(s.block_points(1, 4, 27), 3.3234017f);
  // nR = 12 (blocks 13 to 20), nO = 8 graded 3 (blocks 27 to 30)
  EXPECT_EQ(s.block_mesh_control(1, 1, 13), 12);
  EXPECT_EQ(s.block_mesh_control(1, 1, 27), 8);
  EXPECT_EQ(s.block_mesh_control(1, 2, 27), 2);
  EXPECT_EQ(s.block_mesh_control(1, 3, 27), 3);
  // The radial blocks use kind 1, and block 22 has a single division through the thickness.
  EXPECT_EQ(s.block_mesh_control(1, 2, 13), 1);
  EXPECT_EQ(s.block_mesh_control(3, 1, 22), 1);
}

// The first 30 blocks must match the squared sheet bit for bit, through point 22, so only blocks
// 31 and 32 are new.
TEST(SheetLayout, RectangularSheetAddsTwoExtensionBlocks) {
  const core::BuildingBlockSet sq = library::lay_out_standard_sheet(library::squared_sheet, {});
  const core::BuildingBlockSet s = library::lay_out_standard_sheet(library::rectangular_sheet, {});
  for (int b = 1; b <= 30; ++b)
    for (int j = 1; j <= 22; ++j)
      for (int c = 1; c <= 3; ++c) ASSERT_EQ(s.block_points(c, j, b), sq.block_points(c, j, b));
  expect_points(
      s, {{31, 1, 12, 0, 0}, {31, 3, 18, 12, 0}, {31, 7, 18, 12, 0.5f}, {32, 1, 12, 0, 0.5f}, {32, 7, 18, 12, 1}},
      "rectangular");
  // Block 31 runs from x = 12 to 18.
  EXPECT_EQ(s.block_mesh_control(1, 1, 31), 2);  // NINT(1.8)
  EXPECT_EQ(s.block_mesh_control(2, 1, 32), 3);
}

TEST(SheetLayout, DivisionCountsRoundHalvesAwayFromZero) {
  // Holds l1, l2 and R with the expected counts: nR read from block 17, nO from block 29 and nE
  // from block 32.
  struct Case {
    float l1, l2, R;
    int nR, nO, nE;
  } cases[] = {
      {12, 6, 2.5f, 6, 10, 2}, {12, 5, 3.5f, 9, 9, 2},     {9, 1, 3.5f, 9, 6, 1},
      {3, 6, 2, 3, 2, 2},      {12, 0.5f, 4.5f, 12, 8, 1},
  };
  for (const Case& c : cases) {
    // The sheet dimensions are given in the order l1, l2, thickness, R, with the thickness fixed
    // at 1. Only the rectangular shape has block 32.
    const core::BuildingBlockSet s = library::lay_out_standard_sheet(library::rectangular_sheet, {c.l1, c.l2, 1, c.R});
    EXPECT_EQ(s.block_mesh_control(1, 1, 17), c.nR) << c.l1 << " " << c.R;
    EXPECT_EQ(s.block_mesh_control(1, 1, 29), c.nO) << c.l1 << " " << c.R;
    EXPECT_EQ(s.block_mesh_control(1, 1, 32), c.nE) << c.l2;
  }
}

}  // namespace
