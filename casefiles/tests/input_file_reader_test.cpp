// Reading input data files back: the writer's files field for field, damaged files that leave the
// case untouched, and the completion's texts, codes and conversions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "case_fixture.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"

namespace {

using namespace case_fixture;
namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> out;
  std::istringstream in(bytes);
  for (std::string l; std::getline(in, l);) out.push_back(l + "\n");
  return out;
}
std::string join(const std::vector<std::string>& lines, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n && i < lines.size(); ++i) s += lines[i];
  return s;
}

// A case as the Edit road leaves it before the reader: new, with the model file's object and tool
// counts and the per-object arrays sized to them.
core::CaseData case_with_objects(int objects, int tools = 2) {
  core::CaseData c = new_case();
  c.objects.case_object_count = objects;
  c.tool_count = tools;
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  return c;
}

class InputRead : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kalven_i3d_read_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kit::start_headless();
    put(dir / "first.tab", first_tab);
    put(dir / "second.tab", second_tab);
  }
  void TearDown() override {
    kit::stop();
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  // The full case as the wizard would hold it after a save: an interface's coating parent is its base.
  FullCase written(const std::string& name) {
    FullCase f = full_case(dir.string());
    f.c.objects.coating_parent(3) = 1;
    EXPECT_EQ(casefiles::write_input_file(path(name), f.c, f.t, f.s), 0);
    return f;
  }
};

TEST_F(InputRead, WritersFileReadsBackFieldForField) {
  FullCase f = written("full.i3d");
  core::CaseData c = case_with_objects(3);
  std::int32_t flag = 0;
  casefiles::read_input_file(path("full.i3d") + "   ", c, 2500.0f, flag);
  ASSERT_EQ(flag, 0);
  EXPECT_TRUE(kit::headless::boxes().empty());

  // Written again from what was read, with the same derived tables: the same bytes.
  c.tabulated_files = f.c.tabulated_files;
  const std::string first = slurp(path("full.i3d"));
  ASSERT_EQ(casefiles::write_input_file(path("again.i3d"), c, f.t, f.s), 0);
  std::string again = slurp(path("again.i3d"));
  const std::size_t at = again.find("again.i3d");
  ASSERT_NE(at, std::string::npos);
  again.replace(at, 9, "full.i3d ");
  EXPECT_EQ(again, first);

  // What the completion derives.
  EXPECT_EQ(c.header.problem_name, "Cross tension test");
  EXPECT_EQ(c.header.note, "two sheets");
  // The flag words 123 and 210 decode digit by digit as the table parser never writes them: 1 1 1.
  EXPECT_EQ(c.simulation_table_1, "1 1 1 1      0.50      1.00;\r\n2 1 1 1      1.50     -2.00");
  EXPECT_EQ(c.simulation_table_2, "    0.000     0.000;\r\n    0.500     0.001");
  EXPECT_EQ(c.simulation.option_choice, f.c.simulation.option_choice);
  EXPECT_EQ(c.simulation.machine_kind, 1);  // programme 1 has a frequency
  EXPECT_EQ(c.simulation.start_mode, 1);
  EXPECT_EQ(c.objects.surface_condition(3), 250);  // factor 1.0
  EXPECT_EQ(c.objects.surface_condition(1), 250);
  EXPECT_EQ(c.objects.hill_coefficients(4, 2), 3.0f);
  EXPECT_EQ(c.objects.material_number(2), 313);
  EXPECT_EQ(c.test_duration, 3000.0f);
  EXPECT_EQ(c.welds.movement_count(2), 2);
  EXPECT_EQ(c.movements.moved_object_flags(2, 2, 6), 1);
  EXPECT_EQ(c.pulses.pulse_profile(2, 2, 2, 2), 6.0f);
}

