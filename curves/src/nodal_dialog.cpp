// Dialog 1665 "Nodal result curves": opening, node selection, the gathering, axis and quantity, the value
// and step ranges, the marker and "Show result".
#include "curves/nodal_dialog.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "results/result_step_read.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"
#include "view/picking.hpp"

namespace curves {

namespace {

constexpr int progress_dialog = 102, progress_bar = 1078;
// Every helper below works on dialog 1665 through this one handle.
const kit::DialogRef dlg{nodal_dialog};

// The controls that act on a gathered curve.
constexpr int curve_controls[] = {6721, 6864, 6865, 6866, 6867, 6868, 6869, 6870, 6863, 6861, 6862, 6860, 6859, 6871};
// These are the controls that are disabled when the marker is hidden; they are a subset of
// curve_controls.
constexpr int marker_controls[] = {6866, 6867, 6868, 6869, 6870, 6871};

// Rounds to the nearest int and saturates at the int limits; NaN gives the int minimum.
int nearest(float v) {
  if (!(v > -2147483648.0f)) return std::numeric_limits<int>::min();
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

// Column and axis edits redraw only while the diagram, not the model, owns the view.
bool graph_on_show(const NodalDialogContext& ctx) { return ctx.view_mode == core::ViewMode::nodal_curve_diagram; }

kit::Target view_pane(const NodalDialogContext& ctx) {
  // When the window is not split, this is the default target.
  return ctx.panes[0] > 0 ? kit::Target{kit::Target::pane, ctx.panes[0], 0} : kit::Target{};
}

void disable_curve_controls() {
  for (int id : curve_controls) dlg.set_field_state(id, kit::fs_disabled);
}

// The model with the node marker: object 0 highlights none.
void show_model(NodalDialogContext& ctx, NodalCurveSet& set, int object) {
  kit::select_gl_target(view_pane(ctx));
  // draw_node_marker's return value is stored as the scene capacity.
  ctx.scene_capacity = draw_node_marker(object, ctx.step, set.identifier_radius, set.x, set.y, set.z);
  kit::set_lights(ctx.display.light_1, ctx.display.light_2);
  view::redraw_view(ctx.camera, ctx.display);
  ctx.view_mode = core::ViewMode::nodal_curve_model;
}

// Only the second button gives 2, which restricts picking and highlighting to the selected object.
// Anything else, including an unreadable radio, gives 1, meaning all objects.
int object_mode() { return dlg.get_radio(6359).value_or(1) == 2 ? 2 : 1; }

// The node at the selected entry becomes the identified node: its coordinates and the six fields.
void take_node(NodalDialogContext& ctx, NodalCurveSet& set) {
  const std::int32_t node = set.surface.node(set.selected_object, set.node_index);
  const auto& c = ctx.step.node_coords;
  // A node that is out of range or not covered by the coordinates leaves x, y and z as they were.
  // The cylindrical values and all six fields are still rewritten.
  if (node >= 1 && node <= ctx.step.node_count && c.exists() && node <= c.count()) {
    set.x = c(1, node);
    set.y = c(2, node);
    set.z = c(3, node);
  }
  to_cylindrical_coordinates(set.x, set.y, set.r, set.s);
  dlg.put_real(6368, set.x);
  dlg.put_real(6369, set.y);
  dlg.put_real(6370, set.z);
  dlg.put_real(6653, set.r);
  dlg.put_real(6654, set.s);
  // z is shared by both triples, so it fills 6370 and 6655 alike.
  dlg.put_real(6655, set.z);
}

// After a node selection that changed something: the model again, the toggle back to "Generate".
void after_selection(NodalDialogContext& ctx, NodalCurveSet& set) {
  // A new node or radius invalidates the gathered curve, so its controls are disabled until the
  // next "Generate".
  show_model(ctx, set, set.selected_object);
  dlg.put_string(6550, "Generate nodal result curve >>");
  ctx.curve_toggle = false;
  disable_curve_controls();
}

void enable_triples(int kind) {
  // Kind 2 enables the cylindrical triple (6653–6655) and disables the Cartesian one; any other
  // kind does the reverse.
  const int on = kind == 2 ? kit::fs_disabled : kit::fs_enabled, off = kind == 2 ? kit::fs_enabled : kit::fs_disabled;
  for (int id : {6368, 6369, 6370}) dlg.set_field_state(id, on);
  for (int id : {6653, 6654, 6655}) dlg.set_field_state(id, off);
}

void put_component_list(const NodalCurveSet& set) {
  const std::vector<std::string> items = nodal_component_items(set.group);
  // A group with no components gets an empty, disabled list with selection 0.
  dlg.put_list(6553, items, items.empty() ? 0 : set.component);
  dlg.set_field_state(6553, items.empty() ? kit::fs_disabled : kit::fs_enabled);
}

void draw_graph(NodalDialogContext& ctx, const NodalCurveSet& set, bool clear_first) {
  kit::select_target(view_pane(ctx));
  draw_nodal_curve_graph(set, clear_first);
}

void put_value_range(const NodalCurveSet& set) {
  dlg.put_real(6860, set.window[1]);
  dlg.put_real(6859, set.window[3]);
}

// x minimum for the lowest step L: 0 for step 1, else L on the step axis, else the time of L's point.
void x_minimum_for(NodalCurveSet& set, int low) {
  if (low == 1) {
    set.window[0] = 0;
  } else if (set.x_axis == 2) {
    set.window[0] = static_cast<float>(low);
  } else if (const int k = first_point_of_step(set, low); k > 0) {
    set.window[0] = set.history.times(k);
  }
}

// Unlike the minimum, there is no special case for step 1. A step with no point leaves window[2]
// as it was.
void x_maximum_for(NodalCurveSet& set, int high) {
  if (set.x_axis == 2) {
    set.window[2] = static_cast<float>(high);
  } else if (const int k = first_point_of_step(set, high); k > 0) {
    set.window[2] = set.history.times(k);
  }
}

void put_trackbar_range(const NodalCurveSet& set) {
  const int n = point_count(set);
  // The trackbar runs from the first point of step_low (point 1 when the low is below 2 or has no
  // point) to the first point of step_high (the last point when it has none).
  int first = set.step_low < 2 ? 1 : first_point_of_step(set, set.step_low);
  if (first == 0) first = 1;
  int last = first_point_of_step(set, set.step_high);
  if (last == 0) last = n;
  dlg.set_trackbar_range(6871, first, last);
  dlg.put_trackbar(6871, std::abs(set.marker_index));
}

// The y column of the group and component, the marker's value, the value range and the graph.
void new_y_column(NodalDialogContext& ctx, NodalCurveSet& set) {
  set_nodal_y_column(set);
  // The marker's value follows the new column only while there is a valid marker.
  if (set.marker_index > 0 && set.marker_index <= point_count(set)) set.marker_value = set.y_values(set.marker_index);
  recompute_nodal_value_range(set);
  put_value_range(set);
  draw_graph(ctx, set, true);
}

void open_dialog(NodalDialogContext& ctx, NodalCurveSet& set) {
  const std::string scan_case = case_for_scan(ctx.data_path);
  // Without a result step file there is nothing to gather, so the dialog is not opened.
  if (first_step_file_from_one(scan_case) < 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, nodal_no_data_text, "Nodal result curves...");
    return;
  }
  set.x = set.y = set.z = 0;
  set.absolute = 0;
  set.selected_object = 1;
  set.node_index = 1;
  set.identifier_radius = 0.15f;
  set.x_axis = 1;
  set.group = 4;
  set.component = 1;
  // A process marker of 0 gives −1, which place_nodal_marker reads as no marker; show_result adds
  // the 1 back.
  set.marker_index = ctx.process_marker - 1;
  set.step_low = set.step_high = 1;
  set.marker_hidden = 0;
  set.curve_shown = false;
  const core::ResultStepFields& st = ctx.step;
  // The per-object surface node table is built once per opening, from the current step's boundary
  // faces. Node entries and picks index into it.
  set.surface = build_object_surface_node_table(st.object_count, st.node_count, st.boundary_face_count,
                                                st.boundary_faces.storage(), st.face_owner.storage(),
                                                st.element_object.storage());

  dlg.put_radio(6359);
  dlg.set_field_state(6365, kit::fs_disabled);
  dlg.set_field_state(6651, kit::fs_enabled);
  dlg.set_field_state(6652, kit::fs_enabled);
  dlg.set_field_state(6372, kit::fs_enabled);
  dlg.put_integer(6365, 1);
  dlg.put_real(6367, 0.15);
  // The coordinate kind lives in the context, so the last choice survives closing the dialog.
  dlg.put_radio(ctx.coordinate_kind == 2 ? 6652 : 6651);
  enable_triples(ctx.coordinate_kind == 2 ? 2 : 1);
  take_node(ctx, set);
  dlg.put_list(6376, std::vector<std::string>{"Time       ", "Step number"}, set.x_axis);
  dlg.put_list(6377, nodal_group_items(ctx.result_kind), nodal_entry_of_group(set.group, ctx.result_kind));
  dlg.put_check(6375, set.absolute);
  dlg.put_string(6550, "Generate nodal result curve >>");
  put_component_list(set);
  dlg.put_integer(6861, 1);
  dlg.put_integer(6862, 1);
  dlg.put_real(6859, 0);
  dlg.put_real(6860, 0);
  dlg.put_string(6865, "Hide");
  dlg.put_check(6863, 1);
  disable_curve_controls();

  dlg.show(15, 70);
  // The dialog opens on the model with no object highlighted, regardless of the selected object.
  show_model(ctx, set, 0);
}

void select_object(NodalDialogContext& ctx, NodalCurveSet& set) {
  // The object count is at least 1, so a step with no objects still clamps to 1.
  const int count = std::max(ctx.step.object_count, 1);
  int v = dlg.get_integer(6365).value_or(set.selected_object);
  if (v == set.selected_object) return;
  // An out-of-range entry is clamped and written back to the field. It counts as a change only if
  // the clamped value differs.
  if (v > count || v < 1) {
    v = std::clamp(v, 1, count);
    dlg.put_integer(6365, v);
    if (v == set.selected_object) return;
  }
  set.selected_object = v;
  set.node_index = 1;
  take_node(ctx, set);
  after_selection(ctx, set);
}

void identifier_radius(NodalDialogContext& ctx, NodalCurveSet& set) {
  const double v = dlg.get_real(6367).value_or(set.identifier_radius);
  // A radius that is not positive (NaN included), or that changes by 0.0005 or less, is ignored.
  if (!(v > 0) || std::fabs(static_cast<float>(v) - set.identifier_radius) <= 0.0005f) return;
  set.identifier_radius = static_cast<float>(v);
  after_selection(ctx, set);
}

void search_nearest(NodalDialogContext& ctx, NodalCurveSet& set) {
  const float px = static_cast<float>(dlg.get_real(6368).value_or(set.x));
  const float py = static_cast<float>(dlg.get_real(6369).value_or(set.y));
  const float pz = static_cast<float>(dlg.get_real(6370).value_or(set.z));
  const auto d2 = [&](float x, float y, float z) {
    return (x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz);
  };
  // The search starts from the current node's distance and replaces it only when a node is
  // strictly closer, so ties keep the current node. Only nodes on the selected object's surface
  // are tried.
  int best = set.node_index;
  float best_d = d2(set.x, set.y, set.z);
  const auto& c = ctx.step.node_coords;
  const int n = set.surface.count(set.selected_object);
  for (int k = 1; k <= n; ++k) {
    const std::int32_t node = set.surface.node(set.selected_object, k);
    if (node < 1 || !c.exists() || node > c.count()) continue;
    const float d = d2(c(1, node), c(2, node), c(3, node));
    if (d < best_d) {
      best = k;
      best_d = d;
    }
  }
  set.node_index = best;
  // The selection is treated as changed even when the best node is still the current one.
  take_node(ctx, set);
  after_selection(ctx, set);
}

void object_mode_changed(NodalDialogContext& ctx, NodalCurveSet& set) {
  // In all-objects mode the node and coordinate fields are disabled and no object is highlighted.
  if (object_mode() == 1) {
    for (int id : {6365, 6651, 6652, 6368, 6369, 6370, 6653, 6654, 6655, 6372})
      dlg.set_field_state(id, kit::fs_disabled);
    show_model(ctx, set, 0);
  } else {
    for (int id : {6365, 6651, 6652, 6372}) dlg.set_field_state(id, kit::fs_enabled);
    enable_triples(dlg.get_radio(6651).value_or(1));
    show_model(ctx, set, set.selected_object);
  }
}

void pick(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int mode = object_mode();
  const core::ResultStepFields& st = ctx.step;
  view::PickMesh m;
  m.object_filter = mode == 1 ? 0 : set.selected_object;
  m.face_count = st.boundary_face_count;
  m.node_count = st.node_count;
  m.element_objects = st.element_object.storage();
  m.boundary_faces = st.boundary_faces.storage();
  m.face_elements = st.face_owner.storage();
  m.marker_radius = set.identifier_radius;
  m.node_coords = st.node_coords.storage();
  // A result of 0 means no node was found under the cursor.
  const int node = view::pick_node_at_cursor(m, ctx.camera, ctx.display, ctx.pick_radius, ctx.pick_state);
  if (node == 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     mode == 1 ? "No node was found" : "No node was found for the selected object", "Pick node");
    return;
  }
  if (mode == 1) {
    // The last object whose surface holds the node wins.
    for (int o = 1; o <= set.surface.object_count(); ++o) {
      if (const int e = set.surface.entry_of(o, node); e > 0) {
        set.selected_object = o;
        set.node_index = e;
      }
    }
    dlg.put_integer(6365, set.selected_object);
  } else if (const int e = set.surface.entry_of(set.selected_object, node); e > 0) {
    set.node_index = e;
  }
  take_node(ctx, set);
}

void x_axis_changed(NodalDialogContext& ctx, NodalCurveSet& set) {
  // The axis choice is stored even while the model is shown, and it takes effect at the next
  // gathering.
  set.x_axis = dlg.get_list(6376).value_or(set.x_axis) == 2 ? 2 : 1;
  if (!graph_on_show(ctx)) return;
  // The marker mode follows the axis only when there is a marker.
  if (set.marker_index > 0) set.marker_mode = set.x_axis;
  set_nodal_x_column(set);
  x_minimum_for(set, set.step_low);
  // The x maximum becomes the largest x of all points, not the value at step_high.
  float hi = -std::numeric_limits<float>::max();
  for (int k = 1; k <= point_count(set); ++k) hi = std::max(hi, set.x_values(k));
  set.window[2] = hi;
  draw_graph(ctx, set, true);
}

void group_changed(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int entry = dlg.get_list(6377).value_or(nodal_entry_of_group(set.group, ctx.result_kind));
  // The list entry is mapped to a group for this result kind and kept within groups 1–9. The
  // component is clamped to the new group's count.
  const int group = std::clamp(nodal_group_of_entry(entry, ctx.result_kind), 1, 9);
  if (group != set.group) {
    set.group = group;
    const int n = nodal_component_count(group);
    if (n > 0) set.component = std::clamp(set.component, 1, n);
    put_component_list(set);
  }
  // The y column is rebuilt even when the group did not change.
  if (graph_on_show(ctx)) new_y_column(ctx, set);
}

void component_changed(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = nodal_component_count(set.group);
  const int v = std::clamp(dlg.get_list(6553).value_or(set.component), 1, std::max(n, 1));
  if (v == set.component) return;
  set.component = v;
  if (graph_on_show(ctx)) new_y_column(ctx, set);
}

void absolute_changed(NodalDialogContext& ctx, NodalCurveSet& set) {
  set.absolute = dlg.get_check(6375).value_or(set.absolute) == 1 ? 1 : 0;
  if (!graph_on_show(ctx)) return;
  // Only the value range changes; y_of applies the absolute value when the graph reads the column.
  recompute_nodal_value_range(set);
  put_value_range(set);
  draw_graph(ctx, set, true);
}

void cartesian_typed(NodalCurveSet& set) {
  // The typed x and y only refresh the cylindrical fields. set.x, y and z keep the identified
  // node's coordinates.
  const float x = static_cast<float>(dlg.get_real(6368).value_or(set.x));
  const float y = static_cast<float>(dlg.get_real(6369).value_or(set.y));
  const double z = dlg.get_real(6370).value_or(set.z);
  to_cylindrical_coordinates(x, y, set.r, set.s);
  dlg.put_real(6653, set.r);
  dlg.put_real(6654, set.s);
  dlg.put_real(6655, z);
}

void cylindrical_typed(NodalCurveSet& set) {
  set.r = static_cast<float>(dlg.get_real(6653).value_or(set.r));
  set.s = static_cast<float>(dlg.get_real(6654).value_or(set.s));
  const double z = dlg.get_real(6655).value_or(set.z);
  float x = 0, y = 0;
  to_cartesian_coordinates(set.r, set.s, x, y);
  dlg.put_real(6368, x);
  dlg.put_real(6369, y);
  dlg.put_real(6370, z);
}

void step_range(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = point_count(set);
  if (n == 0) return;
  // The list holds one step number per point, in point order, for the snapping.
  std::vector<int> steps(std::size_t(n), 0);
  for (int k = 1; k <= n; ++k) steps[std::size_t(k - 1)] = point_step(set, k);
  StepRangeSnap r;
  r.low = dlg.get_integer(6862).value_or(set.step_low);
  r.high = dlg.get_integer(6861).value_or(set.step_high);
  r.accepted_low = set.accepted_low;
  r.accepted_high = set.accepted_high;
  snap_range_step(steps, r);
  set.step_low = r.low;
  set.step_high = r.high;
  set.accepted_low = r.accepted_low;
  set.accepted_high = r.accepted_high;
  // The marker follows a limit that passed it (only when there is one).
  const auto follow = [&](int limit) {
    if (set.marker_index <= 0) return;
    set.marker_step = static_cast<float>(limit);
    if (const int k = first_point_of_step(set, limit); k > 0) move_nodal_marker(set, k);
  };
  if (r.low_changed) {
    dlg.put_integer(6862, r.low);
    // A low raised past the marker moves the marker to the first point of the new low; a lowered
    // high does the same from above. marker_step is set even when that step has no point.
    if (r.low_raised && nearest(set.marker_step) < r.low) follow(r.low);
    x_minimum_for(set, r.low);
  }
  if (r.high_changed) {
    dlg.put_integer(6861, r.high);
    if (r.high_lowered && r.high < nearest(set.marker_step)) follow(r.high);
    x_maximum_for(set, r.high);
  }
  // The graph and trackbar are redrawn even when neither limit changed.
  draw_graph(ctx, set, true);
  put_trackbar_range(set);
}

void value_limit(NodalDialogContext& ctx, NodalCurveSet& set, bool lowest) {
  const int field = lowest ? 6860 : 6859;
  float& mine = set.window[lowest ? 1 : 3];
  const std::optional<double> v = dlg.get_real(field);
  // A limit that is unreadable, or would cross the other limit, is refused and the field shows the
  // old value again. For example, with window[3] at 100, typing 120 as the lowest is refused.
  const bool fits = v && (lowest ? *v <= set.window[3] : *v >= set.window[1]);
  if (!fits) {
    dlg.put_real(field, mine);
    return;
  }
  mine = static_cast<float>(*v);
  draw_graph(ctx, set, true);
}

void auto_range(NodalDialogContext& ctx, NodalCurveSet& set) {
  // Turning the check off only enables the fields; the range and the graph are left as they are.
  if (dlg.get_check(6863).value_or(1) == 0) {
    dlg.set_field_state(6859, kit::fs_enabled);
    dlg.set_field_state(6860, kit::fs_enabled);
    return;
  }
  dlg.set_field_state(6859, kit::fs_disabled);
  dlg.set_field_state(6860, kit::fs_disabled);
  recompute_nodal_value_range(set);
  put_value_range(set);
  draw_graph(ctx, set, true);
}

void marker_toggle(NodalDialogContext& ctx, NodalCurveSet& set) {
  // Hiding the marker disables its controls, including "Show result" and the trackbar.
  set.marker_hidden = set.marker_hidden == 1 ? 0 : 1;
  dlg.put_string(6865, set.marker_hidden == 1 ? "Show" : "Hide");
  for (int id : marker_controls) dlg.set_field_state(id, set.marker_hidden == 1 ? kit::fs_disabled : kit::fs_enabled);
  draw_graph(ctx, set, true);
}

void marker_to(NodalDialogContext& ctx, NodalCurveSet& set, int k, bool put_trackbar) {
  move_nodal_marker(set, k);
  if (put_trackbar) dlg.put_trackbar(6871, std::abs(set.marker_index));
  draw_graph(ctx, set, true);
}

void marker_back(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = point_count(set);
  if (set.marker_index <= 0 || n == 0) return;
  // The marker steps back one point. If that point lies below a raised low step, k becomes
  // max(marker_index, 2). For example, with the marker at 5, step_low 3 and point 4 at step 2, the
  // marker stays at 5.
  int k = std::max(set.marker_index - 1, 1);
  if (set.step_low > 1 && point_step(set, k) < set.step_low) k = std::max(set.marker_index, 2);
  marker_to(ctx, set, std::min(k, n), true);
}

void marker_on(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = point_count(set);
  if (set.marker_index <= 0 || n == 0) return;
  int k = std::min(set.marker_index + 1, n);
  // A step past step_high keeps the marker where it was; at the last point, min already keeps it
  // there.
  if (point_step(set, k) > set.step_high) k = k - 1;
  marker_to(ctx, set, std::max(k, 1), true);
}

void marker_at_trackbar(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = point_count(set);
  if (set.marker_index <= 0 || n == 0) return;
  // The trackbar is the source here, so marker_to is told not to write it back.
  const int k = std::clamp(dlg.get_trackbar(6871).value_or(set.marker_index), 1, n);
  marker_to(ctx, set, k, false);
}

void whole_range(NodalDialogContext& ctx, NodalCurveSet& set) {
  const int n = point_count(set);
  if (n == 0) return;
  // Only the shown range is reset; accepted_low and accepted_high keep their values for the next
  // snap.
  set.step_low = 1;
  set.step_high = point_step(set, n);
  dlg.put_integer(6861, set.step_high);
  dlg.put_integer(6862, set.step_low);
  set.window[0] = 0;
  x_maximum_for(set, set.step_high);
  draw_graph(ctx, set, true);
  dlg.set_trackbar_range(6871, 1, n);
  dlg.put_trackbar(6871, std::abs(set.marker_index));
}

void show_result(NodalDialogContext& ctx, NodalCurveSet& set) {
  // The dialog is hidden even when there is no marker, and then nothing is chosen.
  dlg.hide();
  if (set.marker_mode == 0 || set.marker_index <= 0) return;
  ctx.chosen_step = set.marker_step;
  const int m = nearest(set.marker_step);
  ctx.process_marker = m + 1;
  // The step number is written 7 wide, trimmed and placed between "_fem" and ".r3d" after the case
  // name. The main routine opens this path.
  ctx.result_path = case_for_open(ctx.data_path) + "_fem" + std::string(sysio::trim(sysio::i(m, 7))) + ".r3d";
}

void end_pick_mode(NodalDialogContext& ctx) {
  kit::set_cursor(0);
  ctx.pick_state = core::PickState::point_info;
  dlg.put_string(6261, "Pick node >>");
}

}  // namespace

