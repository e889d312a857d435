// Process files: the exact text of two saved steps of each kind, appends that build the same files,
// the version rules and the end-of-data rule of the readers.
#include "formats/process_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "block_borders.hpp"
#include "fixtures.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace pf = formats::process_files;

// The fields are, in order: f1, force, velocity, f4, time_increment, f6, f7, process_time, step
// and weld. The process time adds up the increments: 0.002 + 0.004 = 0.006.
pf::ToolFile tool() {
  pf::ToolFile f;
  f.records.push_back({0.0f, -3000.0f, -12.5f, 0.0f, 0.002f, 0.0f, 0.0f, 0.002f, 1, 1});
  f.records.push_back({0.0f, -3250.5f, -0.25f, 0.0f, 0.004f, 0.0f, 0.0f, 0.006f, 2, 1});
  return f;
}

// The fields are time, voltage, current, resistance, power and step. The values agree with each
// other: 0.85 × 8000 = 6800, and 0.85 / 8000 = 106.25 µΩ; likewise 0.8 × 8000 = 6400, and 0.8 /
// 8000 = 100 µΩ.
pf::ElectricalFile electrical() {
  pf::ElectricalFile f;
  f.records.push_back({0.002f, 0.85f, 8000.0f, 106.25f, 6800.0f, 1});
  f.records.push_back({0.006f, 0.8f, 8000.0f, 100.0f, 6400.0f, 2});
  return f;
}

// There is one weld with two objects, one interface and one further group. Nuggets are kept in
// groups of five values: step a gives count 1 with 10 values, and step b gives count 2 with 15
// values, with the last group all zeros.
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

// Returns the bytes of a fixture in the test data folder.
std::string data(const char* name) { return format_fixtures::data_bytes(name); }

// Compares the version and the named fields of each record exactly; f1, f4, f6 and f7 are left
// out.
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

// Each encoder must produce the fixture text byte for byte. Then each reader must turn that
// fixture back into the same content.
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
  // Zero means reading reached the end with nothing left unread; the version cases below give a
  // line number when a record ends the data.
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

// Each file starts absent. Appending one record at a time must rebuild the fixture exactly,
// including its opening lines.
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

  // The records of several steps appended at once: the same bytes; a record that does not fit refuses
  // them all and leaves the file as it was.
  {
    const std::string tfc2 = dir.file("d_1.tfc"), elc2 = dir.file("d.elc"), wld2 = dir.file("d.wld"),
                      wst2 = dir.file("d.wst");
    const pf::ToolFile t = tool();
    // The tool records are appended as a span of one and then the rest, which must give the same
    // bytes as appending them one by one.
    ASSERT_TRUE(pf::append_tool(tfc2, std::span<const pf::ToolRecord>(t.records.data(), 1)).ok());
    ASSERT_TRUE(pf::append_tool(tfc2, std::span<const pf::ToolRecord>(t.records).subspan(1)).ok());
    ASSERT_TRUE(pf::append_electrical(elc2, std::span<const pf::ElectricalRecord>(electrical().records)).ok());
    ASSERT_TRUE(pf::append_weld(wld2, weld().header, std::span<const pf::WeldStep>(weld().steps)).ok());
    ASSERT_TRUE(pf::append_strength_test(wst2, strength_test().header,
                                         std::span<const pf::StrengthTestRecord>(strength_test().records))
                    .ok());
    EXPECT_EQ(format_fixtures::read_bytes(tfc2), data("two_steps_1.tfc"));
    EXPECT_EQ(format_fixtures::read_bytes(elc2), data("two_steps.elc"));
    EXPECT_EQ(format_fixtures::read_bytes(wld2), data("two_steps.wld"));
    EXPECT_EQ(format_fixtures::read_bytes(wst2), data("two_steps.wst"));
    std::vector<pf::ElectricalRecord> two = electrical().records;
    // A NaN voltage cannot be written in its field. The whole span is refused as too_large,
    // including the first record, which would fit, and the file keeps its two-step bytes.
    two[1].voltage = std::nanf("");
    EXPECT_EQ(pf::append_electrical(elc2, std::span<const pf::ElectricalRecord>(two)).status,
              formats::Status::too_large);
    EXPECT_EQ(format_fixtures::read_bytes(elc2), data("two_steps.elc"));
  }

  // A record that cannot be written leaves the file as it was; one that does not fit is refused.
  const std::string old = format_fixtures::read_bytes(elc);
  // An injected write fault makes the append fail as write_failed. The faults are cleared right
  // after, so later writes are unaffected.
  sysio::test_hooks::set_write_faults({10, false, 28});
  EXPECT_EQ(pf::append_electrical(elc, electrical().records[0]).status, formats::Status::write_failed);
  sysio::test_hooks::set_write_faults({});
  pf::ElectricalRecord nan = electrical().records[0];
  nan.voltage = std::nanf("");
  EXPECT_EQ(pf::append_electrical(elc, nan).status, formats::Status::too_large);
  // After both refused appends, the file still holds exactly its bytes from before them.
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

  // A count of 3 is given with the 15 values of a count of 2, and the append refuses it as
  // damaged.
  pf::WeldStep too_many = weld().steps[1];
  too_many.nugget_counts = {3};
  EXPECT_EQ(pf::append_weld(wld, weld().header, too_many).status, formats::Status::damaged);
}

