// The existing connections of step 2 (welded nuggets and shunts as cylinders): the switch that
// shows their panel and first closes the gaps of the model, adding, changing, choosing and removing
// connections, and the transparencies of their drawing.

#include <algorithm>
#include <cmath>
#include <string>

#include "core/hex_jacobians.hpp"
#include "core/object_groups.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/existing_connections.hpp"
#include "editor/gap_closing.hpp"
#include "editor/surface_codes.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"

namespace editor {

namespace {

// Handle to the define-model dialog; each public handler below calls
// kit::select_dialog(define_model_dialog) before it reads or writes fields through it.
const kit::DialogRef d111{define_model_dialog};
// The nine value fields of the active connection, in row order: value_fields[i] maps to row i+1 of
// that connection's column in existing_connections. For example, 6604 is row 9.
constexpr int value_fields[9] = {6588, 6589, 6590, 6591, 6592, 6593, 6594, 6595, 6604};

// Enables or disables the chooser 6575, the nine value fields and 6573 together. add_connection
// enables them when the first connection appears; remove_connection disables them when none
// remain.
void set_panel_state(int state) {
  d111.set_field_state(6575, state);
  for (int f : value_fields) d111.set_field_state(f, state);
  d111.set_field_state(6573, state);
}

// Writes the count and the active index, then the type radio and nine values only if column a
// exists. A type that is neither nugget nor shunt sets no radio.
void show_active_connection(const core::ConnectionTables& k) {
  d111.put_integer(6574, k.existing_connection_count);
  d111.put_integer(6575, k.active_existing_connection);
  const int a = k.active_existing_connection;
  if (k.existing_connection_type.exists() && a >= 1 && a <= k.existing_connection_type.extent()) {
    if (k.existing_connection_type(a) == core::connection_welded_nugget) d111.put_radio(6627);
    if (k.existing_connection_type(a) == core::connection_shunt) d111.put_radio(6628);
  }
  if (k.existing_connections.exists() && a >= 1 && a <= k.existing_connections.count())
    for (int i = 0; i < 9; ++i) d111.put_real(value_fields[i], k.existing_connections(i + 1, a));
}

// Redraws step 2 with the tools and connected tools suppressed; every handler below ends with this
// redraw.
void draw_step_2(EditorContext& cx) {
  kit::select_dialog(define_model_dialog);
  set_highlighted_objects(cx);
  ViewSuppression s;
  s.tools = s.connected_tools = true;
  draw_model_view(cx, s, cx.state.mesh.active_tool);
}

// Resets both tables to a single welded-nugget column with fixed defaults. When the last
// connection is removed, the tables still hold one column while the count is 0.
void one_default_connection(core::ConnectionTables& k) {
  k.existing_connection_type = core::OneBased<std::int32_t, 1>(1);
  k.existing_connection_type(1) = core::connection_welded_nugget;
  k.existing_connections = core::OneBased<float, 2>(9, 1);
  const float defaults[9] = {0, 0, 1, 0, 0, 0, 6.0f, 1.0f, 20.0f};
  for (int i = 1; i <= 9; ++i) k.existing_connections(i, 1) = defaults[i - 1];
}

// Elements with a moved node whose corners were all positive and no longer are.
bool inverted_by_move(const core::ModelMesh& m, const core::OneBased<float, 2>& before) {
  for (std::int32_t e = 1; e <= m.element_count; ++e) {
    bool moved = false;
    for (int j = 1; j <= 8 && !moved; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      // A node index outside 1..node_count stops the whole check with false, so no inversion is
      // reported for any element.
      if (v < 1 || v > m.node_count) return false;
      for (int i = 1; i <= 3; ++i) moved = moved || m.NodeCoordinates(i, v) != before(i, v);
    }
    // An element with no moved node keeps its corner Jacobians, so it cannot have been inverted by
    // the move.
    if (!moved) continue;
    // Only an inversion caused by the move counts: an element that was already non-positive before
    // is not reported.
    if (core::min_hex_corner_jacobian(core::hex_points(m.ElementConnectivity, before, e)) > 0.0 &&
        core::min_hex_corner_jacobian(core::hex_points(m.ElementConnectivity, m.NodeCoordinates, e)) <= 0.0)
      return true;
  }
  return false;
}

// Progress callback handed to close_object_gaps; it writes the percentage to field 6626 of the
// gaps dialog.
void show_gap_progress(int percent) { kit::DialogRef{gaps_dialog}.put_progress(6626, percent); }

}  // namespace

// Brings surface codes up to date if the model changed, renumbers object groups and copies the six
// mesh tables that the closing may change. It then runs close_object_gaps under the progress
// dialog. The result stands only if the closing reports done and no element was inverted by the
// move; otherwise all six tables are restored and false is returned. model_changed is left for the
// caller to set.
bool close_gaps_or_keep_model(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  if (c.model_changed == 1) recompute_surface_codes(m, o);
  const std::int32_t objects = o.case_object_count;
  // The groups table holds one more entry than there are objects.
  o.object_groups = core::OneBased<std::int32_t, 1>(objects + 1);
  core::number_object_groups(objects, o.interface_objects, o.object_kind, o.join_partner, o.object_groups,
                             o.coating_parent);
  // What the closing may change, kept to put back when it cannot finish.
  const core::OneBased<float, 2> coordinates = m.NodeCoordinates;
  const core::OneBased<float, 1> codes = m.node_symmetry_codes;
  const core::OneBased<std::int32_t, 1> list = m.surface_node_list;
  const core::OneBased<float, 3> tool_points = m.tool_surface_nodes;
  const core::OneBased<float, 3> boxes = m.ObjectBoxes;
  const core::OneBased<float, 2> centroids = m.ObjectCentroids;

  const kit::DialogRef progress{gaps_dialog};
  kit::select_dialog(gaps_dialog);
  progress.show();
  const bool done = close_object_gaps(m, o, c.tool_count, o.object_groups, &show_gap_progress);
  progress.hide();
  // Re-selects the define-model dialog so that later field access does not go to the progress
  // dialog.
  kit::select_dialog(define_model_dialog);
  if (done && !inverted_by_move(m, coordinates)) return true;
  m.NodeCoordinates = coordinates;
  m.node_symmetry_codes = codes;
  m.surface_node_list = list;
  m.tool_surface_nodes = tool_points;
  m.ObjectBoxes = boxes;
  m.ObjectCentroids = centroids;
  return false;
}

// Picks the centre z for a new connection. Kinds are tried in order: interface, coating, then
// workpiece. The first kind with a centroid z outside every existing band wins, taking its lowest
// such z. Example: one connection with centre z 2 and height 4 gives the band (0,4); a workpiece
// centroid at z 5 gives h = 5. If every centroid lies inside a band, h = top 4 + 1.5 = 5.5.
void add_cylindrical_connection(core::ConnectionTables& k, const core::ObjectTable& o,
                                const core::OneBased<float, 2>& centroids) {
  // A negative count is treated as no connections.
  const std::int32_t count = std::max(k.existing_connection_count, 0);
  float h = 999.0f;
  bool found = false;
  const std::int32_t objects = o.case_object_count;
  auto outside_every_band = [&](float z) {
    for (std::int32_t j = 1; j <= count && j <= k.existing_connections.count(); ++j) {
      const float centre = k.existing_connections(core::existing_centre_x + 2, j);
      const float half = k.existing_connections(core::existing_height, j) / 2.0f;
      // The band is open, so a centroid exactly on its edge counts as outside.
      if (z > centre - half && z < centre + half) return false;
    }
    return true;
  };
  for (std::int32_t kind : {core::object_kind_interface, core::object_kind_coating, core::object_kind_workpiece}) {
    for (std::int32_t i = 1; i <= objects && i <= o.object_kind.count() && i <= centroids.count(); ++i) {
      if (o.object_kind(i) != kind) continue;
      const float z = centroids(3, i);
      if (!outside_every_band(z)) continue;
      found = true;
      if (z < h) h = z;
    }
    if (found) break;
  }
  if (!found) {
    if (count == 0) {
      // With no connections and no usable centroid, the first connection is centred at z = 0.
      h = 0.0f;
    } else {
      // Starts below any float top so that the first band always replaces it.
      float top = -3.4e38f;
      for (std::int32_t j = 1; j <= count && j <= k.existing_connections.count(); ++j)
        top = std::max(top, k.existing_connections(core::existing_centre_x + 2, j) +
                                k.existing_connections(core::existing_height, j) / 2.0f);
      h = top + 1.5f;
    }
  }
  // The new connection becomes the active one; only its x and y centre (set to 0) and its z centre
  // are filled in here.
  k.existing_connection_count = count + 1;
  k.active_existing_connection = count + 1;
  core::resize_existing_connections(count + 1, count, k);
  k.existing_connections(core::existing_centre_x, count + 1) = 0.0f;
  k.existing_connections(core::existing_centre_x + 1, count + 1) = 0.0f;
  k.existing_connections(core::existing_centre_x + 2, count + 1) = h;
}

// Reads check 6570 and keeps the old value if it cannot be read. Gaps are offered for closing only
// when the box turns on and they have not been closed yet. A refusal or a failed closing turns the
// box off again. The panel is widened to 376 while connections are included and narrowed to 232
// otherwise.
void include_connections_changed(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  kit::select_dialog(define_model_dialog);
  const std::int32_t was = c.include_existing_connections;
  c.include_existing_connections = d111.get_check(6570).value_or(was);
  if (was == 0 && c.include_existing_connections == 1 && cx.words.gaps_closed == 0) {
    if (ask_conflict(text::gaps_conflict, text::gaps_question, text::gaps_title)) {
      if (close_gaps_or_keep_model(cx)) {
        cx.words.gaps_closed = 1;
        // model_changed is set so that the closed geometry is treated as a changed model.
        c.model_changed = 1;
      } else {
        kit::message_box(kit::bb_ok, kit::bi_exclamation, text::gaps_not_closed, text::gaps_title);
        c.include_existing_connections = 0;
        d111.put_check(6570, 0);
      }
    } else {
      c.include_existing_connections = 0;
      d111.put_check(6570, 0);
    }
  }
  kit::select_dialog(define_model_dialog);
  d111.set_width(c.include_existing_connections == 1 ? 376 : 232);
  draw_step_2(cx);
}

void add_connection(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(define_model_dialog);
  add_cylindrical_connection(k, cx.case_data.objects, cx.state.mesh.ObjectCentroids);
  show_active_connection(k);
  // An active index of 1 right after adding means the count was 0, so the panel was disabled until
  // now.
  if (k.active_existing_connection == 1) set_panel_state(kit::fs_enabled);
  draw_step_2(cx);
}

// Copies the type radio and the nine fields into the active column. A type other than 1 or 2 is
// ignored, and any field without a readable value leaves its entry unchanged.
void connection_values_changed(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(define_model_dialog);
  const int a = k.active_existing_connection;
  if (k.existing_connection_type.exists() && a >= 1 && a <= k.existing_connection_type.extent()) {
    const int type = d111.get_radio(6627).value_or(0);
    if (type == 1 || type == 2) k.existing_connection_type(a) = type;
  }
  if (k.existing_connections.exists() && a >= 1 && a <= k.existing_connections.count())
    for (int i = 0; i < 9; ++i) {
      const auto v = d111.get_real(value_fields[i]);
      if (v) k.existing_connections(i + 1, a) = static_cast<float>(*v);
    }
  draw_step_2(cx);
}

void connection_chosen(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(define_model_dialog);
  const int chosen = d111.get_integer(6575).value_or(k.active_existing_connection);
  // Example: with 3 connections, 7 becomes 3 and 0 becomes 1; with none, the index is held at 1.
  k.active_existing_connection = std::clamp(chosen, 1, std::max(k.existing_connection_count, 1));
  show_active_connection(k);
  draw_step_2(cx);
}

void transparencies_changed(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  kit::select_dialog(define_model_dialog);
  // An unreadable check leaves the current transparency unchanged.
  m.object_transparency = d111.get_check(6597).value_or(m.object_transparency);
  m.nugget_transparency = d111.get_check(6598).value_or(m.nugget_transparency);
  draw_step_2(cx);
}

// Shifts the columns after the active one one place left, clears the last column, lowers the count
// and clamps the active index. Example: with n=3 and a=2, column 3 moves to 2 and column 3 is
// cleared; count and active both become 2. If the tables hold fewer than n columns, nothing is
// removed but the panel is still refreshed.
void remove_connection(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(define_model_dialog);
  const std::int32_t n = k.existing_connection_count, a = k.active_existing_connection;
  if (n >= 1 && k.existing_connections.exists() && k.existing_connections.count() >= n &&
      k.existing_connection_type.exists() && k.existing_connection_type.extent() >= n) {
    // An active index below 1 removes the first connection.
    for (std::int32_t j = std::max(a, 1); j < n; ++j) {
      k.existing_connection_type(j) = k.existing_connection_type(j + 1);
      for (int i = 1; i <= 9; ++i) k.existing_connections(i, j) = k.existing_connections(i, j + 1);
    }
    k.existing_connection_type(n) = core::connection_welded_nugget;
    for (int i = 1; i <= 9; ++i) k.existing_connections(i, n) = 0.0f;
    k.existing_connection_count = n - 1;
    if (k.active_existing_connection > k.existing_connection_count)
      k.active_existing_connection = k.existing_connection_count;
    if (k.active_existing_connection < 1) k.active_existing_connection = 1;
    // When no connection remains, the tables are reset to one default column instead of being
    // shrunk to zero.
    if (k.existing_connection_count >= 1)
      core::resize_existing_connections(n - 1, n, k);
    else
      one_default_connection(k);
  }
  show_active_connection(k);
  // Mirrors the enabling in add_connection: with no connections left, the panel is disabled.
  if (k.existing_connection_count == 0) set_panel_state(kit::fs_disabled);
  draw_step_2(cx);
}

}  // namespace editor
