// The operations of the tools, the tool connections and the movement view one by one on a program
// started headless, with small models handed to its editor: the states of dialogs 120, 6112 and
// 1666, the connected pair, the movement slots, the scenes and the reference picks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/connections.hpp"
#include "core/object_colours.hpp"
#include "editor/machine_tools.hpp"
#include "editor/model_editor.hpp"
#include "editor/movement_step.hpp"
#include "editor/tool_connections.hpp"
#include "kit/dialog.hpp"
#include "layer_model.hpp"
#include "scenario/program.hpp"

namespace {

// The three dialogs the tests fill through put_* calls and read back after each op; writing a
// field changes nothing until an op reads it.
const kit::DialogRef d120{120};
const kit::DialogRef d6112{6112};
const kit::DialogRef d1666{1666};
// The add buttons of dialog 120 that must be disabled at nine tools and enabled again below nine.
constexpr int add_buttons[6] = {1598, 6874, 6875, 6876, 6877, 6878};

// Each test builds its boxes in lm and then calls take(), which copies lm into the program's
// state. Calling op() before take() would act on an empty model with no editor context.
class Tools : public ::testing::Test {
 protected:
  scenario::Program p;
  layer_model::Model lm;
  std::unique_ptr<editor::EditorContext> cx;

  // Runs before every test, so each test starts from a freshly started program.
  void SetUp() override { p.start(); }

  // Hands the model built in `lm` to the program's case and editor (2 welds, 2 movements).
  void take() {
    shell::AppState& a = p.app();
    a.case_data.objects = lm.o;
    a.model_editor.mesh = lm.m;
    a.case_data.connections.node_codes = lm.codes;
    a.case_data.welds.weld_count = 2;
    a.case_data.welds.max_movements = 2;
    // Sized 2 welds by 2 movements by case objects + 10 slots. Tool t uses slot objects + t, so
    // two objects and nine tools still leave slot 12 free for the slot after the last tool.
    a.case_data.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(2, 2, lm.o.case_object_count + 10);
    // Nine entries, one per possible tool, exist before any tool is added; later checks index them
    // by tool number.
    a.case_data.tool_mechanical_action = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_stationary);
    a.case_data.tool_electrical_connection = core::OneBased<std::int32_t, 1>::filled({9}, core::tool_insulated);
    a.program.fit_view_request = true;
    // Built only after the case and mesh are assigned, so that op() changes the same state that
    // c() and m() read back.
    cx = std::make_unique<editor::EditorContext>(editor::EditorContext{
        a.case_data, a.model_edit_words, a.paths, a.window.graphics_windows, a.program.scene_capacity, a.camera,
        a.display, a.program.fit_view_request, a.loop.view_mode, a.settings.materials, a.model_editor, &a.program,
        &a.settings.preferences});
  }

  // A sheet 0..4 by 0..4 by 0..1 and an electrode on it (0..2 by 0..2 by 1..3).
  void sheet_and_electrode() {
    // Arguments are the extents, then the origin, as the comment above shows. The sheet becomes
    // object 1 and the electrode object 2, the order that colour(1) and colour(2) rely on.
    lm.add_box(4, 4, 1, 0, 0, 0);
    lm.add_box(2, 2, 2, 0, 0, 1, 1.0f, core::object_kind_electrode);
    take();
  }

  // Returns handle_model_action's result; most tests check the state instead.
  int op(int code) { return editor::handle_model_action(code, *cx); }
  // A dialog-120 action as the wizard runs it: op 16, then the button's op.
  void tool_op(int code) {
    // Tests also call op 16 alone after put_* calls, to hand the typed values over before the next
    // check.
    op(16);
    op(code);
  }
  core::ModelMesh& m() { return p.app().model_editor.mesh; }
  core::CaseData& c() { return p.app().case_data; }
  // Colour of a scene material. Objects take materials 1..n and tool t takes n + t, as the later
  // checks index them.
  std::uint32_t colour(int material) { return kit::material_colour(p.scene(), material); }
  // Field 6056 of dialog 120 holds the connection caption that the label checks compare.
  std::string label() { return p.field(120, 6056).caption; }
  // get_object_display_colour returns blue, green and red separately; they are repacked as rgb to
  // compare objects drawn without highlight.
  static std::uint32_t display_colour(int object) {
    std::int32_t b = 0, g = 0, r = 0;
    core::get_object_display_colour(object, b, g, r);
    return kit::rgb(r, g, b);
  }
};

