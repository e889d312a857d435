// Step 4 of the wizard on the headless kit: the unit rules, the fill and read-back of dialog 6051,
// the field events with the actions that carry them, and the programme list.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/headless_gfx.hpp"
#include "wizard/interpolation.hpp"
#include "wizard/profile_plots.hpp"
#include "wizard/weld_programs.hpp"
#include "wizard_harness.hpp"

namespace {

// Machines: 1 direct current, 2 alternating current with rows (5 kA, 60 %) and (10 kA, 100 %),
// 3 capacitor discharge, 4 alternating current without rows.
formats::MachineTable step_4_machines() {
  formats::MachineTable t;
  t.count = 4;
  t.max_rows = 2;
  t.labels = core::OneBased<std::string, 1>(4);
  const char* names[] = {"001 - [DC] - Inverter", "002 - [AC] - Transformer", "003 - [CD] - Capacitor",
                         "004 - [AC] - Bare"};
  for (int i = 1; i <= 4; ++i) t.labels(i) = names[i - 1];
  t.types = core::OneBased<int, 1>(4);
  t.types(1) = 0;
  t.types(2) = 1;
  t.types(3) = 2;
  t.types(4) = 1;
  t.row_counts = core::OneBased<int, 1>(4);
  t.row_counts(2) = 2;
  t.table.create({0, 2, 0, 0}, 2);
  t.table.set(1, 1, 2, 5.0f);
  t.table.set(2, 1, 2, 60.0f);
  t.table.set(1, 2, 2, 10.0f);
  t.table.set(2, 2, 2, 100.0f);
  return t;
}

// The harness with step 4's machines, a programme on machine 1 in milliseconds at 50 Hz with
// squeeze 40 and one pulse with points at 0, 60, 180 and 200 ms, and tools 1 and 3 moving.
struct Step4 : wizard_test::Harness {
  kit::DialogRef d{6051};
  core::CaseData& c = case_data;

  explicit Step4(std::vector<int> actions = {1, 2, 1}) : Harness("kalven_step4") {
    machines = step_4_machines();
    preferences.frequency = 50.0f;
    c.programs.machine_number(1) = 1;
    c.programs.time_unit(1) = core::time_unit_milliseconds;
    c.programs.frequency(1) = 50.0f;
    c.programs.squeeze_time(1) = 40.0f;
    const float times[] = {0, 60, 180, 200};
    for (int j = 1; j <= 4; ++j) c.pulses.pulse_profile(1, core::pulse_profile_time, j, 1) = times[j - 1];
    c.pulses.pulse_end_time(1, 1) = 200.0f;
    c.tool_count = static_cast<int>(actions.size());
    for (int t = 1; t <= c.tool_count; ++t) c.tool_mechanical_action(t) = actions[static_cast<std::size_t>(t - 1)];
  }

  void fill() { exchange(6051, wizard::dialog_fill); }
  std::string text(int field) const { return d.get_string(field).value_or("?"); }
  float level(int point, int pulse) const { return c.pulses.pulse_profile(1, core::pulse_profile_value, point, pulse); }

