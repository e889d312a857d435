/*
 * Resizes every per-programme array of the weld programme, pulse and tool-step tables to a new
 * programme count. It keeps programmes 1..min(old, new) and fills the rest with a value chosen per
 * array. Each array passes through resize_programs, which creates it when it does not exist yet
 * and rebuilds it otherwise. Only the first extent follows the programme count; the trailing
 * extents come from the pulse and step tables' current capacities and are kept whole.
 */
#include "core/weld_program_table.hpp"

#include <algorithm>
#include <array>

namespace core {

namespace {

// Brings the programme extent (the first) of `a` to k, the other extents to `rest`, keeping
// programmes 1..keep; an array that does not exist is created with `value` everywhere.
template <typename T, int R>
void resize_programs(OneBased<T, R>& a, int k, int keep, const std::array<int, R - 1>& rest, const T& value) {
  std::array<int, R> extents{};
  std::array<int, R> kept{};
  extents[0] = k;
  kept[0] = keep;
  // The trailing extents act as both new size and kept size, so only the programme extent pads or
  // truncates: k = 5, keep = 3, rest = {tools, 2} gives extents {5, tools, 2} and kept {3, tools,
  // 2}.
  for (int d = 1; d < R; ++d) {
    extents[static_cast<std::size_t>(d)] = rest[static_cast<std::size_t>(d - 1)];
    kept[static_cast<std::size_t>(d)] = rest[static_cast<std::size_t>(d - 1)];
  }
  // A freshly created array holds value in every entry, including programmes below keep.
  if (!a.exists()) {
    a.create(extents, value);
    return;
  }
  a.rebuild(extents, kept, value);
}

template <typename T>
void resize_programs(OneBased<T, 1>& a, int k, int keep, const T& value) {
  if (!a.exists()) {
    a.create(k, value);
    return;
  }
  a.rebuild({k}, {keep}, value);
}

}  // namespace

void resize_weld_program_arrays(std::int32_t new_count, std::int32_t old_count, WeldProgramTable& w,
                                WeldPulseTable& pulses, ToolStepTable& steps) {
  const int k = std::max(new_count, 0);
  // keep never exceeds either count and never drops below zero: old 7, new 4 keeps 4; old 2, new 5
  // keeps 2; new -1 gives k = 0 and keep = 0.
  const int keep = std::max(0, std::min(old_count, new_count));
  const int n_pulses = std::max(pulses.max_pulses, 0);
  const int n_points = std::max(pulses.pulse_point_capacity, 0);
  const int n_steps = std::max(steps.max_tool_steps, 0);
  const int tools = programme_tool_slots;

  resize_programs(w.electrical_input, k, keep, std::int32_t{0});
  resize_programs(w.machine_number, k, keep, std::int32_t{0});
  resize_programs(w.time_unit, k, keep, std::int32_t{0});
  resize_programs<std::int32_t, 3>(w.tool_control, k, keep, {tools, 2}, 0);
  resize_programs(w.pulse_count, k, keep, std::int32_t{0});
  // pulse_point_count and conduction_angle start new programmes at their table defaults; the other
  // pulse arrays start at zero.
  resize_programs<std::int32_t, 2>(pulses.pulse_point_count, k, keep, {n_pulses}, new_pulse_point_count);
  resize_programs<float, 2>(pulses.conduction_angle, k, keep, {n_pulses}, new_pulse_conduction_angle);
  resize_programs<float, 2>(pulses.cool_time, k, keep, {n_pulses}, 0.0f);
  resize_programs<float, 2>(pulses.rms_value, k, keep, {n_pulses}, 0.0f);
  resize_programs(w.frequency, k, keep, 0.0f);
  resize_programs<float, 2>(pulses.pulse_end_time, k, keep, {n_pulses}, 0.0f);
  resize_programs<float, 4>(steps.tool_steps, k, keep, {tools, n_steps, 4}, 0.0f);
  // Here the pulse index is the last extent, after 2 and the point capacity, unlike the
  // (programme, pulse) arrays above.
  resize_programs<float, 4>(pulses.pulse_profile, k, keep, {2, n_points, n_pulses}, 0.0f);
  resize_programs(w.squeeze_time, k, keep, 0.0f);
  resize_programs(w.weld_time, k, keep, 0.0f);
  resize_programs(w.hold_time, k, keep, 0.0f);
  resize_programs(w.off_time, k, keep, 0.0f);
  resize_programs(w.idle_time, k, keep, 0.0f);
}

}  // namespace core
