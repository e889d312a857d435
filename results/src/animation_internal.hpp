#pragma once
// What the animation's three files share: the dialog's field states, the redraws and the rebuild of
// the view, the message box and the set-up that a failed read runs again.

#include <string>

#include "kit/gfx_types.hpp"
#include "results/animation.hpp"

namespace results::anim {

inline constexpr const char* title = "Animation...";
inline constexpr const char* no_data_text = "No data available";

kit::Target pane(int id);
// The 3D view's pane as GL and 2D target, area the whole pane.
void select_view(const AnimationContext&);
// The camera's redraw of the scene last built, with the pointer positions of a pan step.
void redraw(AnimationContext&, bool pan = false);
// The view words for the quantity, the off-screen bitmap made again at the client size, and the main
// view rebuilt (its legend drawn when `legend`).
void rebuild(AnimationContext&, AnimationState&, bool legend);
// The component list of the current quantity into 6530 (the component clamped into it), enabled only
// when there is one.
void fill_component_combo(AnimationContext&, AnimationState&);
// The controls a saving pass disables, enabled again (6530 by its rule).
void enable_pass_controls(AnimationContext&, AnimationState&);
// The set-up from the strength-test file on (a failed read asks for it); false when the dialog ended.
bool reset_animation_dialog(AnimationContext&, AnimationState&);
// "No data available", then the end.
void no_data(AnimationContext&, AnimationState&);
bool file_exists(const std::string& path);
// The range table and the largest melting point from the object block of an open step; false when
// the block cannot be read whole (the table may then hold part of it).
bool read_range_table(formats::result_step_file::OpenStep&, AnimationState&);
// "Save images": a new folder Animation_<k> beside the data file, then a saving pass.
void start_saving_images(AnimationContext&, AnimationState&);

}  // namespace results::anim
