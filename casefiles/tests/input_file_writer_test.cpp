// The input data file byte for byte (a new case, a full case), and the failures that must leave the
// old data file and the last-file record as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "case_fixture.hpp"
#include "casefiles/case_defaults.hpp"
#include "casefiles/input_file_writer.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "sysio/atomic_file.hpp"

namespace {

using namespace case_fixture;

namespace fs = std::filesystem;
namespace idf = formats::input_data_file;

std::string pad(const std::string& s, std::size_t w = 256) { return s + std::string(w - s.size(), ' '); }

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

class InputFile : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kalven_i3d_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kit::start_headless();
  }
  void TearDown() override {
    sysio::test_hooks::reset_write_faults();
    kit::stop();
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  casefiles::InputFileSources sources(std::vector<std::int32_t> machine_types = {0}) const {
    casefiles::InputFileSources s;
    s.machine_types = std::move(machine_types);
    s.program_folder = dir.string();
    return s;
  }
};

// What the table parser gives a new case: no rows, no materials, no tabulated files.
core::SimulationTables new_case_tables() {
  core::SimulationTables t;
  t.symmetry_multiplicity = 4;
  return t;
}

std::string new_case_bytes(const std::string& data_file) {
  const std::string z = "  0.000000000E+00";
  return "  4.00\r\n"
         "   1\r\n" +
         (" " + pad(data_file) + "\r\n") +
         " 0     0 0 1 1\r\n"
         " 1     1 1\r\n"
         "    0    4    0    0    1    0    4    0    1\r\n"
         "    0    0    0    1    0    0    1    0    1\r\n"
         "    0    0  0.100000000E+07\r\n"
         "  0.100000000E+02  0.137500000E+06  0.200000000E+02  0.200000000E+02\r\n"
         " 0     0 0 0 1     1     1\r\n"
         "     1     1     1     1     1     1\r\n"
         "  1      0.1000000D-02      0.1000000D-02      0.1000000D-02      0.1000000D-01      0.1000000D-01\r\n" +
         z + z + "\r\n" +
         // the weld block: one weld, no movement
         "     1     0\r\n"
         "     0\r\n"
         // the programme block: no tool sections
         "     1     1     1\r\n"
         "     0\r\n"
         " 1" +
         z +
         "  0.500000000E+02  0.110000000E+04\r\n"
         "     4  0.200000000E+03" +
         z +
         "  0.800000000E+02  0.800000000E+01\r\n"
         "     1" +
         z + z +
         "\r\n"
         "     2" +
         z +
         "  0.123242393E+05\r\n"
         "     3  0.200000000E+03  0.123242393E+05\r\n"
         "     4  0.200000000E+03" +
         z +
         "\r\n"
         "  0.400000000E+02  0.200000000E+03  0.600000000E+02" +
         z + z + "\r\n" + (" " + pad("Problem_ID_name") + "\r\n") + (" " + pad("Note/Description") + "\r\n") +
         "     1\r\n"
         "   0   0  0.300000000E+04  0.999999978E-02   1   1\r\n"
         "  0.100000000E+01" +
         z + z +
         "\r\n"
         "   0   0   1     0\r\n"
         "     0\r\n";
}

TEST_F(InputFile, NewCaseByteForByteAndRecorded) {
  const std::string file = path("weld1.i3d");
  ASSERT_EQ(casefiles::write_input_file(file, new_case(), new_case_tables(), sources()), 0);
  EXPECT_EQ(slurp(file), new_case_bytes(file));
  EXPECT_EQ(slurp(dir / "latestfilepath.lfp"), " " + pad(file) + "\r\n");
  EXPECT_TRUE(kit::headless::boxes().empty());
}

