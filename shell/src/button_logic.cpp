// The push-button routes the main routine performs itself: Options, picks, page switches, the delete
// guard of the weld programmes and the curve panel of wizard step 4.
#include <algorithm>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/window.hpp"
#include "locals.hpp"
#include "shell/routing.hpp"

namespace shell {

namespace {


// Applies the accepted Options. For example, with the marking on and the box ticked, a melting
// point of 1450 turns a colour maximum of 1600 into 1450, while a maximum of 1200 stays as it is.
// The main view is rebuilt before dialog 101 is hidden, so it is drawn with the new options.
void accept_options(AppState& app) {
  DisplayOptions& d = app.display;
  // The melting point only ever lowers the maximum, and counts above 20 degrees only.
  const float melting = app.result_step.melting_point_max;
  if (app.result_field.melting_marking > 0 && d.max_melting_point_on && melting > 20.0f)
    d.colour_max = std::min(melting, d.colour_max);
  rebuild_main_view(app);
  kit::DialogRef{101}.hide();
}

// "Cancel" discards the edits: the dialog is filled again from the options in force, then hidden.
void discard_options(AppState& app) {
  // The refill has to come before the hide, so the next opening of the dialog shows the options in
  // force and not the dropped edits.
  route_call(app, Handler::options, 1, 101);
  kit::DialogRef{101}.hide();
}

// Writes the two default light vectors into the Options fields, three components each: light 1 to
// 1018–1020 and light 2 to 1021–1023. Only the dialog fields change here; the app state is left as
// it is.
void reset_lights(AppState& app) {
  const kit::DialogRef d{101};
  const auto& l1 = app.camera.default_light_1;
  const auto& l2 = app.camera.default_light_2;
  d.put_real(1018, l1[0]);
  d.put_real(1019, l1[1]);
  d.put_real(1020, l1[2]);
  d.put_real(1021, l2[0]);
  d.put_real(1022, l2[1]);
  d.put_real(1023, l2[2]);
}

// Puts the full range of the loaded result into the colour minimum (1024) and maximum (1025)
// fields; the stored options are not touched.
void reset_colour_range(AppState& app) {
  const kit::DialogRef d{101};
  d.put_real(1024, app.result_field.full_range_min);
  d.put_real(1025, app.result_field.full_range_max);
}

// Swaps columns 2 and 3 of the 1-based cut-plane matrix, row by row, and then shows them: column 2
// in fields 1056–1058 and column 3 in fields 1069–1071.
void flip_cut_plane(AppState& app) {
  auto& p = app.display.cut_plane;
  // A plane that does not exist, or has fewer than 3 rows or columns, is left as it is. This keeps
  // the indices 1..3 used below in range.
  if (!p.exists() || p.extent(1) < 3 || p.extent(2) < 3) return;
  for (int r = 1; r <= 3; ++r) std::swap(p(r, 2), p(r, 3));
  const kit::DialogRef d{101};
  d.put_real(1056, p(1, 2));
  d.put_real(1057, p(2, 2));
  d.put_real(1058, p(3, 2));
  d.put_real(1069, p(1, 3));
  d.put_real(1070, p(2, 3));
  d.put_real(1071, p(3, 3));
}

// Enters the node pick of the nodal-curve dialog: the up-arrow cursor and the pick state mark the
// mode, and the button caption "<<" shows that it is active.
void start_nodal_node_pick(AppState& app) {
  kit::set_cursor(kit::cursor_up_arrow);
  app.program.pick_state = PickState::nodal_curve_node;
  kit::DialogRef{1665}.put_string(6261, "Pick node <<");
}

// Alternates between the model and the nodal curve. Showing the graph runs nodal_curves action 6,
// and going back runs action 7. The caption always offers the other view.
void toggle_nodal_diagram(AppState& app) {
  MainLoopState& L = app.loop;
  if (!L.nodal_graph_shown) {
    kit::DialogRef{1665}.put_string(6550, "<< Show model");
    route_call(app, Handler::nodal_curves, 6);
  } else {
    kit::DialogRef{1665}.put_string(6550, "Generate nodal result curve >>");
    route_call(app, Handler::nodal_curves, 7);
  }
  // The flag is flipped only after the route call, so the handler still sees the state from before
  // the click.
  L.nodal_graph_shown = !L.nodal_graph_shown;
}

void rebuild_after_distance_tool(AppState& app) {
  // A scene content of -1 is set to 0 before the rebuild, so the main view is never rebuilt with
  // that value.
  if (app.loop.scene_content == -1) app.loop.scene_content = 0;
  rebuild_main_view(app);
}

// Returns false, which refuses the delete, only when the count read for list 6099 with dialog 6051
// selected is exactly 1. A count that cannot be read lets the delete go ahead.
bool keep_last_weld_program(AppState& app) {
  kit::select_dialog(6051);
  const auto n = count_of(app, 6099);
  if (n && *n == 1) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "At least one weld program has to be kept",
                     "Cannot delete weld program");
    return false;
  }
  return true;
}

