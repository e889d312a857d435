// The model editor: no routes of its own (the wizard's handler forwards the model events); its
// context is built here from the program's state for the wizard to call it.
#include "editor/model_editor.hpp"
#include "shell/handlers.hpp"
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
                               app.model_editor,
                               &app.program,
                               &app.settings.preferences};
}

int model_action(AppState& app, int op) {
  editor::EditorContext cx = model_editor_context(app);
  return editor::handle_model_action(op, cx);
}

RouteTable editor_routes() { return {}; }

namespace {

int model_editor_entry(AppState& app, int op, int) { return model_action(app, op); }

}  // namespace

// The wizard's model view repaints through the wizard's own slot, which runs the drawing op; the
// wizard reaches the editor through the editor's slot.
void wire_editor(AppState& app) { register_handler_if_free(app, Handler::model_editor, &model_editor_entry); }

}  // namespace shell
