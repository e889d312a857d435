// The process curves: Results > "Process parameter curves..." (40086, also the queued commands 1, 3 and 4
// after a data file with results opened) opens the view; the shell's handling of dialog 103 reads the
// dialog back and reloads through these slots; the main view's repaint draws the diagram into its pane;
// the process-curve CSV export from File > Export and from dialog 103; the GiD export of the loaded step;
// the nodal result curves dialog 1665.
#include "curves/gid_export.hpp"
#include "curves/nodal_dialog.hpp"
#include "curves/process_csv_export.hpp"
#include "curves/process_curves.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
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

}  // namespace

RouteTable curves_routes() { return {}; }  // 40086 and dialog 103 are routed in the shell's table

void wire_curves(AppState& app) {
  register_handler_if_free(app, Handler::process_curves_view, &open_view_entry);
  register_handler_if_free(app, Handler::process_curves_dialog, &dialog_entry);
  register_handler_if_free(app, Handler::process_curves_update, &update_entry);
  register_handler_if_free(app, Handler::draw_process_curve, &draw_entry);
  register_handler_if_free(app, Handler::curves_csv_export, &csv_export_entry);
  register_handler_if_free(app, Handler::gid_export, &gid_export_entry);
  register_handler_if_free(app, Handler::nodal_curves, &nodal_curves_entry);
}

}  // namespace shell
