// Moving and rotating the active object with every object that hangs on it (its layers, the base
// object they lie on and the objects joined to that base), the three buttons that put the object's
// lowest x, y or z onto the coordinate plane, and the moves of the active tool's plate.
//
// Rotations are done in single precision through the polar angle of each coordinate pair, as the
// stored models were made: z first, then y, then x, and the translation last, so "Move -" undoes
// "Move +" only when at most one angle is used.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/object_boxes.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/object_edits.hpp"
#include "editor/layer_operations.hpp"
#include "editor_texts.hpp"

namespace editor {

namespace {

constexpr float pi = 3.1415927f;

bool inside(std::int32_t v, std::int32_t n) { return v >= 1 && v <= n; }

std::int32_t link(const core::ObjectTable& o, int field, std::int32_t v) {
  return o.layer_links.exists() && v <= o.layer_links.count() ? o.layer_links(field, v) : 0;
}

std::int32_t partner(const core::ObjectTable& o, std::int32_t v) {
  return o.join_partner.exists() && v <= o.join_partner.extent() ? o.join_partner(v) : 0;
}

bool solid(const core::ObjectTable& o, std::int32_t v) {
  if (!o.object_kind.exists() || v > o.object_kind.extent()) return false;
  return o.object_kind(v) == core::object_kind_electrode || o.object_kind(v) == core::object_kind_workpiece;
}

// Flags the objects of both layer chains of `from`; returns the last electrode or workpiece met,
// or 0. Each chain ends at an object it has already met.
std::int32_t flag_layer_chains(const core::ObjectTable& o, std::int32_t from, std::vector<char>& flags) {
  const std::int32_t n = o.case_object_count;
  std::int32_t last_solid = 0;
  for (int field : {core::layer_link_below, core::layer_link_above}) {
    std::vector<char> seen(static_cast<std::size_t>(n) + 1, 0);
    seen[static_cast<std::size_t>(from)] = 1;
    for (std::int32_t v = link(o, field, from); inside(v, n) && !seen[static_cast<std::size_t>(v)];
         v = link(o, field, v)) {
      seen[static_cast<std::size_t>(v)] = 1;
      flags[static_cast<std::size_t>(v)] = 1;
      if (solid(o, v)) last_solid = v;
    }
  }
  return last_solid;
}

float& coordinate(core::ModelMesh& m, int axis, int node) { return m.NodeCoordinates(axis, node); }

// The nodes of the elements of the flagged objects.
std::vector<char> flag_nodes(const core::ModelMesh& m, const std::vector<char>& objects) {
  const int nodes = std::min(m.node_count, m.NodeCoordinates.extent(2));
  std::vector<char> node_flag(static_cast<std::size_t>(nodes) + 1, 0);
  const int n = static_cast<int>(objects.size()) - 1;
  for (int e = 1; e <= m.element_count; ++e) {
    const std::int32_t object = m.ElementObjectIds(e);
    if (!inside(object, n) || !objects[static_cast<std::size_t>(object)]) continue;
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      if (inside(v, nodes)) node_flag[static_cast<std::size_t>(v)] = 1;
    }
  }
  return node_flag;
}

// Rotation about z acts on (x, y), about y on (z, x), about x on (y, z).
constexpr int rotation_pairs[3][2] = {{1, 2}, {3, 1}, {2, 3}};

// Where one point ends after the three rotations and the translation of a move by `step` (the six
// placement values) with sign s: the same operations, in the same order, as the move itself.
std::array<float, 3> moved_point(std::array<float, 3> p, const std::array<float, 6>& step, float s) {
  for (int r = 0; r < 3; ++r) {
    const float delta = step[std::size_t(3 + r)] * pi * s / 180.0f;
    rotate_pair(p[std::size_t(rotation_pairs[r][0] - 1)], p[std::size_t(rotation_pairs[r][1] - 1)], delta);
  }
  for (int i = 0; i < 3; ++i) p[std::size_t(i)] += s * step[std::size_t(i)];
  return p;
}

bool point_in_model_space(const std::array<float, 3>& p) {
  return core::in_model_space(p[0]) && core::in_model_space(p[1]) && core::in_model_space(p[2]);
}

// Whether every node and centroid of the flagged objects stays in the model space after the move.
bool group_move_fits(const core::ModelMesh& m, const std::vector<char>& objects, const std::array<float, 6>& step,
                     float s) {
  const std::vector<char> node_flag = flag_nodes(m, objects);
  for (std::size_t v = 1; v < node_flag.size(); ++v) {
    if (!node_flag[v]) continue;
    const int k = static_cast<int>(v);
    const std::array<float, 3> p{m.NodeCoordinates(1, k), m.NodeCoordinates(2, k), m.NodeCoordinates(3, k)};
    if (!point_in_model_space(moved_point(p, step, s))) return false;
  }
  const int n = static_cast<int>(objects.size()) - 1;
  if (m.ObjectCentroids.exists() && m.ObjectCentroids.count() >= n)
    for (int k = 1; k <= n; ++k)
      if (objects[static_cast<std::size_t>(k)]) {
        const std::array<float, 3> p{m.ObjectCentroids(1, k), m.ObjectCentroids(2, k), m.ObjectCentroids(3, k)};
        if (!point_in_model_space(moved_point(p, step, s))) return false;
      }
  return true;
}

// The three rotations and the translation of every flagged node (once) and flagged centroid.
void move_group(core::ModelMesh& m, const std::vector<char>& objects, float s) {
  const int nodes = std::min(m.node_count, m.NodeCoordinates.extent(2));
  const std::vector<char> node_flag = flag_nodes(m, objects);
  const int n = static_cast<int>(objects.size()) - 1;
  const bool centroids = m.ObjectCentroids.exists() && m.ObjectCentroids.count() >= n;
  for (int r = 0; r < 3; ++r) {
    const float delta = m.position_step(4 + r) * pi * s / 180.0f;
    const int a = rotation_pairs[r][0], b = rotation_pairs[r][1];
    for (int v = 1; v <= nodes; ++v)
      if (node_flag[static_cast<std::size_t>(v)]) rotate_pair(coordinate(m, a, v), coordinate(m, b, v), delta);
    if (centroids)
      for (int k = 1; k <= n; ++k)
        if (objects[static_cast<std::size_t>(k)]) rotate_pair(m.ObjectCentroids(a, k), m.ObjectCentroids(b, k), delta);
  }
  for (int i = 1; i <= 3; ++i) {
    const float d = s * m.position_step(i);
    for (int v = 1; v <= nodes; ++v)
      if (node_flag[static_cast<std::size_t>(v)]) coordinate(m, i, v) += d;
    if (centroids)
      for (int k = 1; k <= n; ++k)
        if (objects[static_cast<std::size_t>(k)]) m.ObjectCentroids(i, k) += d;
  }
}

// The boxes of the flagged objects, from their elements.
void recompute_boxes(core::ModelMesh& m, const std::vector<char>& objects) {
  const int n = static_cast<int>(objects.size()) - 1;
  if (!m.ObjectBoxes.exists() || m.ObjectBoxes.count() < n) return;
  for (int k = 1; k <= n; ++k)
    if (objects[static_cast<std::size_t>(k)])
      for (int i = 1; i <= 3; ++i) {
        m.ObjectBoxes(i, 1, k) = core::empty_box_minimum;
        m.ObjectBoxes(i, 2, k) = core::empty_box_maximum;
      }
  const int nodes = std::min(m.node_count, m.NodeCoordinates.extent(2));
  for (int e = 1; e <= m.element_count; ++e) {
    const std::int32_t k = m.ElementObjectIds(e);
    if (!inside(k, n) || !objects[static_cast<std::size_t>(k)]) continue;
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      if (!inside(v, nodes)) continue;
      for (int i = 1; i <= 3; ++i) {
        m.ObjectBoxes(i, 1, k) = std::min(m.ObjectBoxes(i, 1, k), m.NodeCoordinates(i, v));
        m.ObjectBoxes(i, 2, k) = std::max(m.ObjectBoxes(i, 2, k), m.NodeCoordinates(i, v));
      }
    }
  }
}

