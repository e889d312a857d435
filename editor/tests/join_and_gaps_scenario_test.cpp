// Joining, gap closing and existing connections driven through the wizard on an opened case,
// headless: two touching sheets previewed, evaluated, joined as two objects and then made one
// object; an electrode 0.3 above them with a tool plate on top closed down onto the sheets when
// existing connections are switched on; connections added and removed. Then the refusals: a stale
// evaluation, layers on both objects, and objects side by side that no gap closing can join,
// each leaving the model as it was.
#include <gtest/gtest.h>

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
const kit::DialogRef d1664{1664};

// Sheets 1 (z 0..1) and 2 (z 1..2) touching, electrode 3 (z 2.3..4.3) with tool plate 1 on top;
// `beside` puts the electrode next to the sheets instead, at z 0.5..2.5.
void write_case(scenario::Program& p, bool beside) {
  case_fixture::FullCase f = case_fixture::full_case(p.path("Work"));
  layer_model::Model lm;
  lm.add_box(3, 2, 1, 0, 0, 0);
  lm.add_box(3, 2, 1, 0, 0, 1);
  if (beside)
    lm.add_box(1, 1, 2, 5, 0, 0.5f, 1, core::object_kind_electrode);
  else
    lm.add_box(1, 1, 2, 1, 0, 2.3f, 1, core::object_kind_electrode);
  core::ObjectTable& o = lm.o;
  formats::MaterialTable t;
  ASSERT_TRUE(formats::read_material_database(p.path("Material.dbs"), t).ok());
  for (int k = 1; k <= 3; ++k) {
    o.material_number(k) = t.material_numbers(1);
    o.category_name(k) = "Sheets";
    o.object_name(k) = "object " + std::to_string(k);
  }
  o.symmetry_zx = 1;
  o.object_groups = core::OneBased<std::int32_t, 1>(4);
  core::number_object_groups(3, o.interface_objects, o.object_kind, o.join_partner, o.object_groups, o.coating_parent);
  core::CaseData& c = f.c;
  c.objects = o;
  c.tabulated_files.clear();
  core::ConnectionTables& cn = c.connections;
  cn.tool_connection_count = 0;
  cn.existing_connection_count = 0;
  c.include_existing_connections = 0;
  core::SimulationTables& s = f.t;
  s.materials = {t.material_numbers(1)};
  s.tabulated_file_count = 0;
  s.object_file = {0, 0, 0};
  s.material_position = {1, 1, 1};
  s.interface_factor = {0.0f, 0.0f, 0.0f};
  s.contact_code = 0;
  s.contact_values.clear();
  lm.m.tool_surface_node_counts(1) = 4;
  lm.m.tool_surface_facet_counts(1) = 2;
  const float xy[4][2] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
  for (int q = 1; q <= 4; ++q) {
    lm.m.tool_surface_nodes(1, q, 1) = xy[q - 1][0];
    lm.m.tool_surface_nodes(1, q, 2) = xy[q - 1][1];
    lm.m.tool_surface_nodes(1, q, 3) = 4.3f;
  }
  const int tri[2][3] = {{1, 2, 3}, {1, 3, 4}};
  for (int r = 1; r <= 2; ++r)
    for (int i = 1; i <= 3; ++i) lm.m.tool_surface_facets(1, r, i) = tri[r - 1][i - 1];
  lm.m.surface_node_list = core::OneBased<std::int32_t, 1>(lm.m.node_count);
  lm.m.node_symmetry_codes = core::OneBased<float, 1>(lm.m.node_count);
  casefiles::ModelCaseValues values;
  values.tool_count = 1;
  f.s.program_folder = p.app().program.program_directory;
  ASSERT_EQ(casefiles::write_input_file(p.path("Work/join.i3d"), c, f.t, f.s), 0)
      << (p.boxes().empty() ? "" : p.boxes().back().text);
  const formats::Outcome model =
      casefiles::write_model_file(p.path("Work/join.dat"), lm.m, c.objects, lm.codes, values);
  ASSERT_TRUE(model.ok()) << model.detail;
}

void spin_to(scenario::Program& p, int object) {
  const int now = d111.get_integer(1342).value_or(1);
  kit::headless::step_spin(111, 1342, object - now);
  p.leave(111, 1342, 1357);
}

