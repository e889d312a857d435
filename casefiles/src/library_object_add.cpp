// Adding a building-block library object to the model: placement, append and the model's scene.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "core/object_boxes.hpp"
#include "core/object_colours.hpp"
#include "kit/box.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "library_object_detail.hpp"
#include "view/camera.hpp"
#include "view/mesh_display.hpp"

namespace casefiles {

namespace {

// These are the starting values for the minimum and maximum scans; a scan over no nodes returns
// them unchanged.
constexpr float no_low = core::empty_box_minimum;
constexpr float no_high = core::empty_box_maximum;

struct Extent {
  float lo[3] = {no_low, no_low, no_low};
  float hi[3] = {no_high, no_high, no_high};
};

Extent extent_of(const LibraryMesh& m) {
  Extent e;
  for (int k = 1; k <= m.node_count(); ++k)
    for (int c = 0; c < 3; ++c) {
      e.lo[c] = std::min(e.lo[c], m.coordinates(c + 1, k));
      e.hi[c] = std::max(e.hi[c], m.coordinates(c + 1, k));
    }
  return e;
}

// A positive amount moves the mesh down, so shift_z(m, zmin - level) puts the lowest node exactly
// at level.
void shift_z(LibraryMesh& m, float by) {
  for (int k = 1; k <= m.node_count(); ++k) m.coordinates(3, k) = m.coordinates(3, k) - by;
}

// Mode 2 on a model with a valid selected object: the new object above the selected one, and every
// existing object reaching above that level, with its layer chains, raised clear of the new one.
void place_on_selected(LibraryMesh& m, float zmin, float zmax, const std::vector<float>& low,
                       const std::vector<float>& high, int selected, core::ModelMesh& mesh,
                       core::ObjectTable& objects) {
  // low and high are indexed by object number from 1, so index 0 is unused and existing excludes
  // it.
  const int existing = int(low.size()) - 1;
  const float level = high[std::size_t(selected)] + 1.0f;
  shift_z(m, zmin - level);
  std::vector<char> marked(std::size_t(existing) + 1, 0);
  for (int j = 1; j <= existing; ++j)
    if (high[std::size_t(j)] > level) marked[std::size_t(j)] = 1;
  // Layer chains end at a link outside the existing objects or at an object already marked, so a
  // ring of links ends too.
  const bool have_links = objects.layer_links.exists() && objects.layer_links.extent(1) >= 5;
  for (int j = 1; j <= existing && have_links; ++j) {
    if (!marked[std::size_t(j)]) continue;
    // Fields 4 and 5 of each layer link are followed as two separate chains from every marked
    // object.
    for (int field : {4, 5}) {
      int at = j;
      while (at <= objects.layer_links.count()) {
        const int next = objects.layer_links(field, at);
        if (next < 1 || next > existing || marked[std::size_t(next)]) break;
        marked[std::size_t(next)] = 1;
        at = next;
      }
    }
  }
  float lowest = no_low;
  for (int j = 1; j <= existing; ++j)
    if (marked[std::size_t(j)]) lowest = std::min(lowest, low[std::size_t(j)]);
  // The shift is the new object's height plus 1, plus the gap from the lowest marked bottom to
  // level. With zmin 0, zmax 5, level 11 and lowest 8 the shift is 9, so the lowest bottom moves
  // to 17, one above the new top at 16.
  const float shift = 1.0f - zmin + zmax + level - lowest;
  // A shift of zero or less means nothing overlaps, and the model is left as it is.
  if (!(shift > 0.0f)) return;
  // Nodes shared by several elements are raised only once.
  std::vector<char> moved(std::size_t(mesh.node_count) + 1, 0);
  for (int e = 1; e <= mesh.element_count; ++e) {
    const int obj = mesh.ElementObjectIds(e);
    if (obj < 1 || obj > existing || !marked[std::size_t(obj)]) continue;
    for (int j = 1; j <= 8; ++j) {
      const int node = mesh.ElementConnectivity(j, e);
      if (node < 1 || node > mesh.node_count || moved[std::size_t(node)]) continue;
      moved[std::size_t(node)] = 1;
      mesh.NodeCoordinates(3, node) = mesh.NodeCoordinates(3, node) + shift;
    }
  }
  for (int j = 1; j <= existing; ++j) {
    if (!marked[std::size_t(j)]) continue;
    // Centroids and boxes of the raised objects move by the same shift, so they stay consistent
    // with their nodes.
    if (j <= mesh.ObjectCentroids.count()) mesh.ObjectCentroids(3, j) = mesh.ObjectCentroids(3, j) + shift;
    if (j <= mesh.ObjectBoxes.count()) {
      mesh.ObjectBoxes(3, 1, j) = mesh.ObjectBoxes(3, 1, j) + shift;
      mesh.ObjectBoxes(3, 2, j) = mesh.ObjectBoxes(3, 2, j) + shift;
    }
  }
}

// A tool's point or triangle count as far as its arrays hold it.
int held(const core::OneBased<std::int32_t, 1>& counts, int k, int capacity) {
  if (!counts.exists() || k > counts.count()) return 0;
  // A negative count reads as 0, and a count larger than the arrays is clamped to their capacity.
  return std::clamp(int(counts(k)), 0, std::max(capacity, 0));
}

}  // namespace

void place_library_object(LibraryMesh& m, const AddObjectRequest& request, core::ModelMesh& mesh,
                          core::ObjectTable& objects) {
  // Generated meshes have coincident nodes merged first; the coordinates shrink to the merged
  // count n and the cooling marks are recreated as all 0.
  if (m.from_generated_mesh) {
    std::int32_t n = 0;
    core::merge_coincident_nodes(m.connectivity, m.element_count(), m.node_count(), n, m.coordinates);
    m.coordinates.resize({3, n});
    m.cooling_marks.create(n, 0);
  }
  detail::flip_library_mesh(m, request.flips);
  // Flips apply in every mode; the original-position mode and empty meshes stop right after them.
  if (request.mode == PlacementMode::original_position || m.node_count() == 0) return;

  const Extent e = extent_of(m);
  for (int k = 1; k <= m.node_count(); ++k) {
    // Moves the object so its x and y minima sit at 0; z is placed below according to the mode.
    m.coordinates(1, k) = m.coordinates(1, k) - e.lo[0];
    m.coordinates(2, k) = m.coordinates(2, k) - e.lo[1];
  }
  const float zmin = e.lo[2], zmax = e.hi[2];
  // A model without nodes has no top or bottom to go by: the object then goes where a first one goes.
  const bool first = request.new_object == 1 || mesh.node_count < 1;
  PlacementMode mode = request.mode;
  if (mode == PlacementMode::on_top_of_selected && !first) {
    const int existing = request.new_object - 1;
    // Per-object z range, taken from the nodes of each existing object's elements.
    std::vector<float> low(std::size_t(existing) + 1, no_low), high(std::size_t(existing) + 1, no_high);
    for (int el = 1; el <= mesh.element_count; ++el) {
      const int obj = mesh.ElementObjectIds(el);
      if (obj < 1 || obj > existing) continue;
      for (int j = 1; j <= 8; ++j) {
        const int node = mesh.ElementConnectivity(j, el);
        if (node < 1 || node > mesh.node_count) continue;
        low[std::size_t(obj)] = std::min(low[std::size_t(obj)], mesh.NodeCoordinates(3, node));
        high[std::size_t(obj)] = std::max(high[std::size_t(obj)], mesh.NodeCoordinates(3, node));
      }
    }
    const int s = request.selected_object;
    // A high above the empty-box value means the selected object has at least one node to stand
    // on.
    if (s >= 1 && s <= existing && high[std::size_t(s)] > no_high) {
      place_on_selected(m, zmin, zmax, low, high, s, mesh, objects);
      return;
    }
    mode = PlacementMode::on_top_of_all;  // no selected object to stand on
  }
  if (first) {
    // A first object sits with its bottom at 0, or under the bottom-of-all mode with its top at 0.
    shift_z(m, mode == PlacementMode::under_bottom_of_all ? zmax : zmin);
    return;
  }
  float top = no_high, bottom = no_low;
  for (int k = 1; k <= mesh.node_count; ++k) {
    top = std::max(top, mesh.NodeCoordinates(3, k));
    bottom = std::min(bottom, mesh.NodeCoordinates(3, k));
  }
  if (mode == PlacementMode::under_bottom_of_all)
    shift_z(m, zmax - (bottom - 1.0f));
  else
    shift_z(m, zmin - (top + 1.0f));
}

bool append_library_object(const LibraryMesh& m, std::int32_t new_object, core::ModelMesh& mesh,
                           core::OneBased<std::int32_t, 1>& node_connections) {
  // An object number that does not fit the box or centroid arrays returns false with the mesh
  // unchanged.
  if (new_object < 1 || !mesh.ObjectBoxes.exists() || new_object > mesh.ObjectBoxes.count() ||
      !mesh.ObjectCentroids.exists() || new_object > mesh.ObjectCentroids.count())
    return false;
  const int nm = mesh.node_count, em = mesh.element_count;
  const int n = m.node_count(), e = m.element_count();
  // The counts are raised before the resize, which receives both the new and the old sizes.
  mesh.node_count = nm + n;
  mesh.element_count = em + e;
  core::resize_object_arrays(em + e, em, nm + n, nm, mesh, node_connections);
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c <= 3; ++c) mesh.NodeCoordinates(c, nm + k) = m.coordinates(c, k);
  for (int k = 1; k <= e; ++k) {
    // Connectivity is offset by the old node count: the object's node 3 becomes model node nm + 3.
    for (int j = 1; j <= 8; ++j) mesh.ElementConnectivity(j, em + k) = m.connectivity(j, k) + nm;
    mesh.ElementObjectIds(em + k) = new_object;
  }
  if (m.cooling_count > 0)
    for (int k = 1; k <= n; ++k)
      if (m.cooling_marks(k) == 1) {
        mesh.NodeKindPairs(1, nm + k) = 1;
        mesh.NodeKindPairs(2, nm + k) = new_object;
      }
  const Extent box = extent_of(m);
  float fsum[3] = {0, 0, 0};
  for (int k = 1; k <= n; ++k)
    for (int c = 0; c < 3; ++c) fsum[c] = fsum[c] + m.coordinates(c + 1, k);
  for (int c = 0; c < 3; ++c) {
    mesh.ObjectBoxes(c + 1, 1, new_object) = box.lo[c];
    mesh.ObjectBoxes(c + 1, 2, new_object) = box.hi[c];
    // An object without nodes has its centroid at the origin rather than 0 / 0.
    mesh.ObjectCentroids(c + 1, new_object) = n > 0 ? fsum[c] / float(n) : 0.0f;
  }
  return true;
}

