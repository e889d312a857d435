// Closing the gaps between groups of objects on small stacks of boxes: which group moves and by
// how much, tools that move along, groups made by joins, tools and the xy plane, the tie between
// the gap above and below, one group from the start, the round that finds nothing; and the grid
// rounds against the plain search on generated stacks.
#include <gtest/gtest.h>

#include <random>

#include "core/object_groups.hpp"
#include "editor/gap_closing.hpp"
#include "layer_model.hpp"

namespace {

struct Stack {
  layer_model::Model lm;

  std::int32_t box(int nx, int ny, int nz, float x, float y, float z, float h = 1.0f,
                   std::int32_t kind = core::object_kind_workpiece) {
    return lm.add_box(nx, ny, nz, x, y, z, h, kind);
  }
  // Every node a surface node with code 0, unless codes are given later.
  void surface() {
    core::ModelMesh& m = lm.m;
    m.surface_node_list = core::OneBased<std::int32_t, 1>(m.node_count);
    m.node_symmetry_codes = core::OneBased<float, 1>(m.node_count);
    m.surface_node_count = m.node_count;
    for (int v = 1; v <= m.node_count; ++v) m.surface_node_list(v) = v;
  }
  core::OneBased<std::int32_t, 1> groups() {
    core::OneBased<std::int32_t, 1> g(lm.o.case_object_count + 1);
    core::number_object_groups(lm.o.case_object_count, lm.o.interface_objects, lm.o.object_kind, lm.o.join_partner, g,
                               lm.o.coating_parent);
    return g;
  }
  bool close(int tools = 0, bool fast = true) {
    surface();
    return fast ? editor::close_object_gaps(lm.m, lm.o, tools, groups())
                : editor::close_object_gaps_literal(lm.m, lm.o, tools, groups());
  }
  float low(int k) const { return lm.m.ObjectBoxes(3, 1, k); }
  float high(int k) const { return lm.m.ObjectBoxes(3, 2, k); }
  void plate(int tool, float z) {
    core::ModelMesh& m = lm.m;
    m.tool_surface_node_counts(tool) = 4;
    m.tool_surface_facet_counts(tool) = 2;
    const float xy[4][2] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
    for (int q = 1; q <= 4; ++q) {
      m.tool_surface_nodes(tool, q, 1) = xy[q - 1][0];
      m.tool_surface_nodes(tool, q, 2) = xy[q - 1][1];
      m.tool_surface_nodes(tool, q, 3) = z;
    }
    const int tri[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int r = 1; r <= 2; ++r)
      for (int i = 1; i <= 3; ++i) m.tool_surface_facets(tool, r, i) = tri[r - 1][i - 1];
  }
};

TEST(GapClosing, WhichGroupMovesAndHowFar) {
  struct Row {
    const char* what;
    float lower_z, upper_z;
    std::int32_t lower_kind, upper_kind;
    float lower_after, upper_after;
  };
  const Row rows[] = {
      {"electrode above a sheet comes down", 0, 1.3f, core::object_kind_workpiece, core::object_kind_electrode, 0, 1},
      {"electrode below a sheet goes up", 0, 1.3f, core::object_kind_electrode, core::object_kind_workpiece, 0.3f,
       1.3f},
      {"two electrodes: the lower goes up", 0, 1.3f, core::object_kind_electrode, core::object_kind_electrode, 0.3f,
       1.3f},
      {"touching: merged without a move", 0, 1.0f, core::object_kind_workpiece, core::object_kind_electrode, 0, 1},
  };
  for (const Row& r : rows) {
    Stack s;
    s.box(2, 2, 1, 0, 0, r.lower_z, 1, r.lower_kind);
    s.box(1, 1, 1, 0.5f, 0.5f, r.upper_z, 1, r.upper_kind);
    ASSERT_TRUE(s.close()) << r.what;
    EXPECT_NEAR(s.low(1), r.lower_after, 1e-5) << r.what;
    EXPECT_NEAR(s.low(2), r.upper_after, 1e-5) << r.what;
    EXPECT_NEAR(s.lm.m.ObjectCentroids(3, 2), r.upper_after + 0.5f, 1e-5) << r.what;
  }
}

TEST(GapClosing, ToolsTouchingAMovedGroupMoveAlong) {
  // Sheet z 0..1, electrode 1.3..2.3, tool plate 1 on the electrode, tool plate 2 far above.
  Stack s;
  s.box(2, 2, 1, 0, 0, 0);
  s.box(1, 1, 1, 0.5f, 0.5f, 1.3f, 1, core::object_kind_electrode);
  s.plate(1, 2.3f);
  s.plate(2, 9.0f);
  ASSERT_TRUE(s.close(2));
  EXPECT_NEAR(s.low(2), 1.0f, 1e-5);
  EXPECT_NEAR(s.lm.m.tool_surface_nodes(1, 3, 3), 2.0f, 1e-5);
  EXPECT_FLOAT_EQ(s.lm.m.tool_surface_nodes(2, 3, 3), 9.0f);
}

TEST(GapClosing, GroupsFromJoinsToolsAndTheSymmetryPlane) {
  // Two electrodes side by side both touching tool 1 form one group with the sheet below them;
  // the joined pair is never moved against itself.
  Stack s;
  s.box(4, 1, 1, 0, 0, 0);
  s.box(1, 1, 1, 0, 0, 1.2f, 1, core::object_kind_electrode);
  s.box(1, 1, 1, 3, 0, 1.7f, 0.5f, core::object_kind_electrode);
  s.plate(1, 2.2f);
  ASSERT_TRUE(s.close(1));
  // Both electrodes touch tool 1: one group, moved by the smaller of their gaps (0.2, not 0.7).
  EXPECT_NEAR(s.low(2), 1.0f, 1e-5);
  EXPECT_NEAR(s.low(3), 1.5f, 1e-5);
  EXPECT_NEAR(s.lm.m.tool_surface_nodes(1, 1, 3), 2.0f, 1e-5);

  Stack j;
  j.box(2, 2, 1, 0, 0, 0);
  j.box(1, 1, 1, 0, 0, 1.4f, 1, core::object_kind_electrode);
  j.box(1, 1, 1, 0, 0, 2.6f, 1, core::object_kind_electrode);
  j.lm.o.join_partner(3) = 2;
  ASSERT_TRUE(j.close());
  EXPECT_NEAR(j.low(2), 1.0f, 1e-5);
  EXPECT_NEAR(j.low(3), 2.2f, 1e-5);
}

TEST(GapClosing, EqualGapsGoDownAndOneGroupOnlyRecomputesZ) {
  // The middle electrode is 0.3 from the sheet below and from the electrode above.
  Stack s;
  s.box(2, 2, 1, 0, 0, 0);
  s.box(1, 1, 1, 0.5f, 0.5f, 1.3f, 1, core::object_kind_electrode);
  s.box(1, 1, 1, 0.5f, 0.5f, 2.6f, 1, core::object_kind_electrode);
  ASSERT_TRUE(s.close());
  EXPECT_NEAR(s.low(2), 1.0f, 1e-5);
  EXPECT_NEAR(s.low(3), 2.0f, 1e-5);

  Stack one;
  one.box(2, 2, 1, 0, 0, 0);
  one.lm.m.ObjectBoxes(3, 2, 1) = 77.0f;
  one.lm.m.ObjectCentroids(3, 1) = 77.0f;
  one.lm.m.ObjectBoxes(1, 1, 1) = -5.0f;
  ASSERT_TRUE(one.close());
  EXPECT_FLOAT_EQ(one.high(1), 1.0f);
  EXPECT_FLOAT_EQ(one.lm.m.ObjectCentroids(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(one.lm.m.ObjectBoxes(1, 1, 1), -5.0f);  // x and y are kept
}

TEST(GapClosing, SideBySideGroupsEndTheClosing) {
  Stack s;
  s.box(1, 1, 1, 0, 0, 0);
  s.box(1, 1, 1, 3, 0, 0, 1, core::object_kind_electrode);
  EXPECT_FALSE(s.close());
}

TEST(GapClosing, TheGridRoundsGiveWhatThePlainSearchGives) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> gap(0.05f, 0.6f), shift(-0.4f, 0.4f);
  for (int trial = 0; trial < 4; ++trial) {
    Stack a, b;
    for (Stack* s : {&a, &b}) {
      std::mt19937 r2(static_cast<unsigned>(trial) + 100);
      float z = 0.0f;
      s->box(6, 5, 2, 0, 0, z, 0.5f);
      z = 1.0f;
      for (int k = 0; k < 3; ++k) {
        z += gap(r2);
        s->box(4 - k, 3, 2, 0.3f + shift(r2), 0.2f + shift(r2), z, 0.5f,
               k == 2 ? core::object_kind_electrode : core::object_kind_workpiece);
        z += 1.0f;
      }
      s->box(2, 2, 2, 0.8f, 0.6f, -1.0f - gap(r2), 0.5f, core::object_kind_electrode);
    }
    ASSERT_TRUE(a.close(0, true)) << trial;
    ASSERT_TRUE(b.close(0, false)) << trial;
    EXPECT_EQ(a.lm.m.NodeCoordinates.storage(), b.lm.m.NodeCoordinates.storage()) << trial;
    EXPECT_EQ(a.lm.m.ObjectBoxes.storage(), b.lm.m.ObjectBoxes.storage()) << trial;
  }
  (void)rng;
}

}  // namespace
