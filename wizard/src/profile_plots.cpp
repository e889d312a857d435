// The step 4 previews: the polylines of the electrical and the mechanical control, their ranges and
// titles, and the drawing into the pictures of dialog 6051.
#include "wizard/profile_plots.hpp"

#include <algorithm>
#include <cmath>

#include "kit/draw2d.hpp"
#include "view/curve_graph.hpp"
#include "wizard/interpolation.hpp"
#include "wizard/wizard.hpp"

namespace wizard {

namespace {

// Element p of a one-based 1-D array, or a value-initialised T (zero for numbers) when the array
// is not allocated or p lies outside 1..extent, so missing programme data reads as zero.
template <typename T>
T at(const core::OneBased<T, 1>& a, int p) {
  return a.exists() && p >= 1 && p <= a.extent() ? a(p) : T{};
}

// The pulses of programme p that the pulse arrays hold.
int pulses_of(const core::CaseData& c, int p) {
  const core::WeldPulseTable& u = c.pulses;
  // Programme p must lie within the first extent of both pulse arrays; otherwise it has no pulses.
  if (!u.pulse_end_time.exists() || !u.cool_time.exists() || p < 1 || p > u.pulse_end_time.extent(1) ||
      p > u.cool_time.extent(1))
    return 0;
  const int n = at(c.programs.pulse_count, p);
  // The count is clamped to the pulse slots both arrays hold: a pulse_count of 7 with arrays of 5
  // slots gives 5, and a negative count gives 0.
  return std::clamp(n, 0, std::min(u.pulse_end_time.extent(2), u.cool_time.extent(2)));
}

// The cumulative end of every pulse, from the start of the weld phase; the last is the weld time.
std::vector<float> pulse_ends(const core::CaseData& c, int p) {
  const int n = pulses_of(c, p);
  std::vector<float> ends(static_cast<std::size_t>(n));
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) {
    // Each pulse adds its pulse_end_time plus its cool_time: pulses (10 + 5) and (20 + 0) give
    // ends 15 and 35, so the weld time is 35.
    sum += c.pulses.pulse_end_time(p, i) + c.pulses.cool_time(p, i);
    ends[static_cast<std::size_t>(i - 1)] = sum;
  }
  return ends;
}

// Times in cycles when the programme shows cycles; a frequency of 0.001 Hz or less counts as 50 Hz.
void convert_times(ProfilePolyline& line, int unit, float frequency) {
  if (unit == core::time_unit_cycles) {
    const float f = frequency <= 0.001f ? 50.0f : frequency;
    // Times are in ms, so 40 ms at 50 Hz becomes 40 * 50 / 1000 = 2 cycles.
    for (float& t : line.time) t = t * f / 1000.0f;
    line.time_title = "Process time [cycles]";
  } else {
    line.time_title = "Process time [ms]";
  }
}

// Time and value extremes, the value bounds widened.
void set_ranges(ProfilePolyline& line, bool symmetric) {
  // An empty line keeps its ranges as they were.
  if (line.time.empty()) return;
  const auto [t0, t1] = std::minmax_element(line.time.begin(), line.time.end());
  const auto [v0, v1] = std::minmax_element(line.value.begin(), line.value.end());
  // Ranges are taken after convert_times, so they are in the unit the axis title names.
  const std::array<float, 2> v = profile_value_range(*v0, *v1, symmetric);
  line.ranges = {*t0, *t1, v[0], v[1]};
}

// The value at time t of the electrical control, and the pulse it lies in (0: none).
struct Sample {
  float value = 0.0f;
  int pulse = 0;
};

}  // namespace

// Each bound moves 5% away from the other, and a zero bound stays zero: lo = -2 and hi = 4 give
// -2.1 and 4.2, and with symmetric set they give -4.2 and 4.2. Mirroring is done only when the
// bounds have opposite signs.
std::array<float, 2> profile_value_range(float lo, float hi, bool symmetric) {
  if (lo > 0.0f)
    lo = 0.95f * lo;
  else if (lo < 0.0f)
    lo = 1.05f * lo;
  if (hi > 0.0f)
    hi = 1.05f * hi;
  else if (hi < 0.0f)
    hi = 0.95f * hi;
  if (symmetric && lo * hi < -1.0e-5f) {
    if (std::fabs(hi) > std::fabs(lo))
      lo = -hi;
    else if (std::fabs(lo) > std::fabs(hi))
      hi = -lo;
  }
  return {lo, hi};
}

