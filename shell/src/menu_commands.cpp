// The menu commands the main routine performs itself, wholly or in part.
#include <array>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "locals.hpp"
#include "shell/route_tables.hpp"
#include "shell/routing.hpp"

namespace shell {

namespace {

// Items greyed by "Remesh..." and by opening a library: the view items that need a result on show.
constexpr std::array<int, 8> view_items{6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650};

void grey_view_items() {
  for (int id : view_items) kit::set_menu_enabled(id, false);
}

void clear_active_scene(MainLoopState& L) {
  if (L.scene_active != -1) L.scene_active = 0;
}

// The default view, as the view subsystem restores it: its own routine when registered, else the camera
// reset done here.
void restore_default_view(AppState& app) {
  if (handler_registered(app, Handler::restore_default_view)) {
    call_handler(app, Handler::restore_default_view, 0);
    return;
  }
  ViewCamera& c = app.camera;
  const ViewCamera fresh;
  c.pan_factor = fresh.pan_factor;
  c.rotation_step = fresh.rotation_step;
  c.distance = fresh.distance;
  c.max_distance = fresh.max_distance;
  c.min_distance = fresh.min_distance;
  c.zoom_step = fresh.zoom_step;
  c.target = c.view_centre;
  kit::reset_transform();
  c.base_transform = kit::get_transform();
  kit::set_lights(app.display.light_1, app.display.light_2);
}

void remesh_command(AppState& app) {
  MainLoopState& L = app.loop;
  clear_active_scene(L);
  grey_view_items();
  L.view_mode = 0;
  L.curve_panel_on = 0;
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
  L.view_mode = 0;
  L.scene_active = 1;
  L.scene_content = L.display_kind == 3 ? 0 : 1;
  recreate_offscreen_bitmap(app);
  rebuild_main_view(app);
  route_call(app, Handler::animation, 0);
}

void nodal_result_curves_command(AppState& app) {
  MainLoopState& L = app.loop;
  if (L.result_mode == 1) {
    L.shown_distribution = 0;
    route_call(app, Handler::mesh_view, 0);
    L.nodal_graph_shown = 0;
    route_call(app, Handler::nodal_curves, 1);
  } else if (L.result_mode == 2) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "Nodal result curves are not yet available for weld strength testing results",
                     "Nodal result curves...");
  }
}

void options_command(AppState& app) {
  MainLoopState& L = app.loop;
  L.curve_panel_on = 0;
  if (L.scene_content == -1) L.scene_content = 0;
  route_call(app, Handler::options, 1, 101);
  kit::select_dialog(101);
  kit::show_dialog();
}

void library_command(AppState& app, int kind) {
  MainLoopState& L = app.loop;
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

void render_style_command(AppState& app, int id) {
  DisplayOptions& d = app.display;
  kit::set_menu_checked(40040 + d.render_style, false);
  d.automatic_style = 0;
  d.render_style = id - 40040;
  kit::set_menu_checked(id, true);
  redraw_view(app);
}

void view_preset_command(AppState& app, int id) {
  ViewCamera& c = app.camera;
  c.target = c.view_centre;
  Mat4 m{};
  auto at = [&m](int r, int col, float v) { m[static_cast<std::size_t>((col - 1) * 4 + (r - 1))] = v; };
  switch (id) {
    case 40047:
      at(1, 1, 1), at(2, 2, 1), at(3, 3, 1), at(4, 4, 1);
      break;
    case 40048:
      at(1, 1, 1), at(3, 2, 1), at(2, 3, -1), at(4, 4, 1);
      break;
    case 40049:
      at(2, 1, 1), at(3, 2, 1), at(1, 3, 1), at(4, 4, 1);
      break;
    default:
      at(1, 1, 0.66f), at(2, 1, -0.75f), at(3, 2, 1.0f), at(1, 3, -0.75f), at(2, 3, -0.66f), at(3, 3, 0.2f);
      at(4, 4, 1);
      break;
  }
  c.orientation = m;
  redraw_view(app);
}

}  // namespace

bool menu_local(AppState& app, int local, int b, const kit::Message& m) {
  MainLoopState& L = app.loop;
  switch (static_cast<Local>(local)) {
    case Local::exit_program:
      end_program(app);
      break;
    case Local::edit_data_file:
      L.curve_selection = 1;
      break;
    case Local::process_curves:
      L.queued_command = 0;
      break;
    case Local::result_distribution:
      L.shown_distribution = m.id;
      L.colour_scale_mode = 1;
      route_call(app, Handler::result_field_view, 0);
      break;
    case Local::deformation_only:
      L.shown_distribution = 0;
      break;
    case Local::nodal_result_curves:
      nodal_result_curves_command(app);
      break;
    case Local::animations:
      animations_command(app);
      break;
    case Local::remesh:
      remesh_command(app);
      break;
    case Local::options_menu:
      options_command(app);
      break;
    case Local::library_menu:
      library_command(app, b);
      break;
    case Local::about_box:
      about_box(app);
      break;
    case Local::high_definition:
      high_definition(app);
      break;
    case Local::render_style:
      render_style_command(app, m.id);
      break;
    case Local::view_preset:
      view_preset_command(app, m.id);
      break;
    case Local::save_graph_image:
      export_view_image(app, 40024);
      break;
    case Local::save_colorbar_image:
      export_view_image(app, 40023);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace shell
