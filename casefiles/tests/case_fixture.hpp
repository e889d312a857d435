#pragma once
// Cases the data file tests share: a new case, and a full case with objects, tools, two programmes,
// welds with movements, connections, materials and two tabulated files.
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "casefiles/case_defaults.hpp"
#include "casefiles/input_file_writer.hpp"
#include "core/case_data.hpp"
#include "formats/material_database.hpp"
#include "shell/case_sources.hpp"
#include "wizard/simulation_tables.hpp"

namespace case_fixture {

namespace idf = formats::input_data_file;

inline core::CaseData new_case() {
  core::CaseData c;
  casefiles::init_new_case(c, casefiles::NewCaseSettings{});
  casefiles::reset_simulation_parameters(c, casefiles::NewCaseSettings{});
  return c;
}

// The test's own tabulated files and a material with a rate value below 0.1. The case holds what a
// user gives; the tables the data file carries besides (`t`) and the values the program works out
// from the case (the weld times, the list of tabulated files) come from the wizard's own table
// parser, as before every write of the data file, and the material block from the program's own
// lookup in a material table.
struct FullCase {
  core::CaseData c;
  core::SimulationTables t;
  casefiles::InputFileSources s;
};

inline FullCase full_case(const std::string& dir) {
  FullCase f;
  core::CaseData& c = f.c;
  c = new_case();
  using core::OneBased;
  const int O = 3, T = 2;
  core::ObjectTable& o = c.objects;
  o.case_object_count = O;
  o.object_kind = OneBased<std::int32_t, 1>::filled({O}, 1);
  o.object_kind(2) = 2;
  o.object_kind(3) = -1;
  o.material_number = OneBased<std::int32_t, 1>(O);
  o.material_number(1) = 2;
  o.material_number(2) = 313;
  o.interface_objects = OneBased<std::int32_t, 2>(O, 2);
  o.interface_objects(3, 1) = 1;
  o.interface_objects(3, 2) = 2;
  o.squeeze_out_temperatures = OneBased<float, 2>(2, O);
  o.squeeze_out_temperatures(1, 2) = 380.0f;
  o.squeeze_out_temperatures(2, 2) = 420.5f;
  o.coating_parent = OneBased<std::int32_t, 1>(O);
  o.layer_thickness = OneBased<float, 1>::filled({O}, 0.25f);
  o.cooling_kind = OneBased<std::int32_t, 1>::filled({O}, -1);
  o.cooling_kind(1) = 2;
  o.cooling_settings = OneBased<float, 2>(3, O);
  o.cooling_settings(1, 1) = 4.0f;
  o.cooling_settings(2, 1) = 20.0f;
  o.cooling_settings(3, 1) = 1.0f;
  o.contact_mode = OneBased<std::int32_t, 1>::filled({O}, 3);
  o.symmetry_zx = 0;  // the yz-plane alone: symmetry multiplicity 2
  o.uses_tabulated_data = OneBased<std::int32_t, 1>(O);
  o.uses_tabulated_data(1) = 1;
  o.uses_tabulated_data(2) = 1;
  o.tabulated_data_file = OneBased<std::string, 1>(O);
  o.tabulated_data_file(1) = dir + "/first.tab";
  o.tabulated_data_file(2) = dir + "/second.tab   ";
  o.surface_condition = OneBased<std::int32_t, 1>::filled({O}, core::default_surface_condition);
  o.hill_coefficients = OneBased<float, 2>(6, O);
  for (int j = 1; j <= 6; ++j) o.hill_coefficients(j, 1) = static_cast<float>(j);
  o.hill_coefficients(1, 2) = 0.5f;
  o.hill_coefficients(6, 2) = -1.0f;
  o.object_groups = OneBased<std::int32_t, 1>(O + 1);
  o.object_groups(1) = 1;
  o.object_groups(2) = 2;
  o.object_groups(3) = 1;
  o.object_groups(4) = 2;

  c.tool_count = T;
  c.tool_mechanical_action(1) = core::tool_moving;
  c.tool_electrical_connection(1) = core::tool_connected;
  c.tool_electrical_connection(2) = core::tool_shunt;
  c.connections.first_connected_tool = 1;
  c.connections.second_connected_tool = 2;

  // Two programmes, the second with two pulses and two steps of tool 1.
  core::WeldProgramTable& p = c.programs;
  p.program_count = 2;
  auto grow1 = [](auto& a, auto v) { a.resize({2}, v); };
  grow1(p.electrical_input, 1);
  grow1(p.machine_number, 2);
  grow1(p.time_unit, 2);
  grow1(p.pulse_count, 2);
  grow1(p.frequency, 60.0f);
  grow1(p.squeeze_time, 100.0f);
  grow1(p.weld_time, 0.0f);  // worked out from the pulses
  grow1(p.hold_time, 80.0f);
  grow1(p.off_time, 0.0f);
  grow1(p.idle_time, 20.0f);
  p.tool_control = OneBased<std::int32_t, 3>(2, 9, 2);
  p.tool_control(1, 1, 1) = 1;
  p.tool_control(2, 1, 1) = 2;
  p.tool_control(2, 1, 2) = 1;
  c.tool_steps.max_tool_steps = 2;
  c.tool_steps.tool_steps = OneBased<float, 4>(2, 9, 2, 4);
  c.tool_steps.tool_steps(1, 1, 1, 1) = 1.0f;
  c.tool_steps.tool_steps(1, 1, 1, 4) = 3.5f;
  c.tool_steps.tool_steps(2, 1, 1, 1) = 2.0f;
  c.tool_steps.tool_steps(2, 1, 2, 1) = 2.0f;
  c.tool_steps.tool_steps(2, 1, 2, 2) = 10.0f;
  c.tool_steps.tool_steps(2, 1, 2, 3) = 50.0f;
  c.tool_steps.tool_steps(2, 1, 2, 4) = -0.125f;
  core::WeldPulseTable& u = c.pulses;
  u.max_pulses = 2;
  u.pulse_point_count = OneBased<std::int32_t, 2>::filled({2, 2}, 4);
  u.pulse_point_count(2, 2) = 2;
  // Machine 1 is a direct-current machine (type 0), machine 2 a capacitor-discharge one (type 2):
  // every pulse has the levels of its RMS value, programme 1's at full conduction, and each pulse
  // ends at its last profile point.
  u.conduction_angle = OneBased<float, 2>::filled({2, 2}, 80.0f);
  u.conduction_angle(1, 1) = 100.0f;
  u.cool_time = OneBased<float, 2>::filled({2, 2}, 40.0f);
  u.rms_value = OneBased<float, 2>::filled({2, 2}, 7.25f);
  u.pulse_end_time = OneBased<float, 2>::filled({2, 2}, 30.0f);
  u.pulse_profile = OneBased<float, 4>(2, 2, 4, 2);
  for (int q = 1; q <= 2; ++q)
    for (int j = 1; j <= 4; ++j) {
      u.pulse_profile(q, 1, j, 1) = 10.0f * static_cast<float>(j - 1);
      u.pulse_profile(q, 2, j, 1) = j == 1 || j == 4 ? 0.0f : 7.25f;
    }
  u.rms_value(2, 2) = 6.0f;
  u.pulse_end_time(2, 2) = 150.0f;
  u.pulse_profile(2, 1, 2, 2) = 150.0f;
  u.pulse_profile(2, 2, 1, 2) = 6.0f;
  u.pulse_profile(2, 2, 2, 2) = 6.0f;

  // Two welds, the second with two movements.
  core::WeldSequence& w = c.welds;
  w.weld_count = 2;
  w.max_movements = 2;
  w.weld_program = OneBased<std::int32_t, 1>(2);
  w.weld_program(1) = 1;
  w.weld_program(2) = 2;
  w.room_temperature_start = OneBased<std::int32_t, 1>(2);
  w.room_temperature_start(2) = 1;
  w.movement_count = OneBased<std::int32_t, 1>(2);
  w.movement_count(2) = 2;
  w.exclude_last_idle_time = 0;
  core::MovementTable& m = c.movements;
  m.movement_time = OneBased<float, 2>(2, 2);
  m.movement_parameters = OneBased<float, 3>(2, 2, 11);
  m.moved_object_flags = OneBased<std::int32_t, 3>(2, 2, O + 10);
  m.movement_time(2, 1) = 100.0f;
  m.movement_time(2, 2) = 250.0f;
  m.movement_parameters(2, 1, 3) = -1.5f;
  m.movement_parameters(2, 2, 6) = 90.0f;
  m.movement_parameters(2, 2, 10) = -2.0f;
  m.moved_object_flags(2, 1, 1) = 1;
  m.moved_object_flags(2, 1, 4) = 1;  // tool 1
  m.moved_object_flags(2, 2, 6) = 1;  // after hold time

  // Connections: one tool connection, one existing shunt, two pairs.
  core::ConnectionTables& cn = c.connections;
  cn.tool_connection_count = 1;
  cn.tool_connection_codes(1) = 2;
  cn.tool_connection_velocities(3, 1) = -5.0f;
  cn.tool_connections(7, 1) = 45.0f;
  cn.existing_connection_count = 1;
  cn.existing_connection_type(1) = core::connection_shunt;
  // Axis z, diameter 6; height and temperature 0, as the fixture files hold them.
  cn.existing_connections(3, 1) = 1.0f;
  cn.existing_connections(7, 1) = 6.0f;
  cn.existing_connections(8, 1) = 0.0f;
  cn.existing_connections(9, 1) = 0.0f;
  c.include_existing_connections = 1;
  c.include_strength_testing = 1;
  c.simulation_type = 2;
  c.pair_count = 2;
  c.pairs = OneBased<float, 2>(2, 2);
  c.pairs(1, 2) = 0.5f;
  c.pairs(2, 2) = 1.0e-3f;
  c.header.problem_name = "   Cross tension test";
  c.header.note = "two sheets";
  // Parameter table 1 in the form the data file reader gives it; flag words 123 and 210.
  c.simulation_table_1 = "1 1 2 3      0.50      1.00;\r\n2 2 1 0      1.50     -2.00";
  c.simulation.option_choice[4] = 2;

  if (wizard::parse_simulation_tables(c, f.t)) std::abort();  // the table text above is whole

  f.s.machine_types = {0, 2};
  f.s.program_folder = dir;
  // The material database holds material 2 only (313 is not in it: empty tables, zero constants);
  // its block entry and derived limits are the program's own.
  auto db = std::make_shared<formats::MaterialTable>();
  formats::MaterialTable& d = *db;
  d.group_count = 1;
  d.group_names(1) = "Copper";
  d.group_last_material(1) = 1;
  d.material_count = 1;
  d.material_numbers(1) = 2;
  d.material_names(1) = "CuCrZr";
  const double record_1[4] = {-1.0, 0.01, 1070.0, 1080.0};
  for (int v = 1; v <= 4; ++v) d.property_record_1(v, 1) = record_1[v - 1];
  auto curve = [&](int c, std::vector<std::pair<double, double>> points) {
    d.curve_point_counts(c, 1) = static_cast<int>(points.size());
    for (std::size_t j = 0; j < points.size(); ++j) {
      d.curves(1, static_cast<int>(j) + 1, c, 1) = points[j].first;
      d.curves(2, static_cast<int>(j) + 1, c, 1) = points[j].second;
    }
  };
  curve(1, {{20.0, 320.0}, {800.0, 340.0}});
  curve(7, {{20.0, 0.34}});
  d.curve_point_counts(11, 1) = 1;
  const double row_11[5] = {20.0, 0.0, 1.0, 450.0, 0.0};
  for (int v = 1; v <= 5; ++v) d.curve_11(v, 1, 1) = row_11[v - 1];
  const double record_2[3] = {205.0, 8890.0, 1075.0}, record_3[4] = {450.0, 0.01, 0.06, 0.0},
               record_4[3] = {0.05, 0.01, 310.0}, record_6[2] = {150.0, 450.0},
               record_8[7] = {128.0, 0.34, 17.0, 8890.0, 320.0, 385.0, 0.0216};
  for (int v = 1; v <= 3; ++v) d.property_record_2(v, 1) = record_2[v - 1];
  for (int v = 1; v <= 4; ++v) d.property_record_3(v, 1) = record_3[v - 1];
  for (int v = 1; v <= 3; ++v) d.property_record_4(v, 1) = record_4[v - 1];
  for (int v = 1; v <= 2; ++v) d.property_record_6(v, 1) = record_6[v - 1];
  for (int v = 1; v <= 7; ++v) d.property_record_8(v, 1) = record_8[v - 1];
  f.s.material = [db](std::int32_t number, idf::Material& mat) {
    return shell::material_block_entry(*db, number, mat);
  };
  return f;
}

inline const char* const first_tab = "2 3\n3, 20.0\n0 1\n0.5 2\n1.0 2.5\n1 100.0\n0 0.25\n";
inline const char* const second_tab = "1 4 extra values are ignored\n4 1.0E2\n1 1\n2 2\n3 3\n4 4\n";

}  // namespace case_fixture
