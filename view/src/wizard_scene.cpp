// The wizard's model scene and the join preview, and the steps they share with the model editor.
#include "view/wizard_scene.hpp"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/case_data.hpp"
#include "core/connections.hpp"
#include "core/model_mesh.hpp"
#include "core/object_colours.hpp"
#include "kit/scene.hpp"
#include "view/mesh_display.hpp"
#include "view/primitives.hpp"

namespace view {

namespace {

// Reals in one connection record: a records array whose rows are narrower than this holds no
// usable connections, and each record handed to the cylinder builder copies exactly this many.
constexpr int record_reals = 9;

// Tools the arrays can hold: never more than the slots of a case, nor of the arrays themselves.
int tools_taken(const ModelSceneTools& t) {
  // The count is limited three times: to 0..tool_slots, then to the entries of both per-tool count
  // arrays, then (below) to the tool slots of the point array. For example, a tool_count of -2
  // gives 0.
  int n = std::clamp(t.tool_count, 0, core::tool_slots);
  n = std::min({n, t.point_counts.count(), t.triangle_counts.count()});
  // The third extent holds the coordinates, so with fewer than three no tool point can be placed
  // and no tool is taken.
  if (t.points.extent(3) < 3) return 0;
  return std::min(n, t.points.extent(1));
}

// Records narrower than record_reals give no connections; otherwise the count is clamped to
// 0..records.count().
int connections_taken(const ModelSceneConnections& c) {
  if (c.records.extent(1) < record_reals) return 0;
  return std::clamp(c.count, 0, c.records.count());
}

// A negative object count means no objects.
int objects_taken(const ModelSceneMesh& m) { return std::max(m.object_count, 0); }

std::uint32_t grey_colour(int tool) {
  // The same tool_grey value goes into all three channels, so the colour is a pure grey.
  const int g = tool_grey(tool);
  return kit::rgb(g, g, g);
}

// What makes the two scenes differ.
struct Variant {
  // Entry 0 is never read: object k reads entry k, so the vector needs objects + 1 entries.
  std::vector<std::uint32_t> object_colours;  // per object, from 1
  std::array<std::uint32_t, 9> tool_colours{};
  bool marked_code_material = false;  // a material for the faces of the marked node code
  // The face rule marks only when this is 0 or more, so -1 marks nothing even if a marked material
  // exists.
  std::int32_t marked_code = -1;
  // Connections are numbered from 1, so 0 highlights none.
  std::int32_t active_connection = 0;
  bool join_material_count = false;  // ask for exactly the materials used
};

// The order matters. The scene is opened with its sizes before any vertex is added. Object
// materials take numbers 1..objects and tool materials take objects+1..objects+ntools (defined
// later by add_tool_facets). The fixed materials follow, then face, tool and cylinder facets, and
// the scene is closed last.
void build_model_scene(const ModelSceneMesh& mesh, const ModelSceneConnections& connections,
                       const ModelSceneTools& tools, const ModelSceneSwitches& sw, const Variant& v,
                       int& scene_capacity) {
  const int objects = objects_taken(mesh);
  const int ntools = tools_taken(tools);
  const ModelSceneSize size = model_scene_size(mesh, tools, connections);
  // The join preview asks for exactly the materials it uses. With 3 objects and 2 tools that is 9:
  // objects 1-3, tools 4-5, cooled 6, shared 7, cylinder 8 and active cylinder 9, since it has no
  // marked material.
  const std::int64_t materials =
      v.join_material_count ? std::int64_t{objects} + ntools + 4 : size.capacity;  // the wizard asks as many as facets

  // The facet capacity goes back to the caller clamped into the int range.
  scene_capacity = scene_capacity_value(size.capacity);
  kit::open_scene(size.vertices, size.facets, materials);
  const ModelSceneVertices vertices = add_model_vertices(mesh, tools);

  for (int k = 1; k <= objects; ++k) kit::define_material(k, v.object_colours[static_cast<std::size_t>(k)]);
  const int base = objects + ntools;
  int next = base;
  // Fixed materials start after the tool numbers. When no marked material is asked for, the
  // cylinder numbers move down by one.
  const int cooled = ++next, shared = ++next;
  const int marked = v.marked_code_material ? ++next : 0;
  const int cylinder = ++next, active_cylinder = ++next;
  kit::define_material(cooled, cooled_face_colour);
  kit::define_material(shared, tool_connection_colour);
  if (marked != 0) kit::define_material(marked, highlight_colour);
  kit::define_material(cylinder, connection_colour);
  kit::define_material(active_cylinder, active_connection_colour);

  FaceMaterialRule rule;
  rule.cooled_material = cooled;
  rule.shared_code_material = shared;
  rule.marked_material = marked;
  rule.marked_code = v.marked_code;
  // Switches count only when they equal 1 exactly.
  rule.by_node_codes = sw.node_code_switch == 1;
  // Face reversal only applies while connections are displayed.
  rule.reversed = sw.connection_display == 1 && sw.face_reversal == 1;
  add_boundary_face_facets(mesh, vertices, rule);

  // With objects as the base, tool t gets material objects + t, the slot left for it above.
  if (sw.tool_display == 1 || sw.tool_display == 2) add_tool_facets(tools, vertices, objects, v.tool_colours);

  if (sw.connection_display == 1) {
    // The cylinder builder advances this count, so cylinder vertices are numbered after the nodes
    // and every tool point.
    int count = vertices.count;
    add_connection_cylinders(connections, count, cylinder, active_cylinder, v.active_connection,
                             sw.cylinder_reversal == 1);
  }
  kit::close_scene();
}

}  // namespace

// Sizes are worked out in 64 bits so the products cannot overflow int, and negative counts count
// as 0. Capacity uses per-tool capacities, not actual counts. For example, 100 elements and 2
// tools with a triangle capacity of 50 give 6 * (100 + 100) = 1200; facets then add
// cylinder_facets per connection.
ModelSceneSize model_scene_size(const ModelSceneMesh& mesh, const ModelSceneTools& tools,
                                const ModelSceneConnections& connections) {
  const std::int64_t ntools = tools_taken(tools);
  const std::int64_t n = connections_taken(connections);
  ModelSceneSize s;
  s.capacity =
      6 * (std::int64_t{std::max(mesh.element_count, 0)} + std::int64_t{std::max(tools.triangle_capacity, 0)} * ntools);
  s.facets = s.capacity + std::int64_t{cylinder_facets} * n;
  s.vertices = std::int64_t{std::max(mesh.node_count, 0)} + std::int64_t{std::max(tools.point_capacity, 0)} * ntools +
               std::int64_t{cylinder_vertices} * n;
  return s;
}

int scene_capacity_value(std::int64_t capacity) {
  return static_cast<int>(std::clamp<std::int64_t>(capacity, 0, INT_MAX));
}

// Node coordinates come first, so node n is vertex n. Each tool's points follow in one run.
// tool_first[t-1] is the number of vertices before tool t, and point j of that tool (from 1) is
// vertex tool_first[t-1] + j. For example, 100 nodes, tool 1 with 20 points and tool 2 with 30
// give tool_first {100, 120, 150} and count 150.
ModelSceneVertices add_model_vertices(const ModelSceneMesh& mesh, const ModelSceneTools& tools) {
  ModelSceneVertices out;
  const auto& xyz = mesh.node_coordinates;
  // Rows need at least three coordinates; otherwise no node is taken.
  out.node_count = xyz.extent(1) >= 3 ? std::clamp(mesh.node_count, 0, xyz.count()) : 0;
  out.tool_count = tools_taken(tools);

  const int slots = tools.points.extent(1), places = tools.points.extent(2);
  std::array<int, 9> points{};
  std::size_t total = static_cast<std::size_t>(out.node_count);
  for (int t = 1; t <= out.tool_count; ++t) {
    // Each tool's point count is clamped to the point places of its slot.
    points[static_cast<std::size_t>(t - 1)] = std::clamp(tools.point_counts(t), 0, places);
    total += static_cast<std::size_t>(points[static_cast<std::size_t>(t - 1)]);
  }

  // The three lists keep their room from one build to the next: the scenes are rebuilt on every event,
  // and giving large lists back each time costs more than filling them (fresh pages on every build).
  static thread_local std::vector<float> x, y, z;
  // resize keeps the capacity already held, so a build no larger than the last one allocates
  // nothing.
  x.resize(total), y.resize(total), z.resize(total);
  const float* c = xyz.data();
  const std::size_t stride = static_cast<std::size_t>(xyz.extent(1));
  // Only the first three entries of each coordinate row are used, whatever the row width.
  for (std::size_t k = 0; k < static_cast<std::size_t>(out.node_count); ++k) {
    x[k] = c[k * stride];
    y[k] = c[k * stride + 1];
    z[k] = c[k * stride + 2];
  }
  std::size_t at = static_cast<std::size_t>(out.node_count);
  const float* p = tools.points.data();
  // A plane covers one coordinate for every tool and point. For example, with 9 slots and 200
  // places the plane is 1800; tool 2, point index 3 reads x at 1 + 9 * 3 = 28 and y at 1828.
  const std::size_t plane = static_cast<std::size_t>(slots) * static_cast<std::size_t>(places);
  for (int t = 1; t <= out.tool_count; ++t) {
    out.tool_first[static_cast<std::size_t>(t - 1)] = static_cast<std::int32_t>(at);
    for (int j = 0; j < points[static_cast<std::size_t>(t - 1)]; ++j, ++at) {
      // (tool, point, coordinate) with the tool running fastest.
      const std::size_t o =
          static_cast<std::size_t>(t - 1) + static_cast<std::size_t>(slots) * static_cast<std::size_t>(j);
      x[at] = p[o];
      y[at] = p[o + plane];
      z[at] = p[o + 2 * plane];
    }
  }
  // The closing entry after the last tool lets add_tool_facets take each tool's point count as a
  // difference of neighbours.
  out.tool_first[static_cast<std::size_t>(out.tool_count)] = static_cast<std::int32_t>(at);
  out.count = static_cast<std::int32_t>(at);
  // The three lists go to the kit in a single call once they are filled.
  kit::add_vertices(x, y, z);
  return out;
}

void add_boundary_face_facets(const ModelSceneMesh& mesh, const ModelSceneVertices& vertices,
                              const FaceMaterialRule& rule) {
  const core::BoundaryFaceList& list = mesh.boundary_faces;
  const int face_stride = list.faces.extent(1);
  // Faces need four corner entries per row, and the count is clamped to both the corner and owner
  // arrays.
  const int faces =
      face_stride >= 4 ? std::clamp(list.face_count, 0, std::min(list.faces.count(), list.owners.count())) : 0;
  const std::int32_t* corner = list.faces.data();
  const std::int32_t* owner = list.owners.data();

  const std::int32_t* ids = mesh.element_object_ids.data();
  // Owners are limited to elements with an object id, so ids[e - 1] stays inside its array.
  const unsigned elements = static_cast<unsigned>(std::clamp(mesh.element_count, 0, mesh.element_object_ids.count()));
  // Corners may only name nodes, never tool points, which follow the nodes among the vertices.
  const unsigned nodes = static_cast<unsigned>(vertices.node_count);

  // Kind codes and node codes of nodes past their arrays count as 0.
  const std::int32_t* kinds = mesh.node_kind_pairs.data();
  const std::size_t kind_stride = static_cast<std::size_t>(mesh.node_kind_pairs.extent(1));
  const unsigned with_kind = kind_stride >= 1 ? static_cast<unsigned>(mesh.node_kind_pairs.count()) : 0u;
  const auto kind = [&](std::int32_t n) {
    // Casting n - 1 to unsigned turns 0 and negative numbers into huge values, so one comparison
    // rejects both ends.
    return static_cast<unsigned>(n - 1) < with_kind ? kinds[static_cast<std::size_t>(n - 1) * kind_stride] : 0;
  };
  const std::int32_t* codes = mesh.node_codes.data();
  const unsigned with_code = static_cast<unsigned>(mesh.node_codes.count());
  const auto code = [&](std::int32_t n) {
    return static_cast<unsigned>(n - 1) < with_code ? codes[static_cast<std::size_t>(n - 1)] : 0;
  };
  // Marking needs a defined material and a code of 0 or more.
  const bool marking = rule.marked_material != 0 && rule.marked_code >= 0;

  for (int f = 0; f < faces; ++f) {
    const std::int32_t* q = corner + static_cast<std::size_t>(f) * static_cast<std::size_t>(face_stride);
    const std::int32_t a = q[0], b = q[1], c = q[2], d = q[3];
    const std::int32_t e = owner[f];
    // A face with a corner or owner out of range is skipped silently rather than drawn onto the
    // wrong vertex.
    if (static_cast<unsigned>(a - 1) >= nodes || static_cast<unsigned>(b - 1) >= nodes ||
        static_cast<unsigned>(c - 1) >= nodes || static_cast<unsigned>(d - 1) >= nodes ||
        static_cast<unsigned>(e - 1) >= elements)
      continue;
    std::int32_t material = rule.object_material_base + ids[e - 1];
    // A face whose four corners all have kind 1 takes the cooled material, ahead of any node-code
    // colouring.
    if (kind(a) == 1 && kind(b) == 1 && kind(c) == 1 && kind(d) == 1) {
      material = rule.cooled_material;
    } else if (rule.by_node_codes) {
      const std::int32_t ca = code(a);
      const bool same = ca == code(b) && ca == code(c) && ca == code(d);
      if (same && marking && ca == rule.marked_code)
        material = rule.marked_material;
      else if (same && ca > 0)
        material = rule.shared_code_material;
    }
    kit::use_material(material);
    // Keeping a and reversing the rest flips the winding, so the face turns round.
    if (rule.reversed)
      kit::add_facet(std::array<int, 4>{a, d, c, b});
    else
      kit::add_facet(std::array<int, 4>{a, b, c, d});
  }
}

// Unlike Variant, object colours here start at index 0 for object 1. The tool numbers are skipped,
// and the returned number is the connection material. For example, 4 objects and 2 tools define 7
// (cooled), 8 (shared) and 9 (connection), and return 9.
std::int32_t add_element_faces(const ModelSceneMesh& mesh, const ModelSceneVertices& vertices,
                               std::span<const std::uint32_t> object_colours, std::int32_t tools, bool by_node_codes) {
  const std::int32_t n = static_cast<std::int32_t>(object_colours.size());
  for (int k = 1; k <= n; ++k) kit::define_material(k, object_colours[static_cast<std::size_t>(k - 1)]);
  const std::int32_t base = n + std::clamp(tools, 0, core::tool_slots);
  kit::define_material(base + 1, cooled_face_colour);
  kit::define_material(base + 2, tool_connection_colour);
  kit::define_material(base + 3, connection_colour);
  FaceMaterialRule rule;
  rule.cooled_material = base + 1;
  rule.shared_code_material = base + 2;
  rule.by_node_codes = by_node_codes;
  add_boundary_face_facets(mesh, vertices, rule);
  return base + 3;
}

// The triangle array has the same slot and place layout as the points. Its corners are point
// numbers from 1 within the tool, moved onto vertices by tool_first.
void add_tool_facets(const ModelSceneTools& tools, const ModelSceneVertices& vertices, std::int32_t material_base,
                     const std::array<std::uint32_t, 9>& colours) {
  const auto& tri = tools.triangles;
  if (tri.extent(3) < 3) return;
  const int slots = tri.extent(1), places = tri.extent(2);
  const std::size_t plane = static_cast<std::size_t>(slots) * static_cast<std::size_t>(places);
  const std::int32_t* data = tri.data();
  // Tools are limited by the triangle array's slots as well as by the tools that have vertices.
  const int ntools = std::min(vertices.tool_count, slots);
  for (int t = 1; t <= ntools; ++t) {
    const int count = std::clamp(tools.triangle_counts(t), 0, places);
    if (count == 0) continue;  // a tool without triangles gets no colour
    const std::int32_t first = vertices.tool_first[static_cast<std::size_t>(t - 1)];
    // The tool's point count, read from the neighbouring entries of tool_first.
    const unsigned points = static_cast<unsigned>(vertices.tool_first[static_cast<std::size_t>(t)] - first);
    kit::define_material(material_base + t, colours[static_cast<std::size_t>(t - 1)]);
    kit::use_material(material_base + t);
    for (int j = 0; j < count; ++j) {
      const std::size_t o =
          static_cast<std::size_t>(t - 1) + static_cast<std::size_t>(slots) * static_cast<std::size_t>(j);
      const std::int32_t p1 = data[o], p2 = data[o + plane], p3 = data[o + 2 * plane];
      // A corner outside its own tool's points would land on another tool or on a node.
      if (static_cast<unsigned>(p1 - 1) >= points || static_cast<unsigned>(p2 - 1) >= points ||
          static_cast<unsigned>(p3 - 1) >= points)
        continue;
      // For example, with tool_first {100, 120}, corner 1 of tool 2 becomes vertex 121.
      kit::add_facet(std::array<int, 3>{first + p1, first + p2, first + p3});
    }
  }
}

std::array<std::uint32_t, 9> wizard_tool_colours(std::int32_t active_tool,
                                                 const std::array<std::int32_t, 2>& selected_tools) {
  std::array<std::uint32_t, 9> c{};
  // The active tool outranks the selected ones, and a 0 in either matches no tool, since tools run
  // from 1.
  for (int t = 1; t <= 9; ++t) {
    std::uint32_t& colour = c[static_cast<std::size_t>(t - 1)];
    if (t == active_tool)
      colour = highlight_colour;
    else if (t == selected_tools[0] || t == selected_tools[1])
      colour = connected_tool_colour;
    else
      colour = grey_colour(t);
  }
  return c;
}

void add_connection_cylinders(const ModelSceneConnections& connections, int& vertex_count, std::int32_t material,
                              std::int32_t active_material, std::int32_t active_connection, bool reversed) {
  const int n = connections_taken(connections);
  for (int i = 1; i <= n; ++i) {
    // The active cylinder is only picked out when there is more than one connection.
    kit::use_material(i == active_connection && n > 1 ? active_material : material);
    ConnectionRecord record{};
    const float* r = connections.records.entry(i);
    std::copy(r, r + record_reals, record.begin());
    // vertex_count moves on with each cylinder, so the next cylinder's vertices are numbered after
    // it.
    add_connection_cylinder(record, vertex_count, reversed);
  }
}

void build_wizard_model_scene(const ModelSceneMesh& mesh, const ModelSceneConnections& connections,
                              const ModelSceneTools& tools, const WizardSceneHighlights& h, int& scene_capacity) {
  Variant v;
  const int objects = objects_taken(mesh);
  v.object_colours.resize(static_cast<std::size_t>(objects) + 1);
  for (int k = 1; k <= objects; ++k) {
    std::uint32_t& colour = v.object_colours[static_cast<std::size_t>(k)];
    // The active object is only highlighted when there is more than one object; selected objects
    // take the partner colour.
    if (k == h.active_object && objects > 1)
      colour = highlight_colour;
    else if (std::find(h.selected_objects.begin(), h.selected_objects.end(), k) != h.selected_objects.end())
      colour = partner_colour;
    else
      colour = object_display_colour(k);
  }
  v.tool_colours = wizard_tool_colours(h.active_tool, h.selected_tools);
  // The marked material is always defined here, so it takes the number between the shared and
  // cylinder materials, and the material count falls back to the facet capacity.
  v.marked_code_material = true;
  v.marked_code = h.marked_code;
  v.active_connection = h.active_connection;
  build_model_scene(mesh, connections, tools, h.switches, v, scene_capacity);
}

void build_join_preview_scene(const ModelSceneMesh& mesh, const ModelSceneConnections& connections,
                              const ModelSceneTools& tools, const JoinPreviewHighlights& h, int& scene_capacity) {
  Variant v;
  const int objects = objects_taken(mesh);
  v.object_colours.resize(static_cast<std::size_t>(objects) + 1);
  for (int k = 1; k <= objects; ++k) {
    std::uint32_t& colour = v.object_colours[static_cast<std::size_t>(k)];
    // In the preview the active object is highlighted even when it is alone, and it wins over
    // second_object when both name the same object.
    if (k == h.active_object)
      colour = highlight_colour;
    else if (k == h.second_object)
      colour = partner_colour;
    else
      colour = object_display_colour(k);
  }
  // Tools are never highlighted in the preview.
  for (int t = 1; t <= 9; ++t) v.tool_colours[static_cast<std::size_t>(t - 1)] = grey_colour(t);
  v.active_connection = h.active_connection;
  v.join_material_count = true;
  build_model_scene(mesh, connections, tools, h.switches, v, scene_capacity);
}

ModelSceneMesh model_scene_mesh(const core::ModelMesh& m, std::int32_t object_count,
                                const core::OneBased<std::int32_t, 1>& node_codes) {
  // The object count and node codes come from the caller; the other fields come from the mesh in
  // the order ModelSceneMesh takes them.
  return ModelSceneMesh{m.node_count,       m.element_count,  object_count,    m.NodeCoordinates,
                        m.ElementObjectIds, m.boundary_faces, m.NodeKindPairs, node_codes};
}

ModelSceneTools model_scene_tools(const core::ModelMesh& m, std::int32_t tool_count) {
  // The point and triangle capacities are the place extents of each slot, so scene sizes follow
  // array room, not actual counts.
  return ModelSceneTools{tool_count,
                         m.tool_surface_nodes.extent(2),
                         m.tool_surface_facets.extent(2),
                         m.tool_surface_node_counts,
                         m.tool_surface_facet_counts,
                         m.tool_surface_nodes,
                         m.tool_surface_facets};
}

ModelSceneConnections model_scene_connections(const core::ConnectionTables& c) {
  return ModelSceneConnections{c.existing_connection_count, c.existing_connections};
}

ModelSceneSwitches model_scene_switches(const core::CaseData& c, const core::ModelMesh& m) {
  // The builders only test these against 1 (tool display also against 2), so any other value turns
  // that part off.
  ModelSceneSwitches s;
  s.connection_display = c.include_existing_connections;
  s.face_reversal = m.object_transparency;
  s.cylinder_reversal = m.nugget_transparency;
  s.tool_display = c.simulation_type;
  s.node_code_switch = c.include_strength_testing;
  return s;
}

}  // namespace view
