// The whole chain headless: the program opens a sample case and starts a run, the recorded command
// runs the calculation module in its folder, and the family it writes passes the checker; then a new
// program continues runs that stopped, crashed or left a damaged step.
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/headless.hpp"
#include "library_fixtures.hpp"
#include "recording_launcher.hpp"
#include "runs/simulation_start.hpp"
#include "scenario/program.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;

using runs_test::RecordingLauncher;

class Road : public ::testing::Test {
 protected:
  std::unique_ptr<scenario::Program> p;
  RecordingLauncher launcher;
  fs::path data;
  void SetUp() override {
    ::setenv(runs::terminal_variable, "", 1);
    p = std::make_unique<scenario::Program>();
    tamrek3_testing::SampleSpec spec;
    spec.save_interval = 1;
    data = tamrek3_testing::write_sample_case(p->folder() / "Work", "weld 1", spec);
    open_program();
  }
  void TearDown() override { ::unsetenv(runs::terminal_variable); }
  // A new program on the same folder with the case open.
  void open_program() {
    if (p->running())
      p->restart();
    else
      p->start();
    p->app().calculation_launcher = &launcher;
    install_module(p->folder());
    p->answer_file(data.string());
    p->menu(6150);
    // A case without results opens into step 1 of the wizard (the queued Edit), which holds the
    // Simulation commands: closed as the user would before starting a run.
    if (p->shown(6001)) p->click(6001, 6014);
    kit::headless::clear_records();
    launcher.started.clear();
  }
  // The command the program recorded, run in its folder (the program ended after the start).
  int run_recorded(const std::string& test = "") {
    EXPECT_EQ(launcher.started.size(), 1u);
    if (launcher.started.empty()) return -1;
    const runs::Launch& l = launcher.started.back();
    EXPECT_EQ(l.program.filename(), "tamrek3");
    EXPECT_TRUE(l.args.empty());
    return run_program(l.folder, test);
  }
  // The case is open: the command runs it without a chooser.
  void start(int command) {
    p->menu(command);
    EXPECT_TRUE(p->choosers().empty());
  }
};

TEST_F(Road, NewRunThenContinueAfterAStop) {
  EXPECT_FALSE(p->menu_enabled(40086));
  start(40020);
  EXPECT_TRUE(p->boxes().empty());
  ASSERT_EQ(run_recorded("steps:5"), 0);
  auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_EQ(report.steps.back(), 5);

  open_program();
  EXPECT_TRUE(p->menu_enabled(40086));
  start(40012);
  EXPECT_TRUE(p->boxes().empty());  // the last step file stands for step 5: nothing to ask
  ASSERT_EQ(run_recorded(), 0);
  report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
  EXPECT_EQ(report.steps.back(), 28);
}

TEST_F(Road, ContinueAfterACrash) {
  start(40020);
  ASSERT_EQ(run_recorded("crash:3"), 128 + SIGKILL);
  open_program();
  start(40012);
  EXPECT_TRUE(p->boxes().empty());
  ASSERT_EQ(run_recorded(), 0);
  EXPECT_NE(slurp(p->folder() / "Work" / "weld 1.log").find("continued from step 3"), std::string::npos);
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

TEST_F(Road, ContinueAfterADamagedStep) {
  start(40020);
  ASSERT_EQ(run_recorded("damage:4"), 128 + SIGKILL);
  open_program();
  // "Continue..." takes the newest step file, which is cut: the program says so and starts nothing.
  start(40012);
  ASSERT_EQ(p->boxes().size(), 1u);
  EXPECT_EQ(p->boxes()[0].text.substr(0, 45), "File is damaged or contain inappropriate data");
  EXPECT_TRUE(launcher.started.empty());
  // From the step before it: the later step is offered for deletion, and the run goes on.
  open_program();
  p->app().loop.selected_step = 3;
  p->answer_box(1);
  start(40025);
  ASSERT_EQ(p->boxes().size(), 1u);
  EXPECT_EQ(p->boxes()[0].text, "Result files of later steps exist\n\nDo you want these result files to be deleted?");
  EXPECT_FALSE(fs::exists(p->folder() / "Work" / "weld 1_fem4.r3d"));
  ASSERT_EQ(run_recorded(), 0);
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

// The wizard's road: a new case of weld strength testing only, finished with "Start simulation...".
TEST(WizardRoad, StrengthTestingCaseRunsToACheckedFamily) {
  ::setenv(runs::terminal_variable, "", 1);
  RecordingLauncher launcher;
  scenario::Program p;
  // One sheet of 4 x 4 x 1 mm in the workpiece library: the module calculates no empty model.
  library_fixtures::write_object(p.folder() / "Libraries" / "Workpieces" / "Sheets", "Sheet",
                                 library_fixtures::mob_text(3), library_fixtures::box_mesh(4, 4, 1, 0, 0, 0));
  p.start();
  p.app().calculation_launcher = &launcher;
  install_module(p.folder());
  const std::string data = p.path("Work/test.i3d");
  p.answer_file(data);
  p.menu(6149);
  p.click(6001, 6602);  // weld strength testing only: step 2 leads to step 6
  p.click(6001, 6012);
  // A new case's model is empty and the editor keeps "Next >" of step 2 disabled until an object is
  // added: the sheet, where its library mesh stands.
  EXPECT_EQ(p.field(111, 1585).state, kit::fs_disabled);
  p.click(111, 1343);
  ASSERT_TRUE(p.shown(1661));
  p.click(1661, 6182);
  p.select(1661, 6178, 1);
  kit::DialogRef{1661}.put_radio_index(6184, 4);
  p.click(1661, 6180);
  ASSERT_EQ(p.app().case_data.objects.case_object_count, 1) << (p.boxes().empty() ? "" : p.boxes().back().text);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112));
  p.click(6112, 6199);
  ::unsetenv(runs::terminal_variable);
  ASSERT_EQ(launcher.started.size(), 1u) << (p.boxes().empty() ? "" : p.boxes().back().text);
  const runs::Launch& l = launcher.started.back();
  EXPECT_EQ(l.program, p.folder() / "tamrek3");
  ASSERT_EQ(run_program(l.folder), 0) << slurp(p.folder() / "Work" / "test.log");
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

}  // namespace
