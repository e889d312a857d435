// The process-curve view: opening it, one load with its presentation, dialog 103 both ways, and the
// diagram on the kit's presentation graphics.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "curves/band_clip.hpp"
#include "curves/process_curves.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/gfx_types.hpp"
#include "kit/menu.hpp"
#include "kit/plot.hpp"
#include "kit/window.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"

namespace curves {

namespace {

// The handle of dialog 103; every field write in this file goes through it, including writes from
// update_process_curves_dialog once the id check has passed.
const kit::DialogRef dialog{process_curves_dialog_id};

// The plot rectangle as fractions of the drawing area; draw_process_curve also uses these values
// to map fixed legend positions back into plot units.
constexpr double plot_left = 0.15, plot_bottom = 0.13, plot_right = 0.9, plot_top = 0.9;
constexpr std::uint32_t curve_colour = kit::rgb(0, 0, 191);
constexpr std::uint32_t marker_colour = kit::rgb(191, 0, 0);

// Kinds 8 to 13 are the weld kinds, which get the weld row and nugget fields.
bool weld_kind(int k) { return k >= 8 && k <= 13; }
// Kind 10 is a weld kind but has no interface/object field. Kind 11 is labelled "Object:" and the
// others "Interface:".
bool indexed_kind(int k) { return k == 8 || k == 9 || k == 11 || k == 12 || k == 13; }

// Nuggets 1 to 9 become letters, so 3 gives "C". Zero and every value outside 1..9 give "Total".
std::string nugget_name(int nugget) {
  if (nugget >= 1 && nugget <= 9) return std::string(1, static_cast<char>('A' + nugget - 1));
  return "Total";
}

std::vector<std::string> axis_items(bool elongation) {
  std::vector<std::string> items{"Time", "Step number"};
  if (elongation) items.emplace_back("Elongation");
  return items;
}

// A number in a fixed-width field with its blanks removed.
template <class T>
std::string field(const char* format, T value) {
  const sysio::Format f{format};
  return std::string(sysio::trim(sysio::format_record(f, value)));
}

// The degenerate box widened before drawing: a range of one value v becomes v - 1 .. v + 1, or 0 .. 1.
void widen_degenerate(double& lo, double& hi) {
  // The test also catches an inverted or NaN range. It re-centres on lo: 5..5 becomes 4..6, and
  // 3..2 becomes 2..4.
  if (!(lo < hi)) {
    const double v = lo;
    if (v == 0.0) {
      lo = 0.0;
      hi = 1.0;
    } else {
      lo = v - 1.0;
      hi = v + 1.0;
    }
  }
}

// Pane id 0 means no pane exists, so the default target is selected instead. The area is then
// reset to the whole target.
void select_first_pane(const std::array<int, 2>& panes) {
  kit::select_target(panes[0] != 0 ? kit::Target{kit::Target::pane, panes[0], 0} : kit::Target{});
  kit::set_area(0, 0, 1, 1);
}

// The note stands at the middle of the whole area. A diagram drawn before leaves its plot's units in
// force; the note is placed in the area's own 0..1 units, so it never follows an old axis box.
void draw_unavailable_text() {
  kit::set_area(0, 0, 1, 1);
  kit::set_units(0, 0, 1, 1);
  kit::set_colour(0);
  kit::set_font(101, 0.022, 0.05);
  kit::draw_text(0.5, 0.5, curve_not_available_text, kit::Justify::centre);
}

}  // namespace

// Returns two legend lines, the upper one empty unless kind 14. A weld number of 1 or more takes
// precedence over kind 14. The step is rounded to the nearest integer, so 41.6 prints as 42.
std::array<std::string, 2> marker_legend(const core::ProcessCurveSet& s) {
  const std::string step = field("(I7)", static_cast<int>(std::lround(s.marker_step)));
  const std::string time = field("(F8.2)", s.marker_time);
  if (s.weld_at_marker >= 1)
    return {"", "Weld: " + field("(I3)", s.weld_at_marker) + "   Step: " + step + "   Time: " + time +
                    "ms   Value: " + field("(F10.3)", s.marker_value)};
  if (s.curve_kind == 14)
    return {"Step: " + step + "   Time: " + time + "ms", "Elongation: " + field("(F10.3)", s.marker_elongation) +
                                                             "mm   Speed: " + field("(F10.3)", s.marker_speed) +
                                                             "mm/s   Load: " + field("(F10.3)", s.marker_value) + "kN"};
  return {"", "Step: " + step + "   Time: " + time + "ms   Value: " + field("(F10.3)", s.marker_value)};
}

// Widens a degenerate axis box, draws axes, the curve, the optional marker with its legend, and
// the titles. Callers that have already cleared the pane pass clear false.
void draw_process_curve(const core::ProcessCurveSet& s, bool clear) {
  if (clear) kit::clear_area();
  double xmin = s.axis_box[0], ymin = s.axis_box[1], xmax = s.axis_box[2], ymax = s.axis_box[3];
  widen_degenerate(xmin, xmax);
  widen_degenerate(ymin, ymax);
  kit::set_colour(0);
  kit::set_line_width(1);
  kit::plot::begin(plot_left, plot_bottom, plot_right, plot_top, xmin, xmax, ymin, ymax);
  kit::plot::axes(kit::plot::Font{101, 0.011, 0.025});

  // The point count is capped by both arrays, so a point_count larger than x or y never reads past
  // the shorter one.
  const int n = std::min<int>(s.point_count, static_cast<int>(std::min(s.x.size(), s.y.size())));
  kit::set_line_width(2);
  // Each run that clip_to_band returns for the widened y band is drawn as its own polyline at
  // width 2. The width is restored for the marker and titles.
  for (const Polyline& run : clip_to_band(s.x, s.y, n, ymin, ymax))
    kit::plot::curve(run.x, run.y, 1, static_cast<int>(run.x.size()), curve_colour);
  kit::set_line_width(1);

  if (s.caption_axis > 0) {
    // The marker's x follows the caption axis: 1 is time, 2 is step, and any other positive value
    // is elongation.
    const double mx = s.caption_axis == 1 ? s.marker_time : s.caption_axis == 2 ? s.marker_step : s.marker_elongation;
    kit::plot::marker(mx, s.marker_value, marker_colour);
    // The legend stands at fixed places of the area; the plot's units run over the plot rectangle.
    const auto ux = [&](double a) { return xmin + (a - plot_left) / (plot_right - plot_left) * (xmax - xmin); };
    const auto uy = [&](double a) { return ymin + (a - plot_bottom) / (plot_top - plot_bottom) * (ymax - ymin); };
    // Kind 14 has two text lines, at 0.96 and 0.92, so its marker sits between them at 0.94.
    kit::plot::marker(ux(0.18), uy(s.curve_kind == 14 ? 0.94 : 0.92), marker_colour);
    kit::set_colour(0);
    kit::set_font(101, 0.011, 0.025);
    const std::array<std::string, 2> legend = marker_legend(s);
    if (!legend[0].empty()) kit::draw_text(ux(0.21), uy(0.96), legend[0], kit::Justify::left);
    kit::draw_text(ux(0.21), uy(0.92), legend[1], kit::Justify::left);
  }

  kit::set_colour(0);
  const kit::plot::Font titles{101, 0.02, 0.05};
  kit::plot::title_x(s.x_title, titles);
  kit::plot::title_y(s.y_title, titles);
}

// Repaint entry point: draws nothing while the panel is off, and otherwise redraws the first pane
// from the set as it stands, without reloading.
void draw_process_curve_pane(const core::ProcessCurveSet& s, const std::array<int, 2>& panes) {
  if (!s.panel_on) return;
  select_first_pane(panes);
  if (s.unavailable != 0) {
    kit::clear_area();
    draw_unavailable_text();
  } else {
    draw_process_curve(s, true);
  }
}

// Turns the panel on, makes sure panes exist and clears both, then loads the curve. Whatever the
// load reports as changed is written back into dialog 103 before drawing.
void update_process_curves(ProcessCurveContext& c) {
  core::ProcessCurveSet& s = c.set;
  s.panel_on = true;
  if (c.scene_active == 1) c.scene_active = 2;
  // The diagram takes the first pane; the second is cleared.
  if (c.panes[0] == 0) c.panes = kit::split_main_window(90);
  if (c.panes[1] != 0) {
    kit::select_target(kit::Target{kit::Target::pane, c.panes[1], 0});
    kit::set_area(0, 0, 1, 1);
    kit::clear_area();
  }
  select_first_pane(c.panes);
  kit::clear_area();

  // The load fills s and reports which of its fields changed. Only those fields are pushed to the
  // dialog.
  const LoadEffects e = load_process_curve(s, c.data_file);
  // A forced nugget is shown as 0 and "Total", matching nugget_name(0).
  if (e.nugget_forced) {
    dialog.put_integer(6872, 0);
    dialog.put_string(6873, "Total");
  }
  if (e.first_step_changed) dialog.put_integer(1042, s.first_step);
  if (e.last_step_changed) dialog.put_integer(1044, s.last_step);
  if (s.unavailable != 0) {
    draw_unavailable_text();
    dialog.set_field_state(6352, kit::fs_disabled);
    return;
  }
  if (e.value_range_changed) {
    dialog.put_real(6357, s.value_min);
    dialog.put_real(6358, s.value_max);
  }
  // 6352 is enabled only when the load offers a result, and only then is the result path copied
  // into the context.
  dialog.set_field_state(6352, e.show_result ? kit::fs_enabled : kit::fs_disabled);
  if (e.show_result) c.result_path = s.result_path;
  draw_process_curve(s, false);
  // The range has a floor of 1, so an empty curve gives 1..1. The marker index is stored with a
  // sign, so its absolute value positions the trackbar.
  dialog.set_trackbar_range(6351, 1, std::max(s.point_count, 1));
  dialog.put_trackbar(6351, std::abs(s.marker_index));
}

// Disables menus, sets the title, and resets the step range and automatic range. It loads once
// with a call mode taken from the marker's sign, then fills and shows dialog 103.
void open_process_curves_view(ProcessCurveContext& c, ProcessCurveDialogMemory& memory) {
  core::ProcessCurveSet& s = c.set;
  c.scene_content = -1;
  if (c.scene_active != -1) c.scene_active = 0;
  for (int id : {6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650}) kit::set_menu_enabled(id, false);
  kit::set_title("KALVEN(R) 3D - " + std::string(sysio::trim_right(c.data_file)));
  s.origin_point = 1;
  s.first_step = 1;
  s.automatic_range = 1;
  s.last_step = core::default_last_step;
  // The signed call mode applies only to the update on the next line. Resetting it to 0 afterwards
  // means later updates load in mode 0.
  s.call_mode = s.marker_index > 0 ? 1 : -1;
  update_process_curves(c);
  s.call_mode = 0;
  // Filled after the load, so the dialog shows the steps and ranges the load may have adjusted.
  update_process_curves_dialog(s, memory, process_curves_dialog_id, 1);
  dialog.show();
  c.view_mode = core::ViewMode::main_view;
  for (int id : {6465, 6467, 6468, 6469}) kit::set_menu_enabled(id, false);
  s.first_placement = 0;
}

// Direction 1 copies the set into the dialog; any other value reads the dialog into the set. A
// field that yields no value leaves the set's value as it was.
void update_process_curves_dialog(core::ProcessCurveSet& s, ProcessCurveDialogMemory& memory, int dialog_id,
                                  int direction) {
  if (dialog_id != process_curves_dialog_id) return;
  const kit::DialogRef& d = dialog;
  const bool to_dialog = direction == 1;
  if (to_dialog) {
    if (s.curve_kind != 14 && s.x_axis > 2) s.x_axis = 1;
    const auto items = axis_items(s.curve_kind == 14);
    d.put_list(1053, items, s.x_axis);
    d.put_choice(1054, s.curve_kind);
  } else {
    // The kind is read after x_axis, so on reading, an x_axis of 3 is not checked against the new
    // kind.
    s.x_axis = d.get_list(1053).value_or(s.x_axis);
    s.curve_kind = d.get_list(1054).value_or(s.curve_kind);
  }
  // Weld row and nugget, for the weld-file kinds.
  if (weld_kind(s.curve_kind)) {
    if (to_dialog) {
      d.set_field_state(6404, kit::fs_enabled);
      d.put_integer(6404, s.weld_row);
      d.set_field_state(6872, kit::fs_enabled);
      d.put_integer(6872, s.nugget);
    } else {
      s.weld_row = d.get_integer(6404).value_or(s.weld_row);
      // Clamped to 0..9, so 12 becomes 9 and is shown as "I".
      s.nugget = std::clamp(d.get_integer(6872).value_or(s.nugget), 0, 9);
    }
    // The name field is refreshed in both directions, so after reading it reflects the clamped
    // nugget.
    d.set_field_state(6873, kit::fs_enabled);
    d.put_string(6873, nugget_name(s.nugget));
  } else if (to_dialog) {
    for (int f : {6404, 6872}) {
      d.set_field_state(f, kit::fs_disabled);
      d.clear_field(f);
    }
    d.put_string(6873, "");
  }
  // Interface or object.
  if (indexed_kind(s.curve_kind)) {
    d.put_string(6403, s.curve_kind == 11 ? "Object:" : "Interface:");
    d.set_field_state(6405, kit::fs_enabled);
    // An empty field reads as 0, which falls through to the remembered value below. That value is
    // then written back so the field matches the set.
    if (!to_dialog) s.interface_or_object = d.get_integer(6405).value_or(0);
    if (s.interface_or_object < 1) {
      s.interface_or_object = memory.interface_or_object;
      if (!to_dialog) d.put_integer(6405, s.interface_or_object);
    }
    if (to_dialog) d.put_integer(6405, s.interface_or_object);
  } else {
    d.put_string(6403, "Object:");
    // Leaving an indexed kind saves a valid value in memory. For example, interface 4 under kind
    // 8, then kind 1, then kind 9 with an empty field, brings back 4.
    if (s.interface_or_object > 0) memory.interface_or_object = s.interface_or_object;
    d.set_field_state(6405, kit::fs_disabled);
    d.clear_field(6405);
  }
  // Tool.
  if (s.curve_kind >= 1 && s.curve_kind <= 3) {
    d.set_field_state(1045, kit::fs_enabled);
    if (!to_dialog) s.tool = d.get_integer(1045).value_or(0);
    if (s.tool < 1 || s.tool > 9) {
      s.tool = memory.tool;
      if (!to_dialog) d.put_integer(1045, s.tool);
    }
    if (to_dialog) d.put_integer(1045, s.tool);
  } else {
    if (s.tool >= 1 && s.tool <= 9) memory.tool = s.tool;
    d.set_field_state(1045, kit::fs_disabled);
    d.clear_field(1045);
  }
  // Ranges and switches.
  if (to_dialog) {
    d.put_check(1059, s.absolute_values);
    d.put_check(6228, s.automatic_range);
    d.put_integer(1042, s.first_step);
    d.put_integer(1044, s.last_step);
    d.put_real(6357, s.value_min);
    d.put_real(6358, s.value_max);
    // The min and max fields can be edited only while automatic range is off (not 1).
    const int state = s.automatic_range == 1 ? kit::fs_disabled : kit::fs_enabled;
    d.set_field_state(6357, state);
    d.set_field_state(6358, state);
  } else {
    s.absolute_values = d.get_check(1059).value_or(s.absolute_values);
    s.automatic_range = d.get_check(6228).value_or(s.automatic_range);
    s.first_step = d.get_integer(1042).value_or(s.first_step);
    s.last_step = d.get_integer(1044).value_or(s.last_step);
    // The dialog's reals are narrowed to float on the way into the set.
    s.value_min = static_cast<float>(d.get_real(6357).value_or(s.value_min));
    s.value_max = static_cast<float>(d.get_real(6358).value_or(s.value_max));
  }
}

}  // namespace curves
