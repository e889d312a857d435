// The colour legend, the curve graph and subdivided sections drawn by the Qt backend under Xvfb. The
// pictures go to gui-shots/ of the build tree to be looked at; the test checks the bands are contiguous,
// the labels leave ink, and the curve and the sections show their colours.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "../contour_tables.hpp"
#include "kit/draw2d.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"
#include "view/contours.hpp"
#include "view/curve_graph.hpp"
#include "view/cut_plane.hpp"
#include "view/legend.hpp"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::settle;

// Each test opens its own main window under Xvfb and stops the kit afterwards, so no window, pane
// or scene carries over to the next test; `tables` is rebuilt for every test.
class ContoursGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("contours_gui_test");
    // Lets pending window events run before anything is drawn, so the first picture is not taken
    // of an unpainted window.
    settle();
  }
  void TearDown() override { kit::stop(); }

  // The picture of one target, saved as `name`.png and read back.
  static kit::Raster shot_of(kit::Target t, const std::string& name) {
    // Settling first makes sure pending drawing has reached the target. The bitmap is selected
    // only while saving, and then the caller's target is selected again so later drawing lands on
    // it. A missing file or an undecodable PNG yields an empty Raster (h = 0), which the callers'
    // size checks then reject.
    settle();
    kit::select_target(t);
    const int b = kit::capture_bitmap();
    kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
    const std::string file = (kit::gui_testing::shots() / (name + ".png")).string();
    EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
    kit::destroy_bitmap(b);
    kit::select_target(t);
    const auto bytes = kit::read_file_bytes(file);
    const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
    return r ? *r : kit::Raster{};
  }
  // Counts exact matches only, so anti-aliased or shaded pixels of a colour are not included.
  static int count(const kit::Raster& r, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) n += kit::pixel_at(r, x, y) == colour;
    return n;
  }
  // Channel sum below 384 of a possible 765, roughly darker than mid grey; used to detect label
  // ink.
  static bool dark(std::uint32_t p) { return kit::red_of(p) + kit::green_of(p) + kit::blue_of(p) < 384; }
  core::ContourColourScales tables = contour_tables::make();
};

TEST_F(ContoursGui, LegendInTheThreeSchemes) {
  const auto panes = kit::split_main_window(90);
  // The legend is drawn into the second pane of the split; the pane is closed again at the end of
  // the test.
  const kit::Target pane{kit::Target::pane, panes[1], 0};
  struct Case {
    int scheme, mode;
    const char* name;
  };
  for (const Case& c :
       {Case{1, 0, "legend_colour"}, Case{1, 1, "legend_colour_molten"}, Case{2, 2, "legend_mono_nugget"},
        Case{2, 0, "legend_mono"}, Case{3, 0, "legend_grey"}, Case{3, 1, "legend_grey_molten"}}) {
    SCOPED_TRACE(c.name);
    kit::select_target(pane);
    view::draw_colour_legend(tables, "Temperature", "C", c.scheme, c.mode, 1, 1500, 1612.5f, 20, 19.5f);
    const kit::Raster r = shot_of(pane, c.name);
    ASSERT_GT(r.h, 200);
    // Down the middle of the bar: from the box below the scale to the box above it, no white row.
    const int x = static_cast<int>(0.55 * 0.38 * r.w);
    // Both ends move one row inwards from the box edges; with h = 400, bottom = 392 - 1 = 391 and
    // top = 163 + 1 = 164.
    const int bottom = static_cast<int>((1 - 0.0185) * r.h) - 1, top = static_cast<int>((1 - 0.592325) * r.h) + 1;
    std::set<std::uint32_t> seen;
    for (int y = top; y <= bottom; ++y) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      // In schemes 2 and 3 the rows from (1 - 0.0321625) * h - 1 downwards are skipped; with h =
      // 400 that is rows 387 and below.
      if (c.scheme != 1 && y >= (1 - 0.0321625) * r.h - 1) continue;  // the white box below the scale
      EXPECT_NE(p, white) << "row " << y;
      seen.insert(p);
    }
    // Scheme 1 has 40 bands and the others 10, so the column must show at least that many distinct
    // colours, and each band's table colour must itself appear.
    EXPECT_GE(seen.size(), c.scheme == 1 ? 40u : 10u);
    for (int band = 1; band <= (c.scheme == 1 ? 40 : 10); ++band)
      EXPECT_TRUE(seen.count(view::packed(view::band_table_colour(tables, c.scheme, band)))) << "band " << band;
    // Every scale label leaves ink in its row of the text area, and none runs off the pane.
    for (int k = 0; k <= 8; ++k) {
      // Label k sits 0.066875 of the height above label k - 1; with h = 400, label 0 is read at
      // row 384 and label 8 at row 170.
      const int y = static_cast<int>((1 - (0.0386625 + k * 0.066875)) * r.h);
      int ink = 0;
      // A seven-row strip from the text area's left edge to the pane's right edge must hold more
      // than 10 dark pixels.
      for (int dy = -3; dy <= 3; ++dy)
        for (int px = static_cast<int>(0.38 * r.w); px < r.w; ++px) ink += dark(kit::pixel_at(r, px, y + dy));
      EXPECT_GT(ink, 10) << "label " << k;
    }
    // The marking colours are checked only in scheme 1, and only in modes 1 and 2.
    if (c.mode != 0 && c.scheme == 1) {
      const std::uint32_t mark = c.mode == 1 ? kit::rgb(136, 0, 136) : kit::rgb(68, 68, 68);
      EXPECT_GT(count(r, mark), 0);
    }
  }
  kit::close_pane(panes[1]);
}

