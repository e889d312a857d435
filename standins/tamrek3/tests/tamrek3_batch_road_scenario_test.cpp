// A batch end to end, headless: three sample cases (one in a sub-folder and of an older revision, one
// with results of an earlier run) put into a new batch file through dialog 1669, then "Batch run
// all..." and the recorded command run in the program folder, where one case fails and the others
// pass the family checker; then a new program continues the first case and runs the others anew.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "recording_launcher.hpp"
#include "runs/simulation_start.hpp"
#include "scenario/program.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;

using runs_test::RecordingLauncher;

std::string entry_line(const std::string& e) { return e + std::string(256 - e.size(), ' ') + "\r\n"; }

class BatchRoad : public ::testing::Test {
 protected:
  std::unique_ptr<scenario::Program> p;
  RecordingLauncher launcher;
  fs::path one, two, three;
  std::string fil;
  void SetUp() override {
    ::setenv(runs::terminal_variable, "", 1);
    p = std::make_unique<scenario::Program>();
    const fs::path work = p->folder() / "Work";
    tamrek3_testing::SampleSpec spec;
    spec.save_interval = 1;
    one = tamrek3_testing::write_sample_case(work, "one", spec);
    tamrek3_testing::SampleSpec old = spec;
    old.revision_hundredths = 350;
    fs::create_directories(work / "Sub");
    two = tamrek3_testing::write_sample_case(work / "Sub", "two", old);
    three = tamrek3_testing::write_sample_case(work, "three", spec);
    // Results of an earlier run of the third case.
    tamrek3_testing::write_start_file(p->folder(), three);
    EXPECT_EQ(run_program(p->folder(), "steps:1"), 0);
    fs::remove(p->folder() / "simulation.run");
    fil = (work / "runs.fil").string();
    p->start();
    p->app().calculation_launcher = &launcher;
    install_module(p->folder());
  }
  void TearDown() override { ::unsetenv(runs::terminal_variable); }
  int run_recorded(const std::string& test = "") {
    EXPECT_EQ(launcher.started.size(), 1u);
    if (launcher.started.empty()) return -1;
    EXPECT_TRUE(launcher.started.back().args.empty());
    return run_program(launcher.started.back().folder, test);
  }
  void add(const fs::path& data) {
    p->answer_file(data.string());
    p->click(1669, 6475);
  }
};

TEST_F(BatchRoad, MadeRunFailedEntryThenContinued) {
  EXPECT_TRUE(fs::exists(p->folder() / "Work" / "three_fem1.r3d"));
  p->answer_file(fil);
  p->menu(6463);
  ASSERT_TRUE(p->shown(1669));
  add(one);
  p->write_file("elsewhere.i3d", "x");
  p->answer_box(1);
  add(p->folder() / "elsewhere.i3d");
  add(two);
  p->answer_box(1);
  add(one);
  add(three);
  ASSERT_EQ(p->boxes().size(), 2u);
  EXPECT_EQ(p->boxes()[0].text,
            "The selected data file must belong to the directory of the batch file or its subdirectories");
  EXPECT_EQ(p->boxes()[1].text, "The selected data file is already included");
  p->select(1669, 6472, 2);
  p->click(1669, 6477);
  EXPECT_EQ(slurp(fil), "  4.00\r\n     2     3     0\r\n" + entry_line("one.i3d") + entry_line("Sub/two.i3d") +
                            entry_line("three.i3d"));
  EXPECT_EQ(kit::model::main_window().title, "KALVEN(R) 3D - " + fil + " - (Sub/two.i3d)");
  for (int id : {6465, 6467, 6468, 6469, 40020, 40006, 6466}) EXPECT_TRUE(p->menu_enabled(id)) << id;
  EXPECT_EQ(p->app().paths.data_file, two.string());

  // Batch run all: the older case is updated, the earlier results are deleted, the module recorded.
  kit::headless::clear_records();
  p->answer_box(1);
  p->answer_box(1);
  p->menu(6467);
  ASSERT_EQ(p->boxes().size(), 2u);
  EXPECT_EQ(p->boxes()[0].title, "Start batch simulation...");
  EXPECT_EQ(p->boxes()[1].title, "Batch simulation...");
  EXPECT_EQ(slurp(two).substr(0, 6), "  4.00");
  EXPECT_FALSE(fs::exists(p->folder() / "Work" / "three_fem1.r3d"));
  EXPECT_FALSE(p->running());

  // The second case's tool input cut: it fails with its log line and no results, the others run.
  const fs::path cut = p->folder() / "Work" / "Sub" / "two_tool.dat";
  fs::resize_file(cut, fs::file_size(cut) / 2);
  ASSERT_EQ(run_recorded("steps:3"), 4);
  for (const fs::path& data : {one, three}) {
    const auto report = tamrek3_testing::check_family(data);
    EXPECT_TRUE(report.ok()) << data << "\n" << report.text();
    ASSERT_FALSE(report.steps.empty());
    EXPECT_EQ(report.steps.back(), 3);
  }
  EXPECT_NE(slurp(p->folder() / "Work" / "Sub" / "two.log").find("tamrek3: error 2:"), std::string::npos);
  EXPECT_TRUE(names_with(p->folder() / "Work" / "Sub", "two_fem0").empty());

  // A new program: the first case made active and continued; the others run anew.
  p->restart();
  p->app().calculation_launcher = &launcher;
  install_module(p->folder());
  launcher.started.clear();
  p->answer_file(fil);
  p->menu(6464);
  p->select(1669, 6472, 1);
  p->click(1669, 6477);
  kit::headless::clear_records();
  p->answer_box(1);
  p->menu(6469);
  ASSERT_EQ(p->boxes().size(), 1u);
  EXPECT_EQ(p->boxes()[0].title, "Batch simulation...");
  EXPECT_TRUE(fs::exists(p->folder() / "Work" / "one_fem3.r3d"));  // the continued case keeps its steps
  EXPECT_EQ(slurp(fil).substr(8, 20), "     1     3     2\r\n");
  ASSERT_EQ(run_recorded(), 0);
  for (const fs::path& data : {one, two, three}) {
    const auto report = tamrek3_testing::check_family(data);
    EXPECT_TRUE(report.ok()) << data << "\n" << report.text();
    ASSERT_FALSE(report.steps.empty());
    EXPECT_GT(report.steps.back(), 3) << data;
  }
  EXPECT_NE(slurp(p->folder() / "Work" / "one.log").find("continued from step 3"), std::string::npos);
}

}  // namespace
