/*
 * Builds the case data of a new case from defaults and the Preferences settings. init_new_case
 * clears the whole case but carries over the header, the simulation parameters, the two table
 * texts, the tabulated file list and three active or exclude words. It then gives every object,
 * programme, pulse, step, connection and weld table one entry and sets the scalars from
 * NewCaseSettings. reset_simulation_parameters sets those carried-over parts to their new-case
 * values on their own: option words, processor count, phase time steps, header texts and table
 * texts, plus a few one-entry weld and movement arrays that init also sets.
 */
#include "casefiles/case_defaults.hpp"

#include "core/option_words.hpp"
#include "core/connections.hpp"

namespace casefiles {

using core::OneBased;

void init_new_case(core::CaseData& c, const NewCaseSettings& s) {
  // The dialog exchange's settings and texts are kept (reset_simulation_parameters resets them);
  // every table starts again with one entry.
  core::CaseHeader header = std::move(c.header);
  core::SimulationParameters simulation = c.simulation;
  std::string table_1 = std::move(c.simulation_table_1), table_2 = std::move(c.simulation_table_2);
  std::vector<std::string> tabulated = std::move(c.tabulated_files);
  const std::int32_t exclude_idle = c.welds.exclude_last_idle_time, active_weld = c.welds.active_weld;
  const std::int32_t active_movement = c.movements.active_movement;
  // Every field goes back to its default here; only the saved parts are put back, so any new
  // CaseData field starts at its default here too.
  c = core::CaseData{};
  c.header = std::move(header);
  c.simulation = simulation;
  c.simulation_table_1 = std::move(table_1);
  c.simulation_table_2 = std::move(table_2);
  c.tabulated_files = std::move(tabulated);
  c.welds.exclude_last_idle_time = exclude_idle;
  c.welds.active_weld = active_weld;
  c.movements.active_movement = active_movement;

  // Names and the one-entry text array.
  core::ObjectTable& o = c.objects;
  // The text arrays start with one entry each, so later writes to entry 1 need no resize.
  o.category_name = OneBased<std::string, 1>::filled({1}, core::unidentified_object_name);
  o.object_name = OneBased<std::string, 1>::filled({1}, core::unidentified_object_name);
  o.tabulated_data_file = OneBased<std::string, 1>::filled({1}, "");

  // Scalars.
  c.simulation_type = 1;
  c.model_changed = 0;
  c.damage_criterion = s.damage_criterion;
  c.include_existing_connections = 0;
  c.include_strength_testing = 0;
  c.force_control = 1;
  c.restart_step = 0;
  c.save_interval = s.saving_interval;
  c.second_save_interval = 5;
  c.time_step_count = 100;
  // The settings hold time steps in milliseconds and the case holds seconds, so 2.0 becomes 0.002;
  // the test step below is converted the same way.
  c.time_step = s.initial_time_step / 1000.0f;
  c.test_duration = s.test_duration;
  c.test_time_step = s.test_time_step / 1000.0f;
  c.test_option = 1;
  c.test_vector = {1.0f, 0.0f, 0.0f};
  c.existing_connection_word = 0;
  c.wizard_word = 1;
  // The count stays 0 while the object arrays below already hold one entry, which the first added
  // object then fills.
  o.case_object_count = 0;
  o.symmetry_xy = 0;
  o.symmetry_yz = 1;
  o.symmetry_zx = 1;
  c.movements.identifier_radius = 0.5f;

  // One object entry.
  o.interface_objects = OneBased<std::int32_t, 2>(1, 2);
  // A 5 x 1 table of layer links for the one entry, all zero.
  o.layer_links = OneBased<std::int32_t, 2>(5, 1);
  o.object_kind = OneBased<std::int32_t, 1>::filled({1}, core::object_kind_workpiece);
  o.surface_condition = OneBased<std::int32_t, 1>::filled({1}, core::default_surface_condition);
  o.contact_mode = OneBased<std::int32_t, 1>(1);
  o.object_origin = OneBased<std::int32_t, 1>(1);
  o.join_partner = OneBased<std::int32_t, 1>(1);
  o.cooling_kind = OneBased<std::int32_t, 1>(1);
  o.material_number = OneBased<std::int32_t, 1>(1);
  o.uses_tabulated_data = OneBased<std::int32_t, 1>(1);
  o.coating_parent = OneBased<std::int32_t, 1>(1);
  // The entry becomes the first object's: isotropic Hill coefficients, as every later object gets.
  o.hill_coefficients = OneBased<float, 2>(6, 1);
  // Rows 1 to 3 get 1.0 and rows 4 to 6 get 3.0, the isotropic set the reader also gives old
  // files.
  for (int j = 1; j <= 6; ++j) o.hill_coefficients(j, 1) = j <= 3 ? 1.0f : 3.0f;
  o.squeeze_out_temperatures = OneBased<float, 2>(2, 1);
  o.layer_thickness = OneBased<float, 1>(1);
  o.cooling_settings = OneBased<float, 2>(3, 1);
  o.cooling_settings(core::cooling_flow_rate, 1) = 4.0f;
  o.cooling_settings(core::cooling_temperature, 1) = 20.0f;
  o.cooling_settings(core::cooling_diameter, 1) = 1.0f;
  o.electrode_centres = OneBased<float, 2>(2, 1);
  o.object_groups = OneBased<std::int32_t, 1>(1);

  // Nine tool slots.
  c.tool_count = 0;
  // All case_tool_slots slots are filled although tool_count is 0, so a tool added later already
  // has a stationary, insulated entry.
  c.tool_mechanical_action = OneBased<std::int32_t, 1>::filled({core::case_tool_slots}, core::tool_stationary);
  c.tool_electrical_connection = OneBased<std::int32_t, 1>::filled({core::case_tool_slots}, core::tool_insulated);

  // One programme from the Preferences, with one pulse and one step.
  core::WeldProgramTable& p = c.programs;
  p.program_count = 1;
  p.active_program = 1;
  // input_kind 1 chooses voltage and 3 power; any other value, 2 included, chooses current.
  const std::int32_t input = s.input_kind == 1   ? core::electrical_input_voltage
                             : s.input_kind == 3 ? core::electrical_input_power
                                                 : core::electrical_input_current;
  p.electrical_input = OneBased<std::int32_t, 1>::filled({1}, input);
  p.machine_number = OneBased<std::int32_t, 1>::filled({1}, s.machine);
  p.time_unit = OneBased<std::int32_t, 1>::filled({1}, s.time_unit);
  // Tool control is sized 1 x programme_tool_slots x 2 for the single programme.
  p.tool_control = OneBased<std::int32_t, 3>(1, core::programme_tool_slots, 2);
  p.pulse_count = OneBased<std::int32_t, 1>::filled({1}, 1);
  p.frequency = OneBased<float, 1>::filled({1}, s.frequency);
  p.squeeze_time = OneBased<float, 1>::filled({1}, s.squeeze_time);
  p.weld_time = OneBased<float, 1>::filled({1}, s.weld_time);
  p.hold_time = OneBased<float, 1>::filled({1}, s.hold_time);
  p.off_time = OneBased<float, 1>::filled({1}, s.off_time);
  p.idle_time = OneBased<float, 1>::filled({1}, s.idle_time);

  core::WeldPulseTable& u = c.pulses;
  u.max_pulses = 1;
  u.pulse_point_capacity = core::new_pulse_point_count;
  u.active_pulse = 1;
  // The point count of pulse 1 of programme 1 is the default count of a new pulse.
  u.pulse_point_count = OneBased<std::int32_t, 2>::filled({1, 1}, core::new_pulse_point_count);
  u.conduction_angle = OneBased<float, 2>::filled({1, 1}, core::new_pulse_conduction_angle);
  u.cool_time = OneBased<float, 2>(1, 1);
  u.rms_value = OneBased<float, 2>::filled({1, 1}, 8.0f);
  u.pulse_end_time = OneBased<float, 2>::filled({1, 1}, s.weld_time);
  u.pulse_profile = OneBased<float, 4>(1, 2, core::new_pulse_point_count, 1);
  // The four profile points make a rectangular pulse: (0, 0), a jump at time 0 to the profile
  // current, a hold until weld_time, then a drop to 0 at weld_time.
  const float times[] = {0.0f, 0.0f, s.weld_time, s.weld_time};
  const float currents[] = {0.0f, new_case_profile_current, new_case_profile_current, 0.0f};
  for (int j = 1; j <= 4; ++j) {
    u.pulse_profile(1, core::pulse_profile_time, j, 1) = times[j - 1];
    u.pulse_profile(1, core::pulse_profile_value, j, 1) = currents[j - 1];
  }

  c.tool_steps.max_tool_steps = 1;
  c.tool_steps.active_step_tool = 1;
  c.tool_steps.active_step = 1;
  c.tool_steps.tool_steps = OneBased<float, 4>(1, core::programme_tool_slots, 1, 4);

  // Connections: one record of each, counts 0; one node entry.
  core::ConnectionTables& cn = c.connections;
  // The one existing connection is a new record: the default axis, diameter, height and temperature
  // that step 2 shows, as the reader and the editor's reset give it.
  cn.existing_connection_type = OneBased<std::int32_t, 1>();
  cn.existing_connections = OneBased<float, 2>();
  core::resize_existing_connections(1, 0, cn);
  cn.tool_connections = OneBased<float, 2>(10, 1);
  cn.tool_connection_velocities = OneBased<float, 2>(3, 1);
  cn.tool_connection_codes = OneBased<std::int32_t, 1>(1);
  cn.node_codes = OneBased<std::int32_t, 1>(1);
  // The count matches the one node code entry sized above.
  cn.node_code_count = 1;

  // The weld sequence's controller part: one weld of programme 1, one movement record.
  c.welds.weld_count = 1;
  c.welds.max_movements = 1;
  // Weld 1 uses programme 1, the only programme.
  c.welds.weld_program = OneBased<std::int32_t, 1>::filled({1}, 1);
  c.welds.room_temperature_start = OneBased<std::int32_t, 1>(1);
  c.welds.movement_count = OneBased<std::int32_t, 1>(1);
  c.movements.movement_time = OneBased<float, 2>(1, 1);
  c.movements.movement_parameters = OneBased<float, 3>(1, 1, 11);
  c.movements.moved_object_flags = OneBased<std::int32_t, 3>(1, 1, core::movement_extra_slots);

  // One pair is counted, and the 2 x 1 pair array starts as zeros.
  c.pair_count = 1;
  c.pairs = OneBased<float, 2>(2, 1);
}

void reset_simulation_parameters(core::CaseData& c, const NewCaseSettings& s) {
  core::SimulationParameters p;
  // Starts from a default parameter set whose option words come from the new-case settings; only
  // the processor count and the phase steps come from the Preferences.
  core::set_new_case_option_words(p);
  p.processor_count = s.processors;
  // Each phase step is converted from milliseconds to seconds, as in init_new_case.
  p.time_step_squeeze = s.squeeze_time_step / 1000.0f;
  p.time_step_weld = s.weld_time_step / 1000.0f;
  p.time_step_hold = s.hold_time_step / 1000.0f;
  p.time_step_off = s.off_time_step / 1000.0f;
  p.time_step_idle = s.idle_time_step / 1000.0f;
  c.simulation = p;
  c.header.problem_name = "Problem_ID_name";
  c.header.note = "Note/Description";
  c.simulation_table_1.clear();
  // Table 2 starts as the text of one pair of zeros rather than empty, while table 1 is cleared.
  c.simulation_table_2 = "0.000   0.000";
  c.tabulated_files.clear();
  // These weld and movement arrays shrink back to one entry, the same size init_new_case gives
  // them.
  c.welds.room_temperature_start = OneBased<std::int32_t, 1>(1);
  c.welds.movement_count = OneBased<std::int32_t, 1>(1);
  c.welds.exclude_last_idle_time = 1;
  c.welds.active_weld = 1;
  c.movements.movement_time = OneBased<float, 2>(1, 1);
  c.movements.movement_parameters = OneBased<float, 3>(1, 1, 11);
  c.movements.active_movement = 1;
  // The active pulse and step go back to 1, the only entries a new case has.
  c.pulses.active_pulse = 1;
  c.tool_steps.active_step = 1;
}

}  // namespace casefiles
