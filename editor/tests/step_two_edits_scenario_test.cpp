// Step 2 of an opened case driven through the wizard, headless: two sheets, an electrode and a
// coating on the upper sheet. Move +, z=0, a mirror, a material chosen by category, the coating's
// squeeze-out in dialog 1656 and the deletion of the electrode; then Next writes the model file,
// which must hold the model the editor shows. The wizard's own actions for dialog 1656 and for
// "Delete object" are forwarded here in the order the wizard runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../casefiles/tests/case_fixture.hpp"
#include "casefiles/casefiles.hpp"
#include "core/hex_jacobians.hpp"
#include "core/object_groups.hpp"
#include "editor/model_editor.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "layer_model.hpp"
#include "scenario/program.hpp"

namespace {

const kit::DialogRef d111{111};
const kit::DialogRef d1656{1656};

// The case on file: sheets 1 (z 0..1) and 2 (z 1.5..2.5), electrode 3 (z 3..5), coating 4 on sheet 2
// (z 2.5..2.55); every object on y >= 0, touching the zx-plane.
void write_case(scenario::Program& p) {
  case_fixture::FullCase f = case_fixture::full_case(p.path("Work"));
  layer_model::Model lm;
  lm.add_box(3, 2, 1, 0, 0, 0);
  lm.add_box(3, 2, 1, 0, 0, 1.5f);
  lm.add_box(1, 1, 2, 1, 0, 3, 1, core::object_kind_electrode);
  lm.add_box(3, 2, 1, 0, 0, 2.5f, 1, core::object_kind_coating);
  for (int v = 1; v <= lm.m.node_count; ++v)
    if (lm.m.NodeCoordinates(3, v) > 2.5f && lm.m.NodeCoordinates(3, v) < 3.0f) lm.m.NodeCoordinates(3, v) = 2.55f;
  lm.refresh();
  core::ObjectTable& o = lm.o;
  o.object_origin(4) = core::object_origin_layer;
  o.layer_links(core::layer_link_above, 2) = 4;
  o.layer_links(core::layer_link_below, 4) = 2;
  o.coating_parent(4) = 2;
  o.cooling_kind(3) = 2;
  formats::MaterialTable t;  // the sample database the program loads when the case is opened
  ASSERT_TRUE(formats::read_material_database(p.path("Material.dbs"), t).ok());
  int melting = 1;  // the first material with a melting point
  while (melting < t.material_count && t.property_record_1(2, melting) <= 0.0) ++melting;
  ASSERT_GT(t.property_record_1(2, melting), 0.0);
  for (int k = 1; k <= 4; ++k) {
    o.material_number(k) = t.material_numbers(melting);
    o.category_name(k) = "Sheets";
    o.object_name(k) = "object " + std::to_string(k);
  }
  const double tm = t.property_record_1(2, melting);
  o.squeeze_out_temperatures(1, 4) = static_cast<float>(-tm);
  o.squeeze_out_temperatures(2, 4) = static_cast<float>(-(static_cast<double>(1.8f) * tm));
  o.symmetry_zx = 1;
  o.object_groups = core::OneBased<std::int32_t, 1>(5);
  core::number_object_groups(4, o.interface_objects, o.object_kind, o.join_partner, o.object_groups, o.coating_parent);
  core::CaseData& c = f.c;
  c.objects = o;
  c.tabulated_files.clear();
  core::SimulationTables& s = f.t;
  s.materials = {t.material_numbers(melting)};
  s.tabulated_file_count = 0;
  s.object_file = {0, 0, 0, 0};
  s.material_position = {1, 1, 1, 1};
  s.interface_factor = {0.0f, 0.0f, 0.0f, 0.0f};
  s.contact_code = 0;
  s.contact_values.clear();
  // Two tool plates, above and below the model.
  for (int tool = 1; tool <= 2; ++tool) {
    lm.m.tool_surface_node_counts(tool) = 4;
    lm.m.tool_surface_facet_counts(tool) = 2;
    const float z = tool == 1 ? 6.0f : -1.0f;
    const float xy[4][2] = {{-1, -1}, {4, -1}, {4, 3}, {-1, 3}};
    for (int q = 1; q <= 4; ++q) {
      lm.m.tool_surface_nodes(tool, q, 1) = xy[q - 1][0];
      lm.m.tool_surface_nodes(tool, q, 2) = xy[q - 1][1];
      lm.m.tool_surface_nodes(tool, q, 3) = z;
    }
    const int tri[2][3] = {{1, 2, 3}, {1, 3, 4}};
    for (int r = 1; r <= 2; ++r)
      for (int i = 1; i <= 3; ++i) lm.m.tool_surface_facets(tool, r, i) = tri[r - 1][i - 1];
  }
  lm.m.surface_node_list = core::OneBased<std::int32_t, 1>(lm.m.node_count);
  lm.m.node_symmetry_codes = core::OneBased<float, 1>(lm.m.node_count);
  casefiles::ModelCaseValues values;
  values.tool_count = 2;
  f.s.program_folder = p.app().program.program_directory;
  ASSERT_EQ(casefiles::write_input_file(p.path("Work/edit.i3d"), c, f.t, f.s), 0)
      << (p.boxes().empty() ? "" : p.boxes().back().text);
  const formats::Outcome model =
      casefiles::write_model_file(p.path("Work/edit.dat"), lm.m, c.objects, lm.codes, values);
  ASSERT_TRUE(model.ok()) << model.detail;
}

// The active object of step 2 by its spin field, as the user steps it.
// The case written and opened for editing: step 2 with its object dialog on show.
void open_step_two(scenario::Program& p) {
  p.start();
  write_case(p);
  if (testing::Test::HasFatalFailure()) return;
  p.answer_file(p.path("Work/edit.i3d"));
  p.menu(6150);
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111));
}

