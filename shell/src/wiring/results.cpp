// The result files and the main view of a result: open_result_file (File > "Open result file..." 40000
// with the file chooser, removed from the menu at start-up but still routed; "Show result" of the
// process curves and of the nodal curves reach it with ask 2 or 3), show_mesh_view ("Deformation only"
// 40030 and before the nodal curves), show_result_field_view (the 40 distribution commands and the
// re-show after "Show result") and rebuild_main_view (expose, resize, Options and the other rebuilds of
// the main view), and the animation of the saved steps ("Animations..." 6266).
#include "../locals.hpp"
#include "results/animation.hpp"
#include "results/main_view.hpp"
#include "shell/handlers.hpp"
#include "shell/main_view_context.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "wiring.hpp"

namespace shell {

results::MainViewContext main_view_context(AppState& app) {
  results::MainViewContext c{app.result_step,
                             app.result_field,
                             app.display,
                             app.camera,
                             app.paths.result_file,
                             app.paths.data_file,
                             app.paths.title,
                             app.loop.scene_active,
                             app.loop.scene_content,
                             app.loop.view_mode,
                             app.process_curves.panel_on,
                             app.window.graphics_windows,
                             app.program.scene_capacity};
  c.distance_node_1 = app.result_view.distance_node_1;
  c.distance_node_2 = app.result_view.distance_node_2;
  c.colour_scales = &app.colour_scales;
  c.colour_scale_mode = app.loop.colour_scale_mode;
  c.fit_view_request = &app.program.fit_view_request;
  c.step_buffers = &app.result_read_buffers;
  return c;
}

namespace {

// action: the ask (1 chooser, 2 given path with a new view, 3 given path keeping the view).
int open_result_file_entry(AppState& app, int action, int) {
  app.loop.display_kind = results::quantity_deformation;  // the animation opens on the mesh of a new step
  results::MainViewContext c = main_view_context(app);
  results::open_result_file(c, action);
  if (app.loop.scene_active == 1) app.loop.object_count = app.result_step.object_count;
  return 0;
}

int mesh_view_entry(AppState& app, int, int) {
  results::MainViewContext c = main_view_context(app);
  results::show_mesh_view(c);
  return 0;
}

int result_field_view_entry(AppState& app, int, int) {
  results::MainViewContext c = main_view_context(app);
  results::show_result_field_view(c);
  return 0;
}

// The animation dialog over the loaded step; its loop runs until the dialog ends.
int animation_entry(AppState& app, int, int) {
  results::MainViewContext c = main_view_context(app);
  results::AnimationContext a{c,
                              app.loop.display_kind,
                              app.loop.animation_component,
                              app.loop.result_mode,
                              app.loop.cursor_x,
                              app.loop.previous_x,
                              app.loop.cursor_y,
                              app.loop.previous_y,
                              {}};
  results::run_animation_dialog(a);
  if (app.loop.scene_active == 1) app.loop.object_count = app.result_step.object_count;
  return 0;
}

int rebuild_main_view_entry(AppState& app, int, int) {
  results::MainViewContext c = main_view_context(app);
  results::rebuild_main_view(c);
  return 0;
}

}  // namespace

RouteTable results_routes() {
  using namespace steps;
  RouteTable t;
  t.menus = {
      {40000, {call(Handler::open_result_file, 1)}},
      // Results
      {6266, {RUN(animations)}},
      {40030, {RUN(deformation_only), call(Handler::mesh_view, 0)}},
  };
  std::vector<int> dist = {40003, 40084, 40069, 40068, 6638, 6639, 6640, 6641, 6642, 6643, 6644};
  for (int id = 40070; id <= 40075; ++id) dist.push_back(id);  // velocity, force
  for (int id = 40031; id <= 40038; ++id) dist.push_back(id);  // stress
  for (int id = 40061; id <= 40067; ++id) dist.push_back(id);  // strain
  for (int id = 40076; id <= 40083; ++id) dist.push_back(id);  // strain rate
  for (int id : dist) t.menus.push_back({id, {RUN(result_distribution)}});
  return t;
}

void wire_results(AppState& app) {
  register_handler_if_free(app, Handler::open_result_file, &open_result_file_entry);
  register_handler_if_free(app, Handler::mesh_view, &mesh_view_entry);
  register_handler_if_free(app, Handler::rebuild_main_view, &rebuild_main_view_entry);
  register_handler_if_free(app, Handler::result_field_view, &result_field_view_entry);
  register_handler_if_free(app, Handler::animation, &animation_entry);
}

}  // namespace shell
