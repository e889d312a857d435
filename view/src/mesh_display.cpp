// The result mesh scene: vertex list with mirrored blocks, faces, the cut, markers and tool surfaces.
#include "view/mesh_display.hpp"

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

#include "core/object_colours.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "view/cut_plane.hpp"
#include "view/primitives.hpp"

namespace view {

namespace {

// Segment count handed to draw_sphere_marker for every contact-point and picked-node marker drawn
// in this file.
constexpr int marker_segments = 8;

// Counts the mirror planes switched on, 0 to 3. The vertex list holds 2 to that power blocks, so
// with XY and ZX on there are 4 blocks.
int mirror_count(const core::DisplayOptions& d) { return int(d.mirror_xy) + int(d.mirror_yz) + int(d.mirror_zx); }

// Returns the count clipped to what the array holds along `dim`, and 0 when the array does not
// exist. With count 120 and extent 100 it gives 100, and a negative count gives 0.
int held(int count, const auto& array, int dim) {
  if (!array.exists()) return 0;
  return std::clamp(count, 0, array.extent(dim));
}

// Only an explicit 0 hides an entry. An index below 1 counts as shown, and so does one past the
// array's end.
bool shown(const core::OneBased<int, 1>& flags, int i) {
  // Entries the Options dialog has not made yet are shown.
  return !flags.exists() || i < 1 || i > flags.extent(1) || flags(i) != 0;
}

// Defined as material B+T+2 just before each use, for contact points and picked nodes alike.
constexpr std::uint32_t marker_colour = kit::rgb(255, 0, 185);

// Holds one step's scene build. build_vertices must run first: it sets `first` and fills x, y, z,
// which vertex(), marker_at and the cut distances then read.
struct Builder {
  const core::ResultStepFields& r;
  const core::DisplayOptions& d;
  StepCounts c;
  // The number of node entries the kind and code arrays cover, set by the caller after
  // construction.
  int kinds_held = 0, codes_held = 0;
  int base_count = 0;  // Nb: nodes and tool point slots
  int blocks = 1;      // mirrored blocks in the vertex list
  int first = 1;       // scene number of vertex 1 of the list
  std::vector<float> x, y, z;

  // Scene number of 1-based list vertex v in mirrored block `block`. With first 1 and base_count
  // 100, block 2, vertex 5 is 1 - 1 + 200 + 5 = 205.
  int vertex(int block, int v) const { return first - 1 + block * base_count + v; }

  void build_vertices() {
    // Shown position s*p - (s-1)*o, which equals o + s*(p - o): the displacement from the
    // reference is scaled. With s = 2, o = 1 and p = 1.5 the result is 2.
    const float s = d.deformation_scale;
    // Zero-filled, so tool slots past the last packed point stay at the origin.
    const std::size_t total = std::size_t(blocks) * std::size_t(base_count);
    x.assign(total, 0.0f), y.assign(total, 0.0f), z.assign(total, 0.0f);
    // Without reference coordinates for every node the step is shown as it stands.
    const bool has_reference = held(r.node_count, r.reference_coords, 2) >= c.nodes;
    const float* cur = r.node_coords.data();
    // Without a reference the formula reads s*p - (s-1)*p = p, the current position.
    const float* ref = has_reference ? r.reference_coords.data() : cur;
    // Each node takes extent(1) floats; only the first three are read.
    const std::size_t stride = std::size_t(r.node_coords.extent(1));
    const std::size_t rstride = has_reference ? std::size_t(r.reference_coords.extent(1)) : stride;
    for (int n = 0; n < c.nodes; ++n) {
      const float* p = cur + std::size_t(n) * stride;
      const float* o = ref + std::size_t(n) * rstride;
      x[n] = s * p[0] - (s - 1.0f) * o[0];
      y[n] = s * p[1] - (s - 1.0f) * o[1];
      z[n] = s * p[2] - (s - 1.0f) * o[2];
    }
    // Tool points are packed after the nodes with no gap up to the capacity. Step 7 of
    // build_model_mesh_display recomputes the same bases in the same order.
    int slot = c.nodes;
    for (int t = 1; t <= c.tools; ++t) {
      // A tool cannot claim more slots than the capacity reserved per tool in base_count.
      const int count = std::clamp(r.tool_point_count(t), 0, c.point_capacity);
      for (int p = 1; p <= count; ++p, ++slot) {
        x[slot] = s * r.tool_points(t, p, 1) - (s - 1.0f) * r.reference_tool_points(t, p, 1);
        y[slot] = s * r.tool_points(t, p, 2) - (s - 1.0f) * r.reference_tool_points(t, p, 2);
        z[slot] = s * r.tool_points(t, p, 3) - (s - 1.0f) * r.reference_tool_points(t, p, 3);
      }
    }
    // Each mirror appends a copy of the list so far, in the order XY (z), YZ (x), ZX (y).
    std::size_t length = std::size_t(base_count);
    // Copies the first `length` entries onto the next `length` and negates one coordinate in the
    // copy. With base 10 and XY and YZ on, entries 10-19 have z negated and entries 20-39 have x
    // negated, so entries 30-39 carry both. The vectors were sized for every block, so the copy
    // always fits.
    auto mirror = [&](std::vector<float>& negated) {
      std::copy_n(x.begin(), length, x.begin() + std::ptrdiff_t(length));
      std::copy_n(y.begin(), length, y.begin() + std::ptrdiff_t(length));
      std::copy_n(z.begin(), length, z.begin() + std::ptrdiff_t(length));
      for (std::size_t i = length; i < 2 * length; ++i) negated[i] = -negated[i];
      length *= 2;
    };
    if (d.mirror_xy) mirror(z);
    if (d.mirror_yz) mirror(x);
    if (d.mirror_zx) mirror(y);
    // add_vertices gives the scene number of the first vertex added. vertex() counts from it.
    first = kit::add_vertices(x, y, z);
  }