void spin_to(scenario::Program& p, int object) {
  const int now = d111.get_integer(1342).value_or(1);
  kit::headless::step_spin(111, 1342, object - now);
  p.leave(111, 1342, 1357);  // the focus leaves the spin before the next field is typed into
}

TEST(StepTwoEdits, MoveMirrorSettingsAndDeleteThenTheModelFile) {
  scenario::Program p;
  p.start();
  write_case(p);
  if (testing::Test::HasFatalFailure()) return;
  p.answer_file(p.path("Work/edit.i3d"));
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111));
  ASSERT_TRUE(p.boxes().empty()) << p.boxes()[0].text;
  shell::AppState& a = p.app();
  core::ObjectTable& o = a.case_data.objects;
  core::ModelMesh& m = a.model_editor.mesh;
  ASSERT_EQ(o.case_object_count, 4);
  const int elements = m.element_count;

  // Move + by dz = 1 on sheet 2 takes its coating along.
  spin_to(p, 2);
  EXPECT_EQ(m.active_object, 2);
  EXPECT_EQ(p.text(111, 6270), "object 2");
  p.type(111, 1359, "1.0");
  p.answer_box(1);  // the case has tool connections and existing connections: both reset
  p.answer_box(1);
  p.click(111, 1584);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].title, "Move object");
  EXPECT_EQ(a.case_data.connections.tool_connection_count, 0);
  EXPECT_EQ(a.case_data.connections.existing_connection_count, 0);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 2), 2.5f, 1e-5);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 4), 3.5f, 1e-5);
  EXPECT_FLOAT_EQ(m.ObjectBoxes(3, 1, 1), 0.0f);
  EXPECT_FLOAT_EQ(m.ObjectBoxes(3, 1, 3), 3.0f);
  EXPECT_EQ(a.loop.view_mode, core::ViewMode::wizard_model);
  EXPECT_EQ(a.case_data.model_changed, 1);

  // "z=0": the sheet's lowest z goes to 0 and the shift stands in the dz field.
  p.click(111, 6884);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 2), 0.0f, 1e-5);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 4), 1.0f, 1e-5);
  EXPECT_EQ(p.text(111, 1359).find("-2.5"), p.text(111, 1359).find_first_not_of(' '));
  EXPECT_NEAR(d111.get_real(1357).value_or(1), 0.0, 1e-9);

  // Sheet 1 carries no layer: mirrored in the zx-plane, the check box goes off.
  spin_to(p, 1);
  EXPECT_EQ(p.field(111, 1592).value, 1);
  p.click(111, 1460);
  EXPECT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.field(111, 1592).value, 0);
  EXPECT_EQ(o.symmetry_zx, 0);
  EXPECT_EQ(m.element_count, elements + 6);
  EXPECT_FLOAT_EQ(m.ObjectBoxes(2, 1, 1), -2.0f);
  EXPECT_TRUE(core::all_corner_jacobians_positive(m.ElementConnectivity, m.NodeCoordinates, 1, m.element_count));
  // The coating cannot be mirrored.
  spin_to(p, 4);
  p.answer_box(1);
  p.click(111, 1460);
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[2].text, "Object has to be mirrored before adding coatings or interfaces");

  // A material by category: the first material of category 2.
  const formats::MaterialTable& t = a.settings.materials;
  ASSERT_GE(t.group_count, 2);
  spin_to(p, 1);
  p.select(111, 6037, 2);
  EXPECT_EQ(o.material_number(1), t.material_numbers(t.group_last_material(1) + 1));
  EXPECT_EQ(d111.get_integer(6116).value_or(0), o.material_number(1));
  EXPECT_EQ(p.field(111, 6037).value, 2);

  // The coating's squeeze-out in dialog 1656, as the wizard runs it: op 34 and the dialog shown,
  // op 36 for the radio buttons, op 35 for OK and the dialog hidden.
  spin_to(p, 4);
  editor::EditorContext cx{a.case_data,
                           a.model_edit_words,
                           a.paths,
                           a.window.graphics_windows,
                           a.program.scene_capacity,
                           a.camera,
                           a.display,
                           a.program.fit_view_request,
                           a.loop.view_mode,
                           a.settings.materials,
                           a.model_editor};
  auto op = [&cx](int code) { return editor::handle_model_action(code, cx); };
  kit::select_dialog(1656);
  op(34);
  d1656.show(a.program.dialog_x + 232, a.program.dialog_y + 100);
  EXPECT_EQ(p.field(1656, 6027).value, 1);
  const int index = formats::find_material(t, o.material_number(4));
  EXPECT_NEAR(d1656.get_real(6032).value_or(0), t.property_record_1(2, index), 0.05);
  d1656.put_radio(6030);
  op(36);
  EXPECT_EQ(p.field(1656, 6031).state, kit::fs_enabled);
  p.type(1656, 6031, "500.0");
  p.type(1656, 6043, "600.0");
  op(35);
  d1656.hide();
  kit::select_dialog(111);
  EXPECT_FLOAT_EQ(o.squeeze_out_temperatures(1, 4), 500.0f);
  EXPECT_FLOAT_EQ(o.squeeze_out_temperatures(2, 4), 600.0f);

  // "Delete object" on the electrode, as the wizard runs it: ops 2, 13, 18, 14 and 1.
  spin_to(p, 3);
  for (int code : {2, 13, 18, 14, 1}) op(code);
  ASSERT_EQ(o.case_object_count, 3);
  EXPECT_EQ(d111.get_integer(1356).value_or(0), 3);
  EXPECT_EQ(o.object_kind(3), core::object_kind_coating);
  EXPECT_EQ(o.layer_links(core::layer_link_above, 2), 3);
  EXPECT_EQ(o.layer_links(core::layer_link_below, 3), 2);
  EXPECT_EQ(o.coating_parent(3), 2);
  EXPECT_FLOAT_EQ(o.squeeze_out_temperatures(1, 3), 500.0f);
  EXPECT_EQ(m.element_count, elements + 6 - 2);
  EXPECT_EQ(p.boxes().size(), 3u);

  // Next: the model file is written and holds what the editor shows.
  p.click(111, 1585);
  EXPECT_TRUE(p.shown(120));
  EXPECT_EQ(p.unanswered(), 0);
  editor::ModelEditorState again;
  core::ObjectTable objects = o;
  core::OneBased<std::int32_t, 1> codes;
  casefiles::ModelCaseValues v;
  const casefiles::ModelFileRead r = casefiles::read_model_file(p.path("Work/edit.dat"), again.mesh, objects, codes, v);
  ASSERT_EQ(r.failure_code, 0);
  EXPECT_EQ(objects.case_object_count, 3);
  EXPECT_EQ(again.mesh.element_count, m.element_count);
  EXPECT_EQ(again.mesh.node_count, m.node_count);
  EXPECT_EQ(again.mesh.ElementConnectivity, m.ElementConnectivity);
  EXPECT_EQ(again.mesh.ElementObjectIds, m.ElementObjectIds);
  ASSERT_EQ(again.mesh.NodeCoordinates.size(), m.NodeCoordinates.size());
  for (std::size_t i = 0; i < m.NodeCoordinates.size(); ++i)
    EXPECT_NEAR(again.mesh.NodeCoordinates.storage()[i], m.NodeCoordinates.storage()[i], 1e-5) << i;
  EXPECT_TRUE(p.exists("Work/edit_initial.r3d"));
}

