// The node distance tool: opening and closing, three picks, a miss, the radius field, the values the
// dialog shows and the angle about the z axis.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "kit/resources.hpp"
#include "view/camera.hpp"
#include "view/distance_tool.hpp"
#include "view_fixture.hpp"

namespace {

namespace hl = kit::headless;

TEST(DistanceTool, AngleAboutTheAxis) {
  struct Case {
    float x, y, r, s;
  };
  const Case cases[] = {
      {0, -5, 5, 270}, {-1, 1, 1.4142f, 135}, {1, -1, 1.4142f, 315},  {5e-5f, 5e-5f, 7.07e-5f, 0},
      {0, 3, 3, 90},   {1, 1, 1.4142f, 45},   {-1, -1, 1.4142f, 225}, {2, 0, 2, 0},
      {-2, 0, 2, 180}, {5e-5f, -2, 2, 270},   {1, -1e-6f, 1, 360},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(view::cylinder_angle(c.x, c.y), c.s, 2e-3f) << c.x << ", " << c.y;
    EXPECT_NEAR(std::sqrt(c.x * c.x + c.y * c.y), c.r, 1e-4f);
  }
  // Just below the x axis the angle stays below 360 by what single precision can hold.
  EXPECT_LT(view::cylinder_angle(1, -1e-3f), 360.0f);
}

// A dialog that stands for whatever dialog the user worked in last, with fields of the same ids.
constexpr const char* other_dialog = R"(dialog 9001 "Other"
  real 6830 fmt f10.4
  label 6814 "-"
  real 6846 fmt f8.3 value "9.000"
end
)";

class Distance : public ViewKit {
 protected:
  kit::ResourceSet resources;
  core::ResultViewWords words;
  core::DisplayOptions display;
  core::PickState state = core::PickState::point_info;
  core::ViewCamera camera;
  // Nodes, each on a face of its own: the view's centre, right of it, up left and nearer, and one at
  // (0, -5, 2) out of sight.
  std::vector<float> xyz{0, 0, 0, 0.75f, 0, 0, -0.75f, 0.375f, 0.5f, 0, -5, 2};
  std::vector<std::int32_t> faces{1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}, elements{1, 2, 3}, objects{1, 2, 3};
  view::DistanceTool tool{words, display, state, camera, 1.0f, {}, {}};

  void SetUp() override {
    ViewKit::SetUp();
    kit::parse_resources(read_text(KALVEN_RESOURCES_DIR "/dialogs/1677.dlg"), "1677.dlg", resources);
    kit::parse_resources(other_dialog, "9001.dlg", resources);
    ASSERT_TRUE(resources.errors.empty());
    kit::use_resources(resources);
    kit::load_dialog(1677);
    kit::load_dialog(9001);
    kit::select_dialog(9001);
    view::restore_default_view(camera, display);  // looks down z from (0, 0, 7.5)
    view::redraw_view(camera, display);
    camera.pick_aspect = 0.75f;  // 400 x 300
    tool.pick_radius = 1.0f;
    tool.mesh.face_count = 3;
    tool.mesh.node_count = 4;
    tool.mesh.element_objects = objects;
    tool.mesh.boundary_faces = faces;
    tool.mesh.face_elements = elements;
    tool.mesh.node_coords = xyz;
    tool.node_coords = xyz;
    display.contact_points_shown = true;
    display.contact_point_radius = 0.4f;
  }
  static std::string read_text(const char* path) {
    std::string s;
    if (FILE* f = std::fopen(path, "rb")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
      std::fclose(f);
    }
    return s;
  }
  // A double click where the default view shows node n.
  void double_click_on(int n) {
    const float* p = &xyz[3 * (n - 1)];
    const float depth = 7.5f - p[2];
    camera.pick_x = static_cast<int>(std::floor((3 * p[0] / depth + 0.5) * 400));
    camera.pick_y = static_cast<int>(std::floor((0.5 - 3 * p[1] / depth / 0.75) * 300));
    view::run_node_distance_dialog(tool, 4);
  }
  static const kit::FieldModel& f(int id) { return hl::field(1677, id); }
  // Which of a group of value fields are shown read-only and which placeholders are hidden.
  static void expect_shown(int values, int placeholders, int count, bool shown) {
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(f(values + i).state, shown ? kit::fs_read_only : kit::fs_hidden) << values + i;
      EXPECT_EQ(f(placeholders + i).state, shown ? kit::fs_hidden : kit::fs_enabled) << placeholders + i;
    }
  }
  static std::vector<std::string> texts(int first, int count) {
    std::vector<std::string> t;
    for (int i = 0; i < count; ++i) t.push_back(f(first + i).text);
    return t;
  }
};

