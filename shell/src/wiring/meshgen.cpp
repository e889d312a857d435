// The building-block editor: its handler slot (the argument is the system request), the result of its
// save for the object library, and the repaint of its view. Its pages' buttons and fields are routed
// by the shell's own tables.
#include "meshgen/block_editor.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

meshgen::BlockEditorContext editor_context(AppState& app) {
  return meshgen::BlockEditorContext{app.block_editor_state,
                                     app.loop.view_mode,
                                     app.paths.object_file,
                                     app.window.graphics_windows,
                                     app.display,
                                     {app.program.fit_view_request, app.camera, app.program.scene_capacity},
                                     app.loop.event_serial};
}

int block_mesher_entry(AppState& app, int action, int system_request) {
  meshgen::BlockEditorContext ctx = editor_context(app);
  const int saved = meshgen::run_block_mesher_dialog(ctx, action, system_request);
  // The library reads it before it takes the object back after "Save and close".
  if (action == static_cast<int>(meshgen::BlockEditorAction::save))
    app.block_editor.last_save_ok = app.block_editor_state.save_succeeded;
  return saved;
}

// Expose and resize redraw the editor's picture; the generator runs again only for a changed set.
void repaint_block_editor(AppState& app, bool) {
  route_call(app, Handler::block_mesher, static_cast<int>(meshgen::BlockEditorAction::show_mesh),
             meshgen::repaint_request);
}

}  // namespace

RouteTable meshgen_routes() { return {}; }

void wire_meshgen(AppState& app) {
  register_handler_if_free(app, Handler::block_mesher, &block_mesher_entry);
  add_repaint_hook(app, ViewMode::block_editor, &repaint_block_editor);
}

}  // namespace shell