// A move whose result would leave the model space (or be no number at all) is refused with one
// message naming the limit, before any question: the object, its group, the tools and the
// connections stay as they are. The same holds for the tool plates of step 3.
TEST(StepTwoEdits, AMoveNeverTakesAnObjectOutOfTheModelSpace) {
  scenario::Program p;
  open_step_two(p);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::ModelMesh& m = a.model_editor.mesh;
  spin_to(p, 2);
  const auto nodes = m.NodeCoordinates;
  const auto boxes = m.ObjectBoxes;
  const int connections = a.case_data.connections.tool_connection_count;
  ASSERT_GT(connections, 0);
  const char* limit =
      "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and this would take the object beyond them.\n"
      "The object stays where it is.";

  struct Case {
    int field;
    const char* value;
    int button;
  };
  const Case cases[] = {
      {1359, "1e30", 1584},   // dz far out
      {1357, "2.0E9", 6269},  // Move - with dx beyond the limit the other way
  };
  std::size_t boxes_seen = p.boxes().size();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    for (int f : {1357, 1358, 1359, 1360, 1361, 1562}) d111.put_real(f, 0.0);
    p.type(111, k.field, k.value);
    p.click(111, k.button);
    ASSERT_EQ(p.boxes().size(), boxes_seen + 1);
    EXPECT_EQ(p.boxes().back().text, limit);
    EXPECT_EQ(p.boxes().back().title, "Move object");
    boxes_seen = p.boxes().size();
    EXPECT_EQ(m.NodeCoordinates, nodes);
    EXPECT_EQ(m.ObjectBoxes, boxes);
    EXPECT_EQ(a.case_data.connections.tool_connection_count, connections);
  }
  // Within the limit the move goes on as usual (both questions answered Yes); the same step once more
  // would take the group past the limit.
  for (int f : {1357, 1358, 1359, 1360, 1361, 1562}) d111.put_real(f, 0.0);
  p.type(111, 1359, "6.0E8");
  p.answer_box(1);
  p.answer_box(1);
  p.click(111, 1584);
  EXPECT_FLOAT_EQ(m.ObjectBoxes(3, 1, 2), 6.0e8f);
  boxes_seen = p.boxes().size();
  const auto moved = m.NodeCoordinates;
  p.click(111, 1584);
  ASSERT_EQ(p.boxes().size(), boxes_seen + 1);
  EXPECT_EQ(p.boxes().back().text, limit);
  EXPECT_EQ(m.NodeCoordinates, moved);
  for (int f : {1357, 1358, 1359, 1360, 1361, 1562}) d111.put_real(f, 0.0);
  p.type(111, 1359, "-6.0E8");
  p.click(111, 1584);  // back near the origin for step 3

  // Step 3: a tool plate moved or sized beyond the limit keeps its points and widths.
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120));
  const auto plates = m.tool_surface_nodes;
  const auto widths = m.tool_widths;
  const kit::DialogRef d120{120};
  for (int f : {1609, 1610, 1611, 1612, 1613, 1614}) d120.put_real(f, 0.0);
  boxes_seen = p.boxes().size();
  p.type(120, 1611, "1e30");
  p.click(120, 1621);
  ASSERT_EQ(p.boxes().size(), boxes_seen + 1);
  EXPECT_EQ(p.boxes().back().title, "Move tool");
  EXPECT_EQ(p.boxes().back().text,
            "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and this would take the tool beyond them.\n"
            "The tool stays where it is.");
  EXPECT_EQ(m.tool_surface_nodes, plates);
  p.type(120, 1626, "3e9");
  p.click(120, 1630);
  ASSERT_EQ(p.boxes().size(), boxes_seen + 2);
  EXPECT_EQ(m.tool_surface_nodes, plates);
  EXPECT_EQ(m.tool_widths, widths);
}

