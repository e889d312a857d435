// The curves: Results > "Process parameter curves..." (40086, also the queued commands 1, 3 and 4 after
// a data file with results opened) opens the view; the buttons and fields of dialog 103 run the shell's
// handling of it, which reads the dialog back and reloads through these slots; the main view's repaint
// draws the diagram into its pane; the process-curve CSV export from File > Export and from dialog 103;
// the GiD export of the loaded step; Results > "Nodal result curves..." (6268), the nodal result curves
// dialog 1665 and the repaints of its diagram and model views.
#include "../locals.hpp"
#include "curves/gid_export.hpp"
#include "curves/nodal_dialog.hpp"
#include "curves/process_csv_export.hpp"
#include "curves/process_curves.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

curves::ProcessCurveContext context(AppState& app) {
  return {app.process_curves, app.paths.data_file,         app.loop.scene_active, app.loop.scene_content,
          app.loop.view_mode, app.window.graphics_windows, app.paths.result_file};
}

int open_view_entry(AppState& app, int, int) {
  curves::ProcessCurveContext c = context(app);
  curves::open_process_curves_view(c, app.process_curves_memory);
  return 0;
}

// action: the direction (1 the set into the dialog, 2 back); arg: the dialog the event came from.
int dialog_entry(AppState& app, int action, int arg) {
  curves::update_process_curves_dialog(app.process_curves, app.process_curves_memory,
                                       arg == 0 ? curves::process_curves_dialog_id : arg, action);
  return 0;
}

int update_entry(AppState& app, int, int) {
  curves::ProcessCurveContext c = context(app);
  curves::update_process_curves(c);
  return 0;
}

int draw_entry(AppState& app, int, int) {
  curves::draw_process_curve_pane(app.process_curves, app.window.graphics_windows);
  return 0;
}

// File > Export > "Process curves..." (6479) and "Export process curves..." of dialog 103 (6480).
int csv_export_entry(AppState& app, int, int) {
  curves::export_process_curves_csv(app.paths.data_file);
  return 0;
}

// File > Export > "Results to GID" (6650): the loaded step beside its result file.
int gid_export_entry(AppState& app, int, int) {
  curves::export_gid_results(app.result_step, app.paths.result_file);
  return 0;
}

// run_nodal_result_curves_dialog; action: the dialog's action code.
int nodal_curves_entry(AppState& app, int action, int) {
  curves::NodalDialogContext c{app.paths.data_file,
                               app.paths.result_file,
                               app.process_curves.marker_index,
                               app.process_curves.marker_step,
                               app.loop.result_mode,
                               app.loop.view_mode,
                               app.loop.nodal_graph_shown,
                               app.program.pick_state,
                               app.curve_words.nodal_dialog_word,
                               app.result_step,
                               app.window.graphics_windows,
                               app.camera,
                               app.display,
                               app.settings.preferences.pick_radius,
                               app.program.scene_capacity};
  curves::run_nodal_result_curves_dialog(c, app.nodal_curves, action);
  return action;
}

void repaint_nodal_curve_diagram(AppState& app, bool) { route_call(app, Handler::nodal_curves, 8); }
void repaint_nodal_curve_model(AppState& app, bool) { route_call(app, Handler::nodal_curves, 7); }

using namespace steps;

