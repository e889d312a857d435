// The wizard's road for a spot weld, on the whole program: a new welding case, two stacked sheets and
// two electrodes through "Add object..." (each kept where its library mesh stands), tool plates on
// top and bottom in step 3, then through steps 4 and 5 to "Start simulation..." on the last page.
// The two solver input files and the start file are compared byte for byte with fixtures (the folder
// of the case stands as "@CASE@" in them); then the recorded command runs the calculation module in
// its folder and the family it writes passes the checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "formats/start_file.hpp"
#include "kit/headless.hpp"
#include "library_fixtures.hpp"
#include "runs/simulation_start.hpp"
#include "scenario/program.hpp"
#include "sysio/fields.hpp"
#include "solver_file_compare.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;
using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

const std::string runs_data = KALVEN_RUNS_TEST_DATA;

using runs_test::first_difference;
using runs_test::RecordingLauncher;
using runs_test::with_case_placeholder;

std::string last_box(const scenario::Program& p) { return p.boxes().empty() ? "" : p.boxes().back().text; }

// Adds the `item`-th object of the first category of a library (6181 electrodes, 6182 workpieces)
// at the position its mesh holds.
void add_object(scenario::Program& p, int library, int item) {
  p.click(111, 1343);
  ASSERT_TRUE(p.shown(1661));
  p.click(1661, library);
  p.select(1661, 6178, item);
  kit::DialogRef{1661}.put_radio_index(6184, 4);
  p.click(1661, 6180);
}

TEST(WeldRoad, SpotWeldWithToolsWritesGoldenFilesAndRunsToACheckedFamily) {
  ::setenv(runs::terminal_variable, "", 1);
  RecordingLauncher launcher;
  scenario::Program p;
  // Sheets of 4 x 4 x 1 mm stacked from z = 0 to 2; caps of 2 x 2 x 2 mm over the middle, above and
  // below them.
  const auto libraries = p.folder() / "Libraries";
  write_object(libraries / "Workpieces" / "Sheets", "Lower", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Upper", mob_text(3), box_mesh(4, 4, 1, 0, 0, 1));
  write_object(libraries / "Electrodes" / "Caps", "Bottom", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, -2));
  write_object(libraries / "Electrodes" / "Caps", "Top", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, 2));
  p.start();
  p.app().calculation_launcher = &launcher;
  install_module(p.folder());
  const std::string data = p.path("Work/weld.i3d");
  const core::CaseData& c = p.app().case_data;

  // Step 1: a new case of the default type, a spot weld.
  p.answer_file(data);
  p.menu(6149);
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111)) << last_box(p);
  // Step 2: the objects.
  add_object(p, 6182, 1);
  add_object(p, 6182, 2);
  add_object(p, 6181, 2);
  add_object(p, 6181, 1);
  ASSERT_EQ(c.objects.case_object_count, 4) << last_box(p);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120)) << last_box(p);
  // Step 3: a tool plate on top of the upper cap, one under the lower cap.
  p.click(120, 1598);
  p.click(120, 6878);
  ASSERT_EQ(c.tool_count, 2) << last_box(p);
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051)) << last_box(p);
  // Steps 4 and 5 left as the new case sets them.
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << last_box(p);
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112)) << last_box(p);

  kit::headless::clear_records();
  p.click(6112, 6199);
  ::unsetenv(runs::terminal_variable);
  ASSERT_EQ(launcher.started.size(), 1u) << last_box(p);
  EXPECT_TRUE(p.boxes().empty()) << last_box(p);

  const std::string case_folder = (p.folder() / "Work").string();
  EXPECT_EQ(first_difference(with_case_placeholder(p.read_file("Work/weld_fem.dat"), case_folder),
                             slurp(runs_data + "/weld_road_fem.dat")),
            "");
  EXPECT_EQ(first_difference(p.read_file("Work/weld_tool.dat"), slurp(runs_data + "/weld_road_tool.dat")), "");
  std::string record = data;
  record.resize(256, ' ');
  for (char& ch : record)
    if (ch == ' ') ch = '*';
  EXPECT_EQ(p.read_file(formats::start_file::file_name), record + "\r\n");

  const runs::Launch& l = launcher.started.back();
  EXPECT_EQ(l.program, p.folder() / "tamrek3");
  EXPECT_TRUE(l.args.empty());
  EXPECT_EQ(l.folder, p.folder());
  EXPECT_FALSE(p.running());
  ASSERT_EQ(run_program(l.folder), 0) << slurp(p.folder() / "Work" / "weld.log");
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
  ASSERT_FALSE(report.steps.empty());
  EXPECT_GT(report.steps.back(), 1);
}

}  // namespace
