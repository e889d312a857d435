// The road through the wizard with the tools, on the whole program: a new case whose model is two
// stacked sheets between two electrodes; step 3 adds tools on top, bottom and right, moves, flips,
// resizes and deletes them; step 5 shows the movement view and takes the reference from a picked
// node; step 6 adds a tool connection and refuses a modification that would empty it.
#include <gtest/gtest.h>

#include <string>

#include "casefiles/input_file_reader.hpp"
#include "editor/model_editor.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "layer_model.hpp"
#include "scenario/program.hpp"
#include "view/wizard_scene.hpp"

namespace {

const kit::DialogRef d120{120};

struct Road : ::testing::Test {
  scenario::Program p;
  core::CaseData& c() { return p.app().case_data; }
  core::ModelMesh& m() { return p.app().model_editor.mesh; }
  std::array<float, 3> point(int t, int k) {
    return {m().tool_surface_nodes(t, k, 1), m().tool_surface_nodes(t, k, 2), m().tool_surface_nodes(t, k, 3)};
  }
  std::uint32_t tool_colour(int t) { return kit::material_colour(p.scene(), c().objects.case_object_count + t); }
};

void expect_near3(std::array<float, 3> got, std::array<float, 3> want, const char* what) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 1e-5) << what << " axis " << i;
}

// A new case "Work/tools.i3d" with the stacked model, on step 3 without tools.
void open_step_three(scenario::Program& p) {
  p.start();
  shell::AppState& a = p.app();
  p.answer_file(p.path("Work/tools.i3d"));
  p.menu(6149);
  // The model as "Add object..." would have left it.
  const layer_model::Model lm = layer_model::stacked_model(p.app().settings.materials.material_numbers(1));
  a.case_data.objects = lm.o;
  a.model_editor.mesh = lm.m;
  a.case_data.connections.node_codes = lm.codes;
  a.model_editor.mesh.active_object = 1;
  p.click(6001, 6012);
  for (const auto& b : p.boxes()) ADD_FAILURE() << b.title << ": " << b.text;
  ASSERT_TRUE(p.shown(111));
  kit::DialogRef{111}.set_field_state(1585, kit::fs_enabled);  // as after the objects were added
  a.case_data.model_changed = 1;
  p.click(111, 1585);  // Next >
  ASSERT_TRUE(p.shown(120)) << (p.boxes().empty() ? "" : p.boxes().back().text);
}

// The tool the panel shows, stepped to with the spin's arrows.
void show_tool(scenario::Program& p, int tool) {
  kit::headless::step_spin(120, 1600, tool - d120.get_integer(1600).value_or(1));
  p.leave(120, 1600, 1609);
}