// Lowest coordinate `axis` over the nodes of the active object's elements, from 1e9.
float lowest(const core::ModelMesh& m, std::int32_t active, int axis) {
  float low = 1.0e9f;
  const int nodes = std::min(m.node_count, m.NodeCoordinates.extent(2));
  for (int e = 1; e <= m.element_count; ++e) {
    if (m.ElementObjectIds(e) != active) continue;
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      if (inside(v, nodes)) low = std::min(low, m.NodeCoordinates(axis, v));
    }
  }
  return low;
}

// --- the active tool's plate ---

float& point(core::ModelMesh& m, int t, int p, int i) { return m.tool_surface_nodes(t, p, i); }

void move_plate(core::ModelMesh& m, int t, float s) {
  const int points = std::min(m.tool_surface_node_counts(t), m.tool_surface_nodes.extent(2));
  constexpr int pairs[3][2] = {{1, 2}, {3, 1}, {2, 3}};
  for (int r = 0; r < 3; ++r) {
    const float delta = m.position_step(4 + r) * pi * s / 180.0f;
    for (int p = 1; p <= points; ++p) rotate_pair(point(m, t, p, pairs[r][0]), point(m, t, p, pairs[r][1]), delta);
  }
  for (int p = 1; p <= points; ++p)
    for (int i = 1; i <= 3; ++i) point(m, t, p, i) += s * m.position_step(i);
}

