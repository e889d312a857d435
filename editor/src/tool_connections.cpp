// The tool connections of weld-strength testing: the face search that creates or narrows one, and
// the operations of dialog 6112 that add, modify, select and remove connections.
//
// During a search a negative node number marks a node provisionally (taken for now, dropped unless
// the search confirms it); no negative number survives the search.

#include "editor/tool_connections.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/connections.hpp"
#include "core/object_table.hpp"
#include "editor/define_model.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "model_changes.hpp"

namespace editor {

namespace {

// Every field number below is a field of this dialog; each public operation selects the dialog
// before it reads or writes a field.
const kit::DialogRef d6112{strength_testing_dialog};

constexpr float pi_single = 3.1415925f;
constexpr float default_range = 45.0f;
constexpr float limit_slack = 1.0e-5f;
constexpr float symmetry_band = 0.001f;
constexpr float layer_depth = 0.5f;  // the outermost layer and the interval along the direction
constexpr float box_seed = 1.9f;     // every default interval holds -1.9 to 1.9
// The six box limits in record order: low and high of x, then of y, then of z, so limit_fields[i]
// shows record value i + 1.
constexpr int limit_fields[6] = {6450, 6451, 6452, 6453, 6454, 6455};
constexpr int range_field = 6449;
constexpr int velocity_fields[3] = {6456, 6457, 6458};
// All six are switched together by set_direction_buttons, and are disabled once max_connections
// connections exist.
constexpr int direction_buttons[6] = {6421, 6422, 6423, 6424, 6425, 6426};
// add_tool_connection refuses at this count or more, so connection numbers run from 1 to 9.
constexpr int max_connections = 9;

const char* const no_connection_found = "No suitable tool connection was found";
const char* const add_connection_title = "Add tool connection...";
const char* const modification_refused = "The modification will lead to a missing tool connection";
const char* const modify_connection_title = "Modify tool connection...";

using Vec = std::array<float, 3>;

// Coordinates are indexed as (component, node), with both counted from 1.
Vec node_at(const core::ModelMesh& m, std::int32_t v) {
  return {m.NodeCoordinates(1, v), m.NodeCoordinates(2, v), m.NodeCoordinates(3, v)};
}

// Every node has a number.
void ensure_node_codes(core::ConnectionTables& k, std::int32_t nodes) {
  // The table is grown only when it is missing or shorter than the node count, and always to at
  // least one entry; a longer table is left as it is.
  if (!k.node_codes.exists() || k.node_codes.extent() < std::max(nodes, 1))
    k.node_codes.resize({std::max(nodes, 1)}, 0);
}

// Gives 0 whenever the table is missing, holds fewer than ten values per connection, or the number
// lies outside 1 to count. A caller reading an absent record therefore sees a zero box, a zero
// direction and a zero range.
float record(const core::ConnectionTables& k, int value, std::int32_t connection) {
  return k.tool_connections.exists() && k.tool_connections.extent(1) >= 10 && connection >= 1 &&
                 connection <= k.tool_connections.count()
             ? k.tool_connections(value, connection)
             : 0.0f;
}

// The same test that record applies before it reads a value.
bool record_held(const core::ConnectionTables& k, std::int32_t connection) {
  return k.tool_connections.exists() && k.tool_connections.extent(1) >= 10 && connection >= 1 &&
         connection <= k.tool_connections.count();
}

bool velocity_held(const core::ConnectionTables& k, std::int32_t connection) {
  return k.tool_connection_velocities.exists() && k.tool_connection_velocities.extent(1) >= 3 && connection >= 1 &&
         connection <= k.tool_connection_velocities.count();
}

// An absent record shows zeros in all seven fields, through record.
void show_record(const core::ConnectionTables& k, std::int32_t a) {
  for (int i = 0; i < 6; ++i) d6112.put_real(limit_fields[i], record(k, i + 1, a));
  d6112.put_real(range_field, record(k, core::tool_connection_face_range, a));
}

void show_velocity(const core::ConnectionTables& k, std::int32_t a) {
  for (int i = 0; i < 3; ++i)
    d6112.put_real(velocity_fields[i], velocity_held(k, a) ? k.tool_connection_velocities(i + 1, a) : 0.0f);
}

// Switches the number field 6446, the block 6449 to 6460 (which holds the range, limit and
// velocity fields) and 6427 to one state.
void set_connection_fields(int state) {
  d6112.set_field_state(6446, state);
  for (int f = 6449; f <= 6460; ++f) d6112.set_field_state(f, state);
  d6112.set_field_state(6427, state);
}

void set_direction_buttons(std::int32_t count) {
  const int state = count >= max_connections ? kit::fs_disabled : kit::fs_enabled;
  for (int b : direction_buttons) d6112.set_field_state(b, state);
}

// The model view with the active connection marked and nothing else highlighted.
void redraw_connections(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  m.highlight_object_1 = m.highlight_object_2 = m.highlight_partner = 0;
  // The drawing marks the connection held in edited_tool_connection, so it is copied from the
  // active one before drawing.
  cx.state.edited_tool_connection = cx.case_data.connections.active_tool_connection;
  ViewSuppression s;
  s.objects = s.transparency = s.active_connection = s.tools = s.connected_tools = true;
  s.tool_connection = true;
  draw_model_view(cx, s, m.active_tool);
}

}  // namespace

// The sign of range is ignored and one degree is added. For example, range 45 gives cos 46° ≈
// 0.695, so a face passes when its unit normal lies within about 46° of the direction.
float tool_connection_threshold(float range) { return std::cos((std::fabs(range) + 1.0f) * pi_single / 180.0f); }

// Mode 1 adds connection count + 1 in the direction chosen by op; mode 2 narrows the active
// connection to its stored box, direction and range. Marked nodes are coded with the connection
// number in node_codes. The result is connection_search_done, connection_add_refused or
// connection_modify_refused.
int find_tool_connection_faces(int mode, int op, core::CaseData& c, const core::ModelMesh& m) {
  core::ConnectionTables& k = c.connections;
  const core::ObjectTable& o = c.objects;
  // Both counts are clamped to what the stored tables actually hold, so a count larger than its
  // table reads nothing out of range.
  const std::int32_t nodes =
      std::max(0, std::min(m.node_count, m.NodeCoordinates.exists() ? m.NodeCoordinates.extent(2) : 0));
  const std::int32_t elements =
      std::max(0, std::min({m.element_count, m.ElementObjectIds.exists() ? m.ElementObjectIds.extent() : 0,
                            m.ElementConnectivity.exists() ? m.ElementConnectivity.count() : 0}));
  ensure_node_codes(k, nodes);
  auto& code = k.node_codes;
  const std::int32_t active = k.active_tool_connection;
  // This refusal comes before any node code is touched.
  if (mode == 2 && !record_held(k, active)) return connection_modify_refused;

  core::BoundaryFaceList faces;
  if (elements > 0) core::extract_boundary_faces(m.ElementConnectivity, faces, elements);
  const int face_count = elements > 0 ? faces.face_count : 0;

  Vec d{0.0f, 0.0f, 0.0f};
  float range = default_range;
  if (mode == 1) {
    // The offset picks the axis as i / 2, with a positive sign for even i. For example, i = 3
    // gives the direction (0, -1, 0).
    const int i = op - op::add_tool_connection_right;  // 0 .. 5
    if (i < 0 || i > 5) return connection_add_refused;
    d[static_cast<std::size_t>(i / 2)] = i % 2 == 0 ? 1.0f : -1.0f;
  } else {
    for (int i = 0; i < 3; ++i) d[static_cast<std::size_t>(i)] = record(k, core::tool_connection_nx + i, active);
    range = record(k, core::tool_connection_face_range, active);
  }
  // The axis is the component of d with the largest magnitude, and a tie keeps the lower index.
  // For example, d = (0, -1, 0) gives axis 1 with positive false.
  int axis = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(d[static_cast<std::size_t>(i)]) > std::fabs(d[static_cast<std::size_t>(axis)])) axis = i;
  const bool positive = d[static_cast<std::size_t>(axis)] >= 0.0f;
  const float threshold = tool_connection_threshold(range);
  // The start lies beyond any coordinate on the losing side, so the first accepted face sets
  // extreme.
  float extreme = positive ? -1.0e9f : 1.0e9f;
  const std::int32_t number = mode == 1 ? k.tool_connection_count + 1 : active;