TEST_F(Road, ToolsOfStepThreeThenMovementViewAndToolConnection) {
  open_step_three(p);
  if (HasFatalFailure()) return;
  EXPECT_EQ(c().tool_count, 0);
  EXPECT_EQ(p.field(120, 1636).state, kit::fs_disabled);
  EXPECT_EQ(p.field(120, 1598).state, kit::fs_enabled);

  // Tool 1 on top of the upper electrode: drawn as the connected tool it already is.
  p.click(120, 1598);
  ASSERT_EQ(c().tool_count, 1);
  expect_near3(point(1, 1), {1.8f, 1.8f, 4.0f}, "top plate");
  expect_near3(point(1, 3), {4.2f, 4.2f, 4.0f}, "top plate");
  EXPECT_NEAR(m().tool_widths(1, 1), 2.4f, 1e-5);
  EXPECT_EQ(tool_colour(1), kit::rgb(255, 140, 0));
  EXPECT_EQ(p.app().program.scene_capacity, 6 * (m().boundary_faces.face_count + 2 * 1));
  EXPECT_EQ(p.text(120, 1595), "1");
  EXPECT_EQ(p.field(120, 1636).state, kit::fs_enabled);
  EXPECT_EQ(p.field(120, 1601).state, kit::fs_enabled);
  EXPECT_EQ(p.field(120, 6187).state, kit::fs_enabled);
  EXPECT_EQ(p.field(120, 6056).caption, "Missing connection");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);
  EXPECT_NEAR(d120.get_real(1626).value_or(0), 2.4, 1e-4);

  // Tool 2 below the lower electrode, tool 3 on the right of the sheets.
  p.click(120, 6878);
  ASSERT_EQ(c().tool_count, 2);
  expect_near3(point(2, 1), {1.8f, 1.8f, -2.0f}, "bottom plate");
  EXPECT_EQ(tool_colour(2), kit::rgb(255, 238, 0));
  EXPECT_EQ(p.field(120, 6056).caption, "Assigned connection: From tool 1 to tool 2");
  p.click(120, 6874);
  ASSERT_EQ(c().tool_count, 3);
  expect_near3(point(3, 1), {6.0f, -0.6f, -0.2f}, "right plate");
  expect_near3(point(3, 3), {6.0f, 6.6f, 2.2f}, "right plate");
  EXPECT_NEAR(m().tool_widths(1, 3), 7.2f, 1e-5);
  EXPECT_NEAR(m().tool_widths(2, 3), 2.4f, 1e-5);
  EXPECT_EQ(c().tool_electrical_connection(3), core::tool_insulated);
  EXPECT_EQ(p.field(120, 6095).state, kit::fs_disabled);  // no third connected tool
  EXPECT_EQ(p.field(120, 6147).value, 1);
  EXPECT_EQ(p.text(120, 1600), "3");

  // Move + and Move - by a translation: there and back.
  const std::array<float, 3> start = point(3, 2);
  p.type(120, 1609, "1.5");
  p.click(120, 1621);
  expect_near3(point(3, 2), {start[0] + 1.5f, start[1], start[2]}, "moved");
  p.click(120, 6273);
  expect_near3(point(3, 2), start, "moved back");
  // Move to the left: the plate goes to x = 0, its near face on the model's left side.
  p.click(120, 6275);
  EXPECT_NEAR(point(3, 1)[0], 0.0f, 1e-5);
  EXPECT_EQ(p.app().program.scene_capacity, 6 * (m().element_count + 2 * 3));
  // Flip twice: the triangles come back.
  const auto triangles = m().tool_surface_facets;
  p.click(120, 1631);
  EXPECT_NE(m().tool_surface_facets, triangles);
  p.click(120, 1631);
  EXPECT_EQ(m().tool_surface_facets, triangles);
  // Update size about the centre.
  p.type(120, 1626, "10.0");
  p.click(120, 1630);
  EXPECT_FLOAT_EQ(m().tool_widths(1, 3), 10.0f);
  EXPECT_NEAR(point(3, 2)[1] - point(3, 1)[1], 10.0f, 1e-5);
  EXPECT_NEAR(point(3, 2)[1] + point(3, 1)[1], 6.0f, 1e-5);

  // Delete tool 1: the others move down with their plates; the deleted connected tool leaves none.
  kit::headless::step_spin(120, 1600, -2);
  p.leave(120, 1600, 1609);
  EXPECT_EQ(m().active_tool, 1);
  EXPECT_EQ(m().position_step(1), 0.0f);  // a new active tool starts without a step
  EXPECT_NEAR(d120.get_real(1609).value_or(-1), 0.0, 1e-9);
  p.click(120, 1601);
  ASSERT_EQ(c().tool_count, 2);
  expect_near3(point(1, 1), {1.8f, 1.8f, -2.0f}, "former tool 2");
  EXPECT_EQ(c().connections.first_connected_tool, 0);
  EXPECT_EQ(c().connections.second_connected_tool, 0);
  EXPECT_EQ(c().tool_electrical_connection(1), core::tool_insulated);
  EXPECT_EQ(p.text(120, 1595), "2");
  EXPECT_EQ(p.text(120, 1600), "1");
  EXPECT_EQ(p.field(120, 6056).caption, "Missing connection");
  EXPECT_EQ(tool_colour(1), kit::rgb(255, 238, 0));
  EXPECT_EQ(m().tool_surface_node_counts(3), 4);
  EXPECT_EQ(point(3, 1), (std::array<float, 3>{0, 0, 0}));

  // Steps 4 and 5: the movement view, with the faces ready for picking.
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::movement_preview);
  EXPECT_EQ(m().boundary_faces_valid, 1);
  const int n = c().objects.case_object_count;
  EXPECT_EQ(tool_colour(1), kit::rgb(224, 224, 224));
  // A movement that names tool 2, then a node picked by a double click in pick state 1.
  auto& flags = c().movements.moved_object_flags;
  ASSERT_GE(flags.extent(3), n + 2);
  flags(1, 1, n + 2) = 1;
  p.app().program.pick_state = core::PickState::reference_node;
  const int node = 2 * 98 + 27;  // the last node of the upper electrode: a top corner
  const std::array<float, 3> at{m().NodeCoordinates(1, node), m().NodeCoordinates(2, node),
                                m().NodeCoordinates(3, node)};
  ASSERT_FLOAT_EQ(at[2], 4.0f);
  ASSERT_TRUE(p.double_click_at(at));
  EXPECT_EQ(p.text(1666, 6734), std::to_string(node));
  EXPECT_NEAR(kit::DialogRef{1666}.get_real(6632).value_or(-1), at[0], 1e-4);
  EXPECT_NEAR(kit::DialogRef{1666}.get_real(6731).value_or(-1), 4.0, 1e-4);
  EXPECT_EQ(p.field(1666, 6737).value, 1);
  EXPECT_EQ(p.field(1666, 6632).state, kit::fs_read_only);
  EXPECT_EQ(p.field(1666, 6736).state, kit::fs_disabled);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::movement_preview);
  EXPECT_EQ(tool_colour(2), kit::rgb(255, 238, 0));
  EXPECT_EQ(tool_colour(1), kit::rgb(224, 224, 224));
  const kit::SceneData& ball = p.scene();
  EXPECT_EQ(kit::material_colour(ball, n + 2 + 4), kit::rgb(255, 0, 185));  // one above the scene's materials

  // Step 6: a tool connection on top of the upper sheet, and a modification that would empty it.
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  if (p.field(6112, 6462).value == 0) p.click(6112, 6462);
  EXPECT_EQ(c().include_strength_testing, 1);
  p.click(6112, 6425);
  ASSERT_EQ(c().connections.tool_connection_count, 1) << (p.boxes().empty() ? "" : p.boxes().back().text);
  EXPECT_EQ(p.text(6112, 6445), "1");
  EXPECT_EQ(p.field(6112, 6450).state, kit::fs_enabled);
  int taken = 0;
  for (int v = 1; v <= m().node_count; ++v)
    if (c().connections.node_codes(v) == 1) {
      ++taken;
      EXPECT_FLOAT_EQ(m().NodeCoordinates(3, v), 2.0f) << v;
    }
  EXPECT_EQ(taken, 49);
  const core::OneBased<float, 2> record = c().connections.tool_connections;
  const core::OneBased<std::int32_t, 1> codes = c().connections.node_codes;
  const std::string x_from = p.text(6112, 6450);
  const std::size_t boxes = p.boxes().size();
  p.answer_box(1);
  p.enter(6112, 6450, "100", 6451);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  EXPECT_EQ(p.boxes().back().text, "The modification will lead to a missing tool connection");
  EXPECT_EQ(p.boxes().back().title, "Modify tool connection...");
  EXPECT_EQ(c().connections.tool_connections, record);
  EXPECT_EQ(c().connections.node_codes, codes);
  EXPECT_EQ(p.text(6112, 6450), x_from);
  // "Remove connection": no connection is left and its fields are disabled again.
  p.click(6112, 6427);
  EXPECT_EQ(c().connections.tool_connection_count, 0);
  EXPECT_EQ(p.text(6112, 6445), "0");
  EXPECT_EQ(p.field(6112, 6450).state, kit::fs_disabled);
  for (int v = 1; v <= m().node_count; ++v) ASSERT_EQ(c().connections.node_codes(v), 0) << v;
  EXPECT_EQ(p.unanswered(), 0);
}