// The collapsed wizard dialog is 232 wide and the expanded one 730. Wizard action 32 runs only on
// expanding, so the curves are filled each time they are shown; the flag flips after that.
void toggle_weld_curves(AppState& app) {
  MainLoopState& L = app.loop;
  kit::select_dialog(6051);
  if (L.weld_curves_shown) {
    kit::set_dialog_width(232);
    kit::put_string(6204, "Show curves >>");
  } else {
    kit::set_dialog_width(730);
    kit::put_string(6204, "Hide curves <<");
    route_call(app, Handler::wizard, 32);
  }
  L.weld_curves_shown = !L.weld_curves_shown;
}

// Starts a reference pick. The button of the chosen mode gets "<<" and the other one ">>"; any
// other state gives both ">>".
void reference_pick(AppState& app, PickState state) {
  kit::set_cursor(kit::cursor_up_arrow);
  app.program.pick_state = state;
  const kit::DialogRef d{1666};
  d.put_string(6732, state == PickState::reference_node ? "Node <<" : "Node >>");
  d.put_string(6735, state == PickState::reference_object ? "Object <<" : "Object >>");
}

// Zeroes both reference coordinates and field 6731, sets field 6734 to 0, selects radio 6739 and
// unticks 6736. It then makes the coordinates read-only, disables 6736 and 6849, and ends any
// reference pick that is running.
void clear_reference(AppState& app) {
  kit::select_dialog(1666);
  kit::put_real(6632, 0.0);
  kit::put_real(6633, 0.0);
  kit::put_real(6731, 0.0);
  kit::put_integer(6734, 0);
  kit::put_radio(6739);
  kit::put_check(6736, 0);
  for (int f : {6632, 6633, 6731}) kit::set_field_state(f, kit::fs_read_only);
  kit::set_field_state(6736, kit::fs_disabled);
  kit::set_field_state(6849, kit::fs_disabled);
  reset_reference_pick(app);
}

// Leaves the geometry page (110) for the mesh-control page (114). The block number is read from
// 1087 before 110 is hidden and is carried into 1407 only when it can be read. Action 13 fills the
// page before it is shown at the stored position, and action 15 runs after that.
void show_mesh_control_page(AppState& app) {
  kit::select_dialog(110);
  route_call(app, Handler::block_mesher, 2);
  route_call(app, Handler::block_mesher, 1);
  route_call(app, Handler::block_mesher, 4);
  const auto block = kit::DialogRef{110}.get_integer(1087);
  kit::DialogRef{110}.hide();
  kit::select_dialog(114);
  if (block) kit::put_integer(1407, *block);
  route_call(app, Handler::block_mesher, 13);
  kit::DialogRef{114}.show(app.program.dialog_x, app.program.dialog_y);
  route_call(app, Handler::block_mesher, 15);
}

// The reverse of the mesh-control switch: actions 14, 13 and 15 run on page 114 before it is
// hidden, and action 1 fills page 110 before it is shown. Action 4 runs after the show.
void show_geometry_page(AppState& app) {
  kit::select_dialog(114);
  route_call(app, Handler::block_mesher, 14);
  route_call(app, Handler::block_mesher, 13);
  route_call(app, Handler::block_mesher, 15);
  kit::DialogRef{114}.hide();
  kit::select_dialog(110);
  route_call(app, Handler::block_mesher, 1);
  kit::DialogRef{110}.show(app.program.dialog_x, app.program.dialog_y);
  route_call(app, Handler::block_mesher, 4);
}