TEST_F(ContoursGui, CurveGraphOfBothKinds) {
  // Force rises by 0.35 per step to 3.5 at i = 10 and then holds; current is zero before 20,
  // climbs from 8.5 to 8.98 over 20 to 44, and is zero again from 45.
  std::vector<float> t, force, current;
  for (int i = 0; i <= 60; ++i) {
    t.push_back(float(i));
    force.push_back(i < 10 ? 0.35f * i : 3.5f);
    current.push_back(i < 20 ? 0.0f : (i < 45 ? 8.5f + 0.02f * (i - 20) : 0.0f));
  }
  struct Case {
    int kind, a, b;
    const std::vector<float>& y;
    std::array<float, 4> ranges;
    const char *x_title, *y_title, *name;
    std::uint32_t curve, highlight;
  };
  for (const Case& c : {Case{1,
                             5,
                             20,
                             force,
                             {0, 0, 60, 4},
                             "Time [ms]",
                             "Force [kN]",
                             "curve_graph_force",
                             kit::rgb(0, 0, 191),
                             kit::rgb(0, 255, 255)},
                        Case{2,
                             21,
                             45,
                             current,
                             {0, 0, 60, 10},
                             "Time [ms]",
                             "Current [kA]",
                             "curve_graph_current",
                             kit::rgb(191, 0, 0),
                             kit::rgb(191, 0, 191)}}) {
    SCOPED_TRACE(c.name);
    // The whole default target is cleared, so the first case's graph cannot add pixels to the
    // second case's counts.
    kit::select_target(kit::Target{});
    kit::set_area(0, 0, 1, 1);
    kit::clear_area();
    view::draw_curve_graph(c.x_title, c.y_title, t, c.y, int(t.size()), c.ranges, c.kind, c.a, c.b);
    const kit::Raster r = shot_of(kit::Target{}, c.name);
    EXPECT_GT(count(r, c.curve), 20);
    EXPECT_GT(count(r, c.highlight), 20);
  }
}

