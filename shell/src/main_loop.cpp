// The message loop: one event at a time, dispatched by its type; keys and mouse of the 3D view, expose
// and resize by view mode, the close request, the double-click pick and the queued follow-up command.
#include <algorithm>
#include <charconv>
#include <new>
#include <string>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "locals.hpp"
#include "shell/application.hpp"
#include "shell/routing.hpp"
#include "shell/wiring.hpp"
#include "view/view_commands.hpp"

namespace shell {

namespace {

constexpr int progress_dialog_id = 102;  // "Loading data..."
constexpr const char* damaged_file_text = "File is damaged or contain inappropriate data";

// Keys and mouse buttons act only in the views that take them, and in the splash and main views only
// while a scene is shown.
bool input_allowed(const MainLoopState& L) {
  const int mode = static_cast<int>(L.view_mode);
  return mode >= -1 && (mode >= 1 || L.scene_active == 1);
}

void zoom(AppState& app, bool away) {
  view::step_distance(app.camera, away);
  redraw_view(app);
}

void key_pressed(AppState& app, int code) {
  if (!input_allowed(app.loop)) return;
  switch (view::view_key(app.camera, code)) {
    case view::ViewAction::high_definition:
      high_definition(app);
      break;
    case view::ViewAction::redraw:
      redraw_view(app);
      break;
    case view::ViewAction::none:
      break;
  }
}

void start_drag(AppState& app, DragMode mode, const kit::Message& m) {
  app.camera.drag_mode = mode;
  kit::enable_messages(kit::msg_mouse_move, true);
  kit::enable_messages(kit::msg_mouse_up, true);
  app.loop.previous_x = m.x;
  app.loop.previous_y = m.y;
}

void mouse_down(AppState& app, const kit::Message& m) {
  if (!input_allowed(app.loop)) return;
  switch (m.id) {
    case kit::mb_left:
      start_drag(app, DragMode::pan, m);
      break;
    case kit::mb_middle:
      start_drag(app, DragMode::rotate, m);
      break;
    case kit::mb_right:
      kit::popup_menu(30002, m.window, m.x, m.y);
      break;
    case kit::mb_wheel_towards:
      zoom(app, true);
      break;
    case kit::mb_wheel_away:
      zoom(app, false);
      break;
    default:
      break;
  }
}

void mouse_up(AppState& app, const kit::Message& m) {
  if (m.id == kit::mb_left || m.id == kit::mb_middle) {
    kit::enable_messages(kit::msg_mouse_move, false);
    kit::enable_messages(kit::msg_mouse_up, false);
  }
  app.camera.drag_mode = DragMode::none;
}

void mouse_move(AppState& app, const kit::Message& m) {
  MainLoopState& L = app.loop;
  L.cursor_x = m.x;
  L.cursor_y = m.y;
  if (app.camera.drag_mode == DragMode::pan) {
    L.redraw_positions = {L.cursor_x, L.previous_x, L.cursor_y, L.previous_y};
    call_handler(app, Handler::redraw_view, 0);
    L.redraw_positions = {0, 0, 0, 0};
    L.previous_x = L.cursor_x;
    L.previous_y = L.cursor_y;
  } else if (app.camera.drag_mode == DragMode::rotate) {
    // One degree per pixel.
    view::turn_view(app.camera, static_cast<float>(L.previous_x - L.cursor_x), 0.0f);
    view::turn_view(app.camera, 0.0f, static_cast<float>(L.cursor_y - L.previous_y));
    L.previous_x = L.cursor_x;
    L.previous_y = L.cursor_y;
    redraw_view(app);
  }
}

// The process-curve diagram over the main view while it is on; its owner draws the curve or the note
// that there is none.
void draw_curve_panel(AppState& app) {
  if (!app.process_curves.panel_on) return;
  call_handler(app, Handler::draw_process_curve, app.process_curves.curve_kind);
}

std::string free_format(float v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

void point_information(AppState& app) {
  recreate_offscreen_bitmap(app);
  rebuild_main_view(app);
  const int node = call_handler(app, Handler::pick_node, 0, 0);
  const ResultStepFields& r = app.result_step;
  std::string text = "No point found";
  if (node >= 1 && node <= r.node_count && r.node_coords.exists() && node <= r.node_coords.count()) {
    text = "Node: " + std::to_string(node) + "\r\nx: " + free_format(r.node_coords(1, node)) +
           "\r\ny: " + free_format(r.node_coords(2, node)) + "\r\nz: " + free_format(r.node_coords(3, node));
  }
  kit::message_box(kit::bb_ok, kit::bi_information, text, "Point info");
}

void double_click(AppState& app, const kit::Message& m) {
  const PickState state = app.program.pick_state;
  if (static_cast<int>(state) < 0 || static_cast<int>(state) > 4) return;
  // Where the pick routines look: the cursor and the view's aspect ratio (height over width).
  app.camera.pick_x = m.x;
  app.camera.pick_y = m.y;
  if (m.width > 0 && m.height > 0) app.camera.pick_aspect = static_cast<float>(m.height) / static_cast<float>(m.width);
  switch (state) {
    case PickState::point_info:
      point_information(app);
      break;
    case PickState::reference_node:
    case PickState::reference_object:
      route_call(app, Handler::wizard, state == PickState::reference_node ? 86 : 87);
      route_call(app, Handler::wizard, 52);
      reset_reference_pick(app);
      break;
    case PickState::nodal_curve_node:
      route_call(app, Handler::nodal_curves, 18);
      route_call(app, Handler::nodal_curves, 7);
      kit::set_cursor(kit::cursor_arrow);
      app.program.pick_state = PickState::point_info;
      kit::DialogRef{1665}.put_string(6261, "Pick node >>");
      break;
    case PickState::distance_node:
      route_call(app, Handler::node_distance, 4);
      if (app.loop.scene_content == -1) app.loop.scene_content = 0;
      rebuild_main_view(app);
      break;
  }
}

// The follow-up command queued by a handler, as the menu event it stands for.
kit::Message queued_message(AppState& app, int q) {
  core::ProcessCurveSet& P = app.process_curves;
  kit::Message m;
  m.type = kit::msg_menu;
  if (q == 2) {
    m.id = 6013;
    return m;
  }
  m.id = 40086;
  P.curve_kind = q == 1 ? 5 : q == 3 ? 2 : 14;
  P.x_axis = q == 4 ? 3 : 1;
  app.loop.curve_selection = 1;
  return m;
}

}  // namespace

void high_definition(AppState& app) {
  view::high_definition_frame(app.display, app.program.scene_capacity, [&app] { redraw_view(app); });
}

void repaint_splash(AppState& app, bool) { draw_splash(app.program.program_directory); }

void repaint_main_view(AppState& app, bool resized) {
  if (resized) recreate_offscreen_bitmap(app);
  rebuild_main_view(app);
  draw_curve_panel(app);
}

void add_repaint_hook(AppState& app, ViewMode mode, RepaintFn fn) {
  for (RepaintHook& h : app.repaint)
    if (h.mode == mode) {
      h.fn = fn;
      return;
    }
  app.repaint.push_back({mode, fn});
}

void repaint(AppState& app, bool resized) {
  for (const RepaintHook& h : app.repaint)
    if (h.mode == app.loop.view_mode) {
      if (h.fn) h.fn(app, resized);
      return;
    }
}

void end_program(AppState& app) {
  kit::release_gl_target();
  kit::close_main_window();
  app.window.running = false;
}

void recreate_offscreen_bitmap(AppState& app) {
  int& bitmap = app.camera.offscreen_bitmap;
  if (bitmap != 0) kit::destroy_bitmap(bitmap);
  bitmap = 0;
  const kit::Size2 s = kit::client_size();
  if (s.w > 0 && s.h > 0) bitmap = kit::create_bitmap(s.w, s.h);
}

void dispatch_message(AppState& app, const kit::Message& m) {
  switch (m.type) {
    case kit::msg_key:
      key_pressed(app, m.id);
      break;
    case kit::msg_menu:
      route_menu_command(app, m);
      break;
    case kit::msg_button:
      route_push_button(app, m);
      break;
    case kit::msg_mouse_down:
      mouse_down(app, m);
      break;
    case kit::msg_mouse_up:
      mouse_up(app, m);
      break;
    case kit::msg_mouse_move:
      mouse_move(app, m);
      break;
    case kit::msg_expose:
      repaint(app, false);
      break;
    case kit::msg_resize:
      repaint(app, true);
      break;
    case kit::msg_close:
      end_program(app);
      break;
    case kit::msg_field:
      route_field_change(app, m);
      break;
    case kit::msg_double_click:
      double_click(app, m);
      break;
    default:
      break;
  }
}

bool loop_once(AppState& app) {
  if (!app.window.running) return false;
  MainLoopState& L = app.loop;
  const int q = L.queued_command;
  kit::Message m;
  // The queued command is cleared before it is performed, so a handler may queue the next one and a
  // command that queues itself cannot hold the loop; values other than 1 to 4 are dropped.
  L.queued_command = 0;
  if (q >= 1 && q <= 4)
    m = queued_message(app, q);
  else
    m = kit::next_message();
  ++L.event_serial;
  // The readers check every count against the file before they allocate, and fill the program's state
  // only once a file has been read whole; what is left, a file too large for the memory at hand, is
  // refused like a damaged file instead of ending the program.
  try {
    dispatch_message(app, m);
  } catch (const std::bad_alloc&) {
    kit::DialogRef{progress_dialog_id}.hide();
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, "Open...");
  }
  return app.window.running;
}

void run_message_loop(AppState& app) {
  while (loop_once(app)) {}
}

}  // namespace shell
