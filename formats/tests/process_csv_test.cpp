// The process-curve CSV: the three header rows for every combination of counts, the data rows and the
// strength-test block as exact bytes, wide values written at the width they need, and the written file
// read back by Python's csv module, numpy and pandas.
#include "formats/process_csv.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "export_checks.hpp"
#include "fixtures.hpp"

namespace {

namespace pc = formats::process_csv;

// Fields of a line as a reader splitting at commas sees them (one more, empty, after a trailing comma).
std::size_t fields(const std::string& row) {
  std::size_t n = 1;
  for (char c : row)
    if (c == ',') ++n;
  return n;
}

TEST(ProcessCsv, HeaderRowsOfTheExample) {
  // The electrical group, one tool, one weld, two objects, one interface: 16 fields each.
  const pc::ProcessCsvLayout l{1, 1, 1, 2, 1};
  EXPECT_EQ(pc::column_count(l), 15);
  EXPECT_EQ(pc::weld_row(l), ",,,,,,,,,Weld 1,Weld 1,Weld 1,Weld 1,Weld 1,Weld 1,Weld 1,\r\n");
  EXPECT_EQ(pc::owner_row(l),
            ",,Total,Total,Total,Total,Tool 1,Tool 1,Tool 1,Total,Object 1,Object 2,Interface 1,Interface 1,"
            "Interface 1,Interface 1,\r\n");
  EXPECT_EQ(pc::column_name_row(l),
            "Step,Time [ms],Voltage [V],Current [kA],Resistance [uOhm],Power [kW],Force [kN],Displacement [mm],"
            "Velocity [mm/s],Melted volume [mm3],Melted volume [mm3],Melted volume [mm3],Melted area [mm2],"
            "Melted mean diameter [mm2],Current [kA],Current [%],\r\n");
}

TEST(ProcessCsv, HeaderRowsForEveryCombination) {
  struct Case {
    pc::ProcessCsvLayout l;
    bool weld, owner;
    std::string owner_start;
  };
  const std::vector<Case> cases = {
      {{0, 2, 1, 1, 1}, true, true, ",,Tool 1,Tool 1,Tool 1,Tool 2,"},
      {{1, 2, 1, 1, 1}, true, true, ",,Total,Total,Total,Total,Tool 1,"},
      {{1, 0, 1, 1, 1}, true, true, ",,Total,Total,Total,Total,Total,Object 1,"},
      {{0, 0, 1, 0, 0}, true, true, ",,Total,\r\n"},
      {{1, 1, 0, 3, 2}, false, true, ",,Total,Total,Total,Total,Tool 1,Tool 1,Tool 1,\r\n"},
      {{0, 1, 0, 0, 0}, false, true, ",,Tool 1,Tool 1,Tool 1,\r\n"},
      {{1, 0, 0, 0, 0}, false, true, ",,Total,Total,Total,Total,\r\n"},
      {{0, 0, 0, 5, 5}, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::vector<int>{c.l.electrical, c.l.tools, c.l.welds}));
    EXPECT_EQ(!pc::weld_row(c.l).empty(), c.weld);
    EXPECT_EQ(!pc::owner_row(c.l).empty(), c.owner);
    EXPECT_EQ(!pc::column_name_row(c.l).empty(), c.owner);
    EXPECT_EQ(pc::owner_row(c.l).substr(0, c.owner_start.size()), c.owner_start);
  }
  // Twelve welds: one and two digits; eleven interfaces after three objects.
  const pc::ProcessCsvLayout twelve{0, 0, 12, 0, 0};
  EXPECT_EQ(pc::weld_row(twelve),
            ",,Weld 1,Weld 2,Weld 3,Weld 4,Weld 5,Weld 6,Weld 7,Weld 8,Weld 9,Weld 10,Weld 11,"
            "Weld 12,\r\n");
  const std::string owners = pc::owner_row({0, 0, 1, 3, 11});
  EXPECT_NE(owners.find("Object 3,Interface 1,"), std::string::npos);
  EXPECT_NE(owners.find("Interface 9,Interface 10,Interface 10,Interface 10,Interface 10,Interface 11,"),
            std::string::npos);
}

// Every header row and data row has 2 + 4E + 3T + W (1 + O + 4I) fields, one more when split at commas.
TEST(ProcessCsv, FieldCountOverAGridOfCounts) {
  for (int e = 0; e <= 1; ++e)
    for (int t : {0, 1, 9})
      for (int w : {0, 1, 3})
        for (int o : {0, 2})
          for (int i : {0, 1, 10}) {
            const pc::ProcessCsvLayout l{e, t, w, o, i};
            if (e == 0 && t == 0 && w == 0) continue;
            const std::size_t want = std::size_t(2 + 4 * e + 3 * t + w * (1 + o + 4 * i)) + 1;
            pc::ProcessCsvContent c;
            c.layout = l;
            c.rows = 2;
            c.values.assign(std::size_t(2 * pc::column_count(l)), 1.5f);
            std::string text;
            ASSERT_TRUE(pc::encode(c, text).ok());
            std::size_t lines = 0, start = 0;
            for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
              EXPECT_EQ(fields(text.substr(start, end - start)), want) << e << t << w << o << i;
              start = end + 2;
              ++lines;
            }
            EXPECT_EQ(start, text.size());
            EXPECT_EQ(lines, std::size_t(w >= 1 ? 5 : 4));
          }
}

