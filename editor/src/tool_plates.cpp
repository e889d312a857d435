// The geometry of the tools of step 3: laying a new plate against the model, shifting a plate
// until it touches the model, the defaults of a new tool, removing a tool with everything that is
// numbered by tools, and the step-3 scene of the model with its plates.
//
// All coordinates are single precision, as the plates are stored.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/object_colours.hpp"
#include "editor/machine_tools.hpp"
#include "kit/scene.hpp"
#include "model_changes.hpp"
#include "view/mesh_display.hpp"
#include "view/wizard_scene.hpp"

namespace editor {

namespace {

// Seed for the min/max searches: any real coordinate replaces it, so it survives only when no node
// is looked at.
constexpr float far_seed = 1.0e9f;
constexpr float contact_band = 0.05f;  // nodes this close to the extreme make the footprint
// Widens the plate's footprint across the direction, because the test for a node under the plate
// uses strict comparisons and would otherwise miss nodes lying exactly on the plate's edge.
constexpr float footprint_widening = 0.001f;

// The axis of a direction (1 x, 2 y, 3 z), its sense, and the two axes across it in plate order.
struct Axes {
  // Axis numbers are 1-based: they index the OneBased arrays as they stand and are lowered by one
  // to index a std::array.
  int along = 3;
  bool positive = true;
  int first = 1, second = 2;
};

// Odd directions are positive. Directions 1 and 2 run along z with (x, y) across, 3 and 4 along x
// with (y, z), and 5 and 6 along y with (z, x). For example, 4 gives along = 1, positive = false,
// first = 2, second = 3. Values outside 1..6 fall into the y branch, so callers check the range
// first.
Axes axes_of(int direction) {
  Axes a;
  a.positive = direction % 2 == 1;
  if (direction <= 2) {
    a.along = 3, a.first = 1, a.second = 2;
  } else if (direction <= 4) {
    a.along = 1, a.first = 2, a.second = 3;
  } else {
    a.along = 2, a.first = 3, a.second = 1;
  }
  return a;
}

// The usable node count is node_count capped by the columns of NodeCoordinates. It is 0 when the
// array is absent or the count is negative.
int nodes_held(const core::ModelMesh& m) {
  return std::max(0, std::min(m.node_count, m.NodeCoordinates.exists() ? m.NodeCoordinates.extent(2) : 0));
}

// The plate arrays hold nine tools of at least 4 points and 2 triangles.
void ensure_plate_room(core::ModelMesh& m) {
  // Each size keeps the larger of its current extent and the minimum a laid plate needs, so an
  // existing larger plate still fits.
  const int points = std::max(m.tool_surface_nodes.exists() ? m.tool_surface_nodes.extent(2) : 0, 4);
  const int facets = std::max(m.tool_surface_facets.exists() ? m.tool_surface_facets.extent(2) : 0, 2);
  m.tool_surface_nodes.resize({core::tool_slots, points, 3}, 0.0f);
  m.tool_surface_facets.resize({core::tool_slots, facets, 3}, 0);
  m.tool_surface_node_counts.resize({core::tool_slots}, 0);
  m.tool_surface_facet_counts.resize({core::tool_slots}, 0);
  m.tool_mechanical_connection.resize({core::tool_slots}, 0);
  m.tool_widths.resize({2, core::tool_slots}, 0.0f);
  // The recorded maxima are raised to at least one plate's 4 points and 2 triangles, and never
  // lowered.
  m.max_tool_surface_nodes = std::max(m.max_tool_surface_nodes, 4);
  m.max_tool_surface_facets = std::max(m.max_tool_surface_facets, 2);
}

// Both per-tool lists are sized to case_tool_slots, with stationary and insulated as the fill
// values.
void ensure_tool_settings(core::CaseData& c) {
  c.tool_mechanical_action.resize({core::case_tool_slots}, core::tool_stationary);
  c.tool_electrical_connection.resize({core::case_tool_slots}, core::tool_insulated);
}

}  // namespace

// An out-of-range direction returns a default ToolPlate. Otherwise the plate lies flat at the
// model's extreme along the axis and covers the contact footprint plus a margin.
ToolPlate lay_tool_plate(const core::OneBased<float, 2>& xyz, std::int32_t node_count, int direction) {
  ToolPlate p;
  if (direction < 1 || direction > 6) return p;
  const Axes a = axes_of(direction);
  const int nodes = std::max(0, std::min(node_count, xyz.exists() ? xyz.extent(2) : 0));
  // Positive directions look for the largest coordinate and negative ones for the smallest.
  float extreme = a.positive ? -far_seed : far_seed;
  for (int v = 1; v <= nodes; ++v)
    extreme = a.positive ? std::max(extreme, xyz(a.along, v)) : std::min(extreme, xyz(a.along, v));
  float low[2] = {far_seed, far_seed}, high[2] = {-far_seed, -far_seed};
  const int cross[2] = {a.first, a.second};
  for (int v = 1; v <= nodes; ++v) {
    const float c = xyz(a.along, v);
    // Only nodes strictly within contact_band of the extreme, on the model's side, count toward
    // the footprint.
    if (a.positive ? !(c > extreme - contact_band) : !(c < extreme + contact_band)) continue;
    for (int i = 0; i < 2; ++i) {
      low[i] = std::min(low[i], xyz(cross[i], v));
      high[i] = std::max(high[i], xyz(cross[i], v));
    }
  }
  for (int i = 0; i < 2; ++i) {
    float extent = high[i] - low[i];
    // A footprint narrower than 0.1 only gets a fixed margin of 0.05; its bounds stay as found. A
    // single tip node at u = 3 gives low 2.95, high 3.05 and a width of 0.1. A 0..4 footprint
    // gives a margin of 0.4 and a width of 4.8.
    if (extent < 0.1f) extent = 0.5f;
    const float margin = extent / 10.0f;
    low[i] -= margin;
    high[i] += margin;
  }
  p.width_1 = high[0] - low[0];
  p.width_2 = high[1] - low[1];
  // The corners go around the rectangle, so triangles 1-2-3 and 1-3-4 (1-based point numbers)
  // split it along the 1-3 diagonal.
  const float corners[4][2] = {{low[0], low[1]}, {high[0], low[1]}, {high[0], high[1]}, {low[0], high[1]}};
  for (int k = 0; k < 4; ++k) {
    std::array<float, 3>& q = p.points[static_cast<std::size_t>(k)];
    // Every corner sits at the extreme, so the plate touches the outermost nodes.
    q[static_cast<std::size_t>(a.along - 1)] = extreme;
    q[static_cast<std::size_t>(a.first - 1)] = corners[k][0];
    q[static_cast<std::size_t>(a.second - 1)] = corners[k][1];
  }
  // Either way the triangles face the model.
  if (a.positive)
    p.triangles = {{{1, 3, 2}, {1, 4, 3}}};
  else
    p.triangles = {{{1, 2, 3}, {1, 3, 4}}};
  return p;
}

// Every valid slot is fixed to the tool mechanically. Tool 1 is moving and connected, tool 2 is
// stationary and connected, and later tools are stationary and insulated.
void set_new_tool_defaults(core::CaseData& c, core::ModelMesh& m, std::int32_t t) {
  if (t < 1 || t > core::tool_slots) return;
  ensure_plate_room(m);
  ensure_tool_settings(c);
  m.tool_mechanical_connection(t) = core::tool_fix_to_tool;
  core::ConnectionTables& k = c.connections;
  if (t == 1) {
    c.tool_mechanical_action(t) = core::tool_moving;
    k.first_connected_tool = 1;
    c.tool_electrical_connection(t) = core::tool_connected;
    core::OneBased<std::int32_t, 3>& control = c.programs.tool_control;
    core::OneBased<float, 4>& steps = c.tool_steps.tool_steps;
    // Written in order into entries 1..4 of step 1 of tool 1 in each programme.
    const float first_step[4] = {1.0f, 20.0f, 20.0f, -3.0f};
    for (int p = 1; p <= c.programs.program_count; ++p) {
      // Programmes that the control or step tables do not reach are skipped rather than resized.
      if (control.exists() && p <= control.extent(1) && control.extent(2) >= 1 && control.extent(3) >= 2) {
        control(p, 1, core::tool_control_step_count) = 1;
        control(p, 1, core::tool_control_mixed) = 0;
      }
      if (steps.exists() && p <= steps.extent(1) && steps.extent(2) >= 1 && steps.extent(3) >= 1 &&
          steps.extent(4) >= 4)
        for (int i = 1; i <= 4; ++i) steps(p, 1, 1, i) = first_step[i - 1];
    }
  } else if (t == 2) {
    c.tool_mechanical_action(t) = core::tool_stationary;
    // Tool 2 takes the first connection if none is set, and the second otherwise. After tool 1 has
    // claimed the first, this gives first = 1 and second = 2.
    if (k.first_connected_tool < 1)
      k.first_connected_tool = 2;
    else
      k.second_connected_tool = 2;
    c.tool_electrical_connection(t) = core::tool_connected;
  } else {
    c.tool_mechanical_action(t) = core::tool_stationary;
    c.tool_electrical_connection(t) = core::tool_insulated;
  }
}

// Returns 0 and moves nothing on a bad direction or slot. Otherwise it moves the plate along the
// axis so that its face toward the model meets the outermost model node inside the plate's
// footprint, and returns the signed distance.
float shift_tool_against_model(core::ModelMesh& m, std::int32_t t, int direction) {
  if (direction < 1 || direction > 6 || t < 1 || t > core::tool_slots || !m.tool_surface_nodes.exists() ||
      m.tool_surface_nodes.extent(1) < t || !m.tool_surface_node_counts.exists() ||
      m.tool_surface_node_counts.extent() < t)
    return 0.0f;
  const Axes a = axes_of(direction);
  // A negative stored count becomes 0, and a count larger than the array is cut to its columns.
  const int points = std::clamp(m.tool_surface_node_counts(t), 0, m.tool_surface_nodes.extent(2));
  float low[3] = {far_seed, far_seed, far_seed}, high[3] = {-far_seed, -far_seed, -far_seed};
  for (int p = 1; p <= points; ++p)
    for (int i = 0; i < 3; ++i) {
      low[i] = std::min(low[i], m.tool_surface_nodes(t, p, i + 1));
      high[i] = std::max(high[i], m.tool_surface_nodes(t, p, i + 1));
    }
  // Only the two cross axes are widened; the extent along the axis stays exact.
  for (int i : {a.first, a.second}) {
    low[i - 1] -= footprint_widening;
    high[i - 1] += footprint_widening;
  }
  const int nodes = nodes_held(m);
  const auto& xyz = m.NodeCoordinates;
  float under = a.positive ? -far_seed : far_seed, overall = under;
  bool found = false;
  for (int v = 1; v <= nodes; ++v) {
    const float c = xyz(a.along, v);
    overall = a.positive ? std::max(overall, c) : std::min(overall, c);
    const float u = xyz(a.first, v), w = xyz(a.second, v);
    // A node counts as under the plate only when both of its cross coordinates lie strictly inside
    // the widened footprint.
    if (u > low[a.first - 1] && u < high[a.first - 1] && w > low[a.second - 1] && w < high[a.second - 1]) {
      under = a.positive ? std::max(under, c) : std::min(under, c);
      found = true;
    }
  }
  // If no node lies under the plate, the plate goes to the extreme of the whole model.
  const float extreme = found ? under : overall;
  // For +z with the plate at z = 5 and the highest node under it at 2, the distance is 2 - 5 = -3,
  // so the plate comes down onto z = 2. Negative directions measure from the plate's high side
  // instead.
  const float distance = a.positive ? extreme - low[a.along - 1] : extreme - high[a.along - 1];
  for (int p = 1; p <= points; ++p) m.tool_surface_nodes(t, p, a.along) += distance;
  return distance;
}

// In every (w, v) row, entries from the slot onward move up by one, the last entry drops off and
// the slot becomes 0. Row [a, b, c, d] with slot 2 gives [a, 0, b, c].
void insert_tool_slot(core::OneBased<std::int32_t, 3>& f, int slot) {
  if (!f.exists() || slot < 1 || slot > f.extent(3)) return;
  const int last = f.extent(3);
  for (int w = 1; w <= f.extent(1); ++w)
    for (int v = 1; v <= f.extent(2); ++v) {
      for (int s = last; s > slot; --s) f(w, v, s) = f(w, v, s - 1);
      f(w, v, slot) = 0;
    }
}

void remove_tool(core::CaseData& c, core::ModelMesh& m, std::int32_t t) {
  const std::int32_t count = c.tool_count;
  // Requiring count ≤ tool_slots keeps every j + 1 read below within the plate arrays, which are
  // sized to tool_slots.
  if (t < 1 || t > count || count > core::tool_slots) return;
  ensure_plate_room(m);
  ensure_tool_settings(c);
  const int last = count;
  // The welding current flows between the two connected tools: when one of them goes, so does the
  // connection. The other tool is no longer connected either, so that no single connected tool is
  // left behind that the next reading of the panel would pair with itself or with the xy-plane.
  core::ConnectionTables& k = c.connections;
  if (t == k.first_connected_tool || t == k.second_connected_tool) {
    for (std::int32_t u : {k.first_connected_tool, k.second_connected_tool})
      if (u != t && u >= 1 && u <= count) c.tool_electrical_connection(u) = core::tool_insulated;
    k.first_connected_tool = 0;
    k.second_connected_tool = 0;
  }
  // Entry j of a per-tool list takes entry j + 1 for j = t .. last - 1; entry `last` is cleared.
  remove_numbered_entry(m.tool_mechanical_connection, t, last, 0);
  remove_numbered_entry(c.tool_electrical_connection, t, last, 0);
  remove_numbered_entry(c.tool_mechanical_action, t, last, 0);
  remove_numbered_entry(m.tool_widths, t, last, 0.0f);
  // The plate arrays and the programmes' tables carry the tool in another place than the last.
  auto& pts = m.tool_surface_nodes;
  auto& tri = m.tool_surface_facets;
  // Whole rows move, every point and facet column included, not just the counted ones, and slot
  // `last` is zeroed.
  for (int j = t; j <= last; ++j) {
    const bool cleared = j == last;
    for (int p = 1; p <= pts.extent(2); ++p)
      for (int i = 1; i <= 3; ++i) pts(j, p, i) = cleared ? 0.0f : pts(j + 1, p, i);
    for (int f = 1; f <= tri.extent(2); ++f)
      for (int i = 1; i <= 3; ++i) tri(j, f, i) = cleared ? 0 : tri(j + 1, f, i);
  }
  auto& control = c.programs.tool_control;
  // A table with fewer tool columns than `last` is left unchanged.
  if (control.exists() && control.extent(2) >= last)
    for (int p = 1; p <= control.extent(1); ++p)
      for (int j = t; j <= last; ++j)
        for (int i = 1; i <= control.extent(3); ++i) control(p, j, i) = j == last ? 0 : control(p, j + 1, i);
  auto& steps = c.tool_steps.tool_steps;
  if (steps.exists() && steps.extent(2) >= last)
    for (int p = 1; p <= steps.extent(1); ++p)
      for (int j = t; j <= last; ++j)
        for (int s = 1; s <= steps.extent(3); ++s)
          for (int i = 1; i <= steps.extent(4); ++i) steps(p, j, s, i) = j == last ? 0.0f : steps(p, j + 1, s, i);

  // The movement flags keep the tools' slots after the objects', so tool t sits at slot
  // case_object_count + t.
  remove_movement_slot(c.movements.moved_object_flags, c.objects.case_object_count + t);

  // A connection between two remaining tools follows their plates.
  for (std::int32_t* u : {&k.first_connected_tool, &k.second_connected_tool})
    if (*u > t) --*u;
  c.tool_count = count - 1;
  // Selection falls to the previous tool, or stays on 1 when tool 1 goes.
  m.active_tool = t == 1 ? 1 : t - 1;
}

// Sizes the scene from the mesh, plates and connections before opening it. Vertices go in before
// the element faces and tool facets that refer to them. Connection cylinders are drawn only when
// existing connections are included.
void build_tool_step_scene(EditorContext& cx, std::int32_t tools, const std::array<std::uint32_t, 9>& tool_colours,
                           std::int64_t capacity) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  // The boundary faces must be present before the scene mesh is taken from the model.
  ensure_boundary_faces(m);
  const std::int32_t n = std::max(c.objects.case_object_count, 0);
  const view::ModelSceneMesh mesh = view::model_scene_mesh(m, n, c.connections.node_codes);
  const view::ModelSceneTools plates = view::model_scene_tools(m, tools);
  const view::ModelSceneConnections connections = view::model_scene_connections(c.connections);
  const view::ModelSceneSize size = view::model_scene_size(mesh, plates, connections);
  cx.scene_capacity = view::scene_capacity_value(capacity);
  kit::open_scene(size.vertices, size.facets, size.capacity);
  const view::ModelSceneVertices vertices = view::add_model_vertices(mesh, plates);
  std::vector<std::uint32_t> object_colours(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) object_colours[static_cast<std::size_t>(k - 1)] = view::object_display_colour(k);
  // The value returned here is passed as both connection arguments of the cylinders.
  const std::int32_t connection =
      view::add_element_faces(mesh, vertices, object_colours, tools, c.include_strength_testing == 1);
  view::add_tool_facets(plates, vertices, n, tool_colours);
  if (c.include_existing_connections == 1) {
    int count = vertices.count;
    view::add_connection_cylinders(connections, count, connection, connection, 0, m.nugget_transparency == 1);
  }
  kit::close_scene();
}

