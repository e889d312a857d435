/*
 * Gathers what new cases and case input files are built from: the preference defaults, the
 * material entries and machine types held in the app state, and the program folder. Material
 * lookups are passed on as a callback that holds a pointer to the table in the app state, so the
 * table must outlive the returned sources and be reloaded in place. reload_case_databases refills
 * both databases from the program directory and reports a bad machine database before falling back
 * to a missing-machine table.
 */
#include "shell/case_sources.hpp"

#include <algorithm>

#include "kit/box.hpp"

namespace shell {

namespace idf = formats::input_data_file;

// Copies each default time, time step, the machine, unit, frequency, processor count and test
// settings from the preferences, field by field, into new-case settings.
casefiles::NewCaseSettings new_case_settings(const Preferences& p) {
  casefiles::NewCaseSettings s;
  s.machine = p.machine;
  s.time_unit = p.time_unit;
  s.input_kind = p.input_kind;
  s.frequency = p.frequency;
  s.squeeze_time = p.squeeze_time;
  s.weld_time = p.weld_time;
  s.hold_time = p.hold_time;
  s.off_time = p.off_time;
  s.idle_time = p.idle_time;
  s.processors = p.processors;
  s.initial_time_step = p.initial_time_step;
  s.saving_interval = p.saving_interval;
  s.test_duration = p.test_duration;
  s.test_time_step = p.test_time_step;
  s.damage_criterion = p.damage_criterion;
  s.squeeze_time_step = p.squeeze_time_step;
  s.weld_time_step = p.weld_time_step;
  s.hold_time_step = p.hold_time_step;
  s.off_time_step = p.off_time_step;
  s.idle_time_step = p.idle_time_step;
  return s;
}

// Returns false and leaves out untouched when find_material gives an index of 0 or below.
// Otherwise it builds the entry in a local and moves it into out only at the end.
bool material_block_entry(const MaterialTable& t, std::int32_t number, idf::Material& out) {
  const int i = find_material(t, number);
  if (i <= 0) return false;
  idf::Material m;
  m.group_a = {0.0, t.property_record_1(2, i), t.property_record_1(3, i), t.property_record_1(4, i)};
  // Each curve's row count is clamped to 0..material_curve_points, so a negative or oversized
  // stored count never reads past the curve array.
  auto rows = [&](int curve) { return std::clamp(t.curve_point_counts(curve, i), 0, material_curve_points); };
  // The order here sets the order of the eight pair tables in the entry: for example, table 4
  // takes stored curve 3 and table 7 takes curve 7.
  constexpr int pair_curves[8] = {1, 2, 6, 8, 3, 9, 10, 7};
  for (int k = 0; k < 8; ++k) {
    const int c = pair_curves[k];
    for (int j = 1; j <= rows(c); ++j) m.pair_tables[k].push_back({t.curves(1, j, c, i), t.curves(2, j, c, i)});
  }
  for (int j = 1; j <= rows(11); ++j)
    m.five_table.push_back(
        {t.curve_11(1, j, i), t.curve_11(2, j, i), t.curve_11(3, j, i), t.curve_11(4, j, i), t.curve_11(5, j, i)});
  for (int v = 1; v <= 3; ++v) m.group_b[v - 1] = t.property_record_2(v, i);
  for (int v = 1; v <= 4; ++v) m.group_c[v - 1] = t.property_record_3(v, i);
  for (int v = 1; v <= 3; ++v) m.group_d[v - 1] = t.property_record_4(v, i);
  for (int v = 1; v <= 7; ++v) m.group_e[v - 1] = t.property_record_8(v, i);
  // The limit inputs are taken from the same records as groups c and d, plus record 6, and
  // set_derived_limits then fills the limits of m from them.
  idf::LimitSources src;
  src.k = t.property_record_3(1, i);
  src.e0 = t.property_record_3(2, i);
  src.n = t.property_record_3(3, i);
  src.rate = t.property_record_4(1, i);
  src.exponent = t.property_record_4(2, i);
  src.stress = t.property_record_4(3, i);
  src.lower_stress = t.property_record_6(1, i);
  src.given_upper = t.property_record_6(2, i);
  idf::set_derived_limits(src, m);
  out = std::move(m);
  return true;
}

casefiles::InputFileSources input_file_sources(const AppState& app) {
  casefiles::InputFileSources s;
  const MaterialTable* table = &app.settings.materials;
  // The lambda captures a pointer to the settings' table, not a copy. It therefore sees later
  // reloads, but it must not outlive app.
  s.material = [table](std::int32_t number, idf::Material& m) { return material_block_entry(*table, number, m); };
  for (int i = 1; i <= app.case_machines.count; ++i) s.machine_types.push_back(app.case_machines.types(i));
  s.program_folder = app.program.program_directory;
  return s;
}

void reload_case_databases(AppState& app) {
  const std::string& dir = app.program.program_directory;
  int status = 0;
  load_material_database(status, dir, app.settings.materials);  // its status is not shown here
  const int machines = load_machine_database(dir, app.case_machines);
  // Status 0 means the machine database loaded and is used as it is. Status 1 is a wrong version
  // and 2 a damaged file; any other non-zero status gives no message but still falls back.
  if (machines == 0) return;
  constexpr const char* title = "Error when loading database";
  if (machines == 1)
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "Wrong version of the machine database, MACHINE.DBS", title);
  else if (machines == 2)
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "Required machine database, MACHINE.DBS, was damaged.", title);
  set_missing_machine_table(app.case_machines);
}

}  // namespace shell