float programme_weld_time(const core::CaseData& c, int p) {
  const std::vector<float> ends = pulse_ends(c, p);
  // A programme without pulses has a weld time of 0.
  return ends.empty() ? 0.0f : ends.back();
}

ProfilePolyline electrical_profile(const core::CaseData& c, int p, int machine_kind, int active_pulse, float phase) {
  const core::WeldProgramTable& g = c.programs;
  const core::WeldPulseTable& u = c.pulses;
  const std::vector<float> ends = pulse_ends(c, p);
  const int pulses = static_cast<int>(ends.size());
  const float W = ends.empty() ? 0.0f : ends.back();
  const float S = at(g.squeeze_time, p);
  const float f = at(g.frequency, p);
  // Z is the whole cycle (weld, squeeze, hold, off and idle), and h splits it into
  // electrical_sample_count equal steps.
  const float Z = W + S + at(g.hold_time, p) + at(g.off_time, p) + at(g.idle_time, p);
  const float h = Z / static_cast<float>(electrical_sample_count);
  const float two_pi = 6.2831855f;
  const float pi = 3.1415927f;

  auto sample = [&](float t) {
    Sample s;
    // Outside the weld phase [S, S + W] the control is zero.
    if (t < S || t > S + W) return s;
    const float tau = t - S;
    // The pulse is the first whose cumulative end lies strictly after tau, so a tau exactly on an
    // end belongs to the next pulse.
    int i = 0;
    while (i < pulses && !(ends[static_cast<std::size_t>(i)] > tau)) ++i;
    // Only tau == W exactly finds no pulse and reads zero.
    if (i == pulses) return s;
    s.pulse = i + 1;
    const float start = i == 0 ? 0.0f : ends[static_cast<std::size_t>(i - 1)];
    const float tau_i = tau - start;
    // Past pulse_end_time the sample lies in the pulse's cool time and reads zero, although
    // s.pulse still names the pulse for the highlight.
    if (tau_i > u.pulse_end_time(p, s.pulse)) return s;
    float A = 0.0f;
    const int points =
        u.pulse_point_count.exists() && p <= u.pulse_point_count.extent(1) && s.pulse <= u.pulse_point_count.extent(2)
            ? u.pulse_point_count(p, s.pulse)
            : 0;
    interpolate_strided_table(s.pulse, tau_i, points, u.pulse_profile, A, u.pulse_point_capacity, g.program_count, p);
    // Only machine_kind 1 with a positive frequency draws an AC wave; any other case shows A
    // itself.
    if (machine_kind != 1 || f <= 1.0e-6f) {
      s.value = A;
      return s;
    }
    // H is a half-period in ms: 1000 / 50 * 0.5 = 10 ms at 50 Hz.
    const float H = (1000.0f / f) * 0.5f;
    const float angle =
        u.conduction_angle.exists() && p <= u.conduction_angle.extent(1) && s.pulse <= u.conduction_angle.extent(2)
            ? u.conduction_angle(p, s.pulse)
            : 100.0f;
    // B is the blocked start of each half-period. A conduction angle of 100 (also the default when
    // the table lacks it) gives B = 0; an angle of 60 at 50 Hz gives 4 ms.
    const float B = (100.0f - angle) * H / 100.0f;
    // r is the time within the current half-period, shifted by phase half-periods.
    const float r = std::fmod(phase * H + tau_i, H);
    if (B > r) return s;
    s.value = A * std::sin(two_pi * f * tau_i / 1000.0f + phase * pi);
    return s;
  };

  ProfilePolyline line;
  // kind tells draw_curve_graph which curve this is: 2 is electrical and 1 is mechanical.
  line.kind = 2;
  line.weld_time = W;
  const int n = electrical_sample_count;
  line.time.resize(static_cast<std::size_t>(n));
  line.value.resize(static_cast<std::size_t>(n));
  int first = 0, last = 0;
  float t = 0.0f;
  for (int k = 1; k <= n; ++k) {
    // The last sample is set exactly to Z so that summed steps cannot fall short of the cycle's
    // end.
    t = k == n ? Z : t + h;
    const Sample s = sample(t);
    // The first stored time is forced to 0, so the curve starts at the origin although its value
    // was sampled at h.
    line.time[static_cast<std::size_t>(k - 1)] = k == 1 ? 0.0f : t;
    line.value[static_cast<std::size_t>(k - 1)] = s.value;
    // The active pulse is highlighted only when the programme has two or more pulses.
    if (pulses < 2) continue;
    if (s.pulse > 0) {
      // The highlight opens one sample before the first sample in the active pulse (the first
      // sample itself when k is 1), so it joins the preceding part of the curve.
      if (first == 0 && s.pulse == active_pulse)
        first = k == 1 ? k : k - 1;
      else if (first > 0 && last == 0 && s.pulse != active_pulse)
        last = k - 1;
    } else if (t > S + W && first > 0 && last == 0) {
      // If the weld phase ends while the highlight is open, it closes on the first sample after
      // the weld.
      last = k;
    }
  }
  // An active pulse that no sample hit gives no highlight. One still open runs to the last sample,
  // and one with last <= first is dropped.
  if (first <= 0) {
    last = 0;
  } else {
    if (last == 0) last = n;
    if (last <= first) first = last = 0;
  }
  line.first = first;
  line.last = last;

  convert_times(line, at(g.time_unit, p), f);
  // The electrical range is symmetric because AC values swing both ways.
  set_ranges(line, true);
  const int input = at(g.electrical_input, p);
  line.value_title = input == core::electrical_input_voltage ? "Voltage [V]"
                     : input == core::electrical_input_power ? "Power [kW]"
                                                             : "Current [kA]";
  return line;
}