// Switches between the two remesh pages: reads the page left, fills the other and shows its view.
void remesh_page(AppState& app, int from, int to, int read_action, int fill_action, int radio, int show_surface,
                 int show_mesh) {
  // The radio is read after the target page is shown. A value of 1 shows the surface and 2 the
  // mesh; any other or unreadable value draws nothing.
  kit::select_dialog(from);
  route_call(app, Handler::remesh, read_action);
  kit::DialogRef{from}.hide();
  kit::select_dialog(to);
  route_call(app, Handler::remesh, fill_action);
  kit::DialogRef{to}.show();
  const auto shown = kit::DialogRef{to}.get_radio(radio);
  if (shown == 1) route_call(app, Handler::remesh, show_surface);
  if (shown == 2) route_call(app, Handler::remesh, show_mesh);
}

}  // namespace

// Ends any reference pick: the plain arrow cursor comes back, picks return to point information,
// and both buttons read ">>" again.
void reset_reference_pick(AppState& app) {
  kit::set_cursor(kit::cursor_arrow);
  app.program.pick_state = PickState::point_info;
  const kit::DialogRef d{1666};
  d.put_string(6732, "Node >>");
  d.put_string(6735, "Object >>");
}

bool options_ok(AppState& app, int, const kit::Message&) {
  if (app.options_dialog.refused) return false;  // the box has named the cause; the dialog stays open
  accept_options(app);
  return true;
}

bool options_cancel(AppState& app, int, const kit::Message&) {
  discard_options(app);
  return true;
}

bool light_reset(AppState& app, int, const kit::Message&) {
  reset_lights(app);
  return true;
}

bool colour_range_reset(AppState& app, int, const kit::Message&) {
  reset_colour_range(app);
  return true;
}

bool cut_plane_flip(AppState& app, int, const kit::Message&) {
  flip_cut_plane(app);
  return true;
}

bool nodal_node_pick(AppState& app, int, const kit::Message&) {
  start_nodal_node_pick(app);
  return true;
}

bool nodal_diagram_toggle(AppState& app, int, const kit::Message&) {
  toggle_nodal_diagram(app);
  return true;
}

bool main_view_rebuild(AppState& app, int, const kit::Message&) {
  rebuild_after_distance_tool(app);
  return true;
}

bool weld_curve_toggle(AppState& app, int, const kit::Message&) {
  toggle_weld_curves(app);
  return true;
}

bool reference_pick_node(AppState& app, int, const kit::Message&) {
  reference_pick(app, PickState::reference_node);
  return true;
}

bool reference_pick_object(AppState& app, int, const kit::Message&) {
  reference_pick(app, PickState::reference_object);
  return true;
}

bool reference_clear(AppState& app, int, const kit::Message&) {
  clear_reference(app);
  return true;
}

bool blocks_to_mesh_control(AppState& app, int, const kit::Message&) {
  show_mesh_control_page(app);
  return true;
}

bool blocks_to_geometry(AppState& app, int, const kit::Message&) {
  show_geometry_page(app);
  return true;
}

// Example: reads page 113 with action 2, fills page 116 with action 13, then reads radio 1508,
// where 1 runs action 16 and 2 runs action 15.
bool remesh_to_object_page(AppState& app, int, const kit::Message&) {
  remesh_page(app, 113, 116, 2, 13, 1508, 16, 15);
  return true;
}

// Example: reads page 116 with action 14, fills page 113 with action 1, then reads radio 1480,
// where 1 runs action 10 and 2 runs action 11.
bool remesh_to_model_page(AppState& app, int, const kit::Message&) {
  remesh_page(app, 116, 113, 14, 1, 1480, 10, 11);
  return true;
}

bool start_simulation_selected(AppState& app, int, const kit::Message&) {
  // Finish first; a case that could not be saved is not simulated.
  if (route_call(app, Handler::wizard, 13) != 0) return false;
  // The case just finished runs: ask flag 1, no chooser.
  route_call(app, Handler::simulation, 3, 1);
  return true;
}

// The handler's result is the guard's, so false (which refuses the delete) comes only when exactly
// one weld programme is left.
bool weld_program_delete_guard(AppState& app, int, const kit::Message&) { return keep_last_weld_program(app); }

}  // namespace shell
