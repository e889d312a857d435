// The routines behind the tools of the machine settings step and the tool connections of
// strength testing, on small models built box by box: the plate laid against the model, the
// defaults of new tools, the shift against the model, the removal of a tool with everything
// numbered by tools, and the face search of the tool connections.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/case_data.hpp"
#include "editor/machine_tools.hpp"
#include "editor/tool_connections.hpp"
#include "layer_model.hpp"

namespace {

using Points = std::array<std::array<float, 3>, 4>;

core::OneBased<float, 2> coordinates(std::initializer_list<std::array<float, 3>> nodes) {
  core::OneBased<float, 2> x(3, static_cast<int>(nodes.size()));
  int v = 0;
  for (const auto& p : nodes) {
    ++v;
    for (int i = 1; i <= 3; ++i) x(i, v) = p[static_cast<std::size_t>(i - 1)];
  }
  return x;
}

void expect_points(const Points& got, const Points& want, const std::string& what) {
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(got[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)],
                  want[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)], 2e-6)
          << what << " point " << k + 1 << " axis " << i + 1;
}

// --- laying a plate ---------------------------------------------------------------------------------

TEST(ToolPlate, LaidAgainstTheModelInEveryDirection) {
  layer_model::Model sheet;
  sheet.add_box(30, 20, 1, 0, 0, 0);  // 0..30 by 0..20 by 0..1
  struct Row {
    int direction;
    Points points;
    float width_1, width_2;
    bool faces_down;  // triangles (1, 3, 2), (1, 4, 3)
  };
  const Row rows[] = {
      {1, {{{-3, -2, 1}, {33, -2, 1}, {33, 22, 1}, {-3, 22, 1}}}, 36, 24, true},
      {2, {{{-3, -2, 0}, {33, -2, 0}, {33, 22, 0}, {-3, 22, 0}}}, 36, 24, false},
      // Across x: y first, then z (an extent of 1 grows by 0.1 on each side).
      {3, {{{30, -2, -0.1f}, {30, 22, -0.1f}, {30, 22, 1.1f}, {30, -2, 1.1f}}}, 24, 1.2f, true},
      {4, {{{0, -2, -0.1f}, {0, 22, -0.1f}, {0, 22, 1.1f}, {0, -2, 1.1f}}}, 24, 1.2f, false},
      // Across y: z first, then x.
      {5, {{{-3, 20, -0.1f}, {-3, 20, 1.1f}, {33, 20, 1.1f}, {33, 20, -0.1f}}}, 1.2f, 36, true},
      {6, {{{-3, 0, -0.1f}, {-3, 0, 1.1f}, {33, 0, 1.1f}, {33, 0, -0.1f}}}, 1.2f, 36, false},
  };
  for (const Row& r : rows) {
    const editor::ToolPlate p = editor::lay_tool_plate(sheet.m.NodeCoordinates, sheet.m.node_count, r.direction);
    const std::string what = "direction " + std::to_string(r.direction);
    expect_points(p.points, r.points, what);
    EXPECT_NEAR(p.width_1, r.width_1, 2e-6) << what;
    EXPECT_NEAR(p.width_2, r.width_2, 2e-6) << what;
    using T = std::array<std::array<std::int32_t, 3>, 2>;
    const T down{{{1, 3, 2}, {1, 4, 3}}}, up{{{1, 2, 3}, {1, 3, 4}}};
    EXPECT_EQ(p.triangles, r.faces_down ? down : up) << what;
  }
}

