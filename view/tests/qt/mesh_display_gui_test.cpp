// The result mesh drawn by OpenGL on the Qt backend in four states: two mirrors, the cut through the
// middle facing the eye, the distance tool's two markers, and the cut with the workpiece hidden. The
// pictures go to gui-shots/ of the build tree to be looked at; the test checks what they show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../result_block.hpp"
#include "core/object_colours.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"
#include "view/mesh_display.hpp"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;
using kit::gui_testing::settle;

std::uint32_t object_colour(int b) {
  std::int32_t bl, g, r;
  core::get_object_display_colour(b, bl, g, r);
  return kit::rgb(r, g, bl);
}

class MeshDisplayGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("mesh_display_gui_test");
    settle();
    kit::select_gl_target(kit::Target{});
    result_block::Spec spec;
    spec.nx = 8, spec.ny = 6, spec.nz = 4;
    step = result_block::make(spec);
    display.render_style = core::RenderStyle::unlit;
    display.contact_point_radius = 0.3f;
  }
  void TearDown() override { kit::stop(); }

  // Builds as the result views do, fits to every vertex of the scene and draws.
  kit::Raster show(const std::string& name, int pick1 = 0, int pick2 = 0) {
    int capacity = 0;
    view::open_mesh_display_scene(view::mesh_display_scene_size(step, display), capacity);
    view::build_model_mesh_display(step, display, pick1, pick2);
    const auto s = kit::current_scene();
    bool request = true;
    camera = core::ViewCamera{};
    view::fit_if_requested(request, camera, s->x, s->y, s->z);
    kit::set_lights(display.light_1, display.light_2);
    view::redraw_view(camera, display);
    return kit::gui_testing::shot(name);
  }
  static int count(const kit::Raster& r, std::uint32_t colour) {
    int n = 0;
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) n += kit::pixel_at(r, x, y) == colour;
    return n;
  }
  // The plane through the model's middle whose removed side faces the eye of the last fit.
  void cut_facing_eye() {
    const auto e = camera.eye, t = camera.target;
    float n[3] = {e[0] - t[0], e[1] - t[1], e[2] - t[2]};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n) c /= len;
    // Two directions in the plane: n x z (or n x x) and n x that.
    float a[3] = {n[1], -n[0], 0};
    const float la = std::sqrt(a[0] * a[0] + a[1] * a[1]);
    for (float& c : a) c /= la;
    const float b[3] = {n[1] * a[2] - n[2] * a[1], n[2] * a[0] - n[0] * a[2], n[0] * a[1] - n[1] * a[0]};
    const float mid[3] = {4, 3, 2};
    display.cut_plane_on = true;
    display.mirror_xy = display.mirror_yz = display.mirror_zx = false;
    display.cut_plane = core::OneBased<float, 2>(3, 3);
    for (int c = 0; c < 3; ++c) {
      display.cut_plane(c + 1, 1) = mid[c];
      // (P2 - P1) x (P3 - P1) = a x (n x a) = n.
      display.cut_plane(c + 1, 2) = mid[c] + a[c];
      display.cut_plane(c + 1, 3) = mid[c] + b[c];
    }
  }
  core::ResultStepFields step;
  core::DisplayOptions display;
  core::ViewCamera camera;
};

TEST_F(MeshDisplayGui, MirrorsCutMarkersAndHiding) {
  const std::uint32_t electrode = object_colour(1), workpiece = object_colour(2);
  const kit::Raster plain = show("mesh_plain");
  ASSERT_GT(plain.w, 100);
  for (auto [x, y] : {std::pair{0, 0}, {plain.w - 1, 0}, {0, plain.h - 1}, {plain.w - 1, plain.h - 1}})
    EXPECT_EQ(kit::pixel_at(plain, x, y), white);
  const int plain_objects = count(plain, electrode) + count(plain, workpiece);
  EXPECT_GT(plain_objects, 0);

  display.mirror_xy = display.mirror_yz = true;
  const kit::Raster mirrored = show("mesh_mirrors_xy_yz");
  // The four copies make one box of the workpiece's two layers, then the electrode's four, then the
  // workpiece's again: down the middle column, the first and the last object pixels are the workpiece's
  // and the centre is the electrode's.
  std::uint32_t top = 0, bottom = 0;
  for (int y = 0; y < mirrored.h; ++y) {
    const std::uint32_t p = kit::pixel_at(mirrored, mirrored.w / 2, y);
    if (p != electrode && p != workpiece) continue;
    if (!top) top = p;
    bottom = p;
  }
  EXPECT_EQ(top, workpiece);
  EXPECT_EQ(bottom, workpiece);
  EXPECT_EQ(kit::pixel_at(mirrored, mirrored.w / 2, mirrored.h / 2), electrode);
  EXPECT_GT(count(mirrored, kit::rgb(224, 224, 224)), 0);
  display.render_style = core::RenderStyle::flat;
  show("mesh_mirrors_xy_yz_flat");
  display.render_style = core::RenderStyle::unlit;

  display.mirror_xy = display.mirror_yz = false;
  show("mesh_plain");  // the fit of the single block, to face the cut towards its eye
  cut_facing_eye();
  display.render_style = core::RenderStyle::flat;
  show("mesh_cut_flat");
  display.render_style = core::RenderStyle::unlit;
  const kit::Raster cut = show("mesh_cut");
  // The middle of the view looks into the section: closed polygons facing the eye, in an object's colour.
  const std::uint32_t centre = kit::pixel_at(cut, cut.w / 2, cut.h / 2);
  EXPECT_TRUE(centre == electrode || centre == workpiece) << std::hex << centre;

  const kit::Raster marked = show("mesh_cut_markers", 1, step.node_count);
  EXPECT_GT(count(marked, kit::rgb(255, 0, 185)), 0);

  display.visible_objects = core::OneBased<int, 1>(2);
  display.visible_objects(1) = 1;
  const kit::Raster hidden = show("mesh_cut_workpiece_hidden");
  EXPECT_EQ(count(hidden, workpiece), 0);
  EXPECT_GT(count(hidden, electrode), 0);
}

}  // namespace
