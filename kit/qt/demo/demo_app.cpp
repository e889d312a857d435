/*
 * Runs an interactive demo of the kit: it parses an embedded resource text into two menus and a
 * settings dialog, builds a revolved cap standing on a sheet as the current 3D scene, and answers
 * messages in one loop. DemoState carries the camera angles, the dialog-derived shape settings and
 * the split and drag state between handlers. build_scene rebuilds the scene from that state, draw
 * paints the view (and a legend pane when split), and draw_curve replots the dialog's picture.
 * run_demo must install the resources and open the main window before loading the dialog or
 * building anything.
 */
#include "demo_app.hpp"

#include "kit/kit.hpp"
#include "kit/plot.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace kit::qt {

namespace {

constexpr int menu_main = 30001, menu_view = 30002;
constexpr int cmd_exit = 9101, cmd_dialog = 9102, cmd_split = 9103, cmd_hd = 9104;
// Each view command minus cmd_wire equals its RenderStyle (9110 gives rs_wire, 9113 gives
// rs_flat); set_style and the menu handler rely on this, and no item exists for style 1.
constexpr int cmd_wire = 9110, cmd_unlit = 9112, cmd_flat = 9113, cmd_gouraud = 9114;
constexpr int dlg = 9200;
constexpr int f_angle = 9201, f_segments = 9202, f_lights = 9203, f_colour = 9204, f_speed = 9205, f_progress = 9206,
              f_apply = 9207, f_close = 9208, f_plot = 9209, f_count = 9210;

// The ids in this text must equal the constants above; the floating menu 30002 reuses item ids of
// the bar, so check marks set per id reach both.
const char* demo_resources = R"(
menu 30001
  popup 9100 "&File"
    item 9102 "Show dialog..."
    separator
    item 9101 "Exit"
  end
  popup 9109 "&View"
    item 9110 "Wire"
    item 9112 "Unlit"
    item 9113 "Flat" checked
    item 9114 "Gouraud"
    separator
    item 9103 "Split with legend"
    item 9104 "High definition"
  end
end

menu 30002
  item 9104 "High definition"
  item 9110 "Wire"
  item 9113 "Flat"
  item 9114 "Gouraud"
end

dialog 9200 "Demo settings" width 180
  group "Shape"
    real 9201 "Tilt [deg]:" fmt f8.2 range -90 90 value "20.00"
    spin 9202 "Segments:" range 3 64 value 24
    int 9210 "Facets:" readonly
    combo 9204 "Colour:" items "Copper" "Steel" "Blue" select 1
    check 9203 "Second light"
  end
  trackbar 9205 "Turn speed:" range 1 20
  progress 9206 "Building:" width 100
  picture 9209 size 168 60
  row right
    button 9208 "Close"
    button 9207 "Apply" default
  end
end
)";

// Angles are in degrees; segments, tilt, colour, second_light and speed mirror dialog fields once
// read_dialog runs; panes holds valid handles only while split is true.
struct DemoState {
  float yaw = 30, pitch = 20, distance = 40;
  int style = rs_flat;
  int segments = 24;
  float tilt = 20;
  int colour = 1;
  bool second_light = true;
  int speed = 5;
  bool split = false;
  std::array<int, 2> panes{0, 0};
  bool dragging = false;
  int last_x = 0, last_y = 0;
};

Target view_target(const DemoState& s) {
  return s.split ? Target{Target::pane, s.panes[0], 0} : Target{Target::main_area, 0, 0};
}

// Maps the combo's 1-based selection to a colour; any other number gives copper.
std::uint32_t colour_of(int c) {
  switch (c) {
    case 2:
      return rgb(150, 155, 165);
    case 3:
      return rgb(40, 90, 200);
    default:
      return rgb(190, 110, 60);
  }
}

// Replaces the current scene; the counts passed to open_scene are hints and the scene grows past
// them.
void build_scene(DemoState& s) {
  kit::DialogRef d{dlg};
  open_scene(2 * s.segments + 10, 2 * s.segments + 6, 2);
  define_material(1, colour_of(s.colour));
  define_material(2, rgb(90, 90, 90));
  reset_transform();
  // Turning by -90 degrees about x stands the profile's z axis up along y, the camera's up
  // direction; the tilt then leans the cap about a horizontal axis.
  rotate_x(-90);
  rotate_y(s.tilt);
  // An electrode cap: flat face, rounded shoulder, shank.
  const float r[] = {0.0f, 1.2f, 1.6f, 1.9f, 2.0f, 2.0f, 0.0f};
  const float z[] = {0.0f, 0.0f, 0.15f, 0.5f, 1.0f, 4.0f, 4.0f};
  use_material(1);
  revolve(r, z, s.segments);
  d.put_progress(f_progress, 60);
  // A sheet under it.
  reset_transform();
  rotate_x(-90);
  // At z = -0.01 the sheet lies just under the cap's face at z = 0, so the two never coincide.
  const float x[] = {-4, 4, 4, -4}, y[] = {-4, -4, 4, 4}, zz[] = {-0.01f, -0.01f, -0.01f, -0.01f};
  // add_vertices returns the number of the first new vertex, so the quad's corners are v to v + 3
  // in order.
  int v = add_vertices(x, y, zz);
  use_material(2);
  const int quad[] = {v, v + 1, v + 2, v + 3};
  add_facet(quad);
  close_scene();
  // The transformation is kit-wide; resetting it keeps later builds starting from the identity.
  reset_transform();
  d.put_integer(f_count, facet_count(*current_scene()));
  d.put_progress(f_progress, 100);
}