TEST(ToolPlate, TheFootprintTakesOnlyNodesStrictlyWithinTheBand) {
  const float top = 10.0f;
  struct Row {
    const char* what;
    float second_height;  // of a node at (8, 7)
    Points points;
  };
  const Row rows[] = {
      // The cone tip alone: 0.1 x 0.1 about it.
      {"tip alone", 9.0f, {{{4.95f, 6.95f, top}, {5.05f, 6.95f, top}, {5.05f, 7.05f, top}, {4.95f, 7.05f, top}}}},
      // Exactly 0.05 below the top is out; a little less is in and widens x to 5..8.
      {"on the band",
       top - 0.05f,
       {{{4.95f, 6.95f, top}, {5.05f, 6.95f, top}, {5.05f, 7.05f, top}, {4.95f, 7.05f, top}}}},
      {"inside the band", 9.96f, {{{4.7f, 6.95f, top}, {8.3f, 6.95f, top}, {8.3f, 7.05f, top}, {4.7f, 7.05f, top}}}},
  };
  for (const Row& r : rows) {
    const auto x = coordinates({{5, 7, top}, {8, 7, r.second_height}, {0, 0, 0}});
    const editor::ToolPlate p = editor::lay_tool_plate(x, 3, 1);
    expect_points(p.points, r.points, r.what);
  }
  const auto tip = coordinates({{5, 7, top}, {0, 0, 0}});
  const editor::ToolPlate p = editor::lay_tool_plate(tip, 2, 1);
  EXPECT_NEAR(p.width_1, 0.1f, 1e-6);
  EXPECT_NEAR(p.width_2, 0.1f, 1e-6);
}

// --- defaults of new tools ----------------------------------------------------------------------------

struct ToolCase {
  core::CaseData c;
  core::ModelMesh m;
  ToolCase(int programs = 3) {
    std::int32_t a = 0, b = 0;
    core::init_model_mesh(m, a, b);
    c.programs.program_count = programs;
    c.programs.tool_control = core::OneBased<std::int32_t, 3>(programs, 9, 2);
    c.tool_steps.tool_steps = core::OneBased<float, 4>(programs, 9, 2, 4);
    c.tool_mechanical_action = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_stationary);
    c.tool_electrical_connection = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_insulated);
  }
};

TEST(NewTool, DefaultsOfTheFirstThreeTools) {
  ToolCase k;
  core::CaseData& c = k.c;
  for (int p = 1; p <= 3; ++p) c.programs.tool_control(p, 1, 2) = 1;  // mixed control before
  struct Row {
    int tool, action, electrical, first, second;
  };
  const Row rows[] = {{1, 1, 1, 1, 0}, {2, 2, 1, 1, 2}, {3, 2, 2, 1, 2}};
  for (const Row& r : rows) {
    k.m.tool_mechanical_connection(r.tool) = core::tool_allow_sliding;
    editor::set_new_tool_defaults(c, k.m, r.tool);
    EXPECT_EQ(k.m.tool_mechanical_connection(r.tool), core::tool_fix_to_tool) << r.tool;
    EXPECT_EQ(c.tool_mechanical_action(r.tool), r.action) << r.tool;
    EXPECT_EQ(c.tool_electrical_connection(r.tool), r.electrical) << r.tool;
    EXPECT_EQ(c.connections.first_connected_tool, r.first) << r.tool;
    EXPECT_EQ(c.connections.second_connected_tool, r.second) << r.tool;
  }
  // Tool 1 gets one step in every programme; no other tool gets steps.
  for (int p = 1; p <= 3; ++p) {
    EXPECT_EQ(c.programs.tool_control(p, 1, 1), 1) << p;
    EXPECT_EQ(c.programs.tool_control(p, 1, 2), 0) << p;
    const float want[4] = {1.0f, 20.0f, 20.0f, -3.0f};
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(c.tool_steps.tool_steps(p, 1, 1, i), want[i - 1]) << p << " " << i;
    for (int t = 2; t <= 3; ++t) EXPECT_EQ(c.programs.tool_control(p, t, 1), 0);
  }
}

TEST(NewTool, TheSecondToolIsFirstConnectedWhenTheFirstWasCleared) {
  ToolCase k;
  editor::set_new_tool_defaults(k.c, k.m, 1);
  k.c.connections.first_connected_tool = 0;
  editor::set_new_tool_defaults(k.c, k.m, 2);
  EXPECT_EQ(k.c.connections.first_connected_tool, 2);
  EXPECT_EQ(k.c.connections.second_connected_tool, 0);
}