// "Update size" refused for leaving the model space: the plate keeps its points and widths, and the
// two width fields show the widths the tool keeps, not the ones typed. A size within the limit after
// it is taken as usual.
TEST(StepTwoEdits, ARefusedSizeShowsTheWidthsTheToolKeeps) {
  scenario::Program p;
  open_step_two(p);
  if (testing::Test::HasFatalFailure()) return;
  core::ModelMesh& m = p.app().model_editor.mesh;
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120));
  const int t = m.active_tool;
  ASSERT_GE(t, 1);
  std::size_t boxes = p.boxes().size();
  p.type(120, 1626, "6.0");
  p.type(120, 1627, "5.5");
  p.click(120, 1630);  // a size within the limit: taken
  ASSERT_EQ(p.boxes().size(), boxes);
  ASSERT_FLOAT_EQ(m.tool_widths(1, t), 6.0f);
  ASSERT_FLOAT_EQ(m.tool_widths(2, t), 5.5f);
  const auto plates = m.tool_surface_nodes;
  const auto widths = m.tool_widths;

  struct Case {
    const char* width_1;
    const char* width_2;
  };
  const Case cases[] = {
      {"3e9", "4.5"},    // width 1 beyond the limit, width 2 a size that would fit
      {"4.5", "3e9"},    // width 2 beyond the limit
      {"2.5E9", "3e9"},  // both
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.width_1) + " by " + k.width_2);
    p.type(120, 1626, k.width_1);
    p.type(120, 1627, k.width_2);
    p.click(120, 1630);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    boxes = p.boxes().size();
    EXPECT_EQ(p.boxes().back().title, "Move tool");
    EXPECT_EQ(m.tool_surface_nodes, plates);
    EXPECT_EQ(m.tool_widths, widths);
    EXPECT_EQ(p.text(120, 1626), "6.0000");
    EXPECT_EQ(p.text(120, 1627), "5.5000");
  }

  // Only width 1 typed now: width 2 stays the one the tool has.
  p.type(120, 1626, "6.5");
  p.click(120, 1630);
  EXPECT_EQ(p.boxes().size(), boxes);
  EXPECT_FLOAT_EQ(m.tool_widths(1, t), 6.5f);
  EXPECT_FLOAT_EQ(m.tool_widths(2, t), widths(2, t));
  EXPECT_NE(m.tool_surface_nodes, plates);
}