ProfilePolyline mechanical_profile(const core::CaseData& c, int p, int tool, int active_step) {
  const core::WeldProgramTable& g = c.programs;
  const core::ToolStepTable& ts = c.tool_steps;
  int steps = 0;
  if (g.tool_control.exists() && p >= 1 && p <= g.tool_control.extent(1) && tool >= 1 &&
      tool <= g.tool_control.extent(2))
    steps = g.tool_control(p, tool, core::tool_control_step_count);
  const bool table = ts.tool_steps.exists() && p <= ts.tool_steps.extent(1) && tool <= ts.tool_steps.extent(2);
  // Without a step table that covers p and tool, the count drops to 0.
  steps = std::clamp(steps, 0, table ? ts.tool_steps.extent(3) : 0);
  auto step_value = [&](int s, int v) { return ts.tool_steps(p, tool, s, v); };

  const float W = programme_weld_time(c, p);
  const float S = at(g.squeeze_time, p), hold = at(g.hold_time, p);
  // E is the end of the hold, where the control curve is cut off. Z is the whole cycle.
  const float E = S + hold + W;
  const float Z = at(g.off_time, p) + S + hold + at(g.idle_time, p) + W;

  ProfilePolyline line;
  line.kind = 1;
  line.weld_time = W;
  // The first point is (0, 0), each step adds a ramp-end and a hold-end point, and three points
  // close the curve.
  const int n = 2 * steps + 4;
  line.time.assign(static_cast<std::size_t>(n), 0.0f);
  line.value.assign(static_cast<std::size_t>(n), 0.0f);
  auto T = [&](int i) -> float& { return line.time[static_cast<std::size_t>(i - 1)]; };
  auto V = [&](int i) -> float& { return line.value[static_cast<std::size_t>(i - 1)]; };
  for (int s = 1; s <= steps; ++s) {
    const float a = step_value(s, core::tool_step::slope_time);
    const float d = step_value(s, core::tool_step::step_duration);
    const float v = step_value(s, core::tool_step::step_target);
    // Each step starts where the previous one ended; step 1 starts at T(1) = 0.
    const float before = T(2 * s - 1);
    float u = before + a;
    if (u > E) {
      // A ramp that passes E is cut there by linear interpolation: before 100, slope 50 and E 120
      // give m = 0.4, 40% of the way from the previous value to v. A ramp shorter than 1e-4 jumps
      // straight to v.
      const float m = u - before < 1.0e-4f ? 1.0f : (E - before) / (u - before);
      T(2 * s) = E;
      V(2 * s) = (1.0f - m) * V(2 * s - 1) + m * v;
      u = E;
    } else {
      T(2 * s) = u;
      V(2 * s) = v;
    }
    const float e = u + d;
    if (e > E) {
      // When the ramp was already cut, u == E gives w = 0, so the value stays V(2s). Every later
      // step also piles up at E.
      const float w = e - u < 1.0e-4f ? 1.0f : (E - u) / (e - u);
      T(2 * s + 1) = E;
      V(2 * s + 1) = V(2 * s) * (1.0f - w) + v * w;
    } else {
      T(2 * s + 1) = e;
      V(2 * s + 1) = v;
    }
  }
  // The closing points hold the last value until E, drop vertically to zero at E, and stay at zero
  // until Z.
  T(2 * steps + 2) = E;
  V(2 * steps + 2) = V(2 * steps + 1);
  T(2 * steps + 3) = E;
  V(2 * steps + 3) = 0.0f;
  T(2 * steps + 4) = Z;
  V(2 * steps + 4) = 0.0f;
  // The highlight runs from the active step's ramp start to its hold end: step 2 covers points 3
  // to 5.
  if (steps >= 2) {
    line.first = 2 * active_step - 1;
    line.last = 2 * active_step + 1;
  }

  convert_times(line, at(g.time_unit, p), at(g.frequency, p));
  set_ranges(line, false);

  // The value title from the steps' control modes, rounded half away from zero.
  auto mode = [&](int s) { return static_cast<int>(std::lround(step_value(s, core::tool_step::control_mode))); };
  line.value_title = "Unknown";
  if (steps >= 1) {
    const int m1 = mode(1);
    // The title is named only when step 1 is force or velocity. Mixing the two gives the combined
    // title, and any other mode in a later step gives "Unknown".
    if (m1 == core::control_mode_force || m1 == core::control_mode_velocity) {
      line.value_title = m1 == core::control_mode_force ? "Force [kN]" : "Velocity [mm/s]";
      for (int s = 2; s <= steps; ++s) {
        const int m = mode(s);
        if (m == m1) continue;
        if (m == core::control_mode_force || m == core::control_mode_velocity) {
          line.value_title = "Force [kN] / Velocity [mm/s]";
        } else {
          line.value_title = "Unknown";
          break;
        }
      }
    }
  }
  return line;
}

