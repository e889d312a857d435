// grovik3 against gmsh's transfinite meshing of the same blocks. Skipped, saying so, without gmsh.
#include <gtest/gtest.h>

#include <cmath>

#include "block_fixtures.hpp"
#include "mesh_checker.hpp"

namespace {

using fixtures::TempFolder;
using fixtures::translate;

// Writes the eight corners first, then the divisions along the block's three directions.
void set_block(core::BuildingBlockSet& s, int b, const float corners[8][3], int n1, int n2, int n3) {
  fixtures::set_corners(s, b, corners);
  fixtures::set_divisions(s, b, n1, n2, n3);
}

class Grovik3AgainstGmsh : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp stops the test body from running, and the message appears in the test
    // output.
    if (!fixtures::gmsh_path()) GTEST_SKIP() << "gmsh is not installed: the comparison with gmsh is skipped";
  }
};

TEST_F(Grovik3AgainstGmsh, BoxesAndStraightEdgedSetsGiveTheSameNodes) {
  struct Case {
    const char* what;
    core::BuildingBlockSet set;
  };
  std::vector<Case> cases;
  {
    core::BuildingBlockSet s = fixtures::cube_set();
    // A 2 × 3 × 1.5 box, later divided 4, 5 and 3 times.
    const float box[8][3] = {{0, 0, 0},    {2, 0, 0},    {2, 3, 0},    {0, 3, 0},
                             {0, 0, 1.5f}, {2, 0, 1.5f}, {2, 3, 1.5f}, {0, 3, 1.5f}};
    set_block(s, 1, box, 4, 5, 3);
    cases.push_back({"a box", s});
  }
  {
    core::BuildingBlockSet s = fixtures::cube_set();
    const float skew[8][3] = {{0, 0, 0},       {3, 0.2f, 0},    {2.5f, 2, 0.3f}, {-0.2f, 1.8f, 0},
                              {0.3f, 0.1f, 2}, {2.8f, 0, 2.4f}, {2.4f, 2.2f, 2}, {0.1f, 2, 1.7f}};
    set_block(s, 1, skew, 6, 4, 5);
    cases.push_back({"a straight-edged block of no special shape", s});
  }
  {
    // Four face-sharing blocks, one of them given in turned corner order.
    core::BuildingBlockSet s = fixtures::cube_set(4);
    translate(s, 2, 1, 0, 0);
    translate(s, 3, 0, 1, 0);
    translate(s, 4, 0, 0, 1);
    // All four writes move the first coordinate of the one point the four blocks share: block 1's
    // corner 7, block 2's corner 8, block 3's corner 6 and block 4's corner 3 all sit at (1, 1, 1)
    // after the translations.
    s.block_points(1, 7, 1) = 1.2f;  // the shared corner moved off the grid
    s.block_points(1, 8, 2) = 1.2f;
    s.block_points(1, 6, 3) = 1.2f;
    s.block_points(1, 3, 4) = 1.2f;
    for (int b = 1; b <= 4; ++b) fixtures::set_divisions(s, b, 3, 3, 3);
    float turned[8][3];
    // turned[j] takes block 3's old corner perm[j]. The block keeps its shape but starts its
    // numbering at what was corner 2.
    const int perm[8] = {2, 3, 4, 1, 6, 7, 8, 5};
    for (int j = 0; j < 8; ++j)
      for (int c = 0; c < 3; ++c) turned[j][c] = s.block_points(c + 1, perm[j], 3);
    fixtures::set_corners(s, 3, turned);
    cases.push_back({"face-sharing blocks", s});
  }
  for (const Case& c : cases) {
    TempFolder dir;
    fixtures::MesherRun run = fixtures::run_grovik3(dir, c.set);
    ASSERT_EQ(run.exit_code, 0) << c.what;
    std::optional<fixtures::GmshMesh> g = fixtures::gmsh_boxes(dir, c.set);
    ASSERT_TRUE(g) << c.what << ": gmsh failed";
    const auto ours = fixtures::nodes_of(run.mesh);
    EXPECT_EQ(ours.size(), g->nodes.size()) << c.what;
    // Matching both ways within 1e-4 catches nodes missing on either side, not just a count that
    // happens to agree.
    EXPECT_EQ(fixtures::unmatched_nodes(ours, g->nodes, 1e-4), 0) << c.what;
    EXPECT_EQ(fixtures::unmatched_nodes(g->nodes, ours, 1e-4), 0) << c.what;
  }
}

TEST_F(Grovik3AgainstGmsh, CylindricalRingHasTheSameEdgeNodesAndVolume) {
  TempFolder dir;
  core::BuildingBlockSet s = fixtures::cube_set();
  fixtures::set_cylindrical_default(s, 1);
  // Radii 1 to 2, height 1: scale the default quarter ring.
  for (int j = 1; j <= 20; ++j) s.block_points(1, j, 1) *= 2;
  fixtures::set_divisions(s, 1, 6, 6, 6);
  fixtures::MesherRun run = fixtures::run_grovik3(dir, s);
  ASSERT_EQ(run.exit_code, 0);
  std::optional<fixtures::GmshMesh> g = fixtures::gmsh_ring(dir, 1, 2, 1, 6);
  ASSERT_TRUE(g) << "gmsh failed";
  std::vector<std::array<double, 3>> edge;
  for (int i : g->edge_nodes) edge.push_back(g->nodes[std::size_t(i)]);
  // With 6 divisions each of the 12 edges has 5 inner nodes, and the 8 corners are added: 60 + 8 =
  // 68.
  EXPECT_EQ(edge.size(), 12u * 5 + 8);
  // Only gmsh's edge nodes are looked up among ours, because the inner nodes are not expected to
  // agree.
  EXPECT_EQ(fixtures::unmatched_nodes(edge, fixtures::nodes_of(run.mesh), 1e-4), 0);
  const double ours = meshcheck::check_mesh(run.mesh).volume;
  // The volumes must agree within 0.5% of gmsh's value.
  EXPECT_NEAR(ours, g->volume, 0.005 * g->volume);
}

}  // namespace