  // The active connection's nodes become provisional here. Those on a face that is found again are
  // recoded positive by the face loop; the others are dropped on success or restored on refusal.
  if (mode == 2)
    for (int v = 1; v <= nodes; ++v)
      if (code(v) == active) code(v) = -active;

  // A face of a non-electrode element whose four nodes lie in the mesh: its nodes and centre.
  auto face_of = [&](int f, std::array<std::int32_t, 4>& q, Vec& centre) {
    const std::int32_t e = faces.owners(f);
    // A face is rejected when its owner lies outside the elements read, or when the owner's object
    // lies outside the object table or is an electrode.
    if (e < 1 || e > elements) return false;
    const std::int32_t object = m.ElementObjectIds(e);
    if (object < 1 || object > o.case_object_count || !o.object_kind.exists() || object > o.object_kind.extent() ||
        o.object_kind(object) == core::object_kind_electrode)
      return false;
    centre = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 4; ++j) {
      q[static_cast<std::size_t>(j)] = faces.faces(j + 1, f);
      const std::int32_t v = q[static_cast<std::size_t>(j)];
      // A single node number out of range rejects the whole face, before its centre is completed.
      if (v < 1 || v > nodes) return false;
      const Vec p = node_at(m, v);
      for (int i = 0; i < 3; ++i) centre[static_cast<std::size_t>(i)] += p[static_cast<std::size_t>(i)];
    }
    for (float& x : centre) x /= 4.0f;
    return true;
  };

  int face_counter = 0, node_counter = 0;
  for (int f = 1; f <= face_count; ++f) {
    std::array<std::int32_t, 4> q{};
    Vec cen{};
    if (!face_of(f, q, cen)) continue;
    if (mode == 2) {
      // In mode 2 only faces whose centre lies inside the stored box on all three axes, widened by
      // limit_slack, take part. The negated test also rejects a NaN centre.
      bool inside = true;
      for (int i = 0; i < 3; ++i) {
        const float from = record(k, 2 * i + 1, active), to = record(k, 2 * i + 2, active);
        const float x = cen[static_cast<std::size_t>(i)];
        if (!(x >= from - limit_slack && x <= to + limit_slack)) inside = false;
      }
      if (!inside) continue;
    }
    const Vec p1 = node_at(m, q[0]), p2 = node_at(m, q[1]), p3 = node_at(m, q[2]), p4 = node_at(m, q[3]);
    const Vec a{p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    const Vec b{p4[0] - p2[0], p4[1] - p2[1], p4[2] - p2[2]};
    // The normal is the cross product of the two diagonals. For example, corners (0,0,0), (1,0,0),
    // (1,1,0), (0,1,0) give a = (1,1,0), b = (-1,1,0) and n = (0,0,2), which becomes (0,0,1).
    Vec n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // A near-zero normal is left unscaled instead of being divided by almost nothing.
    if (length > 1.0e-6f)
      for (float& x : n) x /= length;
    if (!(n[0] * d[0] + n[1] * d[1] + n[2] * d[2] > threshold)) continue;
    // A face whose centre lies below symmetry_band on the axis of an active symmetry plane is
    // skipped, and this includes negative coordinates.
    if ((o.symmetry_xy == 1 && cen[2] < symmetry_band) || (o.symmetry_yz == 1 && cen[0] < symmetry_band) ||
        (o.symmetry_zx == 1 && cen[1] < symmetry_band))
      continue;
    ++face_counter;
    // Only free or provisional nodes are taken, so nodes of other connections keep their number.
    // The face is still counted, and node_counter counts only nodes newly taken.
    for (std::int32_t v : q)
      if (code(v) <= 0) {
        code(v) = number;
        ++node_counter;
      }
    // In mode 1, extreme tracks the farthest face centre along the direction: the largest
    // coordinate for a positive sign and the smallest for a negative one.
    if (mode == 1) {
      const float x = cen[static_cast<std::size_t>(axis)];
      extreme = positive ? std::max(extreme, x) : std::min(extreme, x);
    }
  }

  // The outermost layer: faces of the new connection within 0.5 of the extreme along the direction.
  if (mode == 1 && node_counter >= 4 && face_counter > 0) {
    for (int v = 1; v <= nodes; ++v)
      if (code(v) == number) code(v) = -number;
    face_counter = node_counter = 0;
    for (int f = 1; f <= face_count; ++f) {
      std::array<std::int32_t, 4> q{};
      Vec cen{};
      if (!face_of(f, q, cen)) continue;
      if (!std::all_of(q.begin(), q.end(), [&](std::int32_t v) { return std::abs(code(v)) == number; })) continue;
      const float x = cen[static_cast<std::size_t>(axis)];
      if (positive ? !(x > extreme - layer_depth) : !(x < extreme + layer_depth)) continue;
      ++face_counter;
      for (std::int32_t v : q)
        if (code(v) == -number) {
          code(v) = number;
          ++node_counter;
        }
    }
  }

  // Success needs at least four newly coded nodes and one face. The remaining negative codes are
  // then cleared: in mode 1 these are nodes outside the outer layer, and in mode 2 they are old
  // nodes that were not found again.
  if (node_counter >= 4 && face_counter > 0) {
    for (int v = 1; v <= nodes; ++v)
      if (code(v) < 0) code(v) = 0;
    if (mode == 1) {
      // The count is raised and the tables resized before the new record is written into them.
      const std::int32_t old = k.tool_connection_count;
      k.tool_connection_count = number;
      core::resize_tool_connections(number, old, k);
      k.active_tool_connection = number;
      // low starts at 1.9 and high at -1.9, so low never exceeds 1.9 and high never falls below
      // -1.9. For example, mesh x from 5 to 50 gives the interval 1.4 to 50.5.
      Vec low{box_seed, box_seed, box_seed}, high{-box_seed, -box_seed, -box_seed};
      for (int v = 1; v <= nodes; ++v)
        for (int i = 0; i < 3; ++i) {
          low[static_cast<std::size_t>(i)] = std::min(low[static_cast<std::size_t>(i)], m.NodeCoordinates(i + 1, v));
          high[static_cast<std::size_t>(i)] = std::max(high[static_cast<std::size_t>(i)], m.NodeCoordinates(i + 1, v));
        }
      for (int i = 0; i < 3; ++i) {
        k.tool_connections(2 * i + 1, number) = low[static_cast<std::size_t>(i)] - layer_depth;
        k.tool_connections(2 * i + 2, number) = high[static_cast<std::size_t>(i)] + layer_depth;
      }
      // Along the direction axis, the interval is narrowed to the outer layer, extreme ± 0.5. A
      // later modify keeps only face centres inside this interval.
      k.tool_connections(2 * axis + 1, number) = extreme - layer_depth;
      k.tool_connections(2 * axis + 2, number) = extreme + layer_depth;
      k.tool_connections(core::tool_connection_face_range, number) = default_range;
      for (int i = 0; i < 3; ++i)
        k.tool_connections(core::tool_connection_nx + i, number) = d[static_cast<std::size_t>(i)];
    }
    return connection_search_done;
  }

  // A refused add clears both the provisional and the confirmed marks of the unused number. A
  // refused modify only turns provisional codes back into the active number, and
  // modify_tool_connection then restores its full saved copy.
  if (mode == 1) {
    for (int v = 1; v <= nodes; ++v)
      if (std::abs(code(v)) == number) code(v) = 0;
    return connection_add_refused;
  }
  for (int v = 1; v <= nodes; ++v)
    if (code(v) == -active) code(v) = active;
  return connection_modify_refused;
}

