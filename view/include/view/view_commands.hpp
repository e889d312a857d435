#pragma once
// The commands that act on the 3D view wherever it is shown: the turn and distance keys, the mouse
// wheel's distance steps, the render styles and orientation presets of the floating menu and the
// high-definition frame. The main loop and the animation's own loop both call them, so the view
// answers the same keys in both.
//
// The routines change the camera and the display options; the caller redraws when they say so.

#include <functional>

#include "core/view_state.hpp"

namespace view {

// Facets above which a high-definition frame is refused.
inline constexpr int high_definition_limit = 35000;

// What the caller does after a view command.
enum class ViewAction { none, redraw, high_definition };

// The orientation turned about the screen's y axis, then its x axis, in degrees, through the kit's
// transformation; the kit's working transformation is then loaded from the camera's base transform.
void turn_view(core::ViewCamera&, float about_y, float about_x);

// One distance step: away from the target (up to the maximum distance) or towards it (down to the
// minimum).
void step_distance(core::ViewCamera&, bool away);

// Keys 258-261 turn by the rotation step, 262 and 263 step the distance (towards, away), 72 and 104
// ask for a high-definition frame; any other key does nothing.
ViewAction view_key(core::ViewCamera&, int code);

// Floating-menu commands: 40040-40044 a render style (the automatic style switched off, the check
// mark moved), 40047-40050 an orientation preset (the target back at the view centre), 40055 a
// high-definition frame; any other command does nothing.
ViewAction view_menu_command(core::ViewCamera&, core::DisplayOptions&, int command);

// The high-definition frame: refused with a box when the scene holds more than 35000 facets;
// otherwise `redraw` runs once with the high-definition flag off, which is on again afterwards.
// Returns whether the frame was drawn.
bool high_definition_frame(core::DisplayOptions&, int scene_capacity, const std::function<void()>& redraw);

}  // namespace view
