// A result step opened on the Qt backend: the main area split into the 3D pane and the legend pane, the
// step's deformed mesh drawn by OpenGL in the first, the second cleared. The picture goes to gui-shots/
// of the build tree to be looked at; the test checks what it shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "formats/result_step_file.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "kit/qt_screen.hpp"
#include "result_step_gen.hpp"
#include "../main_view_records.hpp"
#include "results/main_view.hpp"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::pane_shot;
using kit::gui_testing::settle;

TEST(ResultViewGui, TheMeshViewInItsTwoPanes) {
  kit::gui_testing::start_main_window("result_view_gui_test");
  settle();

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("result_view_gui_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  bench_gen::StepSpec spec;
  spec.nx = 10, spec.ny = 8, spec.nz = 6;
  const std::string path = (dir / "weld_fem5.r3d").string();
  ASSERT_TRUE(formats::result_step_file::write(path, bench_gen::make_result_step(spec)).ok());

  results_test::MainViewRecords records;
  records.result_path = path;
  results::MainViewContext c = records.context();
  results::open_result_file(c, 2);
  ASSERT_EQ(c.result_view, 1);
  ASSERT_GT(c.panes[0], 0);
  results::show_mesh_view(c);
  const kit::Raster view = pane_shot(c.panes[0], "result_mesh_view_3d_pane");
  const kit::Raster legend = pane_shot(c.panes[1], "result_mesh_view_legend_pane");
  ASSERT_GT(view.w, 100);
  ASSERT_GT(legend.w, 0);

  // The 3D pane takes nine tenths of the width and shows the step's objects; the legend pane is blank.
  EXPECT_NEAR(double(view.w) / double(view.w + legend.w), 0.9, 0.02);
  int objects = 0, legend_ink = 0;
  for (int y = 0; y < view.h; ++y)
    for (int x = 0; x < view.w; ++x) {
      const std::uint32_t p = kit::pixel_at(view, x, y);
      // The objects in their colours (not white, not the greys of the tool plates).
      objects += !(kit::red_of(p) == kit::green_of(p) && kit::green_of(p) == kit::blue_of(p));
    }
  for (int y = 0; y < legend.h; ++y)
    for (int x = 0; x < legend.w; ++x) legend_ink += kit::pixel_at(legend, x, y) != white;
  EXPECT_GT(objects, view.w * view.h / 50);
  EXPECT_EQ(legend_ink, 0);
  EXPECT_EQ(c.title, "KALVEN(R) 3D - " + path);
  kit::stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
