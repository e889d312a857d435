// The data file read for a run in every revision band: the layout each band holds, the defaults of
// what it lacks, values kept as read, the limits of the working tables; the rewrite reads back to
// itself.
#include <gtest/gtest.h>

#include "../../casefiles/tests/old_data_files.hpp"
#include "formats/run_data_file.hpp"

namespace {

using formats::run_data_file::Content;

const char* const bands[] = {"1.05", "1.08",  "1.09", "1.10", "1.19",  "1.53", "2.01", "2.2",  "2.22",
                             "2.23", "2.309", "2.31", "2.32", "2.33",  "2.55", "2.62", "2.63", "2.71",
                             "2.72", "2.73",  "2.74", "3.12", "3.129", "3.13", "3.22", "3.23", "3.24",
                             "3.31", "3.44",  "3.45", "3.51", "3.52",  "3.61", "4.00"};

Content parse(const std::string& text) {
  Content c;
  const formats::Outcome o = formats::run_data_file::parse(text, c);
  EXPECT_TRUE(o) << o.detail << " at line " << o.line;
  return c;
}

std::string encode(const Content& c) {
  std::string out;
  const formats::Outcome o = formats::run_data_file::encode(c, "cases/rewritten.i3d", out);
  EXPECT_TRUE(o) << o.detail;
  return out;
}

TEST(DataFileReading, EveryBandAndItsRewrite) {
  for (const char* band : bands) {
    SCOPED_TRACE(band);
    const float v = std::stof(band);
    auto above = [v](float t) { return v > t; };
    const Content c = parse(old_files::write(band));
    EXPECT_EQ(c.revision, v);
    EXPECT_EQ(c.simulation_type, above(3.129f) ? 3 : 1);  // 3.129 exactly is not above its bound
    EXPECT_EQ(c.first[1], 7);
    EXPECT_EQ(c.fourth[6], above(2.309f) ? 6 : 0);  // 2.309 exactly lacks the seventh value
    if (!above(2.229f)) {
      EXPECT_EQ(c.weld_line, (std::array<std::int32_t, 6>{1, 1, 1, 1, 2, 1}));  // movement limit max(1, 2)
      EXPECT_EQ(c.step_control_integer, 1);
      EXPECT_EQ(c.step_control[0], 0.0010000000474974513);
      EXPECT_EQ(c.step_control[4], 0.009999999776482582);
    } else {
      EXPECT_EQ(c.weld_line[5], above(2.329f) ? 2 : 1);
    }
    EXPECT_EQ(c.line8_real, above(1.089f) ? 2500000.0 : 1000000.0);
    // The object rule, and the tenth value of files that lack it.
    ASSERT_EQ(c.objects.size(), 2u);
    EXPECT_EQ(c.objects[1].integers[2], 1);
    EXPECT_EQ(c.objects[0].tenth, above(1.099f) ? 17 : 25);
    EXPECT_EQ(c.objects[1].tenth, above(1.099f) ? 0 : 0);
    if (above(2.619f)) {
      // Programme numbers clamped to 1..2; nothing converted in the programme block.
      ASSERT_EQ(c.welds.size(), 2u);
      EXPECT_EQ(c.welds[0].program, 2);
      EXPECT_EQ(c.welds[1].program, 1);
      EXPECT_EQ(c.programs[0].tool_entries[0].entries[0][2], 2000.0);
      EXPECT_EQ(c.programs[0].pulses[0].points[1][1], 7250.0);
      EXPECT_EQ(c.programs[1].machine_type, above(3.449f) ? 0 : -1);
    } else if (!c.programs.empty() && !c.programs[0].pulses.empty()) {
      // The old layout: the last pass's values, the first and fourth points not set to zero.
      EXPECT_EQ(c.programs[0].pulses[0].points[0][1], 500.0);
      EXPECT_EQ(c.programs[0].pulses[0].points[3][1], 600.0);
    }
    EXPECT_EQ(c.names[0], above(1.189f) ? " Old name" : "");
    EXPECT_EQ(c.names[1], above(1.189f) ? "Old note" : "");
    EXPECT_EQ(c.existing[0].values[8], above(3.219f) ? 800.0 : 30.0);  // else the initial temperature

    // The rewrite is a current file that reads back to the same bytes.
    const std::string once = encode(c);
    ASSERT_FALSE(once.empty());
    EXPECT_EQ(once.substr(0, 14), "  4.00\r\n   " + std::to_string(c.simulation_type) + "\r\n");
    const Content again = parse(once);
    EXPECT_EQ(encode(again), once);
  }
}

TEST(DataFileReading, ValuesKeptAsRead) {
  std::string text = old_files::write("4.00");
  // A test time step of 0.005 stays (the case reader would replace it by the preferred one).
  const std::string testing = " 1 1 0.0 0.02 4 0";
  text.replace(text.find(testing), testing.size(), " 1 1 0.005 0.02 4 0");
  const Content c = parse(text);
  EXPECT_EQ(c.testing_reals[0], 0.005);
  EXPECT_NE(encode(c).find("   1   1  0.500000000E-02  0.200000000E-01   4   0\r\n"), std::string::npos);
}

// Tables at and past their limits; counts past the end of the file.
TEST(DataFileReading, LimitsOfTheWorkingTables) {
  const std::string base = old_files::write("4.00");
  auto with = [&](const std::string& from, const std::string& to) {
    std::string s = base;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  std::string rows = " 50\r\n";
  for (int i = 1; i <= 50; ++i) {
    rows += ' ';
    rows += std::to_string(i) + " 20 300\r\n";
  }
  const std::string fifty = with(" 2\r\n 1 20 300\r\n 2 800 340\r\n", rows);
  Content c;
  ASSERT_TRUE(formats::run_data_file::parse(fifty, c));
  EXPECT_EQ(c.materials[0].tables[0].size(), 50u);
  const std::string fifty_one = with(" 2\r\n 1 20 300\r\n 2 800 340\r\n", rows.replace(0, 4, " 51") + " 51 0 0\r\n");

  const struct {
    const char* name;
    std::string text;
  } bad[] = {
      {"51 rows in a material table", fifty_one},
      {"ten tools", with("    1    4    2    1    1", "    1    4    2   10    1")},
      {"more movements than the limit", with(" 3 2 0 2 2 2\r\n", " 3 2 0 2 0 2\r\n")},
      {"more steps than the limit", with(" 3 2 0 2 2 2\r\n", " 3 2 0 2 2 1\r\n")},
      {"a count beyond the file", with(" 0 1450 2 3\r\n 2\r\n", " 0 1450 2 3\r\n 2000000000\r\n")},
      {"a negative count", with(" 0 1450 2 3\r\n 2\r\n", " 0 1450 2 3\r\n -1\r\n")},
      {"a real where an integer stands", with(" 0 1450 2 3\r\n 2\r\n", " 0 1450 2 3\r\n 2.0\r\n")},
      {"empty", ""},
  };
  for (const auto& k : bad) {
    SCOPED_TRACE(k.name);
    Content out;
    out.simulation_type = 99;
    const formats::Outcome o = formats::run_data_file::parse(k.text, out);
    EXPECT_EQ(o.status, formats::Status::damaged);
    EXPECT_EQ(out.simulation_type, 99);  // untouched
  }
}

}  // namespace
