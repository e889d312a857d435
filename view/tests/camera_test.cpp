// The camera: reset and fit values, pan steps, the default view, and what a redraw hands the kit.
#include "view/camera.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/headless_gfx.hpp"
#include "view_fixture.hpp"

namespace {

using core::DragMode;
using core::ViewCamera;

std::array<float, 3> column(const core::Mat4& m, int c) {
  const auto k = static_cast<std::size_t>((c - 1) * 4);
  return {m[k], m[k + 1], m[k + 2]};
}

// The eight corners of the box 0..10 x 0..4 x 0..2.
ViewCamera fitted_box() {
  const std::vector<float> x{0, 10, 0, 10, 0, 10, 0, 10}, y{0, 0, 4, 4, 0, 0, 4, 4}, z{0, 0, 0, 0, 2, 2, 2, 2};
  ViewCamera c;
  view::reset_camera_parameters(c);
  view::fit_view_to_nodes(c, x, y, z);
  return c;
}

TEST(Camera, StartValuesAndResetDifferOnlyInTheDistance) {
  ViewCamera c;
  EXPECT_EQ(c.distance, 9.0f);
  c.target = {1, 2, 3};
  c.view_centre = {4, 5, 6};
  c.reference_distance = 3.0f;
  c.model_extent = 2.0f;
  c.zoom_step = c.min_distance = c.max_distance = c.pan_factor = c.rotation_step = 42.0f;
  const core::Mat4 turned = view::preset_orientation(view::ViewPreset::yz);
  c.orientation = turned;
  view::reset_camera_parameters(c);
  EXPECT_EQ(c.distance, 7.5f);
  EXPECT_EQ(c.zoom_step, 0.3f);
  EXPECT_EQ(c.min_distance, 0.5f);
  EXPECT_EQ(c.max_distance, 50.0f);
  EXPECT_EQ(c.pan_factor, 0.01f);
  EXPECT_EQ(c.rotation_step, 1.0f);
  EXPECT_EQ(c.view_centre, (std::array<float, 3>{0, 0, 0}));
  // What a reset leaves alone.
  EXPECT_EQ(c.target, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(c.orientation, turned);
  EXPECT_EQ(c.reference_distance, 3.0f);
  EXPECT_EQ(c.model_extent, 2.0f);
}

TEST(Camera, FitOfABoxScalesByItsLargestEdgeAndLooksAtItsCentre) {
  const ViewCamera c = fitted_box();
  EXPECT_EQ(c.model_extent, 10.0f);
  EXPECT_FLOAT_EQ(c.zoom_step, 3.0f);
  EXPECT_FLOAT_EQ(c.min_distance, 5.0f);
  EXPECT_FLOAT_EQ(c.max_distance, 500.0f);
  EXPECT_FLOAT_EQ(c.distance, 75.0f);
  EXPECT_EQ(c.reference_distance, c.distance);
  EXPECT_EQ(c.view_centre, (std::array<float, 3>{0, 0, 1}));
  EXPECT_EQ(c.target, (std::array<float, 3>{5, 2, 1}));
  EXPECT_EQ(c.orientation, view::preset_orientation(view::ViewPreset::standard));
  expect_near3(column(c.orientation, 1), {0.66f, -0.75f, 0});
  expect_near3(column(c.orientation, 2), {0, 0, 1});
  expect_near3(column(c.orientation, 3), {-0.75f, -0.66f, 0.2f});
  EXPECT_EQ(c.orientation[15], 1.0f);
}

TEST(Camera, FitWithoutExtentUsesAUnitViewAboutThePoint) {
  struct Case {
    std::vector<float> x, y, z;
    std::array<float, 3> target;
  };
  for (const Case& k : std::vector<Case>{
           {{}, {}, {}, {0, 0, 0}}, {{3}, {-2}, {7}, {3, -2, 7}}, {{3, 3, 3}, {-2, -2, -2}, {7, 7, 7}, {3, -2, 7}}}) {
    ViewCamera c;
    view::reset_camera_parameters(c);
    view::fit_view_to_nodes(c, k.x, k.y, k.z);
    EXPECT_EQ(c.model_extent, 1.0f) << k.x.size();
    EXPECT_EQ(c.distance, 7.5f);
    EXPECT_EQ(c.reference_distance, 7.5f);
    EXPECT_EQ(c.target, k.target);
    EXPECT_EQ(c.view_centre[2], k.target[2]);
  }
}

TEST(Camera, FitRequestFitsOnceAndClears) {
  const std::vector<float> x{0, 10}, y{0, 4}, z{0, 2};
  ViewCamera c;
  c.distance = 1.0f;
  bool request = false;
  EXPECT_FALSE(view::fit_if_requested(request, c, x, y, z));
  EXPECT_EQ(c.distance, 1.0f);
  request = true;
  EXPECT_TRUE(view::fit_if_requested(request, c, x, y, z));
  EXPECT_FALSE(request);
  EXPECT_FLOAT_EQ(c.distance, 75.0f);  // reset first, then scaled
}

// A fit to a box found beforehand is the fit to the nodes themselves, to the bit: the box as passes
// from 1e9 and -1e9 find it, with no nodes, a coordinate that is not a number, and nodes beyond 1e9.
TEST(Camera, FitToAKnownBoxIsTheFitToItsNodes) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> x, y, z;
  };
  const Case cases[] = {
      {"a box", {0, 10, -3.5f, 2}, {0, 4, 1, -0.0f}, {0, 2, 0.25f, 9}},
      {"no nodes", {}, {}, {}},
      {"not a number", {nan, 1, 2}, {3, nan, 4}, {5, 6, 7}},
      {"every y not a number", {1, 2}, {nan, nan}, {0, 3}},
      {"beyond 1e9", {2e9f, 3e9f}, {-5e9f, 1}, {0, 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
    for (std::size_t i = 0; i < k.x.size(); ++i)
      for (std::size_t a = 0; a < 3; ++a) {
        const float v = (a == 0 ? k.x : a == 1 ? k.y : k.z)[i];
        lo[a] = std::min(lo[a], v), hi[a] = std::max(hi[a], v);
      }
    ViewCamera nodes, box;
    bool request = true;
    view::fit_if_requested(request, nodes, k.x, k.y, k.z);
    request = true;
    EXPECT_TRUE(view::fit_if_requested(request, box, lo, hi));
    EXPECT_FALSE(request);
    const auto bits = [](const ViewCamera& c) {
      std::vector<float> v{c.zoom_step, c.min_distance, c.max_distance, c.distance, c.reference_distance,
                           c.model_extent};
      v.insert(v.end(), c.view_centre.begin(), c.view_centre.end());
      v.insert(v.end(), c.target.begin(), c.target.end());
      v.insert(v.end(), c.orientation.begin(), c.orientation.end());
      std::vector<std::uint32_t> b(v.size());
      std::memcpy(b.data(), v.data(), v.size() * sizeof(float));
      return b;
    };
    EXPECT_EQ(bits(box), bits(nodes));
    EXPECT_TRUE(box.placed);
  }
}

class Redraw : public ViewKit {};

// One pan step moves the target by s = distance / reference * pan factor * extent along minus the
// normalised screen direction of the movement (one pixel or more counts as one), and only in pan mode.
TEST_F(Redraw, PanStepsHaveAFixedLengthAndOnlyPanMoves) {
  struct Case {
    DragMode mode;
    view::PanStep step;
    float dx, dy;  // expected direction in screen units before normalising; 0, 0: no movement
  };
  const std::vector<Case> cases{
      {DragMode::pan, {40, 0, 0, 0}, 1, 0},  {DragMode::pan, {40, 0, 3, 0}, 1, 1},
      {DragMode::pan, {0, 0, 0, 0}, 0, 0},   {DragMode::pan, {5, 5, 2, 9}, 0, -1},
      {DragMode::pan, {1, 0, 0, 0}, 1, 0},  // a single pixel is a step too
      {DragMode::none, {40, 0, 3, 0}, 0, 0}, {DragMode::rotate, {40, 0, 3, 0}, 0, 0},
  };
  for (const Case& k : cases) {
    ViewCamera c = fitted_box();
    c.distance = 150.0f;  // twice the reference distance: twice the step
    c.drag_mode = k.mode;
    const auto before = c.target;
    view::redraw_view(c, core::DisplayOptions{}, k.step);
    const float s = 2.0f * 0.01f * 10.0f;
    std::array<float, 3> v{0, 0, 0};
    const auto sx = column(c.orientation, 1), up = column(c.orientation, 2);
    for (std::size_t i = 0; i < 3; ++i) v[i] = k.dx * sx[i] + k.dy * up[i];
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    std::array<float, 3> want = before;
    if (len > 0)
      for (std::size_t i = 0; i < 3; ++i) want[i] -= s * v[i] / len;
    expect_near3(c.target, want);
    // The eye is not moved by the pan.
    expect_near3(c.eye, {-112.5f, -99.0f, 30.0f}, 1e-4f);
  }
}

TEST_F(Redraw, PanIsSkippedWithoutAReferenceDistance) {
  for (float ref : {0.0f, -5.0f}) {
    ViewCamera c = fitted_box();
    c.reference_distance = ref;
    c.drag_mode = DragMode::pan;
    const auto before = c.target;
    view::redraw_view(c, core::DisplayOptions{}, {40, 0, 3, 0});
    EXPECT_EQ(c.target, before);
  }
}

TEST_F(Redraw, HandsTheKitEyeTargetUpAndStyle) {
  ViewCamera c = fitted_box();
  c.view_centre = {1, 2, 99};  // x and y move the eye along the screen axes; z takes no part
  core::DisplayOptions d;
  d.render_style = core::RenderStyle::gouraud;
  view::redraw_view(c, d);
  const auto sx = column(c.orientation, 1), up = column(c.orientation, 2), back = column(c.orientation, 3);
  std::array<float, 3> eye;
  for (std::size_t i = 0; i < 3; ++i) eye[i] = 1 * sx[i] + 2 * up[i] + 75 * back[i];
  expect_near3(c.eye, eye, 1e-4f);
  EXPECT_EQ(c.up, up);
  const auto frame = kit::headless::last_draw(kit::Target{});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->style, kit::rs_gouraud);
  EXPECT_FALSE(frame->high_definition);
  expect_near3(frame->camera.eye, c.eye);
  expect_near3(frame->camera.target, c.target);
  expect_near3(frame->camera.up, {0, 0, 1});
}

// A camera never fitted or reset, an orientation with no up vector (as a damaged view frame may leave
// it), or an eye on the target never reaches the kit.
TEST_F(Redraw, NothingIsDrawnUnplacedOrWithoutAnUpVectorOrADirection) {
  ViewCamera fresh;
  view::redraw_view(fresh, core::DisplayOptions{});
  EXPECT_FALSE(kit::headless::last_draw(kit::Target{}));
  ViewCamera zero = fitted_box();
  zero.orientation = core::Mat4{};
  view::redraw_view(zero, core::DisplayOptions{});
  EXPECT_FALSE(kit::headless::last_draw(kit::Target{}));
  ViewCamera on_target = fitted_box();
  on_target.orientation = core::identity_matrix();
  on_target.target = {0, 0, 0};
  on_target.distance = 0.0f;
  view::redraw_view(on_target, core::DisplayOptions{});
  EXPECT_FALSE(kit::headless::last_draw(kit::Target{}));
}

TEST_F(Redraw, RestoreLooksDownZAndLeavesTheKitTransformation) {
  kit::rotate(30.0f, 1, 0, 0);
  kit::translate(1, 2, 3);
  const kit::Mat4 kit_before = kit::get_transform();
  ViewCamera c = fitted_box();
  core::DisplayOptions d;
  d.light_1 = {1, 2, 3};
  d.light_2 = {4, 5, 6};
  view::restore_default_view(c, d);
  EXPECT_EQ(kit::get_transform(), kit_before);
  EXPECT_EQ(c.base_transform, kit_before);
  EXPECT_EQ(c.orientation, core::identity_matrix());
  EXPECT_EQ(c.orientation, view::preset_orientation(view::ViewPreset::xy));
  EXPECT_EQ(c.distance, 7.5f);
  EXPECT_EQ(c.target, (std::array<float, 3>{0, 0, 0}));
  EXPECT_EQ(kit::current_lights().light1, (kit::Vec3{1, 2, 3}));
  EXPECT_EQ(kit::current_lights().light2, (kit::Vec3{4, 5, 6}));
  EXPECT_FALSE(kit::headless::last_draw(kit::Target{}));  // the caller redraws
  view::redraw_view(c, d);
  EXPECT_EQ(c.eye, (std::array<float, 3>{0, 0, 7.5f}));
  EXPECT_EQ(c.up, (std::array<float, 3>{0, 1, 0}));
}

// One high-definition frame: rendered into a bitmap of the view's size, put into the view and
// destroyed; a bitmap the camera held before is destroyed first and the handle is left 0.
TEST_F(Redraw, HighDefinitionFramePutsItsBitmapAndLeavesNone) {
  ViewCamera c = fitted_box();
  c.offscreen_bitmap = kit::create_bitmap(10, 10);
  const int old_bitmap = c.offscreen_bitmap;
  core::DisplayOptions d;
  d.high_definition = false;
  d.render_style = core::RenderStyle::flat;
  const kit::Target other{kit::Target::pane, 7, 0};
  kit::select_target(other);
  view::redraw_view(c, d);
  EXPECT_EQ(c.offscreen_bitmap, 0);
  EXPECT_FALSE(kit::bitmap_exists(old_bitmap));
  for (int b = 1; b <= old_bitmap + 5; ++b) EXPECT_FALSE(kit::bitmap_exists(b)) << b;
  EXPECT_EQ(kit::current_target(), other);  // the 2D target is given back
  const auto puts = kit::headless::items_of(kit::Target{}, kit::ItemKind::bitmap);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0]->image.w, 400);
  EXPECT_EQ(puts[0]->image.h, 300);
  ASSERT_TRUE(puts[0]->pixels);
}

}  // namespace