// --- dialog 120 --------------------------------------------------------------------------------------

TEST_F(Tools, NineToolsDisableTheAddButtonsAndTheLastToolStays) {
  sheet_and_electrode();
  // Odd t adds with add_tool_top and even t with add_tool_top + 60, so nine adds reach the limit.
  for (int t = 1; t <= 9; ++t) tool_op(editor::op::add_tool_top + (t % 2 == 0 ? 60 : 0));  // top, bottom, ...
  ASSERT_EQ(c().tool_count, 9);
  for (int b : add_buttons) EXPECT_EQ(p.field(120, b).state, kit::fs_disabled) << b;
  // A tenth add is refused, and the count stays at 9.
  tool_op(editor::op::add_tool_top);
  EXPECT_EQ(c().tool_count, 9);
  tool_op(editor::op::delete_tool);
  EXPECT_EQ(c().tool_count, 8);
  // Tool 9 was active, so after its deletion the new last tool, 8, becomes active.
  EXPECT_EQ(m().active_tool, 8);
  for (int b : add_buttons) EXPECT_EQ(p.field(120, b).state, kit::fs_enabled) << b;
  // Seven more deletions bring the count from 8 down to 1.
  for (int i = 0; i < 7; ++i) tool_op(editor::op::delete_tool);
  ASSERT_EQ(c().tool_count, 1);
  tool_op(editor::op::delete_tool);  // a single tool is never deleted
  EXPECT_EQ(c().tool_count, 1);
  // The remaining tool keeps its plate of 4 points.
  EXPECT_EQ(m().tool_surface_node_counts(1), 4);
}

TEST_F(Tools, AModelWithoutNodesGetsNoTool) {
  // Without boxes the model has no nodes, so there is nothing to lay a plate against.
  take();
  tool_op(editor::op::add_tool_top);
  EXPECT_EQ(c().tool_count, 0);
  EXPECT_EQ(m().tool_surface_node_counts(1), 0);
  // With no tools, moving a tool changes nothing.
  op(editor::op::move_tool_to_top);
  EXPECT_EQ(c().tool_count, 0);
}

TEST_F(Tools, TheConnectedPairNeverTakesAThirdTool) {
  sheet_and_electrode();
  tool_op(editor::op::add_tool_top);
  tool_op(editor::op::add_tool_bottom);
  tool_op(editor::op::add_tool_right);
  ASSERT_EQ(c().tool_count, 3);
  EXPECT_EQ(m().active_tool, 3);
  // Tools 1 and 2 already form the pair, so the connected option for tool 3 is disabled.
  EXPECT_EQ(p.field(120, 6095).state, kit::fs_disabled);
  // "Connected tool" forced on tool 3: op 16 keeps the pair and the tool unconnected.
  d120.put_radio(6095);
  op(16);
  EXPECT_EQ(c().connections.first_connected_tool, 1);
  EXPECT_EQ(c().connections.second_connected_tool, 2);
  EXPECT_EQ(c().tool_electrical_connection(3), core::tool_insulated);

  // Tool 1 insulated: tool 2 moves up to first, and tool 3 may now connect.
  d120.put_integer(1600, 1);
  op(16);
  // select_tool loads the chosen tool back into the dialog; a value of 1 in field 6095 shows tool
  // 1 is connected before the change.
  op(editor::op::select_tool);
  EXPECT_EQ(p.field(120, 6095).value, 1);
  d120.put_radio(6147);
  op(16);
  EXPECT_EQ(c().connections.first_connected_tool, 2);
  EXPECT_EQ(c().connections.second_connected_tool, 0);
  EXPECT_EQ(label(), "Missing connection");
  d120.put_integer(1600, 3);
  op(16);
  op(editor::op::select_tool);
  // Once the second place is empty, the connected option of tool 3 is enabled again.
  EXPECT_EQ(p.field(120, 6095).state, kit::fs_enabled);
  d120.put_radio(6095);
  op(16);
  // Tool 3 fills the empty second place, not the first.
  EXPECT_EQ(c().connections.second_connected_tool, 3);
  EXPECT_EQ(label(), "Assigned connection: From tool 2 to tool 3");
}

