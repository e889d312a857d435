// The object library: Libraries > 40060 and 40002, the buttons and fields of the library dialogs and
// the repaint of its view reach the library routine through its slot. The library hands a new or
// selected object to the building-block editor and the CAD-surface page through their slots, with the
// object's path in the case paths; hexahedral bulk-data meshes, result meshes and swept 2D meshes are
// made into objects by the library's own routines.
#include "../locals.hpp"
#include "kit/scene.hpp"
#include "library/new_mesh_object.hpp"
#include "library/object_library.hpp"
#include "library/result_object_mesh.hpp"
#include "library/swept_object.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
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

void repaint_object_library(AppState& app, bool resized) {
  if (!resized) route_call(app, Handler::object_library, 3, 0);
}

using namespace steps;

void add_routes(RouteTable& t) {
  t.menus = {
      {40060, {RUN(library_menu, 1)}},
      {40002, {RUN(library_menu, 2)}},
  };
  // The library dialogs and its tool dialogs; the closing buttons of the surface page (1368, 1369)
  // hand the object back to the library.
  t.buttons = {
      {6019, {LIB(9)}},
      {6021, {LIB(10)}},
      {6017, {LIB(7)}},
      {6018, {LIB(8)}},
      {6198, {LIB(21)}},
      {6197, {LIB(22)}},
      {6488, {LIB(43)}},
      {6388, {LIB(34)}},
      {6890, {LIB(52)}},
      {6159, {LIB(6)}},
      {6389, {LIB(28)}},
      {6022, {LIB(2)}},
      {6163, {LIB(14)}},
      {6162, {SEL(1659), HIDE, SEL(1658)}},
      {6167, {LIB(13)}},
      {6166, {SEL(1660), HIDE, SEL(1658)}},
      {6203, {LIB(23)}},
      {6202, {SEL(1662), HIDE, SEL(1658)}},
      {6232, {LIB(27)}},
      {6233, {LIB(25)}},
      {6234, {LIB(26)}},
      {6172, {LIB(17)}},
      {1644, {LIB(15)}},
      {1643, {LIB(16)}},
      {6390, {LIB(29)}},
      {6391, {LIB(30)}},
      {6392, {LIB(31)}},
      {6393, {LIB(33)}},
      {6394, {LIB(32)}},
      {6406, {LIB(35)}},
      {6407, {LIB(42)}},
      {6492, {LIB(44)}},
      {6489, {LIB(45)}},
      {6490, {LIB(46)}},
      {6762, {LIB(50)}},
      {6794, {LIB(50)}},
      {6763, {LIB(51)}},
      {6795, {LIB(51)}},
      {6907, {LIB(53)}},
      {6908, {LIB(54)}},
      {6909, {LIB(55)}},
      {1368, {LIB(19)}},
      {1369, {LIB(20)}},
  };
  const Route none{};
  // Object library and mesh tools
  field_rows(t, {6064}, {LIB(4)});
  field_rows(t, {6068}, {LIB(5)});
  field_rows(t, {1638}, {LIB(18)}, {LIB(18)});
  field_rows(t, {6108}, {LIB(48)}, {LIB(48)});
  field_rows(t, {6645, 6646}, {LIB(48)});
  field_rows(t, {6240, 6241, 6242, 6243}, {LIB(24)});
  field_rows(t, {6245, 6247}, {LIB(24)}, {LIB(24)});
  field_rows(t, {6237}, none, {LIB(24)});
  field_rows(t, {6409}, {LIB(36)}, {LIB(36)});
  field_rows(t, {6410}, {LIB(37)}, {LIB(37)});
  field_rows(t, {6411}, {LIB(38)}, {LIB(38)});
  field_rows(t, {6412}, {LIB(39)}, {LIB(39)});
  field_rows(t, {6413}, {LIB(40)}, {LIB(40)});
  field_rows(t, {6414}, {LIB(41)}, {LIB(41)});
  field_rows(t, {6493, 6494}, {LIB(47)});
  field_range_rows(t, 6503, 6509, none, {LIB(47)});
  field_rows(t, {6892, 6893}, {LIB(56)});
  field_range_rows(t, 6900, 6906, none, {LIB(56)});
  field_rows(t, {6910}, {LIB(57)});
  field_rows(t, {6742}, {LIB(49)});
  field_rows(t, {6780}, {LIB(49)});
}

}  // namespace

RouteTable library_routes() {
  RouteTable t;
  add_routes(t);
  return t;
}

void wire_library(AppState& app) {
  register_handler_if_free(app, Handler::object_library, &object_library_entry);
  add_repaint_hook(app, ViewMode::object_library, &repaint_object_library);
  add_repaint_hook(app, ViewMode::mesh_refinement, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::element_deletion, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::result_object, &repaint_mesh_tool);
  add_repaint_hook(app, ViewMode::swept_object, &repaint_mesh_tool);
}

}  // namespace shell
