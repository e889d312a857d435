// The object library: menus 40060 and 40002 (routed by the shell's own menu command), the buttons and
// fields of the library dialogs and the repaint in view mode 5 reach the library routine through its
// slot. The library hands a new or selected object to the building-block editor and the CAD-surface
// page through their slots, with the object's path in the case paths; hexahedral bulk-data meshes,
// result meshes and swept 2D meshes are made into objects by the library's own routines.
#include "kit/scene.hpp"
#include "library/new_mesh_object.hpp"
#include "library/object_library.hpp"
#include "library/result_object_mesh.hpp"
#include "library/swept_object.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "view/camera.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

library::LibraryContext context_of(AppState& app);

// The library's own ways of making an object from a result or a 2D mesh, with the records of the call.
int result_mesh_way(AppState& app, int action) {
  library::LibraryContext c = context_of(app);
  return library::save_object_mesh_from_result(c, action);
}

int extrude_revolve_way(AppState& app, int action) {
  library::LibraryContext c = context_of(app);
  return library::run_extrude_revolve_dialog(c, action);
}

library::LibraryContext context_of(AppState& app) {
  library::LibraryContext c{app.object_library,
                            app.paths.object_file,
                            app.window.graphics_windows,
                            app.paths.batch_file,
                            app.paths.data_file,
                            app.loop.confirm_flag,
                            app.library_batch.shared_word,
                            app.loop.view_mode,
                            app.program,
                            app.camera,
                            app.display,
                            app.paths.title,
                            {}};
  c.ways.block_mesher = [&app](int action) { call_handler(app, Handler::block_mesher, action, 0); };
  c.ways.block_editor_saved = [&app] { return app.block_editor.last_save_ok; };
  c.ways.cad_surface = [&app](int action) { call_handler(app, Handler::cad_surface, action, 0); };
  c.ways.cad_surface_saved = [&app] { return !app.cad_surface_state.save_failed; };
  c.ways.import_hex_mesh = &library::import_nastran_hex_mesh;
  c.ways.result_mesh = [&app](int action) { return result_mesh_way(app, action); };
  c.ways.extrude_revolve = [&app](int action) { return extrude_revolve_way(app, action); };
  return c;
}

// The library routine's slot: action = the operation, arg = the library kind (0 after opening).
int object_library_entry(AppState& app, int operation, int library_kind) {
  library::LibraryContext c = context_of(app);
  library::run_object_library_dialog(c, operation, library_kind);
  return 0;
}

// While the refinement or deletion tool, or the preview of a result's object or of a swept object, is
// shown, a repaint draws that scene again.
void repaint_mesh_tool(AppState& app, bool) {
  kit::set_lights(app.display.light_1, app.display.light_2);
  view::redraw_view(app.camera, app.display);
}

}  // namespace

RouteTable library_routes() { return {}; }  // the library's routes are in the shell's table

void wire_library(AppState& app) {
  register_handler_if_free(app, Handler::object_library, &object_library_entry);
  add_repaint_hook(app, ViewMode::mesh_refinement, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::element_deletion, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::result_object, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::swept_object, &repaint_mesh_tool);
}

}  // namespace shell