TEST(ProcessCsv, DataRowsAndTheStrengthTestBlockAreTheBytes) {
  pc::ProcessCsvContent c;
  c.layout = {1, 0, 0, 0, 0};
  c.rows = 2;
  c.values = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, 0.85f, 8.0f, 106.25f, -6.8f};
  c.strength_test = {{31, 1500.0f, 1.0f, 1.5f}, {32, 2000.0f, 2.0f, 12345678901.0f}};
  std::string text;
  ASSERT_TRUE(pc::encode(c, text).ok());
  const std::string want =
      ",,Total,Total,Total,Total,\r\n"
      "Step,Time [ms],Voltage [V],Current [kA],Resistance [uOhm],Power [kW],\r\n"
      "      1,        0.0000000,        0.0000000,        0.0000000,        0.0000000,        0.0000000,\r\n"
      "      2,        2.0000000,        0.8500000,        8.0000000,      106.2500000,       -6.8000002,\r\n"
      "Weld strength testing\r\n"
      "Step,Time [ms],Elongation [mm],Load [kN]\r\n"
      "     31,     1500.0000000,        1.0000000,        1.5000000\r\n"
      "     32,     2000.0000000,        2.0000000,12345678848.0000000\r\n";
  EXPECT_EQ(text, want);

  // Only a strength test: the block alone. No curves at all: nothing.
  c.layout = {};
  c.values.assign(2, 0.0f);
  ASSERT_TRUE(pc::encode(c, text).ok());
  EXPECT_EQ(text.substr(0, 23), "Weld strength testing\r\n");
  c.strength_test.clear();
  ASSERT_TRUE(pc::encode(c, text).ok());
  EXPECT_EQ(text, "");
  // Values that do not match the rows and columns.
  c.values.push_back(1.0f);
  EXPECT_EQ(pc::encode(c, text).status, formats::Status::damaged);
}

// Values of every size and sign: small, negative, whole, and a few wider than 17 characters.
std::vector<float> spread(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t k = 0; k < n; ++k) {
    const float m = float(int(k * 37 % 1001) - 500) / 7.0f;
    v[k] = m * std::pow(10.0f, float(int(k % 9) - 4));
  }
  if (n > 5) v[5] = 123456789012.0f;
  if (n > 7) v[7] = -98765432109.0f;
  return v;
}

// The file as written, read by the csv module, numpy.genfromtxt (header rows skipped, b rows) and
// pandas.read_csv (the header rows as column labels); the labels are rebuilt in Python from the counts.
TEST(ProcessCsv, PythonReadsTheTable) {
  struct Case {
    const char* what;
    pc::ProcessCsvLayout l;
    int rows;
    int strength;
  };
  for (const Case& k : std::vector<Case>{
           {"the header example", {1, 1, 1, 2, 1}, 3, 0},
           {"tools only, with a strength test", {0, 2, 0, 0, 0}, 4, 3},
           {"electrical only, one row", {1, 0, 0, 0, 0}, 1, 0},
           {"welds without interfaces", {0, 0, 2, 3, 0}, 2, 0},
           {"nine tools, twelve welds, eleven interfaces", {1, 9, 12, 3, 11}, 3, 1},
           {"a strength test alone", {0, 0, 0, 0, 0}, 2, 2},
       }) {
    SCOPED_TRACE(k.what);
    format_fixtures::ProgramFolder folder("process_csv_py");
    pc::ProcessCsvContent c;
    c.layout = k.l;
    c.rows = k.rows;
    c.values = spread(std::size_t(k.rows * pc::column_count(k.l)));
    for (int r = 1; r <= k.strength; ++r)
      c.strength_test.push_back({30 + r, 1500.0f * float(r), 0.0625f * float(r), -1.0f / float(r)});
    const std::string csv = folder.file("curves.csv"), expectation = folder.file("expected.txt");
    ASSERT_TRUE(pc::write(csv, c).ok());
    export_checks::write_csv_expectation(expectation, c);
    const export_checks::CheckRun run = export_checks::run_check("process_csv_check.py", {csv, expectation});
    if (run.verdict == export_checks::Verdict::skipped) GTEST_SKIP() << run.why;
    EXPECT_EQ(run.verdict, export_checks::Verdict::passed) << run.why;
  }
}

}  // namespace
