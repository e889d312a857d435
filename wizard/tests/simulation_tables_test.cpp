// The data file's derived tables: the rows of the first parameter table (and the texts refused as
// damaged), distinct materials and tabulated files, interface factors, mechanical profiles, weld
// times and the symmetry factor.
#include <gtest/gtest.h>

#include "casefiles/case_defaults.hpp"
#include "wizard/simulation_tables.hpp"

namespace {

using core::OneBased;
using Row = core::SimulationTables::Row;
using Point = core::SimulationTables::ProfilePoint;

// A fresh case with its simulation parameters reset to the new-case settings as well, the base
// that each test below changes.
core::CaseData new_case() {
  core::CaseData c;
  casefiles::init_new_case(c, casefiles::NewCaseSettings{});
  casefiles::reset_simulation_parameters(c, casefiles::NewCaseSettings{});
  return c;
}

// A case with objects of the given kinds and material numbers, everything else at its defaults.
core::CaseData case_with_objects(std::vector<int> kinds, std::vector<int> materials) {
  core::CaseData c = new_case();
  const int n = static_cast<int>(kinds.size());
  core::ObjectTable& o = c.objects;
  o.case_object_count = n;
  // The count is set first so the object arrays are resized to hold objects 1 to n before the loop
  // writes them.
  core::resize_all_object_arrays(o, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  o.tabulated_data_file = OneBased<std::string, 1>(n);
  for (int i = 1; i <= n; ++i) {
    o.object_kind(i) = kinds[static_cast<std::size_t>(i - 1)];
    o.material_number(i) = materials[static_cast<std::size_t>(i - 1)];
    // Object i gets the coefficients 10i+1 to 10i+6, so object 1 holds 11 to 16 and object 3 holds
    // 31 to 36, the rows the contact values are checked against.
    for (int j = 1; j <= 6; ++j) o.hill_coefficients(j, i) = static_cast<float>(10 * i + j);
  }
  return c;
}

TEST(SimulationTables, RowsOfTheFirstTable) {
  std::vector<Row> rows;
  // An empty result means the text was read; a value reports damage. A text of one blank is
  // refused and leaves no rows.
  EXPECT_FALSE(wizard::read_table_rows(" ", rows));
  EXPECT_TRUE(rows.empty());

  // Closed by ";" CR LF, then a last row ended by a blank.
  ASSERT_FALSE(wizard::read_table_rows("12 1 0 1 0.5 2.5;\r\n13 0 0 1 1.0 3.0 ", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 12);
  // The three integer fields after the number combine as 100a + 10b + c, so "1 0 1" gives 101 and
  // "0 0 1" gives 1.
  EXPECT_EQ(rows[0].code, 101);
  EXPECT_EQ(rows[0].value_1, 0.5f);
  EXPECT_EQ(rows[0].value_2, 2.5f);
  EXPECT_EQ(rows[1].number, 13);
  EXPECT_EQ(rows[1].code, 1);
  EXPECT_EQ(rows[1].value_2, 3.0f);

  // The text the data file reader makes (a blank before the ";" too), signs and exponents.
  ASSERT_FALSE(wizard::read_table_rows("1 0 1 1    -12.50 1.5E2 ;\r\n-2 1 1 1 .5 3D-1", rows));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].code, 11);
  EXPECT_EQ(rows[0].value_1, -12.5f);
  EXPECT_EQ(rows[0].value_2, 150.0f);
  EXPECT_EQ(rows[1].number, -2);
  EXPECT_EQ(rows[1].code, 111);
  // "3D-1" uses D as the exponent letter. 0.3 has no exact float, so a float comparison is used
  // here.
  EXPECT_FLOAT_EQ(rows[1].value_2, 0.3f);

  // 5000 characters, the last field running to the end of the text, are read.
  std::string full = "7 0 0 0 1.0 ";
  // The 12 leading characters, 4987 zeros and a final "2" make exactly 5000 characters. The last
  // field reads as 2.0.
  full += std::string(5000 - full.size() - 1, '0') + "2";
  ASSERT_EQ(full.size(), 5000u);
  ASSERT_FALSE(wizard::read_table_rows(full, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].value_2, 2.0f);

  // The codes at the ends of the integer range are kept.
  ASSERT_FALSE(wizard::read_table_rows("1 21474836 4 7 0 0; 2 -21474836 -4 -8 0 0", rows));
  ASSERT_EQ(rows.size(), 2u);
  // 21474836·100 + 4·10 + 7 = 2147483647, and the negative row gives −2147483600 − 40 − 8 =
  // −2147483648.
  EXPECT_EQ(rows[0].code, 2147483647);
  EXPECT_EQ(rows[1].code, -2147483647 - 1);
}

TEST(SimulationTables, DamagedTextsAreRefusedWithTheirRowAndField) {
  struct Case {
    const char* name;
    std::string text;
    int row;
    std::string field;
  };
  // The reported field is the refused text. For a code out of range it is all three integer
  // fields. A row cut short reports an empty field, and the length check reports row 0: 4990
  // blanks plus 15 characters make 5005.
  const std::vector<Case> cases = {
      {"a letter", "1 0 0 1 0.5 2.5;\r\n2 0 x 1 0.5 2.5;", 2, "x"},
      {"an asterisk", "1 0 0 1 ****** 2.5;", 1, "******"},
      {"a real in an integer field", "1 1.5 0 1 0.5 2.5;", 1, "1.5"},
      {"five fields", "1 0 0 1 0.5 2.5;\r\n2 0 0 1 0.5", 2, ""},
      {"5001 characters", std::string(4990, ' ') + "1 0 0 1 0.5 2.5", 0, "the text holds 5005 characters"},
      {"a code above the integers", "1 0 0 1 0.5 2.5;\r\n2 30000000 0 0 0.5 2.5;", 2, "30000000 0 0"},
      {"a code below the integers", "1 -21474837 -10 0 0.5 2.5;", 1, "-21474837 -10 0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The rows start filled, so the check below proves that a refusal clears them.
    std::vector<Row> rows{{1, 2, 3.0f, 4.0f}};
    const auto damage = wizard::read_table_rows(k.text, rows);
    ASSERT_TRUE(damage);
    EXPECT_EQ(damage->row, k.row);
    EXPECT_EQ(damage->field, k.field);
    EXPECT_TRUE(rows.empty());
  }
  EXPECT_EQ(wizard::table_damage_text({2, "x"}),
            "The simulation parameter table of the case is damaged in row 2 (field \"x\"). The data file was not "
            "written.");

  // A damaged text changes nothing of the case or of the tables.
  core::CaseData c = case_with_objects({2}, {313});
  c.simulation_table_1 = "1 0 0 1 0.5 x";
  // A weld time that a successful parse would recompute (see 320 below), so an unchanged case
  // shows the parse stopped.
  c.programs.weld_time(1) = 999.0f;
  const core::CaseData before = c;
  core::SimulationTables t;
  // A value the parse would overwrite, kept to show the tables are untouched too.
  t.symmetry_multiplicity = 99;
  ASSERT_TRUE(wizard::parse_simulation_tables(c, t));
  EXPECT_EQ(c, before);
  EXPECT_EQ(t.symmetry_multiplicity, 99);
}

TEST(SimulationTables, MaterialsFilesAndInterfaceFactors) {
  // Materials 313, 313 and 24 are distinct as {313, 24}. Objects of material 0 get position 0.
  core::CaseData c = case_with_objects({1, 2, 3, -1, 2}, {313, 313, 24, 0, 0});
  core::ObjectTable& o = c.objects;
  o.uses_tabulated_data(1) = 1;
  o.uses_tabulated_data(2) = 1;
  o.uses_tabulated_data(3) = 0;
  o.tabulated_data_file(1) = "steel.tab";
  // Trailing blanks do not make a second file, so the count stays 1.
  o.tabulated_data_file(2) = "steel.tab   ";  // the same name, blank-padded
  o.tabulated_data_file(3) = "ignored.tab";   // flag 0
  o.surface_condition(4) = 249;
  core::SimulationTables t;
  ASSERT_FALSE(wizard::parse_simulation_tables(c, t));
  EXPECT_EQ(t.materials, (std::vector<std::int32_t>{313, 24}));
  EXPECT_EQ(t.material_position, (std::vector<std::int32_t>{1, 1, 2, 0, 0}));
  ASSERT_EQ(t.contact_values.size(), 2u);
  // Each material takes the coefficients of the first object that uses it: 313 from object 1, 24
  // from object 3.
  EXPECT_EQ(t.contact_values[0], (std::array<float, 6>{11, 12, 13, 14, 15, 16}));  // its first object's
  EXPECT_EQ(t.contact_values[1], (std::array<float, 6>{31, 32, 33, 34, 35, 36}));
  EXPECT_EQ(t.tabulated_file_count, 1);
  EXPECT_EQ(t.object_file, (std::vector<std::int32_t>{1, 1, 0, 0, 0}));
  EXPECT_EQ(c.tabulated_files, std::vector<std::string>{"steel.tab"});
  ASSERT_EQ(t.interface_factor.size(), 5u);
  // Here only index 3, the fourth object with surface condition 249, gets a factor.
  EXPECT_EQ(t.interface_factor[2], 0.0f);
  EXPECT_EQ(t.interface_factor[3], wizard::interface_contact_factor(249));
  EXPECT_EQ(t.interface_factor[4], 0.0f);

  const std::vector<std::pair<int, float>> factors = {{250, 1.0f}, {0, 0.1f}, {249, 0.9964f}, {500, 10.0f}};
  // At 249 the factor is 0.0036·249 + 0.1 = 0.9964, and at 250 it is 1.0.
  for (const auto& [v, x] : factors) EXPECT_NEAR(wizard::interface_contact_factor(v), x, 1.0e-6f) << v;
  // Worked out in double from the single-precision constants, then rounded once.
  EXPECT_EQ(wizard::interface_contact_factor(249),
            static_cast<float>(static_cast<double>(0.0036f) * 249.0 + static_cast<double>(0.1f)));

  // No object uses a tabulated file: an empty list.
  o.uses_tabulated_data(1) = 0;
  o.uses_tabulated_data(2) = 0;
  // The same tables are parsed again, so the count and list must be rebuilt, not added to.
  ASSERT_FALSE(wizard::parse_simulation_tables(c, t));
  EXPECT_EQ(t.tabulated_file_count, 0);
  EXPECT_TRUE(c.tabulated_files.empty());
}

TEST(SimulationTables, ProfilesWeldTimesContactCodeAndSymmetry) {
  core::CaseData c = new_case();
  c.tool_count = 3;
  c.tool_mechanical_action(1) = core::tool_moving;
  c.tool_mechanical_action(2) = core::tool_stationary;
  c.tool_mechanical_action(3) = core::tool_free;
  // Room for two steps of the one program. The step count of tool 1 in program 1 is set to 2
  // below.
  core::resize_tool_step_table(2, c.tool_steps.max_tool_steps, c.programs.program_count, c.tool_steps);
  c.tool_steps.max_tool_steps = 2;
  c.programs.tool_control(1, 1, core::tool_control_step_count) = 2;
  auto& ts = c.tool_steps.tool_steps;
  const float steps[2][4] = {{1.0f, 20.0f, 40.0f, -3.5f}, {1.0f, 10.0f, 30.0f, -5.0f}};
  for (int s = 1; s <= 2; ++s)
    for (int v = 1; v <= 4; ++v) ts(1, 1, s, v) = steps[s - 1][v - 1];
  // Two pulses: (end 200, cool 20) and (100, 0).
  c.programs.pulse_count(1) = 2;
  c.pulses.pulse_end_time.resize({1, 2});
  c.pulses.cool_time.resize({1, 2});
  c.pulses.pulse_end_time(1, 1) = 200.0f;
  c.pulses.cool_time(1, 1) = 20.0f;
  c.pulses.pulse_end_time(1, 2) = 100.0f;
  c.pulses.cool_time(1, 2) = 0.0f;
  c.objects.symmetry_yz = 1;
  c.objects.symmetry_zx = 0;
  // This choice, with the tools present, gives contact code 3. With no tools and choice 1 it is 0,
  // as checked further down.
  c.simulation.option_choice[4] = 2;

  core::SimulationTables t;
  ASSERT_FALSE(wizard::parse_simulation_tables(c, t));
  EXPECT_EQ(t.profile_length, 5);
  // Each step adds two points, the end of its ramp and the end of its hold, after a start point at
  // 0. Step 1 reaches −3.5 at 20 and holds 40 to 60. Step 2 ramps 10 to 70 and holds 30 to 100.
  // That makes 1 + 2·2 = 5 points.
  const std::vector<Point> moving = {{0, 1, 0}, {20, 1, -3.5f}, {60, 1, -3.5f}, {70, 1, -5}, {100, 1, -5}};
  ASSERT_EQ(t.profile_points.size(), 3u);
  auto same = [](const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i].a != b[i].a || a[i].kind != b[i].kind || a[i].b != b[i].b) return false;
    return true;
  };
  EXPECT_TRUE(same(t.profile_points[0], moving));
  // The stationary and free tools get only their start point.
  EXPECT_TRUE(same(t.profile_points[1], {{0, 2, 0}}));
  EXPECT_TRUE(same(t.profile_points[2], {{0, 3, 0}}));
  EXPECT_EQ(t.profile_kind, (std::vector<std::int32_t>{1, 2, 3}));
  ASSERT_EQ(t.program_profile_points.size(), 1u);
  EXPECT_TRUE(same(t.program_profile_points[0][0], moving));
  // The pulses and their cool times add up: 200 + 20 + 100 + 0 = 320.
  EXPECT_EQ(c.programs.weld_time(1), 320.0f);
  // One symmetry plane (yz) doubles the model.
  EXPECT_EQ(t.symmetry_multiplicity, 2);
  EXPECT_EQ(t.contact_code, 3);

  // Without tools: no profiles at all.
  c.tool_count = 0;
  c.simulation.option_choice[4] = 1;
  ASSERT_FALSE(wizard::parse_simulation_tables(c, t));
  EXPECT_EQ(t.profile_length, 0);
  EXPECT_TRUE(t.profile_points.empty());
  EXPECT_TRUE(t.profile_kind.empty());
  EXPECT_EQ(t.contact_code, 0);
}

}  // namespace
