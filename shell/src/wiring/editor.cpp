// The model editor: no routes of its own (the wizard's handler forwards the model events); its
// context is built here from the program's state, and the wizard's model view repaints through it.
#include "editor/model_editor.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

editor::EditorContext model_editor_context(AppState& app) {
  return editor::EditorContext{app.case_data,
                               app.model_edit_words,
                               app.paths,
                               app.window.graphics_windows,
                               app.program.scene_capacity,
                               app.camera,
                               app.display,
                               app.program.fit_view_request,
                               app.loop.view_mode,
                               app.settings.materials,
                               editor::model_editor_state()};
}

int model_action(AppState& app, int op) {
  editor::EditorContext cx = model_editor_context(app);
  return editor::handle_model_action(op, cx);
}

RouteTable editor_routes() { return {}; }

void wire_editor(AppState& app) {
  add_repaint_hook(app, ViewMode::wizard_model,
                   [](AppState& a, bool) { model_action(a, editor::op::draw_wizard_view); });
}

}  // namespace shell