// The case on file holds tool widths 0, as a case whose widths were never set does: the fields show
// them, and "Update size" with nothing typed is refused rather than collapsing the plate. A width not
// above 0 in either field, or one so small that the plate's side would round to nothing, is refused
// with one box naming the field; the plate, the stored widths and the two fields keep their values,
// and a sound size afterwards is still taken.
TEST(StepTwoEdits, AWidthNotAboveZeroIsRefused) {
  scenario::Program p;
  open_step_two(p);
  if (testing::Test::HasFatalFailure()) return;
  core::ModelMesh& m = p.app().model_editor.mesh;
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120));
  const int t = m.active_tool;
  ASSERT_GE(t, 1);
  const std::string must_1 = "The width in \"Specify width 1\" must be above 0 mm.\nThe tool keeps its size.";
  const std::string must_2 = "The width in \"Specify width 2\" must be above 0 mm.\nThe tool keeps its size.";
  EXPECT_EQ(p.text(120, 1626), "0.0000");
  EXPECT_EQ(p.text(120, 1627), "0.0000");
  std::size_t boxes = p.boxes().size();
  auto plates = m.tool_surface_nodes;
  auto widths = m.tool_widths;
  p.click(120, 1630);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  boxes = p.boxes().size();
  EXPECT_EQ(p.boxes().back().title, "Update size");
  EXPECT_EQ(p.boxes().back().text, must_1);
  EXPECT_EQ(m.tool_surface_nodes, plates);
  EXPECT_EQ(m.tool_widths, widths);

  p.type(120, 1626, "6.0");
  p.type(120, 1627, "5.5");
  p.click(120, 1630);
  ASSERT_EQ(p.boxes().size(), boxes);
  plates = m.tool_surface_nodes;
  widths = m.tool_widths;
  struct Case {
    const char* width_1;
    const char* width_2;
    std::string text;
  };
  const Case cases[] = {
      {"0", "5.5", must_1},
      {"-5", "5.5", must_1},
      {"6.0", "0", must_2},
      {"6.0", "-5", must_2},
      {"0", "-5", must_1},  // both: one box, for the first
      {"1e-30", "5.5",
       "The width in \"Specify width 1\" is too small for the tool's position: its side would have no length.\n"
       "The tool keeps its size."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.width_1) + " by " + k.width_2);
    p.type(120, 1626, k.width_1);
    p.type(120, 1627, k.width_2);
    p.click(120, 1630);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    boxes = p.boxes().size();
    EXPECT_EQ(p.boxes().back().title, "Update size");
    EXPECT_EQ(p.boxes().back().text, k.text);
    EXPECT_EQ(m.tool_surface_nodes, plates);
    EXPECT_EQ(m.tool_widths, widths);
    EXPECT_EQ(p.text(120, 1626), "6.0000");
    EXPECT_EQ(p.text(120, 1627), "5.5000");
  }

  // The plate still takes a sound size: its sides grow to the new widths.
  p.type(120, 1626, "7.0");
  p.type(120, 1627, "3.0");
  p.click(120, 1630);
  EXPECT_EQ(p.boxes().size(), boxes);
  auto side = [&m, t](int corner) {
    float q = 0.0f;
    for (int i = 1; i <= 3; ++i) {
      const float d = m.tool_surface_nodes(t, corner, i) - m.tool_surface_nodes(t, 1, i);
      q += d * d;
    }
    return std::sqrt(q);
  };
  EXPECT_NEAR(side(2), 7.0f, 1e-5);
  EXPECT_NEAR(side(4), 3.0f, 1e-5);
  EXPECT_FLOAT_EQ(m.tool_widths(1, t), 7.0f);
  EXPECT_FLOAT_EQ(m.tool_widths(2, t), 3.0f);
}

