// The CAD surface page (dialog 112) and the remesh wizard (dialogs 113 and 116): Remesh > "Remesh..."
// and its state, the pages' buttons and fields, their handler slots (the argument is the system
// request) and the repaints of their views.
#include "../locals.hpp"
#include "formats/model_file.hpp"
#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "remesh/cad_surface_dialog.hpp"
#include "remesh/remesh_wizard.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "steps.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

constexpr int remesh_menu_item = 40054;

remesh::CadSurfaceContext cad_context(AppState& app) {
  return remesh::CadSurfaceContext{app.cad_surface_state,
                                   app.loop.view_mode,
                                   app.paths.object_file,
                                   app.window.graphics_windows,
                                   app.display,
                                   app.program.fit_view_request,
                                   app.camera,
                                   app.program.scene_capacity};
}

int cad_surface_entry(AppState& app, int action, int system_request) {
  remesh::CadSurfaceContext ctx = cad_context(app);
  remesh::run_cad_surface_mesh_dialog(ctx, action, system_request);
  return 0;
}

// Expose and resize draw the picture on show again; no file is read, so a failure box comes once per
// user action and not after every close of it.
void repaint_cad_surface(AppState& app, bool) {
  const int shown = kit::DialogRef{remesh::cad_dialog_id}.get_radio(1388).value_or(0);
  if (shown == 1) route_call(app, Handler::cad_surface, 10, remesh::cad_repaint_request);
  if (shown == 2) route_call(app, Handler::cad_surface, 11, remesh::cad_repaint_request);
}

int remesh_entry(AppState& app, int action, int system_request) {
  remesh::RemeshWizardContext ctx{app.remesh_wizard,
                                  app.loop.view_mode,
                                  app.window.graphics_windows,
                                  app.display,
                                  app.program.fit_view_request,
                                  app.camera,
                                  app.program.scene_capacity};
  if (action == 7) {
    // A new pass: the symmetry planes of the open case's model file (none when it cannot be read).
    formats::ModelFileContent model;
    formats::ModelFileReadInfo info;
    const std::string path(sysio::trim_right(app.paths.model_file));
    if (!path.empty() && formats::model_file::read(path, model, info).ok())
      ctx.case_symmetry = {model.symmetry_xy, model.symmetry_yz, model.symmetry_zx};
  }
  remesh::run_remesh_wizard(ctx, action, system_request);
  return 0;
}

// The wizard's picture again from the retained scene, by the display radio of the page on show.
void repaint_remesh(AppState& app, bool) {
  const kit::DialogRef object_page{remesh::remesh_object_page};
  const int shown = object_page.shown() ? object_page.get_radio(1508).value_or(0)
                                        : kit::DialogRef{remesh::remesh_model_page}.get_radio(1480).value_or(0);
  if (shown == 1) route_call(app, Handler::remesh, 10, remesh::remesh_repaint_request);
  if (shown == 2) route_call(app, Handler::remesh, 11, remesh::remesh_repaint_request);
}

// "Remesh..." is offered while the open case has a workpiece restart among its results.
void update_remesh_menu(AppState& app) {
  bool available = false;
  if (app.loop.case_open == 1 && !app.paths.data_file.empty()) {
    const sysio::FamilyFolder folder = sysio::list_family_folder(sysio::result_family(app.paths.data_file));
    const sysio::MemberRun restarts[] = {{sysio::Member::fem_restart, 1, 10000}};
    available = !sysio::probe_family(folder, restarts).empty();
  }
  kit::set_menu_enabled(remesh_menu_item, available);
}

using namespace steps;

void add_routes(RouteTable& t) {
  t.menus = {
      {remesh_menu_item, {RUN(remesh)}},
  };
  // The buttons of the surface page 112 and of the remesh pages 113 and 116
  t.buttons = {
      {1371, {FIT_ON, SRF(2), SRF(9), FIT_OFF}},
      {1372, {SRF(2), SRF(4)}},
      {1452, {FIT_ON, RMS(2), RMS(9), FIT_OFF}},
      {1456, {RMS(2), RMS(4)}},
      {1529, {RMS(2), RMS(23)}},
      {1466, {RUN(remesh_to_object_page)}},
      {1465, {HIDE_SENDER}},
      {1457, {RMS(14), RMS(21), RMS(15)}},
      {1532, {RMS(14), RMS(17)}},
      {1486, {RMS(14), RMS(18)}},
      {1491, {RMS(14), RMS(20)}},
      {1490, {RMS(14), RMS(19)}},
      {1510, {RUN(remesh_to_model_page)}},
      {1511, {HIDE_SENDER}},
      {1512, {HIDE_SENDER}},
  };
  const Route none{};
  // Surface page 112
  field_rows(t, {1388}, {SRF(2), SRF(10)});
  field_rows(t, {1389}, {SRF(2), SRF(11)});
  field_rows(t, {1545, 1546, 1547, 6084}, {SRF(10)});
  field_rows(t, {1504, 1505}, {SEL(112), RUN(cad_symmetry), SRF(10)});
  field_rows(t, {6085, 1391, 1390, 6637, 6638, 6639}, none, {SEL(112), RUN(cad_box_field), SRF(10)});
  field_rows(t, {6511}, {SEL(112), RUN(cad_refine_box), SRF(10)});
  field_rows(t, {6512, 6513}, {SRF(10)});
  field_range_rows(t, 6520, 6526, {SRF(10)}, {SRF(10)});
  // Remesh pages 113 and 116
  field_rows(t, {1480}, {RMS(2), RMS(10)});
  field_rows(t, {1481}, {RMS(2), RMS(11)});
  // The object spin: a typed number, taken when the focus leaves the spin, goes the arrows' way.
  field_rows(t, {1531}, {RMS(2), RMS(22), RMS(10)}, {RMS(2), RMS(22), RMS(10)});
  field_rows(t, {1520}, {RUN(remesh_angular_symmetry)});
  field_rows(t, {1508}, {RMS(14), RMS(16)});
  field_rows(t, {1509}, {RMS(14), RMS(15)});
}

}  // namespace

RouteTable remesh_routes() {
  RouteTable t;
  add_routes(t);
  return t;
}

void wire_remesh(AppState& app) {
  register_handler_if_free(app, Handler::cad_surface, &cad_surface_entry);
  register_handler_if_free(app, Handler::remesh, &remesh_entry);
  add_repaint_hook(app, ViewMode::cad_surface, &repaint_cad_surface);
  add_repaint_hook(app, ViewMode::remesh, &repaint_remesh);
  app.follow_ups.push_back(&update_remesh_menu);
}

}  // namespace shell