// --- shifting a tool against the model -----------------------------------------------------------------

// A 10 x 10 sheet (z 0..1) with a 2 x 2 block on its corner (x, y 0..2, z 1..3).
struct Stepped {
  layer_model::Model lm;
  Stepped() {
    lm.add_box(10, 10, 1, 0, 0, 0);
    lm.add_box(2, 2, 2, 0, 0, 1);
  }
  void plate(float x0, float x1, float y0, float y1, float z) {
    core::ModelMesh& m = lm.m;
    m.tool_surface_node_counts(1) = 4;
    const float q[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int p = 1; p <= 4; ++p) {
      m.tool_surface_nodes(1, p, 1) = q[p - 1][0];
      m.tool_surface_nodes(1, p, 2) = q[p - 1][1];
      m.tool_surface_nodes(1, p, 3) = z;
    }
  }
  float z() const { return lm.m.tool_surface_nodes(1, 1, 3); }
};

TEST(MoveTool, OntoTheModelUnderItsFootprint) {
  // The border: the block's upper edge is put where a footprint starting at 2.001 ends after its
  // widening, so that its nodes lie exactly on the border.
  const float on_border = 2.001f;
  volatile float widening = 0.001f;
  const float border = on_border - widening;
  struct Row {
    const char* what;
    float x0, x1, from_z;
    int direction;
    float to_z;
  };
  const Row rows[] = {
      {"over the sheet", 5, 9, 10, 1, 1},
      {"from below the top", 5, 9, -4, 1, 1},  // it travels up through the model
      {"over the block", 1, 9, 10, 1, 3},
      {"beside the model", 20, 25, 10, 1, 3},  // no node under it: the model's top
      {"on the border", on_border, 9, 10, 1, 1},
      {"just inside the border", std::nextafter(on_border, 0.0f), 9, 10, 1, 3},
      {"to the bottom", 5, 9, 10, 2, 0},
      {"unknown direction", 5, 9, 10, 7, 10},
  };
  for (const Row& r : rows) {
    Stepped s;
    for (int v = 1; v <= s.lm.m.node_count; ++v)
      if (s.lm.m.NodeCoordinates(1, v) == 2.0f && s.lm.m.NodeCoordinates(3, v) > 1.5f)
        s.lm.m.NodeCoordinates(1, v) = border;
    s.plate(r.x0, r.x1, 1, 9, r.from_z);
    editor::shift_tool_against_model(s.lm.m, 1, r.direction);
    EXPECT_FLOAT_EQ(s.z(), r.to_z) << r.what;
  }
  Stepped s;
  s.plate(5, 9, 5, 9, 10);
  EXPECT_FLOAT_EQ(editor::shift_tool_against_model(s.lm.m, 1, 1), -9.0f);
  EXPECT_FLOAT_EQ(editor::shift_tool_against_model(s.lm.m, 1, 1), 0.0f);  // the second time it stays
  EXPECT_FLOAT_EQ(s.lm.m.tool_surface_nodes(1, 3, 1), 9.0f);              // only along the axis
}

TEST(MoveTool, SidewaysUsesTheCrossAxesYAndZ) {
  Stepped s;
  // A plate standing in the plane x = -5 over y 0..1, z 2..2.5: only the block reaches there.
  core::ModelMesh& m = s.lm.m;
  m.tool_surface_node_counts(1) = 4;
  const float q[4][3] = {{-5, 0.5f, 2}, {-5, 1.5f, 2}, {-5, 1.5f, 2.5f}, {-5, 0.5f, 2.5f}};
  for (int p = 1; p <= 4; ++p)
    for (int i = 1; i <= 3; ++i) m.tool_surface_nodes(1, p, i) = q[p - 1][i - 1];
  editor::shift_tool_against_model(m, 1, 3);  // from the right: the block's right side x = 2
  EXPECT_FLOAT_EQ(m.tool_surface_nodes(1, 1, 1), 2.0f);
  editor::shift_tool_against_model(m, 1, 4);
  EXPECT_FLOAT_EQ(m.tool_surface_nodes(1, 1, 1), 0.0f);
}

