// The building-block editor: the buttons and fields of its pages 110 and 114, its handler slot (the
// argument is the system request), the result of its save for the object library, and the repaint of
// its view.
#include "../locals.hpp"
#include "meshgen/block_editor.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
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

using namespace steps;

// The block page 110 and the mesh control page 114.
void add_routes(RouteTable& t) {
  t.buttons = {
      {1336, {BLK(2), BLK(4)}},
      {1394, {BLK(2), BLK(12), BLK(1), BLK(4)}},
      {1395, {RUN(blocks_to_mesh_control)}},
      {1334, {BLK(2), BLK(3), BLK(8), LIB(11)}},
      {1419, {BLK(14), BLK(15)}},
      {1420, {RUN(blocks_to_geometry)}},
      {1422, {BLK(14), BLK(3), BLK(8), LIB(12)}},
  };
  const Route none{};
  // Building blocks 110
  field_rows(t, {1086}, {RUN(block_count_changed)});
  const Route block_number{BLK(5), LIMT(1086), BLK(1), BLK(2), BLK(4)};
  field_rows(t, {1087}, block_number, block_number);
  field_rows(t, {1310, 1311, 1312}, {RUN(block_coordinate_system)});
  {
    const Route check{RUN(block_range_check)};
    field_rows(t, {1122, 1121, 1116, 1313, 1314, 1398}, none, check);
    field_rows(t, {1315, 1316, 1317, 1318, 1319, 1320, 1085, 1097}, none, check);
    field_rows(t, {1321, 1322, 1323, 1324, 1325, 1326, 1093, 1327}, none, check);
    field_rows(t, {1328, 1329, 1330, 1331, 1332, 1333, 1090, 1100}, none, check);
    for (int f = 1228; f <= 1298; f += 2) t.fields.push_back({f, 0, none, check});
  }
  // Mesh control 114
  field_rows(t, {1407}, {BLK(16), LIMT(1406), BLK(13), BLK(14), BLK(15)});
}

}  // namespace

RouteTable meshgen_routes() {
  RouteTable t;
  add_routes(t);
  return t;
}

void wire_meshgen(AppState& app) {
  register_handler_if_free(app, Handler::block_mesher, &block_mesher_entry);
  add_repaint_hook(app, ViewMode::block_editor, &repaint_block_editor);
}

}  // namespace shell
