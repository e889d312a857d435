// "Remesh..." is offered while the open case has a workpiece restart among its results: greyed with
// no case, with a case without restarts, and after opening another case without them; names are
// matched exactly.
#include <gtest/gtest.h>

#include "formats/model_file.hpp"
#include "kit/model.hpp"
#include "sample_cases.hpp"
#include "scenario/program.hpp"

namespace {

namespace fs = std::filesystem;

bool remesh_enabled() {
  const kit::MenuNode* n = kit::model::find_menu_node(40054);
  return n && n->enabled;
}

void open_case(scenario::Program& p, const std::string& data) {
  p.answer_file(p.path(data));
  p.menu(6150);
  ASSERT_EQ(p.app().loop.case_open, 1);
  ASSERT_EQ(p.app().paths.data_file, p.path(data));
  if (p.shown(6001)) p.click(6001, 6014);  // a case without results opens in the wizard: closed again
}

TEST(RemeshMenuScenario, FollowsTheOpenCaseAndItsRestarts) {
  scenario::Program p;
  tamrek3_testing::write_sample_case(p.folder() / "Work", "weld");
  tamrek3_testing::write_sample_case(p.folder() / "Work", "other");
  p.start();
  EXPECT_FALSE(remesh_enabled());  // no case

  open_case(p, "Work/weld.i3d");
  EXPECT_FALSE(remesh_enabled());  // no results

  // Names that only resemble a workpiece restart.
  for (const char* name :
       {"Work/weld_fem_0.rst", "Work/weld_fem_03.rst", "Work/weld_fem_10001.rst", "Work/weld_FEM_3.rst",
        "Work/weld_fem_3.RST", "Work/weld_tool_3.rst", "Work/weld_fem3.rst", "Work/other_fem_3.rst"}) {
    p.write_file(name, "x");
    open_case(p, "Work/weld.i3d");
    EXPECT_FALSE(remesh_enabled()) << name;
    fs::remove(p.path(name));
  }

  // A restart appears: the next command or button finds it.
  p.write_file("Work/weld_fem_3.rst", "x");
  EXPECT_FALSE(remesh_enabled());
  p.menu(40018);  // About
  EXPECT_TRUE(remesh_enabled());
  p.write_file("Work/weld_fem_10000.rst", "x");
  fs::remove(p.path("Work/weld_fem_3.rst"));
  open_case(p, "Work/weld.i3d");
  EXPECT_TRUE(remesh_enabled());

  // Another case without restarts.
  open_case(p, "Work/other.i3d");
  EXPECT_FALSE(remesh_enabled());
  open_case(p, "Work/weld.i3d");
  EXPECT_TRUE(remesh_enabled());

  // A pass starts with the symmetry planes of the case's model, whatever the last pass ticked.
  formats::ModelFileContent model;
  formats::ModelFileReadInfo info;
  ASSERT_TRUE(formats::model_file::read(p.path("Work/weld.dat"), model, info).ok());
  model.symmetry_xy = 0;
  model.symmetry_yz = 1;
  model.symmetry_zx = 1;
  ASSERT_TRUE(formats::model_file::write(p.path("Work/weld.dat"), model).ok());
  p.app().remesh_wizard.control.symmetry_xy = 1;  // as a last pass might have left them
  p.app().remesh_wizard.control.symmetry_yz = 0;
  p.menu(40054);
  ASSERT_TRUE(p.shown(113));
  EXPECT_EQ(p.field(113, 1517).value, 0);
  EXPECT_EQ(p.field(113, 1518).value, 1);
  EXPECT_EQ(p.field(113, 1519).value, 1);
  p.click(113, 1465);  // Cancel

  // The next start finds it again when the last case is opened at start-up; a fresh start without a
  // case greys it.
  p.restart();
  EXPECT_EQ(remesh_enabled(), p.app().loop.case_open == 1);
}

}  // namespace