// A block of 6 x 5 x 4 unit cubes cut by an oblique plane, every crossed element's section subdivided
// at resolution 8 and coloured by the height z over the block.
TEST_F(ContoursGui, SceneOfSubdividedSections) {
  const int nx = 6, ny = 5, nz = 4;
  // One-based node number with i running fastest; node(6, 5, 4) = 1 + 6 + 7 * 29 = 210, which
  // equals the 7 * 6 * 5 nodes of the block.
  auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  std::vector<float> x, y, z, value;
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        x.push_back(float(i));
        y.push_back(float(j));
        z.push_back(float(k));
        // Values run from 0 at (0, *, 0) to 4 + 0.3 * 6 = 5.8, so they stay inside the 0 to 6
        // scale.
        value.push_back(float(k) + 0.3f * float(i));
      }
  view::CutPlane plane;
  plane.active = true;
  plane.p1 = {3.1f, 2.6f, 2.05f};
  // Normalises (-1, -0.5, -0.7), so signed_distance returns true distances.
  const float len = std::sqrt(1.0f + 0.25f + 0.49f);
  plane.normal = {-1.0f / len, -0.5f / len, -0.7f / len};  // the removed side faces the eye of the fit
  const std::vector<float> no_marks;
  // 40 bands of width 6 / 40 = 0.15 covering 0 to 6.
  const auto scale = view::make_contour_scale(tables, 1, 0, 0, 40, 6.0f / 40, 6.0f, 0.0f, no_marks);
  kit::select_gl_target(kit::Target{});
  kit::open_scene(0, 0, 0);
  int vertices = 0, materials = 0, sections = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // Corners 0 to 3 run round the bottom face (k) and corners 4 to 7 round the top face (k +
        // 1), in the same turning order.
        const std::array<int, 8> nodes{
            node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
            node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
        std::array<float, 8> d{};
        std::array<view::Point3, 8> pos{};
        for (int c = 0; c < 8; ++c) {
          // Node numbers are one-based, so subtracting one gives the index into the coordinate
          // vectors.
          const int n = nodes[std::size_t(c)] - 1;
          pos[std::size_t(c)] = {x[std::size_t(n)], y[std::size_t(n)], z[std::size_t(n)]};
          d[std::size_t(c)] = view::signed_distance(plane, x[std::size_t(n)], y[std::size_t(n)], z[std::size_t(n)]);
        }
        view::ElementSection s;
        view::walk_element_section(nodes, d, pos, s);
        // The section corners are added to the scene even when no subdivided polygon results, and
        // `vertices` counts them either way, so it stays equal to the scene's vertex count.
        for (int c = 0; c < s.count; ++c) {
          const auto& w = s.corners[std::size_t(c)].world;
          kit::add_vertices(std::span<const float>(&w[0], 1), std::span<const float>(&w[1], 1),
                            std::span<const float>(&w[2], 1));
        }
        view::SubdividedPolygon poly;
        // vertices + 1 is the number of the first corner added just above.
        if (!view::subdivided_polygon(s, vertices + 1, poly)) {
          vertices += s.count;
          continue;
        }
        vertices += s.count;
        ++sections;
        // The running counts are passed in after this section's corners are added; the check after
        // the loop expects `vertices` to end equal to the scene's vertex count.
        view::draw_element_subdivided(nodes, scale, 1, 8, view::section_reversed(s, plane), 0, vertices, materials,
                                      poly, view::NodalField{x, y, z, value});
      }
  kit::close_scene();
  ASSERT_GT(sections, 20);
  const auto scene = kit::current_scene();
  EXPECT_EQ(kit::vertex_count(*scene), vertices);
  // A true request makes the fit frame every vertex of the finished scene.
  bool request = true;
  core::ViewCamera camera;
  core::DisplayOptions display;
  // The band check below matches exact colours, so the scene is drawn unlit.
  display.render_style = core::RenderStyle::unlit;
  view::fit_if_requested(request, camera, scene->x, scene->y, scene->z);
  kit::set_lights(display.light_1, display.light_2);
  view::redraw_view(camera, display);
  const kit::Raster r = kit::gui_testing::shot("subdivided_sections");
  std::set<std::uint32_t> bands;
  // Values 0 to 5.8 reach about 39 of the 40 bands; at least 20 of them must appear exactly in the
  // picture.
  for (int band = 1; band <= 40; ++band) {
    if (count(r, view::packed(view::band_table_colour(tables, 1, band))) > 0) bands.insert(std::uint32_t(band));
  }
  EXPECT_GE(bands.size(), 20u);
}

}  // namespace