void gather_nodal_curve(NodalDialogContext& ctx, NodalCurveSet& set) {
  // The bar repaints only when its value changes.
  const kit::DialogRef progress{progress_dialog};
  progress.show();
  int shown = -1;
  const auto bar = [&](int v) {
    if (v == shown) return;
    shown = v;
    progress.put_progress(progress_bar, v);
  };

  NodalGatherInput in;
  in.case_path = case_for_scan(ctx.data_path);
  // The node is identified in the current step file, or, when the open file is not a step file, in
  // the .r3d file of the chosen step.
  if (ctx.step.file_kind == core::result_file_step) {
    in.identifier_file = results::step_file_of(ctx.result_path);
  } else {
    in.identifier_file = step_file_name(case_for_open(ctx.data_path), nearest(ctx.chosen_step));
  }
  in.node = set.surface.node(set.selected_object, set.node_index);
  in.room_temperature = ctx.step.room_temperature;
  NodalHistory gathered;
  const NodalGatherResult result = gather_nodal_history(in, gathered, bar);

  // With no step files, the dialog closes and the curve, its history and the surface table are all
  // dropped.
  if (result.end == NodalGatherEnd::no_step_file) {
    progress.hide();
    kit::message_box(kit::bb_ok, kit::bi_exclamation, nodal_no_data_text, nodal_generate_title);
    dlg.hide();
    set.surface = {};
    set.history.step_numbers.release();
    set.history.times.release();
    set.history.point_count = 0;
    set.x_values.release();
    set.y_values.release();
    set.curve_shown = false;
  } else if (result.end == NodalGatherEnd::failed) {
    // The previous curve stays; its controls wait for a complete gathering.
    progress.hide();
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     std::string(results::damaged_file_text) + "\r\n" + result.failed_file, nodal_generate_title);
    disable_curve_controls();
    set.curve_shown = false;
  } else {
    // The new history replaces the old one only after a complete gathering.
    set.history = std::move(gathered);
    build_nodal_curve_column(set);
    dlg.put_integer(6862, set.step_low);
    dlg.put_integer(6861, set.step_high);
    put_value_range(set);
    progress.hide();

    // The panes are cleared here, which is why the graph is drawn without clearing.
    view::clear_drawing_panes(ctx.panes);
    place_nodal_marker(set, ctx.chosen_step);
    draw_graph(ctx, set, false);
    dlg.set_trackbar_range(6871, 1, point_count(set));
    dlg.put_trackbar(6871, std::abs(set.marker_index));
    ctx.view_mode = core::ViewMode::nodal_curve_diagram;
    for (int id : {6721, 6864, 6865, 6863, 6861, 6862}) dlg.set_field_state(id, kit::fs_enabled);
    const bool marker_on_show = set.marker_hidden == 0;
    // "Show result" (6869) is left out of this loop and enabled below on its own condition.
    for (int id : {6866, 6867, 6868, 6870, 6871})
      dlg.set_field_state(id, marker_on_show ? kit::fs_enabled : kit::fs_disabled);
    std::error_code ec;
    // "Show result" needs both a marker and its step's .r3d file. A filesystem error counts as
    // absent instead of throwing.
    const bool step_exists =
        set.marker_mode > 0 &&
        std::filesystem::exists(step_file_name(case_for_open(ctx.data_path), nearest(set.marker_step)), ec);
    dlg.set_field_state(6869, step_exists && marker_on_show ? kit::fs_enabled : kit::fs_disabled);
    const bool automatic = dlg.get_check(6863).value_or(1) == 1;
    for (int id : {6859, 6860}) dlg.set_field_state(id, automatic ? kit::fs_disabled : kit::fs_enabled);
    set.curve_shown = true;
  }
  // Pick mode ends in every outcome, with the cursor and field text reset.
  end_pick_mode(ctx);
}

