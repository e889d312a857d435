/*
 * Tests the resizes of the weld programme tables. resize_weld_program_arrays changes the programme
 * extent of WeldProgramTable, WeldPulseTable and ToolStepTable together, resize_pulse_arrays
 * changes the pulse extent, and resize_tool_step_table changes the step extent. Programmes builds
 * all three at given sizes and stamps each array from its own base, so table_check::expect_kept
 * can tell kept entries from defaults. Further tests cover zero extents, missing arrays, growth
 * one step at a time, the rounding of step_control_mode and the renumbering of welds after a
 * programme is deleted.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/weld_program_table.hpp"
#include "core/weld_sequence.hpp"
#include "table_check.hpp"

using namespace core;
using table_check::all;
using table_check::expect_kept;
using table_check::stamp;

namespace {

// One set of tables holding programs programmes, pulses pulse slots, points profile points and
// steps tool steps.
struct Programmes {
  WeldProgramTable w;
  WeldPulseTable p;
  ToolStepTable s;
  int programs, pulses, points, steps;

  // Creates each array at those extents with the programme index first, then stamps them. The ten
  // one-dimensional arrays get bases 2000 to 11000 in order; for example, frequency gets 6000.
  Programmes(int programs_, int pulses_, int points_, int steps_)
      : programs(programs_), pulses(pulses_), points(points_), steps(steps_) {
    w.program_count = programs;
    p.max_pulses = pulses;
    p.pulse_point_capacity = points;
    s.max_tool_steps = steps;
    for (auto* a : {&w.electrical_input, &w.machine_number, &w.time_unit, &w.pulse_count}) a->create(programs);
    for (auto* a : {&w.frequency, &w.squeeze_time, &w.weld_time, &w.hold_time, &w.off_time, &w.idle_time})
      a->create(programs);
    w.tool_control.create(programs, 9, 2);
    p.pulse_point_count.create(programs, pulses);
    for (auto* a : {&p.conduction_angle, &p.cool_time, &p.rms_value, &p.pulse_end_time}) a->create(programs, pulses);
    p.pulse_profile.create(programs, 2, points, pulses);
    s.tool_steps.create(programs, 9, steps, 4);
    int base = 1000;
    for (auto* a : {&w.electrical_input, &w.machine_number, &w.time_unit, &w.pulse_count}) stamp(*a, base += 1000);
    for (auto* a : {&w.frequency, &w.squeeze_time, &w.weld_time, &w.hold_time, &w.off_time, &w.idle_time})
      stamp(*a, base += 1000);
    stamp(w.tool_control, 20000);
    stamp(p.pulse_point_count, 30000);
    stamp(p.conduction_angle, 40000);
    stamp(p.cool_time, 50000);
    stamp(p.rms_value, 60000);
    stamp(p.pulse_end_time, 70000);
    stamp(p.pulse_profile, 80000);
    stamp(s.tool_steps, 90000);
  }
};

}  // namespace

TEST(WeldProgramTable, ResizeKeepsProgrammesAndDefaultsNewOnes) {
  struct Step {
    int o, n;
  };
  // The steps grow, shrink, stay equal, go to zero, and pass a negative new count, which is taken
  // as 0.
  for (const Step st : {Step{2, 3}, Step{3, 2}, Step{2, 2}, Step{2, 0}, Step{1, -1}}) {
    SCOPED_TRACE(std::to_string(st.o) + " -> " + std::to_string(st.n));
    Programmes t(st.o, 3, 4, 2);
    resize_weld_program_arrays(st.n, st.o, t.w, t.p, t.s);
    // k is the number of programmes kept; for example, 3 -> 2 keeps 2, and 1 -> -1 keeps none.
    const int n = std::max(st.n, 0), o = st.o, k = std::max(0, std::min(o, st.n));
    using I = std::int32_t;
    int base = 1000;
    for (auto* a : {&t.w.electrical_input, &t.w.machine_number, &t.w.time_unit, &t.w.pulse_count})
      expect_kept<I, 1>(*a, {n}, {o}, {k}, base += 1000, all<I, 1>(0), "integer array");
    for (auto* a : {&t.w.frequency, &t.w.squeeze_time, &t.w.weld_time, &t.w.hold_time, &t.w.off_time, &t.w.idle_time})
      expect_kept<float, 1>(*a, {n}, {o}, {k}, base += 1000, all<float, 1>(0.0f), "time array");
    expect_kept<I, 3>(t.w.tool_control, {n, 9, 2}, {o, 9, 2}, {k, 9, 2}, 20000, all<I, 3>(0), "tool_control");
    // New programmes get 4 pulse points and a conduction angle of 80 for each pulse.
    expect_kept<I, 2>(t.p.pulse_point_count, {n, 3}, {o, 3}, {k, 3}, 30000, all<I, 2>(4), "pulse_point_count");
    expect_kept<float, 2>(t.p.conduction_angle, {n, 3}, {o, 3}, {k, 3}, 40000, all<float, 2>(80.0f),
                          "conduction_angle");
    expect_kept<float, 2>(t.p.cool_time, {n, 3}, {o, 3}, {k, 3}, 50000, all<float, 2>(0.0f), "cool_time");
    // A new programme's pulses are 0.0, not the values of a new pulse slot.
    expect_kept<float, 2>(t.p.rms_value, {n, 3}, {o, 3}, {k, 3}, 60000, all<float, 2>(0.0f), "rms_value");
    expect_kept<float, 2>(t.p.pulse_end_time, {n, 3}, {o, 3}, {k, 3}, 70000, all<float, 2>(0.0f), "pulse_end_time");
    expect_kept<float, 4>(t.p.pulse_profile, {n, 2, 4, 3}, {o, 2, 4, 3}, {k, 2, 4, 3}, 80000, all<float, 4>(0.0f),
                          "pulse_profile");
    expect_kept<float, 4>(t.s.tool_steps, {n, 9, 2, 4}, {o, 9, 2, 4}, {k, 9, 2, 4}, 90000, all<float, 4>(0.0f),
                          "tool_steps");
  }
}

TEST(WeldProgramTable, ZeroExtentsAndMissingArrays) {
  Programmes t(2, 3, 4, 2);
  // With the pulse and step maxima at 0, those extents become 0. The old count passed is 5, while
  // the arrays hold 2 programmes.
  t.p.max_pulses = 0;
  t.s.max_tool_steps = 0;
  t.w.idle_time.release();
  t.p.pulse_profile.release();
  resize_weld_program_arrays(2, 5, t.w, t.p, t.s);
  EXPECT_EQ(t.p.rms_value.extents(), (std::array<int, 2>{2, 0}));
  EXPECT_EQ(t.s.tool_steps.extents(), (std::array<int, 4>{2, 9, 0, 4}));
  // Arrays of other extents are resized as usual.
  EXPECT_EQ(t.w.tool_control.extents(), (std::array<int, 3>{2, 9, 2}));
  EXPECT_EQ(t.w.frequency(2), 6002.0f);  // its stamp
  // Missing arrays are created with their defaults; the old count plays no part.
  ASSERT_EQ(t.w.idle_time.count(), 2);
  EXPECT_EQ(t.w.idle_time(1), 0.0f);
  EXPECT_EQ(t.p.pulse_profile.extents(), (std::array<int, 4>{2, 2, 4, 0}));
}

TEST(WeldPulseTable, ResizeOfThePulseExtent) {
  struct Step {
    int o, n;
  };
  // resize_pulse_arrays takes the new pulse count and the programme count. Negative pulse counts
  // are taken as 0.
  for (const Step st : {Step{1, 3}, Step{3, 2}, Step{2, 0}, Step{2, -4}}) {
    SCOPED_TRACE(std::to_string(st.o) + " -> " + std::to_string(st.n));
    Programmes t(2, st.o, 4, 1);
    resize_pulse_arrays(st.n, 2, t.p);
    const int n = std::max(st.n, 0), k = std::min(st.o, n);
    using I = std::int32_t;
    expect_kept<I, 2>(t.p.pulse_point_count, {2, n}, {2, st.o}, {2, k}, 30000, all<I, 2>(4), "pulse_point_count");
    expect_kept<float, 2>(t.p.conduction_angle, {2, n}, {2, st.o}, {2, k}, 40000, all<float, 2>(80.0f),
                          "conduction_angle");
    expect_kept<float, 2>(t.p.cool_time, {2, n}, {2, st.o}, {2, k}, 50000, all<float, 2>(0.0f), "cool_time");
    // New pulse slots of existing programmes take an rms value of 8.5 and an end time of 200,
    // unlike the 0.0 that a new programme gets.
    expect_kept<float, 2>(t.p.rms_value, {2, n}, {2, st.o}, {2, k}, 60000, all<float, 2>(8.5f), "rms_value");
    expect_kept<float, 2>(t.p.pulse_end_time, {2, n}, {2, st.o}, {2, k}, 70000, all<float, 2>(200.0f),
                          "pulse_end_time");
    expect_kept<float, 4>(t.p.pulse_profile, {2, 2, 4, n}, {2, 2, 4, st.o}, {2, 2, 4, k}, 80000, all<float, 4>(0.0f),
                          "pulse_profile");
  }
}

TEST(WeldPulseTable, EqualExtentTouchesNothing) {
  Programmes t(2, 3, 4, 1);
  // Even a programme count that differs from the arrays is not acted on.
  const float* before = t.p.pulse_profile.data();
  const WeldPulseTable copy = t.p;
  resize_pulse_arrays(3, 5, t.p);
  EXPECT_EQ(t.p.pulse_profile.data(), before);
  EXPECT_EQ(t.p.pulse_profile, copy.pulse_profile);
  EXPECT_EQ(t.p.rms_value, copy.rms_value);
}

TEST(WeldPulseTable, ProgrammeCountZeroAndMissingArrays) {
  Programmes t(2, 2, 4, 1);
  // A programme count of 0 gives a first extent of 0, while the pulse extent follows the new count
  // of 3.
  resize_pulse_arrays(3, 0, t.p);
  EXPECT_EQ(t.p.rms_value.extents(), (std::array<int, 2>{0, 3}));
  EXPECT_EQ(t.p.pulse_profile.extents(), (std::array<int, 4>{0, 2, 4, 3}));

  WeldPulseTable fresh;
  // In a fresh table the arrays are created at 1 programme × 2 pulses with the pulse defaults.
  resize_pulse_arrays(2, 1, fresh);
  ASSERT_EQ(fresh.rms_value.extents(), (std::array<int, 2>{1, 2}));
  EXPECT_EQ(fresh.rms_value(1, 2), 8.5f);
  EXPECT_EQ(fresh.pulse_point_count(1, 1), 4);
}

TEST(ToolStepTable, ResizeOfTheStepExtent) {
  struct Step {
    int o, n;
  };
  // resize_tool_step_table takes the new step count, the old step count and the programme count.
  for (const Step st : {Step{2, 2}, Step{2, 3}, Step{3, 1}, Step{2, 0}}) {
    SCOPED_TRACE(std::to_string(st.o) + " -> " + std::to_string(st.n));
    Programmes t(2, 1, 4, st.o);
    resize_tool_step_table(st.n, st.o, 2, t.s);
    const int k = std::min(st.o, st.n);
    expect_kept<float, 4>(t.s.tool_steps, {2, 9, st.n, 4}, {2, 9, st.o, 4}, {2, 9, k, 4}, 90000, all<float, 4>(0.0f),
                          "tool_steps");
  }
  Programmes t(3, 1, 4, 2);
  // A programme count of 0 empties the first extent, while the step extent stays 2.
  resize_tool_step_table(2, 2, 0, t.s);
  EXPECT_EQ(t.s.tool_steps.extents(), (std::array<int, 4>{0, 9, 2, 4}));

  ToolStepTable fresh;
  // A fresh table ignores the old count of 7 and is created at 1 × 9 × 2 × 4.
  resize_tool_step_table(2, 7, 1, fresh);
  EXPECT_EQ(fresh.tool_steps.extents(), (std::array<int, 4>{1, 9, 2, 4}));
}

TEST(ToolStepTable, GrowingOneStepAtATimeKeepsEveryStepRead) {
  // The data file reader raises the extent by one for each step beyond it, filling as it goes.
  ToolStepTable t;
  resize_tool_step_table(1, 1, 2, t);
  for (int s = 1; s <= 5; ++s) {
    // The count is raised, and the array grown from old to s, only when step s exceeds
    // max_tool_steps. Each step is then written at index 4 of the second dimension for both
    // programmes.
    if (s > t.max_tool_steps) {
      const int old = t.max_tool_steps;
      t.max_tool_steps = s;
      resize_tool_step_table(s, old, 2, t);
    }
    for (int p = 1; p <= 2; ++p)
      for (int v = 1; v <= 4; ++v) t.tool_steps(p, 4, s, v) = static_cast<float>(100 * p + 10 * s + v);
  }
  for (int p = 1; p <= 2; ++p)
    for (int s = 1; s <= 5; ++s)
      for (int v = 1; v <= 4; ++v) EXPECT_EQ(t.tool_steps(p, 4, s, v), static_cast<float>(100 * p + 10 * s + v));
}

TEST(ToolStepTable, ControlModeReadsTheNearestInteger) {
  ToolStepTable t;
  resize_tool_step_table(1, 1, 1, t);
  // The stored value is rounded to the nearest integer with halves going away from zero, so 1.5
  // gives 2 and -0.5 gives -1.
  const std::pair<float, int> cases[] = {{1.0f, 1}, {1.49f, 1}, {1.5f, 2}, {2.2f, 2}, {-0.5f, -1}, {0.0f, 0}};
  for (const auto& [stored, mode] : cases) {
    t.tool_steps(1, 1, 1, tool_step::control_mode) = stored;
    EXPECT_EQ(step_control_mode(t, 1, 1, 1), mode) << stored;
  }
}

TEST(WeldProgramTable, WeldsFollowADeletedProgramme) {
  struct Case {
    int k;
    std::vector<int> before, after;
  };
  // After programme k is deleted, welds on a programme above k move down by one. Welds on k itself
  // take k - 1 but never less than 1, so with k = 1 a weld on 1 stays on 1.
  const Case cases[] = {{2, {1, 2, 3}, {1, 1, 2}}, {1, {1, 2}, {1, 1}}, {3, {3, 1, 2}, {2, 1, 2}}};
  for (const Case& c : cases) {
    WeldSequence s;
    s.weld_count = static_cast<int>(c.before.size());
    s.weld_program.create(s.weld_count);
    for (int w = 1; w <= s.weld_count; ++w) s.weld_program(w) = c.before[static_cast<std::size_t>(w - 1)];
    renumber_welds_after_program_delete(s, c.k);
    for (int w = 1; w <= s.weld_count; ++w) EXPECT_EQ(s.weld_program(w), c.after[static_cast<std::size_t>(w - 1)]);
  }
}
