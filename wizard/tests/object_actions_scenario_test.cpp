// The whole program headless with its own model editor, on an opened testing-only case of two
// stacked sheets and an electrode above them: step 6 gets a tool connection on top with a velocity,
// a duration and a time step; back in step 2 the electrode made a workpiece asks about the
// connection (No keeps it, Yes leaves none); deleting the lower sheet asks nothing more.
#include <gtest/gtest.h>

#include <string>

#include "../../casefiles/tests/case_fixture.hpp"
#include "../../editor/tests/layer_model.hpp"
#include "casefiles/casefiles.hpp"
#include "core/object_groups.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "scenario/program.hpp"

namespace {

const kit::DialogRef d111{111};
const kit::DialogRef d6112{6112};

void write_case(scenario::Program& p) {
  case_fixture::FullCase f = case_fixture::full_case(p.path("Work"));
  layer_model::Model lm;
  lm.add_box(3, 2, 1, 0, 0, 0);
  lm.add_box(3, 2, 1, 0, 0, 1);
  lm.add_box(1, 1, 2, 1, 0, 2.0f, 1, core::object_kind_electrode);
  core::ObjectTable& o = lm.o;
  formats::MaterialTable t;
  ASSERT_TRUE(formats::read_material_database(p.path("Material.dbs"), t).ok());
  for (int k = 1; k <= 3; ++k) {
    o.material_number(k) = t.material_numbers(1);
    o.category_name(k) = "Sheets";
    o.object_name(k) = "object " + std::to_string(k);
  }
  o.object_groups = core::OneBased<std::int32_t, 1>(4);
  core::number_object_groups(3, o.interface_objects, o.object_kind, o.join_partner, o.object_groups, o.coating_parent);
  core::CaseData& c = f.c;
  c.objects = o;
  c.tabulated_files.clear();
  c.simulation_type = 3;
  c.connections.tool_connection_count = 0;
  c.connections.existing_connection_count = 0;
  c.include_existing_connections = 0;
  core::SimulationTables& s = f.t;
  s.materials = {t.material_numbers(1)};
  s.tabulated_file_count = 0;
  s.object_file = {0, 0, 0};
  s.material_position = {1, 1, 1};
  s.interface_factor = {0.0f, 0.0f, 0.0f};
  s.contact_code = 0;
  s.contact_values.clear();
  casefiles::ModelCaseValues values;
  values.tool_count = 0;
  f.s.program_folder = p.app().program.program_directory;
  ASSERT_EQ(casefiles::write_input_file(p.path("Work/test.i3d"), c, f.t, f.s), 0);
  lm.m.surface_node_list = core::OneBased<std::int32_t, 1>(lm.m.node_count);
  lm.m.node_symmetry_codes = core::OneBased<float, 1>(lm.m.node_count);
  const formats::Outcome model =
      casefiles::write_model_file(p.path("Work/test.dat"), lm.m, c.objects, lm.codes, values);
  ASSERT_TRUE(model.ok()) << model.detail;
}

void spin_to(scenario::Program& p, int object) {
  const int now = d111.get_integer(1342).value_or(1);
  kit::headless::step_spin(111, 1342, object - now);
  p.leave(111, 1342, 1357);
}

TEST(ObjectActionsScenario, TestingConnectionThenKindChangeAndDeletion) {
  scenario::Program p;
  p.start();
  write_case(p);
  if (testing::Test::HasFatalFailure()) return;
  shell::AppState& a = p.app();
  core::CaseData& c = a.case_data;
  p.answer_file(p.path("Work/test.i3d"));
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001));
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  ASSERT_EQ(c.objects.case_object_count, 3);

  // Testing only: step 2 leads straight to step 6, testing switched on, the new run chosen.
  spin_to(p, 2);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  EXPECT_EQ(c.include_strength_testing, 1);
  EXPECT_EQ(d6112.get_check(6462), 1);
  EXPECT_EQ(d6112.get_radio(6155), 1);
  EXPECT_EQ(d6112.field_state(6141), kit::fs_disabled);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 376);
  p.click(6112, 6425);
  ASSERT_EQ(c.connections.tool_connection_count, 1) << (p.boxes().empty() ? "" : p.boxes().back().text);
  p.enter(6112, 6458, "-1", 6459);
  p.enter(6112, 6459, "40", 6460);
  p.enter(6112, 6460, "20", 6487);
  EXPECT_FLOAT_EQ(c.connections.tool_connection_velocities(3, 1), -1.0f);
  EXPECT_FLOAT_EQ(c.test_duration, 40.0f);
  EXPECT_FLOAT_EQ(c.test_time_step, 0.02f);

  // Back: the read-back groups the connection; the data file holds the test time step in seconds.
  p.click(6112, 6114);
  ASSERT_TRUE(p.shown(111)) << (p.boxes().empty() ? "" : p.boxes().back().text);
  EXPECT_EQ(c.test_option, 1);
  EXPECT_EQ(c.test_vector, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
  EXPECT_EQ(c.connections.tool_connection_codes(1), 1);

  // The electrode made a workpiece: No keeps everything, Yes leaves no connection.
  spin_to(p, 3);
  p.answer_box(2);
  p.click(111, 6024);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Change object type");
  EXPECT_EQ(d111.get_radio(6023), 1);
  EXPECT_EQ(c.objects.object_kind(3), core::object_kind_electrode);
  EXPECT_EQ(c.connections.tool_connection_count, 1);
  p.answer_box(1);
  p.click(111, 6024);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(c.connections.tool_connection_count, 0);
  EXPECT_EQ(c.objects.object_kind(3), core::object_kind_workpiece);
  EXPECT_EQ(c.include_strength_testing, 1);

  // Deleting the lower sheet asks nothing now; the others close up.
  spin_to(p, 1);
  p.click(111, 1548);
  EXPECT_EQ(p.boxes().size(), 2u) << p.boxes().back().text;
  EXPECT_EQ(c.objects.case_object_count, 2);
  EXPECT_EQ(c.objects.object_kind(2), core::object_kind_workpiece);
}

}  // namespace