void open_step_2(scenario::Program& p, bool beside) {
  p.start();
  write_case(p, beside);
  if (testing::Test::HasFatalFailure()) return;
  p.answer_file(p.path("Work/join.i3d"));
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111));
  ASSERT_TRUE(p.boxes().empty()) << p.boxes()[0].text;
}

bool all_positive(const core::ModelMesh& m) {
  return core::all_corner_jacobians_positive(m.ElementConnectivity, m.NodeCoordinates, 1, m.element_count);
}

TEST(JoinAndGaps, JoinTwoSheetsThenMergeThenCloseTheGapsAndAddConnections) {
  scenario::Program p;
  open_step_2(p, false);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::ObjectTable& o = a.case_data.objects;
  core::ModelMesh& m = a.model_editor.mesh;
  ASSERT_EQ(o.case_object_count, 3);
  const int nodes = m.node_count;

  // Preview: the dialog with the active object and the one before it.
  spin_to(p, 2);
  p.click(111, 6252);
  ASSERT_TRUE(p.shown(1664));
  EXPECT_EQ(d1664.get_integer(6259), 2);
  EXPECT_EQ(d1664.get_integer(6260), 1);
  EXPECT_EQ(a.loop.view_mode, core::ViewMode::join_preview);
  EXPECT_EQ(d1664.field_state(6255), kit::fs_disabled);

  // Evaluate as two separate objects: the 3 x 2 shared faces of each sheet are green.
  p.click(1664, 6482);
  p.click(1664, 6253);
  ASSERT_TRUE(p.boxes().empty()) << p.boxes()[0].text;
  EXPECT_EQ(a.loop.view_mode, core::ViewMode::join_evaluation);
  EXPECT_EQ(d1664.field_state(6255), kit::fs_enabled);
  const kit::SceneData& scene = p.scene();
  int green = 0;
  for (int f = 1; f <= kit::facet_count(scene); ++f)
    green +=
        kit::material_colour(scene, scene.facet_material[static_cast<std::size_t>(f - 1)]) == kit::rgb(40, 200, 60);
  EXPECT_EQ(green, 12);

  p.click(1664, 6255);
  EXPECT_FALSE(p.shown(1664));
  EXPECT_EQ(m.node_count, nodes - 12);
  EXPECT_EQ(o.case_object_count, 3);
  EXPECT_EQ(o.join_partner(2), 1);
  EXPECT_EQ(o.join_partner(1), 0);
  EXPECT_TRUE(all_positive(m));
  EXPECT_EQ(a.case_data.model_changed, 1);

  // Again from object 2: its partner is preset; "Join as one object" asks, Yes merges the numbers.
  p.click(111, 6252);
  EXPECT_EQ(d1664.get_integer(6260), 1);
  EXPECT_EQ(d1664.field_state(6260), kit::fs_disabled);
  EXPECT_EQ(d1664.get_radio(6481), 1);
  p.answer_box(1);
  p.click(1664, 6253);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Join objects");
  EXPECT_FALSE(p.shown(1664));
  EXPECT_EQ(o.case_object_count, 2);
  EXPECT_EQ(o.object_name(1), "Joined object");
  EXPECT_EQ(o.category_name(1), "Joined object");
  EXPECT_EQ(o.join_partner(1), 0);
  EXPECT_EQ(m.active_object, 1);
  EXPECT_EQ(d111.get_integer(1356), 2);
  for (int e = 1; e <= m.element_count; ++e) EXPECT_LE(m.ElementObjectIds(e), 2);
  EXPECT_FLOAT_EQ(m.ObjectBoxes(3, 2, 1), 2.0f);

  // Existing connections: the gaps are closed first; the electrode and the tool come down 0.3.
  p.answer_box(1);
  p.click(111, 6570);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].title, "Close gaps before defining existing welds");
  EXPECT_EQ(a.model_edit_words.gaps_closed, 1);
  EXPECT_EQ(a.case_data.include_existing_connections, 1);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 2), 2.0f, 1e-5);
  EXPECT_NEAR(m.tool_surface_nodes(1, 1, 3), 4.0f, 1e-5);
  EXPECT_NEAR(m.ObjectBoxes(3, 1, 1), 0.0f, 1e-6);
  EXPECT_FALSE(p.shown(1673));
  // Off and on again: no question now.
  p.click(111, 6570);
  p.click(111, 6570);
  EXPECT_EQ(p.boxes().size(), 2u);

  // Two connections added, the first removed.
  const core::ConnectionTables& k = a.case_data.connections;
  p.click(111, 6572);
  EXPECT_EQ(k.existing_connection_count, 1);
  EXPECT_EQ(d111.field_state(6573), kit::fs_enabled);
  p.click(111, 6572);
  EXPECT_EQ(k.existing_connection_count, 2);
  EXPECT_EQ(d111.get_integer(6575), 2);
  kit::headless::step_spin(111, 6575, -1);
  p.leave(111, 6575, 6588);
  EXPECT_EQ(k.active_existing_connection, 1);
  p.click(111, 6573);
  EXPECT_EQ(k.existing_connection_count, 1);
  EXPECT_EQ(k.active_existing_connection, 1);
  p.click(111, 6573);
  EXPECT_EQ(k.existing_connection_count, 0);
  EXPECT_EQ(d111.field_state(6573), kit::fs_disabled);
  EXPECT_FLOAT_EQ(k.existing_connections(7, 1), 6.0f);
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(JoinAndGaps, ObjectsSideBySideCannotBeClosedAndStayAsTheyWere) {
  scenario::Program p;
  open_step_2(p, true);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::ModelMesh& m = a.model_editor.mesh;
  a.case_data.model_changed = 1;  // the surface codes are made anew
  const core::OneBased<float, 2> points = m.NodeCoordinates;
  const core::OneBased<float, 3> tools = m.tool_surface_nodes;
  const core::OneBased<float, 3> boxes = m.ObjectBoxes;
  p.answer_box(1);
  p.click(111, 6570);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "The gaps between the objects could not be closed. The model was left unchanged.");
  EXPECT_EQ(p.boxes()[1].title, "Close gaps before defining existing welds");
  EXPECT_EQ(m.NodeCoordinates, points);
  EXPECT_EQ(m.tool_surface_nodes, tools);
  EXPECT_EQ(m.ObjectBoxes, boxes);
  EXPECT_EQ(a.model_edit_words.gaps_closed, 0);
  EXPECT_EQ(a.case_data.include_existing_connections, 0);
  EXPECT_EQ(p.field(111, 6570).value, 0);
}