// A file cut after any whole line, and a file with one bad count or value, is refused: flag 1 and the
// case exactly as it was.
TEST_F(InputRead, DamagedFilesLeaveTheCaseAsItWas) {
  written("full.i3d");
  const std::vector<std::string> lines = lines_of(slurp(path("full.i3d")));
  std::vector<std::pair<std::string, std::string>> cases;
  for (std::size_t n = 0; n < lines.size(); ++n)
    cases.push_back({"cut after line " + std::to_string(n), join(lines, n)});
  auto with_line = [&](std::size_t index, const std::string& text) {
    std::vector<std::string> l = lines;
    l[index] = text + "\r\n";
    return join(l, l.size());
  };
  // Line 6 is the counts record, 11 the process counts, 9 the temperatures.
  cases.push_back({"ten tools", with_line(5, "    2    2    3   10    2    5    4    2    3")});
  cases.push_back({"negative table rows", with_line(5, "   -1    2    3    2    2    5    4    2    3")});
  cases.push_back({"other object count", with_line(5, "    2    2    4    2    2    5    4    2    3")});
  cases.push_back({"huge pulse count", with_line(5, "    2    2    3    2 99999999    5    4    2    3")});
  cases.push_back({"huge weld count", with_line(10, "     1 99999     1     2     2     2")});
  cases.push_back({"negative weld count", with_line(10, "     1    -2     1     2     2     2")});
  cases.push_back({"garbage temperature", with_line(8, "  0.1E+02  abc  0.2E+02  0.2E+02")});
  // Reals that stand for integer codes, far beyond the integers: refused, never cast.
  const auto index_of = [&](const std::string& start) {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k].rfind(start, 0) == 0) return k;
    ADD_FAILURE() << "no line begins with " << start;
    return std::size_t(0);
  };
  const std::size_t note = index_of(" two sheets");
  cases.push_back({"contact mode 5e11", with_line(note + 2, " 5e11")});
  cases.push_back({"contact mode -3e9", with_line(note + 2, " -3e9")});
  // Three objects and two tools: the four object group lines come before the last two.
  cases.push_back({"object group 5e11", with_line(lines.size() - 2 - 4, " 5e11")});
  {
    // The interface object's record: its third value is the interface factor.
    std::istringstream fields(lines[index_of("   -1 ")]);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    f[2] = "5e11";
    std::string text;
    for (const std::string& x : f) text += " " + x;
    cases.push_back({"interface factor 5e11", with_line(index_of("   -1 "), text)});
  }
  for (const auto& [what, bytes] : cases) {
    put(dir / "bad.i3d", bytes);
    core::CaseData c = case_with_objects(3);
    c.header.problem_name = "before";
    const core::CaseData before = c;
    std::int32_t flag = 0;
    casefiles::read_input_file(path("bad.i3d"), c, 2500.0f, flag);
    EXPECT_EQ(flag, 1) << what;
    EXPECT_TRUE(c == before) << what;
  }
  std::int32_t flag = 0;
  core::CaseData c = case_with_objects(3);
  casefiles::read_input_file(path("missing.i3d"), c, 2500.0f, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_FALSE(fs::exists(dir / "missing.i3d"));
  EXPECT_TRUE(kit::headless::boxes().empty());
}

TEST(TableTexts, RowsOfTableOne) {
  struct Case {
    casefiles::TableOneRow row;
    const char* text;
  };
  const Case cases[] = {
      {{7, 110.0f, 0.5f, 12.0f}, "7 1 1 0      0.50     12.00"},
      {{12, 101.0f, 1.5f, 2.25f}, "12 1 0 1      1.50      2.25"},
      {{1, 99.0f, 0, 0}, "1 0 1 1      0.00      0.00"},
      {{1, 100.0f, 0, 0}, "1 1 0 0      0.00      0.00"},
      {{1, 0.0f, 0, 0}, "1 0 0 0      0.00      0.00"},
      // Too wide for the table's columns: written at the width they need, never as asterisks.
      {{1234567, 0.0f, 1.0e7f, -12345.5f}, "1234567 0 0 0 10000000.00 -12345.50"},
      {{-3, 0.0f, 0, 0}, "-3 0 0 0      0.00      0.00"},
  };
  for (const Case& k : cases) {
    bool left_out = false;
    EXPECT_EQ(casefiles::table_one_text({k.row}, left_out), k.text);
    EXPECT_FALSE(left_out);
  }
  bool left_out = false;
  EXPECT_EQ(casefiles::table_one_text({}, left_out), "");
  // 200 rows of 27 characters and a separator: 166 fit, the rest are left out whole.
  std::vector<casefiles::TableOneRow> many(200, {7, 110.0f, 0.5f, 12.0f});
  const std::string text = casefiles::table_one_text(many, left_out);
  EXPECT_TRUE(left_out);
  EXPECT_LE(text.size(), 5000u);
  EXPECT_EQ(text.size(), 166u * 27u + 165u * 3u);
  EXPECT_EQ(text.substr(text.size() - 27), "7 1 1 0      0.50     12.00");
}

TEST(TableTexts, InterfaceCodesInSinglePrecision) {
  EXPECT_EQ(casefiles::interface_code(1.0f), 250);
  EXPECT_EQ(casefiles::interface_code(0.9964f), 249);
  EXPECT_EQ(casefiles::interface_code(0.46f), 100);
  // Every position reads back as itself, from the factor in single precision and from the factor
  // the data file gets (worked out in double precision from single-precision constants, then
  // stored as a single: position 250 is 0.999999642 there).
  for (std::int32_t v = 0; v <= 500; ++v) {
    const double d = v >= 250 ? static_cast<double>(0.036f) * v - static_cast<double>(8.0f)
                              : static_cast<double>(0.0036f) * v + static_cast<double>(0.1f);
    EXPECT_EQ(casefiles::interface_code(static_cast<float>(d)), v) << v;
    EXPECT_EQ(casefiles::interface_code(core::surface_condition_factor(v)), v) << v;
  }
  EXPECT_EQ(casefiles::interface_code(0.999999642f), 250);
}

}  // namespace