// dz that is no number, then Move +: the text is refused with one message naming the field, the field
// shows the dz taken before, and the click does not move the object by that old dz. A dz the move
// refused for leaving the model space is not kept either: a text refused after it brings back the dz
// taken before it, and the next Move + moves by that one.
TEST(StepTwoEdits, TextThatIsNoNumberMovesNothing) {
  scenario::Program p;
  open_step_two(p);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::ModelMesh& m = a.model_editor.mesh;
  spin_to(p, 2);
  p.type(111, 1359, "1.0");
  p.answer_box(1);  // the connections are reset by the first move
  p.answer_box(1);
  p.click(111, 1584);
  ASSERT_NEAR(m.ObjectBoxes(3, 1, 2), 2.5f, 1e-5);
  EXPECT_EQ(p.text(111, 1359), "1.000");
  const auto nodes = m.NodeCoordinates;
  std::size_t boxes = p.boxes().size();

  for (const char* typed : {"abc", "NaN", "nan", "inf", "-Infinity", ""}) {
    SCOPED_TRACE(typed);
    p.type(111, 1359, typed);
    p.click(111, 1584);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    boxes = p.boxes().size();
    EXPECT_EQ(p.boxes().back().title, "Not a number");
    EXPECT_NE(p.boxes().back().text.find("\"dz\""), std::string::npos) << p.boxes().back().text;
    EXPECT_EQ(p.text(111, 1359), "1.000");
    EXPECT_EQ(m.NodeCoordinates, nodes);
  }

  // 1e30 is refused by the move; "abc" after it brings back 1.000, not 1e30.
  p.type(111, 1359, "1e30");
  p.click(111, 1584);
  ASSERT_EQ(p.boxes().size(), boxes + 1);
  EXPECT_EQ(p.boxes().back().title, "Move object");
  EXPECT_EQ(p.text(111, 1359), "1.000");
  EXPECT_FLOAT_EQ(m.position_step(3), 1.0f);
  p.type(111, 1359, "abc");
  p.click(111, 1584);
  ASSERT_EQ(p.boxes().size(), boxes + 2);
  EXPECT_EQ(p.boxes().back().title, "Not a number");
  EXPECT_EQ(p.text(111, 1359), "1.000");
  EXPECT_EQ(m.NodeCoordinates, nodes);
  p.click(111, 1584);  // the dz taken
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 2), 3.5f, 1e-5);
  EXPECT_EQ(p.boxes().size(), boxes + 2);

  // Step 3: a tool step the move refused leaves its field at once.
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120));
  const kit::DialogRef d120{120};
  p.type(120, 1611, "2");
  p.click(120, 1621);
  const auto plates = m.tool_surface_nodes;
  p.type(120, 1611, "1e30");
  p.click(120, 1621);
  EXPECT_EQ(p.boxes().back().title, "Move tool");
  EXPECT_EQ(m.tool_surface_nodes, plates);
  EXPECT_EQ(d120.get_real(1611), 2.0);
  p.type(120, 1611, "x");
  p.click(120, 1621);
  EXPECT_EQ(p.boxes().back().title, "Not a number");
  EXPECT_EQ(d120.get_real(1611), 2.0);
  EXPECT_EQ(m.tool_surface_nodes, plates);
}

}  // namespace