  // Guards every x[n-1] or dist[n-1] lookup below.
  bool node_ok(int n) const { return n >= 1 && n <= c.nodes; }

  // Node kinds and codes that the step does not hold count as 0.
  int kind(int n) const { return n <= kinds_held ? r.node_kinds(1, n) : 0; }
  // Reads a node code only for nodes the code array holds.
  int code(int n) const { return n <= codes_held ? r.node_code(n) : 0; }

  // Returns a material number, or 0 to use the object's own. The kind-1 test wins over the code
  // test. With B 3 and T 2, four kind-1 corners give 6, and four corners sharing a code of at
  // least 1 give 8.
  int face_material(const std::int32_t* a) const {
    // T comes from the raw tool count, not c.tools, so these numbers match the materials defined
    // in build_model_mesh_display.
    const int B = c.objects, T = r.tool_count > 0 ? r.tool_count : 0;
    bool kind1 = true;
    for (int i = 0; i < 4; ++i) kind1 = kind1 && kind(a[i]) == 1;
    if (kind1) return B + T + 1;
    const int first_code = code(a[0]);
    bool coded = first_code >= 1;
    for (int i = 1; i < 4; ++i) coded = coded && code(a[i]) == first_code;
    if (coded) return B + T + 3;
    return 0;  // the object's own
  }

  // Facet `corners` in every block, reversed (first corner kept) in blocks of odd reflection count.
  void facet_in_blocks(const int* v, int n, int block_limit) {
    int corners[4];
    for (int b = 0; b < block_limit; ++b) {
      // A block whose index has an odd number of bits set is an odd count of reflections. A
      // reflection flips the winding, and reversing the corners restores it. Blocks 1, 2 and 4 are
      // reversed; block 3 is not.
      const bool reversed = (std::popcount(unsigned(b)) & 1) != 0;
      corners[0] = vertex(b, v[0]);
      // For n = 4 a reversed facet runs v0, v3, v2, v1.
      for (int i = 1; i < n; ++i) corners[i] = vertex(b, reversed ? v[n - i] : v[i]);
      kit::add_facet(std::span<const int>(corners, std::size_t(n)));
    }
  }

