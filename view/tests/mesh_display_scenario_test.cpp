// The result mesh in the whole program: a test rebuild of the main view builds a generated result step
// with two tools as the result views will; the Options dialog switches mirrors, the cut and hidden
// objects, and the distance tool's two nodes get their markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "result_block.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "view/camera.hpp"
#include "view/mesh_display.hpp"

namespace {

namespace hl = kit::headless;

constexpr int options = 101, ok = 1037, cut = 1035, mirror_xy = 1060, mirror_yz = 1061, workpieces = 6560;
constexpr int B = 2, T = 2;  // objects and tools of the step

// The main view's rebuild as the result display does it: open the scene with the helper's sizes, build,
// fit when asked, set the lights and redraw.
int show_mesh(shell::AppState& app, int, int) {
  kit::select_gl_target(kit::Target{});
  const core::ResultStepFields& r = app.result_step;
  view::open_mesh_display_scene(view::mesh_display_scene_size(r, app.display), app.program.scene_capacity);
  view::build_model_mesh_display(r, app.display, app.result_view.distance_node_1, app.result_view.distance_node_2);
  const auto scene = kit::current_scene();
  const std::span<const float> x(scene->x.data(), std::size_t(r.node_count)),
      y(scene->y.data(), std::size_t(r.node_count)), z(scene->z.data(), std::size_t(r.node_count));
  view::fit_if_requested(app.program.fit_view_request, app.camera, x, y, z);
  kit::set_lights(app.display.light_1, app.display.light_2);
  view::redraw_view(app.camera, app.display);
  return 0;
}

class MeshScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    shell::register_handler(p.app(), shell::Handler::rebuild_main_view, &show_mesh);
    p.start();
    shell::AppState& app = p.app();
    result_block::Spec spec;
    spec.nx = 4, spec.ny = 3, spec.nz = 2;
    app.result_step = result_block::make(spec);
    app.result_step.object_kinds = core::OneBased<std::int32_t, 1>(2);
    app.result_step.object_kinds(1) = 1;  // electrode
    app.result_step.object_kinds(2) = 2;  // workpiece
    app.loop.object_count = 2;
    app.loop.view_mode = shell::ViewMode::main_view;
    app.loop.scene_active = 1;
    app.program.fit_view_request = true;
    for (int id : {40004, 6801}) kit::set_menu_enabled(id, true);
    hl::expose();
    p.run();
  }
  const kit::SceneData& scene() const { return p.scene(); }
  const core::ResultStepFields& step() { return p.app().result_step; }
  int nb() { return step().node_count + T * step().tool_point_capacity; }
  int in_material(int m) const {
    return int(std::count(scene().facet_material.begin(), scene().facet_material.end(), m));
  }
  int faces_of(int object) {
    int n = 0;
    for (int f = 1; f <= step().boundary_face_count; ++f) n += step().element_object(step().face_owner(f)) == object;
    return n;
  }
  void options_ok(std::initializer_list<int> clicks) {
    p.menu(40004);
    ASSERT_TRUE(p.shown(options));
    for (int id : clicks) p.click(options, id);
    p.click(options, ok);
  }
  std::array<float, 3> at(int n) {
    const auto& c = step().node_coords;
    return {c(1, n), c(2, n), c(3, n)};
  }
  scenario::Program p;
};

TEST_F(MeshScenario, TheStepIsShownWithItsTools) {
  EXPECT_TRUE(p.app().camera.placed);
  EXPECT_EQ(kit::vertex_count(scene()), nb());
  EXPECT_EQ(in_material(1), faces_of(1));
  EXPECT_EQ(in_material(2), faces_of(2));
  EXPECT_EQ(in_material(B + 1), 8);
  EXPECT_EQ(in_material(B + 2), 8);
  EXPECT_EQ(p.app().program.scene_capacity, T * step().tool_facet_capacity + 6 * step().element_count + 160);
}