// --- removing a tool ----------------------------------------------------------------------------------

// `count` tools, tool t with settings and plates that carry its number.
ToolCase numbered_tools(int count, int objects = 2) {
  ToolCase k(2);
  core::CaseData& c = k.c;
  c.tool_count = count;
  c.objects.case_object_count = objects;
  c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(2, 3, objects + 10);
  for (int t = 1; t <= count; ++t) {
    c.tool_mechanical_action(t) = 10 + t;
    c.tool_electrical_connection(t) = 20 + t;
    k.m.tool_mechanical_connection(t) = 30 + t;
    k.m.tool_widths(1, t) = static_cast<float>(t);
    k.m.tool_widths(2, t) = static_cast<float>(-t);
    k.m.tool_surface_node_counts(t) = 4;
    k.m.tool_surface_facet_counts(t) = 2;
    for (int p = 1; p <= 4; ++p)
      for (int i = 1; i <= 3; ++i) k.m.tool_surface_nodes(t, p, i) = static_cast<float>(100 * t + 10 * p + i);
    for (int f = 1; f <= 2; ++f)
      for (int i = 1; i <= 3; ++i) k.m.tool_surface_facets(t, f, i) = t;
    for (int p = 1; p <= 2; ++p) {
      c.programs.tool_control(p, t, 1) = t;
      c.programs.tool_control(p, t, 2) = p;
      for (int s = 1; s <= 2; ++s)
        for (int i = 1; i <= 4; ++i) c.tool_steps.tool_steps(p, t, s, i) = static_cast<float>(1000 * p + 10 * t + s);
    }
    for (int w = 1; w <= 2; ++w)
      for (int v = 1; v <= 3; ++v) c.movements.moved_object_flags(w, v, objects + t) = t;
  }
  for (int w = 1; w <= 2; ++w)
    for (int v = 1; v <= 3; ++v) {
      c.movements.moved_object_flags(w, v, 1) = 7;
      c.movements.moved_object_flags(w, v, objects + count + 1) = 99;  // the slot after the last tool
    }
  k.m.active_tool = 1;
  return k;
}

// Tool `now` carries everything tool `was` carried; a tool that lost its connected partner is
// insulated instead of its own electrical value.
void expect_tool(const ToolCase& k, int now, int was, const std::string& what, bool insulated = false) {
  const core::CaseData& c = k.c;
  const int objects = c.objects.case_object_count;
  EXPECT_EQ(c.tool_mechanical_action(now), was == 0 ? 0 : 10 + was) << what;
  EXPECT_EQ(c.tool_electrical_connection(now), insulated ? core::tool_insulated : was == 0 ? 0 : 20 + was) << what;
  EXPECT_EQ(k.m.tool_mechanical_connection(now), was == 0 ? 0 : 30 + was) << what;
  EXPECT_EQ(k.m.tool_widths(1, now), static_cast<float>(was)) << what;
  EXPECT_EQ(k.m.tool_widths(2, now), static_cast<float>(-was)) << what;
  EXPECT_EQ(k.m.tool_surface_node_counts(now), 4) << what;  // every plate keeps 4 points and 2 triangles
  for (int p = 1; p <= 4; ++p)
    EXPECT_EQ(k.m.tool_surface_nodes(now, p, 2), was == 0 ? 0.0f : static_cast<float>(100 * was + 10 * p + 2)) << what;
  EXPECT_EQ(k.m.tool_surface_facets(now, 2, 3), was) << what;
  for (int p = 1; p <= 2; ++p) {
    EXPECT_EQ(c.programs.tool_control(p, now, 1), was) << what;
    EXPECT_EQ(c.tool_steps.tool_steps(p, now, 2, 4), was == 0 ? 0.0f : static_cast<float>(1000 * p + 10 * was + 2))
        << what;
  }
  EXPECT_EQ(c.movements.moved_object_flags(2, 3, objects + now),
            now <= c.tool_count ? was : (now == c.tool_count + 1 ? 99 : 0))
      << what;
}

