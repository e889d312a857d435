// The CAD surface page (dialog 112): its handler slot (the argument is the system request), the
// result of its save for the object library, and the repaint of its view. Its buttons and fields are
// routed by the shell's own tables.
#include "kit/dialog.hpp"
#include "remesh/cad_surface_dialog.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

remesh::CadSurfaceContext cad_context(AppState& app) {
  return remesh::CadSurfaceContext{app.cad_surface_state,
                                   app.loop.view_mode,
                                   app.paths.object_file,
                                   app.window.graphics_windows,
                                   app.display,
                                   app.program.fit_view_request,
                                   app.camera,
                                   app.program.scene_capacity};
}

int cad_surface_entry(AppState& app, int action, int system_request) {
  remesh::CadSurfaceContext ctx = cad_context(app);
  remesh::run_cad_surface_mesh_dialog(ctx, action, system_request);
  return 0;
}

// Expose and resize draw the picture on show again; no file is read, so a failure box comes once per
// user action and not after every close of it.
void repaint_cad_surface(AppState& app, bool) {
  const int shown = kit::DialogRef{remesh::cad_dialog_id}.get_radio(1388).value_or(0);
  if (shown == 1) route_call(app, Handler::cad_surface, 10, remesh::cad_repaint_request);
  if (shown == 2) route_call(app, Handler::cad_surface, 11, remesh::cad_repaint_request);
}

}  // namespace

RouteTable remesh_routes() { return {}; }  // dialog 112's routes are in the shell's table

void wire_remesh(AppState& app) {
  register_handler_if_free(app, Handler::cad_surface, &cad_surface_entry);
  add_repaint_hook(app, ViewMode::cad_surface, &repaint_cad_surface);
}

}  // namespace shell
