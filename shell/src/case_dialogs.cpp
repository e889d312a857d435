// The modeless dialogs that show the current case's curves and loaded result go with the case's views:
// once a library, another case, the input wizard, the remesh wizard or a batch file has the main window,
// their buttons would draw the old case into it again, and their pick modes would pick in it.
#include "curves/nodal_dialog.hpp"
#include "curves/process_curves.hpp"
#include "kit/dialog.hpp"
#include "kit/message.hpp"
#include "locals.hpp"
#include "shell/routing.hpp"
#include "view/distance_tool.hpp"

namespace shell {

namespace {

constexpr int options_dialog = 101;

bool shown(int dialog) { return kit::DialogRef{dialog}.shown(); }

}  // namespace

void close_case_dialogs(AppState& app) {
  const int current = kit::current_dialog();
  // "Process curves" is hidden without the read-back and reload of its "Close": the reload draws the curve.
  if (shown(curves::process_curves_dialog_id)) kit::DialogRef{curves::process_curves_dialog_id}.hide();
  // The others as their own closing buttons close them, less the rebuild of the main view that follows
  // there: the pick modes end, the distance tool gives the contact points back, the Options edits go.
  if (shown(curves::nodal_dialog)) route_call(app, Handler::nodal_curves, 5);
  if (shown(view::distance_dialog)) route_call(app, Handler::node_distance, 2);
  if (shown(options_dialog)) options_cancel(app, 0, kit::Message{});
  kit::select_dialog(current);
}

}  // namespace shell
