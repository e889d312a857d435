// Step 6: the fill and read-back of the simulation parameter dialog and its field events.

#include <algorithm>
#include <cstdio>
#include <string>

#include "kit/dialog.hpp"
#include "steps.hpp"
#include "wizard/tool_groups.hpp"

namespace wizard::detail {

namespace {

constexpr const char* plain_title = "Input Wizard Step 6:  Define Simulation Parameters";
constexpr const char* testing_title = "Input Wizard Step 6:  Define Simulation Parameters - and Weld Strength Testing";
// The first six of these fields show rows 1 to 6 of the tool connection table for the active
// connection, in this order; field 6449 takes the face range row on its own.
constexpr int limit_fields[6] = {6450, 6451, 6452, 6453, 6454, 6455};
// Rows 1 to 3 of the velocity table for the active connection; fill shows them, and action 76 is
// the only place that writes them back.
constexpr int velocity_fields[3] = {6456, 6457, 6458};

// Seconds stored, milliseconds shown.
double shown_ms(float seconds) { return static_cast<double>(seconds) * 1000.0; }
// Reads a millisecond field back as seconds. For example, 2.5 typed gives 0.0025. An empty field
// returns `kept`, so the stored value survives.
float stored_s(const kit::DialogRef& d, int field, float kept) {
  const auto v = d.get_real(field);
  return v ? static_cast<float>(*v * 0.001) : kept;
}

// `%4d` pads the count to at least four characters. For example, 8 gives "out of    8". A 16-byte
// cell holds any int.
std::string processors_label(int count) {
  char cell[16];
  std::snprintf(cell, sizeof cell, "%4d", count);
  return std::string("out of ") + cell;
}

// Pushes the case into the step 6 dialog. Unless a branch below resets it, every field reflects
// the stored values, with times turned from seconds to milliseconds.
void fill(WizardContext& ctx) {
  const kit::DialogRef d{step_6_dialog};
  core::CaseData& c = ctx.case_data;
  core::SimulationParameters& s = c.simulation;
  d.put_string(6144, processors_label(ctx.program.processor_count));
  // The upper bound is at least 1, so a program processor count of 0 still allows the range 1..1.
  d.set_edit_range(6142, 1.0, static_cast<double>(std::max(ctx.program.processor_count, 1)));
  if (s.start_mode == 1) {
    d.put_radio(6155);
    d.set_field_state(6141, kit::fs_disabled);
    c.restart_step = 0;
  } else if (s.start_mode == 2) {
    d.put_radio(6156);
    d.set_field_state(6141, kit::fs_enabled);
  }
  d.put_check(6118, s.mechanical_model);
  d.put_check(6119, s.thermal_model);
  d.put_check(6120, s.electrical_model);
  d.put_check(6724, s.elastic_loading);
  // All five interval fields show the one save interval; read_back takes it from 6132 alone.
  for (int f = 6131; f <= 6135; ++f) d.put_integer(f, c.save_interval);
  d.put_integer(6142, s.processor_count);
  d.put_integer(6141, c.restart_step);
  // For example, 0.002 s shows as 2.
  d.put_real(6124, shown_ms(s.time_step_squeeze));
  d.put_real(6125, shown_ms(s.time_step_weld));
  d.put_real(6126, shown_ms(s.time_step_hold));
  d.put_real(6128, shown_ms(s.time_step_off));
  d.put_real(6127, shown_ms(s.time_step_idle));
  // The sign of default_contact carries the check box and its magnitude picks the radio. For
  // example, -2 selects 6281 with the check on. Any magnitude other than 1 or 2 leaves the radios
  // as they were.
  const int contact = s.default_contact < 0 ? -s.default_contact : s.default_contact;
  if (contact == 1) d.put_radio(6280);
  if (contact == 2) d.put_radio(6281);
  d.put_check(6381, s.default_contact < 0 ? 1 : 0);
  d.put_real(6110, s.room_temperature);
  d.put_real(6111, s.initial_temperature);
  if (c.force_control == 1) d.put_radio(6157);
  if (c.force_control == 2) d.put_radio(6158);
  d.put_check(6462, c.include_strength_testing);
  // Width and title follow the testing flag just shown.
  size_step_6(c.include_strength_testing);
  const core::ConnectionTables& k = c.connections;
  d.put_integer(6445, k.tool_connection_count);
  d.put_integer(6446, k.active_tool_connection);
  // With no tool connection, the connection number, fields 6449 to 6460 and field 6427 are all
  // disabled. Their values are still written below when the tables allow.
  const int state = k.tool_connection_count < 1 ? kit::fs_disabled : kit::fs_enabled;
  d.set_field_state(6446, state);
  for (int f = 6449; f <= 6460; ++f) d.set_field_state(f, state);
  d.set_field_state(6427, state);
  const int a = k.active_tool_connection;
  // Writes only when the table exists, has at least the seven rows read here, and the active
  // connection is a valid column. Otherwise the fields keep their earlier content.
  if (k.tool_connections.exists() && k.tool_connections.extent(1) >= 7 && a >= 1 && a <= k.tool_connections.extent(2)) {
    for (int i = 0; i < 6; ++i) d.put_real(limit_fields[i], k.tool_connections(i + 1, a));
    d.put_real(6449, k.tool_connections(core::tool_connection_face_range, a));
  }
  const auto& v = k.tool_connection_velocities;
  if (v.exists() && v.extent(1) >= 3 && a >= 1 && a <= v.extent(2))
    for (int i = 0; i < 3; ++i) d.put_real(velocity_fields[i], v(i + 1, a));
  d.put_real(6459, c.test_duration);
  d.put_real(6460, shown_ms(c.test_time_step));
  d.put_check(6487, c.damage_criterion);
}

// Reads the dialog into the case. An empty field or an unexpected choice keeps the stored value.
void read_back(WizardContext& ctx) {
  const kit::DialogRef d{step_6_dialog};
  core::CaseData& c = ctx.case_data;
  core::SimulationParameters& s = c.simulation;
  // A choice outside 1 and 2 keeps the stored start mode. The restart field state then follows the
  // stored mode, not only the radio.
  const int mode = d.get_radio(6155).value_or(0);
  if (mode == 1 || mode == 2) s.start_mode = mode;
  d.set_field_state(6141, s.start_mode == 2 ? kit::fs_enabled : kit::fs_disabled);
  s.mechanical_model = d.get_check(6118).value_or(s.mechanical_model);
  s.thermal_model = d.get_check(6119).value_or(s.thermal_model);
  s.electrical_model = d.get_check(6120).value_or(s.electrical_model);
  s.elastic_loading = d.get_check(6724).value_or(s.elastic_loading);
  // Only one of the five interval fields is read, so edits to the other four are not kept.
  c.save_interval = d.get_integer(6132).value_or(c.save_interval);
  s.processor_count = d.get_integer(6142).value_or(s.processor_count);
  c.restart_step = d.get_integer(6141).value_or(c.restart_step);
  s.time_step_squeeze = stored_s(d, 6124, s.time_step_squeeze);
  s.time_step_weld = stored_s(d, 6125, s.time_step_weld);
  // The case-wide time step follows the weld time step each time the dialog is read.
  c.time_step = s.time_step_weld;
  s.time_step_hold = stored_s(d, 6126, s.time_step_hold);
  s.time_step_off = stored_s(d, 6128, s.time_step_off);
  s.time_step_idle = stored_s(d, 6127, s.time_step_idle);
  const int contact = d.get_radio(6280).value_or(0);
  // Mirrors fill. For example, radio 2 with 6381 checked stores -2. Without a valid radio choice
  // the stored contact is left, whatever the check says.
  if (contact == 1 || contact == 2) s.default_contact = d.get_check(6381).value_or(0) == 1 ? -contact : contact;
  if (auto v = d.get_real(6110)) s.room_temperature = static_cast<float>(*v);
  if (auto v = d.get_real(6111)) s.initial_temperature = static_cast<float>(*v);
  const int force = d.get_radio(6157).value_or(0);
  if (force == 1 || force == 2) c.force_control = force;
  core::ConnectionTables& k = c.connections;
  // The moving-tool groups are rebuilt from the stored connection velocities, which this read-back
  // does not touch. The group count lands in test_option and the direction in test_vector.
  group_moving_tools(c.test_option, c.include_strength_testing, k.tool_connection_count, c.test_vector,
                     k.tool_connection_velocities, k.tool_connection_codes);
}

}  // namespace

void size_step_6(int testing) {
  const kit::DialogRef d{step_6_dialog};
  // The testing layout is wider, 376 against 232 units, for the extra fields.
  d.set_width(testing == 1 ? 376 : 232);
  d.set_title(testing == 1 ? testing_title : plain_title);
}

void step_6_operation(WizardContext& ctx, int op) {
  if (op == dialog_fill) fill(ctx);
  if (op == dialog_read_back) read_back(ctx);
}

void step_6_action(WizardContext& ctx, int action) {
  core::CaseData& c = ctx.case_data;
  // Read-back before fill: the typed values are stored first, then the dialog shows them as
  // stored, for example with the groups recomputed. The other order would overwrite what was
  // typed.
  if (action == 24) {
    exchange(ctx, step_6_dialog, dialog_read_back);
    exchange(ctx, step_6_dialog, dialog_fill);
  }
  if (action == 71) {
    edit(ctx, 71);
    // Only simulation types 1 and 2 are switched by the strength testing flag; any other type is
    // left alone.
    if (c.simulation_type == 1 || c.simulation_type == 2) c.simulation_type = c.include_strength_testing == 1 ? 2 : 1;
  }
  // Stores only the testing fields, without a full read-back. The dialog is selected first so that
  // the reads go to it.
  if (action == 76) {
    const kit::DialogRef d{step_6_dialog};
    kit::select_dialog(step_6_dialog);
    core::ConnectionTables& k = c.connections;
    const int a = k.active_tool_connection;
    auto& v = k.tool_connection_velocities;
    if (v.exists() && v.extent(1) >= 3 && a >= 1 && a <= v.extent(2))
      for (int i = 0; i < 3; ++i)
        if (auto x = d.get_real(velocity_fields[i])) v(i + 1, a) = static_cast<float>(*x);
    if (auto x = d.get_real(6459)) c.test_duration = static_cast<float>(*x);
    c.test_time_step = stored_s(d, 6460, c.test_time_step);
    c.damage_criterion = d.get_check(6487).value_or(c.damage_criterion);
  }
}

}  // namespace wizard::detail
