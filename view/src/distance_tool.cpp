// The node distance tool and its dialog.
#include "view/distance_tool.hpp"

#include <array>
#include <cmath>
#include <cstddef>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/window.hpp"

namespace view {

namespace {

// The program's single-precision pi, as its angles were always computed.
constexpr float pi = 3.1415925f;
// Both coordinates within this distance of zero count as on the axis in cylinder_angle, which then
// returns a fixed 0, 90 or 270.
constexpr float axis_tolerance = 1e-4f;
constexpr float opening_radius = 0.15f;

// Dialog position shared by the program's modeless dialogs.
constexpr int dialog_x = 15, dialog_y = 70;

// Field whose value read_radius copies into the contact point radius.
constexpr int radius_field = 6846;
// Per node: the six value fields (x, y, z, r, s, z) and their "-" placeholders.
constexpr int node_values[2] = {6830, 6836};
constexpr int node_placeholders[2] = {6814, 6820};
constexpr int distance_values = 6842, distance_placeholders = 6826;

// Node numbers are one-based and zero means none picked; coordinates are stored flat, three floats
// per node, so 30 floats make nodes 1 to 10 known.
bool node_known(const DistanceTool& t, int node) {
  return node >= 1 && static_cast<std::size_t>(node) <= t.node_coords.size() / 3;
}

// Precondition: node_known holds, since the index is not checked here.
std::array<float, 3> position(const DistanceTool& t, int node) {
  const float* x = &t.node_coords[3 * static_cast<std::size_t>(node - 1)];
  return {x[0], x[1], x[2]};
}

// Shown, a group's values are read-only and its "-" placeholders hidden; not shown, the reverse.
void show_group(const kit::DialogRef& d, int values, int placeholders, int count, bool shown) {
  for (int i = 0; i < count; ++i) {
    d.set_field_state(values + i, shown ? kit::fs_read_only : kit::fs_hidden);
    d.set_field_state(placeholders + i, shown ? kit::fs_hidden : kit::fs_enabled);
  }
}

// Each node's group is filled only when that node is known; the distance group needs both and
// holds the absolute per-axis differences and their Euclidean length.
void update_dialog(const DistanceTool& t) {
  const kit::DialogRef d{distance_dialog};
  const int nodes[2] = {t.words.distance_node_1, t.words.distance_node_2};
  for (int k = 0; k < 2; ++k) {
    const bool set = node_known(t, nodes[k]);
    show_group(d, node_values[k], node_placeholders[k], 6, set);
    if (!set) continue;
    const auto p = position(t, nodes[k]);
    const int f = node_values[k];
    d.put_real(f, p[0]);
    d.put_real(f + 1, p[1]);
    d.put_real(f + 2, p[2]);
    d.put_real(f + 3, std::sqrt(p[0] * p[0] + p[1] * p[1]));
    d.put_real(f + 4, cylinder_angle(p[0], p[1]));
    d.put_real(f + 5, p[2]);
  }
  const bool both = node_known(t, nodes[0]) && node_known(t, nodes[1]);
  show_group(d, distance_values, distance_placeholders, 4, both);
  if (both) {
    const auto a = position(t, nodes[0]), b = position(t, nodes[1]);
    const float dx = std::abs(b[0] - a[0]), dy = std::abs(b[1] - a[1]), dz = std::abs(b[2] - a[2]);
    d.put_real(distance_values, dx);
    d.put_real(distance_values + 1, dy);
    d.put_real(distance_values + 2, dz);
    d.put_real(distance_values + 3, std::sqrt(dx * dx + dy * dy + dz * dz));
  }
  d.show(dialog_x, dialog_y);
}

// An empty or unreadable field leaves the current radius as it was.
void read_radius(DistanceTool& t) {
  if (const auto r = kit::DialogRef{distance_dialog}.get_real(radius_field))
    t.display.contact_point_radius = static_cast<float>(*r);
}

// Picks on a copy of the mesh, so the filter and marker radius set here do not reach the tool's
// own mesh. The first pick fills node 1; each later pick overwrites node 2.
void pick(DistanceTool& t) {
  PickMesh m = t.mesh;
  m.object_filter = 0;
  m.marker_radius = t.display.contact_point_radius;
  const int node = pick_node_at_cursor(m, t.camera, t.display, t.pick_radius, t.pick_state);
  if (node == 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "No node was found", "Pick node");
    return;
  }
  if (t.words.distance_node_1 == 0)
    t.words.distance_node_1 = node;
  else
    t.words.distance_node_2 = node;
}

}  // namespace

// Returns degrees in [0, 360): for x = -1, y = 1 the arctangent gives -45, plus 180 makes 135; for
// x = 1, y = -1 it gives -45, plus 360 makes 315.
float cylinder_angle(float x, float y) {
  if (std::abs(x) < axis_tolerance) {
    if (y < -axis_tolerance) return 270.0f;
    if (y > axis_tolerance) return 90.0f;
    return 0.0f;
  }
  const float a = std::atan(y / x) * 180.0f / pi;
  if (x <= -axis_tolerance) return a + 180.0f;
  return y >= 0.0f ? a : a + 360.0f;
}

// Actions: 1 opens, 2 closes, 3 clears both nodes, 4 picks a node, 5 reads the radius only; other
// values do nothing.
void run_node_distance_dialog(DistanceTool& t, int action) {
  switch (action) {
    case 1:
      t.words.distance_node_1 = t.words.distance_node_2 = 0;
      // Saves the display settings that case 2 restores on close.
      t.words.distance_saved_contact_points_shown = t.display.contact_points_shown;
      t.words.distance_saved_contact_point_radius = t.display.contact_point_radius;
      t.display.contact_point_radius = opening_radius;
      kit::set_cursor(kit::cursor_up_arrow);
      t.pick_state = core::PickState::distance_node;
      update_dialog(t);
      break;
    case 2:
      kit::DialogRef{distance_dialog}.hide();
      t.display.contact_points_shown = t.words.distance_saved_contact_points_shown;
      t.display.contact_point_radius = t.words.distance_saved_contact_point_radius;
      kit::set_cursor(kit::cursor_arrow);
      t.pick_state = core::PickState::point_info;
      t.words.distance_node_1 = t.words.distance_node_2 = 0;
      break;
    case 3:
      t.words.distance_node_1 = t.words.distance_node_2 = 0;
      update_dialog(t);
      break;
    case 4:
      // The radius is read before picking, so the pick uses the radius in the field.
      read_radius(t);
      pick(t);
      update_dialog(t);
      break;
    case 5:
      read_radius(t);
      break;
    default:
      break;
  }
}

}  // namespace view