TEST_F(MeshScenario, TwoMirrorsGiveFourBlocks) {
  options_ok({mirror_xy, mirror_yz});
  EXPECT_TRUE(p.app().display.mirror_xy && p.app().display.mirror_yz);
  EXPECT_EQ(kit::vertex_count(scene()), 4 * nb());
  EXPECT_EQ(kit::facet_count(scene()), 4 * (step().boundary_face_count + 16));
  EXPECT_EQ(p.app().program.scene_capacity, 4 * (T * step().tool_facet_capacity + 6 * step().element_count) + 160);
  // The first face in the blocks 0 (as stored), 1 and 2 (reversed), 3 (as stored).
  const auto first = kit::facet_corners(scene(), 1);
  for (int b = 0; b < 4; ++b) {
    const auto c = kit::facet_corners(scene(), 1 + b);
    const bool reversed = b == 1 || b == 2;
    EXPECT_EQ(c[0], first[0] + b * nb());
    EXPECT_EQ(c[1], (reversed ? first[3] : first[1]) + b * nb()) << "block " << b;
  }
  // Block 3 is the YZ copy of the XY copy: x and z negated.
  const kit::Vec3 v = kit::vertex_at(scene(), 3 * nb() + step().node_count);
  const auto n = at(step().node_count);
  EXPECT_FLOAT_EQ(v[0], -n[0]);
  EXPECT_FLOAT_EQ(v[1], n[1]);
  EXPECT_FLOAT_EQ(v[2], -n[2]);
}

TEST_F(MeshScenario, TheCutClipsFacesAndDrawsSectionsAndHidingRemovesThem) {
  options_ok({cut});  // the default plane x + y + z = 1 from its three points
  ASSERT_TRUE(p.app().display.cut_plane_on);
  // Cut off: no vertex beyond the base list but the ones the cut made; every facet's corners exist.
  const int base = nb();
  ASSERT_GT(kit::vertex_count(scene()), base);
  EXPECT_EQ(scene().dropped_facets, 0);
  int clipped = 0, sections1 = 0;
  for (int f = 1; f <= kit::facet_count(scene()); ++f) {
    const auto c = kit::facet_corners(scene(), f);
    const bool made = std::any_of(c.begin(), c.end(), [&](int v) { return v > base; });
    const int m = scene().facet_material[f - 1];
    if (made && m <= B) {
      // A face reaching a cut vertex, or a section: every corner on the remaining side, or within the
      // 0.1 % of an edge that a crossing next to a corner on the plane keeps inside the removed side.
      for (int v : c) {
        const kit::Vec3 q = kit::vertex_at(scene(), v);
        EXPECT_LE(q[0] + q[1] + q[2], 1.0011f) << "facet " << f;
      }
      ++clipped;
      sections1 += m == 1 && std::all_of(c.begin(), c.end(), [&](int v) { return v > base; });
    }
  }
  EXPECT_GT(clipped, 0);
  EXPECT_GT(sections1, 0);
  // Tools stay whole.
  EXPECT_EQ(in_material(B + 1), 8);

  // Hiding the workpiece (object 2) removes its faces and its sections; the electrode's remain.
  const int electrode_facets = in_material(1);
  p.menu(40004);
  hl::set_flags(options, workpieces, {1});
  p.run();
  p.click(options, ok);
  EXPECT_EQ(p.app().display.visible_objects(2), 0);
  EXPECT_EQ(in_material(2), 0);
  EXPECT_EQ(in_material(1), electrode_facets);
}

TEST_F(MeshScenario, TheDistanceToolsTwoNodesGetTwoMarkers) {
  const int marker = B + T + 2;
  EXPECT_EQ(in_material(marker), 0);
  p.menu(6801);
  // Two corners on the top of the block, which the fitted view shows.
  result_block::Spec spec;
  spec.nx = 4, spec.ny = 3, spec.nz = 2;
  const int top_a = result_block::node_number(spec, 0, 0, 2), top_b = result_block::node_number(spec, 4, 3, 2);
  ASSERT_TRUE(p.double_click_at(at(top_a)));
  const int first = p.app().result_view.distance_node_1;
  ASSERT_NE(first, 0);
  EXPECT_EQ(in_material(marker), 32);
  ASSERT_TRUE(p.double_click_at(at(top_b)));
  ASSERT_NE(p.app().result_view.distance_node_2, 0);
  EXPECT_EQ(in_material(marker), 64);
  EXPECT_EQ(kit::material_colour(scene(), marker), kit::rgb(255, 0, 185));
}

}  // namespace