// The plate keeps its centre and directions; side 1-2 gets width 1, side 1-4 width 2.
void resize_plate(core::ModelMesh& m, int t) {
  if (m.tool_surface_nodes.extent(2) < 4 || !m.tool_widths.exists()) return;
  float e1[3], e2[3];
  for (int i = 1; i <= 3; ++i) {
    e1[i - 1] = point(m, t, 2, i) - point(m, t, 1, i);
    e2[i - 1] = point(m, t, 4, i) - point(m, t, 1, i);
  }
  const float l1 = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
  const float l2 = std::sqrt(e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2]);
  if (l1 > 0.0f)
    for (int i = 1; i <= 3; ++i) {
      const float u = e1[i - 1] / l1 * (m.tool_widths(1, t) - l1) / 2.0f;
      point(m, t, 1, i) -= u;
      point(m, t, 4, i) -= u;
      point(m, t, 2, i) += u;
      point(m, t, 3, i) += u;
    }
  if (l2 > 0.0f)
    for (int i = 1; i <= 3; ++i) {
      const float u = e2[i - 1] / l2 * (m.tool_widths(2, t) - l2) / 2.0f;
      point(m, t, 1, i) -= u;
      point(m, t, 2, i) -= u;
      point(m, t, 3, i) += u;
      point(m, t, 4, i) += u;
    }
}

// Triangles (1, 3, 2), (1, 4, 3) and (1, 2, 3), (1, 3, 4) alternate: the plate faces the other way.
void flip_plate(core::ModelMesh& m, int t) {
  if (m.tool_surface_facets.extent(2) < 2) return;
  auto& f = m.tool_surface_facets;
  if (f(t, 1, 2) == 3) {
    f(t, 1, 2) = 2;
    f(t, 1, 3) = 3;
    f(t, 2, 2) = 3;
    f(t, 2, 3) = 4;
  } else if (f(t, 1, 2) == 2) {
    f(t, 1, 2) = 3;
    f(t, 1, 3) = 2;
    f(t, 2, 2) = 4;
    f(t, 2, 3) = 3;
  }
}

}  // namespace

void rotate_pair(float& a, float& b, float delta) {
  const float q = a * a + b * b;
  const float r = q > 1.0e-6f ? std::sqrt(q) : 0.0f;
  float theta;
  if (r < 1.0e-6f)
    theta = 0.0f;
  else if (a > 1.0e-6f)
    theta = std::atan(b / a);
  else if (a < -1.0e-6f)
    theta = std::atan(b / a) + pi;
  else
    theta = b >= 0.0f ? 1.5707964f : 4.712389f;
  a = r * std::cos(theta + delta);
  b = r * std::sin(theta + delta);
}