TEST(RemoveTool, LaterToolsMoveDownWithEverythingTheyCarry) {
  struct Row {
    int count, deleted, first, second;
    std::vector<int> carried;  // per tool number after the removal: the old number, 0 cleared
    int active, first_after, second_after;
    int insulated;  // the tool, numbered after the removal, whose connected partner went (0 none)
  };
  const Row rows[] = {
      {3, 1, 2, 3, {2, 3, 0}, 1, 1, 2, 0},  // tool 1 of three; the pair follows its plates
      {3, 3, 1, 2, {1, 2, 0}, 2, 1, 2, 0},  // the last tool moves nothing
      {3, 2, 1, 2, {1, 3, 0}, 1, 0, 0, 1},  // a connected tool that goes takes the connection along
      {3, 1, 1, 3, {2, 3, 0}, 1, 0, 0, 2},  // the first one too; the second keeps its plate
      {3, 2, 2, 0, {1, 3, 0}, 1, 0, 0, 0},  // a single connected tool (to the xy-plane)
      {9, 5, 1, 9, {1, 2, 3, 4, 6, 7, 8, 9, 0}, 4, 1, 8, 0},
  };
  for (const Row& r : rows) {
    ToolCase k = numbered_tools(r.count);
    k.c.connections.first_connected_tool = r.first;
    k.c.connections.second_connected_tool = r.second;
    k.m.active_tool = r.deleted;
    editor::remove_tool(k.c, k.m, r.deleted);
    const std::string what = std::to_string(r.deleted) + " of " + std::to_string(r.count);
    EXPECT_EQ(k.c.tool_count, r.count - 1) << what;
    EXPECT_EQ(k.m.active_tool, r.active) << what;
    EXPECT_EQ(k.c.connections.first_connected_tool, r.first_after) << what;
    EXPECT_EQ(k.c.connections.second_connected_tool, r.second_after) << what;
    for (int t = 1; t <= r.count; ++t)
      expect_tool(k, t, r.carried[static_cast<std::size_t>(t - 1)], what + ", tool " + std::to_string(t),
                  t == r.insulated);
    EXPECT_EQ(k.c.movements.moved_object_flags(1, 1, 1), 7) << what;  // objects' slots stay
  }
}

TEST(ToolSlot, ANewToolComesBeforeTheSlotAfterTheLastTool) {
  ToolCase k = numbered_tools(2);
  auto& f = k.c.movements.moved_object_flags;
  editor::insert_tool_slot(f, core::movement_tool_slot(2, 3));
  for (int w = 1; w <= 2; ++w)
    for (int v = 1; v <= 3; ++v) {
      EXPECT_EQ(f(w, v, 3), 1);
      EXPECT_EQ(f(w, v, 4), 2);
      EXPECT_EQ(f(w, v, 5), 0);   // the new tool
      EXPECT_EQ(f(w, v, 6), 99);  // the slot after the last tool, moved up
    }
}

// --- tool connections ---------------------------------------------------------------------------------

struct Testing {
  layer_model::Model lm;
  core::CaseData c;
  void take() {
    c.objects = lm.o;
    c.connections.node_codes = core::OneBased<std::int32_t, 1>(lm.m.node_count);
  }
  int add(int op) { return editor::find_tool_connection_faces(1, op, c, lm.m); }
  int count() const { return c.connections.tool_connection_count; }
  int nodes_of(int k) const {
    int n = 0;
    for (int v = 1; v <= lm.m.node_count; ++v) n += c.connections.node_codes(v) == k ? 1 : 0;
    return n;
  }
  bool every_node_of(int k, int axis, float value) const {
    for (int v = 1; v <= lm.m.node_count; ++v)
      if (c.connections.node_codes(v) == k && std::fabs(lm.m.NodeCoordinates(axis, v) - value) > 1e-5f) return false;
    return true;
  }
  float record(int value) const { return c.connections.tool_connections(value, c.connections.active_tool_connection); }
};

