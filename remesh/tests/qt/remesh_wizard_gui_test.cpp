// The remesh wizard drawn by OpenGL on the Qt backend, on a restart the calculation module wrote: page 1
// with the extracted surface, then with the remeshed first object, then page 2 with the assembled
// model. The steps' programs are run here as the wizard runs them (control file, program, read-back)
// so that no message box waits for an answer; the wizard's own actions draw. The pictures go to
// gui-shots/ of the build tree; the test counts the objects' colours in each.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/object_colours.hpp"
#include "formats/remesh_control.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/qt_screen.hpp"
#include "remesh/remesh_wizard.hpp"
#include "remesh/remesher_run.hpp"
#include "sample_cases.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/test_programs.hpp"

namespace fs = std::filesystem;

namespace {

namespace rc = formats::remesh_control;
constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

std::map<std::uint32_t, int> colours(const kit::Raster& r) {
  std::map<std::uint32_t, int> c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      if (const std::uint32_t p = kit::pixel_at(r, x, y); p != white) ++c[p];
  return c;
}

std::uint32_t object_colour(int n) {
  std::int32_t red, green, blue;
  core::get_object_display_colour(n, blue, green, red);
  return kit::rgb(red, green, blue);
}

int run_module(const fs::path& folder) {
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string());
}

class RemeshWizardGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("remesh_wizard_gui_test");
    kit::load_dialog(remesh::remesh_model_page);
    kit::load_dialog(remesh::remesh_object_page);
    settle();
    dir = fs::temp_directory_path() / ("kalven_remesh_wizard_gui_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    start_folder = fs::current_path();
    sysio::set_program_folder(dir);
    for (const char* program : {"pelimo3", "dorvax3", "fendor3"})
      fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/" + program, dir / program);
    display.render_style = core::RenderStyle::unlit;
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(start_folder);
    fs::remove_all(dir);
  }

  // One step as the wizard runs it, without its boxes: the held values written with `target`, the
  // program run, the file read back into the held values; the slot read back.
  int step(const char* program, const std::string& target, bool negate_cells = false) {
    rc::Control out = remesh::wizard_control_to_write(state, false);
    out.target_path = target;
    if (negate_cells) out.cell_count = -out.cell_count;
    EXPECT_TRUE(rc::write(rc::file_name, out));
    EXPECT_TRUE(remesh::run_remesh_program(program).ok()) << program;
    EXPECT_TRUE(rc::read(rc::file_name, state.control, rc::Precision::single)) << program;
    state.control.target_path = target;
    return 0;
  }

  fs::path dir, start_folder;
  remesh::RemeshWizardState state;
  core::ViewMode view_mode = core::ViewMode::main_view;
  std::array<int, 2> panes{0, 0};
  core::DisplayOptions display;
  bool fit = false;
  core::ViewCamera camera;
  int capacity = 0;
};

TEST_F(RemeshWizardGui, SurfaceThenARemeshedObjectThenTheAssembledModel) {
  tamrek3_testing::SampleSpec spec;
  spec.divisions = 4;
  spec.separate_objects = true;
  const fs::path data = tamrek3_testing::write_sample_case(dir / "Work", "weld", spec);
  tamrek3_testing::write_start_file(dir, data);
  ASSERT_EQ(run_module(dir), 0);
  std::string restart;
  for (int n = 1; n <= 100 && restart.empty(); ++n)
    if (fs::exists(dir / "Work" / ("weld_fem_" + std::to_string(n) + ".rst")))
      restart = (dir / "Work" / ("weld_fem_" + std::to_string(n) + ".rst")).string();
  ASSERT_FALSE(restart.empty());
  fs::current_path(dir / "Work");  // the chooser makes the restart's folder current

  remesh::RemeshWizardContext ctx{state, view_mode, panes, display, fit, camera, capacity};
  const kit::DialogRef page1{remesh::remesh_model_page}, page2{remesh::remesh_object_page};
  remesh::run_remesh_wizard(ctx, 7);
  page1.set_field_state(1452, kit::fs_enabled);
  page1.show();
  state.restart_path = restart;

  // Page 1 with the extracted surface of the whole model.
  step("pelimo3", restart);
  ASSERT_EQ(state.control.status_surface, 0);
  ASSERT_GE(state.control.object_count, 2);
  fit = true;
  remesh::run_remesh_wizard(ctx, 10);
  fit = false;
  ASSERT_EQ(state.surface_extracted, 1);
  ASSERT_EQ(view_mode, core::ViewMode::remesh);
  kit::Raster r = pane_shot(panes[0], "remesh_wizard_surface");
  ASSERT_GT(r.w, 100);
  auto c = colours(r);
  EXPECT_GT(c[object_colour(1)], r.w * r.h / 100);
  EXPECT_GT(c[object_colour(2)], r.w * r.h / 400);

  // Object 1 selected, remeshed, its mesh shown.
  page1.put_integer(1531, 1);
  remesh::run_remesh_wizard(ctx, 2);
  remesh::run_remesh_wizard(ctx, 22);
  remesh::run_remesh_wizard(ctx, 10);
  ASSERT_EQ(state.surface_extracted, 1);
  state.automatic_increase = 1;
  step("dorvax3", (dir / "Work" / "obj1.gen").string());
  ASSERT_EQ(state.control.status_remesh, 0);
  remesh::run_remesh_wizard(ctx, 11);
  ASSERT_EQ(state.remeshing_completed, 1);
  page1.put_radio(1481);
  r = pane_shot(panes[0], "remesh_wizard_remeshed_object");
  ASSERT_GT(r.w, 100);
  c = colours(r);
  EXPECT_GT(c[object_colour(1)], r.w * r.h / 100);
  EXPECT_EQ(c.count(object_colour(2)), 0u);  // the object alone
  // A repaint draws the same picture again from the retained scene.
  remesh::run_remesh_wizard(ctx, 11, remesh::remesh_repaint_request);
  const kit::Raster again = pane_shot(panes[0], "remesh_wizard_remeshed_object_repainted");
  EXPECT_EQ(colours(again), c);

  // Page 2 with the assembled model.
  remesh::run_remesh_wizard(ctx, 2);
  page1.hide();
  remesh::run_remesh_wizard(ctx, 13);
  page2.show();
  step("fendor3", restart);
  ASSERT_EQ(state.control.status_assemble, 0);
  state.model_assembled = 1;
  state.control.selected_object = 0;
  state.display_choice = 2;
  remesh::run_remesh_wizard(ctx, 13);
  remesh::run_remesh_wizard(ctx, 15);
  r = pane_shot(panes[0], "remesh_wizard_assembled_model");
  ASSERT_GT(r.w, 100);
  c = colours(r);
  EXPECT_GT(c[object_colour(1)], r.w * r.h / 100);
  EXPECT_GT(c[object_colour(2)], r.w * r.h / 400);
  EXPECT_EQ(page2.get_radio(1508), 2);
}

}  // namespace
