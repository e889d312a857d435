// The values of a new case, and that starting again gives the same case.
#include <gtest/gtest.h>

#include <array>

#include "casefiles/case_defaults.hpp"

namespace {

using casefiles::NewCaseSettings;

core::CaseData fresh(const NewCaseSettings& s) {
  core::CaseData c;
  casefiles::init_new_case(c, s);
  casefiles::reset_simulation_parameters(c, s);
  return c;
}

TEST(NewCase, TakesThePreferencesAndHoldsOneEntryOfEveryArray) {
  NewCaseSettings s;
  s.machine = 2;
  s.time_unit = 2;  // cycles: stored as 2, times stay in ms
  s.input_kind = 3;
  s.weld_time = 240.0f;
  s.initial_time_step = 2.0f;
  s.test_time_step = 10.0f;
  s.saving_interval = 7;
  s.damage_criterion = 0;
  const core::CaseData c = fresh(s);

  EXPECT_EQ(c.objects.case_object_count, 0);
  EXPECT_EQ(c.objects.object_kind.count(), 1);
  EXPECT_EQ(c.objects.object_kind(1), core::object_kind_workpiece);
  EXPECT_EQ(c.objects.object_name(1), "Not identified in current version");
  EXPECT_EQ(c.objects.tabulated_data_file.count(), 1);
  EXPECT_EQ(c.objects.tabulated_data_file(1), "");
  EXPECT_EQ(c.objects.surface_condition(1), 250);
  EXPECT_EQ(c.objects.cooling_settings(1, 1), 4.0f);
  EXPECT_EQ(c.objects.cooling_settings(2, 1), 20.0f);
  EXPECT_EQ(c.objects.cooling_settings(3, 1), 1.0f);
  EXPECT_EQ(c.objects.symmetry_yz, 1);
  EXPECT_EQ(c.objects.symmetry_zx, 1);
  EXPECT_EQ(c.objects.symmetry_xy, 0);

  EXPECT_EQ(c.tool_count, 0);
  ASSERT_EQ(c.tool_mechanical_action.count(), 9);
  EXPECT_EQ(c.tool_mechanical_action(9), core::tool_stationary);
  EXPECT_EQ(c.tool_electrical_connection(1), core::tool_insulated);

  EXPECT_EQ(c.programs.program_count, 1);
  EXPECT_EQ(c.programs.time_unit(1), 2);
  EXPECT_EQ(c.programs.weld_time(1), 240.0f);
  EXPECT_EQ(c.programs.machine_number(1), 2);
  EXPECT_EQ(c.programs.electrical_input(1), core::electrical_input_power);
  EXPECT_EQ(c.pulses.pulse_point_count(1, 1), 4);
  EXPECT_EQ(c.pulses.rms_value(1, 1), 8.0f);
  EXPECT_EQ(c.pulses.conduction_angle(1, 1), 80.0f);
  const float expected_profile[4][2] = {{0, 0}, {0, 12.32424f}, {240, 12.32424f}, {240, 0}};
  for (int j = 1; j <= 4; ++j) {
    EXPECT_EQ(c.pulses.pulse_profile(1, 1, j, 1), expected_profile[j - 1][0]) << j;
    EXPECT_EQ(c.pulses.pulse_profile(1, 2, j, 1), expected_profile[j - 1][1]) << j;
  }

  // Time steps in seconds.
  EXPECT_FLOAT_EQ(c.time_step, 0.002f);
  EXPECT_FLOAT_EQ(c.test_time_step, 0.01f);
  EXPECT_EQ(c.save_interval, 7);
  EXPECT_EQ(c.second_save_interval, 5);
  EXPECT_EQ(c.damage_criterion, 0);
  EXPECT_EQ(c.time_step_count, 100);
  EXPECT_EQ(c.movements.identifier_radius, 0.5f);
  EXPECT_EQ(c.pair_count, 1);
  EXPECT_EQ(c.connections.existing_connection_type(1), core::connection_welded_nugget);
  // The object entry holds a new object's Hill coefficients: it becomes the first object's.
  for (int j = 1; j <= 6; ++j) EXPECT_EQ(c.objects.hill_coefficients(j, 1), j <= 3 ? 1.0f : 3.0f) << j;
  // The one existing connection holds a new record's values, as step 2 shows them.
  ASSERT_EQ(c.connections.existing_connections.count(), 1);
  for (int v = 1; v <= 9; ++v)
    EXPECT_EQ(c.connections.existing_connections(v, 1),
              (std::array<float, 9>{0, 0, 1, 0, 0, 0, 6, 1, 20})[static_cast<std::size_t>(v - 1)])
        << v;

  // The dialog exchange's part.
  EXPECT_EQ(c.header.problem_name, "Problem_ID_name");
  EXPECT_EQ(c.header.note, "Note/Description");
  EXPECT_EQ(c.simulation_table_2, "0.000   0.000");
  EXPECT_EQ(c.welds.exclude_last_idle_time, 1);
  EXPECT_EQ(c.welds.movement_count(1), 0);
  EXPECT_FLOAT_EQ(c.simulation.time_step_off, 0.01f);
}

// Everything but the arrays' storage compared through the written file would hide a member that keeps
// an old value; compare field by field the ones a second start could leave behind.
TEST(NewCase, StartingTwiceGivesTheSameCase) {
  const NewCaseSettings s;
  core::CaseData c = fresh(s);
  // Edits of every kind, then a second start.
  c.objects.case_object_count = 3;
  c.objects.object_kind = core::OneBased<std::int32_t, 1>::filled({3}, 1);
  c.tool_count = 2;
  c.programs.program_count = 2;
  c.header.problem_name = "edited";
  c.tabulated_files = {"a.tab"};
  c.pairs(1, 1) = 5.0f;
  c.restart_step = 12;
  casefiles::init_new_case(c, s);
  casefiles::reset_simulation_parameters(c, s);
  const core::CaseData d = fresh(s);
  EXPECT_EQ(c.objects.case_object_count, d.objects.case_object_count);
  EXPECT_EQ(c.objects.object_kind.storage(), d.objects.object_kind.storage());
  EXPECT_EQ(c.tool_count, d.tool_count);
  EXPECT_EQ(c.programs.program_count, d.programs.program_count);
  EXPECT_EQ(c.header.problem_name, d.header.problem_name);
  EXPECT_EQ(c.tabulated_files, d.tabulated_files);
  EXPECT_EQ(c.pairs.storage(), d.pairs.storage());
  EXPECT_EQ(c.restart_step, 0);
  EXPECT_EQ(c.pulses.pulse_profile.storage(), d.pulses.pulse_profile.storage());
}

}  // namespace
