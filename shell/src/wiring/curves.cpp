// The result curves: the nodal result curves dialog 1665 on its handler slot (its routes, the pick mode
// of 6261 and the repaints of view modes 12 and -2 are the shell's own).
#include "curves/nodal_dialog.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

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

RouteTable curves_routes() { return {}; }

void wire_curves(AppState& app) { register_handler_if_free(app, Handler::nodal_curves, &nodal_curves_entry); }

}  // namespace shell