// Tools 1 (top) and 2 (bottom) carry the current, tool 3 (top) is insulated. Deleting one of the two
// connected tools takes the connection along: no tool is left connected, to itself or to another, on
// the panel, after the panel is read again, or in the data file the calculation reads. Deleting the
// insulated tool leaves the connection as it was.
TEST(ToolDeletion, ADeletedConnectedToolTakesTheConnectionAlong) {
  struct Case {
    int deleted;
    int first, second;  // the connected pair afterwards
    const char* label;
  };
  const Case cases[] = {
      {1, 0, 0, "Missing connection"},
      {2, 0, 0, "Missing connection"},
      {3, 1, 2, "Assigned connection: From tool 1 to tool 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("tool " + std::to_string(k.deleted) + " deleted");
    scenario::Program p;
    open_step_three(p);
    if (testing::Test::HasFatalFailure()) return;
    core::CaseData& c = p.app().case_data;
    for (int add : {1598, 6878, 1598}) p.click(120, add);
    ASSERT_EQ(c.tool_count, 3);
    ASSERT_EQ(p.field(120, 6056).caption, "Assigned connection: From tool 1 to tool 2");
    show_tool(p, k.deleted);
    ASSERT_EQ(p.app().model_editor.mesh.active_tool, k.deleted);
    p.click(120, 1601);
    ASSERT_EQ(c.tool_count, 2);
    EXPECT_EQ(c.connections.first_connected_tool, k.first);
    EXPECT_EQ(c.connections.second_connected_tool, k.second);
    EXPECT_EQ(p.field(120, 6056).caption, k.label);
    // Each remaining tool shown in turn: the panel is read back before every change of tool.
    for (int t : {1, 2, 1}) {
      show_tool(p, t);
      const bool connected = k.first > 0;
      EXPECT_EQ(p.field(120, connected ? 6095 : 6147).value, 1) << "tool " << t;
      EXPECT_EQ(c.tool_electrical_connection(t), connected ? core::tool_connected : core::tool_insulated)
          << "tool " << t;
      EXPECT_EQ(c.connections.first_connected_tool, k.first) << "tool " << t;
      EXPECT_EQ(c.connections.second_connected_tool, k.second) << "tool " << t;
      EXPECT_EQ(p.field(120, 6056).caption, k.label) << "tool " << t;
    }
    // "Next >" writes the data file.
    p.click(120, 1636);
    ASSERT_TRUE(p.shown(6051)) << (p.boxes().empty() ? "" : p.boxes().back().text);
    core::CaseData read = c;  // the reader checks the object count against the case's
    read.connections.first_connected_tool = read.connections.second_connected_tool = -1;
    read.tool_electrical_connection = {};
    std::int32_t failure = 0;
    casefiles::read_input_file(p.path("Work/tools.i3d"), read, 3000.0f, failure);
    ASSERT_EQ(failure, 0);
    EXPECT_EQ(read.tool_count, 2);
    EXPECT_EQ(read.connections.first_connected_tool, k.first);
    EXPECT_EQ(read.connections.second_connected_tool, k.second);
    for (int t = 1; t <= 2; ++t)
      EXPECT_EQ(read.tool_electrical_connection(t), k.first > 0 ? core::tool_connected : core::tool_insulated)
          << "tool " << t;
    for (const auto& b : p.boxes()) ADD_FAILURE() << b.title << ": " << b.text;
  }
}

}  // namespace
