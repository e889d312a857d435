// The wizard's model scene and the join preview drawn by OpenGL: two sheets of 4 x 4 x 1 elements, two
// tool plates beside them, three connections through the sheets. The pictures go to gui-shots/ of the
// build tree; unlit, every pixel shows its material's colour, so the test counts the highlights.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/view_state.hpp"
#include "kit/gui_shots.hpp"
#include "kit/kit.hpp"
#include "kit/qt_screen.hpp"
#include "view/camera.hpp"
#include "view/wizard_scene.hpp"

namespace {

constexpr std::uint32_t white = 0xFFFFFF;

// Two sheets, each 4 x 4 x 1 elements of 1 mm with its own nodes, object 1 from z = 0 to 1 and object 2
// from 1 to 2; tool 1 a plate to the right at z = 2.2, tool 2 one to the left at z = -0.2, both drawn
// from either side; connections along z through the sheets at x = 1, 2, 3.
struct TwoSheets {
  int nodes = 0, elements = 0;
  core::OneBased<float, 2> xyz{3, 100};
  core::OneBased<std::int32_t, 2> hexes{8, 32};
  core::OneBased<std::int32_t, 1> ids{32};
  core::BoundaryFaceList faces;
  core::OneBased<std::int32_t, 2> kinds{2, 100};
  core::OneBased<std::int32_t, 1> codes{100};
  core::OneBased<std::int32_t, 1> point_counts{9}, triangle_counts{9};
  core::OneBased<float, 3> points{9, 4, 3};
  core::OneBased<std::int32_t, 3> triangles{9, 4, 3};
  core::OneBased<float, 2> records{9, 3};

  TwoSheets() {
    for (int o = 1; o <= 2; ++o) {
      const int first = nodes;
      for (int k = 0; k <= 1; ++k)
        for (int j = 0; j <= 4; ++j)
          for (int i = 0; i <= 4; ++i) {
            ++nodes;
            xyz(1, nodes) = float(i), xyz(2, nodes) = float(j), xyz(3, nodes) = float(o - 1 + k);
          }
      const auto node = [&](int i, int j, int k) { return first + 1 + i + 5 * j + 25 * k; };
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          ++elements;
          const int n[8] = {node(i, j, 0), node(i + 1, j, 0), node(i + 1, j + 1, 0), node(i, j + 1, 0),
                            node(i, j, 1), node(i + 1, j, 1), node(i + 1, j + 1, 1), node(i, j + 1, 1)};
          for (int c = 1; c <= 8; ++c) hexes(c, elements) = n[c - 1];
          ids(elements) = o;
        }
    }
    core::extract_boundary_faces(hexes, faces, elements);
    const float plate[2][3] = {{5, 0, 2.2f}, {-3, 0, -0.2f}};
    for (int t = 1; t <= 2; ++t) {
      point_counts(t) = 4, triangle_counts(t) = 4;
      const float corner[4][2] = {{0, 0}, {2, 0}, {2, 4}, {0, 4}};
      for (int p = 1; p <= 4; ++p) {
        points(t, p, 1) = plate[t - 1][0] + corner[p - 1][0];
        points(t, p, 2) = plate[t - 1][1] + corner[p - 1][1];
        points(t, p, 3) = plate[t - 1][2];
      }
      const int tri[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 3, 2}, {1, 4, 3}};
      for (int f = 1; f <= 4; ++f)
        for (int c = 1; c <= 3; ++c) triangles(t, f, c) = tri[f - 1][c - 1];
    }
    for (int i = 1; i <= 3; ++i) {
      const float r[9] = {0, 0, 1, float(i), 2, 1, 0.8f, 2.6f, 20};
      for (int j = 1; j <= 9; ++j) records(j, i) = r[j - 1];
    }
  }
  view::ModelSceneMesh mesh() const { return {nodes, elements, 2, xyz, ids, faces, kinds, codes}; }
  view::ModelSceneTools tools() const { return {2, 4, 4, point_counts, triangle_counts, points, triangles}; }
  view::ModelSceneConnections links() const { return {3, records}; }
};