constexpr int right = editor::op::add_tool_connection_right;  // then left, back, front, top, bottom
constexpr int top = right + 4, bottom = right + 5, left = right + 1;

TEST(ToolConnection, TwoStackedSheetsGiveTheTopOfTheUpperSheet) {
  Testing s;
  s.lm.add_box(4, 4, 1, 0, 0, 0);
  s.lm.add_box(2, 2, 1, 0, 0, 1);
  s.take();
  ASSERT_EQ(s.add(top), editor::connection_search_done);
  EXPECT_EQ(s.count(), 1);
  EXPECT_EQ(s.c.connections.active_tool_connection, 1);
  EXPECT_EQ(s.nodes_of(1), 9);
  EXPECT_TRUE(s.every_node_of(1, 3, 2.0f));
  const float want[10] = {-0.5f, 4.5f, -0.5f, 4.5f, 1.5f, 2.5f, 45.0f, 0, 0, 1};
  for (int i = 1; i <= 10; ++i) EXPECT_FLOAT_EQ(s.record(i), want[i - 1]) << i;
  EXPECT_FLOAT_EQ(s.c.connections.tool_connection_velocities(3, 1), 0.0f);

  // Another add on the same side finds only taken nodes; the count and the numbers stay.
  const core::OneBased<std::int32_t, 1> before = s.c.connections.node_codes;
  EXPECT_EQ(s.add(top), editor::connection_add_refused);
  EXPECT_EQ(s.count(), 1);
  EXPECT_EQ(s.c.connections.node_codes, before);

  // From below: the bottom of the lower sheet becomes connection 2.
  ASSERT_EQ(s.add(bottom), editor::connection_search_done);
  EXPECT_EQ(s.nodes_of(2), 25);
  EXPECT_TRUE(s.every_node_of(2, 3, 0.0f));
  EXPECT_FLOAT_EQ(s.record(5), -0.5f);
  EXPECT_FLOAT_EQ(s.record(6), 0.5f);
  EXPECT_FLOAT_EQ(s.record(10), -1.0f);
}

TEST(ToolConnection, StepsWithinHalfAMillimetreBelowTheTopAreTaken) {
  struct Row {
    float lower_top;
    int nodes;
  };
  // Blocks side by side: x 0..2 with its top at 2, x 2..4 with its top lower.
  const Row rows[] = {{1.6f, 6 + 6}, {1.4f, 6}, {1.51f, 12}};
  for (const Row& r : rows) {
    Testing s;
    s.lm.add_box(2, 1, 1, 0, 0, 1);
    s.lm.add_box(2, 1, 1, 2, 0, r.lower_top - 1.0f);
    s.take();
    ASSERT_EQ(s.add(top), editor::connection_search_done) << r.lower_top;
    EXPECT_EQ(s.nodes_of(1), r.nodes) << r.lower_top;
  }
}

TEST(ToolConnection, FaceAnglesAgainstTheRange) {
  // The top of a sheet tilted about y by `tilt` degrees; the add takes 45 degrees (faces within 46
  // accepted), a modify the range of its record.
  struct Row {
    double tilt;
    int mode;
    float range;
    bool taken;
  };
  const Row rows[] = {
      {30.0, 1, 45, true}, {45.5, 1, 45, true},     {46.5, 1, 45, false},    {0.5, 2, 0, true},
      {1.5, 2, 0, false},  {30.0, 2, -29.5f, true}, {30.0, 2, 28.5f, false},
  };
  for (const Row& r : rows) {
    Testing s;
    const float skew = static_cast<float>(std::tan(r.tilt * 3.14159265358979 / 180.0));
    s.lm.add_box(2, 2, 1, 0, 0, 0, 1.0f, core::object_kind_workpiece, skew);
    s.take();
    int status = 0;
    if (r.mode == 1) {
      status = s.add(top);
    } else {
      // A connection on the flat bottom, then its direction turned to +z with the range given.
      ASSERT_EQ(s.add(bottom), editor::connection_search_done);
      auto& rec = s.c.connections.tool_connections;
      for (int i = 1; i <= 6; ++i) rec(i, 1) = i % 2 == 1 ? -100.0f : 100.0f;
      rec(7, 1) = r.range;
      rec(10, 1) = 1.0f;
      status = editor::find_tool_connection_faces(2, editor::op::modify_tool_connection, s.c, s.lm.m);
    }
    EXPECT_EQ(status == editor::connection_search_done, r.taken) << r.tilt << " " << r.range;
  }
  EXPECT_FLOAT_EQ(editor::tool_connection_threshold(45.0f), std::cos((45.0f + 1.0f) * 3.1415925f / 180.0f));
}