TEST_F(Tools, TheMechanicalConnectionIsReadByValueNotByPlace) {
  sheet_and_electrode();
  tool_op(editor::op::add_tool_top);
  // A new tool starts on button 1633, which stores value 2.
  EXPECT_EQ(p.field(120, 1633).value, 1);  // "Fix to tool", first on screen, is value 2
  struct Row {
    int button, value;
  };
  // Each button maps to a stored value whatever its place on screen: 1632 to 1, 6799 to 3 and 1633
  // to 2.
  for (const Row& r : {Row{1632, 1}, Row{6799, 3}, Row{1633, 2}}) {
    d120.put_radio(r.button);
    op(16);
    EXPECT_EQ(m().tool_mechanical_connection(1), r.value) << r.button;
  }
  // This checks the mapping in reverse. A value written straight into the model and then refilled
  // lights button 1632, so tool_allow_sliding is stored as 1.
  m().tool_mechanical_connection(1) = core::tool_allow_sliding;
  op(editor::op::fill_tool_dialog);
  EXPECT_EQ(p.field(120, 1632).value, 1);
  EXPECT_EQ(p.field(120, 1633).value, 0);
}

TEST_F(Tools, ASingleConnectedToolIsConnectedToTheXyPlane) {
  sheet_and_electrode();
  // The caption names the xy-plane for a lone connected tool only while symmetry_xy is set;
  // clearing it turns the same pair state into a missing connection.
  c().objects.symmetry_xy = 1;
  for (int i = 0; i < 3; ++i) tool_op(editor::op::add_tool_top);
  c().connections.first_connected_tool = 3;
  c().connections.second_connected_tool = 0;
  op(editor::op::fill_tool_dialog);
  EXPECT_EQ(label(), "Assigned connection: From tool 3 to xy-plane");
  c().objects.symmetry_xy = 0;
  op(editor::op::fill_tool_dialog);
  EXPECT_EQ(label(), "Missing connection");
}

TEST_F(Tools, StepsBelowTheThresholdMoveNothing) {
  sheet_and_electrode();
  tool_op(editor::op::add_tool_top);
  const auto plate = m().tool_surface_nodes;
  // Every step field gets 0.000009, below the threshold at which a step takes effect, so plus and
  // then minus must leave the plate exactly equal.
  for (int f : {1609, 1610, 1611, 1612, 1613, 1614}) d120.put_real(f, 0.000009);
  tool_op(editor::op::move_tool_plus);
  tool_op(editor::op::move_tool_minus);
  EXPECT_EQ(m().tool_surface_nodes, plate);
  // A rotation alone, there and back.
  d120.put_real(1612, 30.0);
  tool_op(editor::op::move_tool_plus);
  EXPECT_NE(m().tool_surface_nodes, plate);
  // Minus undoes the 30-degree rotation only up to rounding, so each coordinate is compared within
  // 1e-5 rather than for equality.
  tool_op(editor::op::move_tool_minus);
  for (std::size_t i = 0; i < plate.size(); ++i)
    EXPECT_NEAR(m().tool_surface_nodes.storage()[i], plate.storage()[i], 1e-5) << i;
}

TEST_F(Tools, AddingAToolMovesTheSlotAfterTheLastTool) {
  sheet_and_electrode();
  auto& f = c().movements.moved_object_flags;
  // n is the number of case objects, the sheet and the electrode, so tool t's flag sits at n + t.
  const int n = 2;
  tool_op(editor::op::add_tool_top);
  f(2, 2, n + 1) = 1;  // tool 1 moves
  f(2, 2, n + 2) = 1;  // after the hold time
  // The second tool is inserted at n + 2 with a zero flag, and the trailing flag moves up to n +
  // 3.
  tool_op(editor::op::add_tool_bottom);
  EXPECT_EQ(f(2, 2, n + 1), 1);
  EXPECT_EQ(f(2, 2, n + 2), 0);  // the new tool
  EXPECT_EQ(f(2, 2, n + 3), 1);
  // Deleting tool 1 takes its slot away; the others follow.
  d120.put_integer(1600, 1);
  // Commits field 1600 = 1 so that the deletion acts on tool 1.
  op(16);
  tool_op(editor::op::delete_tool);
  // The flags shift down by one: the zero of the former tool 2 moves to n + 1 and the trailing 1
  // to n + 2.
  EXPECT_EQ(f(2, 2, n + 1), 0);
  EXPECT_EQ(f(2, 2, n + 2), 1);
  EXPECT_EQ(f(2, 2, n + 3), 0);
}

