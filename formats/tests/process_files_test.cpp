// Process files: the exact text of two saved steps of each kind, appends that build the same files,
// the version rules and the end-of-data rule of the readers.
#include "formats/process_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace pf = formats::process_files;

pf::ToolFile tool() {
  pf::ToolFile f;
  f.records.push_back({0.0f, -3000.0f, -12.5f, 0.0f, 0.002f, 0.0f, 0.0f, 0.002f, 1, 1});
  f.records.push_back({0.0f, -3250.5f, -0.25f, 0.0f, 0.004f, 0.0f, 0.0f, 0.006f, 2, 1});
  return f;
}

pf::ElectricalFile electrical() {
  pf::ElectricalFile f;
  f.records.push_back({0.002f, 0.85f, 8000.0f, 106.25f, 6800.0f, 1});
  f.records.push_back({0.006f, 0.8f, 8000.0f, 100.0f, 6400.0f, 2});
  return f;
}

pf::WeldFile weld() {
  pf::WeldFile f;
  f.header.welds = 1;
  f.header.objects = 2;
  f.header.interfaces = 1;
  f.header.further = 1;
  f.header.rows = {1, 2, 0, 0};
  pf::WeldStep a;
  a.step = 1;
  a.time = 0.002f;
  a.current = 8000.0f;
  a.nugget_counts = {1};
  a.nuggets = {8000, 1.5f, 0.5f, 0.25f, 0.75f, 0, 0, 0, 0, 0};
  pf::WeldStep b;
  b.step = 2;
  b.time = 0.006f;
  b.current = 8000.0f;
  b.nugget_counts = {2};
  b.nuggets = {5000, 3.0f, 1.0f, 1.0f, 2.0f, 3000, 2.0f, 0.5f, 0.5f, 1.0f, 0, 0, 0, 0, 0};
  f.steps = {a, b};
  return f;
}

pf::StrengthTestFile strength_test() {
  pf::StrengthTestFile f;
  f.header.intermediate_lines = 1;
  pf::StrengthTestRecord a;
  a.step = 31;
  a.time = 1.5f;
  a.time_increment = 0.5f;
  a.middle = {1, 2, 3, 4, 5, 6};
  a.last = {0, 2.0f, 1500.0f};
  pf::StrengthTestRecord b = a;
  b.step = 32;
  b.time = 2.0f;
  b.last = {0, 2.0f, 2250.0f};
  f.records = {a, b};
  return f;
}

std::string data(const char* name) { return format_fixtures::data_bytes(name); }

void expect_same(const pf::ToolFile& a, const pf::ToolFile& b) {
  EXPECT_EQ(a.has_version, b.has_version);
  EXPECT_FLOAT_EQ(float(a.version), float(b.version));
  ASSERT_EQ(a.records.size(), b.records.size());
  for (std::size_t k = 0; k < a.records.size(); ++k) {
    EXPECT_EQ(a.records[k].force, b.records[k].force);
    EXPECT_EQ(a.records[k].velocity, b.records[k].velocity);
    EXPECT_EQ(a.records[k].time_increment, b.records[k].time_increment);
    EXPECT_EQ(a.records[k].process_time, b.records[k].process_time);
    EXPECT_EQ(a.records[k].step, b.records[k].step);
    EXPECT_EQ(a.records[k].weld, b.records[k].weld);
  }
}

void expect_same(const pf::WeldFile& a, const pf::WeldFile& b) {
  EXPECT_EQ(a.header.welds, b.header.welds);
  EXPECT_EQ(a.header.objects, b.header.objects);
  EXPECT_EQ(a.header.interfaces, b.header.interfaces);
  EXPECT_EQ(a.header.further, b.header.further);
  EXPECT_EQ(a.header.rows, b.header.rows);
  ASSERT_EQ(a.steps.size(), b.steps.size());
  for (std::size_t k = 0; k < a.steps.size(); ++k) {
    EXPECT_EQ(a.steps[k].step, b.steps[k].step);
    EXPECT_EQ(a.steps[k].time, b.steps[k].time);
    EXPECT_EQ(a.steps[k].nugget_counts, b.steps[k].nugget_counts);
    EXPECT_EQ(a.steps[k].nuggets, b.steps[k].nuggets);
  }
}

