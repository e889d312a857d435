// Step 4, dialog 6051: the weld programmes with their pulses and mechanical steps. The fill and the
// read-back of the whole dialog, each field's event, the programme list, and the controller's
// sequences of operations for the dialog's actions.
#include "wizard/weld_programs.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "steps.hpp"
#include "wizard/interpolation.hpp"
#include "wizard/profile_plots.hpp"

namespace wizard {

// The programme frequency is used if it is above 0.001, then the preferred one, then 50. For
// example, (0, 60) gives 60 and (0, 0) gives 50. The result is therefore always above 0.001, so
// stored_time never divides by zero when called with it.
float conversion_frequency(float programme_frequency, float preferred_frequency) {
  if (programme_frequency > 0.001f) return programme_frequency;
  return preferred_frequency > 0.001f ? preferred_frequency : 50.0f;
}

// Cycles only: for example, 40 stored at 50 Hz shows as 2. Any other unit shows the stored value
// unchanged.
float shown_time(float stored, int time_unit, float f) {
  return time_unit == core::time_unit_cycles ? stored * f / 1000.0f : stored;
}

// The inverse of shown_time: for example, 2 cycles at 50 Hz stores 40.
float stored_time(float shown, int time_unit, float f) {
  return time_unit == core::time_unit_cycles ? shown * 1000.0f / f : shown;
}

const char* time_unit_text(int time_unit) { return time_unit == core::time_unit_cycles ? "cycles" : "ms"; }

// Current and every other kind show as kA.
const char* input_unit_text(int input_kind) {
  if (input_kind == core::electrical_input_voltage) return "V";
  if (input_kind == core::electrical_input_power) return "kW";
  return "kA";
}

std::string mechanical_group_caption(int moving_tools) {
  if (moving_tools <= 0) return "Mechanical control (no moving tools)";
  if (moving_tools == 1) return "Mechanical control (1 moving tool)";
  return "Mechanical control (" + std::to_string(moving_tools) + " moving tools)";
}

// Returns -1 when k is outside 1..count or the type list is missing or too short. is_ac treats -1
// as no machine.
int machine_type(const formats::MachineTable& m, int k) {
  if (k < 1 || k > m.count || !m.types.exists() || k > m.types.extent()) return -1;
  return m.types(k);
}

namespace {

using core::CaseData;

// One handle to the step 4 dialog, shared by every fill, read and event below.
const kit::DialogRef dlg{step_4_dialog};

constexpr int machine_dc = 0;
constexpr int machine_cd = 2;
// Every known type other than DC (0) and capacitor discharge (2) counts as AC; -1 does not.
bool is_ac(int type) { return type >= 0 && type != machine_dc && type != machine_cd; }

// The fields of the mechanical control, disabled without a moving tool.
constexpr int mechanical_fields[] = {6335, 6336, 6337, 6329, 6330, 6342, 6343, 6344};

// A default-constructed T, such as 0 or an empty string, when the array is missing or p is out of
// range. This lets callers read without their own guards.
template <typename T>
T at(const core::OneBased<T, 1>& a, int p) {
  return a.exists() && p >= 1 && p <= a.extent() ? a(p) : T{};
}

// Step 4 of one call: the case, the active programme and what the unit rules need.
struct Step {
  WizardContext& ctx;
  CaseData& c;
  // The active programme, raised to 1 when it is 0 or negative.
  int p;

  explicit Step(WizardContext& x) : ctx(x), c(x.case_data), p(std::max(x.case_data.programs.active_program, 1)) {}

  // Guards every write to the programme arrays that follows. Only pulse_count and time_unit are
  // checked against p.
  bool programme_ok() const {
    const core::WeldProgramTable& g = c.programs;
    return p <= g.program_count && g.pulse_count.exists() && p <= g.pulse_count.extent() && g.time_unit.exists() &&
           p <= g.time_unit.extent();
  }
  int unit() const { return at(c.programs.time_unit, p); }
  float f() const { return conversion_frequency(at(c.programs.frequency, p), ctx.preferences.frequency); }
  float show(float stored) const { return shown_time(stored, unit(), f()); }
  float store(float shown) const { return stored_time(shown, unit(), f()); }
  // A time field read back into `target` by the unit rules; an empty field leaves it.
  void read_time(int field, float& target) const {
    if (auto v = dlg.get_real(field)) target = store(static_cast<float>(*v));
  }

  int pulses() const { return at(c.programs.pulse_count, p); }
  // Pulse q of the programme as the pulse arrays hold it.
  bool pulse_ok(int q) const {
    const core::WeldPulseTable& u = c.pulses;
    // Point 4 is the highest point index used, hence at least four points.
    return q >= 1 && u.pulse_profile.exists() && p <= u.pulse_profile.extent(1) && u.pulse_profile.extent(3) >= 4 &&
           q <= u.pulse_profile.extent(4) && u.cool_time.exists() && q <= u.cool_time.extent(2);
  }
  float& point_time(int j, int q) { return c.pulses.pulse_profile(p, core::pulse_profile_time, j, q); }
  float& level(int j, int q) { return c.pulses.pulse_profile(p, core::pulse_profile_value, j, q); }

  int tool() const { return ctx.state.active_tool; }
  int step() const { return c.tool_steps.active_step; }
  bool tool_ok(int t) const {
    return t >= 1 && t <= core::programme_tool_slots && c.programs.tool_control.exists() &&
           p <= c.programs.tool_control.extent(1);
  }
  int step_count(int t) const { return tool_ok(t) ? c.programs.tool_control(p, t, core::tool_control_step_count) : 0; }
  bool step_ok(int t, int s) const {
    const auto& a = c.tool_steps.tool_steps;
    return tool_ok(t) && s >= 1 && a.exists() && p <= a.extent(1) && s <= a.extent(3);
  }
  float& step_value(int t, int s, int v) { return c.tool_steps.tool_steps(p, t, s, v); }