TEST_F(Tools, DeletingDrawsTheRemainingPlatesWithoutCylindersWhenSwitchedOff) {
  sheet_and_electrode();
  c().connections.existing_connection_count = 1;
  // One existing connection with nine values, of which rows 3, 7 and 8 are set.
  c().connections.existing_connections = core::OneBased<float, 2>(9, 1);
  c().connections.existing_connections(3, 1) = 1.0f;
  c().connections.existing_connections(7, 1) = 2.0f;
  c().connections.existing_connections(8, 1) = 1.0f;
  for (int i = 0; i < 3; ++i) tool_op(editor::op::add_tool_top);
  d120.put_integer(1600, 1);
  op(16);
  c().include_existing_connections = 0;
  tool_op(editor::op::delete_tool);
  const int plain = kit::vertex_count(p.scene());
  // With existing connections off, the scene holds the mesh nodes plus 4 vertices per plate: two
  // plates remain out of three.
  EXPECT_EQ(plain, m().node_count + 2 * 4);
  EXPECT_EQ(colour(2 + 1), kit::rgb(255, 238, 0));  // the active tool stays 1
  d120.put_integer(1600, 1);
  c().include_existing_connections = 1;
  tool_op(editor::op::delete_tool);
  // With connections on, it holds one remaining plate's 4 vertices plus 80 for the single
  // connection's cylinder. Its material follows the tools at n + tool count + 3, here 2 + 1 + 3 =
  // 6.
  EXPECT_EQ(kit::vertex_count(p.scene()), m().node_count + 1 * 4 + 80);
  EXPECT_EQ(colour(2 + 1 + 3), kit::rgb(68, 68, 68));
}

// --- dialog 6112 -------------------------------------------------------------------------------------

TEST_F(Tools, RemovingAToolConnectionRenumbersTheLaterOnes) {
  // A 2 by 2 by 2 box, whose faces carry 3 by 3 = 9 nodes each.
  lm.add_box(2, 2, 2, 0, 0, 0);
  take();
  kit::select_dialog(6112);
  // The top; the right side less its top edge; the bottom less the right side's bottom edge.
  for (int code : {68, 64, 69}) op(code);
  ASSERT_EQ(c().connections.tool_connection_count, 3);
  // Counts nodes coded k; code 0 marks a node that belongs to no connection.
  auto nodes_of = [&](int k) {
    int n = 0;
    for (int v = 1; v <= m().node_count; ++v) n += c().connections.node_codes(v) == k ? 1 : 0;
    return n;
  };
  EXPECT_EQ(nodes_of(1), 9);
  // Each later connection has 6 nodes: its 9 face nodes less the 3 edge nodes already taken by an
  // earlier connection.
  EXPECT_EQ(nodes_of(2), 6);
  EXPECT_EQ(nodes_of(3), 6);
  // Velocity 7 is written on record 3 to check that it moves down with the record.
  c().connections.tool_connection_velocities(2, 3) = 7.0f;
  // Row 1 of records 3 and 2 differ, so that the shift of record 3 into place 2 is visible.
  const float bottom_x = c().connections.tool_connections(1, 3);
  const float right_x = c().connections.tool_connections(1, 2);
  ASSERT_NE(bottom_x, right_x);
  d6112.put_integer(6446, 2);
  op(editor::op::select_tool_connection);
  EXPECT_EQ(c().connections.active_tool_connection, 2);
  EXPECT_NEAR(d6112.get_real(6450).value_or(0), right_x, 1e-3);
  // Removing connection 2 frees its nodes, recodes the nodes of 3 as 2, and moves record 3 with
  // its velocity into place 2.
  op(editor::op::remove_tool_connection);
  EXPECT_EQ(c().connections.tool_connection_count, 2);
  EXPECT_EQ(nodes_of(3), 0);
  EXPECT_EQ(nodes_of(2), 6);
  EXPECT_EQ(nodes_of(1), 9);
  EXPECT_FLOAT_EQ(c().connections.tool_connections(1, 2), bottom_x);
  EXPECT_FLOAT_EQ(c().connections.tool_connection_velocities(2, 2), 7.0f);
  // The remaining count and the active number both read 2, so the former third connection is now
  // active.
  EXPECT_EQ(p.text(6112, 6445), "2");
  EXPECT_EQ(p.text(6112, 6446), "2");
  EXPECT_NEAR(d6112.get_real(6457).value_or(0), 7.0, 1e-6);
  EXPECT_NEAR(d6112.get_real(6450).value_or(0), bottom_x, 1e-3);
  // Removing them all disables the fields again.
  op(editor::op::remove_tool_connection);
  op(editor::op::remove_tool_connection);
  EXPECT_EQ(c().connections.tool_connection_count, 0);
  EXPECT_EQ(p.field(6112, 6449).state, kit::fs_disabled);
  EXPECT_EQ(p.field(6112, 6427).state, kit::fs_disabled);
  EXPECT_EQ(nodes_of(0), m().node_count);
}

