// The object kinds and melting temperatures a result takes from its case's data file, over the
// writer's file and the files of every older revision.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "case_fixture.hpp"
#include "casefiles/input_object_values.hpp"
#include "kit/kit.hpp"
#include "old_data_files.hpp"

namespace {

namespace fs = std::filesystem;
using core::OneBased;

// Each test gets its own folder. put writes the data file as spot_weld.i3d and returns the path of
// a result beside it, whose data file the readers derive from the name.
class ObjectValues : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kalven_object_values_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    kit::start_headless();
  }
  void TearDown() override {
    kit::stop();
    fs::remove_all(dir);
  }
  std::string put(const std::string& bytes) {
    std::ofstream(dir / "spot_weld.i3d", std::ios::binary) << bytes;
    return (dir / "spot_weld_fem12.r3d").string();
  }
};

// The cut is at the last underscore, so my_case_fem3 keeps my_case. A name with no underscore, or
// with nothing before it, gives an empty path.
TEST(ResultDataFile, CutAtTheLastUnderscore) {
  EXPECT_EQ(casefiles::result_data_file("/w/case_fem12.r3d"), "/w/case.i3d");
  EXPECT_EQ(casefiles::result_data_file("/w/case_fem12.neu"), "/w/case.i3d");
  EXPECT_EQ(casefiles::result_data_file("/w/my_case_fem3.r3d"), "/w/my_case.i3d");
  EXPECT_EQ(casefiles::result_data_file("/w/case.r3d"), "");
  EXPECT_EQ(casefiles::result_data_file("_fem1.r3d"), "");
}

TEST_F(ObjectValues, EveryRevisionGivesKindsAndMeltingTemperatures) {
  const char* const bands[] = {"1.05", "1.08", "1.09", "1.10", "1.19", "1.53", "2.01", "2.22", "2.23", "2.31",  "2.32",
                               "2.33", "2.55", "2.62", "2.63", "2.71", "2.72", "2.73", "2.74", "3.12", "3.129", "3.13",
                               "3.22", "3.23", "3.24", "3.31", "3.44", "3.45", "3.51", "3.52", "3.61", "4.00"};
  for (const char* band : bands) {
    SCOPED_TRACE(band);
    const std::string result = put(old_files::write(band));
    // Kinds start at 2, so an entry the reader does not set shows up as 2 in the checks.
    OneBased<std::int32_t, 1> kinds = OneBased<std::int32_t, 1>::filled({2}, 2);
    EXPECT_EQ(casefiles::read_input_object_values(result, 2, kinds), 0);
    EXPECT_EQ(kinds(1), 2);
    EXPECT_EQ(kinds(2), -1);
    OneBased<float, 1> melting = OneBased<float, 1>::filled({2}, -5.0f);
    std::int32_t found = 0;
    float largest = 1000.0f;
    // The reader sets found to 1 and raises the largest value from 1000 to 1450, the melting
    // temperature it finds.
    casefiles::read_input_object_parameters(result, found, 2, melting, largest);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(largest, 1450.0f);
    EXPECT_EQ(melting(1), 1450.0f);
    EXPECT_EQ(melting(2), 1450.0f);  // its second base is -2, an interface: that one's first base
  }
}

TEST_F(ObjectValues, WritersFileAveragesInterfaces) {
  case_fixture::FullCase f = case_fixture::full_case(dir.string());
  std::ofstream(dir / "first.tab") << case_fixture::first_tab;
  std::ofstream(dir / "second.tab") << case_fixture::second_tab;
  ASSERT_EQ(casefiles::write_input_file((dir / "spot_weld.i3d").string(), f.c, f.t, f.s), 0);
  const std::string result = (dir / "spot_weld_fem12.r3d").string();
  OneBased<float, 1> melting = OneBased<float, 1>::filled({3}, 7.0f);
  std::int32_t found = 0;
  float largest = -1.0f;
  casefiles::read_input_object_parameters(result, found, 3, melting, largest);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(largest, 0.01f);
  EXPECT_EQ(melting(1), 0.01f);
  EXPECT_EQ(melting(2), 0.0f);
  EXPECT_EQ(melting(3), 0.005f);
  OneBased<std::int32_t, 1> kinds = OneBased<std::int32_t, 1>::filled({3}, 2);
  EXPECT_EQ(casefiles::read_input_object_values(result, 3, kinds), 0);
  EXPECT_EQ(kinds(1), 1);
  EXPECT_EQ(kinds(3), -1);
}

// Files the walks stop in: nothing found, the caller's values kept where the walk did not reach.
TEST_F(ObjectValues, StopsKeepTheCallersValues) {
  const std::string good = old_files::write("4.00");
  struct Case {
    const char* what;
    std::string bytes;
    int objects;
    bool kinds_read;
  };
  old_files::Options mode;
  mode.case_mode = 1;
  std::string bad_base = good;
  // The interface's first base becomes 9, outside the two objects.
  bad_base.replace(bad_base.find(" -1 0 0.46 0 0 1 -2"), 19, " -1 0 0.46 0 0 9 -2");
  // A table's row count, stored as a real, that is no count.
  const auto with_rows = [&](const std::string& count) {
    std::string b = good;
    const std::size_t at = b.find(" 0 1450 2 3");
    // The search starts after the 11 characters of " 0 1450 2 3", so it finds the next " 2", the
    // row count.
    const std::size_t rows = b.find(" 2", at + 11);
    return b.replace(rows, 2, " " + count);
  };
  // kinds_read marks the files that break only after the object kinds, in the material block, so
  // kind -1 is still read from them.
  const Case cases[] = {
      {"other object count", good, 3, false},
      {"case mode 1", old_files::write("4.00", mode), 2, false},
      {"cut inside the material block", good.substr(0, good.find(" 0 1450 2 3") + 20), 2, true},
      {"a row count of 5e11", with_rows("5e11"), 2, true},
      {"a row count of -3", with_rows("-3"), 2, true},
      {"a row count of 3e9", with_rows("3e9"), 2, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string result = put(k.bytes);
    OneBased<std::int32_t, 1> kinds = OneBased<std::int32_t, 1>::filled({k.objects}, 2);
    casefiles::read_input_object_values(result, k.objects, kinds);
    EXPECT_EQ(kinds(2), k.kinds_read ? -1 : 2);
    OneBased<float, 1> melting = OneBased<float, 1>::filled({k.objects}, -5.0f);
    std::int32_t found = 1;
    float largest = 2000.0f;
    casefiles::read_input_object_parameters(result, found, k.objects, melting, largest);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(melting(2), -5.0f);
    EXPECT_EQ(largest, 2000.0f);
  }
  // A base outside the objects: that interface keeps the caller's value, the rest is found.
  const std::string result = put(bad_base);
  OneBased<float, 1> melting = OneBased<float, 1>::filled({2}, -5.0f);
  std::int32_t found = 0;
  float largest = 0.0f;
  casefiles::read_input_object_parameters(result, found, 2, melting, largest);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(melting(1), 1450.0f);
  EXPECT_EQ(melting(2), -5.0f);
  // No data file: nothing is found and nothing is created.
  fs::remove(dir / "spot_weld.i3d");
  casefiles::read_input_object_parameters(result, found, 2, melting, largest);
  EXPECT_EQ(found, 0);
  EXPECT_FALSE(fs::exists(dir / "spot_weld.i3d"));
}

}  // namespace