TEST(ToolConnection, ElectrodesAndSymmetryPlanesAreNeverTaken) {
  struct Row {
    const char* what;
    int kind;
    int xy, yz;
    int op;
    int status;
  };
  const Row rows[] = {
      {"electrode top", core::object_kind_electrode, 0, 0, top, editor::connection_add_refused},
      {"workpiece top", core::object_kind_workpiece, 0, 0, top, editor::connection_search_done},
      {"bottom on the xy-plane", core::object_kind_workpiece, 1, 0, bottom, editor::connection_add_refused},
      {"bottom without symmetry", core::object_kind_workpiece, 0, 0, bottom, editor::connection_search_done},
      {"left side on the yz-plane", core::object_kind_workpiece, 0, 1, left, editor::connection_add_refused},
      {"top with both planes", core::object_kind_workpiece, 1, 1, top, editor::connection_search_done},
  };
  for (const Row& r : rows) {
    Testing s;
    s.lm.add_box(2, 2, 1, 0, 0, 0, 1.0f, r.kind);
    s.lm.o.symmetry_xy = r.xy;
    s.lm.o.symmetry_yz = r.yz;
    s.take();
    EXPECT_EQ(s.add(r.op), r.status) << r.what;
    EXPECT_EQ(s.nodes_of(0), s.lm.m.node_count - (r.status == 0 ? 9 : 0)) << r.what;
  }
}

TEST(ToolConnection, DefaultIntervalsHoldMinusToPlusOnePointNine) {
  Testing s;
  s.lm.add_box(4, 2, 1, 10, 3, 0);  // x 10..14, y 3..5, z 0..1
  s.take();
  ASSERT_EQ(s.add(top), editor::connection_search_done);
  const float want[6] = {1.4f, 14.5f, 1.4f, 5.5f, 0.5f, 1.5f};
  for (int i = 1; i <= 6; ++i) EXPECT_FLOAT_EQ(s.record(i), want[i - 1]) << i;
}

TEST(ToolConnection, ARefusedModifyKeepsTheNodesOfTheConnection) {
  Testing s;
  s.lm.add_box(4, 4, 1, 0, 0, 0);
  s.take();
  ASSERT_EQ(s.add(top), editor::connection_search_done);
  // Limits that hold a single face: 4 nodes are enough.
  auto& rec = s.c.connections.tool_connections;
  rec(1, 1) = 0.1f, rec(2, 1) = 0.9f, rec(3, 1) = 0.1f, rec(4, 1) = 0.9f;
  EXPECT_EQ(editor::find_tool_connection_faces(2, editor::op::modify_tool_connection, s.c, s.lm.m),
            editor::connection_search_done);
  EXPECT_EQ(s.nodes_of(1), 4);
  // Limits that hold no face centre: refused, and the 4 nodes keep their number.
  rec(2, 1) = 0.2f;
  EXPECT_EQ(editor::find_tool_connection_faces(2, editor::op::modify_tool_connection, s.c, s.lm.m),
            editor::connection_modify_refused);
  EXPECT_EQ(s.nodes_of(1), 4);
  for (int v = 1; v <= s.lm.m.node_count; ++v) EXPECT_GE(s.c.connections.node_codes(v), 0);
}

}  // namespace