TEST_F(Tools, NineToolConnectionsAreTheMost) {
  lm.add_box(2, 2, 1, 0, 0, 0);
  take();
  kit::select_dialog(6112);
  // Eight connections held elsewhere (their nodes are not in this model).
  core::ConnectionTables& k = c().connections;
  // Eight records with no nodes in this model, so the next add is the ninth and last one allowed.
  core::resize_tool_connections(8, k.tool_connection_count, k);
  k.tool_connection_count = 8;
  op(68);
  ASSERT_EQ(k.tool_connection_count, 9);
  EXPECT_EQ(k.active_tool_connection, 9);
  // At nine connections all six add buttons, 6421 to 6426, are disabled.
  for (int b = 6421; b <= 6426; ++b) EXPECT_EQ(p.field(6112, b).state, kit::fs_disabled) << b;
  const auto codes = k.node_codes;
  op(69);  // a tenth is never added
  EXPECT_EQ(k.tool_connection_count, 9);
  EXPECT_EQ(k.node_codes, codes);
  // Removing the active ninth connection enables the add buttons again.
  op(editor::op::remove_tool_connection);
  EXPECT_EQ(k.tool_connection_count, 8);
  for (int b = 6421; b <= 6426; ++b) EXPECT_EQ(p.field(6112, b).state, kit::fs_enabled) << b;
}

TEST_F(Tools, AddRefusedWithItsMessage) {
  // The only object is an electrode, so the search finds no face to take.
  lm.add_box(2, 2, 2, 0, 0, 0, 1.0f, core::object_kind_electrode);
  take();
  kit::select_dialog(6112);
  // Answers in advance the single message box that the refused add raises.
  p.answer_box(1);
  op(68);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "No suitable tool connection was found");
  EXPECT_EQ(p.boxes()[0].title, "Add tool connection...");
  EXPECT_EQ(p.boxes()[0].icon, kit::bi_information);
  EXPECT_EQ(c().connections.tool_connection_count, 0);
}

// --- step 5 ------------------------------------------------------------------------------------------

