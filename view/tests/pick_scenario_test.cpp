// Picking nodes in the whole program: a test rebuild of the main view shows a generated result step;
// double clicks give point information, and the distance tool picks two nodes, clears and closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/model.hpp"
#include "kit/scene.hpp"
#include "pick_mesh.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "view/camera.hpp"

namespace {

namespace hl = kit::headless;

// The result step: a block of 6 x 4 x 2 cells of 1 mm, moved to start at (10, 20, 30).
void load_result(shell::AppState& app) {
  // Six by four by two cells give 7 x 5 x 3 = 105 nodes, 48 elements and 88 boundary faces (48 on
  // top and bottom, 24 on the y sides, 16 on the x sides); layer k = 0 is object 1 and layer k = 1
  // is object 2.
  const pick_mesh::Mesh m = pick_mesh::box(6, 4, 2);
  core::ResultStepFields& r = app.result_step;
  r.node_count = m.node_count;
  r.element_count = static_cast<int>(m.element_objects.size());
  r.boundary_face_count = static_cast<int>(m.face_elements.size());
  r.object_count = 2;
  r.node_coords = core::OneBased<float, 2>(3, r.node_count);
  for (int n = 1; n <= r.node_count; ++n)
    for (int i = 1; i <= 3; ++i) r.node_coords(i, n) = m.xyz[3 * (n - 1) + i - 1] + 10.0f * i;
  r.element_object = core::OneBased<std::int32_t, 1>(r.element_count);
  std::copy(m.element_objects.begin(), m.element_objects.end(), r.element_object.begin());
  r.boundary_faces = core::OneBased<std::int32_t, 2>(4, r.boundary_face_count);
  std::copy(m.faces.begin(), m.faces.end(), r.boundary_faces.begin());
  r.face_owner = core::OneBased<std::int32_t, 1>(r.boundary_face_count);
  std::copy(m.face_elements.begin(), m.face_elements.end(), r.face_owner.begin());
}

// The main view's rebuild as the result display does it: the boundary faces of the step, fitted when
// asked, redrawn.
int show_result(shell::AppState& app, int, int) {
  const core::ResultStepFields& r = app.result_step;
  kit::select_gl_target(kit::Target{});
  // The scene is sized for the step's nodes and faces only; a later point-information marker adds
  // 26 vertices and 32 facets beyond this.
  kit::open_scene(r.node_count, r.boundary_face_count, 1);
  kit::define_material(1, kit::rgb(70, 130, 180));
  kit::use_material(1);
  std::vector<float> x, y, z;
  // Vertices are added in node order, so vertex n is node n, and the facets below can name their
  // corners by node number.
  for (int n = 1; n <= r.node_count; ++n) {
    x.push_back(r.node_coords(1, n));
    y.push_back(r.node_coords(2, n));
    z.push_back(r.node_coords(3, n));
  }
  kit::add_vertices(x, y, z);
  for (int f = 1; f <= r.boundary_face_count; ++f)
    kit::add_facet(std::vector<int>{r.boundary_faces(1, f), r.boundary_faces(2, f), r.boundary_faces(3, f),
                                    r.boundary_faces(4, f)});
  // The view is fitted only when the request flag is set; SetUp sets it, so the first run places
  // the camera.
  view::fit_if_requested(app.program.fit_view_request, app.camera, x, y, z);
  view::redraw_view(app.camera, app.display);
  return 0;
}

class PickScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler must be registered before the program starts. The result is loaded after start,
    // and the expose and run below trigger the rebuild that fits and places the camera, which the
    // assertion checks.
    shell::register_handler(p.app(), shell::Handler::rebuild_main_view, &show_result);
    p.start();
    shell::AppState& app = p.app();
    load_result(app);
    // A result on show: the main view takes the mouse, and the View items are enabled.
    app.loop.view_mode = shell::ViewMode::main_view;
    app.loop.scene_active = 1;
    app.program.fit_view_request = true;
    // This enables the item that the distance test later opens with p.menu(6801).
    kit::set_menu_enabled(6801, true);
    app.display.contact_points_shown = true;
    // The distance tool sets this radius to 0.15 while it is open, and closing the tool brings it
    // back to 0.2.
    app.display.contact_point_radius = 0.2f;
    hl::expose();
    p.run();
    ASSERT_EQ(app.camera.placed, true);
  }
  std::array<float, 3> at(int n) {
    const auto& c = p.app().result_step.node_coords;
    return {c(1, n), c(2, n), c(3, n)};
  }
  // The node nearest to the eye: nothing can hide it.
  int front_node() {
    const auto& eye = p.app().camera.eye;
    // Any finite distance beats the 1e30 start, and the strict < keeps the lowest-numbered node
    // among equal distances.
    int best = 0;
    float best_d = 1e30f;
    for (int n = 1; n <= p.app().result_step.node_count; ++n) {
      const auto q = at(n);
      const float d = std::hypot(q[0] - eye[0], q[1] - eye[1], q[2] - eye[2]);
      if (d < best_d) best_d = d, best = n;
    }
    return best;
  }
  // The node number is streamed into the failure message, so a failed click names the node it
  // aimed at.
  void click_node(int n) { ASSERT_TRUE(p.double_click_at(at(n))) << n; }
  // Pixel (3, 3) is a place where both tests expect no node to be found.
  void click_nothing() { p.double_click(3, 3); }
  std::string box_text(std::size_t i) const { return p.boxes().at(i).text; }
  scenario::Program p;
};

