// Continuing a run from each kind of saved state: a step file, a restart pair, and a remeshed pair
// on another mesh. The continued family passes the checker and its process records are those of an
// uninterrupted run.
#include <gtest/gtest.h>

#include "formats/result_step_file.hpp"
#include "formats/run_data_file.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;
using tamrek3_testing::SampleSpec;

// With a save interval of 1, each calculated step leaves its files behind, so any step can serve
// as the state a continuation starts from.
SampleSpec every_step() {
  SampleSpec s;
  s.save_interval = 1;
  return s;
}

// Owns its own temporary program folder; the data file "weld 1" goes into Work/ and a start file
// naming it goes into the folder, so run() only has to start the module there.
struct Case {
  Folder f;
  fs::path data;
  explicit Case(const std::string& tag, const SampleSpec& spec = every_step()) : f(tag) {
    data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1", spec);
    tamrek3_testing::write_start_file(f.dir, data);
  }
  int run(const std::string& test = "") const { return run_program(f.dir, test); }
  // Builds a family file name from its suffix; for example, file("_fem3.r3d") is Work/weld
  // 1_fem3.r3d.
  fs::path file(const std::string& suffix) const { return f.work("weld 1" + suffix); }
  // The restart step of the data file, as the run preparation sets it.
  void restart_from(int step) const {
    // Reads the data file, sets only first[1], and encodes it again for the same path before
    // overwriting it. A failed ASSERT here leaves only this helper, not the test.
    formats::run_data_file::Content d;
    ASSERT_TRUE(formats::run_data_file::read(data, d));
    d.first[1] = step;
    std::string bytes;
    ASSERT_TRUE(formats::run_data_file::encode(d, data.string(), bytes));
    spit(data, bytes);
  }
};

// Expects a non-empty vector.
float largest(const std::vector<float>& v) { return *std::max_element(v.begin(), v.end()); }

class Tamrek3Restart : public ::testing::Test {
 protected:
  // One uninterrupted run of the default case, made once for the whole suite; each test compares
  // its continued family against this run's files, and TearDownTestSuite deletes it, which removes
  // its folder unless TAMREK3_TEST_VERBOSE is set.
  static void SetUpTestSuite() {
    whole = new Case("whole");
    ASSERT_EQ(whole->run(), 0);
  }
  static void TearDownTestSuite() {
    delete whole;
    whole = nullptr;
  }
  static Case* whole;
};
Case* Tamrek3Restart::whole = nullptr;

TEST_F(Tamrek3Restart, FromAStepFile) {
  Case c("from_step");
  ASSERT_EQ(c.run("steps:5"), 0);
  // Restarting from step 3 after a stop at step 5 means the continuation must overwrite the step 4
  // and 5 files and records, not append to them.
  c.restart_from(3);  // steps 4 and 5 are calculated again, their records replaced
  ASSERT_EQ(c.run(), 0);
  const auto report = tamrek3_testing::check_family(c.data);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_NE(slurp(c.file(".log")).find("continued from step 3 (weld 1_fem3.r3d)"), std::string::npos);
  for (const char* p : {".elc", ".wld", "_1.tfc", "_2.tfc"}) EXPECT_EQ(slurp(c.file(p)), slurp(whole->file(p))) << p;
  formats::result_step_file::Content a, b;
  ASSERT_TRUE(formats::result_step_file::read(c.file("_last.r3d"), a));
  ASSERT_TRUE(formats::result_step_file::read(whole->file("_last.r3d"), b));
  ASSERT_EQ(a.coordinates.size(), b.coordinates.size());
  for (std::size_t i = 0; i < a.coordinates.size(); ++i) EXPECT_NEAR(a.coordinates[i], b.coordinates[i], 1e-5);
  EXPECT_NEAR(largest(a.peak_temperature), largest(b.peak_temperature), 1e-2);
}

TEST_F(Tamrek3Restart, FromARestartPair) {
  Case c("from_rst");
  ASSERT_EQ(c.run("steps:5"), 0);
  // Without the step file, step 3 survives only as its restart pair, and the log line below
  // confirms that this pair was taken.
  fs::remove(c.file("_fem3.r3d"));
  c.restart_from(3);
  ASSERT_EQ(c.run(), 0);
  EXPECT_NE(slurp(c.file(".log")).find("continued from step 3 (weld 1_fem_3.rst)"), std::string::npos);
  for (const char* p : {".elc", ".wld", "_1.tfc", "_2.tfc"}) EXPECT_EQ(slurp(c.file(p)), slurp(whole->file(p))) << p;
  formats::result_step_file::Content a, b;
  ASSERT_TRUE(formats::result_step_file::read(c.file("_last.r3d"), a));
  ASSERT_TRUE(formats::result_step_file::read(whole->file("_last.r3d"), b));
  // The peak temperature is held only to within 1.0 here, against 1e-2 from a step file.
  EXPECT_NEAR(largest(a.peak_temperature), largest(b.peak_temperature), 1.0);
  // The missing tool restart of a pair is a damaged state.
  fs::remove(c.file("_tool_3.rst"));
  // Exit code 2 is the code the module gives for damaged input.
  EXPECT_EQ(c.run(), 2);
}

TEST_F(Tamrek3Restart, FromARemeshedPairOnAnotherMesh) {
  Case c("from_rs2");
  ASSERT_EQ(c.run("steps:3"), 0);
  // The remeshed state of step 3: a coarser mesh of the same case, with its tools.
  SampleSpec coarse = every_step();
  // Four divisions give the coarser mesh. Its 5 x 5 x 4 = 100 nodes, checked at step 4, show that
  // the continuation went on with the remeshed state.
  coarse.divisions = 4;
  Case other("coarse", coarse);
  ASSERT_EQ(other.run("steps:3"), 0);
  fs::copy_file(other.file("_fem_3.rst"), c.file("_fem_3.rs2"));
  fs::copy_file(other.file("_tool_3.rst"), c.file("_tool_3.rs2"));
  c.restart_from(3);
  ASSERT_EQ(c.run(), 0);
  EXPECT_NE(slurp(c.file(".log")).find("continued from step 3 (weld 1_fem_3.rs2)"), std::string::npos);
  tamrek3_testing::FamilyCheckOptions o;
  // Counts are not checked against the solver input, because the family's mesh no longer matches
  // the mesh in that input.
  o.counts_from_solver_input = false;
  const auto report = tamrek3_testing::check_family(c.data, o);
  EXPECT_TRUE(report.ok()) << report.text();
  formats::result_step_file::Content a;
  ASSERT_TRUE(formats::result_step_file::read(c.file("_fem4.r3d"), a));
  EXPECT_EQ(a.header.node_count(), 5 * 5 * 4);
  for (const char* p : {".elc", "_1.tfc"}) EXPECT_EQ(slurp(c.file(p)), slurp(whole->file(p))) << p;
}

TEST_F(Tamrek3Restart, InTheSecondWeldKeepsTheFirstWeldsNugget) {
  SampleSpec two = every_step();
  two.welds = 2;
  // With 28 steps per weld, step 40 lies inside the second weld; restarting from 35 must still
  // leave the records equal to those of the straight run.
  Case straight("two_welds", two), c("two_welds_continued", two);
  ASSERT_EQ(straight.run(), 0);
  ASSERT_EQ(c.run("steps:40"), 0);
  c.restart_from(35);
  ASSERT_EQ(c.run(), 0);
  for (const char* p : {".elc", ".wld", "_1.tfc"}) EXPECT_EQ(slurp(c.file(p)), slurp(straight.file(p))) << p;
}

}  // namespace