  // Uses the base block's position only, so markers are not mirrored. The translate back keeps
  // later drawing where it was.
  void marker_at(int node) {
    const float mx = x[node - 1], my = y[node - 1], mz = z[node - 1];
    kit::translate(mx, my, mz);
    draw_sphere_marker(d.contact_point_radius, marker_segments);
    kit::translate(-mx, -my, -mz);
  }
};

// Adds one new vertex and returns its number.
int add_point(const Point3& p) {
  // Passes one-element spans for x, y and z.
  return kit::add_vertices(std::span<const float>(&p[0], 1), std::span<const float>(&p[1], 1),
                           std::span<const float>(&p[2], 1));
}

// Every corner becomes a new vertex, even when no facet follows. The facet numbers them first + i,
// taking the points as consecutively numbered.
void add_section(const ElementSection& s, const CutPlane& plane) {
  int first = 0;
  for (int i = 0; i < s.count; ++i) {
    const int v = add_point(s.corners[i].world);
    if (i == 0) first = v;
  }
  // Fewer than 3 corners make no facet. More than 8 would overrun `corners`.
  if (s.count < 3 || s.count > 8) return;
  const bool reversed = section_reversed(s, plane);
  int corners[8];
  corners[0] = first;
  for (int i = 1; i < s.count; ++i) corners[i] = first + (reversed ? s.count - i : i);
  kit::add_facet(std::span<const int>(corners, std::size_t(s.count)));
}

}  // namespace

std::uint32_t object_display_colour(int object) {
  std::int32_t blue = 0, green = 0, red = 0;
  // The core reports blue, green and red separately; they are repacked in kit::rgb's order.
  core::get_object_display_colour(object, blue, green, red);
  return kit::rgb(red, green, blue);
}

// Each count is the stated one clipped to every array it indexes, so loops over it stay inside
// them. With element_count 50, connectivity holding 50 and element_object holding 40, elements is
// 40.
StepCounts usable_step_counts(const core::ResultStepFields& r) {
  StepCounts c;
  c.nodes = held(r.node_count, r.node_coords, 2);
  c.elements = std::min(held(r.element_count, r.connectivity, 2), held(r.element_count, r.element_object, 1));
  c.faces = std::min(held(r.boundary_face_count, r.boundary_faces, 2), held(r.boundary_face_count, r.face_owner, 1));
  c.objects = std::max(r.object_count, 0);
  c.contacts = held(r.contact_point_count, r.contact_nodes, 1);
  c.tools = std::min({held(r.tool_count, r.tool_point_count, 1), held(r.tool_count, r.tool_facet_count, 1),
                      held(r.tool_count, r.tool_points, 1), held(r.tool_count, r.reference_tool_points, 1),
                      held(r.tool_count, r.tool_facets, 1)});
  // The capacities are clipped to the tool arrays' second extent only when some tool is usable.
  // Otherwise they are the stated values, made non-negative.
  c.point_capacity = c.tools > 0 ? std::min(held(r.tool_point_capacity, r.tool_points, 2),
                                            held(r.tool_point_capacity, r.reference_tool_points, 2))
                                 : std::max(r.tool_point_capacity, 0);
  c.facet_capacity = c.tools > 0 ? held(r.tool_facet_capacity, r.tool_facets, 2) : std::max(r.tool_facet_capacity, 0);
  return c;
}

// Grey level for tools 1 to 4; any other tool number gets 255.
int tool_grey(int tool) {
  switch (tool) {
    case 1:
      return 224;
    case 2:
      return 160;
    case 3:
      return 128;
    case 4:
      return 192;
    default:
      return 255;
  }
}

MeshSceneSize mesh_display_scene_size(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  // k is the block count, doubled when the cut is on. With the cut on and two mirrors it is 2 << 2
  // = 8. The 64-bit products keep large meshes from overflowing.
  const std::int64_t k = (std::int64_t{d.cut_plane_on} + 1) << mirror_count(d);
  const std::int64_t T = std::max(r.tool_count, 0), V = std::max(r.tool_point_capacity, 0);
  const std::int64_t M = std::max(r.tool_facet_capacity, 0), N = std::max(r.node_count, 0);
  const std::int64_t E = std::max(r.element_count, 0), B = std::max(r.object_count, 0);
  const std::int64_t cp = std::max(r.contact_point_count, 0);
  MeshSceneSize s;
  s.vertices = k * (T * V + N) + 26 * cp + 130;
  s.facets = k * (T * M + 6 * E) + 32 * cp + 160;
  // Covers the highest material number used, B+T+3.
  s.materials = B + T + 3;
  return s;
}

// Keeps the facet count within int range.
int mesh_scene_capacity(const MeshSceneSize& size) { return int(std::clamp<std::int64_t>(size.facets, 0, INT_MAX)); }

// Reports the capacity from the same sizes the scene is opened with.
void open_mesh_display_scene(const MeshSceneSize& size, int& scene_capacity) {
  scene_capacity = mesh_scene_capacity(size);
  kit::open_scene(size.vertices, size.facets, size.materials);
}

void build_model_mesh_display(const core::ResultStepFields& r, const core::DisplayOptions& d, int picked_node_1,
                              int picked_node_2) {
  Builder b{r, d, usable_step_counts(r), 0, 0, 0, 1, 1, {}, {}, {}};
  // The aggregate leaves these two at 0; they are set here from the node arrays.
  b.kinds_held = held(r.node_count, r.node_kinds, 2);
  b.codes_held = held(r.node_count, r.node_code, 1);
  const StepCounts& c = b.c;
  // T is the raw tool count, used for material numbering like face_material; c.tools bounds the
  // loops.
  const int B = c.objects, T = std::max(r.tool_count, 0);
  // Each tool reserves its full point capacity in every block.
  b.base_count = c.nodes + c.tools * c.point_capacity;
  b.blocks = 1 << mirror_count(d);

  // 1. All base and mirrored vertices in one call.
  b.build_vertices();

  // 2. The plane; without a usable normal the scene is drawn as if the cut were off.
  const CutPlane plane = make_cut_plane(d.cut_plane, d.cut_plane_on);
  // dist and side are filled only when the plane is active, and steps 4 and 5 read them only then.
  std::vector<float> dist;
  std::vector<NodeSide> side;
  if (plane.active) {
    dist.resize(std::size_t(c.nodes));
    side.resize(std::size_t(c.nodes));
    for (int n = 0; n < c.nodes; ++n) {
      // Distances are taken on the base block's deformed positions.
      dist[n] = signed_distance(plane, b.x[n], b.y[n], b.z[n]);
      side[n] = classify_node(dist[n]);
    }
  }

  // 3. Materials of the objects and of the coded faces.
  for (int i = 1; i <= B; ++i) kit::define_material(i, object_display_colour(i));
  // Materials B+1 to B+T belong to the tools (step 7). B+T+2 is defined only when markers are
  // drawn.
  kit::define_material(B + T + 1, kit::rgb(150, 255, 255));
  kit::define_material(B + T + 3, kit::rgb(120, 200, 120));

  // 4. Boundary faces.
  const int face_blocks = plane.active ? 1 : b.blocks;
  for (int f = 1; f <= c.faces; ++f) {
    const int owner = r.face_owner(f);
    // A face whose owner lies outside the usable elements is skipped.
    if (owner < 1 || owner > c.elements) continue;
    const int object = r.element_object(owner);
    if (!shown(d.visible_objects, object)) continue;
    const std::int32_t* a = r.boundary_faces.entry(f);
    // All four corners must be usable before any position is read.
    if (!b.node_ok(a[0]) || !b.node_ok(a[1]) || !b.node_ok(a[2]) || !b.node_ok(a[3])) continue;
    const int coded = b.face_material(a);
    // Material 0 from face_material means the owning object's colour.
    kit::use_material(coded ? coded : object);
    const int v[4] = {a[0], a[1], a[2], a[3]};
    if (!plane.active) {
      b.facet_in_blocks(v, 4, face_blocks);
      continue;
    }
    std::array<Point3, 4> pos;
    std::array<float, 4> dd;
    for (int i = 0; i < 4; ++i) {
      pos[i] = {b.x[a[i] - 1], b.y[a[i] - 1], b.z[a[i] - 1]};
      dd[i] = dist[a[i] - 1];
    }
    ClippedFace clipped;
    clip_face(pos, dd, clipped);
    // A face wholly on the far side yields no corners.
    if (clipped.corner_count == 0) continue;
    // clip_face adds at most two new points.
    int added[2] = {0, 0};
    for (int k = 0; k < clipped.new_count; ++k) added[k] = add_point(clipped.new_points[k]);
    // A clipped quadrilateral has up to five corners.
    int corners[5];
    for (int i = 0; i < clipped.corner_count; ++i) {
      const int k = clipped.corners[i];
      // k >= 0 names original corner a[k]; a negative k names new point -1-k, so -1 is added[0]
      // and -2 is added[1].
      corners[i] = k >= 0 ? b.vertex(0, a[k]) : added[-1 - k];
    }
    kit::add_facet(std::span<const int>(corners, std::size_t(clipped.corner_count)));
  }

  // 5. Element sections. Distances were computed once per node; an element wholly on one side is
  // passed over before its corners are gathered.
  if (plane.active) {
    // The last visible element's object, 0 when none was visible.
    int last_object = 0;
    ElementSection section;
    for (int e = 1; e <= c.elements; ++e) {
      const int object = r.element_object(e);
      if (!shown(d.visible_objects, object)) continue;
      last_object = object;
      const std::int32_t* en = r.connectivity.entry(e);
      bool ok = true, any_remaining = false, any_other = false;
      // All eight nodes must be usable. The same pass records whether the element has nodes on
      // both sides.
      for (int i = 0; i < 8 && ok; ++i) {
        if (!b.node_ok(en[i])) {
          ok = false;
          break;
        }
        const NodeSide s = side[en[i] - 1];
        any_remaining = any_remaining || s == NodeSide::remaining;
        any_other = any_other || s != NodeSide::remaining;
      }
      // Only elements straddling the plane are sectioned.
      if (!ok || !any_remaining || !any_other) continue;
      std::array<int, 8> nodes;
      std::array<float, 8> dd;
      std::array<Point3, 8> pos;
      for (int i = 0; i < 8; ++i) {
        const int n = en[i];
        nodes[i] = n;
        dd[i] = dist[n - 1];
        pos[i] = {b.x[n - 1], b.y[n - 1], b.z[n - 1]};
      }
      walk_element_section(nodes, dd, pos, section);
      if (section.count == 0) continue;
      kit::use_material(object);
      // The section takes the element's object material set just above.
      add_section(section, plane);
    }
    // Every visible element made its object's material current in turn; leave the scene as that does.
    if (last_object != 0) kit::use_material(last_object);
  }

  // 6. Contact points: neither mirrored nor hidden with their objects.
  if (d.contact_points_shown) {
    // Defined anew here because step 8 also defines it, and either may run alone.
    kit::define_material(B + T + 2, marker_colour);
    kit::use_material(B + T + 2);
    // c.contacts is clipped to the contact-node array.
    for (int i = 1; i <= c.contacts; ++i) {
      const int node = r.contact_nodes(i);
      if (b.node_ok(node)) b.marker_at(node);
    }
  }

  // 7. Tool surfaces, whole also while the cut is on; the grey is defined again for every facet.
  int packed = c.nodes;
  for (int t = 1; t <= c.tools; ++t) {
    const int base = packed;
    const int points = std::clamp(r.tool_point_count(t), 0, c.point_capacity);
    // Hidden tools still advance `packed`, keeping later tools' bases right.
    packed += points;
    if (!shown(d.visible_tools, t)) continue;
    // Facet counts are clipped to the capacity the facet array holds.
    const int facets = std::clamp(r.tool_facet_count(t), 0, c.facet_capacity);
    const std::uint32_t grey = kit::rgb(tool_grey(t), tool_grey(t), tool_grey(t));
    for (int k = 1; k <= facets; ++k) {
      kit::use_material(B + t);
      kit::define_material(B + t, grey);
      kit::show_both_sides(B + t);  // an open plate: seen from either side
      // Tool-local 1-based point numbers become list numbers. With 100 nodes and tool 1 holding 20
      // points, tool 2's base is 120 and its point 3 is list vertex 123.
      const int v[3] = {base + r.tool_facets(t, k, 1), base + r.tool_facets(t, k, 2), base + r.tool_facets(t, k, 3)};
      // Tools are drawn in every block, whether or not the cut is on.
      b.facet_in_blocks(v, 3, b.blocks);
    }
  }

  // 8. The distance tool's nodes.
  if (picked_node_1 >= 1 && b.node_ok(picked_node_1)) {
    kit::define_material(B + T + 2, marker_colour);
    kit::use_material(B + T + 2);
    b.marker_at(picked_node_1);
    if (picked_node_2 >= 1 && b.node_ok(picked_node_2)) b.marker_at(picked_node_2);
  }
  // 9. The working arrays go with the builder.
}

// Returns node coordinates as drawn, deformed and unmirrored. The span may alias `scratch`, so it
// stays valid only while scratch is unchanged.
std::span<const float> shown_node_coords(const core::ResultStepFields& r, const core::DisplayOptions& d,
                                         std::vector<float>& scratch) {
  const float s = d.deformation_scale;
  const int nodes = usable_step_counts(r).nodes;
  const bool has_reference = nodes > 0 && held(r.node_count, r.reference_coords, 2) >= nodes;
  // The stored array is returned as it stands when the scale is 1, there is no full reference, or
  // either array is not packed three floats per node.
  if (s == 1.0f || !has_reference || r.node_coords.extent(1) != 3 || r.reference_coords.extent(1) != 3)
    return r.node_coords.storage();
  // Sized to the usable nodes, which may be fewer than the stored array holds.
  scratch.resize(3 * std::size_t(nodes));
  const float* p = r.node_coords.data();
  const float* o = r.reference_coords.data();
  for (std::size_t i = 0; i < scratch.size(); ++i) scratch[i] = s * p[i] - (s - 1.0f) * o[i];
  return scratch;
}

}  // namespace view
