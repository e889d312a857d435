// The view commands shared by the main loop and the animation's loop.
#include "view/view_commands.hpp"

#include <algorithm>

#include "kit/box.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "view/camera.hpp"

namespace view {

// Loads the stored orientation as the current transform so the turns compose onto it, applies the
// y turn before the x turn, reads the product back, and then restores base_transform so later
// drawing does not inherit the orientation matrix. A zero angle skips its rotation call.
void turn_view(core::ViewCamera& c, float about_y, float about_x) {
  kit::set_transform(c.orientation);
  if (about_y != 0.0f) kit::rotate_y(about_y);
  if (about_x != 0.0f) kit::rotate_x(about_x);
  c.orientation = kit::get_transform();
  kit::set_transform(c.base_transform);
}

// Moving closer or farther by zoom_step is clamped to the allowed range. For example, distance 9,
// zoom_step 2 and max_distance 10 give 10 when moving away, not 11.
void step_distance(core::ViewCamera& c, bool away) {
  c.distance =
      away ? std::min(c.distance + c.zoom_step, c.max_distance) : std::max(c.distance - c.zoom_step, c.min_distance);
}

// Codes 72 and 104 both ask for a high definition frame. Up and down turn about x by
// ±rotation_step, right and left turn about y with right negative, and page up moves closer while
// page down moves away. Any other code returns none and leaves the camera unchanged.
ViewAction view_key(core::ViewCamera& c, int code) {
  const float step = c.rotation_step;
  switch (code) {
    case 72:
    case 104:
      return ViewAction::high_definition;
    case kit::key_up:
      turn_view(c, 0.0f, step);
      return ViewAction::redraw;
    case kit::key_down:
      turn_view(c, 0.0f, -step);
      return ViewAction::redraw;
    case kit::key_right:
      turn_view(c, -step, 0.0f);
      return ViewAction::redraw;
    case kit::key_left:
      turn_view(c, step, 0.0f);
      return ViewAction::redraw;
    case kit::key_page_up:
      step_distance(c, false);
      return ViewAction::redraw;
    case kit::key_page_down:
      step_distance(c, true);
      return ViewAction::redraw;
    default:
      return ViewAction::none;
  }
}

ViewAction view_menu_command(core::ViewCamera& c, core::DisplayOptions& d, int command) {
  if (command == 40055) return ViewAction::high_definition;
  if (command >= 40040 && command <= 40044) {
    // Menu items 40040 to 40044 line up with render_style by offset. For example, command 40042
    // sets style 2 and unchecks the item of the previous style, so the style values must stay 0 to
    // 4.
    kit::set_menu_checked(40040 + static_cast<int>(d.render_style), false);
    d.automatic_style = false;
    d.render_style = static_cast<core::RenderStyle>(command - 40040);
    kit::set_menu_checked(command, true);
    return ViewAction::redraw;
  }
  if (command >= 40047 && command <= 40050) {
    // Every preset first recentres the target on view_centre, and 40050 gives the standard
    // orientation.
    c.target = c.view_centre;
    c.orientation = preset_orientation(command == 40047   ? ViewPreset::xy
                                       : command == 40048 ? ViewPreset::xz
                                       : command == 40049 ? ViewPreset::yz
                                                          : ViewPreset::standard);
    return ViewAction::redraw;
  }
  return ViewAction::none;
}

bool high_definition_frame(core::DisplayOptions& d, int scene_capacity, const std::function<void()>& redraw) {
  if (scene_capacity > high_definition_limit) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "Too many elements to show in high definition!   ",
                     "Graphics...");
    return false;
  }
  // The redraw runs with high_definition cleared, and the flag is left set once it returns.
  d.high_definition = false;
  redraw();
  d.high_definition = true;
  return true;
}

}  // namespace view