TEST(ProcessFiles, TwoStepsOfEachKindAreTheFixtureTextAndReadBack) {
  std::string s;
  ASSERT_TRUE(pf::encode_tool(tool(), s).ok());
  EXPECT_EQ(s, data("two_steps_1.tfc"));
  ASSERT_TRUE(pf::encode_electrical(electrical(), s).ok());
  EXPECT_EQ(s, data("two_steps.elc"));
  ASSERT_TRUE(pf::encode_weld(weld(), s).ok());
  EXPECT_EQ(s, data("two_steps.wld"));
  ASSERT_TRUE(pf::encode_strength_test(strength_test(), s).ok());
  EXPECT_EQ(s, data("two_steps.wst"));

  pf::ToolFile t;
  ASSERT_TRUE(pf::read_tool(format_fixtures::data_path("two_steps_1.tfc"), t).ok());
  expect_same(t, tool());
  EXPECT_EQ(t.end.stopped_at_line, 0);
  pf::ElectricalFile e;
  ASSERT_TRUE(pf::read_electrical(format_fixtures::data_path("two_steps.elc"), e).ok());
  ASSERT_EQ(e.records.size(), 2u);
  EXPECT_EQ(e.records[1].resistance, 100.0f);
  EXPECT_EQ(e.records[1].step, 2);
  pf::WeldFile w;
  ASSERT_TRUE(pf::read_weld(format_fixtures::data_path("two_steps.wld"), w).ok());
  expect_same(w, weld());
  pf::StrengthTestFile st;
  ASSERT_TRUE(pf::read_strength_test(format_fixtures::data_path("two_steps.wst"), st).ok());
  ASSERT_EQ(st.records.size(), 2u);
  EXPECT_EQ(st.records[1].step, 32);
  EXPECT_EQ(st.records[1].middle, strength_test().records[1].middle);
  EXPECT_EQ(st.records[1].last[2], 2250.0f);
  EXPECT_EQ(pf::read_weld(format_fixtures::data_path("none.wld"), w).status, formats::Status::missing);
}

TEST(ProcessFiles, AppendingStepByStepBuildsTheSameFiles) {
  format_fixtures::ProgramFolder dir("pf_append");
  const std::string tfc = dir.file("c_1.tfc"), elc = dir.file("c.elc"), wld = dir.file("c.wld"),
                    wst = dir.file("c.wst");
  for (const pf::ToolRecord& r : tool().records) ASSERT_TRUE(pf::append_tool(tfc, r).ok());
  for (const pf::ElectricalRecord& r : electrical().records) ASSERT_TRUE(pf::append_electrical(elc, r).ok());
  for (const pf::WeldStep& s : weld().steps) ASSERT_TRUE(pf::append_weld(wld, weld().header, s).ok());
  for (const pf::StrengthTestRecord& r : strength_test().records)
    ASSERT_TRUE(pf::append_strength_test(wst, strength_test().header, r).ok());
  EXPECT_EQ(format_fixtures::read_bytes(tfc), data("two_steps_1.tfc"));
  EXPECT_EQ(format_fixtures::read_bytes(elc), data("two_steps.elc"));
  EXPECT_EQ(format_fixtures::read_bytes(wld), data("two_steps.wld"));
  EXPECT_EQ(format_fixtures::read_bytes(wst), data("two_steps.wst"));

  // A record that cannot be written leaves the file as it was; one that does not fit is refused.
  const std::string old = format_fixtures::read_bytes(elc);
  sysio::test_hooks::set_write_faults({10, false, 28});
  EXPECT_EQ(pf::append_electrical(elc, electrical().records[0]).status, formats::Status::write_failed);
  sysio::test_hooks::set_write_faults({});
  pf::ElectricalRecord nan = electrical().records[0];
  nan.voltage = std::nanf("");
  EXPECT_EQ(pf::append_electrical(elc, nan).status, formats::Status::too_large);
  EXPECT_EQ(format_fixtures::read_bytes(elc), old);
  // A last line without its end (written by another program) keeps its record; the new one follows.
  const std::string cut = data("two_steps.elc").substr(0, data("two_steps.elc").size() - 2);
  format_fixtures::write_bytes(elc, cut);
  ASSERT_TRUE(pf::append_electrical(elc, electrical().records[0]).ok());
  pf::ElectricalFile back;
  ASSERT_TRUE(pf::read_electrical(elc, back).ok());
  ASSERT_EQ(back.records.size(), 3u);
  EXPECT_EQ(back.records[1].step, 2);
  EXPECT_EQ(back.records[2].step, 1);

  pf::WeldStep too_many = weld().steps[1];
  too_many.nugget_counts = {3};
  EXPECT_EQ(pf::append_weld(wld, weld().header, too_many).status, formats::Status::damaged);
}