void select_tool_connection(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(strength_testing_dialog);
  // A missing entry keeps the active number, and a number outside 1 to max(count, 1) is ignored.
  const int typed = d6112.get_integer(6446).value_or(k.active_tool_connection);
  if (typed >= 1 && typed <= std::max(k.tool_connection_count, 1)) k.active_tool_connection = typed;
  show_record(k, k.active_tool_connection);
  show_velocity(k, k.active_tool_connection);
  redraw_connections(cx);
}

void remove_tool_connection(EditorContext& cx) {
  core::ConnectionTables& k = cx.case_data.connections;
  kit::select_dialog(strength_testing_dialog);
  const std::int32_t n = k.tool_connection_count, a = k.active_tool_connection;
  // Nothing changes unless the active number names an existing connection.
  if (n < 1 || a < 1 || a > n) return;
  const std::int32_t nodes = std::max(cx.state.mesh.node_count, 0);
  ensure_node_codes(k, nodes);
  // Node codes are renumbered to match the removal. The removed connection's nodes become free,
  // and higher numbers move down by one; for example, with n = 3 and a = 2, code 3 becomes 2.
  for (int v = 1; v <= nodes; ++v) {
    std::int32_t& code = k.node_codes(v);
    if (code == a)
      code = 0;
    else if (code > a)
      --code;
  }
  // Each per-connection table loses entry a, in the same way as the node codes.
  remove_numbered_entry(k.tool_connections, a, n, 0.0f);
  remove_numbered_entry(k.tool_connection_velocities, a, n, 0.0f);
  remove_numbered_entry(k.tool_connection_codes, a, n, 0);
  k.tool_connection_count = n - 1;
  // After the last connection is removed the fields are disabled and no resize is made.
  if (k.tool_connection_count == 0)
    set_connection_fields(kit::fs_disabled);
  else
    core::resize_tool_connections(k.tool_connection_count, n, k);
  // When the last-numbered connection is removed, the active number falls to the new count; when
  // none are left, it is 1.
  k.active_tool_connection = std::clamp(k.active_tool_connection, 1, std::max(k.tool_connection_count, 1));
  d6112.put_integer(6445, k.tool_connection_count);
  d6112.put_integer(6446, k.active_tool_connection);
  show_velocity(k, k.active_tool_connection);
  set_direction_buttons(k.tool_connection_count);
  // select_tool_connection reads back field 6446, which was just written, then refreshes the
  // fields and redraws.
  select_tool_connection(cx);
}