TEST_F(Tools, TheMovementViewShowsWhatTheActiveMovementMoves) {
  sheet_and_electrode();
  // Three tools, so tool materials run from n + 1 to n + 3.
  for (int i = 0; i < 3; ++i) tool_op(editor::op::add_tool_top);
  c().include_strength_testing = 1;
  kit::select_dialog(6112);
  op(68);  // the sheet's top around the electrode
  kit::select_dialog(1666);
  auto& f = c().movements.moved_object_flags;
  // 2 objects + 3 tools + 3 more gives 8 materials; a reference point adds a ninth for its ball.
  const int n = 2, materials_before_ball = n + 3 + 3;
  struct Row {
    const char* what;
    int weld, movement;
    bool electrode, tool_2, strength;
    int reference;
  };
  const Row rows[] = {
      {"no owner", 1, 1, false, false, true, 0},
      {"tool 2 and the electrode", 2, 2, true, true, true, 0},
      {"weld outside the table", 3, 2, false, false, true, 0},
      {"movement outside the table", 2, 5, false, false, false, 0},
      {"with a reference", 2, 2, true, true, false, 7},
  };
  // In weld 2, movement 2, object 2 (the electrode) and tool 2 (slot n + 2) move. Only rows that
  // select that cell show the highlight.
  f(2, 2, 2) = 1;
  f(2, 2, n + 2) = 1;
  for (const Row& r : rows) {
    d1666.put_integer(6293, r.weld);
    d1666.put_integer(6299, r.movement);
    d1666.put_integer(6734, r.reference);
    d1666.put_real(6632, 1.0);
    // Field 6849 becomes the identifier radius, checked as 0.25 after the loop.
    d1666.put_real(6849, 0.25);
    c().include_strength_testing = r.strength ? 1 : 0;
    op(editor::op::movement_preview);
    EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::movement_preview) << r.what;
    EXPECT_EQ(colour(2), r.electrode ? kit::rgb(255, 238, 0) : display_colour(2)) << r.what;
    EXPECT_EQ(colour(1), display_colour(1)) << r.what;
    EXPECT_EQ(colour(n + 1), kit::rgb(224, 224, 224)) << r.what;
    EXPECT_EQ(colour(n + 2), r.tool_2 ? kit::rgb(255, 238, 0) : kit::rgb(160, 160, 160)) << r.what;
    EXPECT_EQ(colour(n + 3), kit::rgb(128, 128, 128)) << r.what;
    const kit::SceneData& s = p.scene();
    int green = 0;
    for (int k = 1; k <= kit::facet_count(s); ++k)
      green += s.facet_material[static_cast<std::size_t>(k - 1)] == n + 3 + 2;
    EXPECT_EQ(green > 0, r.strength) << r.what;
    EXPECT_EQ(kit::material_count(), materials_before_ball + (r.reference != 0 ? 1 : 0)) << r.what;
    // Mesh nodes, plus 4 vertices for each of the 3 plates, plus 26 for the ball when a reference
    // is given.
    EXPECT_EQ(kit::vertex_count(s), m().node_count + 3 * 4 + (r.reference != 0 ? 26 : 0)) << r.what;
  }
  EXPECT_FLOAT_EQ(c().movements.identifier_radius, 0.25f);
  // The ball lies about the reference point with the identifier radius.
  const kit::SceneData& s = p.scene();
  float top = -1e9f;
  // The last 26 vertices are the ball. Its highest z of 0.25, one radius, puts its centre at z 0.
  for (int v = kit::vertex_count(s) - 25; v <= kit::vertex_count(s); ++v) top = std::max(top, kit::vertex_at(s, v)[2]);
  EXPECT_NEAR(top, 0.25f, 1e-5);
  // Existing connections: every cylinder dark grey, the active one too.
  core::ConnectionTables& k = c().connections;
  core::resize_existing_connections(2, k.existing_connection_count, k);
  k.existing_connection_count = 2;
  k.active_existing_connection = 2;
  d1666.put_integer(6734, 0);
  for (int on = 0; on <= 1; ++on) {
    c().include_existing_connections = on;
    op(editor::op::movement_preview);
    const kit::SceneData& scene = p.scene();
    int grey = 0;
    for (int f = 1; f <= kit::facet_count(scene); ++f)
      grey += scene.facet_material[static_cast<std::size_t>(f - 1)] == n + 3 + 3;
    // Each existing connection adds 42 facets and 80 vertices in material n + 3 + 3 = 8, and none
    // are added while switched off. The active connection gets the same grey.
    EXPECT_EQ(grey, on * 2 * 42);
    EXPECT_EQ(colour(n + 3 + 3), kit::rgb(68, 68, 68));
    EXPECT_EQ(kit::vertex_count(scene), m().node_count + 3 * 4 + on * 2 * 80);
  }
}

