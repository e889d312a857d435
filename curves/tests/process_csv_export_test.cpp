// The tables of the process-curve CSV export read from cases written by the process-file writers: the
// row rule (new row, replaced row, gap, limits), the common step count, the conversions, the weld file's
// nuggets summed per weld, and the strength test on its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "case_folder.hpp"
#include "curves/process_csv_export.hpp"
#include "formats/process_csv.hpp"
#include "formats/process_files.hpp"

namespace {

namespace fs = std::filesystem;
namespace pf = formats::process_files;
namespace pc = formats::process_csv;

using curves_test::CaseFolder;

pf::ToolRecord tool(int step, int weld = 1) {
  pf::ToolRecord r;
  r.step = step;
  r.process_time = 0.001f * float(step);
  r.force = -2000.0f;
  r.velocity = -4.0f;
  r.time_increment = 0.001f;
  r.weld = weld;
  return r;
}

void put_tools(const CaseFolder& c, const std::vector<int>& steps, const std::vector<int>& welds = {},
               double version = 4.0) {
  pf::ToolFile f;
  f.version = version;
  for (std::size_t k = 0; k < steps.size(); ++k) f.records.push_back(tool(steps[k], welds.empty() ? 1 : welds[k]));
  ASSERT_TRUE(pf::write_tool(c.file("_1.tfc"), f).ok());
}

void put_electrical(const CaseFolder& c, const std::vector<int>& steps) {
  pf::ElectricalFile f;
  for (int s : steps) {
    pf::ElectricalRecord r;
    r.step = s;
    r.time = 0.001f * float(s);
    r.voltage = 0.5f;
    r.current = 1000.0f * float(s);
    r.resistance = 100.0f;
    r.power = 2000.0f;
    f.records.push_back(r);
  }
  ASSERT_TRUE(pf::write_electrical(c.file(".elc"), f).ok());
}

// One weld, two objects, one interface; from step 2 two nuggets; one further row that is not exported.
void put_weld(const CaseFolder& c, int steps, float interface_current = 3000.0f, float total = 10000.0f) {
  pf::WeldFile f;
  f.header.welds = 1;
  f.header.objects = 2;
  f.header.interfaces = 1;
  f.header.further = 1;
  f.header.rows = {1, 1, 1, 1};
  for (int k = 1; k <= steps; ++k) {
    pf::WeldStep s;
    s.step = k;
    s.time = 0.001f * float(k);
    s.current = total;
    s.nugget_counts = {k == 1 ? 1 : 2};
    for (int n = 0; n < s.nugget_counts[0]; ++n)
      for (float v : {interface_current, 2.0f, 0.5f, 0.25f, 0.75f}) s.nuggets.push_back(v);
    for (float v : {99.0f, 99.0f, 99.0f, 99.0f, 99.0f}) s.nuggets.push_back(v);
    f.steps.push_back(s);
  }
  ASSERT_TRUE(pf::write_weld(c.file(".wld"), f).ok());
}

float at(const pc::ProcessCsvContent& t, int row, int column) {
  return t.values[std::size_t(std::int64_t(row - 1) * pc::column_count(t.layout) + column)];
}

TEST(ProcessCsvExport, AWeldingCaseSideBySide) {
  CaseFolder c;
  put_tools(c, {1, 2, 3, 4, 5});
  put_electrical(c, {2, 3, 4, 5});
  put_weld(c, 4);
  const pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  EXPECT_EQ(t.layout.electrical, 1);
  EXPECT_EQ(t.layout.tools, 1);
  EXPECT_EQ(t.layout.welds, 1);
  EXPECT_EQ(t.rows, 4);  // the weld file's steps
  ASSERT_EQ(pc::column_count(t.layout), 1 + 4 + 3 + 1 + 2 + 4);
  // Row 1: the tool's time, the electrical zero row, the tool's values, weld 1's single nugget.
  EXPECT_FLOAT_EQ(at(t, 1, 0), 1.0f);
  EXPECT_FLOAT_EQ(at(t, 1, 2), 0.0f);
  EXPECT_FLOAT_EQ(at(t, 1, 5), -2.0f);
  EXPECT_FLOAT_EQ(at(t, 1, 6), -0.004f);
  EXPECT_FLOAT_EQ(at(t, 1, 8), 0.75f);  // the nugget volume
  // Row 2: the electrical record of step 2; weld 1 summed over its two nuggets.
  EXPECT_FLOAT_EQ(at(t, 2, 2), 2.0f);
  EXPECT_FLOAT_EQ(at(t, 2, 8), 1.5f);
  EXPECT_FLOAT_EQ(at(t, 2, 9), 1.0f);   // object 1
  EXPECT_FLOAT_EQ(at(t, 2, 10), 0.5f);  // object 2
  EXPECT_FLOAT_EQ(at(t, 2, 11), 4.0f);  // melted area
  EXPECT_FLOAT_EQ(at(t, 2, 12), std::sqrt(4.0f * 4.0f / 3.1415925f));
  EXPECT_FLOAT_EQ(at(t, 2, 13), 6.0f);   // kA
  EXPECT_FLOAT_EQ(at(t, 2, 14), 60.0f);  // per cent
  std::string text;
  ASSERT_TRUE(pc::encode(t, text).ok());
  EXPECT_EQ(text.substr(0, 10), ",,,,,,,,,W");
}

TEST(ProcessCsvExport, RowRuleAndCommonCount) {
  struct Case {
    const char* what;
    std::vector<int> tool_steps, elc_steps;
    int rows;
  };
  for (const Case& k : std::vector<Case>{
           {"tool steps jump from 5 to 7", {1, 2, 3, 4, 5, 7, 8}, {}, 5},
           {"a single tool record", {1}, {}, 1},
           {"the electrical file starts at step 1: two rows", {1, 2, 3, 4}, {1, 2, 3}, 2},
           {"a repeated step fills one row", {1, 2, 2, 3}, {}, 3},
           {"tool and electrical alike", {1, 2, 3, 4}, {2, 3, 4, 5, 6}, 4},
       }) {
    SCOPED_TRACE(k.what);
    CaseFolder c;
    put_tools(c, k.tool_steps);
    if (!k.elc_steps.empty()) put_electrical(c, k.elc_steps);
    const pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
    EXPECT_EQ(t.rows, k.rows);
  }
  // The later of two records of one step fills the row.
  CaseFolder c;
  c.put("_1.tfc",
        " 4.00\r\n 0 -1000 -1 0 0.001 0 0 0.001 1 1\r\n 0 -2000 -1 0 0.001 0 0 0.001 2 1\r\n"
        " 0 -3000 -1 0 0.001 0 0 0.002 2 1\r\n");
  const pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  EXPECT_FLOAT_EQ(at(t, 2, 1), -3.0f);
  EXPECT_FLOAT_EQ(at(t, 2, 0), 2.0f);
}

TEST(ProcessCsvExport, WeldChangeInAVersion26ToolFile) {
  CaseFolder c;
  put_tools(c, {1, 2, 3, 4}, {1, 1, 2, 2}, 2.6);
  const pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  ASSERT_EQ(t.rows, 4);
  EXPECT_FLOAT_EQ(at(t, 1, 2), -0.004f);
  EXPECT_FLOAT_EQ(at(t, 2, 2), 0.0f);     // the last step of weld 1
  EXPECT_FLOAT_EQ(at(t, 3, 2), -0.004f);  // weld 2's own increment
  EXPECT_FLOAT_EQ(at(t, 4, 2), -0.008f);
}

TEST(ProcessCsvExport, SmallCurrentsAndFullShares) {
  CaseFolder c;
  put_weld(c, 3, 0.05f, 10000.0f);  // 0.00005 kA per nugget
  pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  EXPECT_FLOAT_EQ(at(t, 1, 6), 0.0f);  // current
  EXPECT_FLOAT_EQ(at(t, 1, 7), 0.0f);  // share
  CaseFolder d;
  put_weld(d, 3, 9999.5f, 10000.0f);  // 99.995 % with one nugget
  t = curves::read_process_csv_tables(d.data_file());
  EXPECT_FLOAT_EQ(at(t, 1, 7), 100.0f);
  EXPECT_EQ(t.layout.welds, 1);
  EXPECT_EQ(t.rows, 3);
}

// The running displacement is summed in single precision, as the curve's reals are: over 300 steps the
// float sum and a double sum rounded at the end part, and the column holds the float sum.
TEST(ProcessCsvExport, DisplacementIsASinglePrecisionRunningSum) {
  CaseFolder c;
  std::vector<int> steps;
  for (int k = 1; k <= 300; ++k) steps.push_back(k);
  put_tools(c, steps);
  const pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  ASSERT_EQ(t.rows, 300);
  float sum = 0.0f;
  double wide = 0.0;
  bool parted = false;
  for (int k = 1; k <= 300; ++k) {
    sum += 0.001f * -4.0f;
    wide += static_cast<double>(0.001f) * -4.0;
    parted = parted || static_cast<float>(wide) != sum;
    EXPECT_EQ(at(t, k, 2), sum) << k;
  }
  EXPECT_TRUE(parted);  // the fixture shows the difference
}

TEST(ProcessCsvExport, StrengthTestAloneAndNoFiles) {
  CaseFolder c;
  c.put(".wst", " 4.00\r\n 0\r\n 11 0.5 0.5\r\n 0 2 1000\r\n 11 0.6 0.5\r\n 0 2 1500\r\n 12 1.0 0.5\r\n 0 2 2000\r\n");
  pc::ProcessCsvContent t = curves::read_process_csv_tables(c.data_file());
  EXPECT_EQ(t.rows, 10000);
  ASSERT_EQ(t.strength_test.size(), 2u);
  EXPECT_EQ(t.strength_test[0].step, 11);
  EXPECT_FLOAT_EQ(t.strength_test[0].elongation, 2.0f);  // the replaced record's running sum
  EXPECT_FLOAT_EQ(t.strength_test[0].load, 1.5f);
  EXPECT_FLOAT_EQ(t.strength_test[1].elongation, 3.0f);
  std::string text;
  ASSERT_TRUE(pc::encode(t, text).ok());
  EXPECT_EQ(text.rfind("Weld strength testing\r\nStep,Time [ms],Elongation [mm],Load [kN]\r\n", 0), 0u);

  CaseFolder none;
  t = curves::read_process_csv_tables(none.data_file());
  EXPECT_EQ(t.rows, 10000);
  ASSERT_TRUE(pc::encode(t, text).ok());
  EXPECT_EQ(text, "");

  // A weld file whose header cannot be read has no rows.
  CaseFolder bad;
  bad.put(".wld", " 4.00\r\n 1 x\r\n");
  t = curves::read_process_csv_tables(bad.data_file());
  EXPECT_EQ(t.rows, 0);
}

}  // namespace
