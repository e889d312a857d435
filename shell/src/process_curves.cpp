// The "Process curves" dialog 103: its buttons (marker, range, apply, close, show the result of the
// selected step) and its field logic (marker shift, curve kind, value range, weld and letter spins).
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "locals.hpp"
#include "shell/routing.hpp"

namespace shell {

namespace {

// This is the only dialog that these handlers select, read or change.
constexpr int curves_dialog = 103;

void update_curves(AppState& app) { route_call(app, Handler::process_curves_update, 0); }

// Read the dialog back (only dialog 103 is read), reload and redraw the curves, clear the reason.
void refresh(AppState& app, const kit::Message& m) {
  route_call(app, Handler::process_curves_dialog, 2, m.dialog);
  update_curves(app);
  app.process_curves.call_mode = 0;
}

// Unlike refresh, this leaves call_mode as it was.
void apply(AppState& app, const kit::Message& m) {
  route_call(app, Handler::process_curves_dialog, 2, m.dialog);
  update_curves(app);
}

// The sign of marker_index carries the shown or hidden state. A positive index becomes negative:
// the marker fields are disabled and the button reads "Show". Going from negative back to positive
// reverses this. An index of 0 changes nothing.
void marker_toggle(core::ProcessCurveSet& P) {
  if (P.marker_index == 0) return;
  const bool hide = P.marker_index > 0;
  P.marker_index = -P.marker_index;
  const kit::DialogRef d{curves_dialog};
  for (int f : {6348, 6350, 6353, 6354, 6351}) d.set_field_state(f, hide ? kit::fs_disabled : kit::fs_enabled);
  d.put_string(6349, hide ? "Show" : "Hide");
}

// The reason, 2 for back and 3 for forward, holds only for the one update and is then cleared.
void saved_step(AppState& app, int reason) {
  app.process_curves.call_mode = reason;
  update_curves(app);
  app.process_curves.call_mode = 0;
}

void range_reset(AppState& app) {
  MainLoopState& L = app.loop;
  core::ProcessCurveSet& P = app.process_curves;
  L.scene_content = -1;
  P.automatic_range = true;
  P.origin_point = true;
  P.first_step = 1;
  P.last_step = 10000;
  // A shown marker, with a positive index, resets with call_mode 1. A hidden marker resets with
  // -1.
  P.call_mode = P.marker_index > 0 ? 1 : -1;
  update_curves(app);
  P.call_mode = 0;
  route_call(app, Handler::process_curves_dialog, 1, curves_dialog);
}

// A curve_selection of 1 is used up once and opens the file in mode 2; otherwise the mode is 3.
// The result field view runs only when a field command above 0 is set.
void show_result(AppState& app) {
  MainLoopState& L = app.loop;
  if (L.curve_selection == 1) {
    L.curve_selection = 0;
    L.result_open_mode = 2;
  } else {
    L.result_open_mode = 3;
  }
  route_call(app, Handler::open_result_file, L.result_open_mode);
  if (app.result_field.command > 0) {
    L.colour_scale_mode = 2;
    route_call(app, Handler::result_field_view, 0);
  }
}

// Item 40084 "Damage factor distribution" exists exactly while weld-strength-testing curves were shown last.
void adjust_damage_item(AppState& app) {
  ProgramWide& p = app.program;
  if (app.process_curves.curve_kind == 14) {
    // damage_item_present keeps the item from being inserted twice or deleted when absent.
    // result_mode decides what the nodal result curves command does.
    if (!p.damage_item_present)
      kit::insert_menu_item(40003, kit::MenuPlace::after_item, 40084, "Damage factor distribution");
    p.damage_item_present = true;
    app.loop.result_mode = 2;
  } else {
    if (p.damage_item_present) kit::delete_menu_item(40084);
    p.damage_item_present = false;
    app.loop.result_mode = 1;
  }
}

void min_step_changed(AppState& app, const kit::Message& m) {
  // The new first step is read from field 1042. first_step still holds the previous value here,
  // which lets shifted_marker_step measure the shift.
  if (const auto v = kit::DialogRef{curves_dialog}.get_integer(1042))
    app.process_curves.marker_index = shifted_marker_step(app.process_curves, *v, app.process_curves.first_step);
  refresh(app, m);
}

std::vector<std::string> axis_items(bool elongation) {
  std::vector<std::string> items{"Time", "Step number"};
  // "Elongation", the third axis, is offered only for curve kind 14.
  if (elongation) items.push_back("Elongation");
  return items;
}

std::string letter_text(int letter) {
  // For example, 1 gives "A" and 9 gives "I". Any other value, including 0, gives "Total".
  if (letter >= 1 && letter <= 9) return std::string(1, static_cast<char>('A' + letter - 1));
  return "Total";
}

bool weld_kind(int k) { return k >= 8 && k <= 13; }

// k is the newly chosen kind, and P.curve_kind still holds the previous one. This function assigns
// curve_kind only when entering or leaving kind 14. Kinds 8 and 9 need a nugget of at least 1.
// Entering the weld kinds restores the saved row and nugget, and leaving them saves and disables
// those fields.
void kind_change(AppState& app, const kit::Message& m) {
  core::ProcessCurveSet& P = app.process_curves;
  P.call_mode = 4;
  kit::select_dialog(curves_dialog);
  const int k = kit::get_list(1054).value_or(P.curve_kind);
  if ((k == 8 || k == 9) && (P.nugget == 0 || P.saved_nugget == 0)) {
    P.nugget = P.saved_nugget = 1;
    kit::put_integer(6872, 1);
  }
  if (weld_kind(k) && !weld_kind(P.curve_kind)) {
    kit::set_field_state(6404, kit::fs_enabled);
    P.weld_row = P.saved_weld_row;
    kit::put_integer(6404, P.weld_row);
    kit::set_field_state(6872, kit::fs_enabled);
    P.nugget = P.saved_nugget;
    kit::put_integer(6872, P.nugget);
    kit::set_field_state(6873, kit::fs_enabled);
    kit::put_string(6873, letter_text(P.nugget));
  } else if (!weld_kind(k) && weld_kind(P.curve_kind)) {
    P.saved_weld_row = P.weld_row;
    P.saved_nugget = P.nugget;
    for (int f : {6404, 6872}) {
      kit::set_field_state(f, kit::fs_disabled);
      kit::clear_field(f);
    }
    kit::put_string(6873, "");
  }
  // Entering kind 14 stretches the range to step 10000, puts the marker there and switches the x
  // axis to elongation. Leaving it resets the first step and moves an elongation axis back to
  // time.
  if (k == 14 && P.curve_kind != 14) {
    P.last_step = 10000;
    kit::put_integer(1044, 10000);
    P.call_mode = 1;
    P.marker_index = 10000;
    P.curve_kind = 14;
    P.x_axis = 3;
    const auto items = axis_items(true);
    kit::put_list(1053, items, 3);
  } else if (k != 14 && P.curve_kind == 14) {
    P.first_step = 1;
    kit::put_integer(1042, 1);
    P.call_mode = 1;
    P.marker_index = 10000;
    P.curve_kind = k;
    if (P.x_axis > 2) P.x_axis = 1;
    const auto items = axis_items(false);
    kit::put_list(1053, items, P.x_axis);
  }
  refresh(app, m);
}

void auto_range(AppState& app, const kit::Message& m) {
  // The state before the click decides: off before means on now.
  const int state = !app.process_curves.automatic_range ? kit::fs_disabled : kit::fs_enabled;
  const kit::DialogRef d{curves_dialog};
  d.set_field_state(6357, state);
  d.set_field_state(6358, state);
  refresh(app, m);
}

void weld_spin(AppState& app, const kit::Message& m) {
  core::ProcessCurveSet& P = app.process_curves;
  kit::select_dialog(curves_dialog);
  // A field value of 0 is stepped over. A field that gives no value skips the check. For example,
  // spinning down from 1 lands on 0 and becomes -1, and spinning up from -1 becomes 1.
  if (kit::get_integer(6404) == 0) {
    P.weld_row = P.weld_row == 1 ? -1 : 1;
    kit::put_integer(6404, P.weld_row);
  }
  refresh(app, m);
}

void letter_spin(AppState& app, const kit::Message& m) {
  core::ProcessCurveSet& P = app.process_curves;
  kit::select_dialog(curves_dialog);
  // An unreadable field keeps the current nugget.
  P.nugget = kit::get_integer(6872).value_or(P.nugget);
  if ((P.curve_kind == 8 || P.curve_kind == 9) && P.nugget == 0) {
    P.nugget = 1;
    kit::put_integer(6872, 1);
  }
  refresh(app, m);
}

void marker_track(AppState& app) {
  core::ProcessCurveSet& P = app.process_curves;
  const int pos = kit::DialogRef{curves_dialog}.get_trackbar(6351).value_or(P.marker_index);
  // The position is clamped to 1 through the point count, with at least 1 as the upper end. The
  // result is always positive, so the marker counts as shown.
  P.marker_index = std::clamp(pos, 1, std::max(P.point_count, 1));
  update_curves(app);
}

}  // namespace

// Here s is the marker's step, v the new first step and p the previous one. Two examples: s = 5, v
// = 3, p = 1 gives max(4, 1) - 2 = 2 and clears origin_point. With 10 points, s = 2, v = 1, p = 3
// gives min(11, 3) + 2 = 5. The result is at least 1 and keeps the sign of marker_index.
int shifted_marker_step(core::ProcessCurveSet& P, int v, int p) {
  const int s = std::abs(P.marker_index);
  int shifted = s;
  if (v == 1 && p == 1) {
    shifted = s;
  } else if (v == 1) {
    P.origin_point = true;
    const int t = std::min(P.point_count + 1, s + 1);
    shifted = t - (1 - p);
  } else if (p == 1) {
    P.origin_point = false;
    const int t = std::max(s - 1, 1);
    shifted = t - (v - 1);
  } else {
    shifted = s - (v - p);
  }
  if (shifted < 1) shifted = 1;
  return P.marker_index < 0 ? -shifted : shifted;
}

bool curve_apply(AppState& app, int, const kit::Message& m) {
  apply(app, m);
  return true;
}

// The dialog is read back before it is hidden. The selected step is taken over before the curves
// are updated.
bool curve_apply_close(AppState& app, int, const kit::Message& m) {
  route_call(app, Handler::process_curves_dialog, 2, m.dialog);
  kit::DialogRef{curves_dialog}.hide();
  take_over_selected_step(app);
  update_curves(app);
  return true;
}

bool curve_marker_back(AppState& app, int, const kit::Message& m) {
  // Stepping back stops at 1.
  app.process_curves.marker_index = std::max(app.process_curves.marker_index - 1, 1);
  apply(app, m);
  return true;
}

bool curve_marker_forward(AppState& app, int, const kit::Message& m) {
  // Stepping forward stops at point_count.
  app.process_curves.marker_index = std::min(app.process_curves.marker_index + 1, app.process_curves.point_count);
  apply(app, m);
  return true;
}

bool curve_marker_toggle(AppState& app, int, const kit::Message& m) {
  marker_toggle(app.process_curves);
  apply(app, m);
  return true;
}

bool curve_saved_back(AppState& app, int, const kit::Message&) {
  saved_step(app, 2);
  return true;
}

bool curve_saved_forward(AppState& app, int, const kit::Message&) {
  saved_step(app, 3);
  return true;
}

bool curve_range_reset(AppState& app, int, const kit::Message&) {
  range_reset(app);
  return true;
}

// Unlike nodal_show_result, this hides dialog 103 and updates the damage menu item after the
// result is shown.
bool curve_show_result(AppState& app, int, const kit::Message&) {
  kit::select_dialog(curves_dialog);
  kit::hide_dialog();
  take_over_selected_step(app);
  show_result(app);
  adjust_damage_item(app);
  return true;
}

bool nodal_show_result(AppState& app, int, const kit::Message&) {
  take_over_selected_step(app);
  show_result(app);
  return true;
}

bool curve_min_step(AppState& app, int, const kit::Message& m) {
  min_step_changed(app, m);
  return true;
}

bool curve_refresh(AppState& app, int, const kit::Message& m) {
  refresh(app, m);
  return true;
}

bool curve_kind_change(AppState& app, int, const kit::Message& m) {
  kind_change(app, m);
  return true;
}

bool curve_absolute(AppState& app, int, const kit::Message& m) {
  // Mode 4 holds only for this refresh, which clears it afterwards.
  app.process_curves.call_mode = 4;
  refresh(app, m);
  return true;
}

bool curve_auto(AppState& app, int, const kit::Message& m) {
  auto_range(app, m);
  return true;
}

bool curve_weld(AppState& app, int, const kit::Message& m) {
  weld_spin(app, m);
  return true;
}

bool curve_letter(AppState& app, int, const kit::Message& m) {
  letter_spin(app, m);
  return true;
}

bool curve_marker_track(AppState& app, int, const kit::Message&) {
  marker_track(app);
  return true;
}

}  // namespace shell
