// The building-block editor's view of a three-block object (the middle block cylindrical and
// selected), and a generated mesh of three objects, drawn by OpenGL on the Qt backend (unlit, so the
// faces show their material colours), with the editor's page beside it. The pictures go to gui-shots/ of
// the build tree; the test counts the colours they show and checks that the page shows its controls.
#include <unistd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

#include "kit/dialog.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "meshgen/block_editor.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

std::map<std::uint32_t, int> colours(const kit::Raster& r) {
  std::map<std::uint32_t, int> c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p != white) ++c[p];
    }
  return c;
}

class BlockEditorGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("block_editor_gui_test");
    kit::load_dialog(meshgen::geometry_page);
    settle();
    dir = fs::temp_directory_path() / (std::string("kalven_block_editor_gui_") + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
    start_folder = fs::current_path();
    sysio::set_program_folder(dir);
    fs::create_symlink(std::string(KALVEN_PROGRAM_DIR) + "/grovik3", dir / "grovik3");
    display.render_style = core::RenderStyle::unlit;
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(start_folder);
    fs::remove_all(dir);
  }

  fs::path dir, start_folder;
  meshgen::BlockEditorState editor;
  core::ViewMode view_mode = core::ViewMode::main_view;
  std::array<int, 2> panes{0, 0};
  core::DisplayOptions display;
  bool fit = false;
  core::ViewCamera camera;
  int capacity = 0;
};

TEST_F(BlockEditorGui, ThreeBlocksWithTheCylindricalOneSelected) {
  const std::string object = (dir / "three.mob").string();
  meshgen::BlockEditorContext ctx{editor, view_mode, object, panes, display, {fit, camera, capacity}, 1};
  const kit::DialogRef page{meshgen::geometry_page};
  kit::select_dialog(page.id);
  // The library's order for a new object.
  meshgen::run_block_mesher_dialog(ctx, 7, 0);
  page.show(15, 70);
  for (int a : {2, 4}) meshgen::run_block_mesher_dialog(ctx, a, 0);
  // Three blocks, in the order a change of the block count calls.
  fit = true;
  page.put_integer(1086, 3);
  meshgen::run_block_mesher_dialog(ctx, 2, 0);
  page.put_integer(1087, 3);
  for (int a : {1, 2, 4}) meshgen::run_block_mesher_dialog(ctx, a, 0);
  fit = false;
  // Block 2 made cylindrical.
  page.put_integer(1087, 2);
  for (int a : {5, 1, 2}) meshgen::run_block_mesher_dialog(ctx, a, 0);
  page.put_radio(1311);
  meshgen::run_block_mesher_dialog(ctx, 2, 0);
  meshgen::run_block_mesher_dialog(ctx, 1, 2);
  meshgen::run_block_mesher_dialog(ctx, 4, 0);
  ASSERT_EQ(view_mode, core::ViewMode::block_editor);
  ASSERT_NE(panes[0], 0);
  EXPECT_EQ(page.get_string(1162).value_or(""), "r:");

  // The geometry page beside the view, with its controls.
  EXPECT_TRUE(kit::gui_testing::shows_controls(kit::gui_testing::dialog_shot(page.id, "block_editor_geometry_page")));

  const kit::Raster r = pane_shot(panes[0], "block_editor_three_blocks");
  ASSERT_GT(r.w, 100);
  const auto c = colours(r);
  const int area = r.w * r.h;
  EXPECT_GT(c.count(kit::rgb(255, 238, 0)) ? c.at(kit::rgb(255, 238, 0)) : 0, area / 200);  // the ring
  EXPECT_GT(c.count(kit::rgb(0, 187, 255)) ? c.at(kit::rgb(0, 187, 255)) : 0, area / 100);  // the cubes
}

TEST_F(BlockEditorGui, GeneratedMeshOfThreeObjects) {
  // Three columns of 2 x 2 x 4 hexahedra, one per object, side by side along x.
  std::string text = "three objects\n";
  const int n = 2, h = 4, per = (n + 1) * (n + 1) * (h + 1);
  text += "  " + std::to_string(3 * per) + "  " + std::to_string(3 * n * n * h) + "\n";
  auto id = [&](int o, int i, int j, int k) { return o * per + k * (n + 1) * (n + 1) + j * (n + 1) + i + 1; };
  for (int o = 0; o < 3; ++o)
    for (int k = 0; k <= h; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
          text += "  " + std::to_string(id(o, i, j, k)) + " " + std::to_string(3 * o + i) + " " + std::to_string(j) +
                  " " + std::to_string(k) + "\n";
  int e = 0;
  for (int o = 0; o < 3; ++o)
    for (int k = 0; k < h; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          text += "  " + std::to_string(++e) + "  " + std::to_string(o + 1);
          for (int v :
               {id(o, i, j, k), id(o, i + 1, j, k), id(o, i + 1, j + 1, k), id(o, i, j + 1, k), id(o, i, j, k + 1),
                id(o, i + 1, j, k + 1), id(o, i + 1, j + 1, k + 1), id(o, i, j + 1, k + 1)}) {
            text += ' ';
            text += std::to_string(v);
          }
          text += "\n";
        }
  ASSERT_TRUE(sysio::write_file_atomically((dir / "fem.gen").string(), text));

  panes = kit::split_main_window(90);
  settle();
  kit::select_gl_target(kit::Target{kit::Target::pane, panes[0], 0});
  int completed = 0;
  meshgen::show_generated_mesh((dir / "fem.rst").string(), completed, 0, 3, 0, capacity);
  ASSERT_EQ(completed, 1);
  const kit::SceneData& s = *kit::current_scene();
  view::reset_camera_parameters(camera);
  view::fit_view_to_nodes(camera, s.x, s.y, s.z);
  kit::set_lights(display.light_1, display.light_2);
  view::redraw_view(camera, display);

  const kit::Raster r = pane_shot(panes[0], "generated_mesh_three_objects");
  ASSERT_GT(r.w, 100);
  const auto c = colours(r);
  for (std::uint32_t colour : {kit::rgb(0, 187, 255), kit::rgb(255, 238, 0), kit::rgb(0, 255, 187)})
    EXPECT_GT(c.count(colour) ? c.at(colour) : 0, r.w * r.h / 200) << std::hex << colour;
}

}  // namespace