  void set_pulses(int n) {
    c.programs.pulse_count(1) = n;
    c.pulses.max_pulses = n;
    core::resize_pulse_arrays(n, c.programs.program_count, c.pulses);
  }
  // Tool t of programme 1 with the given steps (mode, slope, duration, set point).
  void set_steps(int t, const std::vector<std::array<float, 4>>& steps) {
    const int n = static_cast<int>(steps.size());
    c.programs.tool_control(1, t, core::tool_control_step_count) = n;
    if (n > c.tool_steps.max_tool_steps) {
      core::resize_tool_step_table(n, c.tool_steps.max_tool_steps, c.programs.program_count, c.tool_steps);
      c.tool_steps.max_tool_steps = n;
    }
    for (int s = 1; s <= n; ++s)
      for (int v = 1; v <= 4; ++v)
        c.tool_steps.tool_steps(1, t, s, v) = steps[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(v - 1)];
  }
  float step(int t, int s, int v) const { return c.tool_steps.tool_steps(1, t, s, v); }
  // Programmes 2..n, each a default entry with squeeze 10 x its number.
  void set_programmes(int n) {
    const int old = c.programs.program_count;
    c.programs.program_count = n;
    core::resize_weld_program_arrays(n, old, c.programs, c.pulses, c.tool_steps);
    for (int p = 1; p <= n; ++p) {
      c.programs.squeeze_time(p) = 10.0f * static_cast<float>(p);
      c.programs.machine_number(p) = 1;
      c.programs.time_unit(p) = core::time_unit_milliseconds;
      if (p > old) c.programs.pulse_count(p) = 1;
      // As step 4 shows them on the direct-current machine.
      c.programs.weld_time(p) = wizard::programme_weld_time(c, p);
      for (int q = 1; q <= c.pulses.max_pulses; ++q) c.pulses.conduction_angle(p, q) = 100.0f;
    }
  }
};

TEST(WeldPrograms, UnitRules) {
  EXPECT_EQ(wizard::shown_time(40.0f, core::time_unit_cycles, 50.0f), 2.0f);
  EXPECT_EQ(wizard::stored_time(3.0f, core::time_unit_cycles, 50.0f), 60.0f);
  EXPECT_EQ(wizard::shown_time(40.0f, core::time_unit_milliseconds, 50.0f), 40.0f);
  EXPECT_EQ(wizard::conversion_frequency(0.0f, 60.0f), 60.0f);
  EXPECT_EQ(wizard::conversion_frequency(0.001f, 60.0f), 60.0f);
  EXPECT_EQ(wizard::conversion_frequency(0.0f, 0.0f), 50.0f);  // no usable preference either
  EXPECT_EQ(wizard::conversion_frequency(0.002f, 60.0f), 0.002f);
  EXPECT_EQ(wizard::mechanical_group_caption(0), "Mechanical control (no moving tools)");
  EXPECT_EQ(wizard::mechanical_group_caption(1), "Mechanical control (1 moving tool)");
  EXPECT_EQ(wizard::mechanical_group_caption(3), "Mechanical control (3 moving tools)");
}

TEST(WeldPrograms, FillShowsTimesInTheProgrammesUnit) {
  struct Case {
    int unit;
    float frequency, preferred;
    const char *squeeze, *label;
  };
  for (const Case& k : {Case{1, 50, 50, "40.00", "ms"}, Case{2, 50, 50, "2.00", "cycles"},
                        Case{2, 0, 60, "2.40", "cycles"}, Case{2, 0, 0, "2.00", "cycles"}}) {
    Step4 h;
    h.preferences.frequency = k.preferred;
    h.c.programs.time_unit(1) = k.unit;
    h.c.programs.frequency(1) = k.frequency;
    h.fill();
    EXPECT_EQ(h.text(6104), k.squeeze) << k.unit << " " << k.frequency << " " << k.preferred;
    for (int f : {6080, 6215, 6339}) EXPECT_EQ(h.text(f), k.label);
    EXPECT_EQ(h.d.get_radio(6208), k.unit);
    // Typing 3 stores 3 ms or 3 cycles.
    h.d.put_real(6104, 3.0);
    h.act(30);
    const float f = wizard::conversion_frequency(k.frequency, k.preferred);
    EXPECT_EQ(h.c.programs.squeeze_time(1), k.unit == 2 ? 3.0f * 1000.0f / f : 3.0f);
  }
}

TEST(WeldPrograms, FillAndReadBackOfAPulse) {
  Step4 h;
  h.fill();
  EXPECT_EQ(h.text(6099), "1");
  EXPECT_EQ(h.d.get_list(6231), 1);
  EXPECT_EQ(h.text(6224), "100.00");  // a direct-current machine conducts fully
  EXPECT_EQ(h.c.simulation.machine_kind, 2);
  EXPECT_EQ(h.text(6219), "60.00");
  EXPECT_EQ(h.text(6220), "120.00");
  EXPECT_EQ(h.text(6221), "20.00");
  EXPECT_EQ(h.text(6217), "kA");
  // The durations read back give the same points.
  const core::WeldPulseTable before = h.c.pulses;
  h.exchange(6051, wizard::dialog_read_back);
  EXPECT_EQ(h.c.pulses.pulse_profile, before.pulse_profile);
  EXPECT_EQ(h.c.pulses.pulse_end_time(1, 1), 200.0f);
  // An active pulse above the count is held to it, in the field too.
  h.d.put_integer(6207, 4);
  h.exchange(6051, wizard::dialog_read_back);
  EXPECT_EQ(h.c.pulses.active_pulse, 1);
  EXPECT_EQ(h.text(6207), "1");

  // An alternating-current machine shows the angle of its table at the pulse's RMS value.
  h.c.programs.machine_number(1) = 2;
  h.c.pulses.rms_value(1, 1) = 7.5f;
  h.c.programs.frequency(1) = 0.0f;
  h.fill();
  EXPECT_EQ(h.text(6224), "80.00");
  EXPECT_EQ(h.c.programs.frequency(1), 50.0f);
  EXPECT_EQ(h.c.simulation.machine_kind, 1);
  EXPECT_EQ(h.d.field_state(6103), kit::fs_enabled);
}

TEST(WeldPrograms, MechanicalControlOfTheMovingTools) {
  struct Case {
    std::vector<int> actions;
    int entry_tool, tool, moving;
    const char* caption;
    int next_button, fields;
  };
  const std::vector<Case> cases = {
      {{2, 2, 2}, 1, 0, 0, "Mechanical control (no moving tools)", kit::fs_disabled, kit::fs_disabled},
      {{1, 2, 2}, 1, 1, 1, "Mechanical control (1 moving tool)", kit::fs_disabled, kit::fs_enabled},
      {{1, 1, 1}, 3, 3, 3, "Mechanical control (3 moving tools)", kit::fs_enabled, kit::fs_enabled},
      {{1, 2, 1}, 2, 1, 2, "Mechanical control (2 moving tools)", kit::fs_enabled, kit::fs_enabled},  // stationary
      {{2, 1}, 7, 2, 1, "Mechanical control (1 moving tool)", kit::fs_disabled, kit::fs_enabled},  // beyond the tools
  };
  for (const Case& k : cases) {
    Step4 h(k.actions);
    h.state.active_tool = k.entry_tool;
    h.c.tool_steps.active_step = 5;
    h.fill();
    SCOPED_TRACE(k.caption);
    EXPECT_EQ(h.state.active_tool, k.tool);
    EXPECT_EQ(h.state.moving_tool_count, k.moving);
    EXPECT_EQ(h.c.tool_steps.active_step, k.tool == k.entry_tool ? 5 : 1);
    EXPECT_EQ(h.text(6324), k.caption);
    EXPECT_EQ(h.d.field_state(6326), k.next_button);
    for (int f : {6335, 6336, 6337, 6329, 6330, 6342, 6343, 6344}) EXPECT_EQ(h.d.field_state(f), k.fields) << f;
    if (k.moving == 0) {
      EXPECT_EQ(h.text(6329), "0");
      EXPECT_EQ(h.text(6344), "0.000");
      EXPECT_EQ(h.text(6340), "Force:");
      // The read-back leaves the mechanical control alone.
      const core::ToolStepTable steps = h.c.tool_steps;
      const auto control = h.c.programs.tool_control;
      h.d.put_real(6344, 9.0);
      h.exchange(6051, wizard::dialog_read_back);
      EXPECT_EQ(h.c.tool_steps, steps);
      EXPECT_EQ(h.c.programs.tool_control, control);
    }
  }
}

TEST(WeldPrograms, PulseCount) {
  struct Case {
    const char* what;
    int pulses, active;
    std::vector<float> cools;
    int new_count;
    std::vector<float> want_cools;
    int want_active;
    const char* cool_field;
  };
  const std::vector<Case> cases = {
      {"1 to 2", 1, 1, {0}, 2, {40, 0}, 1, "40.00"},
      {"1 to 3", 1, 1, {0}, 3, {0, 40, 0}, 1, "0.00"},
      {"3 to 2, active 3", 3, 3, {40, 40, 0}, 2, {40, 0}, 2, "0.00"},
      {"2 to 3, active 1 with a pause", 2, 1, {40, 0}, 3, {40, 40, 0}, 1, "40.00"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Step4 h;
    h.set_pulses(k.pulses);
    for (int q = 1; q <= k.pulses; ++q) {
      h.c.pulses.cool_time(1, q) = k.cools[static_cast<std::size_t>(q - 1)];
      h.c.pulses.rms_value(1, q) = 5.0f + static_cast<float>(q);
    }
    h.c.pulses.active_pulse = k.active;
    h.fill();
    h.d.put_integer(6094, k.new_count);
    h.act(28);
    EXPECT_EQ(h.c.programs.pulse_count(1), k.new_count);
    EXPECT_EQ(h.c.pulses.max_pulses, k.new_count);
    std::vector<float> cools;
    for (int q = 1; q <= k.new_count; ++q) cools.push_back(h.c.pulses.cool_time(1, q));
    EXPECT_EQ(cools, k.want_cools);
    EXPECT_EQ(h.c.pulses.active_pulse, k.want_active);
    EXPECT_EQ(h.text(6207), std::to_string(k.want_active));
    EXPECT_EQ(h.text(6222), k.cool_field);
    // Added pulses are copies of the active one.
    for (int q = k.pulses + 1; q <= k.new_count; ++q) {
      EXPECT_EQ(h.c.pulses.rms_value(1, q), h.c.pulses.rms_value(1, k.active));
      EXPECT_EQ(h.c.pulses.pulse_profile(1, core::pulse_profile_time, 3, q), 180.0f);
    }
  }
}

TEST(WeldPrograms, LevelsCarriedIntoTheNextPulse) {
  for (int machine : {1, 4}) {
    SCOPED_TRACE(machine);
    Step4 h;
    h.c.programs.machine_number(1) = machine;
    h.set_pulses(2);
    // Pulse 1 without down-slope and cool time.
    h.c.pulses.pulse_profile(1, core::pulse_profile_time, 4, 1) = 180.0f;
    h.c.pulses.pulse_end_time(1, 1) = 180.0f;
    h.c.pulses.conduction_angle(1, 1) = 100.0f;
    h.fill();
    h.d.put_real(6223, 8.5);
    h.act(31);
    // Machine 4 has no rows: the angle stays 100 % and the peak is the square root of 2 times 8.5.
    const float peak = machine == 1 ? 8.5f : wizard::ac_peak(8.5f, 100.0f);
    if (machine == 4) {
      EXPECT_NEAR(peak, 12.02f, 0.005f);
    }
    EXPECT_EQ(h.c.pulses.conduction_angle(1, 1), 100.0f);
    for (int j : {2, 3, 4}) EXPECT_EQ(h.level(j, 1), peak) << j;
    EXPECT_EQ(h.level(1, 2), peak);
    // A cool time of 5 ms ends the current at pulse 1; none again carries it on.
    h.d.put_real(6222, 5.0);
    h.act(77);
    EXPECT_EQ(h.level(4, 1), 0.0f);
    EXPECT_EQ(h.level(1, 2), 0.0f);
    EXPECT_EQ(h.c.pulses.cool_time(1, 1), 5.0f);
    h.d.put_real(6222, 0.0);
    h.act(77);
    EXPECT_EQ(h.level(4, 1), peak);
    EXPECT_EQ(h.level(1, 2), peak);
  }
}

TEST(WeldPrograms, MachineChoice) {
  Step4 h;
  h.c.programs.time_unit(1) = core::time_unit_cycles;
  h.c.pulses.rms_value(1, 1) = 7.5f;
  h.fill();
  kit::headless::clear_records();
  // A capacitor-discharge machine is refused and the combo shows the programme's machine again.
  h.d.put_choice(6231, 3);
  h.act(35);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "KALVEN 3D is not ready for capacitor discharge (CD) machines");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Machine selection");
  EXPECT_EQ(h.c.programs.machine_number(1), 1);
  EXPECT_EQ(h.d.get_list(6231), 1);

  // The AC machine without a frequency takes the preferred one; angles and levels follow its table.
  h.preferences.frequency = 60.0f;
  h.d.put_real(6103, 0.0);
  h.d.put_choice(6231, 2);
  h.act(35);
  EXPECT_EQ(h.c.programs.machine_number(1), 2);
  EXPECT_EQ(h.c.programs.frequency(1), 60.0f);
  EXPECT_EQ(h.text(6103), "60.00");
  EXPECT_EQ(h.c.pulses.conduction_angle(1, 1), 80.0f);
  EXPECT_EQ(h.text(6224), "80.00");
  EXPECT_EQ(h.level(2, 1), wizard::ac_peak(7.5f, 80.0f));
  EXPECT_EQ(h.level(1, 1), 0.0f);
  // The weld time, recomputed by the preview, in cycles of the new frequency: 200 ms at 60 Hz.
  EXPECT_EQ(h.text(6100), "12.00");

  // Back on the direct-current machine: full conduction and the RMS value as level.
  h.d.put_choice(6231, 1);
  h.act(35);
  EXPECT_EQ(h.c.pulses.conduction_angle(1, 1), 100.0f);
  EXPECT_EQ(h.level(3, 1), 7.5f);
  EXPECT_EQ(h.c.simulation.machine_kind, 2);

  // An AC machine without rows keeps the pulse's angle, here the 100 % of the DC machine.
  h.d.put_choice(6231, 4);
  h.act(35);
  EXPECT_EQ(h.c.pulses.conduction_angle(1, 1), 100.0f);
  EXPECT_EQ(h.level(2, 1), wizard::ac_peak(7.5f, 100.0f));
}

TEST(WeldPrograms, FrequencyAndTimeUnit) {
  Step4 h;
  h.c.programs.time_unit(1) = core::time_unit_cycles;
  h.fill();
  h.d.put_real(6103, 0.5);
  h.act(85);
  EXPECT_EQ(h.c.programs.frequency(1), 1.0f);
  EXPECT_EQ(h.text(6103), "1.00");
  EXPECT_EQ(h.text(6104), "0.04");  // 40 ms at 1 Hz
  // Milliseconds again: the fields show milliseconds.
  h.d.put_radio(6208);
  h.act(57);
  EXPECT_EQ(h.c.programs.time_unit(1), core::time_unit_milliseconds);
  EXPECT_EQ(h.text(6104), "40.00");
  EXPECT_EQ(h.text(6080), "ms");
  // The electrical input read back names the preview's value axis.
  h.d.put_choice(6102, 1);
  h.act(30);
  EXPECT_EQ(h.c.programs.electrical_input(1), core::electrical_input_voltage);
  const auto texts = kit::headless::texts_drawn(kit::Target{kit::Target::picture, 6206, 6051});
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Voltage [V]"), texts.end());
}

TEST(WeldPrograms, StepCount) {
  struct Case {
    const char* what;
    std::vector<std::array<float, 4>> steps;
    int active, new_count;
    std::vector<float> want;  // set points of all steps afterwards
  };
  const std::vector<Case> cases = {
      {"2 to 4", {{1, 10, 20, 3.5f}, {2, 15, 25, 4.0f}}, 2, 4, {3.5f, 4.0f, 4.7f, 5.4f}},
      {"2 to 4 from force 0", {{1, 10, 20, 0.0f}, {2, 15, 25, 4.0f}}, 2, 4, {0.0f, 4.0f, 4.1f, 4.2f}},
      {"0 to 1", {}, 1, 1, {0.1f}},
      {"3 to 2", {{1, 10, 20, 1}, {1, 10, 20, 2}, {1, 10, 20, 3}}, 3, 2, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Step4 h({1});
    h.set_steps(1, k.steps);
    h.c.tool_steps.active_step = k.active;
    h.fill();
    h.d.put_integer(6329, k.new_count);
    h.act(59);
    EXPECT_EQ(h.c.programs.tool_control(1, 1, 1), k.new_count);
    const int n = static_cast<int>(k.want.size());
    EXPECT_EQ(h.c.tool_steps.max_tool_steps, std::max(k.new_count, 1));
    for (int s = 1; s <= std::min(n, h.c.tool_steps.max_tool_steps); ++s)
      EXPECT_FLOAT_EQ(h.step(1, s, 4), k.want[static_cast<std::size_t>(s - 1)]) << s;
    EXPECT_EQ(h.c.tool_steps.active_step, std::min(k.active, k.new_count));
    const int old = static_cast<int>(k.steps.size());
    for (int s = old + 1; s <= k.new_count && old >= 1; ++s) {
      EXPECT_EQ(h.step(1, s, 1), 2.0f);  // the active step's mode, slope and duration
      EXPECT_EQ(h.step(1, s, 2), 15.0f);
      EXPECT_EQ(h.step(1, s, 3), 25.0f);
    }
  }
}

TEST(WeldPrograms, ControlModesAndMixedControl) {
  Step4 h({1});
  h.set_steps(1, {{1, 10, 20, 1}, {2, 10, 20, 2}, {1, 10, 20, 3}});
  h.c.programs.tool_control(1, 1, core::tool_control_mixed) = 1;
  h.c.tool_steps.active_step = 2;
  h.fill();
  EXPECT_EQ(h.text(6335), "Force control (active tool step)");
  EXPECT_EQ(h.text(6340), "Velocity:");
  EXPECT_EQ(h.text(6341), "mm/s");
  // Mixed control off: every step takes the active step's mode.
  h.d.put_check(6337, 0);
  h.act(62);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(h.step(1, s, 1), 2.0f) << s;
  EXPECT_EQ(h.text(6335), "Force control (active tool)");
  EXPECT_EQ(h.text(6336), "Velocity control (active tool)");
  // Force control chosen without mixed control: all steps.
  h.d.put_radio(6335);
  h.act(61);
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(h.step(1, s, 1), 1.0f) << s;
  EXPECT_EQ(h.text(6340), "Force:");
  // With mixed control only the active step changes.
  h.d.put_check(6337, 1);
  h.act(62);
  h.d.put_radio(6336);
  h.act(61);
  EXPECT_EQ(h.step(1, 1, 1), 1.0f);
  EXPECT_EQ(h.step(1, 2, 1), 2.0f);
  EXPECT_EQ(h.text(6336), "Velocity control (active tool step)");
  // Slope, duration and set point typed in cycles are stored in milliseconds.
  h.c.programs.time_unit(1) = core::time_unit_cycles;
  h.fill();
  h.d.put_real(6342, 1.0);
  h.d.put_real(6344, 2.5);
  h.act(58);
  EXPECT_EQ(h.step(1, 2, 2), 20.0f);
  EXPECT_EQ(h.step(1, 2, 4), 2.5f);
}

TEST(WeldPrograms, NextMovingTool) {
  Step4 h({1, 2, 1});
  h.fill();
  EXPECT_EQ(h.state.active_tool, 1);
  h.act(63);
  EXPECT_EQ(h.state.active_tool, 3);
  EXPECT_EQ(h.text(6328), "3");
  h.act(63);
  EXPECT_EQ(h.state.active_tool, 1);
  EXPECT_EQ(h.editor.ops(), (std::vector<int>{30, 30}));  // the model view marks the tool
}

TEST(WeldPrograms, PreviewsFollowTheProgramme) {
  Step4 h;
  // Weld 1 on programme 1 with two movements, the second after the hold time.
  core::CaseData& c = h.c;
  c.welds.movement_count(1) = 2;
  c.welds.max_movements = 2;
  core::resize_movement_arrays(2, 2, c.objects.case_object_count, c.welds.weld_count, c.movements);
  c.movements.moved_object_flags(1, 2, core::movement_after_hold_slot(0, c.tool_count)) = 1;
  c.movements.movement_time(1, 1) = 5.0f;
  c.programs.hold_time(1) = 50.0f;
  h.fill();
  h.d.put_real(6104, 30.0);
  h.act(30);
  EXPECT_EQ(c.movements.movement_time(1, 1), 5.0f);
  EXPECT_EQ(c.movements.movement_time(1, 2), 30.0f + 200.0f + 50.0f);

  // A repaint reaches the previews only while step 4 is the current dialog.
  const kit::Target lower{kit::Target::picture, 6206, 6051};
  kit::reset_pictures();
  kit::select_dialog(6001);
  h.act(32);
  EXPECT_TRUE(kit::headless::items_of(lower).empty());
  kit::select_dialog(6051);
  h.act(32);
  EXPECT_FALSE(kit::headless::items_of(lower).empty());
}

// The arrays of programme p as one list of values, for comparing whole entries.
std::vector<float> entry(const core::CaseData& c, int p) {
  std::vector<float> v;
  auto add = [&](const auto& a) {
    const int P = a.extent(1);
    for (std::size_t r = 0; r < a.size() / static_cast<std::size_t>(P); ++r)
      v.push_back(static_cast<float>(a.storage()[r * static_cast<std::size_t>(P) + static_cast<std::size_t>(p - 1)]));
  };
  const core::WeldProgramTable& g = c.programs;
  const core::WeldPulseTable& u = c.pulses;
  add(g.machine_number), add(g.time_unit), add(g.electrical_input), add(g.tool_control), add(g.pulse_count);
  add(u.pulse_point_count), add(u.conduction_angle), add(u.cool_time), add(u.rms_value), add(g.frequency);
  add(u.pulse_end_time), add(c.tool_steps.tool_steps), add(u.pulse_profile), add(g.squeeze_time), add(g.weld_time);
  add(g.hold_time), add(g.off_time), add(g.idle_time);
  return v;
}

TEST(WeldPrograms, DeleteProgrammes) {
  struct Case {
    const char* what;
    int programmes, deleted;
    std::vector<int> welds, want_welds;
    std::vector<float> want_squeeze;
    int want_active;
  };
  const std::vector<Case> cases = {
      {"five, the third", 5, 3, {1, 2, 3, 4, 5}, {1, 2, 2, 3, 4}, {10, 20, 40, 50}, 3},
      {"three, the first", 3, 1, {1, 2, 3}, {1, 1, 2}, {20, 30}, 1},
      {"three, the last", 3, 3, {1, 2, 3}, {1, 2, 2}, {10, 20}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Step4 h;
    h.set_programmes(k.programmes);
    core::WeldSequence& w = h.c.welds;
    w.weld_count = static_cast<int>(k.welds.size());
    w.weld_program = core::OneBased<std::int32_t, 1>(w.weld_count);
    for (int i = 1; i <= w.weld_count; ++i) w.weld_program(i) = k.welds[static_cast<std::size_t>(i - 1)];
    h.c.pulses.active_pulse = 1;
    h.c.tool_steps.active_step = 1;
    h.c.programs.active_program = k.deleted;
    h.fill();
    std::vector<std::vector<float>> kept;
    for (int p = 1; p <= k.programmes; ++p)
      if (p != k.deleted) kept.push_back(entry(h.c, p));
    h.act(74);
    EXPECT_EQ(h.c.programs.program_count, k.programmes - 1);
    std::vector<float> squeeze;
    for (int p = 1; p < k.programmes; ++p) {
      squeeze.push_back(h.c.programs.squeeze_time(p));
      EXPECT_EQ(entry(h.c, p), kept[static_cast<std::size_t>(p - 1)]) << p;
    }
    EXPECT_EQ(squeeze, k.want_squeeze);
    std::vector<int> welds;
    for (int i = 1; i <= w.weld_count; ++i) welds.push_back(w.weld_program(i));
    EXPECT_EQ(welds, k.want_welds);
    EXPECT_EQ(h.c.programs.active_program, k.want_active);
    EXPECT_EQ(h.text(6099), std::to_string(k.programmes - 1));
    EXPECT_EQ(h.text(6097), std::to_string(k.want_active));
    EXPECT_EQ(h.c.programs.squeeze_time.extent(), k.programmes - 1);
  }
}

TEST(WeldPrograms, AddSelectAndTheExtentsThatStay) {
  Step4 h({1});
  h.set_programmes(3);
  h.set_pulses(2);
  h.set_steps(1, {{1, 1, 1, 1}, {1, 2, 2, 2}, {2, 3, 3, 3}});
  h.c.programs.squeeze_time(2) = 77.0f;
  h.c.programs.pulse_count(2) = 2;
  h.c.pulses.rms_value(2, 2) = 9.25f;
  // Programme 2 active with pulse 2 and step 3: "Add new" copies it as programme 4.
  h.c.programs.active_program = 2;
  h.c.pulses.active_pulse = 2;
  h.c.tool_steps.active_step = 3;
  h.fill();
  h.exchange(6051, 3);
  const core::CaseData before = h.c;
  h.act(73);
  EXPECT_EQ(h.c.programs.program_count, 4);
  EXPECT_EQ(h.c.programs.active_program, 4);
  EXPECT_EQ(entry(h.c, 4), entry(h.c, 2));
  EXPECT_EQ(h.c.programs.squeeze_time(4), 77.0f);
  EXPECT_EQ(h.c.pulses.active_pulse, 2);
  EXPECT_EQ(h.c.tool_steps.active_step, 3);
  EXPECT_EQ(h.text(6099), "4");
  EXPECT_EQ(h.text(6097), "4");
  EXPECT_EQ(h.c.welds.weld_program, before.welds.weld_program);
  // Deleting it at once gives the list as it was, the last programme active, pulse and step 1.
  h.act(74);
  EXPECT_EQ(h.c.programs.program_count, 3);
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(entry(h.c, p), entry(before, p)) << p;
  EXPECT_EQ(h.c.programs.active_program, 3);
  EXPECT_EQ(h.c.pulses.active_pulse, 1);
  EXPECT_EQ(h.c.tool_steps.active_step, 1);

  // Choosing programme 2 shows its first pulse and step.
  h.c.pulses.active_pulse = 2;
  h.c.tool_steps.active_step = 2;
  h.d.put_integer(6097, 2);
  h.act(72);
  EXPECT_EQ(h.c.programs.active_program, 2);
  EXPECT_EQ(h.c.pulses.active_pulse, 1);
  EXPECT_EQ(h.c.tool_steps.active_step, 1);
  EXPECT_EQ(h.text(6104), "77.00");

  // Deleting the only programme with five pulses keeps the pulse extent of five.
  h.d.put_integer(6094, 5);
  h.act(28);
  ASSERT_EQ(h.c.pulses.max_pulses, 5);
  h.d.put_integer(6097, 2);
  h.act(74);
  EXPECT_EQ(h.c.pulses.max_pulses, 5);
  EXPECT_EQ(h.c.pulses.rms_value.extent(2), 5);
  EXPECT_EQ(h.c.tool_steps.max_tool_steps, 3);
}

}  // namespace