TEST_F(Tools, ReferencePicksAndTheObjectCentre) {
  lm.add_box(2, 2, 1, 0, 0, 0.0005f);                                     // 1: workpiece, lowest z 0.0005
  lm.add_box(2, 2, 1, 0, 0, 1.0005f, 1.0f, core::object_kind_electrode);  // 2: electrode on it
  lm.add_box(2, 2, 1, 4, 0, 0, 1.0f, core::object_kind_coating);          // 3: a coating
  take();
  // A node shared by both: the first electrode or workpiece element that holds it.
  const int shared = 9 + 1;  // first node of the workpiece's top layer
  // Every electrode node at x = y = 0 is rewired to node 10, so that both objects hold it.
  for (int e = 1; e <= m().element_count; ++e)
    if (m().ElementObjectIds(e) == 2)
      for (int j = 1; j <= 4; ++j)
        if (m().NodeCoordinates(1, m().ElementConnectivity(j, e)) == 0.0f &&
            m().NodeCoordinates(2, m().ElementConnectivity(j, e)) == 0.0f)
          m().ElementConnectivity(j, e) = shared;
  c().objects.symmetry_xy = 1;
  kit::select_dialog(1666);
  d1666.show(p.app().program.dialog_x, p.app().program.dialog_y);
  op(editor::op::prepare_picks);
  op(editor::op::movement_preview);
  auto node_at = [&](int v) {
    return std::array<float, 3>{m().NodeCoordinates(1, v), m().NodeCoordinates(2, v), m().NodeCoordinates(3, v)};
  };

  // An object pick on the shared node: the workpiece (the lower element); on the xy-plane its z is 0.
  p.app().program.pick_state = core::PickState::reference_object;
  // Manual is checked before the pick to show that an object pick keeps it.
  d1666.put_check(6736, 1);
  ASSERT_TRUE(p.double_click_at(node_at(shared)));
  EXPECT_EQ(p.text(1666, 6734), "1");
  // 1.0 is the centre of the 0..2 extent that both boxes share.
  EXPECT_NEAR(d1666.get_real(6632).value_or(-1), 1.0, 1e-4);
  EXPECT_NEAR(d1666.get_real(6731).value_or(-1), 0.0, 1e-9);
  EXPECT_EQ(p.field(1666, 6738).value, 1);
  EXPECT_EQ(p.field(1666, 6736).state, kit::fs_enabled);
  EXPECT_EQ(p.field(1666, 6736).value, 1);  // kept
  // "Manual" switched off: the point goes back to the object's centre.
  d1666.put_real(6632, 9.0);
  // Turning Manual off replaces the typed 9.0 with the object's centre and makes field 6632
  // read-only.
  p.click(1666, 6736);
  EXPECT_EQ(p.field(1666, 6736).value, 0);
  EXPECT_NEAR(d1666.get_real(6632).value_or(-1), 1.0, 1e-4);
  EXPECT_EQ(p.field(1666, 6632).state, kit::fs_read_only);

  // The coating is no workpiece or electrode.
  const int coating_node = 2 * 18 + 1;
  p.app().program.pick_state = core::PickState::reference_object;
  p.answer_box(1);
  ASSERT_TRUE(p.double_click_at(node_at(coating_node + 9)));
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "Picked object must be a workpiece or an electrode");
  EXPECT_EQ(p.boxes()[0].title, "Pick object");
  EXPECT_EQ(p.text(1666, 6734), "1");

  // A node pick clears "Manual" and disables it.
  p.app().program.pick_state = core::PickState::reference_node;
  ASSERT_TRUE(p.double_click_at(node_at(shared)));
  EXPECT_EQ(p.text(1666, 6734), std::to_string(shared));
  // A node pick writes the node number into 6734 and that node's own z into 6731.
  EXPECT_NEAR(d1666.get_real(6731).value_or(-1), node_at(shared)[2], 1e-4);
  EXPECT_EQ(p.field(1666, 6737).value, 1);
  EXPECT_EQ(p.field(1666, 6736).value, 0);
  EXPECT_EQ(p.field(1666, 6736).state, kit::fs_disabled);
  EXPECT_EQ(p.field(1666, 6849).state, kit::fs_disabled);

  // Nothing under the cursor.
  p.app().program.pick_state = core::PickState::reference_node;
  p.answer_box(1);
  // Screen point (1, 1) has no node under it, which raises a second box.
  p.double_click(1, 1);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "No node was found");
  EXPECT_EQ(p.boxes()[1].title, "Pick node");

  // "Manual" off: the centre of the object typed, by its absolute value; no such object gives 0.
  d1666.put_integer(6734, -2);
  op(editor::op::reference_object_centre);
  EXPECT_NEAR(d1666.get_real(6632).value_or(-1), 1.0, 1e-4);
  EXPECT_NEAR(d1666.get_real(6731).value_or(-1), 1.5005, 1e-4);
  // No object 9 exists, so both fields fall back to 0.
  d1666.put_integer(6734, 9);
  op(editor::op::reference_object_centre);
  EXPECT_EQ(d1666.get_real(6632).value_or(-1), 0.0);
  EXPECT_EQ(d1666.get_real(6731).value_or(-1), 0.0);
  // Every answer queued with answer_box was used by a box.
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