void draw(DemoState& s) {
  // The eye lies on a sphere of radius distance around (0, 1.5, 0): yaw 0, pitch 0 and distance 40
  // put it at (0, 1.5, 40).
  const double yaw = s.yaw * std::numbers::pi / 180, pitch = s.pitch * std::numbers::pi / 180;
  Vec3 eye{float(s.distance * std::cos(pitch) * std::sin(yaw)), float(s.distance * std::sin(pitch) + 1.5),
           float(s.distance * std::cos(pitch) * std::cos(yaw))};
  set_camera(eye, {0, 1.5f, 0}, {0, 1, 0});
  // Without the second light, light2 sits at the eye.
  Vec3 l2 = s.second_light ? Vec3{-20, 10, 5} : eye;
  set_lights({eye[0] * 2, eye[1] * 2 + 5, eye[2] * 2}, l2);
  select_gl_target(view_target(s));
  draw_scene(s.style);
  if (s.split) {
    // Legend pane: colour bands with their numbers.
    select_target({Target::pane, s.panes[1], 0});
    set_area(0, 0, 1, 1);
    clear_area();
    // Units run 0 to 1 across and 0 to 10 up, so band k spans k + 0.05 to k + 0.95 and shades from
    // blue (k = 0) towards red (k = 9).
    set_units(0, 0, 1, 10);
    set_font(101, 0.08, 0.025);
    for (int k = 0; k < 10; ++k) {
      set_colour(rgb(25 * k, 60, 255 - 25 * k));
      const double bx[] = {0.1, 0.4, 0.4, 0.1}, by[] = {k + 0.05, k + 0.05, k + 0.95, k + 0.95};
      fill_polygon(bx, by);
      set_colour(0);
      draw_text(0.45, k + 0.5, std::to_string(100 * k), Justify::left);
    }
  }
}

void draw_curve(const DemoState& s) {
  select_target({Target::picture, f_plot, dlg});
  set_area(0, 0, 1, 1);
  clear_area();
  plot::begin(0.12, 0.2, 0.97, 0.92, 0, 10, -1, 1);
  plot::axes({101, 0.012, 0.1});
  std::vector<double> x, y;
  // 101 samples over x 0 to 10; at speed 5 the curve is sin(x). The curve call counts points from
  // 1, hence 1 to 101.
  for (int i = 0; i <= 100; ++i) {
    x.push_back(i * 0.1);
    y.push_back(std::sin(i * 0.1 * s.speed / 5.0));
  }
  plot::curve(x, y, 1, int(x.size()), rgb(200, 30, 30));
}

void set_style(DemoState& s, int style) {
  s.style = style;
  // Checks only the item whose offset equals the style, so style 1 leaves all four unchecked.
  for (int id : {cmd_wire, cmd_unlit, cmd_flat, cmd_gouraud}) set_menu_checked(id, id - cmd_wire == style);
}

void read_dialog(DemoState& s) {
  kit::DialogRef d{dlg};
  if (auto t = d.get_real(f_angle)) s.tilt = float(*t);
  // Each getter gives an empty optional when it cannot read; the field then keeps its old state
  // value. Segments are clamped to the resource range 3..64.
  if (auto n = d.get_integer(f_segments)) s.segments = std::clamp(*n, 3, 64);
  // A selection of 0 means none and leaves the colour as it was.
  if (auto c = d.get_list(f_colour); c && *c > 0) s.colour = *c;
  if (auto l = d.get_check(f_lights)) s.second_light = *l != 0;
  if (auto v = d.get_trackbar(f_speed)) s.speed = *v;
}

void status(const Message& m) {
  std::string t = "message " + std::to_string(m.type) + "  id " + std::to_string(m.id);
  if (m.type == msg_field) t += "  entered " + std::to_string(m.entered);
  if (m.type >= msg_mouse_down && m.type <= msg_mouse_move)
    t += "  at " + std::to_string(m.x) + ", " + std::to_string(m.y) + " in window " + std::to_string(m.window);
  set_status_text(t);
}

}  // namespace