TEST_F(PickScenario, PointInformationNamesTheNodeAndMarksIt) {
  const int n = front_node();
  // The answer is queued before the click so that the box the pick opens is answered; the final
  // check of unanswered() == 0 proves it was used.
  p.answer_box(1);
  click_node(n);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Point info");
  const auto q = at(n);
  // %g drops trailing zeros: 10 prints as "10", and 10.5 as "10.5".
  auto real = [](float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return std::string(b);
  };
  EXPECT_EQ(box_text(0),
            "Node: " + std::to_string(n) + "\nx: " + real(q[0]) + "\ny: " + real(q[1]) + "\nz: " + real(q[2]));
  // The marker: one more material, the pink one, on 32 facets after the mesh's.
  const kit::SceneData& s = p.scene();
  // The marker adds the second material, 32 facets and 26 vertices past the mesh's 105 nodes.
  ASSERT_EQ(kit::material_count(), 2);
  EXPECT_EQ(kit::material_colour(s, 2), kit::rgb(255, 0, 185));
  EXPECT_EQ(std::count(s.facet_material.begin(), s.facet_material.end(), 2), 32);
  EXPECT_EQ(kit::vertex_count(s), p.app().result_step.node_count + 26);

  p.answer_box(1);
  click_nothing();
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(box_text(1), "No point found");
  EXPECT_EQ(p.unanswered(), 0);
}

TEST_F(PickScenario, BeforeAnyResultAPickFindsNoPoint) {
  // With an empty result step, a pick even at the middle of the view finds nothing.
  p.app().result_step = core::ResultStepFields{};
  p.answer_box(1);
  p.double_click(600, 400);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(box_text(0), "No point found");
}

TEST_F(PickScenario, TheDistanceToolPicksTwoNodesClearsAndCloses) {
  shell::AppState& app = p.app();
  p.menu(6801);
  EXPECT_EQ(kit::model::main_window().cursor, 11);
  EXPECT_EQ(app.program.pick_state, core::PickState::distance_node);
  EXPECT_EQ(app.display.contact_point_radius, 0.15f);
  ASSERT_TRUE(p.shown(1677));
  EXPECT_EQ(p.field(1677, 6830).state, kit::fs_hidden);
  EXPECT_EQ(p.field(1677, 6814).state, kit::fs_enabled);

  const int first = front_node();
  // The typed radius takes effect for the next pick without the field being left, as the 0.3
  // checked after the click shows.
  p.type(1677, 6846, "0.3");  // counts for the next pick without leaving the field
  click_node(first);
  EXPECT_EQ(app.result_view.distance_node_1, first);
  EXPECT_FLOAT_EQ(app.display.contact_point_radius, 0.3f);
  const auto a = at(first);
  char x[32];
  // The expected text uses four decimals, so node x = 10 reads "10.0000".
  std::snprintf(x, sizeof x, "%.4f", a[0]);
  EXPECT_EQ(p.text(1677, 6830), x);
  EXPECT_EQ(p.field(1677, 6830).state, kit::fs_read_only);
  EXPECT_EQ(p.field(1677, 6845).state, kit::fs_hidden);

  // The second: a corner of the block away from the first, on the side the eye sees.
  int second = 0;
  // The loop stops at the first match: a node differing by the block's full span of 6 in x and 4
  // in y, at the same z.
  for (int n = 1; n <= app.result_step.node_count && second == 0; ++n) {
    const auto b = at(n);
    if (n != first && std::abs(b[0] - a[0]) == 6 && std::abs(b[1] - a[1]) == 4 && b[2] == a[2]) second = n;
  }
  ASSERT_NE(second, 0);
  click_node(second);
  EXPECT_EQ(app.result_view.distance_node_1, first);
  EXPECT_EQ(app.result_view.distance_node_2, second);
  EXPECT_EQ(p.text(1677, 6842), "6.0000");
  EXPECT_EQ(p.text(1677, 6843), "4.0000");
  EXPECT_EQ(p.text(1677, 6844), "0.0000");
  // The distance is sqrt(6² + 4² + 0²) = sqrt(52) ≈ 7.2111.
  EXPECT_EQ(p.text(1677, 6845), "7.2111");
  EXPECT_EQ(p.field(1677, 6829).state, kit::fs_hidden);

  p.answer_box(1);
  // In the distance state, a miss opens a box titled "Pick node" and leaves the second node in
  // place.
  click_nothing();
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "No node was found");
  EXPECT_EQ(p.boxes()[0].title, "Pick node");
  EXPECT_EQ(app.result_view.distance_node_2, second);

  p.click(1677, 6847);  // Clear
  EXPECT_EQ(app.result_view.distance_node_1, 0);
  EXPECT_EQ(app.result_view.distance_node_2, 0);
  EXPECT_EQ(p.field(1677, 6830).state, kit::fs_hidden);
  EXPECT_EQ(p.field(1677, 6836).state, kit::fs_hidden);
  EXPECT_EQ(p.field(1677, 6820).state, kit::fs_enabled);

  // This is cleared first so that the check below can show that Close turns the points back on,
  // together with the radius, the cursor and the pick state.
  app.display.contact_points_shown = false;
  p.click(1677, 6848);  // Close
  EXPECT_FALSE(p.shown(1677));
  EXPECT_EQ(kit::model::main_window().cursor, 0);
  EXPECT_EQ(app.program.pick_state, core::PickState::point_info);
  EXPECT_EQ(app.display.contact_point_radius, 0.2f);
  EXPECT_TRUE(app.display.contact_points_shown);
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