  const formats::MachineTable& machines() const { return ctx.machines; }
  int machine() const { return at(c.programs.machine_number, p); }
  int rows_of(int k) const { return at(machines().row_counts, k); }
  // The preferred frequency, 50 Hz when it is 0.001 Hz or less.
  float preferred() const { return conversion_frequency(0.0f, ctx.preferences.frequency); }
};

// A missing label becomes an empty string, so the list keeps one entry per machine.
std::vector<std::string> machine_labels(const formats::MachineTable& m) {
  std::vector<std::string> labels;
  for (int i = 1; i <= m.count; ++i) labels.push_back(at(m.labels, i));
  return labels;
}

void show_units(int unit) {
  for (int f : {6080, 6215, 6339}) dlg.put_string(f, time_unit_text(unit));
}

void show_control_mode(int mode) {
  dlg.put_string(6340, mode == core::control_mode_velocity ? "Velocity:" : "Force:");
  dlg.put_string(6341, mode == core::control_mode_velocity ? "mm/s" : "kN");
}

void show_mixed_captions(int mixed) {
  dlg.put_string(6335, mixed == 1 ? "Force control (active tool step)" : "Force control (active tool)");
  dlg.put_string(6336, mixed == 1 ? "Velocity control (active tool step)" : "Velocity control (active tool)");
}

void refuse_cd_machine() { kit::message_box(kit::bb_ok, kit::bi_exclamation, cd_machine_text, cd_machine_title); }

// The time fields of pulse q: up-slope, weld and down-slope as durations between the points, and
// the cool time.
void show_pulse_times(Step& st, int q) {
  // 6219 shows point 2's time itself; the next two show gaps. For example, points at 0, 5, 25 and
  // 30 show up-slope 5, weld 20 and down-slope 5.
  if (!st.pulse_ok(q)) return;
  dlg.put_real(6219, st.show(st.point_time(2, q)));
  dlg.put_real(6220, st.show(st.point_time(3, q) - st.point_time(2, q)));
  dlg.put_real(6221, st.show(st.point_time(4, q) - st.point_time(3, q)));
  dlg.put_real(6222, st.show(st.c.pulses.cool_time(st.p, q)));
}

void show_process_times(Step& st) {
  const core::WeldProgramTable& g = st.c.programs;
  dlg.put_real(6104, st.show(at(g.squeeze_time, st.p)));
  dlg.put_real(6100, st.show(at(g.weld_time, st.p)));
  dlg.put_real(6105, st.show(at(g.hold_time, st.p)));
  dlg.put_real(6106, st.show(at(g.off_time, st.p)));
  dlg.put_real(6107, st.show(at(g.idle_time, st.p)));
}

// Levels of pulse k at `peak` between points 2 and 3, 0 at points 1 and 4.
void set_pulse_levels(Step& st, int k, float peak) {
  if (!st.pulse_ok(k)) return;
  st.level(1, k) = 0.0f;
  st.level(2, k) = peak;
  st.level(3, k) = peak;
  st.level(4, k) = 0.0f;
}

// The conduction angle of pulse k on the programme's AC machine; a machine without rows leaves it.
void look_up_angle(Step& st, int k) {
  // Skips the lookup when the angle table lacks a column for pulse k.
  if (!st.pulse_ok(k) || !st.c.pulses.conduction_angle.exists() || k > st.c.pulses.conduction_angle.extent(2)) return;
  const int m = st.machine();
  interpolate_table(st.machines(), m, st.c.pulses.rms_value(st.p, k), st.rows_of(m),
                    st.c.pulses.conduction_angle(st.p, k));
}

// Keeps the current flowing into the next pulse when pulse q has neither down-slope nor cool time.
bool carry_level(Step& st, int q) {
  // The last pulse never carries. When carrying, point 4 of q and point 1 of q+1 take q's point 3
  // level. The return value tells callers whether that happened.
  if (q >= st.pulses() || !st.pulse_ok(q + 1)) return false;
  const float down = st.point_time(4, q) - st.point_time(3, q);
  if (!(down < 0.001f) || !(st.c.pulses.cool_time(st.p, q) < 0.001f)) return false;
  st.level(4, q) = st.level(3, q);
  st.level(1, q + 1) = st.level(4, q);
  return true;
}

// Every pulse's levels from its RMS value, as the machine of the programme turns it into current: its
// peak on an AC machine, the value itself otherwise (a capacitor-discharge machine has no AC waveform).
// A pulse without down-slope and cool time runs on into the next one at its level.
void levels_from_rms(Step& st, int type) {
  const core::WeldPulseTable& u = st.c.pulses;
  // The pulse loop is bound by the programme's count and by both array extents.
  const int pulses = std::min({st.pulses(), u.conduction_angle.exists() ? u.conduction_angle.extent(2) : 0,
                               u.rms_value.exists() ? u.rms_value.extent(2) : 0});
  for (int k = 1; k <= pulses; ++k) {
    const float rms = u.rms_value(st.p, k);
    set_pulse_levels(st, k, is_ac(type) ? ac_peak(rms, u.conduction_angle(st.p, k)) : rms);
  }
  // Carries run after every pulse's levels are set; otherwise set_pulse_levels on pulse k+1 would
  // zero the point 1 level carried into it.
  for (int k = 1; k < pulses; ++k) carry_level(st, k);
}

// ---- Fill and read-back ----------------------------------------------------------------------------

void fill(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  core::WeldProgramTable& g = c.programs;
  core::WeldPulseTable& u = c.pulses;
  // The count and the active programme are shown even when the programme fails its checks.
  dlg.put_integer(6099, g.program_count);
  dlg.put_integer(6097, st.p);
  if (!st.programme_ok()) return;
  const std::vector<std::string> labels = machine_labels(st.machines());
  dlg.put_list(6231, labels, st.machine());

  const int unit = st.unit();
  // Any other stored unit leaves the unit radio and labels as they were.
  if (unit == core::time_unit_milliseconds || unit == core::time_unit_cycles) {
    dlg.put_radio(unit == core::time_unit_cycles ? 6209 : 6208);
    show_units(unit);
  }

  const int type = machine_type(st.machines(), st.machine());
  const int pulses = std::min(st.pulses(), u.conduction_angle.exists() ? u.conduction_angle.extent(2) : 0);
  // DC gives every pulse a full conduction angle of 100 and machine kind 2. Capacitor discharge
  // shows the refusal box but still sets kind 2. AC sets kind 1, fills a frequency at or below
  // 0.001 with the preferred one, enables the frequency field and looks up each angle before the
  // levels use them.
  if (type == machine_dc) {
    c.simulation.machine_kind = 2;
    for (int k = 1; k <= pulses; ++k) u.conduction_angle(st.p, k) = 100.0f;
  } else if (type == machine_cd) {
    refuse_cd_machine();
    c.simulation.machine_kind = 2;
  } else if (is_ac(type)) {
    c.simulation.machine_kind = 1;
    if (g.frequency(st.p) < 0.001f) g.frequency(st.p) = st.preferred();
    dlg.set_field_state(6103, kit::fs_enabled);
    for (int k = 1; k <= pulses; ++k) look_up_angle(st, k);
  }
  // The profile follows the RMS values shown, whatever levels the case came with.
  if (type >= 0) levels_from_rms(st, type);
  dlg.put_real(6103, at(g.frequency, st.p));
  show_process_times(st);

  const int input = at(g.electrical_input, st.p);
  if (input == core::electrical_input_voltage || input == core::electrical_input_current ||
      input == core::electrical_input_power) {
    // Choice positions 1, 2 and 3 stand for voltage, current and power, and read_back maps them
    // back the same way.
    dlg.put_choice(6102, input == core::electrical_input_voltage ? 1 : input == core::electrical_input_current ? 2 : 3);
    dlg.put_string(6217, input_unit_text(input));
  }
  dlg.put_integer(6094, st.pulses());
  const int q = u.active_pulse;
  dlg.put_integer(6207, q);
  if (st.pulse_ok(q)) {
    show_pulse_times(st, q);
    dlg.put_real(6223, u.rms_value(st.p, q));
    dlg.put_real(6224, u.conduction_angle(st.p, q));
  }

  // The active tool must be a moving tool of the case; the first moving tool otherwise. Tools above
  // the nine that the mechanical control holds count as none.
  WizardState& s = ctx.state;
  const int entry = s.active_tool;
  const int tools = std::min(c.tool_count, core::case_tool_slots);
  auto moving = [&](int t) {
    return t >= 1 && t <= tools && c.tool_mechanical_action.exists() && t <= c.tool_mechanical_action.extent() &&
           c.tool_mechanical_action(t) == core::tool_moving;
  };
  // For example, with tool 1 fixed and tools 2 and 3 moving, an active tool of 1 becomes 2 and the
  // moving count becomes 2. Tools above the slots are never counted.
  if (s.active_tool > c.tool_count || (s.active_tool >= 1 && !moving(s.active_tool))) s.active_tool = 0;
  s.moving_tool_count = 0;
  for (int t = 1; t <= tools; ++t) {
    if (!moving(t)) continue;
    ++s.moving_tool_count;
    if (s.active_tool == 0) s.active_tool = t;
  }
  // A different tool starts again at its first step.
  if (s.active_tool != entry) c.tool_steps.active_step = 1;

  dlg.put_string(6324, mechanical_group_caption(s.moving_tool_count));
  // Field 6326 is usable only with at least two moving tools.
  dlg.set_field_state(6326, s.moving_tool_count >= 2 ? kit::fs_enabled : kit::fs_disabled);
  dlg.put_integer(6328, s.active_tool);

  // With no usable tool, the fields are shown zeroed under force control and disabled, and the
  // function returns before any tool data is read.
  if (s.moving_tool_count == 0 || !st.tool_ok(s.active_tool)) {
    for (int f : mechanical_fields) dlg.set_field_state(f, kit::fs_disabled);
    dlg.put_radio(6335);
    show_control_mode(core::control_mode_force);
    dlg.put_check(6337, 0);
    dlg.put_integer(6329, 0);
    dlg.put_integer(6330, 0);
    for (int f : {6342, 6343, 6344}) dlg.put_real(f, 0.0);
    return;
  }
  for (int f : mechanical_fields) dlg.set_field_state(f, kit::fs_enabled);
  const int t = s.active_tool, step = st.step();
  const int mixed = g.tool_control(st.p, t, core::tool_control_mixed);
  dlg.put_check(6337, mixed);
  show_mixed_captions(mixed);
  dlg.put_integer(6329, st.step_count(t));
  dlg.put_integer(6330, step);
  if (st.step_ok(t, step)) {
    const int mode = core::step_control_mode(c.tool_steps, st.p, t, step);
    // A stored mode other than force or velocity leaves the radio and its labels as they were.
    if (mode == core::control_mode_force || mode == core::control_mode_velocity) {
      dlg.put_radio(mode == core::control_mode_force ? 6335 : 6336);
      show_control_mode(mode);
    }
    dlg.put_real(6342, st.show(st.step_value(t, step, core::tool_step::slope_time)));
    dlg.put_real(6343, st.show(st.step_value(t, step, core::tool_step::step_duration)));
    // The set point has no time unit, so it is shown as stored.
    dlg.put_real(6344, st.step_value(t, step, core::tool_step::step_target));
  }
}

// Writes the dialog back into the active programme. Fields that are empty or hold an unexpected
// choice keep the stored values.
void read_back(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  core::WeldProgramTable& g = c.programs;
  core::WeldPulseTable& u = c.pulses;
  if (!st.programme_ok()) return;
  // A capacitor-discharge machine is still stored here; the box below only warns.
  if (auto k = dlg.get_list(6231); k && *k >= 1) g.machine_number(st.p) = *k;
  // The radio position is stored directly as the unit code.
  if (auto r = dlg.get_radio(6208); r && (*r == 1 || *r == 2)) g.time_unit(st.p) = *r;
  const int type = machine_type(st.machines(), st.machine());
  if (type == machine_dc)
    c.simulation.machine_kind = 2;
  else if (type == machine_cd)
    refuse_cd_machine();
  else if (is_ac(type))
    c.simulation.machine_kind = 1;
  // Unit and frequency are read before the times, because read_time converts with the programme's
  // current unit and frequency.
  if (auto f = dlg.get_real(6103)) g.frequency(st.p) = static_cast<float>(*f);
  st.read_time(6104, g.squeeze_time(st.p));
  st.read_time(6105, g.hold_time(st.p));
  st.read_time(6106, g.off_time(st.p));
  st.read_time(6107, g.idle_time(st.p));
  if (auto o = dlg.get_list(6102); o && *o >= 1 && *o <= 3)
    g.electrical_input(st.p) = *o == 1   ? core::electrical_input_voltage
                               : *o == 2 ? core::electrical_input_current
                                         : core::electrical_input_power;

  const int q = u.active_pulse;
  if (st.pulse_ok(q)) {
    // 6219 is point 2's time; weld and down-slope are durations added back onto the earlier point.
    // For example, point 2 at 5, with weld 20 and down 5 typed, puts point 3 at 25 and point 4 at
    // 30. The pulse end follows point 4.
    st.read_time(6219, st.point_time(2, q));
    float weld = st.point_time(3, q) - st.point_time(2, q);
    st.read_time(6220, weld);
    st.point_time(3, q) = st.point_time(2, q) + weld;
    float down = st.point_time(4, q) - st.point_time(3, q);
    st.read_time(6221, down);
    st.point_time(4, q) = st.point_time(3, q) + down;
    u.pulse_end_time(st.p, q) = st.point_time(4, q);
    st.read_time(6222, u.cool_time(st.p, q));
    if (auto v = dlg.get_real(6223)) u.rms_value(st.p, q) = static_cast<float>(*v);
  }
  if (auto a = dlg.get_integer(6207)) u.active_pulse = *a;
  // An active pulse above the count is pulled back to it and shown again.
  if (u.active_pulse > st.pulses()) {
    u.active_pulse = st.pulses();
    dlg.put_integer(6207, u.active_pulse);
  }

  // Without a moving tool the mechanical fields were disabled by fill, so nothing is read from
  // them.
  if (ctx.state.moving_tool_count < 1) return;
  const int t = st.tool(), s = st.step();
  if (!st.tool_ok(t)) return;
  if (st.step_ok(t, s)) {
    if (auto r = dlg.get_radio(6335); r && (*r == 1 || *r == 2))
      st.step_value(t, s, core::tool_step::control_mode) = static_cast<float>(*r);
  }
  if (auto m = dlg.get_check(6337)) g.tool_control(st.p, t, core::tool_control_mixed) = *m;
  // The captions are refreshed from the stored flag, which keeps the old flag when the check box
  // is empty.
  show_mixed_captions(g.tool_control(st.p, t, core::tool_control_mixed));
  if (st.step_ok(t, s)) {
    st.read_time(6342, st.step_value(t, s, core::tool_step::slope_time));
    st.read_time(6343, st.step_value(t, s, core::tool_step::step_duration));
    if (auto v = dlg.get_real(6344)) st.step_value(t, s, core::tool_step::step_target) = static_cast<float>(*v);
  }
  if (auto a = dlg.get_integer(6330)) c.tool_steps.active_step = *a;
  // The active step is clamped to the tool's step count and shown again.
  if (c.tool_steps.active_step > st.step_count(t)) {
    c.tool_steps.active_step = st.step_count(t);
    dlg.put_integer(6330, c.tool_steps.active_step);
  }
}

// ---- Field events ------------------------------------------------------------------------------------

void show_weld_time(Step& st) { dlg.put_real(6100, st.show(at(st.c.programs.weld_time, st.p))); }

// Op 3: both previews, the weld time, and the movements that follow the end of the hold time.
void redraw_previews(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  plot_mechanical_profile(c, ctx.state.active_tool, c.tool_steps.active_step);
  plot_electrical_profile(c, c.simulation.machine_kind, c.pulses.active_pulse);
  show_weld_time(st);
  const core::WeldSequence& w = c.welds;
  core::MovementTable& m = c.movements;
  // The after-hold slot is a column of the moved-object flags. It depends on the object and tool
  // counts.
  const int slot = core::movement_after_hold_slot(c.objects.case_object_count, c.tool_count);
  if (!m.moved_object_flags.exists() || slot < 1 || slot > m.moved_object_flags.extent(3) || !m.movement_time.exists())
    return;
  // For example, squeeze 100, weld 200 and hold 50 give 350. Every flagged movement of every weld
  // that uses this programme is set to that time.
  const float end = at(c.programs.squeeze_time, st.p) + at(c.programs.weld_time, st.p) + at(c.programs.hold_time, st.p);
  const int welds = std::min({w.weld_count, m.moved_object_flags.extent(1), m.movement_time.extent(1)});
  for (int k = 1; k <= welds; ++k) {
    if (at(w.weld_program, k) != st.p) continue;
    const int moves = std::min({at(w.movement_count, k), m.moved_object_flags.extent(2), m.movement_time.extent(2)});
    for (int j = 1; j <= moves; ++j)
      if (m.moved_object_flags(k, j, slot) == 1) m.movement_time(k, j) = end;
  }
}

void redraw_electrical(WizardContext& ctx) {
  Step st(ctx);
  plot_electrical_profile(st.c, st.c.simulation.machine_kind, st.c.pulses.active_pulse);
  show_weld_time(st);
}

// Op 4: the pulse count of the active programme.
void pulse_count_changed(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  core::WeldPulseTable& u = c.pulses;
  if (!st.programme_ok()) return;
  const int n0 = st.pulses();
  // The count is at least 1; an empty field keeps the old count.
  const int n = std::max(dlg.get_integer(6094).value_or(n0), 1);
  c.programs.pulse_count(st.p) = n;
  if (auto a = dlg.get_integer(6207)) u.active_pulse = *a;
  if (n < u.active_pulse) {
    u.active_pulse = n;
    dlg.put_integer(6207, n);
  }
  // The pulse arrays are sized for the largest count of any programme and resized before the new
  // pulses below are written.
  int largest = 0;
  for (int k = 1; k <= c.programs.program_count; ++k) largest = std::max(largest, at(c.programs.pulse_count, k));
  u.max_pulses = largest;
  core::resize_pulse_arrays(largest, c.programs.program_count, u);

  // When pulses are removed, the new last pulse loses its cool time; the field shows 0 only when
  // that pulse is active.
  if (n < n0) {
    if (st.pulse_ok(n)) u.cool_time(st.p, n) = 0.0f;
    if (n == u.active_pulse) dlg.put_real(6222, 0.0);
  } else if (n > n0) {
    const int a = u.active_pulse;
    if (!st.pulse_ok(a) || !st.pulse_ok(n)) return;
    bool raised = false;
    if (u.cool_time(st.p, a) < 0.1f) {
      u.cool_time(st.p, a) = 40.0f;
      dlg.put_real(6222, st.show(40.0f));
      raised = true;
    }
    if (a < n0 && u.cool_time(st.p, n0) < 0.1f) u.cool_time(st.p, n0) = 40.0f;
    for (int k = n0 + 1; k <= n; ++k) {
      u.pulse_point_count(st.p, k) = u.pulse_point_count(st.p, a);
      u.conduction_angle(st.p, k) = u.conduction_angle(st.p, a);
      u.rms_value(st.p, k) = u.rms_value(st.p, a);
      u.cool_time(st.p, k) = u.cool_time(st.p, a);
      u.pulse_end_time(st.p, k) = u.pulse_end_time(st.p, a);
      // Both rows, time and value, of every point are copied.
      for (int j = 1; j <= u.pulse_profile.extent(3); ++j)
        for (int r = 1; r <= 2; ++r) u.pulse_profile(st.p, r, j, k) = u.pulse_profile(st.p, r, j, a);
    }
    u.cool_time(st.p, n) = 0.0f;
    if (a < n - 1 && raised) {
      u.cool_time(st.p, a) = 0.0f;
      dlg.put_real(6222, 0.0);
    }
  }
}

// Op 7: the RMS value of the active pulse.
void rms_changed(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  const int q = c.pulses.active_pulse;
  if (!st.programme_ok() || !st.pulse_ok(q)) return;
  const auto v = dlg.get_real(6223);
  if (!v) return;
  c.pulses.rms_value(st.p, q) = static_cast<float>(*v);
  // Only an AC machine recomputes the angle. The peak below follows the simulation's machine kind,
  // which fill and machine_changed set from the machine.
  if (is_ac(machine_type(st.machines(), st.machine()))) {
    look_up_angle(st, q);
    dlg.put_real(6224, c.pulses.conduction_angle(st.p, q));
  }
  const float rms = c.pulses.rms_value(st.p, q);
  const float peak = c.simulation.machine_kind == 1 ? ac_peak(rms, c.pulses.conduction_angle(st.p, q)) : rms;
  st.level(2, q) = peak;
  st.level(3, q) = peak;
  // The carry runs with the new level 3, so a pulse that runs on passes its new peak to the next
  // one.
  carry_level(st, q);
}

// Op 10: the welding machine of the active programme.
void machine_changed(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  core::WeldProgramTable& g = c.programs;
  core::WeldPulseTable& u = c.pulses;
  if (!st.programme_ok()) return;
  const int k = dlg.get_list(6231).value_or(st.machine());
  // A capacitor-discharge choice is refused and the list is reset to the stored machine, so the
  // type below comes from the programme's own machine.
  if (machine_type(st.machines(), k) == machine_cd) {
    refuse_cd_machine();
    dlg.put_list(6231, machine_labels(st.machines()), st.machine());
  } else {
    g.machine_number(st.p) = k;
  }
  const int type = machine_type(st.machines(), st.machine());
  const int pulses = std::min(st.pulses(), u.conduction_angle.exists() ? u.conduction_angle.extent(2) : 0);
  const int q = u.active_pulse;
  if (type == machine_dc) {
    c.simulation.machine_kind = 2;
    for (int j = 1; j <= pulses; ++j) u.conduction_angle(st.p, j) = 100.0f;
    levels_from_rms(st, type);
    if (st.pulse_ok(q)) dlg.put_real(6224, u.conduction_angle(st.p, q));
  } else if (is_ac(type)) {
    c.simulation.machine_kind = 1;
    // A typed frequency of at least 0.001 is kept; otherwise the preferred frequency is stored and
    // shown.
    const auto f = dlg.get_real(6103);
    if (f && *f >= 0.001) {
      g.frequency(st.p) = static_cast<float>(*f);
    } else {
      g.frequency(st.p) = st.preferred();
      dlg.put_real(6103, g.frequency(st.p));
    }
    dlg.set_field_state(6103, kit::fs_enabled);
    // The angles are looked up before levels_from_rms, which reads them for the AC peaks.
    for (int j = 1; j <= pulses; ++j) look_up_angle(st, j);
    if (st.pulse_ok(q)) dlg.put_real(6224, u.conduction_angle(st.p, q));
    levels_from_rms(st, type);
  } else if (type == machine_cd) {
    // This is reached only when the programme's stored machine is itself capacitor discharge.
    refuse_cd_machine();
  }
}

// Op 25: the number of steps of the active tool. New steps take the active step's mode, slope and
// duration, and set points that go on rising from the last old step's by a fifth of the first's.
void step_count_changed(WizardContext& ctx) {
  Step st(ctx);
  CaseData& c = st.c;
  core::WeldProgramTable& g = c.programs;
  core::ToolStepTable& ts = c.tool_steps;
  const int t = st.tool();
  if (!st.programme_ok() || !st.tool_ok(t)) return;
  const int c0 = st.step_count(t);
  const int n = dlg.get_integer(6329).value_or(c0);
  // The count is stored as typed; an empty field keeps the old count.
  g.tool_control(st.p, t, core::tool_control_step_count) = n;
  if (auto a = dlg.get_integer(6330)) ts.active_step = *a;
  if (n < ts.active_step) {
    ts.active_step = n;
    dlg.put_integer(6330, n);
  }
  // The step table is sized for the largest step count over all programmes and tool slots, at
  // least 1, and resized only when that changes.
  int extent = 1;
  for (int k = 1; k <= std::min(g.program_count, g.tool_control.extent(1)); ++k)
    for (int tool = 1; tool <= core::programme_tool_slots; ++tool)
      extent = std::max(extent, g.tool_control(k, tool, core::tool_control_step_count));
  if (extent != ts.max_tool_steps) {
    const int old = ts.max_tool_steps;
    ts.max_tool_steps = extent;
    core::resize_tool_step_table(extent, old, g.program_count, ts);
  }
  if (n <= c0) return;
  const int s = ts.active_step;
  const float first = st.step_ok(t, 1) ? st.step_value(t, 1, core::tool_step::step_target) : 0.0f;
  // For example, with a first set point of 2.0, a last old set point of 3.0 and two new steps, the
  // new set points are 3.4 and 3.8. A first set point near zero gives steps of 0.1.
  const float d = std::fabs(first) < 0.01f ? 0.1f : 0.2f * first;
  float r = c0 >= 1 && st.step_ok(t, c0) ? st.step_value(t, c0, core::tool_step::step_target) : 0.0f;
  for (int k = c0 + 1; k <= n; ++k) {
    // New steps stop at the first one beyond the table.
    if (!st.step_ok(t, k)) break;
    if (st.step_ok(t, s))
      for (int v : {core::tool_step::control_mode, core::tool_step::slope_time, core::tool_step::step_duration})
        st.step_value(t, k, v) = st.step_value(t, s, v);
    r = r + d;
    st.step_value(t, k, core::tool_step::step_target) = r;
  }
}

// Every step of the tool takes the control mode of step s, unless each step has its own.
void one_mode_for_all(Step& st, int t, int s) {
  // Does nothing with fewer than two steps or an invalid source step.
  const int n = st.step_count(t);
  if (n < 2 || !st.step_ok(t, s)) return;
  const float mode = st.step_value(t, s, core::tool_step::control_mode);
  for (int k = 1; k <= n && st.step_ok(t, k); ++k) st.step_value(t, k, core::tool_step::control_mode) = mode;
}

// Op 27: force or velocity control of the active step.
void control_mode_chosen(WizardContext& ctx) {
  Step st(ctx);
  const int t = st.tool(), s = st.step();
  if (!st.programme_ok() || !st.step_ok(t, s)) return;
  // The radio position is taken as the mode code; any other value changes nothing.
  const int i = dlg.get_radio(6335).value_or(0);
  if (i != core::control_mode_force && i != core::control_mode_velocity) return;
  st.step_value(t, s, core::tool_step::control_mode) = static_cast<float>(i);
  show_control_mode(i);
  if (st.c.programs.tool_control(st.p, t, core::tool_control_mixed) == 0) one_mode_for_all(st, t, s);
}

// Op 28: mixed control switched on or off.
void mixed_control_switched(WizardContext& ctx) {
  Step st(ctx);
  const int t = st.tool();
  if (!st.programme_ok() || !st.tool_ok(t)) return;
  // An empty check reads as off, which then forces one mode on every step.
  const int mixed = dlg.get_check(6337).value_or(0);
  st.c.programs.tool_control(st.p, t, core::tool_control_mixed) = mixed;
  show_mixed_captions(mixed);
  if (mixed == 0) one_mode_for_all(st, t, st.step());
}

// Op 29: the next moving tool after the active one, from tool 1 again after the last.
void next_moving_tool(WizardContext& ctx) {
  CaseData& c = ctx.case_data;
  const int tools = std::min(c.tool_count, core::case_tool_slots);
  // Tool numbers from the loops below start at 1, so only the upper bound is checked here.
  auto moving = [&](int t) {
    return c.tool_mechanical_action.exists() && t <= c.tool_mechanical_action.extent() &&
           c.tool_mechanical_action(t) == core::tool_moving;
  };
  int found = 0;
  for (int t = ctx.state.active_tool + 1; t <= tools && found == 0; ++t)
    if (moving(t)) found = t;
  // The wrap pass includes the active tool itself, so a lone moving tool stays active. When none
  // is found, the active tool is kept and shown again.
  for (int t = 1; t <= tools && found == 0; ++t)
    if (moving(t)) found = t;
  if (found != 0) ctx.state.active_tool = found;
  dlg.put_integer(6328, ctx.state.active_tool);
}

// Op 33: the down-slope and cool time of the active pulse.
void down_slope_or_cool_changed(WizardContext& ctx) {
  Step st(ctx);
  core::WeldPulseTable& u = st.c.pulses;
  const int q = u.active_pulse;
  if (!st.programme_ok() || !st.pulse_ok(q)) return;
  float down = st.point_time(4, q) - st.point_time(3, q);
  st.read_time(6221, down);
  st.point_time(4, q) = st.point_time(3, q) + down;
  u.pulse_end_time(st.p, q) = st.point_time(4, q);
  st.read_time(6222, u.cool_time(st.p, q));
  // When the pulse does not carry, the run-on level is cleared at its point 4 and at the next
  // pulse's point 1.
  if (carry_level(st, q)) return;
  st.level(4, q) = 0.0f;
  if (q < st.pulses() && st.pulse_ok(q + 1)) st.level(1, q + 1) = 0.0f;
}

// Op 34: the frequency, at least 1 Hz; a programme in cycles shows its times anew.
void frequency_changed(WizardContext& ctx) {
  Step st(ctx);
  if (!st.programme_ok()) return;
  const auto typed = dlg.get_real(6103);
  if (!typed) return;
  float f = static_cast<float>(*typed);
  // Frequencies below 1 are raised to 1 and shown again.
  if (f < 1.0f) {
    f = 1.0f;
    dlg.put_real(6103, f);
  }
  st.c.programs.frequency(st.p) = f;
  // Millisecond times do not depend on the frequency, so only programmes in cycles are shown
  // again.
  if (st.unit() != core::time_unit_cycles) return;
  show_process_times(st);
  show_pulse_times(st, st.c.pulses.active_pulse);
  const int t = st.tool(), s = st.step();
  if (ctx.state.moving_tool_count >= 1 && st.step_ok(t, s)) {
    dlg.put_real(6342, st.show(st.step_value(t, s, core::tool_step::slope_time)));
    dlg.put_real(6343, st.show(st.step_value(t, s, core::tool_step::step_duration)));
  }
}

// ---- The programme list ------------------------------------------------------------------------------

// Programme entries of an array whose first index is the programme: entry `to` becomes entry `from`.
template <typename T, int R>
void copy_entry(core::OneBased<T, R>& a, int from, int to) {
  if (!a.exists()) return;
  const int P = a.extent(1);
  if (from < 1 || to < 1 || from > P || to > P || P == 0) return;
  std::vector<T>& v = a.storage();
  const std::size_t stride = static_cast<std::size_t>(P);
  for (std::size_t r = 0; r < v.size() / stride; ++r)
    v[r * stride + static_cast<std::size_t>(to - 1)] = v[r * stride + static_cast<std::size_t>(from - 1)];
}

// The programme arrays that add and delete shift or copy entry by entry.
template <typename F>
void each_programme_array(CaseData& c, F f) {
  core::WeldProgramTable& g = c.programs;
  core::WeldPulseTable& u = c.pulses;
  f(g.machine_number);
  f(g.time_unit);
  f(g.electrical_input);
  f(g.tool_control);
  f(g.pulse_count);
  f(u.pulse_point_count);
  f(u.conduction_angle);
  f(u.cool_time);
  f(u.rms_value);
  f(g.frequency);
  f(u.pulse_end_time);
  f(c.tool_steps.tool_steps);
  f(u.pulse_profile);
  f(g.squeeze_time);
  f(g.weld_time);
  f(g.hold_time);
  f(g.off_time);
  f(g.idle_time);
}

void select_programme(WizardContext& ctx) {
  CaseData& c = ctx.case_data;
  if (auto p = dlg.get_integer(6097)) c.programs.active_program = *p;
  // A new programme starts at its first pulse and first step.
  c.pulses.active_pulse = 1;
  c.tool_steps.active_step = 1;
}

void add_programme(WizardContext& ctx) {
  CaseData& c = ctx.case_data;
  core::WeldProgramTable& g = c.programs;
  if (auto p = dlg.get_integer(6097)) g.active_program = *p;
  const int s = g.active_program;
  const int n = g.program_count;
  g.program_count = n + 1;
  // The arrays are grown before the copy so that entry n+1 exists. The new programme copies the
  // active one and becomes active; for example, with two programmes and programme 1 active,
  // programme 3 copies 1.
  core::resize_weld_program_arrays(n + 1, n, g, c.pulses, c.tool_steps);
  each_programme_array(c, [&](auto& a) { copy_entry(a, s, n + 1); });
  g.active_program = n + 1;
}

void delete_programme(WizardContext& ctx) {
  CaseData& c = ctx.case_data;
  core::WeldProgramTable& g = c.programs;
  if (auto p = dlg.get_integer(6097)) g.active_program = *p;
  const int d = g.active_program;
  const int n = g.program_count;
  // The last remaining programme cannot be deleted.
  if (n <= 1 || d < 1 || d > n) return;
  // Each later programme moves down one place, overwriting the deleted one. The last entry is
  // dropped by the resize below.
  for (int k = d; k < n; ++k) each_programme_array(c, [&](auto& a) { copy_entry(a, k + 1, k); });
  g.program_count = n - 1;
  core::renumber_welds_after_program_delete(c.welds, d);
  core::WeldSequence& w = c.welds;
  for (int k = 1; k <= std::min(w.weld_count, w.weld_program.exists() ? w.weld_program.extent() : 0); ++k)
    w.weld_program(k) = std::clamp(w.weld_program(k), 1, n - 1);
  core::resize_weld_program_arrays(n - 1, n, g, c.pulses, c.tool_steps);
  if (g.program_count < g.active_program) g.active_program = g.program_count;
  c.pulses.active_pulse = 1;
  c.tool_steps.active_step = 1;
}

}  // namespace

// Redoes the angle and level part of fill for the active programme without touching machine kind,
// frequency or the dialog.
void match_pulse_levels(WizardContext& ctx) {
  Step st(ctx);
  if (!st.programme_ok()) return;
  core::WeldPulseTable& u = st.c.pulses;
  const int type = machine_type(st.machines(), st.machine());
  const int pulses = std::min(st.pulses(), u.conduction_angle.exists() ? u.conduction_angle.extent(2) : 0);
  if (type == machine_dc)
    for (int k = 1; k <= pulses; ++k) u.conduction_angle(st.p, k) = 100.0f;
  else if (is_ac(type))
    for (int k = 1; k <= pulses; ++k) look_up_angle(st, k);
  if (type >= 0) levels_from_rms(st, type);
}

void weld_program_operation(WizardContext& ctx, int op) {
  CaseData& c = ctx.case_data;
  switch (op) {
    case 1:
      fill(ctx);
      break;
    case 2:
      read_back(ctx);
      break;
    case 3:
      redraw_previews(ctx);
      break;
    case 4:
      pulse_count_changed(ctx);
      break;
    case 5:
      // Only the active pulse is stored; the action's later ops show it.
      if (auto q = dlg.get_integer(6207)) c.pulses.active_pulse = *q;
      break;
    case 6:
      redraw_electrical(ctx);
      break;
    case 7:
      rms_changed(ctx);
      break;
    case 10:
      machine_changed(ctx);
      break;
    case 23:
      // Only the unit code changes here; the stored times are not converted.
      if (auto r = dlg.get_radio(6208); r && (*r == 1 || *r == 2)) {
        Step st(ctx);
        if (st.programme_ok()) c.programs.time_unit(st.p) = *r;
      }
      break;
    case 24:
      plot_mechanical_profile(c, ctx.state.active_tool, c.tool_steps.active_step);
      break;
    case 25:
      step_count_changed(ctx);
      break;
    case 26:
      if (auto s = dlg.get_integer(6330)) c.tool_steps.active_step = *s;
      break;
    case 27:
      control_mode_chosen(ctx);
      break;
    case 28:
      mixed_control_switched(ctx);
      break;
    case 29:
      next_moving_tool(ctx);
      break;
    case 30:
      select_programme(ctx);
      break;
    case 31:
      add_programme(ctx);
      break;
    case 32:
      delete_programme(ctx);
      break;
    case 33:
      down_slope_or_cool_changed(ctx);
      break;
    case 34:
      frequency_changed(ctx);
      break;
    default:
      break;
  }
}

void weld_program_action(WizardContext& ctx, int action) {
  std::vector<int> ops;
  // Each action runs its ops in order: the op that changes the case, then the repaint and refill,
  // which read the updated case. For example, 28 stores the pulse count, redraws both previews and
  // fills the dialog again.
  switch (action) {
    case 28:
      ops = {4, 3, 1};
      break;
    case 29:
      ops = {5, 3, 1};
      break;
    case 30:
      ops = {2, 3};
      break;
    case 31:
      ops = {7, 3};
      break;
    case 32:
      // A repaint reaches the previews only while step 4 is the dialog in use.
      if (kit::current_dialog() == step_4_dialog) ops = {3};
      break;
    case 35:
      ops = {10, 6};
      break;
    case 57:
      ops = {23, 1, 3};
      break;
    case 58:
      ops = {2, 24};
      break;
    case 59:
      ops = {25, 24, 1};
      break;
    case 60:
      ops = {26, 24, 1};
      break;
    case 61:
      ops = {27, 24, 1};
      break;
    case 62:
      ops = {28, 24, 1};
      break;
    case 63:
      // Read-back comes before the tool moves, so edits to the old tool's step are kept.
      ops = {2, 29, 24, 1};
      break;
    case 72:
      ops = {30, 1, 3};
      break;
    case 73:
      ops = {31, 1, 3};
      break;
    case 74:
      ops = {32, 1, 3};
      break;
    case 77:
      ops = {33, 3};
      break;
    case 85:
      ops = {34, 3};
      break;
    default:
      return;
  }
  // Programme list actions select the step 4 dialog before their exchanges.
  if (action >= 72 && action <= 74) kit::select_dialog(step_4_dialog);
  for (int op : ops) detail::exchange(ctx, step_4_dialog, op);
  // The model view marks the active tool of step 4.
  if (action == 63) detail::edit(ctx, 30);
}

}  // namespace wizard
