// Objects defined by their dimensions on the Qt backend: an A0 cap saved to the electrode library and
// drawn in the 3D pane, then dialog 1675 opened again beside that preview; a squared sheet in the
// workpiece library. The pictures go to gui-shots/ of the build tree for review; the test counts the
// pixels of the object's colour.
#include <unistd.h>
#include <gtest/gtest.h>

#include <QWidget>

#include <filesystem>
#include <string>

#include "../../../kit/qt/qt_access.hpp"
#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "library/object_library.hpp"
#include "sysio/fsutil.hpp"

namespace fs = std::filesystem;

namespace {

using kit::gui_testing::pane_shot;

// Pixels of object 1's colour in a picture.
int object_pixels(const kit::Raster& r) {
  int n = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      if (kit::pixel_at(r, x, y) == kit::rgb(0, 187, 255)) ++n;
  return n;
}

void save_dialog(int id, const std::string& name) {
  kit::gui_testing::settle();
  QWidget* w = kit::qt::dialog_widget(id);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->grab().save(QString::fromStdString((kit::gui_testing::shots() / (name + ".png")).string()), "PNG"));
}

struct Library {
  library::LibraryDialogState state;
  std::string object_path, batch, data, title;
  std::array<int, 2> panes{0, 0};
  core::ViewMode view_mode = core::ViewMode::splash;
  core::ProgramWide program;
  core::ViewCamera camera;
  core::DisplayOptions display;
  library::LibraryContext context() {
    return {state, object_path, panes, batch, data, 0, 0, view_mode, program, camera, display, title, {}};
  }
  void run(int operation, int kind = 0) {
    library::LibraryContext c = context();
    library::run_object_library_dialog(c, operation, kind);
  }
  // "Add new..." with the parametric way under the name.
  void add_parametric(const std::string& name) {
    run(8);
    kit::DialogRef{1660}.put_string(6165, name);
    kit::DialogRef{1660}.put_radio(6740);
    run(13);
  }
};

TEST(ParametricGui, CapBesideItsDialogAndASheet) {
  kit::gui_testing::start_main_window("parametric_gui_test");
  for (int id : {1658, 1659, 1660, 1662, 1675, 1676}) kit::load_dialog(id);
  kit::gui_testing::settle();

  const fs::path dir = fs::temp_directory_path() / ("kalven_parametric_gui_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "Libraries/Electrodes/Caps");
  fs::create_directories(dir / "Libraries/Workpieces/Sheets");
  fs::create_symlink(fs::path(KALVEN_PROGRAM_DIR) / "grovik3", dir / "grovik3");
  const fs::path start = fs::current_path();
  sysio::set_program_folder(dir);

  Library lib;
  lib.program.program_directory = dir.string();
  lib.run(1, 1);
  lib.add_parametric("a16");
  ASSERT_TRUE(kit::DialogRef{1675}.shown());
  lib.run(51);
  EXPECT_FALSE(kit::DialogRef{1675}.shown());
  ASSERT_TRUE(fs::exists(dir / "Libraries/Electrodes/Caps/A16.gen"));
  ASSERT_NE(lib.panes[0], 0);
  const kit::Raster cap = pane_shot(lib.panes[0], "parametric_a0_preview");
  EXPECT_GT(object_pixels(cap), cap.w * cap.h / 100);

  // The next definition opens beside the cap still drawn; G0 shows its picture and fields.
  lib.add_parametric("g20");
  kit::DialogRef{1675}.put_choice(6742, 6);
  lib.run(49);
  save_dialog(1675, "parametric_dialog_1675_g0");
  kit::DialogRef{1675}.put_choice(6742, 1);
  lib.run(49);
  save_dialog(1675, "parametric_dialog_1675_a0");
  kit::gui_testing::shot("parametric_a0_beside_dialog");
  lib.run(50);

  lib.run(2);
  lib.run(1, 2);
  lib.add_parametric("plate");
  ASSERT_TRUE(kit::DialogRef{1676}.shown());
  save_dialog(1676, "parametric_dialog_1676");
  lib.run(51);
  ASSERT_TRUE(fs::exists(dir / "Libraries/Workpieces/Sheets/Plate.gen"));
  const kit::Raster sheet = pane_shot(lib.panes[0], "parametric_sheet_preview");
  EXPECT_GT(object_pixels(sheet), sheet.w * sheet.h / 100);

  kit::stop();
  fs::current_path(start);
  fs::remove_all(dir);
}

}  // namespace