void show_model_after_add(std::int32_t new_object, AddObjectContext& cx) {
  core::ModelMesh& mesh = cx.mesh;
  const int nodes = mesh.node_count, elements = mesh.element_count;
  const int objects = cx.objects.case_object_count;
  const int tools = std::clamp(int(cx.tool_count), 0, core::tool_slots);
  const int point_capacity = std::max(int(mesh.max_tool_surface_nodes), 0);
  const int triangle_capacity = std::max(int(mesh.max_tool_surface_facets), 0);

  // Vertices: the model nodes, then each tool's points after those of the tools before it.
  std::vector<float> x, y, z;
  // tool_offset[t-1] is where tool t's points start and tool_offset[tools] is where the last
  // tool's points end.
  std::vector<int> tool_offset(std::size_t(tools) + 1, nodes);
  const std::int64_t room = std::int64_t(nodes) + std::int64_t(point_capacity) * tools;
  x.reserve(std::size_t(room));
  y.reserve(std::size_t(room));
  z.reserve(std::size_t(room));
  for (int k = 1; k <= nodes; ++k) {
    x.push_back(mesh.NodeCoordinates(1, k));
    y.push_back(mesh.NodeCoordinates(2, k));
    z.push_back(mesh.NodeCoordinates(3, k));
  }
  for (int t = 1; t <= tools; ++t) {
    tool_offset[std::size_t(t - 1)] = int(x.size());
    // A tool's points are limited both by its clamped count and by the array's actual second
    // extent.
    const int points = std::min(held(mesh.tool_surface_node_counts, t, point_capacity),
                                mesh.tool_surface_nodes.exists() ? mesh.tool_surface_nodes.extent(2) : 0);
    for (int p = 1; p <= points; ++p) {
      x.push_back(mesh.tool_surface_nodes(t, p, 1));
      y.push_back(mesh.tool_surface_nodes(t, p, 2));
      z.push_back(mesh.tool_surface_nodes(t, p, 3));
    }
  }
  tool_offset[std::size_t(tools)] = int(x.size());
  const std::size_t model = std::size_t(nodes);
  // The view is fitted to the model nodes only; tool points lie past model in the same arrays.
  view::fit_if_requested(cx.program.fit_view_request, cx.camera, std::span<const float>(x.data(), model),
                         std::span<const float>(y.data(), model), std::span<const float>(z.data(), model));

  const std::int64_t f = std::int64_t(elements) + std::int64_t(triangle_capacity) * tools;
  // Each element contributes up to six faces, and tool triangles are counted the same way; the
  // stored capacity is capped at INT32_MAX.
  cx.program.scene_capacity = int(std::min<std::int64_t>(6 * f, INT32_MAX));
  kit::open_scene(room, 6 * f, 6 * f);
  kit::add_vertices(x, y, z);

  core::BoundaryFaceList& faces = mesh.boundary_faces;
  // The face arrays are sized for six faces per element and face_count is reset before extraction
  // fills them.
  faces.faces.create(4, 6 * elements, 0);
  faces.owners.create(6 * elements, 0);
  faces.face_count = 0;
  core::extract_boundary_faces(mesh.ElementConnectivity, faces, elements);
  mesh.boundary_faces_valid = 1;

  for (int j = 1; j <= objects; ++j) {
    std::int32_t blue = 0, green = 0, red = 0;
    core::get_object_display_colour(j, blue, green, red);
    // The new object is highlighted only when other objects exist to set it apart from.
    if (j == new_object && objects > 1) {
      red = new_object_rgb[0];
      green = new_object_rgb[1];
      blue = new_object_rgb[2];
    }
    kit::define_material(j, kit::rgb(red, green, blue));
  }
  // Material numbers past the objects and tools are used for cooling faces and tool-connection
  // faces.
  const int cooling = tools + objects + 1, connection = tools + objects + 2;
  kit::define_material(cooling, kit::rgb(cooling_face_rgb[0], cooling_face_rgb[1], cooling_face_rgb[2]));
  kit::define_material(connection,
                       kit::rgb(tool_connection_face_rgb[0], tool_connection_face_rgb[1], tool_connection_face_rgb[2]));

  const bool marks = cx.node_connections.exists() && cx.node_connections.count() >= nodes;
  for (int fc = 1; fc <= faces.face_count; ++fc) {
    const int corners[4] = {faces.faces(1, fc), faces.faces(2, fc), faces.faces(3, fc), faces.faces(4, fc)};
    bool cooled = true;
    // A face counts as cooled only if all four corners have kind 1; cooling colour wins over
    // connection colour.
    for (int c : corners) cooled = cooled && mesh.NodeKindPairs(1, c) == 1;
    int material = mesh.ElementObjectIds(faces.owners(fc));
    if (cooled) {
      material = cooling;
    } else if (cx.weld_strength_testing && marks) {
      const int mark = cx.node_connections(corners[0]);
      bool same = mark > 0;
      for (int c : corners) same = same && cx.node_connections(c) == mark;
      if (same) material = connection;
    }
    kit::use_material(material);
    kit::add_facet(corners);
  }

  // Tool surfaces are drawn only for simulation types 1 and 2.
  if (cx.simulation_type == 1 || cx.simulation_type == 2) {
    for (int t = 1; t <= tools; ++t) {
      const int triangles = std::min(held(mesh.tool_surface_facet_counts, t, triangle_capacity),
                                     mesh.tool_surface_facets.exists() ? mesh.tool_surface_facets.extent(2) : 0);
      if (triangles < 1) continue;
      const int g = view::tool_grey(t);
      kit::define_material(objects + t, kit::rgb(g, g, g));
      kit::use_material(objects + t);
      // The point count is recovered from the offsets, so it matches what was actually added for
      // this tool.
      const int points = tool_offset[std::size_t(t)] - tool_offset[std::size_t(t - 1)];
      for (int tri = 1; tri <= triangles; ++tri) {
        int corners[3];
        bool inside = true;
        for (int c = 1; c <= 3; ++c) {
          const int p = mesh.tool_surface_facets(t, tri, c);
          // A corner outside its own tool's points would land on another tool's or a node.
          inside = inside && p >= 1 && p <= points;
          corners[c - 1] = p + tool_offset[std::size_t(t - 1)];
        }
        if (inside) kit::add_facet(corners);
      }
    }
  }
  kit::close_scene();
}

AddObjectStatus add_library_object(std::string_view path, const AddObjectRequest& request, AddObjectContext& cx,
                                   std::int32_t& block_count, float& revision) {
  core::ModelMesh& mesh = cx.mesh;
  // The same bounds check that append makes is done here before the file is read, so a refused
  // request reads nothing.
  if (request.new_object < 1 || !mesh.ObjectBoxes.exists() || request.new_object > mesh.ObjectBoxes.count() ||
      !mesh.ObjectCentroids.exists() || request.new_object > mesh.ObjectCentroids.count())
    return AddObjectStatus::refused;
  formats::library_object::LibraryObject head;
  LibraryMesh object;
  if (!read_library_mesh(path, MeshSource::building_blocks, head, object)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_object_text, add_object_title);
    return AddObjectStatus::damaged;
  }
  block_count = head.blocks.block_count;
  revision = head.revision;
  place_library_object(object, request, mesh, cx.objects);
  // Its refusal conditions match the check at the top, so the object is appended here.
  append_library_object(object, request.new_object, mesh, cx.node_connections);
  show_model_after_add(request.new_object, cx);
  return AddObjectStatus::added;
}

}  // namespace casefiles
