// The views: the camera's redraw and default view, and the view frame commands (6378 save, 6379 read).
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include <vector>

#include "view/camera.hpp"
#include "view/options_dialog.hpp"
#include "view/view_frame.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

int redraw_view_entry(AppState& app, int, int) {
  const auto& p = app.loop.redraw_positions;
  view::redraw_view(app.camera, app.display, {p[0], p[1], p[2], p[3]});
  return 0;
}

int restore_default_view_entry(AppState& app, int, int) {
  view::restore_default_view(app.camera, app.display);
  return 0;
}

int view_frame_entry(AppState& app, int action, int) {
  view::save_or_load_view_frame(action, app.camera, {app.paths.view_frame_file, app.display, app.program.data_version});
  return 0;
}

// The Options dialog on the case the view shows: the loop's object count, the object kinds of the result
// step (an object the step has no kind for is a workpiece, as a newly opened result file makes every
// object) and the step's tools.
int options_entry(AppState& app, int action, int dialog) {
  const int count = app.loop.object_count;
  std::vector<int> kinds(static_cast<std::size_t>(count > 0 ? count : 0), core::result_object_workpiece);
  const auto& known = app.result_step.object_kinds;
  const int have = known.exists() ? known.extent(1) : 0;
  for (int i = 1; i <= count && i <= have; ++i) kinds[static_cast<std::size_t>(i - 1)] = known(i);
  const view::OptionsCase c{count, kinds, app.result_step.tool_count};
  view::run_options_dialog(dialog, action, app.display, app.options_dialog, c,
                           {app.loop.melting_limit_offered, app.loop.melting_limit_keep});
  return 0;
}

constexpr Step VF(int mode) { return call_step(Handler::view_frame, mode); }

}  // namespace

RouteTable view_routes() {
  RouteTable t;
  t.menus = {
      {6378, {VF(1)}},
      {6379, {VF(2)}},
  };
  return t;
}

void wire_view(AppState& app) {
  register_handler_if_free(app, Handler::redraw_view, &redraw_view_entry);
  register_handler_if_free(app, Handler::restore_default_view, &restore_default_view_entry);
  register_handler_if_free(app, Handler::view_frame, &view_frame_entry);
  register_handler_if_free(app, Handler::options, &options_entry);
}

}  // namespace shell