// Record 34 holds O + 1 values, records 16 to 18 come O - 1 times, the moved-object list ends on a
// continuation line, records 12 and 19 start in column 1, and a 256-byte path fills its field.
TEST_F(InputFile, OneObjectEdgeRecords) {
  core::CaseData c = new_case();
  c.objects.case_object_count = 1;
  c.objects.object_groups = core::OneBased<std::int32_t, 1>::filled({2}, 1);
  c.objects.cooling_kind(1) = 2;
  c.welds.movement_count(1) = 1;
  c.movements.movement_time(1, 1) = 5.0f;
  c.movements.moved_object_flags(1, 1, 1) = 1;
  c.movements.moved_object_flags(1, 1, 2) = 1;  // the flag after the objects and tools
  core::SimulationTables t = new_case_tables();
  t.material_position = {0};
  t.interface_factor = {0.0f};
  std::string name = dir.string() + "/";
  name += std::string(256 - name.size() - 4, 'n') + ".i3d";
  ASSERT_EQ(name.size(), 256u);
  ASSERT_EQ(casefiles::write_input_file(name, c, t, sources()), 0);
  const std::string bytes = slurp(name);
  EXPECT_NE(bytes.find("\r\n " + name + "\r\n"), std::string::npos);
  const std::string z = "  0.000000000E+00";
  EXPECT_NE(bytes.find("\r\n    2      0.4000000D+01      0.2000000D+02      0.1000000D+01\r\n"), std::string::npos);
  EXPECT_EQ(bytes.find("\r\n 0 0 0 0 0 0 0 0 0"), std::string::npos);  // no record 16 for one object
  EXPECT_NE(bytes.find("\r\n     1\r\n  0.500000000E+01" + z), std::string::npos);
  EXPECT_NE(bytes.find(z + "\r\n   1\r\n  1\r\n     1     1     1\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("   1     0\r\n     1\r\n     1\r\n"), std::string::npos);  // records 32 and 34
}

fs::path fixture(const std::string& name) { return fs::path(KALVEN_CASEFILES_TEST_DATA) / name; }

TEST_F(InputFile, FullCaseByteForByte) {
  put(dir / "first.tab", first_tab);
  put(dir / "second.tab", second_tab);
  FullCase f = full_case(dir.string());
  const std::string file = path("full.i3d");
  ASSERT_EQ(casefiles::write_input_file(file, f.c, f.t, f.s), 0);
  // The fixture holds the folder as "@DIR@", the path field's padding included. With
  // KALVEN_UPDATE_GOLDEN set the test writes it afresh from what the writer gives.
  const std::string marker = " " + pad("@DIR@/full.i3d");
  if (std::getenv("KALVEN_UPDATE_GOLDEN")) {
    std::string got = slurp(file);
    const std::size_t at = got.find(" " + pad(file));
    ASSERT_NE(at, std::string::npos);
    got.replace(at, marker.size(), marker);
    put(fixture("full_case.i3d"), got);
  }
  std::string expected = slurp(fixture("full_case.i3d"));
  ASSERT_NE(expected.find(marker), std::string::npos);
  expected.replace(expected.find(marker), marker.size(), " " + pad(file));
  EXPECT_EQ(slurp(file), expected);
}

// Every failure leaves the old data file and the last-file record byte for byte as they were.
TEST_F(InputFile, FailuresKeepTheOldFileAndRecord) {
  struct Case {
    const char* what;
    std::string first;  // the first tabulated file's bytes; "" = missing
    int object_kind = 1;
    bool fail_write = false;
    const char* title;
  };
  const std::vector<Case> cases{
      {"missing tabulated file", "", 1, false, casefiles::tabulated_missing_title},
      {"negative count", "-2 3\n", 1, false, casefiles::tabulated_missing_title},
      {"huge count", "2000000000 3\n", 1, false, casefiles::tabulated_missing_title},
      {"curve longer than the largest declared", "1 3\n5 1.0\n1 1\n2 2\n3 3\n4 4\n5 5\n", 1, false,
       casefiles::tabulated_missing_title},
      {"early end", "2 3\n3 20.0\n0 1\n", 1, false, casefiles::tabulated_missing_title},
      {"value not a number", "2 3\n3 x\n", 1, false, casefiles::tabulated_missing_title},
      {"over-wide object kind", first_tab, 12345, false, casefiles::write_failed_title},
      {"failed write", first_tab, 1, true, casefiles::write_failed_title},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    kit::headless::clear_records();
    put(dir / "second.tab", second_tab);
    fs::remove(dir / "first.tab");
    if (!k.first.empty()) put(dir / "first.tab", k.first);
    const std::string file = path("full.i3d");
    put(file, "old data file\r\n");
    put(dir / "latestfilepath.lfp", " old record\r\n");
    FullCase f = full_case(dir.string());
    f.c.objects.object_kind(1) = k.object_kind;
    if (k.fail_write) sysio::test_hooks::set_write_faults({100, false, 28});
    EXPECT_EQ(casefiles::write_input_file(file, f.c, f.t, f.s), 1);
    sysio::test_hooks::reset_write_faults();
    EXPECT_EQ(slurp(file), "old data file\r\n");
    EXPECT_EQ(slurp(dir / "latestfilepath.lfp"), " old record\r\n");
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(kit::headless::boxes()[0].title, k.title);
    if (std::string(k.title) == casefiles::tabulated_missing_title) {
      EXPECT_EQ(kit::headless::boxes()[0].text, casefiles::tabulated_missing_text);
      EXPECT_EQ(kit::headless::boxes()[0].icon, kit::bi_stop);
    } else {
      EXPECT_NE(kit::headless::boxes()[0].text.find(file), std::string::npos);
    }
  }
  // Repaired, the same case writes a whole file: the reading never touched the case.
  put(dir / "first.tab", first_tab);
  FullCase f = full_case(dir.string());
  EXPECT_EQ(casefiles::write_input_file(path("full.i3d"), f.c, f.t, f.s), 0);
  EXPECT_EQ(slurp(dir / "latestfilepath.lfp"), " " + pad(path("full.i3d")) + "\r\n");
}

TEST_F(InputFile, PathOverTheFieldIsRefusedBeforeWriting) {
  const std::string file = dir.string() + "/" + std::string(260, 'p') + ".i3d";
  put(dir / "latestfilepath.lfp", " old record\r\n");
  EXPECT_EQ(casefiles::write_input_file(file, new_case(), new_case_tables(), sources()), 1);
  EXPECT_EQ(fs::directory_iterator(dir)->path().filename(), "latestfilepath.lfp");  // nothing else written
  EXPECT_EQ(slurp(dir / "latestfilepath.lfp"), " old record\r\n");
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_NE(kit::headless::boxes()[0].text.find(file), std::string::npos);
}

// A record the program cannot write only warns: the data file stands.
TEST_F(InputFile, UnwritableLastFileRecordOnlyWarns) {
  fs::create_directory(dir / "latestfilepath.lfp");  // a folder where the record should be
  const std::string file = path("weld1.i3d");
  EXPECT_EQ(casefiles::write_input_file(file, new_case(), new_case_tables(), sources()), 0);
  EXPECT_EQ(slurp(file), new_case_bytes(file));
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_NE(kit::headless::boxes()[0].text.find("latestfilepath.lfp"), std::string::npos);
}

TEST(DerivedLimits, RateBelowOneTenthCountsAsOne) {
  idf::Material m;
  // S0 = 500 (0.012)^0.2; S1 = 3 x 100 x 0.2^0.01 with r = 1.0 instead of 0.05.
  idf::set_derived_limits({500.0, 0.01, 0.2, 0.05, 0.01, 100.0, 0.0, 0.0}, m);
  EXPECT_EQ(m.rate, 1.0f);
  const double s0 = 500.0 * std::pow(0.012, 0.2), s1 = 300.0 * std::pow(0.2, 0.01);
  EXPECT_FLOAT_EQ(m.estimate, static_cast<float>(std::max(s0, s1)));
  EXPECT_FLOAT_EQ(m.limit, static_cast<float>(1.2 * std::max(s0, s1)));
  // Smin raises S1; a given upper value above S is taken as it is.
  idf::set_derived_limits({0.0, 0.0, 1.0, 0.5, 0.0, 1.0, 900.0, 1000.0}, m);
  EXPECT_EQ(m.estimate, 900.0f);
  EXPECT_EQ(m.limit, 1000.0f);
  EXPECT_EQ(m.rate, 0.5f);
}

}  // namespace
