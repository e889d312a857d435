// The previews of step 4 as polylines (the builders draw nothing), the ranges and titles they get,
// and what the drawer leaves in the pictures of dialog 6051 on the headless kit.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "casefiles/case_defaults.hpp"
#include "kit/gfx_types.hpp"
#include "kit/headless_gfx.hpp"
#include "wizard/profile_plots.hpp"
#include "wizard_harness.hpp"

namespace {

struct Pulse {
  float end, cool;
  std::array<std::array<float, 2>, 4> points;  // (time, level)
};

// One programme in milliseconds at 50 Hz with the given phase times and pulses.
core::CaseData programme(float squeeze, float hold, float off, float idle, const std::vector<Pulse>& pulses) {
  core::CaseData c;
  casefiles::init_new_case(c, casefiles::NewCaseSettings{});
  core::WeldProgramTable& g = c.programs;
  g.squeeze_time(1) = squeeze;
  g.hold_time(1) = hold;
  g.off_time(1) = off;
  g.idle_time(1) = idle;
  g.time_unit(1) = core::time_unit_milliseconds;
  g.frequency(1) = 50.0f;
  g.electrical_input(1) = core::electrical_input_current;
  const int n = static_cast<int>(pulses.size());
  g.pulse_count(1) = n;
  c.pulses.max_pulses = std::max(n, 1);
  core::resize_pulse_arrays(std::max(n, 1), 1, c.pulses);
  for (int k = 1; k <= n; ++k) {
    const Pulse& p = pulses[static_cast<std::size_t>(k - 1)];
    c.pulses.pulse_end_time(1, k) = p.end;
    c.pulses.cool_time(1, k) = p.cool;
    c.pulses.conduction_angle(1, k) = 100.0f;
    for (int j = 1; j <= 4; ++j) {
      c.pulses.pulse_profile(1, core::pulse_profile_time, j, k) = p.points[static_cast<std::size_t>(j - 1)][0];
      c.pulses.pulse_profile(1, core::pulse_profile_value, j, k) = p.points[static_cast<std::size_t>(j - 1)][1];
    }
  }
  return c;
}

// A flat pulse of `level` lasting `end` ms.
Pulse flat(float end, float cool, float level) {
  return {end, cool, {{{0, level}, {0, level}, {end, level}, {end, level}}}};
}

float sample(const wizard::ProfilePolyline& l, int k) { return l.value[static_cast<std::size_t>(k - 1)]; }

TEST(ProfilePlots, ElectricalSamplesOverTheWholeProcess) {
  // Squeeze 40, one pulse of 60 ms on and 20 ms cool, hold 50: Z = 170 ms.
  core::CaseData c = programme(40, 50, 0, 0, {{60, 20, {{{0, 0}, {10, 8}, {50, 8}, {60, 0}}}}});
  const wizard::ProfilePolyline l = wizard::electrical_profile(c, 1, 2, 1, 0.0f);
  ASSERT_EQ(l.time.size(), 2000u);
  EXPECT_EQ(l.weld_time, 80.0f);
  EXPECT_EQ(l.time.front(), 0.0f);
  EXPECT_EQ(l.time.back(), 170.0f);
  EXPECT_EQ(l.kind, 2);
  EXPECT_EQ(l.first, 0);  // one pulse: no highlight
  EXPECT_EQ(l.last, 0);
  float running = 0.0f;
  for (int k = 1; k <= 2000; ++k) {
    running += 170.0f / 2000.0f;
    const float t = k == 2000 ? 170.0f : running;
    if (k > 1) {
      ASSERT_EQ(l.time[static_cast<std::size_t>(k - 1)], t) << k;
    }
    const float v = sample(l, k);
    if (t < 40.0f || t > 100.0f) {
      EXPECT_EQ(v, 0.0f) << t;
    } else if (t >= 50.0f && t <= 90.0f) {
      EXPECT_EQ(v, 8.0f) << t;
    } else if (t < 50.0f) {
      EXPECT_NEAR(v, (t - 40.0f) * 0.8f, 1e-4f) << t;
    }
  }
  EXPECT_EQ(l.ranges, (std::array<float, 4>{0.0f, 170.0f, 0.0f, 1.05f * 8.0f}));
  EXPECT_EQ(l.time_title, "Process time [ms]");
  EXPECT_EQ(l.value_title, "Current [kA]");

  // Storing the weld time is the plot routine's part.
  c.programs.weld_time(1) = 0.0f;
  wizard_test::Harness h("kalven_profile_weld_time");
  wizard::plot_electrical_profile(c, 2, 1);
  EXPECT_EQ(c.programs.weld_time(1), 80.0f);
}

TEST(ProfilePlots, ElectricalEndsOfTheWeldPhaseAndTheActivePulse) {
  // Z = 2000 ms, so sample k lies at k ms exactly.
  core::CaseData one = programme(0, 1900, 0, 0, {flat(100, 0, 5)});
  const wizard::ProfilePolyline a = wizard::electrical_profile(one, 1, 2, 1, 0.0f);
  EXPECT_EQ(sample(a, 99), 5.0f);
  EXPECT_EQ(sample(a, 100), 0.0f);  // tau = W lies in no pulse
  EXPECT_EQ(sample(a, 1), 5.0f);    // point 1 at time 0 shows the value at Z / 2000

  // Two pulses of 100 ms: the stretch of the active pulse from the sample before it to the first
  // sample after it (after the weld phase for the last pulse).
  core::CaseData two = programme(0, 1800, 0, 0, {flat(100, 0, 5), flat(100, 0, 7)});
  struct Case {
    int active, first, last;
  };
  for (const Case& c : {Case{1, 1, 99}, Case{2, 99, 201}, Case{3, 0, 0}, Case{0, 0, 0}}) {
    const wizard::ProfilePolyline l = wizard::electrical_profile(two, 1, 2, c.active, 0.0f);
    EXPECT_EQ(l.first, c.first) << c.active;
    EXPECT_EQ(l.last, c.last) << c.active;
  }
  EXPECT_EQ(sample(wizard::electrical_profile(two, 1, 2, 1, 0.0f), 150), 7.0f);
}

TEST(ProfilePlots, AlternatingCurrent) {
  // 50 Hz, a half period of 10 ms; sample k at k ms inside one pulse of 1000 ms at level 10.
  const float two_pi = 6.2831855f;
  for (float angle : {100.0f, 50.0f}) {
    core::CaseData c = programme(0, 1000, 0, 0, {flat(1000, 0, 10)});
    c.pulses.conduction_angle(1, 1) = angle;
    const wizard::ProfilePolyline l = wizard::electrical_profile(c, 1, 1, 1, 0.0f);
    for (int k = 1; k < 1000; ++k) {
      const float t = static_cast<float>(k);
      const bool blocked = angle < 100.0f && std::fmod(t, 10.0f) < 5.0f;
      const float s = std::sin(two_pi * 50.0f * t / 1000.0f);
      if (blocked) {
        ASSERT_EQ(sample(l, k), 0.0f) << angle << " " << k;
      } else {
        // The sine may differ by one unit in the last place between libraries.
        ASSERT_NEAR(sample(l, k), 10.0f * s, 10.0f * FLT_EPSILON) << angle << " " << k;
      }
    }
    EXPECT_NEAR(sample(l, 5), 10.0f, 1e-4f);
    EXPECT_EQ(l.ranges[2], -l.ranges[3]) << angle;  // symmetric about zero
    EXPECT_NEAR(l.ranges[3], 10.5f, 1e-3f);
  }
  // A machine at frequency 0 gives the pulse profile itself; so does a direct-current machine.
  core::CaseData c = programme(0, 1000, 0, 0, {flat(1000, 0, 10)});
  c.programs.frequency(1) = 0.0f;
  EXPECT_EQ(sample(wizard::electrical_profile(c, 1, 1, 1, 0.0f), 7), 10.0f);
}

TEST(ProfilePlots, CyclesWithoutAFrequencyUseFiftyHertz) {
  core::CaseData c = programme(40, 50, 0, 0, {flat(60, 20, 8)});
  c.programs.time_unit(1) = core::time_unit_cycles;
  c.programs.frequency(1) = 0.0f;
  const wizard::ProfilePolyline l = wizard::electrical_profile(c, 1, 2, 1, 0.0f);
  EXPECT_EQ(l.time.back(), 170.0f * 50.0f / 1000.0f);
  EXPECT_EQ(l.time_title, "Process time [cycles]");
  c.programs.frequency(1) = 60.0f;
  c.programs.electrical_input(1) = core::electrical_input_power;
  const wizard::ProfilePolyline m = wizard::mechanical_profile(c, 1, 1, 1);
  EXPECT_EQ(m.time.back(), 170.0f * 60.0f / 1000.0f);
  EXPECT_EQ(wizard::electrical_profile(c, 1, 2, 1, 0.0f).value_title, "Power [kW]");
}

TEST(ProfilePlots, ValueRangesAndDegenerateRanges) {
  struct Case {
    float lo, hi;
    bool symmetric;
    float want_lo, want_hi;
  };
  const std::vector<Case> cases = {
      {2.0f, 8.0f, true, 0.95f * 2.0f, 1.05f * 8.0f},      // above zero
      {-8.0f, -2.0f, true, 1.05f * -8.0f, 0.95f * -2.0f},  // below zero
      {0.0f, 0.0f, true, 0.0f, 0.0f},
      {-5.0f, 10.0f, true, -10.5f, 10.5f},
      {-10.0f, 5.0f, true, -10.5f, 10.5f},
      {-5.0f, 10.0f, false, 1.05f * -5.0f, 10.5f},
      {-1.0e-3f, 1.0e-3f, true, 1.05f * -1.0e-3f, 1.05f * 1.0e-3f},  // crosses zero by too little
  };
  for (const Case& c : cases) {
    const std::array<float, 2> r = wizard::profile_value_range(c.lo, c.hi, c.symmetric);
    EXPECT_EQ(r[0], c.want_lo) << c.lo << " " << c.hi;
    EXPECT_EQ(r[1], c.want_hi) << c.lo << " " << c.hi;
  }
  EXPECT_EQ(wizard::drawable_ranges({5, 5, 0, 0}), (std::array<float, 4>{4, 6, 0, 1}));
  EXPECT_EQ(wizard::drawable_ranges({0, 2, -3, -3}), (std::array<float, 4>{0, 2, -4, -2}));
}

// Programme 1 with squeeze 40, one pulse of 60 + 20 ms, hold 50 (E = 170), off 10 and idle 20
// (Z = 200); tool 1 with the given steps (mode, slope, duration, set point).
core::CaseData tool_programme(const std::vector<std::array<float, 4>>& steps) {
  core::CaseData c = programme(40, 50, 10, 20, {flat(60, 20, 8)});
  const int n = static_cast<int>(steps.size());
  c.tool_count = 1;
  c.tool_mechanical_action(1) = core::tool_moving;
  c.programs.tool_control(1, 1, core::tool_control_step_count) = n;
  core::resize_tool_step_table(std::max(n, 1), c.tool_steps.max_tool_steps, 1, c.tool_steps);
  c.tool_steps.max_tool_steps = std::max(n, 1);
  for (int s = 1; s <= n; ++s)
    for (int v = 1; v <= 4; ++v)
      c.tool_steps.tool_steps(1, 1, s, v) = steps[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(v - 1)];
  return c;
}

using Points = std::vector<std::array<float, 2>>;
Points points_of(const wizard::ProfilePolyline& l) {
  Points p;
  for (std::size_t i = 0; i < l.time.size(); ++i) p.push_back({l.time[i], l.value[i]});
  return p;
}

TEST(ProfilePlots, MechanicalStepsAreCutAtTheEndOfTheHoldTime) {
  // Step 2's slope reaches beyond E = 170 and is cut halfway; step 3 begins at E with a slope too
  // short to keep, so it jumps to its set point.
  const core::CaseData c = tool_programme({{1, 20, 100, 3}, {1, 100, 30, 5}, {1, 5e-5f, 0, 6}});
  const wizard::ProfilePolyline l = wizard::mechanical_profile(c, 1, 1, 2);
  EXPECT_EQ(points_of(l),
            (Points{{0, 0}, {20, 3}, {120, 3}, {170, 4}, {170, 4}, {170, 6}, {170, 6}, {170, 6}, {170, 0}, {200, 0}}));
  EXPECT_EQ(l.kind, 1);
  EXPECT_EQ(l.first, 3);
  EXPECT_EQ(l.last, 5);
  EXPECT_EQ(l.ranges, (std::array<float, 4>{0, 200, 0, 1.05f * 6}));
  EXPECT_EQ(l.value_title, "Force [kN]");

  // One step: no highlight. No steps: the four closing points.
  EXPECT_EQ(wizard::mechanical_profile(tool_programme({{1, 20, 100, 3}}), 1, 1, 1).first, 0);
  EXPECT_EQ(points_of(wizard::mechanical_profile(tool_programme({}), 1, 1, 1)),
            (Points{{0, 0}, {170, 0}, {170, 0}, {200, 0}}));
}

TEST(ProfilePlots, MechanicalValueTitle) {
  struct Case {
    std::vector<float> modes;
    const char* title;
  };
  const std::vector<Case> cases = {
      {{1, 1}, "Force [kN]"},
      {{2, 2}, "Velocity [mm/s]"},
      {{1, 2, 1}, "Force [kN] / Velocity [mm/s]"},
      {{2, 1.5f}, "Velocity [mm/s]"},  // 1.5 rounds to 2
      {{1, 1.4f}, "Force [kN]"},
      {{1, 2, 3}, "Unknown"},
      {{1, 3, 2}, "Unknown"},
      {{0, 1}, "Unknown"},
      {{}, "Unknown"},
  };
  for (const Case& k : cases) {
    std::vector<std::array<float, 4>> steps;
    for (float m : k.modes) steps.push_back({m, 10, 10, 2});
    EXPECT_EQ(wizard::mechanical_profile(tool_programme(steps), 1, 1, 1).value_title, k.title) << k.modes.size();
  }
}

// Colours of the polylines drawn in a picture of dialog 6051, curve lines only (the axes are black).
std::vector<std::uint32_t> curve_colours(int field) {
  std::vector<std::uint32_t> colours;
  for (const kit::Item2d* i :
       kit::headless::items_of(kit::Target{kit::Target::picture, field, 6051}, kit::ItemKind::polyline))
    if (i->colour != 0) colours.push_back(i->colour);
  return colours;
}

TEST(ProfilePlots, DrawnIntoTheDialogsPictures) {
  wizard_test::Harness h("kalven_profile_draw");
  core::CaseData c = tool_programme({{1, 20, 50, 3}, {2, 20, 40, 5}, {1, 10, 20, 4}});
  c.pulses.max_pulses = 3;
  core::resize_pulse_arrays(3, 1, c.pulses);
  c.programs.pulse_count(1) = 3;
  wizard::plot_mechanical_profile(c, 1, 2);
  wizard::plot_electrical_profile(c, 2, 2);
  // The curve, the highlighted stretch, the rest of the curve.
  EXPECT_EQ(curve_colours(6205), (std::vector<std::uint32_t>{12517376, 16776960, 12517376}));
  EXPECT_EQ(curve_colours(6206), (std::vector<std::uint32_t>{191, 12517567, 191}));
  const auto texts = kit::headless::texts_drawn(kit::Target{kit::Target::picture, 6205, 6051});
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Force [kN] / Velocity [mm/s]"), texts.end());

  // No moving tool: the upper picture is cleared and nothing else is drawn.
  wizard::plot_mechanical_profile(c, 0, 1);
  const auto items = kit::headless::items_of(kit::Target{kit::Target::picture, 6205, 6051});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->kind, kit::ItemKind::clear);

  // A programme of zeros draws on the widened ranges.
  core::CaseData zero = programme(0, 0, 0, 0, {});
  wizard::plot_electrical_profile(zero, 2, 1);
  EXPECT_EQ(zero.programs.weld_time(1), 0.0f);
  EXPECT_EQ(curve_colours(6206), (std::vector<std::uint32_t>{191}));
  for (const kit::Item2d* i : kit::headless::items_of(kit::Target{kit::Target::picture, 6206, 6051}))
    for (double v : i->x) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
