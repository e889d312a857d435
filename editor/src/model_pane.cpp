/*
 * Shows the current scene in the model pane, or the default target when none exists: lights set,
 * area cleared, view redrawn with the editor's camera.
 */
#include "model_pane.hpp"

#include "kit/kit.hpp"
#include "view/camera.hpp"

namespace editor {

void redraw_model_pane(EditorContext& cx) {
  kit::set_lights(cx.display.light_1, cx.display.light_2);
  const kit::Target pane =
      cx.graphics_windows[0] != 0 ? kit::Target{kit::Target::pane, cx.graphics_windows[0], 0} : kit::Target{};
  kit::select_target(pane);
  kit::clear_area();
  kit::select_gl_target(pane);
  view::redraw_view(cx.camera, cx.display);
}

}  // namespace editor
