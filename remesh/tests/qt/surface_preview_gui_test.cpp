// A half-round shell loaded from its surface file and shown with a rectangular box, a half tube and a
// quarter cylinder around it, fitted and drawn by OpenGL. The pictures go to gui-shots/ of the build
// tree; the test checks the background at the corners, the surface's colour and the volume's grey.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/object_colours.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "remesh/surface_loading.hpp"
#include "sysio/atomic_file.hpp"
#include "view/camera.hpp"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

using kit::gui_testing::settle;
using kit::gui_testing::shots;

// Two half-round walls, radii 4 and 8 mm from 0 to 180 degrees, 6 mm high, as a converted surface file.
std::string shell_text() {
  std::string v, e;
  int k = 0, t = 0;
  for (float r : {4.0f, 8.0f})
    for (int i = 0; i <= 12; ++i)
      for (float z : {0.0f, 6.0f}) {
        const double a = M_PI * i / 12;
        v += std::to_string(++k) + " " + std::to_string(r * std::cos(a)) + " " + std::to_string(r * std::sin(a)) + " " +
             std::to_string(z) + "\n";
      }
  for (int wall = 0; wall < 2; ++wall)
    for (int i = 0; i < 12; ++i) {
      const int a = wall * 26 + 2 * i + 1, b = a + 1, c = a + 2, d = a + 3;
      e += std::to_string(++t) + " " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(d) + "\n";
      e += std::to_string(++t) + " " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(b) + "\n";
    }
  return "MESH    dimension 3 ElemType Triangle  Nnode 3\nCoordinates\n" + v + "end coordinates\nElements\n" + e +
         "end elements\n";
}

class SurfacePreviewGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("surface_preview_gui_test");
    settle();
    kit::select_gl_target(kit::Target{});
    kit::set_lights(display.light_1, display.light_2);
    path = (shots() / "preview_shell.tri.msh").string();
    ASSERT_TRUE(sysio::write_file_atomically(path, shell_text()));
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove(path, ec);
    kit::stop();
  }
  kit::Raster shot(const std::string& name) { return kit::gui_testing::shot(name); }
  std::string path;
  core::ViewCamera camera;
  core::DisplayOptions display;
};

TEST_F(SurfacePreviewGui, ShellWithBoxHalfTubeAndQuarterCylinder) {
  struct Case {
    const char* name;
    int kind, yz, zx;
  };
  std::int32_t blue, green, red;
  core::get_object_display_colour(1, blue, green, red);
  for (const Case& c :
       {Case{"preview_box", 0, 0, 0}, Case{"preview_half_tube", 2, 0, 1}, Case{"preview_quarter_cylinder", 5, 1, 1}}) {
    SCOPED_TRACE(c.name);
    remesh::LoadSurfaceRequest r;
    r.surface_path = path;
    r.caller = 2;
    r.show_bounding_volume = 1;
    r.box_type = c.kind;
    r.symmetry_yz = c.yz, r.symmetry_zx = c.zx;
    bool fit = true;
    int capacity = 0;
    remesh::load_triangle_surface(r, {&fit, &camera, &capacity});
    ASSERT_EQ(r.loaded, 1);
    EXPECT_EQ(r.box_type, c.kind);  // the shell's walls keep the tube a tube
    display.render_style = core::RenderStyle::unlit;
    display.high_definition = true;
    view::redraw_view(camera, display);
    const kit::Raster img = shot(c.name);
    ASSERT_GT(img.w, 100);
    for (auto [x, y] : {std::pair{0, 0}, {img.w - 1, 0}, {0, img.h - 1}, {img.w - 1, img.h - 1}})
      EXPECT_EQ(kit::pixel_at(img, x, y), white) << x << "," << y;
    int surface = 0, grey = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        const std::uint32_t p = kit::pixel_at(img, x, y);
        if (kit::red_of(p) == red && kit::green_of(p) == green && kit::blue_of(p) == blue) ++surface;
        if (kit::red_of(p) == 222 && kit::green_of(p) == 222 && kit::blue_of(p) == 222) ++grey;
      }
    // The volume's walls face inwards, so from outside the shell shows through them and the volume
    // shows as its far walls and floor around it.
    EXPECT_GT(grey, img.w * img.h / 400) << "the volume's grey";
    EXPECT_GT(surface, img.w * img.h / 20) << "the shell's colour";
  }
}

}  // namespace
