// The views: the camera's redraw and default view, the view frame commands (6378 save, 6379 read), the
// node pick of a double click, the node distance tool (menu 6801 and its dialog), the Options dialog
// (menu 40004 and dialog 101) and the floating menu's render styles, view presets and high-definition
// redraw.
#include <vector>

#include "../locals.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "view/camera.hpp"
#include "view/distance_tool.hpp"
#include "view/mesh_display.hpp"
#include "view/picking.hpp"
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

// The mesh of the loaded result step, where the result views show it (the displacements scaled, the
// mirrored copies): empty (counts 0) until a result is loaded, so that nothing is found. `scratch` holds
// scaled coordinates.
view::PickMesh result_mesh(const AppState& app, int object_filter, std::vector<float>& scratch) {
  const ResultStepFields& r = app.result_step;
  view::PickMesh m;
  m.object_filter = object_filter;
  m.face_count = r.boundary_face_count;
  m.node_count = r.node_count;
  m.element_objects = r.element_object.storage();
  m.boundary_faces = r.boundary_faces.storage();
  m.face_elements = r.face_owner.storage();
  m.marker_radius = app.display.contact_point_radius;
  m.node_coords = view::shown_node_coords(r, app.display, scratch);
  m.mirror_xy = app.display.mirror_xy;
  m.mirror_yz = app.display.mirror_yz;
  m.mirror_zx = app.display.mirror_zx;
  return m;
}

// A double click in the point information state; arg: the object filter.
int pick_node_entry(AppState& app, int, int object_filter) {
  std::vector<float> scratch;
  return view::pick_node_at_cursor(result_mesh(app, object_filter, scratch), app.camera, app.display,
                                   app.settings.preferences.pick_radius, app.program.pick_state);
}

int node_distance_entry(AppState& app, int action, int) {
  std::vector<float> scratch;
  view::DistanceTool t{app.result_view,
                       app.display,
                       app.program.pick_state,
                       app.camera,
                       app.settings.preferences.pick_radius,
                       result_mesh(app, 0, scratch),
                       app.result_step.node_coords.storage()};
  view::run_node_distance_dialog(t, action);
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
                           {app.result_field.melting_marking, app.loop.melting_limit_keep});
  return 0;
}

constexpr Step VF(int mode) { return call_step(Handler::view_frame, mode); }

using namespace steps;

}  // namespace

RouteTable view_routes() {
  RouteTable t;
  t.menus = {
      // View
      {6378, {VF(1)}},
      {6379, {VF(2)}},
      {40004, {RUN(options_menu)}},
      {6801, {DIST(1)}},
      // Floating menu 30002
      {40055, {RUN(high_definition_command)}},
      {40040, {RUN(render_style)}},
      {40042, {RUN(render_style)}},
      {40043, {RUN(render_style)}},
      {40044, {RUN(render_style)}},
      {40047, {RUN(view_preset)}},
      {40048, {RUN(view_preset)}},
      {40049, {RUN(view_preset)}},
      {40050, {RUN(view_preset)}},
  };
  t.buttons = {
      // Options 101
      {1037, {OPT(2), RUN(options_ok)}},
      {1038, {RUN(options_cancel)}},
      {1041, {RUN(light_reset)}},
      {1036, {RUN(colour_range_reset)}},
      {1032, {RUN(cut_plane_flip)}},
      {6564, {OPT(3)}},
      {6565, {OPT(4)}},
      {6566, {OPT(5)}},
      {6567, {OPT(6)}},
      {6568, {OPT(7)}},
      // Distance tool
      {6847, {DIST(3), RUN(main_view_rebuild)}},
      {6848, {DIST(2), RUN(main_view_rebuild)}},
  };
  const Route none{};
  // Options 101
  field_rows(t, {1035}, {RUN(options_cut)});
  field_rows(t, {1060, 1061, 1062}, {RUN(options_mirror)});
  field_rows(t, {1655}, {RUN(options_max_melting)});
  field_rows(t, {6321}, {RUN(options_contact_points)});
  // Distance tool
  field_rows(t, {6846}, none, {DIST(5), RUN(main_view_rebuild)});
  return t;
}

void wire_view(AppState& app) {
  register_handler_if_free(app, Handler::redraw_view, &redraw_view_entry);
  register_handler_if_free(app, Handler::restore_default_view, &restore_default_view_entry);
  register_handler_if_free(app, Handler::view_frame, &view_frame_entry);
  register_handler_if_free(app, Handler::pick_node, &pick_node_entry);
  register_handler_if_free(app, Handler::node_distance, &node_distance_entry);
  register_handler_if_free(app, Handler::options, &options_entry);
}

}  // namespace shell
