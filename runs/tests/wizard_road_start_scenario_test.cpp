// The wizard's road to a run, on the whole program: a new case of weld strength testing only, a
// workpiece and an electrode from the libraries, an upper layer on the workpiece, then "Start
// simulation..." on the last page, which runs the case without a chooser. The solver input files
// the start writes are compared byte for byte with the fixtures (the case's folder stands as
// "@CASE@" in them); the data file is kept, the start file names the case, the module is recorded
// with its folder, and the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "formats/start_file.hpp"
#include "kit/headless.hpp"
#include "library_fixtures.hpp"
#include "model_fixture.hpp"
#include "solver_file_compare.hpp"
#include "temp_folder.hpp"
#include "runs/simulation_start.hpp"
#include "scenario/program.hpp"
#include "sysio/fields.hpp"

namespace {

using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

const std::string runs_data = KALVEN_RUNS_TEST_DATA;

using runs_test::first_difference;
using runs_test::RecordingLauncher;
using runs_test::with_case_placeholder;

class WizardRoadStart : public ::testing::Test {
 protected:
  scenario::Program p;
  RecordingLauncher launcher;
  std::string data;
  void SetUp() override {
    ::setenv(runs::terminal_variable, "", 1);
    const auto libraries = p.folder() / "Libraries";
    write_object(libraries / "Electrodes" / "Caps", "A16", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 0, 0, 0));
    write_object(libraries / "Workpieces" / "Sheets", "Plate", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
    p.start();
    p.app().calculation_launcher = &launcher;
    runs_test::put_module(p.folder());
    data = p.path("Work/road.i3d");
  }
  void TearDown() override { ::unsetenv(runs::terminal_variable); }

  // New case, step 1 with the given simulation type, step 2: the plate, the cap on top, a layer on
  // the plate.
  void build_model(int type_button) {
    p.answer_file(data);
    p.menu(6149);
    if (type_button != 0) p.click(6001, type_button);
    p.click(6001, 6012);
    ASSERT_TRUE(p.shown(111));
    p.click(111, 1343);
    ASSERT_TRUE(p.shown(1661));
    p.click(1661, 6180);  // the first workpiece
    p.click(111, 1343);
    p.click(1661, 6181);  // the electrodes
    p.click(1661, 6180);
    p.enter(111, 1342, "1", 1357);
    p.click(111, 1570);  // an upper layer on the plate
    ASSERT_EQ(p.app().case_data.objects.case_object_count, 3);
  }
};

TEST_F(WizardRoadStart, StrengthTestCaseWritesTheGoldenSolverFiles) {
  build_model(6602);  // weld strength testing only: step 2 leads to the last page
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112));
  kit::headless::clear_records();
  p.click(6112, 6199);
  ASSERT_EQ(launcher.started.size(), 1u) << (p.boxes().empty() ? "" : p.boxes().back().text);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_TRUE(p.choosers().empty());  // the case just finished runs; the user is not asked for it

  const std::string case_folder = (p.folder() / "Work").string();
  EXPECT_EQ(first_difference(with_case_placeholder(p.read_file("Work/road_fem.dat"), case_folder),
                             runs_test::slurp(runs_data + "/road_fem.dat")),
            "");
  EXPECT_EQ(first_difference(p.read_file("Work/road_tool.dat"), runs_test::slurp(runs_data + "/road_tool.dat")), "");
  // The case files the wizard wrote stay; a new run on step 0 needs no rewrite of the data file.
  EXPECT_TRUE(p.exists("Work/road.i3d"));
  EXPECT_TRUE(p.exists("Work/road.dat"));
  EXPECT_EQ(p.read_file("Work/road.i3d").substr(0, 6), "  4.00");

  std::string record = data;
  record.resize(256, ' ');
  for (char& c : record)
    if (c == ' ') c = '*';
  EXPECT_EQ(p.read_file(formats::start_file::file_name), record + "\r\n");
  EXPECT_EQ(launcher.started[0].program, p.folder() / "tamrek3");
  EXPECT_TRUE(launcher.started[0].args.empty());
  EXPECT_EQ(launcher.started[0].folder, p.folder());
  EXPECT_FALSE(p.running());
}

// "Start simulation..." on welds that take more time steps than a run can: one box naming the weld time
// step, before anything is written or asked; no result file goes, nothing starts. At exactly 99999
// time steps the run starts and both the model file and the mesh input carry the count.
TEST_F(WizardRoadStart, TooManyTimeStepsStopTheStartBeforeAnyFileIsWritten) {
  build_model(6602);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112));
  // One weld of 100 ms (the idle time of the last weld does not count) at 0.001 ms: 100000 time steps.
  core::WeldProgramTable& programs = p.app().case_data.programs;
  programs.squeeze_time(1) = 40;
  p.app().case_data.pulses.pulse_end_time(1, 1) = 60;  // the weld time: its one pulse
  programs.hold_time(1) = 0;
  programs.off_time(1) = 0;
  p.app().case_data.welds.exclude_last_idle_time = 1;
  p.enter(6112, 6125, "0.001", 6126);
  ASSERT_TRUE(p.boxes().empty()) << p.boxes().back().text;
  p.write_file("Work/road.elc", "an earlier run's result");
  p.write_file("Work/road_fem5.r3d", "an earlier run's step");
  const std::string data_before = p.read_file("Work/road.i3d"), model_before = p.read_file("Work/road.dat");

  p.click(6112, 6199);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Time step");
  EXPECT_EQ(p.boxes()[0].text,
            "The weld time step of 0.001 ms gives 100000 time steps; a run takes at most 99999.\n"
            "Choose a larger weld time step (step 6) or shorter weld times (step 4).");
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_TRUE(p.running());
  EXPECT_TRUE(p.shown(6112));
  EXPECT_EQ(p.read_file("Work/road.i3d"), data_before);
  EXPECT_EQ(p.read_file("Work/road.dat"), model_before);
  EXPECT_FALSE(p.exists(formats::start_file::file_name));
  EXPECT_FALSE(p.exists("Work/road_fem.dat"));
  EXPECT_FALSE(p.exists("Work/road_tool.dat"));
  EXPECT_EQ(p.read_file("Work/road.elc"), "an earlier run's result");
  EXPECT_EQ(p.read_file("Work/road_fem5.r3d"), "an earlier run's step");

  // 99.999 ms: exactly 99999 time steps. The earlier results are asked about and deleted.
  p.app().case_data.pulses.pulse_end_time(1, 1) = 59.999f;
  p.answer_box(1);
  p.click(6112, 6199);
  ASSERT_EQ(launcher.started.size(), 1u) << p.boxes().back().text;
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].title, "New simulation...");
  EXPECT_FALSE(p.exists("Work/road.elc"));
  const auto count_of_line_2 = [](const std::string& file) {
    const std::size_t second = file.find('\n') + 1;
    return file.substr(second + 8, 5);  // columns 9 to 13
  };
  EXPECT_EQ(count_of_line_2(p.read_file("Work/road.dat")), "99999");
  EXPECT_EQ(count_of_line_2(p.read_file("Work/road_fem.dat")), "99999");
  EXPECT_TRUE(p.exists(formats::start_file::file_name));
}

}  // namespace
