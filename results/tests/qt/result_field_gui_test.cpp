// A temperature distribution on the Qt backend: the field's sub-faces drawn by OpenGL in the 3D pane with
// the colour legend beside it, then the same step cut by a plane and mirrored in two planes. The pictures
// go to gui-shots/ of the build tree to be looked at; the test checks what can be counted.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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
using results_test::ramp;

int coloured_pixels(const kit::Raster& r) {
  int n = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      n += !(kit::red_of(p) == kit::green_of(p) && kit::green_of(p) == kit::blue_of(p));
    }
  return n;
}

TEST(ResultFieldGui, TemperatureWithLegendCutAndMirrors) {
  kit::gui_testing::start_main_window("result_field_gui_test");
  settle();

  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("result_field_gui_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  bench_gen::StepSpec spec;
  spec.nx = 10, spec.ny = 8, spec.nz = 6;
  const std::string path = (dir / "weld_fem5.r3d").string();
  ASSERT_TRUE(formats::result_step_file::write(path, bench_gen::make_result_step(spec)).ok());

  results_test::MainViewRecords records;
  records.result_path = path;
  results::MainViewContext c = records.context();
  const core::ContourColourScales tables = ramp();
  c.colour_scales = &tables;
  results::open_result_file(c, 2);
  ASSERT_EQ(c.result_view, 1);
  c.field.command = 40069;
  c.display.max_melting_point_on = false;  // the whole range in bands
  results::show_result_field_view(c);
  ASSERT_EQ(c.scene_kind, 1);

  const kit::Raster view = pane_shot(c.panes[0], "result_field_temperature_3d_pane");
  const kit::Raster legend = pane_shot(c.panes[1], "result_field_temperature_legend_pane");
  ASSERT_GT(view.w, 100);
  ASSERT_GT(legend.w, 0);
  // The legend pane holds the forty band colours of the scheme.
  std::set<std::uint32_t> legend_colours;
  for (int y = 0; y < legend.h; ++y)
    for (int x = 0; x < legend.w; ++x) legend_colours.insert(kit::pixel_at(legend, x, y) & 0xFFFFFF);
  int bands = 0;
  for (int i = 1; i <= 40; ++i)
    bands += legend_colours.count(kit::rgb(tables.colour[0](i), tables.colour[1](i), tables.colour[2](i))) > 0;
  EXPECT_EQ(bands, 40);
  const int whole = coloured_pixels(view);
  const int plain_facets = kit::facet_count(*kit::current_scene());
  EXPECT_GT(whole, view.w * view.h / 50);

  // The cut: the far half goes, the section closes the model.
  c.display.cut_plane_on = true;
  c.display.cut_plane = core::OneBased<float, 2>(3, 3);
  const float mid = 5.0f;  // the block runs 0..10 along x
  // Normal -x: the half before x = 5 goes and the section faces the camera as the block's end x = 0 did.
  const float pts[3][3] = {{mid, 0, 0}, {mid, 0, 1}, {mid, 1, 0}};
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 3; ++i) c.display.cut_plane(i + 1, k + 1) = pts[k][i];
  results::rebuild_main_view(c);
  const kit::Raster cut = pane_shot(c.panes[0], "result_field_temperature_cut");
  const int cut_pixels = coloured_pixels(cut);
  EXPECT_GT(cut_pixels, whole / 5);
  EXPECT_LT(cut_pixels, whole);
  const auto scene = kit::current_scene();
  EXPECT_GT(kit::vertex_count(*scene), 0);
  EXPECT_EQ(scene->dropped_facets, 0);

  // XY and YZ mirrors: four copies of the model, so more of the view is coloured.
  c.display.cut_plane_on = false;
  c.display.mirror_xy = c.display.mirror_yz = true;
  results::rebuild_main_view(c);
  const kit::Raster mirrored = pane_shot(c.panes[0], "result_field_temperature_mirrored");
  EXPECT_GT(coloured_pixels(mirrored), 0);
  EXPECT_EQ(kit::facet_count(*kit::current_scene()), 4 * plain_facets);
  kit::stop();
  std::filesystem::remove_all(dir);
}

}  // namespace