TEST_F(Distance, OpenAndCloseSwapTheCursorPickStateRadiusAndSwitch) {
  view::run_node_distance_dialog(tool, 1);
  EXPECT_EQ(state, core::PickState::distance_node);
  EXPECT_EQ(kit::model::main_window().cursor, 11);
  EXPECT_EQ(display.contact_point_radius, 0.15f);
  const kit::DialogModel* d = kit::model::find_dialog(1677);
  ASSERT_TRUE(d->shown);
  EXPECT_EQ(d->x, 15);
  EXPECT_EQ(d->y, 70);
  expect_shown(6830, 6814, 6, false);
  expect_shown(6836, 6820, 6, false);
  expect_shown(6842, 6826, 4, false);

  display.contact_points_shown = false;  // as the result display may change it meanwhile
  double_click_on(1);
  view::run_node_distance_dialog(tool, 2);
  EXPECT_FALSE(d->shown);
  EXPECT_EQ(state, core::PickState::point_info);
  EXPECT_EQ(kit::model::main_window().cursor, 0);
  EXPECT_EQ(display.contact_point_radius, 0.4f);
  EXPECT_TRUE(display.contact_points_shown);
  EXPECT_EQ(words.distance_node_1, 0);
  EXPECT_EQ(words.distance_node_2, 0);
}

TEST_F(Distance, ThreePicksKeepTheFirstAndReplaceTheSecond) {
  view::run_node_distance_dialog(tool, 1);
  double_click_on(2);
  EXPECT_EQ(words.distance_node_1, 2);
  EXPECT_EQ(words.distance_node_2, 0);
  expect_shown(6830, 6814, 6, true);
  expect_shown(6836, 6820, 6, false);
  expect_shown(6842, 6826, 4, false);
  EXPECT_EQ(texts(6830, 6), (std::vector<std::string>{"0.7500", "0.0000", "0.0000", "0.7500", "0.0000", "0.0000"}));

  double_click_on(3);
  double_click_on(1);
  EXPECT_EQ(words.distance_node_1, 2);
  EXPECT_EQ(words.distance_node_2, 1);
  expect_shown(6836, 6820, 6, true);
  expect_shown(6842, 6826, 4, true);
  EXPECT_EQ(texts(6842, 4), (std::vector<std::string>{"0.7500", "0.0000", "0.0000", "0.7500"}));

  double_click_on(3);  // replaces node 2 again
  EXPECT_EQ(words.distance_node_2, 3);
  EXPECT_EQ(texts(6836, 6), (std::vector<std::string>{"-0.7500", "0.3750", "0.5000", "0.8385", "153.4350", "0.5000"}));
  EXPECT_EQ(texts(6842, 4), (std::vector<std::string>{"1.5000", "0.3750", "0.5000", "1.6250"}));
  EXPECT_TRUE(hl::boxes().empty());
  // No pick in the distance state draws a marker: the scene holds no vertex.
  EXPECT_EQ(kit::current_scene()->x.size(), 0u);

  view::run_node_distance_dialog(tool, 3);
  EXPECT_EQ(words.distance_node_1, 0);
  EXPECT_EQ(words.distance_node_2, 0);
  expect_shown(6830, 6814, 6, false);
  expect_shown(6836, 6820, 6, false);
  expect_shown(6842, 6826, 4, false);
}

TEST_F(Distance, AMissSaysSoAndKeepsTheNodes) {
  view::run_node_distance_dialog(tool, 1);
  double_click_on(1);
  camera.pick_x = 5;
  camera.pick_y = 5;
  view::run_node_distance_dialog(tool, 4);
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].text, "No node was found");
  EXPECT_EQ(hl::boxes()[0].title, "Pick node");
  EXPECT_EQ(hl::boxes()[0].buttons, kit::bb_ok);
  EXPECT_EQ(words.distance_node_1, 1);
  EXPECT_EQ(words.distance_node_2, 0);
  EXPECT_TRUE(kit::model::find_dialog(1677)->shown);
}

TEST_F(Distance, TheRadiusFieldCountsWithOrWithoutLeavingIt) {
  view::run_node_distance_dialog(tool, 1);
  hl::type_text(1677, 6846, "0.7");
  double_click_on(1);  // a pick reads the field first
  EXPECT_FLOAT_EQ(display.contact_point_radius, 0.7f);
  hl::type_text(1677, 6846, "0.25");
  view::run_node_distance_dialog(tool, 5);
  EXPECT_FLOAT_EQ(display.contact_point_radius, 0.25f);
  hl::type_text(1677, 6846, "abc");  // not a number: the radius stays
  view::run_node_distance_dialog(tool, 5);
  EXPECT_FLOAT_EQ(display.contact_point_radius, 0.25f);
  view::run_node_distance_dialog(tool, 2);
  EXPECT_EQ(display.contact_point_radius, 0.4f);
}

TEST_F(Distance, EveryFieldCallNamesTheToolsDialog) {
  kit::model::misses().clear();
  view::run_node_distance_dialog(tool, 1);
  double_click_on(1);
  hl::type_text(1677, 6846, "0.5");
  view::run_node_distance_dialog(tool, 5);
  EXPECT_EQ(kit::current_dialog(), 9001);
  EXPECT_EQ(hl::field(9001, 6830).text, "");
  EXPECT_EQ(hl::field(9001, 6814).state, kit::fs_enabled);
  EXPECT_EQ(display.contact_point_radius, 0.5f);
  EXPECT_TRUE(kit::model::misses().empty());
}

}  // namespace