TEST(ProcessFiles, VersionsAndTheEndOfData) {
  // The two record forms: nine values with no weld, read as weld 0, and ten values with the weld
  // last.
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
  // Every case reads successfully: a broken record ends the data rather than failing the read.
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
  // Each text lacks or breaks a required header line: no version, no counts, too few counts, a
  // negative object count, a weld count of two thousand million, or a short rows line.
  for (const char* bad : {"", " 4.00\r\n", " 4.00\r\n 1 2\r\n", " 4.00\r\n 1 -2 1 0\r\n",
                          " 4.00\r\n 2000000000 2 1 0\r\n", " 4.00\r\n 1 2 1 0\r\n 1\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(pf::read_weld_text(bad, w).status, formats::Status::damaged);
  }
  for (const char* bad : {"", " 4.00\r\n", " 4.00\r\n -1\r\n", " 4.00\r\n 2000000000\r\n"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(pf::read_strength_test_text(bad, st).status, formats::Status::damaged);
  }
  // The failed reads leave st as the last successful read filled it.
  EXPECT_EQ(st.records.size(), 1u);  // unchanged by the failures
}


// What a reading gave, every value exactly (reals as hexadecimal), for comparing two readings.
std::string hex(double v) {
  // The %a format prints the exact binary value, so two readings compare equal only if every bit
  // agrees.
  char b[40];
  std::snprintf(b, sizeof b, " %a", v);
  return b;
}

// Appends the outcome's status as a number, its line and detail, and the line where records
// stopped.
std::string described(const formats::Outcome& o, std::int64_t stopped) {
  return " | status " + std::to_string(int(o.status)) + " line " + std::to_string(o.line) + " " + o.detail +
         " | stopped at " + std::to_string(stopped);
}

// Lists every field of every record, including f1, f4, f6 and f7, so a difference in any of them
// shows.
std::string describe(const pf::ToolFile& f) {
  std::string d = (f.has_version ? "version" : "no version") + hex(f.version) + "\n";
  for (const pf::ToolRecord& r : f.records)
    d += hex(r.f1) + hex(r.force) + hex(r.velocity) + hex(r.f4) + hex(r.time_increment) + hex(r.f6) + hex(r.f7) +
         hex(r.process_time) + " " + std::to_string(r.step) + " " + std::to_string(r.weld) + "\n";
  return d;
}

std::string describe(const pf::ElectricalFile& f) {
  std::string d;
  for (const pf::ElectricalRecord& r : f.records)
    d += hex(r.time) + hex(r.voltage) + hex(r.current) + hex(r.resistance) + hex(r.power) + " " +
         std::to_string(r.step) + "\n";
  return d;
}

// Lists the header counts and rows, then each step's counts and all its nugget values.
std::string describe(const pf::WeldFile& f) {
  const pf::WeldHeader& h = f.header;
  std::string d = hex(h.version) + " " + std::to_string(h.welds) + " " + std::to_string(h.objects) + " " +
                  std::to_string(h.interfaces) + " " + std::to_string(h.further) + " |";
  for (std::int32_t v : h.rows) d += " " + std::to_string(v);
  d += "\n";
  for (const pf::WeldStep& s : f.steps) {
    d += std::to_string(s.step) + hex(s.time) + hex(s.current) + " |";
    for (std::int32_t c : s.nugget_counts) d += " " + std::to_string(c);
    d += " |";
    for (float v : s.nuggets) d += hex(v);
    d += "\n";
  }
  return d;
}

std::string describe(const pf::StrengthTestFile& f) {
  std::string d = hex(f.header.version) + " " + std::to_string(f.header.intermediate_lines) + "\n";
  for (const pf::StrengthTestRecord& r : f.records) {
    d += std::to_string(r.step) + hex(r.time) + hex(r.time_increment) + " |";
    for (float v : r.middle) d += hex(v);
    d += " |" + hex(r.last[0]) + hex(r.last[1]) + hex(r.last[2]) + "\n";
  }
  return d;
}

// A file's records through the streaming cursor of its kind, and the same bytes held whole.
std::string by_cursor(int kind, const std::filesystem::path& p) {
  // The kind picks the cursor. Records are pulled only while the open succeeded, and until next
  // returns false. The header or version is copied from the cursor, so the text matches what
  // held_whole prints.
  switch (kind) {
    case 0: {
      pf::ToolCursor c;
      pf::ToolFile f;
      const formats::Outcome o = pf::open_tool(p, c);
      f.has_version = c.has_version;
      f.version = c.version;
      for (pf::ToolRecord r; o && pf::next_tool(c, r);) f.records.push_back(r);
      return describe(f) + described(o, c.lines.stopped_at_line);
    }
    case 1: {
      pf::ElectricalCursor c;
      pf::ElectricalFile f;
      const formats::Outcome o = pf::open_electrical(p, c);
      for (pf::ElectricalRecord r; o && pf::next_electrical(c, r);) f.records.push_back(r);
      return describe(f) + described(o, c.lines.stopped_at_line);
    }
    case 2: {
      pf::WeldCursor c;
      pf::WeldFile f;
      const formats::Outcome o = pf::open_weld(p, c);
      f.header = c.header;
      for (pf::WeldStep s; o && pf::next_weld(c, s);) f.steps.push_back(s);
      return describe(f) + described(o, c.lines.stopped_at_line);
    }
    default: {
      pf::StrengthTestCursor c;
      pf::StrengthTestFile f;
      const formats::Outcome o = pf::open_strength_test(p, c);
      f.header = c.header;
      for (pf::StrengthTestRecord r; o && pf::next_strength_test(c, r);) f.records.push_back(r);
      return describe(f) + described(o, c.lines.stopped_at_line);
    }
  }
}

// Reads the text through the whole-text reader of the kind. When the read fails, the fields a
// cursor would not have filled are reset, so both descriptions agree.
std::string held_whole(int kind, const std::string& text) {
  auto read = [&](auto read_text, auto f) {
    const formats::Outcome o = read_text(text, f);
    if (!o) {
      // A header that cannot be read: the cursor then has read nothing either.
      f.end.stopped_at_line = 0;
      // The requires-expressions clear only members the type has: ToolFile has has_version, the
      // weld and strength-test files have header, and ElectricalFile has neither.
      if constexpr (requires { f.header; }) f.header = {};
      if constexpr (requires { f.has_version; }) f.has_version = false;
    }
    return describe(f) + described(o, f.end.stopped_at_line);
  };
  switch (kind) {
    case 0:
      return read(pf::read_tool_text, pf::ToolFile{});
    case 1:
      return read(pf::read_electrical_text, pf::ElectricalFile{});
    case 2:
      return read(pf::read_weld_text, pf::WeldFile{});
    default:
      return read(pf::read_strength_test_text, pf::StrengthTestFile{});
  }
}

// Records of every shape of the four kinds on each side of a window border at every offset: blanks before
// the first value move the text over the border byte by byte. The cursor over the file read in small
// windows gives what it gives in its usual window, and what the reader of the text gives on the file's
// whole lines.
TEST(ProcessFiles, RecordsAcrossWindowBordersReadAsInOneWindow) {
  // rec9 ends in LF alone while rec10 and nugget end in CR LF, so the fixtures mix line ends.
  const std::string rec9 = " 0 -3000 -12.5 0 0.002 0 0 0.002 1\n";
  const std::string rec10 = " 0 -3250.5 -0.25 0 0.004 0 0 0.006 2 1\r\n";
  const std::string nugget = " 8000 1.5 0.5 0.25 0.75\r\n";
  const struct {
    const char* name;
    int kind;  // 0 tool, 1 electrical, 2 weld, 3 strength test
    std::string text;
  } fixtures[] = {
      {"tool", 0, data("two_steps_1.tfc")},
      {"tool: a record over two lines, a word ends the records", 0,
       " 4.00\r\n" + rec10 + " 0 -3000 -12.5 0\r\n 0.002 0 0 0.002 3 1\r\n" + rec10 + " x\r\n" + rec10},
      {"tool: a byte-order mark and no version line", 0, "\xEF\xBB\xBF" + rec9 + rec9 + rec9},
      {"tool: the version on the line after a blank one", 0, " \r\n 2.56\r\n" + rec10 + rec10},
      {"tool: a last line still being written", 0, " 4.00\r\n" + rec10 + rec10 + " 0 -3200 -1"},
      {"electrical", 1, data("two_steps.elc")},
      {"electrical: commas, tabs, a record over three lines, a word", 1,
       " 0.002,0.85,8000\t106.25 6800 1\n 0.006\n 0.8 8000\n 100 6400 2\n 0.1D-01 0.9E+00 8.1e3 90 7000 3\n"
       " 0.012 y 8000 90 7000 4\n 0.014 0.9 8000 90 7000 5\n"},
      {"electrical: a later line that starts with the bytes of a byte-order mark", 1,
       " 0.002 0.85 8000 106.25 6800 1\n\xEF\xBB\xBF 0.006 0.8 8000 100 6400 2\n 0.01 0.8 8000 100 6400 3\n"},
      {"weld", 2, data("two_steps.wld")},
      {"weld: nugget lines beyond the objects, a block cut short", 2,
       " 4.00\r\n 1 2 1 0\r\n 1 2\r\n 1 0.1 8000\r\n 1\r\n" + nugget + " 2 0.2 8000\r\n 3\r\n" + nugget + nugget +
           nugget + " 3 0.3 8000\r\n 2\r\n" + nugget},
      {"weld: counts above what the file holds", 2, " 4.00\r\n 1 2 1 900\r\n 1 2\r\n"},
      {"strength test", 3, data("two_steps.wst")},
      {"strength test: records over several lines", 3,
       " 4.00\r\n 2\r\n 5 0.1\r\n 0.1\r\n 1 2 3\r\n 4 5 6\r\n 7 8 9 10 11 12\r\n 0 2\r\n 100\r\n 6 0.2 0.1\r\n 0 2\r\n"},
  };
  block_borders::ScratchFile scratch("process_borders");
  for (const auto& f : fixtures) {
    // A leading byte-order mark is kept first, and the padding goes after it, so the mark stays at
    // the start of the file.
    const std::size_t lead = f.text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    for (std::size_t block : block_borders::small_sizes)
      for (std::size_t pad : block_borders::paddings(block, f.text.size() - lead)) {
        SCOPED_TRACE(std::string(f.name) + ", block " + std::to_string(block) + ", padding " + std::to_string(pad));
        // The spaces before the first value shift every later byte, moving each record across the
        // window border one byte per padding.
        const std::string bytes = f.text.substr(0, lead) + std::string(pad, ' ') + f.text.substr(lead);
        const std::filesystem::path& p = scratch.with(bytes);
        const std::string usual = by_cursor(f.kind, p);
        // The whole-text reader gets only the text up to the last LF, since the cursor leaves out
        // an unfinished last line. With no LF at all, rfind gives npos, and npos + 1 wraps to 0,
        // giving an empty text.
        EXPECT_EQ(usual, held_whole(f.kind, bytes.substr(0, bytes.rfind('\n') + 1)));
        // While this object lives, the file is read in windows of block bytes, so this second
        // cursor read must equal the usual one.
        const block_borders::SmallBlocks small(block);
        ASSERT_EQ(by_cursor(f.kind, p), usual);
      }
  }
}

// The cursors read the same records as the whole-file readers, one at a time, and stop where the caller
// stops; opened from a file they leave out a last line still being written.
TEST(ProcessFiles, CursorsStreamWholeLinesOnly) {
  format_fixtures::ProgramFolder folder("process_cursors");
  const std::string tool = " 4.00\r\n 0 -3000 -12.5 0 0.002 0 0 0.002 1 1\r\n 0 -3100 -12.5 0 0.002 0 0 0.004 2 1\r\n";
  const std::string cut = " 0 -3200 -1";  // the next record, half written
  // Two whole records followed by half a third, as a file still being written.
  format_fixtures::write_bytes(folder.file("c_1.tfc"), tool + cut);
  pf::ToolCursor c;
  ASSERT_TRUE(pf::open_tool(folder.file("c_1.tfc"), c).ok());
  EXPECT_TRUE(c.has_version);
  pf::ToolRecord r;
  std::vector<int> steps;
  while (pf::next_tool(c, r)) steps.push_back(r.step);
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  // The unfinished line is left out, not reported: reading stops cleanly with 0.
  EXPECT_EQ(c.lines.stopped_at_line, 0);
  // The whole-text reader takes the cut line as a record that cannot be read.
  pf::ToolFile whole;
  ASSERT_TRUE(pf::read_tool_text(tool + cut, whole).ok());
  EXPECT_EQ(whole.records.size(), 2u);
  EXPECT_EQ(whole.end.stopped_at_line, 4);

  // Weld steps one at a time, CR LF or LF alike, the same as the whole file.
  const std::string nugget = " 8000 1.5 0.5 0.25 0.75\n";
  // The text uses LF line ends only. The second step has count 2 with two nugget lines, which give
  // 10 values.
  const std::string weld = " 4.00\n 1 2 1 0\n 1 2\n 1 0.1 8000\n 1\n" + nugget + " 2 0.2 8000\n 2\n" + nugget + nugget;
  pf::WeldCursor w;
  ASSERT_TRUE(pf::open_weld_text(weld, w).ok());
  pf::WeldStep ws;
  ASSERT_TRUE(pf::next_weld(w, ws));
  EXPECT_EQ(ws.step, 1);
  ASSERT_TRUE(pf::next_weld(w, ws));
  EXPECT_EQ(ws.nugget_counts, std::vector<std::int32_t>{2});
  EXPECT_EQ(ws.nuggets.size(), 10u);
  // After the last step, next_weld returns false.
  EXPECT_FALSE(pf::next_weld(w, ws));
  EXPECT_EQ(pf::open_weld(folder.file("none.wld"), w).status, formats::Status::missing);
}

}  // namespace