TEST(ProcessFiles, VersionsAndTheEndOfData) {
  const std::string rec9 = " 0 -3000 -12.5 0 0.002 0 0 0.002 1\r\n";
  const std::string rec10 = " 0 -3000 -12.5 0 0.002 0 0 0.002 1 2\r\n";
  struct ToolCase {
    const char* what;
    std::string text;
    bool has_version;
    float version;
    std::size_t records;
    std::int32_t weld;  // of the last record
    std::int64_t stopped;
  };
  const ToolCase tools[] = {
      {"2.56 has ten values", " 2.56\r\n" + rec10 + rec10, true, 2.56f, 2, 2, 0},
      {"2.559 has nine", "2.559\r\n" + rec9 + rec9, true, 2.559f, 2, 0, 0},
      {"no version line", rec9 + rec9, false, 0.0f, 2, 0, 0},
      {"a record over two lines", " 4.00\r\n 0 -3000 -12.5 0 0.002\r\n 0 0 0.002 1 2\r\n", true, 4.0f, 1, 2, 0},
      {"a last record cut short", " 4.00\r\n" + rec10 + " 0 -3000 -12.5\r\n", true, 4.0f, 1, 2, 3},
      {"a word ends the records", " 4.00\r\n" + rec10 + " x\r\n" + rec10, true, 4.0f, 1, 2, 3},
      {"empty", "", false, 0.0f, 0, 0, 0},
  };
  for (const ToolCase& k : tools) {
    SCOPED_TRACE(k.what);
    pf::ToolFile f;
    ASSERT_TRUE(pf::read_tool_text(k.text, f).ok());
    EXPECT_EQ(f.has_version, k.has_version);
    EXPECT_EQ(float(f.version), k.version);
    ASSERT_EQ(f.records.size(), k.records);
    if (k.records > 0) {
      EXPECT_EQ(f.records.back().weld, k.weld);
    }
    EXPECT_EQ(f.end.stopped_at_line, k.stopped);
  }

  const std::string nugget = " 1 2 3 4 5\r\n";
  struct WeldCase {
    const char* what;
    std::string text;
    std::size_t steps;
    std::vector<std::int32_t> last_counts;
    std::int64_t stopped;
  };
  const WeldCase welds[] = {
      {"3.5: four counts, no nugget counts", " 3.5\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n" + nugget, 1, {1}, 0},
      {"3.2: three counts",
       " 3.2\r\n 1 2 1\r\n 1 2\r\n 1 0.1 8000\r\n" + nugget + " 2 0.2 8000\r\n" + nugget,
       2,
       {1},
       0},
      {"no nugget in a weld", " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 0\r\n", 1, {0}, 0},
      {"a block cut short is dropped",
       " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 1\r\n" + nugget + " 2 0.2 8000\r\n 2\r\n" + nugget,
       1,
       {1},
       10},
      {"nugget lines beyond the objects are skipped",
       " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 1\r\n" + nugget + " 2 0.2 8000\r\n 3\r\n" + nugget + nugget +
           nugget,
       2,
       {2},
       0},
      {"a negative nugget count ends the records",
       " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 1\r\n" + nugget + " 2 0.2 8000\r\n -1\r\n",
       1,
       {1},
       8},
      {"a count of two thousand million needs more lines than the file holds",
       " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 1\r\n" + nugget + " 2 0.2 8000\r\n 2000000000\r\n" + nugget,
       1,
       {1},
       10},
  };
  for (const WeldCase& k : welds) {
    SCOPED_TRACE(k.what);
    pf::WeldFile f;
    ASSERT_TRUE(pf::read_weld_text(k.text, f).ok());
    ASSERT_EQ(f.steps.size(), k.steps);
    EXPECT_EQ(f.steps.back().nugget_counts, k.last_counts);
    EXPECT_EQ(f.end.stopped_at_line, k.stopped);
  }

  pf::StrengthTestFile st;
  ASSERT_TRUE(pf::read_strength_test_text(" 4.00\r\n 0\r\n 5 0.1 0.1\r\n 0 2 100\r\n 6 0.2 0.1\r\n 0 2\r\n", st).ok());
  ASSERT_EQ(st.records.size(), 1u);  // two-line records; the second cut short
  EXPECT_EQ(st.records[0].last[2], 100.0f);
  EXPECT_EQ(st.end.stopped_at_line, 6);

  // The header lines a weld or strength-test file must have.
  pf::WeldFile w;
  for (const char* bad : {"", " 4.00\r\n", " 4.00\r\n 1 2\r\n", " 4.00\r\n 1 -2 1 0\r\n",
                          " 4.00\r\n 2000000000 2 1 0\r\n", " 4.00\r\n 1 2 1 0\r\n 1\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(pf::read_weld_text(bad, w).status, formats::Status::damaged);
  }
  for (const char* bad : {"", " 4.00\r\n", " 4.00\r\n -1\r\n", " 4.00\r\n 2000000000\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(pf::read_strength_test_text(bad, st).status, formats::Status::damaged);
  }
  EXPECT_EQ(st.records.size(), 1u);  // unchanged by the failures
}

// The cursors read the same records as the whole-file readers, one at a time, and stop where the caller
// stops; opened from a file they leave out a last line still being written.
TEST(ProcessFiles, CursorsStreamWholeLinesOnly) {
  format_fixtures::ProgramFolder folder("process_cursors");
  const std::string tool = " 4.00\r\n 0 -3000 -12.5 0 0.002 0 0 0.002 1 1\r\n 0 -3100 -12.5 0 0.002 0 0 0.004 2 1\r\n";
  const std::string cut = " 0 -3200 -1";  // the next record, half written
  format_fixtures::write_bytes(folder.file("c_1.tfc"), tool + cut);
  pf::ToolCursor c;
  ASSERT_TRUE(pf::open_tool(folder.file("c_1.tfc"), c).ok());
  EXPECT_TRUE(c.has_version);
  pf::ToolRecord r;
  std::vector<int> steps;
  while (pf::next_tool(c, r)) steps.push_back(r.step);
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  EXPECT_EQ(c.lines.stopped_at_line, 0);
  // The whole-text reader takes the cut line as a record that cannot be read.
  pf::ToolFile whole;
  ASSERT_TRUE(pf::read_tool_text(tool + cut, whole).ok());
  EXPECT_EQ(whole.records.size(), 2u);
  EXPECT_EQ(whole.end.stopped_at_line, 4);

  // Weld steps one at a time, CR LF or LF alike, the same as the whole file.
  const std::string nugget = " 8000 1.5 0.5 0.25 0.75\n";
  const std::string weld = " 4.00\n 1 2 1 0\n 1 2\n 1 0.1 8000\n 1\n" + nugget + " 2 0.2 8000\n 2\n" + nugget + nugget;
  pf::WeldCursor w;
  ASSERT_TRUE(pf::open_weld_text(weld, w).ok());
  pf::WeldStep ws;
  ASSERT_TRUE(pf::next_weld(w, ws));
  EXPECT_EQ(ws.step, 1);
  ASSERT_TRUE(pf::next_weld(w, ws));
  EXPECT_EQ(ws.nugget_counts, std::vector<std::int32_t>{2});
  EXPECT_EQ(ws.nuggets.size(), 10u);
  EXPECT_FALSE(pf::next_weld(w, ws));
  EXPECT_EQ(pf::open_weld(folder.file("none.wld"), w).status, formats::Status::missing);
}

}  // namespace
