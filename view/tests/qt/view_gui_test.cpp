// The generated block with a connection cylinder and sphere markers, fitted and drawn through the view
// routines by OpenGL in the four render styles and as one high-definition frame. The pictures go to
// gui-shots/ of the build tree; the test checks their corners and what the centre shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../block_scene.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

using kit::gui_testing::settle;
using kit::gui_testing::shots;

class ViewGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("view_gui_test");
    settle();
    kit::select_gl_target(kit::Target{});
    int capacity = 0;
    const block_scene::Nodes n = block_scene::build(capacity, true);
    bool request = true;
    view::fit_if_requested(request, camera, n.x, n.y, n.z);
    kit::set_lights(display.light_1, display.light_2);
  }
  void TearDown() override { kit::stop(); }

  // The main area's picture now, saved as `name`.png and read back from the file.
  kit::Raster shot(const std::string& name) { return kit::gui_testing::shot(name); }

  core::ViewCamera camera;
  core::DisplayOptions display;
};

struct Census {
  int block = 0, cylinder = 0, marker = 0, other = 0;
  int marker_above = 0;  // marker pixels in the upper half of the picture
};

// Pixels by the hue they show: the block's blue, the cylinder's red, the markers' yellow.
Census census(const kit::Raster& r) {
  Census c;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      if (p == white) continue;
      const int R = kit::red_of(p), G = kit::green_of(p), B = kit::blue_of(p);
      if (B > R + 30 && B > G)
        ++c.block;
      else if (R > G + 60 && R > B + 60)
        ++c.cylinder;
      else if (R > B + 60 && G > B + 60) {
        ++c.marker;
        if (y < r.h / 2) ++c.marker_above;
      } else
        ++c.other;
    }
  return c;
}

TEST_F(ViewGui, BlockCylinderAndMarkersInEveryStyleAndInHighDefinition) {
  struct Case {
    const char* name;
    core::RenderStyle style;
    bool high_definition;
  };
  for (const Case& k :
       {Case{"view_wire", core::RenderStyle::wire, true}, Case{"view_unlit", core::RenderStyle::unlit, true},
        Case{"view_flat", core::RenderStyle::flat, true}, Case{"view_gouraud", core::RenderStyle::gouraud, true},
        Case{"view_high_definition", core::RenderStyle::flat, false}}) {
    SCOPED_TRACE(k.name);
    display.render_style = k.style;
    display.high_definition = k.high_definition;
    view::redraw_view(camera, display);
    EXPECT_EQ(camera.offscreen_bitmap, 0);
    const kit::Raster r = shot(k.name);
    ASSERT_GT(r.w, 100);
    ASSERT_GT(r.h, 100);
    for (auto [x, y] : {std::pair{0, 0}, {r.w - 1, 0}, {0, r.h - 1}, {r.w - 1, r.h - 1}})
      EXPECT_EQ(kit::pixel_at(r, x, y), white) << x << "," << y;
    const Census c = census(r);
    EXPECT_GT(c.cylinder, 0);
    EXPECT_GT(c.marker, 0);
    // The markers sit on the top face and the eye looks down on it, up is z: they show (mostly) above the middle.
    EXPECT_GT(c.marker_above, c.marker * 4 / 5);
    if (k.style == core::RenderStyle::wire) {
      EXPECT_GT(c.block, 0);
      continue;
    }
    // The target, the middle of the block, is at the centre of the view: block faces, in their colour
    // when unlit and lit otherwise.
    const std::uint32_t centre = kit::pixel_at(r, r.w / 2, r.h / 2);
    if (k.style == core::RenderStyle::unlit) {
      EXPECT_EQ(centre, block_scene::block_colour) << std::hex << centre;
    } else {
      EXPECT_GT(kit::blue_of(centre), kit::red_of(centre) + 30) << std::hex << centre;
    }
    // A solid block covers a good share of the view: about 10 of the 25 mm the view spans at the fit.
    EXPECT_GT(c.block, r.w * r.h / 40);
  }
}

}  // namespace
