// The model editor's entry on the whole program started headless: the prologue's guards, the Define
// Model dialog's fill and read-back, the reset, the model view of each wizard step, and the road from
// the model file into the editor and back out to the model file and the initial result file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "casefiles/casefiles.hpp"
#include "editor/define_model.hpp"
#include "editor/model_editor.hpp"
#include "editor/surface_codes.hpp"
#include "kit/dialog.hpp"
#include "scenario/program.hpp"
#include "synthetic_model.hpp"

namespace {

// The highlight colour: a material drawn in this colour marks the active object or tool in the
// scenes checked below.
constexpr std::uint32_t yellow = kit::rgb(255, 238, 0);
const kit::DialogRef d111{111};

// Each test runs on a freshly started program, with the editor ops wired to that program's case
// data, paths, windows and view state.
class Editor : public ::testing::Test {
 protected:
  scenario::Program p;
  editor::ModelEditorState state;
  editor::ModelEditWords words;
  // Held by pointer because the context can only be built in SetUp, after p.start() has created
  // the application state it draws on.
  std::unique_ptr<editor::EditorContext> cx;

  void SetUp() override {
    p.start();
    shell::AppState& a = p.app();
    // The ops get the same case data, paths and view fields that the assertions later read through
    // p.app(), plus this fixture's editor state and words.
    cx = std::make_unique<editor::EditorContext>(editor::EditorContext{
        a.case_data, words, a.paths, a.window.graphics_windows, a.program.scene_capacity, a.camera, a.display,
        a.program.fit_view_request, a.loop.view_mode, a.settings.materials, state});
    // Both file names resolve inside the program's working folder; write_case writes the model
    // file here, and the save test reads it back from the same path.
    a.paths.data_file = p.path("weld.i3d");
    a.paths.model_file = p.path("weld.dat");
  }

  // Returns the op's status; the tests treat 0 as success and anything else as a failure.
  int op(int code) { return editor::handle_model_action(code, *cx); }

  // A model file of `objects` slab objects and `tools` tool plates written by the case files' writer.
  void write_case(int objects = 2, int tools = 0) {
    bench_gen::ModelSpec spec;
    // With n = 4, the three-object case reads back 125 nodes, as the read test checks.
    spec.n = 4;
    spec.objects = objects;
    spec.tools = tools;
    bench_gen::SyntheticModel m = bench_gen::make_model(spec);
    casefiles::ModelCaseValues v;
    v.tool_count = m.tool_count;
    // ASSERT_TRUE inside a void helper leaves only the helper, so a failed write does not stop the
    // calling test by itself.
    ASSERT_TRUE(casefiles::write_model_file(p.app().paths.model_file, m.mesh, m.objects, m.node_connections, v).ok());
  }

