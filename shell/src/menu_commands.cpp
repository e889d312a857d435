// The menu commands the main routine performs itself, wholly or in part.
#include <array>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "locals.hpp"
#include "shell/routing.hpp"
#include "view/camera.hpp"
#include "view/view_commands.hpp"

namespace shell {

namespace {

// Items greyed by "Remesh..." and by opening a library: the view items that need a result on show.
constexpr std::array<int, 8> view_items{6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650};

// Disables all eight entries of view_items, including the two image-export items 40024 and 40023.
void grey_view_items() {
  for (int id : view_items) kit::set_menu_enabled(id, false);
}

// The value -1 is left as it is; any other value becomes 0.
void clear_active_scene(MainLoopState& L) {
  if (L.scene_active != -1) L.scene_active = 0;
}

void restore_default_view(AppState& app) { call_handler(app, Handler::restore_default_view, 0); }

// The steps run in a fixed order. First the case dialogs close, the scene and view items are
// cleared, and the curve panel is turned off. Then the drawing target and area are reset and the
// default view restored. Dialog 113 is selected before the remesh handler is called with 7, and it
// is then enabled at field 1452 and shown.
void remesh_command(AppState& app) {
  MainLoopState& L = app.loop;
  close_case_dialogs(app);
  clear_active_scene(L);
  grey_view_items();
  L.view_mode = ViewMode::main_view;
  app.process_curves.panel_on = false;
  // Only the second pane is closed, and only when its handle is nonzero. Both handles are zeroed
  // in every case.
  if (app.window.graphics_windows[1] != 0) kit::close_pane(app.window.graphics_windows[1]);
  app.window.graphics_windows = {0, 0};
  kit::select_target(kit::Target{});
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  restore_default_view(app);
  kit::select_dialog(113);
  route_call(app, Handler::remesh, 7);
  kit::DialogRef{113}.set_field_state(1452, kit::fs_enabled);
  kit::DialogRef{113}.show();
}

void animations_command(AppState& app) {
  MainLoopState& L = app.loop;
  L.view_mode = ViewMode::main_view;
  L.scene_active = 1;
  // A display_kind of 3 gives scene_content 0, and every other kind gives 1.
  L.scene_content = L.display_kind == 3 ? 0 : 1;
  // The offscreen bitmap is recreated and the main view rebuilt before the animation handler is
  // called.
  recreate_offscreen_bitmap(app);
  rebuild_main_view(app);
  route_call(app, Handler::animation, 0);
}

void nodal_result_curves_command(AppState& app) {
  MainLoopState& L = app.loop;
  // result_mode 1 runs the mesh view with no result field and then the nodal curves. Mode 2, which
  // adjust_damage_item sets for curve kind 14, only warns. Any other mode does nothing.
  if (L.result_mode == 1) {
    app.result_field.command = 0;
    route_call(app, Handler::mesh_view, 0);
    L.nodal_graph_shown = false;
    route_call(app, Handler::nodal_curves, 1);
  } else if (L.result_mode == 2) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "Nodal result curves are not yet available for weld strength testing results",
                     "Nodal result curves...");
  }
}

void options_command(AppState& app) {
  MainLoopState& L = app.loop;
  app.process_curves.panel_on = false;
  // A scene_content of -1 is left by the range reset of the process curves dialog, and it is
  // turned into 0 before the options handler runs.
  if (L.scene_content == -1) L.scene_content = 0;
  route_call(app, Handler::options, 1, 101);
  kit::select_dialog(101);
  kit::show_dialog();
}

void library_command(AppState& app, int kind) {
  MainLoopState& L = app.loop;
  // The library takes the main window: the case's dialogs close, and its curve is not drawn there again
  // (a library without objects leaves the main view's repaint on).
  close_case_dialogs(app);
  app.process_curves.panel_on = false;
  // A curve_selection of 1 makes the next show_result open its result file in mode 2 instead of
  // mode 3.
  L.curve_selection = 1;
  clear_active_scene(L);
  grey_view_items();
  route_call(app, Handler::object_library, 1, kind);
}

void about_box(const AppState& app) {
  kit::select_dialog(104);
  kit::put_real(1018, app.program.data_version);
  kit::put_picture(1112, 2001);
  kit::show_dialog();
}

// The floating menu's render styles and presets, as the animation's loop carries them out too.
void view_menu(AppState& app, int id) {
  // The view is redrawn only when view_menu_command asks for a redraw.
  if (view::view_menu_command(app.camera, app.display, id) == view::ViewAction::redraw) redraw_view(app);
}

}  // namespace

// Every handler in this file returns true. Only library_menu uses its int argument, which it
// passes on as the library kind.
bool exit_program(AppState& app, int, const kit::Message&) {
  end_program(app);
  return true;
}

bool edit_data_file(AppState& app, int, const kit::Message&) {
  app.loop.curve_selection = 1;
  return true;
}

bool process_curves_command(AppState& app, int, const kit::Message&) {
  app.loop.queued_command = 0;
  return true;
}

// The menu id becomes the result field command. Colour scale mode 1 marks a menu-driven view,
// while show_result in the process curves uses mode 2.
bool result_distribution(AppState& app, int, const kit::Message& m) {
  app.result_field.command = m.id;
  app.loop.colour_scale_mode = 1;
  route_call(app, Handler::result_field_view, 0);
  return true;
}

// A command of 0 means no result field. show_result calls the result field view only when the
// command is above 0.
bool deformation_only(AppState& app, int, const kit::Message&) {
  app.result_field.command = 0;
  return true;
}

bool nodal_result_curves(AppState& app, int, const kit::Message&) {
  nodal_result_curves_command(app);
  return true;
}

bool animations(AppState& app, int, const kit::Message&) {
  animations_command(app);
  return true;
}

bool remesh(AppState& app, int, const kit::Message&) {
  remesh_command(app);
  return true;
}

bool options_menu(AppState& app, int, const kit::Message&) {
  options_command(app);
  return true;
}

bool library_menu(AppState& app, int kind, const kit::Message&) {
  library_command(app, kind);
  return true;
}

bool about(AppState& app, int, const kit::Message&) {
  about_box(app);
  return true;
}

bool high_definition_command(AppState& app, int, const kit::Message&) {
  high_definition(app);
  return true;
}

bool render_style(AppState& app, int, const kit::Message& m) {
  view_menu(app, m.id);
  return true;
}

bool view_preset(AppState& app, int, const kit::Message& m) {
  view_menu(app, m.id);
  return true;
}

bool save_graph_image(AppState& app, int, const kit::Message&) {
  // 40024 and 40023 are also listed in view_items, so these exports are greyed whenever
  // grey_view_items runs.
  export_view_image(app, 40024);
  return true;
}

bool save_colorbar_image(AppState& app, int, const kit::Message&) {
  export_view_image(app, 40023);
  return true;
}

}  // namespace shell