int run_demo() {
  ResourceSet res;
  parse_resources(demo_resources, "demo", res);
  use_resources(res);
  open_main_window("Kit demo", menu_main);
  // Field changes and double clicks are off at start.
  enable_messages(msg_field, true);
  enable_messages(msg_double_click, true);
  load_dialog(dlg);
  DemoState s;
  kit::DialogRef d{dlg};
  // The resource leaves the check box unchecked; this matches it to second_light's default of
  // true.
  d.put_check(f_lights, 1);
  d.put_trackbar(f_speed, s.speed);
  set_style(s, rs_flat);
  build_scene(s);
  d.show(15, 40);
  draw_curve(s);
  set_status_text("Arrow keys or left drag turn the model, the wheel zooms, right click shows a menu");

  for (;;) {
    Message m = next_message();
    switch (m.type) {
      case msg_close:
        close_main_window();
        return 0;
      case msg_expose:
      case msg_resize:
        draw(s);
        break;
      case msg_key:
        // speed also sets the arrow-key step in degrees; pitch is held within ±85 so the eye never
        // comes straight over the target.
        if (m.id == key_left) s.yaw -= float(s.speed);
        if (m.id == key_right) s.yaw += float(s.speed);
        if (m.id == key_up) s.pitch = std::min(85.f, s.pitch + s.speed);
        if (m.id == key_down) s.pitch = std::max(-85.f, s.pitch - s.speed);
        // Renders a high-definition frame of the view's size into a bitmap and copies it in; the
        // break skips the plain redraw below.
        if (m.id == 'h' || m.id == 'H') {
          int b = create_bitmap(target_size(view_target(s)).w, target_size(view_target(s)).h);
          select_target({Target::bitmap, b, 0});
          render_scene_hq(s.style);
          select_target(view_target(s));
          put_bitmap(b, 0, 0);
          destroy_bitmap(b);
          break;
        }
        draw(s);
        break;
      case msg_mouse_down:
        status(m);
        // Moves and releases are enabled only while a left drag lasts, and queued moves coalesce
        // at the tail.
        if (m.id == mb_left) {
          s.dragging = true;
          s.last_x = m.x;
          s.last_y = m.y;
          enable_messages(msg_mouse_move, true);
          enable_messages(msg_mouse_up, true);
        } else if (m.id == mb_right) {
          popup_menu(menu_view, m.window, m.x, m.y);
        } else if (m.id == mb_wheel_towards || m.id == mb_wheel_away) {
          // Towards the user moves the eye out by a factor of 1.1, away moves it in.
          s.distance *= m.id == mb_wheel_towards ? 1.1f : 1 / 1.1f;
          draw(s);
        }
        break;
      case msg_mouse_move:
        if (s.dragging) {
          // Half a degree of turn per pixel dragged.
          s.yaw += float(m.x - s.last_x) * 0.5f;
          s.pitch = std::clamp(s.pitch + float(m.y - s.last_y) * 0.5f, -85.f, 85.f);
          s.last_x = m.x;
          s.last_y = m.y;
          draw(s);
        }
        break;
      case msg_mouse_up:
        s.dragging = false;
        enable_messages(msg_mouse_move, false);
        enable_messages(msg_mouse_up, false);
        break;
      case msg_double_click: {
        status(m);
        // The conversion uses the size of the current GL target.
        auto g = pixel_to_normalised(m.x, m.y);
        set_status_text("double click at " + std::to_string(g[0]) + ", " + std::to_string(g[1]));
        break;
      }
      case msg_menu:
        status(m);
        if (m.id == cmd_exit) {
          close_main_window();
          return 0;
        }
        if (m.id == cmd_dialog) d.show(15, 40);
        if (m.id >= cmd_wire && m.id <= cmd_gouraud) {
          set_style(s, m.id - cmd_wire);
          draw(s);
        }
        // close_pane invalidates both handles; a new split hands out new ones.
        if (m.id == cmd_split) {
          if (s.split)
            close_pane(s.panes[0]);
          else
            s.panes = split_main_window(85);
          s.split = !s.split;
          set_menu_checked(cmd_split, s.split);
          draw(s);
        }
        if (m.id == cmd_hd) {
          select_target(view_target(s));
          render_scene_hq(s.style);
        }
        break;
      case msg_button:
        status(m);
        if (m.id == f_close) d.hide();
        // Apply reads every field, then rebuilds and redraws both the scene and the curve.
        if (m.id == f_apply) {
          read_dialog(s);
          build_scene(s);
          draw(s);
          draw_curve(s);
        }
        break;
      case msg_field:
        status(m);
        // Only the track bar, combo and check act at once, and only a colour change needs a
        // rebuild; the edit fields wait for Apply.
        if (m.id == f_speed || m.id == f_colour || m.id == f_lights) {
          read_dialog(s);
          if (m.id == f_colour) build_scene(s);
          draw(s);
          draw_curve(s);
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace kit::qt