std::vector<char> moved_group(const core::ObjectTable& o, std::int32_t active) {
  const std::int32_t n = o.case_object_count;
  std::vector<char> flags(static_cast<std::size_t>(std::max(n, 0)) + 1, 0);
  if (!inside(active, n)) return flags;
  flags[static_cast<std::size_t>(active)] = 1;
  std::int32_t base = flag_layer_chains(o, active, flags);
  if (base == 0) base = active;
  flags[static_cast<std::size_t>(base)] = 1;

  // The join chains, forward along the partners and backward to the lowest object naming the
  // current one; both end at an object already met, so a ring of joins ends too.
  std::vector<char> joined(static_cast<std::size_t>(n) + 1, 0);
  joined[static_cast<std::size_t>(base)] = 1;
  for (std::int32_t v = partner(o, base); inside(v, n) && !joined[static_cast<std::size_t>(v)]; v = partner(o, v)) {
    joined[static_cast<std::size_t>(v)] = 1;
    flags[static_cast<std::size_t>(v)] = 1;
    flag_layer_chains(o, v, flags);
  }
  for (std::int32_t current = base;;) {
    std::int32_t next = 0;
    for (int i = 1; i <= n && next == 0; ++i)
      if (partner(o, i) == current) next = i;
    if (next == 0 || joined[static_cast<std::size_t>(next)]) break;
    joined[static_cast<std::size_t>(next)] = 1;
    flags[static_cast<std::size_t>(next)] = 1;
    flag_layer_chains(o, next, flags);
    current = next;
  }
  return flags;
}

int transform_active_object(EditorContext& cx, int mode) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t a = m.active_object, n = c.objects.case_object_count;
  if (mode >= 11 && mode <= 13) {
    if (!inside(a, n)) return mode;
    const int axis = mode - 10;
    const float low = lowest(m, a, axis);
    m.position_step(axis) = low < core::empty_box_minimum ? -low : 0.0f;  // an object without elements stays
    mode = 1;
  }
  if (mode == 1 || mode == -1) {
    if (!inside(a, n)) return mode;
    const std::vector<char> group = moved_group(c.objects, a);
    move_group(m, group, static_cast<float>(mode));
    attach_layers(cx);
    recompute_boxes(m, group);
    return mode;
  }
  const std::int32_t t = m.active_tool;
  if (!inside(t, std::min(c.tool_count, core::tool_slots)) || !m.tool_surface_nodes.exists()) return mode;
  if (mode == 2 || mode == -2) move_plate(m, t, mode > 0 ? 1.0f : -1.0f);
  if (mode == 3) resize_plate(m, t);
  if (mode == 4) flip_plate(m, t);
  return mode;
}

void move_active_object(EditorContext& cx, int op) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  if (!inside(m.active_object, c.objects.case_object_count)) return;  // also "x=0" and its twins
  if (op == op::move_plus || op == op::move_minus) {
    bool any = false;
    for (int i = 1; i <= 6; ++i) any = any || std::fabs(m.position_step(i)) > 1.0e-5f;
    if (!any) return;
  } else {
    for (int i = 1; i <= 6; ++i) m.position_step(i) = 0.0f;
  }
  // The move is tried first: one that would take a point out of the model space changes nothing.
  std::array<float, 6> step{};
  for (int i = 1; i <= 6; ++i) step[std::size_t(i - 1)] = m.position_step(i);
  if (op != op::move_plus && op != op::move_minus) {
    const int axis = 1 + (op - op::lowest_x_to_zero);
    const float low = lowest(m, m.active_object, axis);
    step[std::size_t(axis - 1)] = low < core::empty_box_minimum ? -low : 0.0f;
  }
  if (!group_move_fits(m, moved_group(c.objects, m.active_object), step, op == op::move_minus ? -1.0f : 1.0f)) {
    restore_placement(cx);
    refuse(text::outside_model_space, text::move_title);
    return;
  }
  if (!confirm_connection_resets(cx, text::move_title, text::move_tool_question, text::move_nugget_question)) return;
  c.model_changed = 1;
  set_highlighted_objects(cx);
  const int mode = op == op::move_plus ? 1 : op == op::move_minus ? -1 : 11 + (op - op::lowest_x_to_zero);
  transform_active_object(cx, mode);
  ViewSuppression s;
  s.tools = s.connected_tools = true;
  draw_model_view(cx, s, m.active_tool);
}

}  // namespace editor