  // Ops 5 and 19 as the wizard runs them when a case is opened, then the kinds the data file gives.
  void open_case(int objects = 2, int tools = 0) {
    write_case(objects, tools);
    op(editor::op::empty_model);
    // Op 5 empties the model before op 19 reads the file, matching the order the wizard uses when
    // it opens a case.
    ASSERT_EQ(op(editor::op::read_model), 0);
    core::ObjectTable& o = p.app().case_data.objects;
    // Kinds are set after the read: 1 for the first object and 2 for every later one.
    for (int k = 1; k <= o.case_object_count; ++k) o.object_kind(k) = k == 1 ? 1 : 2;
  }
};

TEST_F(Editor, PrologueGuardsReturnBeforeAnyWork) {
  open_case();
  core::ObjectTable& o = p.app().case_data.objects;
  struct Row {
    int code, active, objects;
    bool fills;  // dialog 111 shows the object's name afterwards
  };
  // Codes 0, -1 and 84 stop at the guard, and so does an active number above the object count. Op
  // 1 with object 1 of two fills the dialog, and so does op 1 with no objects at all.
  const Row rows[] = {{0, 1, 2, false}, {-1, 1, 2, false}, {84, 1, 2, false},
                      {1, 5, 2, false}, {1, 1, 2, true},   {1, 1, 0, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE("op " + std::to_string(r.code) + " active " + std::to_string(r.active) + " of " +
                 std::to_string(r.objects));
    const int count = o.case_object_count;
    o.case_object_count = r.objects;
    state.mesh.active_object = r.active;
    // A sentinel in the name field: if it is still there after the op, the fill did not run.
    d111.put_string(6270, "untouched");
    p.app().loop.view_mode = core::ViewMode::main_view;
    EXPECT_EQ(op(r.code), 0);
    EXPECT_EQ(d111.get_string(6270).value_or("") != "untouched", r.fills);
    EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::main_view);
    // The real count is restored so that each row starts from the same opened case.
    o.case_object_count = count;
  }
  // Op 5 passes the guard by making the active object 1.
  state.mesh.active_object = 5;
  op(editor::op::empty_model);
  EXPECT_EQ(state.mesh.active_object, 1);
  EXPECT_EQ(state.mesh.node_count, 0);
  // Besides the empty mesh, op 5 also sets a time step count of 100 and a second save interval of
  // 1.
  EXPECT_EQ(p.app().case_data.time_step_count, 100);
  EXPECT_EQ(p.app().case_data.second_save_interval, 1);
}

TEST_F(Editor, ReadingTheModelFileTakesTheLastObjectAndFitsTheView) {
  open_case(3, 2);
  EXPECT_EQ(state.mesh.node_count, 125);
  // After the read, the last object (3 of 3) and the last tool (2 of 2) are active.
  EXPECT_EQ(state.mesh.active_object, 3);
  EXPECT_EQ(state.mesh.active_tool, 2);
  EXPECT_TRUE(p.app().program.fit_view_request);
  EXPECT_NE(p.app().window.graphics_windows[0], 0);
  EXPECT_EQ(p.app().case_data.objects.object_kind.extent(), 3);
  EXPECT_EQ(d111.get_real(1357).value_or(-1), 0.0);
}

TEST_F(Editor, AFailedModelReadKeepsTheModelAndShowsTheSplash) {
  open_case();
  // A snapshot of the good mesh. Op 5 then empties it, and the snapshot is put back, so the checks
  // show that the failed read left the model as it found it.
  const core::ModelMesh before = state.mesh;
  p.write_file("weld.dat", "damaged\n");
  op(editor::op::empty_model);
  // The box count is taken just before the read, so the test sees exactly one new message.
  const std::size_t boxes = p.boxes().size();
  state.mesh = before;
  EXPECT_NE(op(editor::op::read_model), 0);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::splash);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  // The message names the file, the line where reading stopped (1) and the reason.
  EXPECT_EQ(p.boxes().back().text,
            "File (*.dat) is damaged or contain inappropriate data\nReading stopped at line 1 of " +
                p.path("weld.dat") + ": a header record cannot be read");
  EXPECT_EQ(p.boxes().back().title, "Open data file...");
  EXPECT_EQ(state.mesh.node_count, before.node_count);
  EXPECT_EQ(state.mesh.NodeCoordinates, before.NodeCoordinates);
  EXPECT_EQ(state.mesh.ElementConnectivity, before.ElementConnectivity);
}

TEST_F(Editor, CleanlinessFactorText) {
  // Trackbar positions map to text; for example position 200 reads "0.82" and 250 reads "1.0".
  const std::pair<int, const char*> rows[] = {{0, "0.10"}, {200, "0.82"}, {250, "1.0"}, {500, "10.0"}};
  for (auto [position, text] : rows) EXPECT_EQ(editor::cleanliness_factor_text(position), text) << position;
  open_case();
  // Object 2 is the one set because the read leaves the last object of the two active, and the
  // fill shows that object.
  p.app().case_data.objects.surface_condition(2) = 200;
  op(editor::op::fill_define_model);
  EXPECT_EQ(d111.get_string(6050).value_or(""), "0.82");
  EXPECT_EQ(d111.get_trackbar(6051).value_or(-1), 200);
}

TEST_F(Editor, EmptyModelFillsForObjectOne) {
  op(editor::op::empty_model);
  op(editor::op::reset_define_model);
  op(editor::op::empty_model);
  EXPECT_EQ(op(editor::op::fill_define_model), 0);
  // Object-dependent controls stay as the reset left them.
  EXPECT_EQ(d111.field_state(6382).value_or(-1), kit::fs_hidden);
  EXPECT_EQ(d111.field_state(6025).value_or(-1), kit::fs_disabled);
}

TEST_F(Editor, InterfaceOpposingObjectRoundTrip) {
  open_case(3);
  // A negative partner number marks an opposing object the user chose; here that is object 3 on
  // interface 2.
  core::ObjectTable& o = p.app().case_data.objects;
  o.object_kind(2) = core::object_kind_interface;
  o.object_origin(2) = core::object_origin_layer;
  o.interface_objects(2, 1) = 1;
  o.interface_objects(2, 2) = -3;
  state.mesh.active_object = 2;
  d111.put_integer(1342, 2);  // the spin field, which the wizard's exchange fills
  op(editor::op::fill_define_model);
  // The user choice shows as "Auto" unchecked, with the opposing number 3 shown as a positive
  // value in an enabled field.
  EXPECT_EQ(d111.get_check(6146).value_or(-1), 0);
  EXPECT_EQ(d111.get_integer(6049).value_or(-1), 3);
  EXPECT_EQ(d111.field_state(6049).value_or(-1), kit::fs_enabled);
  EXPECT_EQ(d111.get_string(6035).value_or(""), "Interface conditions:");
  EXPECT_EQ(o.object_name(2), "Interface");
  // The stored partner is cleared so the next read shows that -3 comes back from the dialog
  // fields, not from the table.
  o.interface_objects(2, 2) = 0;
  op(editor::op::read_define_model);
  EXPECT_EQ(o.interface_objects(2, 2), -3);
  // With "Auto" the number is stored positive; leaving the interface kind clears both partners.
  d111.put_check(6146, 1);
  op(editor::op::read_define_model);
  EXPECT_EQ(o.interface_objects(2, 2), 3);
  // Radio index 2 gives the workpiece kind. Leaving the interface kind this way clears both
  // partner entries.
  d111.put_radio_index(6023, 2);
  op(editor::op::read_define_model);
  EXPECT_EQ(o.object_kind(2), core::object_kind_workpiece);
  EXPECT_EQ(o.interface_objects(2, 1), 0);
  EXPECT_EQ(o.interface_objects(2, 2), 0);
}

