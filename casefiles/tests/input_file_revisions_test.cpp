// Input data files of every older revision: one file per interval between consecutive revision
// bounds (and one at exactly 3.129), each read and checked field by field against the layout and
// defaults of its revision; the conversion of old tool profiles into mechanical steps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "case_fixture.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "old_data_files.hpp"

namespace {

namespace fs = std::filesystem;

// Builds the fixture case with the given object and tool counts, then resizes every per-object
// array from those counts and the case's weld and movement limits. The reader indexes into
// correctly sized arrays, and the same shape serves as the untouched baseline that later checks
// compare against.
core::CaseData case_with_objects(int objects, int tools) {
  core::CaseData c = case_fixture::new_case();
  c.objects.case_object_count = objects;
  c.tool_count = tools;
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  return c;
}

// Each test writes its bytes to one temporary data file and runs the kit headless, so message
// boxes are recorded rather than shown. TearDown stops the kit before it removes the file.
class OldRevisions : public ::testing::Test {
 protected:
  fs::path file;
  void SetUp() override {
    // The process id in the name keeps test processes running side by side from writing into the
    // same file.
    file = fs::temp_directory_path() / ("kalven_old_" + std::to_string(::getpid()) + ".i3d");
    kit::start_headless();
  }
  void TearDown() override {
    kit::stop();
    fs::remove(file);
  }
  // Reads `bytes` into a case with the fixture's two objects and one tool.
  core::CaseData read(const std::string& bytes, std::int32_t& flag, core::CaseData c = case_with_objects(2, 1)) {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the reader opens it.
    std::ofstream(file, std::ios::binary) << bytes;
    // Records are cleared before each read so that the box checks count only the boxes this read
    // raised.
    kit::headless::clear_records();
    // 2500 is the duration the reader falls back on when the file's test duration is 0 or absent;
    // the band test expects exactly that value. The flag is the reader's status, and 0 means
    // success.
    casefiles::read_input_file(file.string(), c, 2500.0f, flag);
    return c;
  }
};

// Revision strings, in rising order, that the old-file writer produces. The tests never compare
// floats at a bound. They test v > t with t just under it: "2.23" passes above(2.229f) while
// "2.22" does not.
const char* const bands[] = {"1.05", "1.08", "1.09", "1.10", "1.19", "1.53", "2.01", "2.22", "2.23", "2.31",  "2.32",
                             "2.33", "2.55", "2.62", "2.63", "2.71", "2.72", "2.73", "2.74", "3.12", "3.129", "3.13",
                             "3.22", "3.23", "3.24", "3.31", "3.44", "3.45", "3.51", "3.52", "3.61", "4.00"};

// One file per band, written and read in turn; each expectation picks its value from the band. For
// example, "1.09" is above 1.079 and 1.089 but not 1.099, so it gets the newer option choices,
// material 25 and one notice box.
TEST_F(OldRevisions, EveryBandReadsFromItsFile) {
  for (const char* band : bands) {
    SCOPED_TRACE(band);
    const float v = std::stof(band);
    auto above = [v](float t) { return v > t; };
    // A fresh case of the same shape, for the fields an older revision does not carry and so must
    // leave as they were.
    const core::CaseData before = case_with_objects(2, 1);
    std::int32_t flag = 0;
    const core::CaseData c = read(old_files::write(band), flag);
    ASSERT_EQ(flag, 0);
    const core::SimulationParameters& s = c.simulation;
    const core::ObjectTable& o = c.objects;
    const core::WeldProgramTable& p = c.programs;
    const core::ConnectionTables& cn = c.connections;

    // Header records.
    EXPECT_EQ(c.simulation_type, above(3.129f) ? 3 : 1);
    EXPECT_EQ(c.restart_step, 7);
    EXPECT_EQ(s.start_mode, 2);
    EXPECT_EQ(s.option_choice[1], 1);
    EXPECT_EQ(s.electrical_model, 1);
    EXPECT_EQ(s.thermal_model, 0);
    EXPECT_EQ(s.mechanical_model, 1);
    EXPECT_EQ(s.option_word_2, 5);
    EXPECT_EQ(s.processor_count, 3);
    EXPECT_EQ(c.force_control, 2);
    EXPECT_EQ(c.pulses.max_pulses, 1);
    EXPECT_EQ(c.pulses.pulse_point_capacity, 4);
    // Files from 1.08 on carry these option records; older files get the opposite defaults checked
    // here.
    const bool options = above(1.079f);
    EXPECT_EQ(s.elastic_loading, options ? 1 : 0);
    EXPECT_EQ(s.option_choice[3], options ? 1 : 2);
    EXPECT_EQ(s.option_choice[4], options ? 2 : 1);
    EXPECT_EQ(s.default_contact, options ? 2 : 1);
    EXPECT_EQ(s.option_choice[5], options ? 1 : 2);
    EXPECT_EQ(s.option_choice[6], options ? 1 : 2);
    EXPECT_EQ(s.option_choice[7], above(1.089f) ? 2 : 1);
    EXPECT_EQ(s.option_choice[8], 1);
    EXPECT_FLOAT_EQ(s.option_real[1], above(1.089f) ? 2.5f : 1.0f);
    EXPECT_EQ(s.option_real[2], 10.0f);
    EXPECT_EQ(s.option_real[3], 12.5f);
    EXPECT_EQ(s.initial_temperature, 30.0f);
    EXPECT_EQ(s.room_temperature, 21.0f);
    EXPECT_EQ(cn.first_connected_tool, 1);
    EXPECT_EQ(cn.second_connected_tool, 2);
    EXPECT_EQ(s.option_choice[9], 2);
    EXPECT_EQ(c.pair_count, 1);
    EXPECT_EQ(c.simulation_table_2, "    0.250     0.750");
    EXPECT_EQ(c.simulation_table_1, "8 1 0 1      1.50      2.25");

    // Process counts and time steps.
    const bool counts = above(2.229f);
    // Before 2.23 the file holds one weld and one programme. From 2.23 on it holds two of each,
    // which also switches the time steps and the idle-time flag below.
    const int W = counts ? 2 : 1, P = counts ? 2 : 1;
    EXPECT_EQ(s.option_word_10, counts ? 3 : 1);
    EXPECT_EQ(c.welds.weld_count, W);
    EXPECT_EQ(p.program_count, P);
    EXPECT_EQ(c.welds.max_movements, 2);
    EXPECT_EQ(c.tool_steps.max_tool_steps, above(2.329f) ? 2 : 1);
    EXPECT_EQ(c.welds.exclude_last_idle_time, counts ? 0 : 1);
    EXPECT_EQ(s.time_step_squeeze, counts ? 0.002f : 0.001f);
    EXPECT_EQ(s.time_step_idle, counts ? 0.06f : 0.01f);

    // Objects.
    EXPECT_EQ(o.object_kind(1), 2);
    EXPECT_EQ(o.object_kind(2), -1);
    EXPECT_EQ(o.squeeze_out_temperatures(2, 1), 450.0f);
    EXPECT_EQ(o.interface_objects(2, 1), 1);
    EXPECT_EQ(o.interface_objects(2, 2), -2);
    EXPECT_EQ(o.coating_parent(1), 0);
    EXPECT_EQ(o.coating_parent(2), 1);  // 0 in the file: the base object
    EXPECT_EQ(o.layer_thickness(2), 0.1f);
    EXPECT_EQ(o.material_number(1), above(1.099f) ? 17 : 25);
    EXPECT_EQ(o.material_number(2), 0);
    EXPECT_EQ(o.surface_condition(1), 250);
    EXPECT_EQ(o.surface_condition(2), 100);
    EXPECT_EQ(o.hill_coefficients(6, 2), 3.0f);
    // Cooling data exists only from 2.55. Before that, the whole arrays must equal the baseline's,
    // not just the entries for these objects.
    if (above(2.549f)) {
      EXPECT_EQ(o.cooling_kind(1), 2);
      EXPECT_EQ(o.cooling_kind(2), -1);
      EXPECT_EQ(o.cooling_settings(2, 1), 18.0f);
    } else {
      EXPECT_EQ(o.cooling_kind, before.objects.cooling_kind);
      EXPECT_EQ(o.cooling_settings, before.objects.cooling_settings);
    }
    EXPECT_EQ(o.contact_mode(1), above(2.009f) ? 2 : 0);
    EXPECT_EQ(o.contact_mode(2), above(2.009f) ? 3 : 0);
    EXPECT_EQ(o.object_groups(2), above(3.229f) ? 2 : 0);
    EXPECT_EQ(o.object_groups.extent(), 3);

    // Welds, movements and programmes.
    const core::MovementTable& mv = c.movements;
    EXPECT_EQ(mv.movement_time(1, 1), 15.0f);
    const core::WeldPulseTable& pu = c.pulses;
    // From 2.62 each weld names its own programme, and each programme carries its own tool steps,
    // pulses and idle time.
    if (above(2.619f)) {
      EXPECT_EQ(c.welds.weld_program(1), 2);  // 5 clamped to the programme count
      EXPECT_EQ(c.welds.weld_program(2), 1);  // -3
      EXPECT_EQ(c.welds.room_temperature_start(2), above(2.709f) ? 1 : 0);
      EXPECT_EQ(c.welds.movement_count(1), 1);
      EXPECT_EQ(c.welds.movement_count(2), 0);
      // The count of movement parameters per movement: 3 before 3.24, 6 from 3.24, 10 from 3.51
      // and 11 from 3.52. For "3.51", entries 1 to 10 read i + 0.5 and entry 11 stays 0.
      const int n = above(3.519f) ? 11 : above(3.509f) ? 10 : above(3.239f) ? 6 : 3;
      for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(mv.movement_parameters(1, 1, i), i <= n ? static_cast<float>(i) + 0.5f : 0.0f) << i;
      EXPECT_EQ(mv.moved_object_flags(1, 1, 3), 1);
      EXPECT_EQ(mv.moved_object_flags(1, 1, 4), above(2.729f) ? 1 : 0);
      for (int q = 1; q <= 2; ++q) {
        EXPECT_EQ(p.time_unit(q), q);
        EXPECT_EQ(p.pulse_count(q), 1);
        EXPECT_EQ(p.machine_number(q), q + 2);
        EXPECT_EQ(p.tool_control(q, 1, 1), 2);
        EXPECT_EQ(p.tool_control(q, 1, 2), q - 1);
        EXPECT_EQ(c.tool_steps.tool_steps(q, 1, 1, 3), 100.0f * q);
        EXPECT_EQ(c.tool_steps.tool_steps(q, 1, 2, 4), 3.5f);
        EXPECT_EQ(pu.cool_time(q, 1), 40.0f + q);
        // The expected current is (7000 + q) / 1000, for example 7.002 for q = 2. FLOAT_EQ absorbs
        // the rounding of that division.
        EXPECT_FLOAT_EQ(pu.pulse_profile(q, 2, 3, 1), (7000.0f + q) / 1000.0f);
        EXPECT_EQ(pu.pulse_profile(q, 2, 1, 1), 0.5f);
        EXPECT_EQ(pu.pulse_profile(q, 2, 4, 1), 0.6f);
        EXPECT_EQ(p.idle_time(q), 6.0f + q);
      }
      EXPECT_EQ(p.electrical_input(2), 3);
      EXPECT_EQ(p.frequency(1), 50.0f);
      EXPECT_EQ(s.machine_kind, 1);
    } else {
      // One block per weld, all into programme 1: the last block stays.
      for (int w = 1; w <= W; ++w) EXPECT_EQ(c.welds.weld_program(w), 1);
      // Programme 1 is what the last weld block left. Its time unit reads 6 only from 2.31, and
      // its machine number 44 only from 1.53.
      EXPECT_EQ(p.time_unit(1), above(2.309f) ? 6 : 0);
      EXPECT_EQ(p.pulse_count(1), 1);
      EXPECT_EQ(p.machine_number(1), above(1.529f) ? 44 : 0);
      if (above(2.219f)) {
        EXPECT_EQ(c.welds.movement_count(1), 1);
        EXPECT_EQ(mv.movement_parameters(1, 1, 3), 3.5f);
        EXPECT_EQ(mv.moved_object_flags(1, 1, 3), 1);
      } else {  // kept as written: the movements are there, the count stays 0
        EXPECT_EQ(c.welds.movement_count(1), 0);
        EXPECT_EQ(mv.movement_time(1, 2), 16.0f);
        EXPECT_EQ(mv.movement_parameters(1, 2, 1), 4.5f);
        EXPECT_EQ(mv.moved_object_flags(1, 2, 1), 0);
        EXPECT_EQ(mv.moved_object_flags(1, 2, 2), 1);
      }
      // Both values follow the last block: a two-weld file ends on input 3 and machine kind 2, and
      // a one-weld file on 1 and 1.
      EXPECT_EQ(p.electrical_input(1), W == 2 ? 3 : 1);
      EXPECT_EQ(s.machine_kind, W == 2 ? 2 : 1);
      // 40 + W is the last block's cool time, so with W = 2 an earlier block's 41 has been
      // overwritten by 42.
      EXPECT_EQ(pu.cool_time(1, 1), 40.0f + W);
      EXPECT_EQ(pu.pulse_profile(1, 2, 1, 1), 0.0f);  // rows 1 and 4 of every pulse: no current
      EXPECT_EQ(pu.pulse_profile(1, 2, 4, 1), 0.0f);
      EXPECT_EQ(pu.pulse_profile(1, 2, 2, 1), 7.25f);
      EXPECT_EQ(p.off_time(1), 5.0f);
      EXPECT_EQ(p.idle_time(1), counts ? 6.0f + W : 0.0f);
      // From 2.33 the programme's tool sections are read as written; before that they come from
      // converting a profile.
      if (above(2.329f)) {
        EXPECT_EQ(p.tool_control(1, 1, 1), 2);
        EXPECT_EQ(p.tool_control(1, 1, 2), W - 1);
        EXPECT_EQ(c.tool_steps.tool_steps(1, 1, 1, 3), 100.0f * W);
      } else {  // converted from the last block's profile: 2000 W held from 0 to 0.1 s
        EXPECT_EQ(c.tool_mechanical_action(1), 1);
        EXPECT_EQ(p.tool_control(1, 1, 1), 1);
        EXPECT_EQ(c.tool_steps.tool_steps(1, 1, 1, 1), 1.0f);
        EXPECT_EQ(c.tool_steps.tool_steps(1, 1, 1, 2), 0.0f);
        EXPECT_FLOAT_EQ(c.tool_steps.tool_steps(1, 1, 1, 3), 100.0f);
        // The held value grows with the last block, for example 4.0 when W = 2.
        EXPECT_FLOAT_EQ(c.tool_steps.tool_steps(1, 1, 1, 4), 2.0f * W);
      }
    }

    // Names, strength testing, connections, tools.
    EXPECT_EQ(c.header.problem_name, above(1.189f) ? " Old name" : before.header.problem_name);
    EXPECT_EQ(c.header.note, above(1.189f) ? "Old note" : before.header.note);
    // Strength testing and tool connections start with 2.63; below it, each testing value reads 0
    // apart from the fallback duration.
    const bool testing = above(2.629f);
    EXPECT_EQ(c.include_strength_testing, testing ? 1 : 0);
    EXPECT_EQ(cn.tool_connection_count, testing ? 1 : 0);
    EXPECT_EQ(c.test_duration, 2500.0f);  // 0 or absent: the preferences' duration
    EXPECT_EQ(c.test_time_step, testing ? 0.02f : 0.0f);
    EXPECT_EQ(c.test_option, above(2.719f) ? 4 : 1);
    EXPECT_EQ(c.damage_criterion, above(2.739f) ? 0 : 1);
    EXPECT_EQ(c.test_vector[2], above(2.719f) ? -1.0f : 0.0f);
    EXPECT_EQ(cn.tool_connection_codes.extent(), 1);
    EXPECT_EQ(cn.tool_connection_codes(1), above(2.719f) ? 3 : 0);
    EXPECT_EQ(cn.tool_connection_velocities(3, 1), testing ? 3.0f : 0.0f);
    EXPECT_EQ(cn.tool_connections(10, 1), testing ? 10.0f : 0.0f);
    // Existing connections start at 3.12. Entry 7 reads 6 in every band, even where the connection
    // count is 0.
    const bool existing = above(3.119f);
    EXPECT_EQ(cn.existing_connection_count, existing ? 1 : 0);
    EXPECT_EQ(c.include_existing_connections, existing ? 1 : 0);
    EXPECT_EQ(cn.existing_connection_type(1), above(3.239f) ? 2 : 1);
    EXPECT_EQ(cn.existing_connections(4, 1), existing ? 5.0f : 0.0f);
    EXPECT_EQ(cn.existing_connections(7, 1), 6.0f);
    EXPECT_EQ(cn.existing_connections(9, 1), above(3.219f) ? 800.0f : 21.0f);
    // Entries 1 and 2 change with 3.61, while entry 3 reads 2 in every band.
    EXPECT_EQ(c.tool_electrical_connection(1), above(3.609f) ? 3 : 1);
    EXPECT_EQ(c.tool_electrical_connection(2), above(3.609f) ? 2 : 1);
    EXPECT_EQ(c.tool_electrical_connection(3), 2);
    EXPECT_EQ(c.tool_count, 1);  // the case's own

    // The notice of files before 1.10, once.
    const auto& boxes = kit::headless::boxes();
    if (above(1.099f)) {
      EXPECT_TRUE(boxes.empty());
    } else {
      // Exactly one box across the whole read, however many records in the file trigger it.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].title, casefiles::old_material_title);
      EXPECT_EQ(boxes[0].text, casefiles::old_material_text);
    }
  }
}

// A case mode other than 0: no per-object, weld or programme data; those arrays stay as they were.
TEST_F(OldRevisions, CaseModeSkipsTheModelGroups) {
  const core::CaseData before = case_with_objects(2, 1);
  std::int32_t flag = 0;
  old_files::Options opt;
  opt.case_mode = 1;
  const core::CaseData c = read(old_files::write("4.00", opt), flag);
  ASSERT_EQ(flag, 0);
  // The mode shows up as option choice 2, where the band loop reads 1 for "4.00".
  EXPECT_EQ(c.simulation.option_choice[1], 2);
  EXPECT_EQ(c.welds.weld_program, before.welds.weld_program);
  EXPECT_EQ(c.movements.movement_parameters, before.movements.movement_parameters);
  EXPECT_EQ(c.programs.tool_control, before.programs.tool_control);
  EXPECT_EQ(c.pulses.pulse_profile, before.pulses.pulse_profile);
  EXPECT_EQ(c.objects.object_kind, before.objects.object_kind);
  // The second object's contact mode still reads 3, the same as the band loop gives for "4.00".
  EXPECT_EQ(c.objects.contact_mode(2), 3);
}

// Tool profiles of files before 2.33 become mechanical steps.
TEST_F(OldRevisions, ProfilesBecomeSteps) {
  using P = old_files::ProfilePoint;
  // One profile conversion: the stored points, the expected mechanical action, the expected steps,
  // and the expected mixed-control flag, which stays 0 unless given.
  struct Case {
    const char* what;
    std::vector<P> profile;  // times in ms, values as stored
    int action;
    std::vector<std::array<float, 4>> steps;
    int mixed = 0;
  };
  // Each step row holds four entries. For kind 1, the expected values are the stored values
  // divided by 1000 (2000 becomes 2) in every case except the single point, which keeps 5000.
  // Action 2 comes with no steps, either when every value lies near zero or when there are no
  // points.
  const Case cases[] = {
      {"one point, not scaled", {{0, 1, 5000}}, 1, {{1, 0, 0.02f, 5000}}},
      {"ramp from zero", {{0, 2, 0}, {500, 2, 3}}, 1, {{2, 500, 20, 3}}},
      {"hold then rise", {{0, 1, 2000}, {100, 1, 2000}, {300, 1, 4000}}, 1, {{1, 0, 100, 2}, {1, 200, 20, 4}}},
      {"second value not taken", {{0, 1, 5000}, {200, 1, 7000}}, 1, {{1, 0, 0, 5}}},
      {"all below the threshold", {{0, 1, 0.00005f}, {100, 1, -0.00005f}}, 2, {}},
      {"no points", {}, 2, {}},
      {"mixed control",
       {{0, 1, 2000}, {100, 1, 2000}, {200, 2, 3}, {300, 2, 3}},
       1,
       {{1, 0, 100, 2}, {2, 100, 100, 3}},
       1},
      // The second point only ends the first step; steps open at points 3, 4 and 5 and grow the table.
      {"rising values grow the table",
       {{0, 1, 1000}, {100, 1, 2000}, {200, 1, 3000}, {300, 1, 4000}, {400, 1, 5000}},
       1,
       {{1, 0, 0, 1}, {1, 100, 0, 3}, {1, 100, 0, 4}, {1, 100, 20, 5}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    old_files::Options opt;
    opt.profile = k.profile;
    opt.scale_by_block = false;
    std::int32_t flag = 0;
    // 2.32 is the newest revision whose profiles are still converted.
    const core::CaseData c = read(old_files::write("2.32", opt), flag);
    ASSERT_EQ(flag, 0);
    EXPECT_EQ(c.tool_mechanical_action(1), k.action);
    // Only action 1 leaves a step table to check.
    if (k.action != 1) continue;
    const int n = static_cast<int>(k.steps.size());
    // Entry 1 of the tool control holds the step count and entry 2 the mixed flag. The table's
    // step limit must have grown to at least that count, which is 4 in the last case.
    ASSERT_EQ(c.programs.tool_control(1, 1, 1), n);
    EXPECT_GE(c.tool_steps.max_tool_steps, n);
    EXPECT_EQ(c.programs.tool_control(1, 1, 2), k.mixed);
    for (int s = 1; s <= n; ++s)
      for (int e = 1; e <= 4; ++e)
        EXPECT_FLOAT_EQ(c.tool_steps.tool_steps(1, 1, s, e), k.steps[static_cast<std::size_t>(s - 1)][e - 1])
            << "step " << s << " entry " << e;
  }
}

}  // namespace