// Does nothing for a bad slot or a model without nodes. The slot is cleared across all of its
// columns first, so no rest of an earlier, larger plate survives the 4 points and 2 triangles.
void add_tool_plate(EditorContext& cx, std::int32_t t, int direction) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  if (t < 1 || t > core::tool_slots || nodes_held(m) < 1) return;
  ensure_plate_room(m);
  const ToolPlate plate = lay_tool_plate(m.NodeCoordinates, m.node_count, direction);
  for (int p = 1; p <= m.tool_surface_nodes.extent(2); ++p)
    for (int i = 1; i <= 3; ++i) m.tool_surface_nodes(t, p, i) = 0.0f;
  for (int f = 1; f <= m.tool_surface_facets.extent(2); ++f)
    for (int i = 1; i <= 3; ++i) m.tool_surface_facets(t, f, i) = 0;
  for (int p = 1; p <= 4; ++p)
    for (int i = 1; i <= 3; ++i)
      m.tool_surface_nodes(t, p, i) = plate.points[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(i - 1)];
  for (int f = 1; f <= 2; ++f)
    for (int i = 1; i <= 3; ++i)
      m.tool_surface_facets(t, f, i) =
          plate.triangles[static_cast<std::size_t>(f - 1)][static_cast<std::size_t>(i - 1)];
  m.tool_surface_node_counts(t) = 4;
  m.tool_surface_facet_counts(t) = 2;
  m.tool_widths(1, t) = plate.width_1;
  m.tool_widths(2, t) = plate.width_2;
  set_new_tool_defaults(c, m, t);

  // The tool count is not raised yet: the first tool is drawn as a connected tool, later ones as
  // the active tool.
  ensure_boundary_faces(m);
  const std::int32_t highlighted = c.tool_count > 0 ? t : 0;
  const std::array<std::uint32_t, 9> colours =
      view::wizard_tool_colours(highlighted, {c.connections.first_connected_tool, c.connections.second_connected_tool});
  // Six per boundary face and per plate facet column of each of the t tools. For 100 faces, 2
  // facet columns and t = 1, this gives 6 × 102 = 612.
  const std::int64_t capacity =
      6 * (std::int64_t{m.boundary_faces.face_count} + std::int64_t{m.tool_surface_facets.extent(2)} * t);
  build_tool_step_scene(cx, t, colours, capacity);
}

void move_tool_against_model(EditorContext& cx, int direction) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  if (nodes_held(m) < 1) return;
  shift_tool_against_model(m, m.active_tool, direction);
  const std::array<std::uint32_t, 9> colours = view::wizard_tool_colours(
      m.active_tool, {c.connections.first_connected_tool, c.connections.second_connected_tool});
  // The stored count is clamped so the scene never draws more tools than there are slots.
  const std::int32_t tools = std::clamp(c.tool_count, 0, core::tool_slots);
  // Here the size is taken from elements, not boundary faces. For 40 elements, 2 facet columns and
  // 2 tools, this gives 6 × 44 = 264.
  build_tool_step_scene(
      cx, tools, colours,
      6 * (std::int64_t{std::max(m.element_count, 0)} +
           std::int64_t{m.tool_surface_facets.exists() ? m.tool_surface_facets.extent(2) : 0} * tools));
}

}  // namespace editor