TEST_F(Editor, KindChangeMarksTheCooledNodes) {
  open_case();
  core::ObjectTable& o = p.app().case_data.objects;
  core::ModelMesh& m = state.mesh;
  // Object 1 uses cooling kind 2, and its first 10 nodes are flagged in both rows of the node kind
  // pairs.
  o.cooling_kind(1) = 2;
  for (int n = 1; n <= m.node_count; ++n) {
    m.NodeKindPairs(1, n) = n <= 10 ? 1 : 0;
    m.NodeKindPairs(2, n) = n <= 10 ? 1 : 0;
  }
  state.mesh.active_object = 1;
  d111.put_integer(1342, 1);
  op(editor::op::fill_define_model);
  d111.put_radio_index(6023, 2);
  op(editor::op::read_define_model);
  EXPECT_EQ(o.object_kind(1), core::object_kind_workpiece);
  // After the switch to workpiece, the first row of the 10 flagged nodes reads -1, and unflagged
  // nodes 11 and 12 stay 0. Switching back to index 1 restores 1.
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(m.NodeKindPairs(1, n), n <= 10 ? -1 : 0) << n;
  d111.put_radio_index(6023, 1);
  op(editor::op::read_define_model);
  for (int n = 1; n <= 12; ++n) EXPECT_EQ(m.NodeKindPairs(1, n), n <= 10 ? 1 : 0) << n;
}

TEST_F(Editor, ResetLeavesNoActiveObject) {
  open_case();
  p.app().program.fit_view_request = false;
  op(editor::op::reset_define_model);
  EXPECT_EQ(state.mesh.active_object, 0);
  // The reset puts 1 in the object spin field and 2 in field 1356, while the active object itself
  // is left at 0.
  EXPECT_EQ(d111.get_integer(1342).value_or(-1), 1);
  EXPECT_EQ(d111.get_integer(1356).value_or(-1), 2);
  EXPECT_TRUE(p.app().program.fit_view_request);
  for (int f : {1342, 1357, 1562, 1569, 1588, 1548, 1570, 6269, 6116, 6026})
    EXPECT_EQ(d111.field_state(f).value_or(-1), kit::fs_disabled) << f;
  for (int f : {6382, 6387, 6016, 6484, 6050, 6051}) EXPECT_EQ(d111.field_state(f).value_or(-1), kit::fs_hidden) << f;
  EXPECT_EQ(d111.get_string(6035).value_or(""), "Category and materal:");
  // Op 2 then reads the spin field again.
  op(editor::op::read_define_model);
  // Reading the dialog after the reset takes the spin value of 1 as the active object.
  EXPECT_EQ(state.mesh.active_object, 1);
}

// Op 30 highlights what the current wizard step shows: object 2 is active, tool 2 active.
TEST_F(Editor, WizardViewHighlightsByCurrentDialog) {
  open_case(2, 2);
  p.app().case_data.simulation_type = 1;
  struct Row {
    int dialog;
    bool object_yellow, tool_yellow;
    int mechanical_tool;
  };
  // Dialog 111 highlights the active object and dialog 120 the active tool. Dialog 6051 highlights
  // tool 2 only when the mechanical control tool is 2; with tool 0 nothing is highlighted, and
  // dialog 6112 never highlights.
  const Row rows[] = {{111, true, false, 1},
                      {120, false, true, 1},
                      {6051, false, true, 2},
                      {6051, false, false, 0},
                      {6112, false, false, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE("dialog " + std::to_string(r.dialog) + " tool " + std::to_string(r.mechanical_tool));
    words.mechanical_control_tool = r.mechanical_tool;
    // Op 30 decides what to highlight from whichever dialog is currently selected.
    kit::select_dialog(r.dialog);
    p.app().loop.view_mode = core::ViewMode::main_view;
    op(editor::op::draw_wizard_view);
    const kit::SceneData& s = p.scene();
    EXPECT_EQ(kit::material_colour(s, 2) == yellow, r.object_yellow);
    // Tool materials follow the two object materials, so tool 2 is checked at index 2 + 2.
    EXPECT_EQ(kit::material_colour(s, 2 + 2) == yellow, r.tool_yellow);
    EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);
    EXPECT_EQ(state.mesh.active_object, 2);
    EXPECT_EQ(state.mesh.active_tool, 2);
  }
}