// File > Export, Results > "Process parameter curves..." and the process curves dialog 103, whose
// reading back and markers the shell handles itself.
void add_process_routes(RouteTable& t) {
  t.menus = {
      {6479, {call(Handler::curves_csv_export, 0)}},
      {6650, {call(Handler::gid_export, 0)}},
      {40086, {RUN(process_curves_command), call(Handler::process_curves_view, 0)}},
  };
  t.buttons = {
      {6347, {RUN(curve_apply)}},
      {1052, {RUN(curve_apply_close)}},
      {6348, {RUN(curve_marker_back)}},
      {6350, {RUN(curve_marker_forward)}},
      {6349, {RUN(curve_marker_toggle)}},
      {6353, {RUN(curve_saved_back)}},
      {6354, {RUN(curve_saved_forward)}},
      {6355, {RUN(curve_range_reset)}},
      {6352, {RUN(curve_show_result)}},
      {6480, {call(Handler::curves_csv_export, 0)}},
  };
  const Route none{};
  field_rows(t, {1042}, {RUN(curve_min_step)}, {RUN(curve_min_step)});
  field_rows(t, {1044}, {RUN(curve_refresh)}, {RUN(curve_refresh)});
  field_rows(t, {6357, 6358}, none, {RUN(curve_refresh)});
  field_rows(t, {1045, 1053, 6405}, {RUN(curve_refresh)});
  field_rows(t, {1054}, {RUN(curve_kind_change)});
  field_rows(t, {1059}, {RUN(curve_absolute)});
  field_rows(t, {6228}, {RUN(curve_auto)});
  field_rows(t, {6404}, {RUN(curve_weld)});
  field_rows(t, {6872}, {RUN(curve_letter)});
  field_rows(t, {6351}, {RUN(curve_marker_track)});
}

// Results > "Nodal result curves..." and the nodal result curves dialog 1665.
void add_nodal_routes(RouteTable& t) {
  t.menus.push_back({6268, {RUN(nodal_result_curves)}});
  t.buttons.insert(t.buttons.end(), {
      {6261, {RUN(nodal_node_pick)}},
      {6372, {NOD(4)}},
      {6374, {NOD(5)}},
      {6550, {RUN(nodal_diagram_toggle)}},
      {6721, {NOD(16)}},
      {6864, {NOD(27)}},
      {6865, {NOD(23)}},
      {6866, {NOD(24)}},
      {6868, {NOD(24)}},
      {6867, {NOD(25)}},
      {6870, {NOD(25)}},
      {6869, {NOD(28), RUN(nodal_show_result)}},
  });
  const Route none{};
  // Nodal result curves 1665
  field_rows(t, {6359, 6366}, {NOD(17)});
  field_rows(t, {6365}, {NOD(2)}, {NOD(2)});
  field_rows(t, {6367}, none, {NOD(3)});
  field_rows(t, {6651, 6652}, {NOD(15)});
  // The z fields take the routes of x and y and of r and s: both actions read all three values.
  field_rows(t, {6368, 6369, 6370}, none, {NOD(13)});
  field_rows(t, {6653, 6654, 6655}, none, {NOD(14)});
  field_rows(t, {6376}, {NOD(9)});
  field_rows(t, {6377}, {NOD(10)});
  field_rows(t, {6553}, {NOD(11)});
  field_rows(t, {6375}, {NOD(12)});
  field_rows(t, {6861, 6862}, {NOD(19)}, {NOD(19)});
  field_rows(t, {6859}, none, {NOD(21)});
  field_rows(t, {6860}, none, {NOD(20)});
  field_rows(t, {6863}, {NOD(22)});
  field_rows(t, {6871}, {NOD(26)});
}

}  // namespace

RouteTable curves_routes() {
  RouteTable t;
  add_process_routes(t);
  add_nodal_routes(t);
  return t;
}

void wire_curves(AppState& app) {
  register_handler_if_free(app, Handler::process_curves_view, &open_view_entry);
  register_handler_if_free(app, Handler::process_curves_dialog, &dialog_entry);
  register_handler_if_free(app, Handler::process_curves_update, &update_entry);
  register_handler_if_free(app, Handler::draw_process_curve, &draw_entry);
  register_handler_if_free(app, Handler::curves_csv_export, &csv_export_entry);
  register_handler_if_free(app, Handler::gid_export, &gid_export_entry);
  register_handler_if_free(app, Handler::nodal_curves, &nodal_curves_entry);
  add_repaint_hook(app, ViewMode::nodal_curve_diagram, &repaint_nodal_curve_diagram);
  add_repaint_hook(app, ViewMode::nodal_curve_model, &repaint_nodal_curve_model);
}

}  // namespace shell