TEST(JoinAndGaps, RefusedJoinsLeaveTheModelAsItWas) {
  scenario::Program p;
  open_step_2(p, false);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::ObjectTable& o = a.case_data.objects;
  core::ModelMesh& m = a.model_editor.mesh;
  spin_to(p, 2);

  // A stale evaluation: a node moved after the evaluation.
  p.click(111, 6252);
  p.click(1664, 6482);
  p.click(1664, 6253);
  ASSERT_TRUE(p.boxes().empty());
  m.NodeCoordinates(1, 1) += 0.001f;
  const core::ModelMesh before = m;
  const core::ObjectTable table = o;
  p.click(1664, 6255);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "The model has changed since the evaluation. Please evaluate joining again.");
  EXPECT_EQ(p.boxes()[0].title, "Join objects");
  EXPECT_EQ(m.NodeCoordinates, before.NodeCoordinates);
  EXPECT_EQ(m.ElementConnectivity, before.ElementConnectivity);
  EXPECT_EQ(m.node_count, before.node_count);
  EXPECT_TRUE(o == table);

  // Both objects with an upper layer: refused before any face is searched.
  o.layer_links(core::layer_link_above, 1) = 3;
  o.layer_links(core::layer_link_above, 2) = 3;
  const core::ObjectTable layered = o;
  p.click(111, 6252);
  p.click(1664, 6253);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "Only one of the objects can have an upper layer");
  EXPECT_EQ(d1664.field_state(6255), kit::fs_disabled);
  EXPECT_TRUE(o == layered);
  EXPECT_EQ(m.NodeCoordinates, before.NodeCoordinates);

  // The electrode does not touch sheet 2: no shared faces.
  o.layer_links(core::layer_link_above, 1) = 0;
  spin_to(p, 3);
  p.click(111, 6252);
  p.type(1664, 6260, "2");
  p.click(1664, 6253);
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[2].text, "The two selected objects do not share any element faces and cannot be joined");
  EXPECT_EQ(m.NodeCoordinates, before.NodeCoordinates);
  p.click(1664, 6254);
  EXPECT_FALSE(p.shown(1664));
}

}  // namespace