// The step-2 road of an opened case: select object 1, change its kind, leave the step.
TEST_F(Editor, OpenEditAndLeaveStepTwo) {
  open_case();
  core::CaseData& c = p.app().case_data;
  op(editor::op::fill_define_model);
  // Spin 1342 to object 1: ops 2, 14, 1.
  d111.put_integer(1342, 1);
  op(editor::op::read_define_model);
  op(editor::op::select_object);
  op(editor::op::fill_define_model);
  EXPECT_EQ(state.mesh.active_object, 1);
  EXPECT_EQ(kit::material_colour(p.scene(), 1), yellow);
  EXPECT_EQ(d111.get_radio(6023).value_or(0), 1);
  // A kind change: ops 2, 18, 4, 1.
  d111.put_radio_index(6023, 2);
  op(editor::op::read_define_model);
  op(editor::op::attach_layers);
  op(editor::op::redraw_step_2);
  op(editor::op::fill_define_model);
  EXPECT_EQ(c.objects.object_kind(1), core::object_kind_workpiece);
  // Leaving the step: ops 23 and 6.
  c.model_changed = 1;
  c.objects.symmetry_xy = 0;
  c.objects.symmetry_yz = 1;
  c.objects.symmetry_zx = 1;
  op(editor::op::leave_step_2);
  EXPECT_EQ(words.centre_count, 1);
  EXPECT_EQ(c.objects.object_groups.extent(), 3);
  EXPECT_GT(state.mesh.surface_node_count, 0);
  // The save writes both the model file and the initial result file beside it.
  ASSERT_EQ(op(editor::op::save_model), 0);
  EXPECT_TRUE(p.exists("weld_initial.r3d"));
  // The file read back gives the model the editor holds.
  editor::ModelEditorState again;
  // The read goes into a copy of the object table and into fresh mesh state, so the comparisons
  // cannot see the editor's own data.
  core::ObjectTable objects = c.objects;
  core::OneBased<std::int32_t, 1> codes;
  casefiles::ModelCaseValues v;
  const casefiles::ModelFileRead r =
      casefiles::read_model_file(p.app().paths.model_file, again.mesh, objects, codes, v);
  ASSERT_EQ(r.failure_code, 0);
  EXPECT_EQ(again.mesh.NodeCoordinates, state.mesh.NodeCoordinates);
  EXPECT_EQ(again.mesh.ElementConnectivity, state.mesh.ElementConnectivity);
  EXPECT_EQ(again.mesh.surface_node_count, state.mesh.surface_node_count);
}

TEST_F(Editor, AFailedSaveReturnsAStatus) {
  open_case();
  // The folder does not exist, so the write must fail; the op reports a nonzero status and shows a
  // message box.
  p.app().paths.model_file = p.path("no such folder/weld.dat");
  EXPECT_NE(op(editor::op::save_model), 0);
  EXPECT_FALSE(p.boxes().empty());
}

TEST_F(Editor, ProgressDialogFromFifteenHundredAndOneNodes) {
  for (int nodes : {1500, 1501}) {
    SCOPED_TRACE(nodes);
    // A row of elements with 1500 or 1501 nodes: the last nodes unused.
    core::OneBased<float, 2> x(3, nodes);
    // A single eight-node element. For either count, the nodes after the eighth belong to no
    // element.
    core::OneBased<std::int32_t, 2> conn(8, 1);
    for (int j = 1; j <= 8; ++j) conn(j, 1) = j;
    for (int j = 1; j <= 8; ++j) x(1, j) = static_cast<float>(j);
    core::OneBased<std::int32_t, 1> list(nodes);
    core::OneBased<float, 1> codes(nodes);
    std::int32_t surface = 0, counter = 0;
    const kit::DialogRef bar{1657};
    // The bar is preset to 55, so an unchanged value shows that the progress dialog was never
    // used.
    bar.put_progress(6028, 55);
    editor::compute_surface_codes(1, surface, nodes, 1, 1, 1, counter, conn, list, codes, x);
    EXPECT_FALSE(bar.shown());
    // 1500 nodes leave the bar at 55, while 1501 drive it to 100. In both cases the dialog is no
    // longer shown once the call returns.
    EXPECT_EQ(p.field(1657, 6028).value, nodes >= 1501 ? 100 : 55);
  }
}

}  // namespace
