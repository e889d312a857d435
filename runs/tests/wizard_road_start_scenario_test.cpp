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

}  // namespace
