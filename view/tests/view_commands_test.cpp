// The view commands both message loops share: turns, distance steps at their bounds, render styles with
// their check marks, presets and the high-definition frame with its refusal.
#include <gtest/gtest.h>

#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "view/camera.hpp"
#include "view/view_commands.hpp"
#include "view_fixture.hpp"

namespace {

using view::ViewAction;

// Reuses the ViewKit set-up; the refusal test reads the message boxes that kit::headless records.
class ViewCommands : public ViewKit {};

TEST_F(ViewCommands, KeysTurnAndStepTheDistanceWithinItsBounds) {
  core::ViewCamera c;
  struct Case {
    int key;
    float start, expected;
    ViewAction action;
  };
  // Page up at the minimum 0.5 stays at 0.5, and from 1.0 it goes to 0.7. Page down from 50 stays
  // at 50, and from 49.9 it is clamped to 50. Key codes 72 and 104 both ask for the
  // high-definition frame, while 65 does nothing; none of them changes the distance.
  const Case cases[] = {
      {kit::key_page_up, 0.5f, 0.5f, ViewAction::redraw},      // at the minimum
      {kit::key_page_up, 1.0f, 0.7f, ViewAction::redraw},      //
      {kit::key_page_down, 50.0f, 50.0f, ViewAction::redraw},  // at the maximum
      {kit::key_page_down, 49.9f, 50.0f, ViewAction::redraw},  //
      {72, 9.0f, 9.0f, ViewAction::high_definition},
      {104, 9.0f, 9.0f, ViewAction::high_definition},
      {65, 9.0f, 9.0f, ViewAction::none},
  };
  for (const Case& k : cases) {
    // The camera is shared between cases, so the distance is reset each time.
    c.distance = k.start;
    EXPECT_EQ(view::view_key(c, k.key), k.action) << k.key;
    EXPECT_FLOAT_EQ(c.distance, k.expected) << k.key;
  }
  // A turn to the left followed by one to the right must restore every matrix element to within
  // 1e-6.
  const core::Mat4 before = c.orientation;
  EXPECT_EQ(view::view_key(c, kit::key_left), ViewAction::redraw);
  EXPECT_NE(c.orientation, before);
  EXPECT_EQ(view::view_key(c, kit::key_right), ViewAction::redraw);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(c.orientation[std::size_t(i)], before[std::size_t(i)], 1e-6f);
}

TEST_F(ViewCommands, MenuStylesPresetsAndOthers) {
  core::ViewCamera c;
  core::DisplayOptions d;
  c.view_centre = {1, 2, 3};
  // Command 40043 sets flat rendering and turns the automatic style off. Command 40048 applies the
  // xz preset and moves the target to view_centre. Command 40055 asks for the high-definition
  // frame, and 40051 and 40003 have no effect here.
  EXPECT_EQ(view::view_menu_command(c, d, 40043), ViewAction::redraw);
  EXPECT_EQ(d.render_style, core::RenderStyle::flat);
  EXPECT_FALSE(d.automatic_style);
  EXPECT_EQ(view::view_menu_command(c, d, 40048), ViewAction::redraw);
  EXPECT_EQ(c.orientation, view::preset_orientation(view::ViewPreset::xz));
  EXPECT_EQ(c.target, c.view_centre);
  EXPECT_EQ(view::view_menu_command(c, d, 40055), ViewAction::high_definition);
  EXPECT_EQ(view::view_menu_command(c, d, 40051), ViewAction::none);
  EXPECT_EQ(view::view_menu_command(c, d, 40003), ViewAction::none);
}

TEST_F(ViewCommands, HighDefinitionFrameIsRefusedAboveItsLimit) {
  core::DisplayOptions d;
  int redraws = 0;
  bool flag_during = true;
  // Records how many redraws happen and whether high_definition was already set during the last
  // one.
  auto redraw = [&] {
    ++redraws;
    flag_during = d.high_definition;
  };
  // At 35000 elements the frame is drawn once, with the flag still off during the redraw and on
  // afterwards. At 35001 it is refused: no redraw happens and one message box is shown with this
  // text and title.
  EXPECT_TRUE(view::high_definition_frame(d, 35000, redraw));
  EXPECT_EQ(redraws, 1);
  EXPECT_FALSE(flag_during);
  EXPECT_TRUE(d.high_definition);
  EXPECT_FALSE(view::high_definition_frame(d, 35001, redraw));
  EXPECT_EQ(redraws, 1);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(kit::headless::boxes()[0].text, "Too many elements to show in high definition!   ");
  EXPECT_EQ(kit::headless::boxes()[0].title, "Graphics...");
}

}  // namespace