// An empty or inverted axis (hi <= lo, or NaN) gets a drawable span: 0 becomes [0, 1] and a flat
// value of 3 becomes [2, 4]. Pairs 0/1 are time and 2/3 are value.
std::array<float, 4> drawable_ranges(const std::array<float, 4>& r) {
  std::array<float, 4> out = r;
  for (int a : {0, 2}) {
    float& lo = out[static_cast<std::size_t>(a)];
    float& hi = out[static_cast<std::size_t>(a + 1)];
    if (!(hi > lo)) {
      const float v = lo;
      if (v == 0.0f) {
        lo = 0.0f;
        hi = 1.0f;
      } else {
        lo = v - 1.0f;
        hi = v + 1.0f;
      }
    }
  }
  return out;
}

void draw_profile(int field, const ProfilePolyline* line) {
  kit::select_target(kit::Target{kit::Target::picture, field, step_4_dialog});
  kit::set_area(0.0, 0.0, 1.0, 1.0);
  // The picture is cleared before the null check, so a null line leaves it blank.
  kit::clear_area();
  if (!line) return;
  const std::array<float, 4> r = drawable_ranges(line->ranges);
  // The ranges are reordered as time min, value min, time max, value max.
  view::draw_curve_graph(line->time_title, line->value_title, line->time, line->value,
                         static_cast<int>(line->time.size()), {r[0], r[2], r[1], r[3]}, line->kind, line->first,
                         line->last);
}

void plot_electrical_profile(core::CaseData& c, int machine_kind, int active_pulse) {
  const int p = c.programs.active_program;
  const ProfilePolyline line = electrical_profile(c, p, machine_kind, active_pulse, c.simulation.ac_phase_shift);
  // Plotting also writes the computed weld time back into the active programme.
  if (c.programs.weld_time.exists() && p >= 1 && p <= c.programs.weld_time.extent())
    c.programs.weld_time(p) = line.weld_time;
  draw_profile(electrical_preview_field, &line);
}

void plot_mechanical_profile(const core::CaseData& c, int active_tool, int active_step) {
  // Mechanical control is held for tools 1 to 9 only.
  if (c.tool_count < 1 || active_tool < 1 || active_tool > core::programme_tool_slots) {
    draw_profile(mechanical_preview_field, nullptr);
    return;
  }
  const ProfilePolyline line = mechanical_profile(c, c.programs.active_program, active_tool, active_step);
  draw_profile(mechanical_preview_field, &line);
}

}  // namespace wizard