class WizardSceneGui : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::gui_testing::start_main_window("wizard_scene_gui_test");
    kit::gui_testing::settle();
    kit::select_gl_target(kit::Target{});
  }
  void TearDown() override { kit::stop(); }

  // Fits the camera to the nodes, as the model editor does for a new model, and draws in each style: a
  // flat picture to look at, and an unlit one whose pixels are counted by colour.
  std::map<std::uint32_t, int> draw(const std::string& name) {
    bool request = true;
    std::vector<float> px, py, pz;
    for (int k = 1; k <= model.nodes; ++k)
      px.push_back(model.xyz(1, k)), py.push_back(model.xyz(2, k)), pz.push_back(model.xyz(3, k));
    view::fit_if_requested(request, camera, px, py, pz);
    kit::set_lights(display.light_1, display.light_2);
    display.render_style = core::RenderStyle::flat;
    view::redraw_view(camera, display);
    kit::gui_testing::shot(name + "_flat");
    display.render_style = core::RenderStyle::unlit;
    view::redraw_view(camera, display);
    const kit::Raster r = kit::gui_testing::shot(name);
    std::map<std::uint32_t, int> census;
    EXPECT_GT(r.w, 100);
    for (int y = 0; y < r.h; ++y)
      for (int x0 = 0; x0 < r.w; ++x0) ++census[kit::pixel_at(r, x0, y)];
    for (auto [cx, cy] : {std::pair{0, 0}, {r.w - 1, 0}, {0, r.h - 1}, {r.w - 1, r.h - 1}})
      EXPECT_EQ(kit::pixel_at(r, cx, cy), white) << cx << "," << cy;
    return census;
  }

  TwoSheets model;
  core::ViewCamera camera;
  core::DisplayOptions display;
};

// Object 1 active, tool 1 active and tool 2 connected, connection 2 of three active, objects turned
// inside out: the sheets' near faces are culled, so the cylinders inside show.
TEST_F(WizardSceneGui, WizardSceneWithHighlightsAndTransparentObjects) {
  view::WizardSceneHighlights h;
  h.active_object = 1;
  h.active_tool = 1, h.selected_tools = {2, 0};
  h.active_connection = 2;
  h.switches.connection_display = 1, h.switches.face_reversal = 1, h.switches.tool_display = 1;
  int capacity = 0;
  view::build_wizard_model_scene(model.mesh(), model.links(), model.tools(), h, capacity);
  EXPECT_EQ(capacity, 6 * (32 + 4 * 2));
  const auto census = draw("wizard_scene");
  const auto seen = [&](std::uint32_t c) {
    const auto it = census.find(c);
    return it == census.end() ? 0 : it->second;
  };
  EXPECT_GT(seen(view::highlight_colour), 500);          // object 1 and tool 1
  EXPECT_GT(seen(view::connected_tool_colour), 200);     // tool 2
  EXPECT_GT(seen(kit::rgb(0, 255, 187)), 500);           // object 2 in its own colour
  EXPECT_GT(seen(view::active_connection_colour), 100);  // the active cylinder, seen through the sheets
  EXPECT_GT(seen(view::connection_colour), 100);
}

// The join preview of object 2 with object 1 as the second: yellow and dark red, grey plates.
TEST_F(WizardSceneGui, JoinPreview) {
  view::JoinPreviewHighlights h;
  h.active_object = 2, h.second_object = 1, h.active_connection = 1;
  h.switches.connection_display = 1, h.switches.tool_display = 1;
  int capacity = 0;
  view::build_join_preview_scene(model.mesh(), model.links(), model.tools(), h, capacity);
  const auto census = draw("join_preview");
  const auto seen = [&](std::uint32_t c) {
    const auto it = census.find(c);
    return it == census.end() ? 0 : it->second;
  };
  EXPECT_GT(seen(view::highlight_colour), 500);
  EXPECT_GT(seen(view::partner_colour), 500);
  EXPECT_GT(seen(kit::rgb(224, 224, 224)) + seen(kit::rgb(160, 160, 160)), 200);
  EXPECT_EQ(seen(view::connected_tool_colour), 0);
  // The cylinders stand inside the closed sheets, apart from their ends above the top.
  EXPECT_GT(seen(view::active_connection_colour) + seen(view::connection_colour), 0);
}

}  // namespace