void add_tool_connection(EditorContext& cx, int op) {
  core::CaseData& c = cx.case_data;
  core::ConnectionTables& k = c.connections;
  kit::select_dialog(strength_testing_dialog);
  // The count is checked before the search, so a tenth connection is never attempted.
  if (k.tool_connection_count >= max_connections || k.tool_connection_count < 0) return;
  const int status = find_tool_connection_faces(1, op, c, cx.state.mesh);
  // The buttons are updated whether or not the search succeeds.
  set_direction_buttons(k.tool_connection_count);
  if (status != connection_search_done) {
    kit::message_box(kit::bb_ok, kit::bi_information, no_connection_found, add_connection_title);
    return;
  }
  redraw_connections(cx);
  d6112.put_integer(6445, k.tool_connection_count);
  d6112.put_integer(6446, k.active_tool_connection);
  show_record(k, k.active_tool_connection);
  // The first connection re-enables the fields that were disabled when the count fell to zero.
  if (k.active_tool_connection == 1) set_connection_fields(kit::fs_enabled);
}

void modify_tool_connection(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ConnectionTables& k = c.connections;
  kit::select_dialog(strength_testing_dialog);
  const std::int32_t a = k.active_tool_connection;
  // Returns without a change when there is no connection, the active number exceeds the count, or
  // the record is absent.
  if (k.tool_connection_count < 1 || a > k.tool_connection_count || !record_held(k, a)) return;
  // A refused change gives back the record and the node set exactly as they were.
  std::array<float, 7> kept{};
  // The first seven record values and a full copy of the node codes are saved, so a refusal can
  // put both back.
  for (int i = 1; i <= 7; ++i) kept[static_cast<std::size_t>(i - 1)] = k.tool_connections(i, a);
  ensure_node_codes(k, std::max(cx.state.mesh.node_count, 0));
  const core::OneBased<std::int32_t, 1> kept_nodes = k.node_codes;
  // An empty or unreadable field keeps the stored value; the direction is not edited here.
  for (int i = 0; i < 6; ++i)
    k.tool_connections(i + 1, a) =
        static_cast<float>(d6112.get_real(limit_fields[i]).value_or(k.tool_connections(i + 1, a)));
  k.tool_connections(core::tool_connection_face_range, a) =
      static_cast<float>(d6112.get_real(range_field).value_or(k.tool_connections(core::tool_connection_face_range, a)));
  const int status = find_tool_connection_faces(2, op::modify_tool_connection, c, cx.state.mesh);
  if (status == connection_search_done) {
    redraw_connections(cx);
    return;
  }
  // On refusal the record is restored, the fields show it again, and the node codes replace
  // whatever the search left.
  for (int i = 1; i <= 7; ++i) k.tool_connections(i, a) = kept[static_cast<std::size_t>(i - 1)];
  k.node_codes = kept_nodes;
  show_record(k, a);
  kit::message_box(kit::bb_ok, kit::bi_information, modification_refused, modify_connection_title);
}

void switch_strength_testing(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  kit::select_dialog(strength_testing_dialog);
  // An unreadable check box keeps the current setting.
  c.include_strength_testing = d6112.get_check(6462).value_or(c.include_strength_testing);
  redraw_connections(cx);
}

}  // namespace editor