void run_nodal_result_curves_dialog(NodalDialogContext& ctx, NodalCurveSet& set, int action) {
  // Each action number comes from one dialog control or command; unknown numbers do nothing.
  switch (action) {
    case 1:
      open_dialog(ctx, set);
      break;
    case 2:
      select_object(ctx, set);
      break;
    case 3:
      identifier_radius(ctx, set);
      break;
    case 4:
      search_nearest(ctx, set);
      break;
    case 5:
      // Closing the dialog also leaves pick mode.
      dlg.hide();
      kit::set_cursor(0);
      ctx.pick_state = core::PickState::point_info;
      break;
    case 6:
      gather_nodal_curve(ctx, set);
      break;
    case 7:
      // The model comes back with the highlight that matches the object mode, and the curve
      // controls wait for a new gathering.
      show_model(ctx, set, object_mode() == 1 ? 0 : set.selected_object);
      disable_curve_controls();
      break;
    case 8:
      draw_graph(ctx, set, true);
      ctx.view_mode = core::ViewMode::nodal_curve_diagram;
      break;
    case 9:
      x_axis_changed(ctx, set);
      break;
    case 10:
      group_changed(ctx, set);
      break;
    case 11:
      component_changed(ctx, set);
      break;
    case 12:
      absolute_changed(ctx, set);
      break;
    case 13:
      cartesian_typed(set);
      break;
    case 14:
      cylindrical_typed(set);
      break;
    case 15:
      // Only the second radio button selects cylindrical entry.
      ctx.coordinate_kind = dlg.get_radio(6651).value_or(1) == 2 ? 2 : 1;
      enable_triples(ctx.coordinate_kind);
      break;
    case 16:
      export_nodal_curve_csv(ctx, set);
      break;
    case 17:
      object_mode_changed(ctx, set);
      break;
    case 18:
      pick(ctx, set);
      break;
    case 19:
      step_range(ctx, set);
      break;
    case 20:
      value_limit(ctx, set, true);
      break;
    case 21:
      value_limit(ctx, set, false);
      break;
    case 22:
      auto_range(ctx, set);
      break;
    case 23:
      marker_toggle(ctx, set);
      break;
    case 24:
      marker_back(ctx, set);
      break;
    case 25:
      marker_on(ctx, set);
      break;
    case 26:
      marker_at_trackbar(ctx, set);
      break;
    case 27:
      whole_range(ctx, set);
      break;
    case 28:
      show_result(ctx, set);
      break;
    default:
      break;
  }
}

}  // namespace curves
