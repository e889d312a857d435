// Closing the gaps between the groups of objects: after the tool contact, groups that share a tool
// or lie on the xy symmetry plane become one; then, round by round, the first group (in group
// order) that sees another group straight above or below one of its surface nodes is moved along
// z onto it, or the other group onto it when the lower one holds a workpiece. Only z changes, so
// the vertical rays of every round use one grid of the face triangles' xy boxes, built once.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/ray_kernels.hpp"
#include "editor/gap_closing.hpp"

namespace editor {

namespace {

// Squared hit distances up to this value count as a distance of exactly 0, so a node already
// touching a face (within about 0.00316) reports a zero gap rather than a tiny one.
constexpr double zero_distance_squared = 1.0e-5;

// Wraps the mesh's boundary face list. `object` holds, for each 0-based face, the object id of its
// owning element, or 0 when the owner is out of range; close_gaps fills it before any ray is cast.
struct Faces {
  const core::BoundaryFaceList* list_ = nullptr;
  std::vector<std::int32_t> object;  // per face (0-based)
  const core::BoundaryFaceList& list() const { return *list_; }
};

// The faces bucketed by their xy boxes, each bucket in ascending face order, so that a ray meets
// its candidates in (face, triangle) order. Beside the buckets, one record per face: its xy box
// and, refreshed every round, its z range and group; a ray tries only the faces whose box holds it
// and that could give a strictly nearer hit.
struct FaceRecord {
  // The face's xy box, grown on each side by `slack` so that near-miss hits accepted by the ray
  // test still fall inside it.
  float x0, y0, x1, y1;  // widened
  // zlo and zhi are the face's z range, rewritten by refresh each round because nodes move along
  // z; slack is the widening used for the box.
  float zlo, zhi, slack;
  // Group of the face's object this round, or 0 when the object id is outside object_group; no
  // ray's filter accepts group 0.
  std::int32_t group;
};

// A uniform xy grid with buckets in compressed form: the faces of cell c are items[first[c] ..
// first[c+1]), and cell (x, y) has index x + dim[0] * y.
struct FaceGrid {
  float lo[2] = {0, 0}, cell = 1.0f;
  int dim[2] = {0, 0};
  std::vector<std::int32_t> first, items;  // 0-based faces
  std::vector<FaceRecord> face;

  // Face k has four 1-based corner node ids at faces[4k .. 4k+3], and node v has its xyz at
  // xyz[3(v-1) ..]; only xy is read here, since z changes between rounds.
  void build(const core::ModelMesh& m, const Faces& f) {
    const std::int32_t count = f.list().face_count;
    face.assign(static_cast<std::size_t>(count), FaceRecord{});
    float glo[2] = {1e30f, 1e30f}, ghi[2] = {-1e30f, -1e30f};
    double extent = 0.0;
    const float* xyz = m.NodeCoordinates.data();
    const std::int32_t* corner = f.list().faces.data();
    for (std::size_t k = 0; k < face.size(); ++k) {
      float b[4] = {1e30f, 1e30f, -1e30f, -1e30f};
      for (int c = 0; c < 4; ++c) {
        const float* q = xyz + 3 * static_cast<std::ptrdiff_t>(corner[4 * k + static_cast<std::size_t>(c)] - 1);
        b[0] = std::min(b[0], q[0]);
        b[1] = std::min(b[1], q[1]);
        b[2] = std::max(b[2], q[0]);
        b[3] = std::max(b[3], q[1]);
      }
      // The ray test accepts points a hair outside a triangle: widen by a little more.
      const float size = std::max(b[2] - b[0], b[3] - b[1]);
      // The widening grows with face size; for a face 2 wide in x and 1 in y, size = 2 and widen =
      // 1e-4 + 2e-4 = 3e-4.
      const float widen = 1.0e-4f + 1.0e-4f * size;
      FaceRecord& r = face[k];
      r = {b[0] - widen, b[1] - widen, b[2] + widen, b[3] + widen, 0.0f, 0.0f, widen, 0};
      glo[0] = std::min(glo[0], r.x0);
      glo[1] = std::min(glo[1], r.y0);
      ghi[0] = std::max(ghi[0], r.x1);
      ghi[1] = std::max(ghi[1], r.y1);
      extent += size;
    }
    // With no faces, `first` stays empty, so at() returns an empty range and the fast cast finds
    // nothing.
    if (count == 0) return;
    // The starting cell is the mean face size, floored at 1e-3 so that a mesh of tiny faces cannot
    // blow up the cell count.
    cell = std::max(static_cast<float>(extent / count), 1.0e-3f);
    // The cell grows by 1.5 until there are at most 2 * count + 64 cells. With 100 faces the limit
    // is 264; for a span of 30 in x and y with cell 1, 31 * 31 = 961 cells, then cell 1.5 gives 21
    // * 21 = 441, then cell 2.25 gives 14 * 14 = 196, which fits.
    const double limit = 2.0 * count + 64.0;
    for (;;) {
      for (int i = 0; i < 2; ++i) {
        lo[i] = glo[i];
        dim[i] = static_cast<int>(std::floor((ghi[i] - glo[i]) / cell)) + 1;
      }
      if (static_cast<double>(dim[0]) * dim[1] <= limit) break;
      cell *= 1.5f;
    }
    const std::size_t cells = static_cast<std::size_t>(dim[0]) * static_cast<std::size_t>(dim[1]);
    // Counting sort in two passes. Pass 0 counts the faces of each cell into first[c+1]. Pass 1
    // turns the counts into prefix sums and writes the faces through the `fill` cursors. Faces are
    // visited in ascending order, so every bucket ends up ascending.
    first.assign(cells + 1, 0);
    std::vector<std::int32_t> fill;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        for (std::size_t c = 1; c <= cells; ++c) first[c] += first[c - 1];
        items.resize(static_cast<std::size_t>(first[cells]));
        fill.assign(first.begin(), first.end() - 1);
      }
      for (std::size_t q = 0; q < face.size(); ++q) {
        const FaceRecord& b = face[q];
        // Clamping keeps box edges that fall on the far grid border, after floating-point
        // division, inside the last cell.
        const int x0 = std::clamp(static_cast<int>(std::floor((b.x0 - lo[0]) / cell)), 0, dim[0] - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((b.x1 - lo[0]) / cell)), 0, dim[0] - 1);
        const int y0 = std::clamp(static_cast<int>(std::floor((b.y0 - lo[1]) / cell)), 0, dim[1] - 1);
        const int y1 = std::clamp(static_cast<int>(std::floor((b.y1 - lo[1]) / cell)), 0, dim[1] - 1);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const std::size_t c =
                static_cast<std::size_t>(x) + static_cast<std::size_t>(dim[0]) * static_cast<std::size_t>(y);
            if (pass == 0)
              ++first[c + 1];
            else
              items[static_cast<std::size_t>(fill[c]++)] = static_cast<std::int32_t>(q);
          }
      }
    }
  }

  // The z ranges and groups of this round.
  void refresh(const core::ModelMesh& m, const Faces& f, const std::vector<std::int32_t>& object_group) {
    const float* xyz = m.NodeCoordinates.data();
    const std::int32_t* corner = f.list().faces.data();
    for (std::size_t k = 0; k < face.size(); ++k) {
      float a = 1e30f, b = -1e30f;
      for (int c = 0; c < 4; ++c) {
        const float z = xyz[3 * static_cast<std::ptrdiff_t>(corner[4 * k + static_cast<std::size_t>(c)] - 1) + 2];
        a = std::min(a, z);
        b = std::max(b, z);
      }
      const std::int32_t obj = f.object[k];
      face[k].zlo = a;
      face[k].zhi = b;
      // Matches face_group: an object id outside 1..n gets group 0.
      face[k].group = obj >= 1 && static_cast<std::size_t>(obj) < object_group.size()
                          ? object_group[static_cast<std::size_t>(obj)]
                          : 0;
    }
  }

  // Returns the bucket of the cell that holds (x, y). The negated comparisons also send NaN
  // coordinates to the empty range, as they do for points outside the grid.
  std::pair<const std::int32_t*, const std::int32_t*> at(float x, float y) const {
    if (first.empty()) return {nullptr, nullptr};
    const float rx = std::floor((x - lo[0]) / cell), ry = std::floor((y - lo[1]) / cell);
    if (!(rx >= 0.0f) || !(ry >= 0.0f) || rx >= static_cast<float>(dim[0]) || ry >= static_cast<float>(dim[1]))
      return {nullptr, nullptr};
    const std::size_t c =
        static_cast<std::size_t>(rx) + static_cast<std::size_t>(dim[0]) * static_cast<std::size_t>(ry);
    return {items.data() + first[c], items.data() + first[c + 1]};
  }
};

// A distance of 1e9 with group 0 means no hit yet; callers test group != 0 to tell whether
// anything was hit.
struct Hit {
  double distance = 1.0e9;
  std::int32_t group = 0;
};

struct Closer {
  core::ModelMesh& m;
  const core::ObjectTable& o;
  std::int32_t tool_count;
  bool fast;
  Faces faces;
  FaceGrid grid;
  // Index 0 is unused; groups are numbered 1..groups, and 0 marks an object or node with no group.
  std::vector<std::int32_t> object_group;  // 1..n
  std::vector<std::int32_t> node_group;    // 1..nn
  std::int32_t groups = 0;

  core::Vec3 point(std::int32_t v) const {
    return {m.NodeCoordinates(1, v), m.NodeCoordinates(2, v), m.NodeCoordinates(3, v)};
  }

  std::int32_t face_group(std::int32_t f) const {  // 0-based face
    const std::int32_t k = faces.object[static_cast<std::size_t>(f)];
    return k >= 1 && static_cast<std::size_t>(k) < object_group.size() ? object_group[static_cast<std::size_t>(k)] : 0;
  }

  // The ray from node v along +z (up) or -z against triangle q (2 * face + t); keeps the nearest.
  void try_triangle(const core::Vec3& p, std::int32_t q, bool up, Hit& best) const {
    const std::int32_t f = q / 2 + 1;
    const int t = q % 2;
    const int corners[2][3] = {{1, 2, 3}, {3, 4, 1}};
    // The second point lies one unit along the ray, so the pair p, b gives the ray its direction.
    const core::Vec3 b = {p[0], p[1], p[2] + (up ? 1.0f : -1.0f)};
    core::Vec3 hit{};
    std::int32_t code = 0;
    core::intersect_ray_triangle(p, b, point(faces.list().faces(corners[t][0], f)),
                                 point(faces.list().faces(corners[t][1], f)),
                                 point(faces.list().faces(corners[t][2], f)), hit, code);
    if (code != core::ray_hit_inside && code != core::ray_hit_edge) return;
    const double dx = hit[0] - p[0], dy = hit[1] - p[1], dz = hit[2] - p[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    const double d = d2 <= zero_distance_squared ? 0.0 : std::sqrt(d2);
    // The strict comparison keeps the first of equally near hits in the order tried, and gap
    // distances collapse to 0 first, so touching surfaces tie at 0.
    if (d < best.distance) best = {d, face_group(f - 1)};
  }

  // The nearest hits of the rays from v upwards (`up`, when given) and downwards (`down`) on the
  // faces whose group passes `take`.
  template <typename Take>
  void cast(std::int32_t v, Take take, Hit* up, Hit* down) const {
    const core::Vec3 p = point(v);
    // The fast path tries only the faces in the point's grid cell, and skips those whose z range
    // cannot give a hit nearer than the current best.
    if (fast) {
      // A hit lies within the face's z range up to the rounding of the ray test; d^2 <= 1e-5 counts
      // as 0, so a face can be passed over only when it is farther than that as well.
      constexpr double zero_reach = 0.0032;
      const auto [b, e] = grid.at(p[0], p[1]);
      for (const std::int32_t* it = b; it != e; ++it) {
        const FaceRecord& r = grid.face[static_cast<std::size_t>(*it)];
        if (!take(r.group)) continue;
        // A bucket holds every face whose box overlaps the cell, so the point must still be tested
        // against this face's own box.
        if (p[0] < r.x0 || p[0] > r.x1 || p[1] < r.y0 || p[1] > r.y1) continue;
        const double margin = r.slack + 1.0e-6 * (std::fabs(p[2]) + 1.0);
        if (up && r.zhi - p[2] + margin >= 0.0) {
          const double near = r.zlo - p[2] - margin;
          // `near` is a lower bound on any hit in this face. The face is skipped only if the bound
          // is beyond both the best so far and zero_reach. Zero_reach (0.0032) exceeds the
          // collapse radius sqrt(1e-5) ≈ 0.00316, so a hit that would collapse to 0 is never
          // missed.
          if (!(near > zero_reach && near > up->distance))
            for (int t = 0; t < 2; ++t) try_triangle(p, 2 * *it + t, true, *up);
        }
        if (down && p[2] - r.zlo + margin >= 0.0) {
          const double near = p[2] - r.zhi - margin;
          if (!(near > zero_reach && near > down->distance))
            for (int t = 0; t < 2; ++t) try_triangle(p, 2 * *it + t, false, *down);
        }
      }
      return;
    }
    // The literal path tries both triangles of every face in an accepted group, in face order.
    for (std::int32_t f = 0; f < faces.list().face_count; ++f)
      if (take(face_group(f)))
        for (int t = 0; t < 2; ++t) {
          if (up) try_triangle(p, 2 * f + t, true, *up);
          if (down) try_triangle(p, 2 * f + t, false, *down);
        }
  }

  template <typename F>
  void each_surface_node_of(std::int32_t g, F f) const {
    // The loop is bounded by both the stated count and the list's real extent; entries may be
    // negative, so their absolute value is the node.
    const std::int32_t count =
        std::min(m.surface_node_count, m.surface_node_list.exists() ? m.surface_node_list.extent() : 0);
    for (std::int32_t j = 1; j <= count; ++j) {
      const std::int32_t v = std::abs(m.surface_node_list(j));
      if (v >= 1 && v <= m.node_count && node_group[static_cast<std::size_t>(v)] == g) f(v);
    }
  }

  // Each node takes the group of the last element, in element order, that uses it. A node shared
  // by elements of different groups therefore follows the later element, and a node used by no
  // element stays 0 and never moves.
  void number_nodes() {
    std::fill(node_group.begin(), node_group.end(), 0);
    for (std::int32_t e = 1; e <= m.element_count; ++e) {
      const std::int32_t k = m.ElementObjectIds(e);
      const std::int32_t g =
          k >= 1 && static_cast<std::size_t>(k) < object_group.size() ? object_group[static_cast<std::size_t>(k)] : 0;
      for (int j = 1; j <= 8; ++j) {
        const std::int32_t v = m.ElementConnectivity(j, e);
        if (v >= 1 && v <= m.node_count) node_group[static_cast<std::size_t>(v)] = g;
      }
    }
  }

  // Keeps group numbers dense: hi becomes lo and every number above hi drops by one. With 4
  // groups, merging 3 and 2 turns 3 into 2 and 4 into 3, leaving 3 groups.
  void merge_groups(std::int32_t a, std::int32_t b) {
    const std::int32_t lo = std::min(a, b), hi = std::max(a, b);
    if (lo == hi) return;
    for (auto* list : {&object_group, &node_group})
      for (std::int32_t& g : *list) {
        if (g == hi)
          g = lo;
        else if (g > hi)
          --g;
      }
    --groups;
  }

  // One round: false when no group sees another.
  bool round() {
    // Z ranges and group numbers have changed since the last round, so the face records must be
    // refreshed first.
    if (fast) grid.refresh(m, faces, object_group);
    std::int32_t g = 0;
    Hit up, down;
    // Stops at the first group, in ascending order, whose surface nodes see any other nonzero
    // group. u and d gather the nearest upward and downward hits over all of that group's nodes.
    for (std::int32_t c = 1; c <= groups && g == 0; ++c) {
      Hit u, d;
      auto other = [c](std::int32_t h) { return h != c && h != 0; };
      each_surface_node_of(c, [&](std::int32_t v) { cast(v, other, &u, &d); });
      if (u.group != 0 || d.group != 0) {
        g = c;
        up = u;
        down = d;
      }
    }
    if (g == 0) return false;
    // The target lies above only when the upward hit is strictly nearer or there is no downward
    // hit; a tie goes to the group below.
    const bool target_above = up.group != 0 && (down.group == 0 || up.distance < down.distance);
    const std::int32_t target = target_above ? up.group : down.group;
    double distance = target_above ? up.distance : down.distance;
    Hit back;
    back.distance = distance;
    // Rays from the target's surface nodes back toward g, starting from the found distance, can
    // only shorten the gap. A nearer point of contact may be visible only from the target's side.
    each_surface_node_of(target, [&](std::int32_t v) {
      cast(
          v, [g](std::int32_t h) { return h == g; }, target_above ? nullptr : &back, target_above ? &back : nullptr);
    });
    distance = std::min(distance, back.distance);

    const std::int32_t lower = target_above ? g : target, upper = target_above ? target : g;
    // If any object in the lower group is a workpiece, the upper group comes down by the gap;
    // otherwise the lower group goes up. For example, with the target above at distance 2.5 and no
    // workpiece in g, every node of g gains +2.5 in z.
    bool workpiece_below = false;
    for (std::size_t k = 1; k < object_group.size(); ++k)
      workpiece_below = workpiece_below ||
                        (object_group[k] == lower && o.object_kind(static_cast<int>(k)) == core::object_kind_workpiece);
    const std::int32_t moved = workpiece_below ? upper : lower;
    const float shift = static_cast<float>(workpiece_below ? -distance : distance);
    std::vector<char> tool_moved(static_cast<std::size_t>(core::tool_slots) + 1, 0);
    for (std::int32_t v = 1; v <= m.node_count; ++v) {
      if (node_group[static_cast<std::size_t>(v)] != moved) continue;
      m.NodeCoordinates(3, v) += shift;
      // Only nodes that have a code entry mark a tool; tool_moved is indexed by the slot that
      // contact_tool gives for the node's code.
      if (v <= m.node_symmetry_codes.extent())
        tool_moved[static_cast<std::size_t>(contact_tool(m.node_symmetry_codes(v), tool_count))] = 1;
    }
    for (std::int32_t t = 1; t <= tool_count; ++t) {
      if (!tool_moved[static_cast<std::size_t>(t)] || !m.tool_surface_nodes.exists()) continue;
      // Each marked tool's surface nodes get the same z shift, so the tool stays with the nodes it
      // touches.
      for (std::int32_t j = 1; j <= m.tool_surface_nodes.extent(2); ++j) m.tool_surface_nodes(t, j, 3) += shift;
    }
    // Every successful round removes one group, so at most groups - 1 rounds run.
    merge_groups(g, target);
    return true;
  }

  // Only z has changed, so only the z bounds and the z centroid of each object are recomputed. The
  // centroid is the mean, over the object's elements, of each element's 8-corner average z.
  void finish_boxes() {
    const std::int32_t n = o.case_object_count;
    if (!m.ObjectBoxes.exists() || m.ObjectBoxes.count() < n || !m.ObjectCentroids.exists() ||
        m.ObjectCentroids.count() < n)
      return;
    std::vector<float> lo(static_cast<std::size_t>(n) + 1, 1e9f), hi(lo.size(), -1e9f), sum(lo.size(), 0.0f);
    std::vector<std::int32_t> count(lo.size(), 0);
    for (std::int32_t e = 1; e <= m.element_count; ++e) {
      const std::int32_t k = m.ElementObjectIds(e);
      if (k < 1 || k > n) continue;
      float z = 0.0f;
      for (int j = 1; j <= 8; ++j) {
        const std::int32_t v = m.ElementConnectivity(j, e);
        if (v < 1 || v > m.node_count) continue;
        const float q = m.NodeCoordinates(3, v);
        lo[static_cast<std::size_t>(k)] = std::min(lo[static_cast<std::size_t>(k)], q);
        hi[static_cast<std::size_t>(k)] = std::max(hi[static_cast<std::size_t>(k)], q);
        z += q;
      }
      sum[static_cast<std::size_t>(k)] += 0.125f * z;
      ++count[static_cast<std::size_t>(k)];
    }
    for (std::int32_t k = 1; k <= n; ++k) {
      m.ObjectBoxes(3, 1, k) = lo[static_cast<std::size_t>(k)];
      m.ObjectBoxes(3, 2, k) = hi[static_cast<std::size_t>(k)];
      if (count[static_cast<std::size_t>(k)] > 0)
        m.ObjectCentroids(3, k) =
            sum[static_cast<std::size_t>(k)] / static_cast<float>(count[static_cast<std::size_t>(k)]);
    }
  }
};

// groups(1..n) gives each object's starting group and groups(n+1) the group count. Returns false
// on malformed input, or when a round finds no contact while more than one group remains.
bool close_gaps(core::ModelMesh& m, const core::ObjectTable& o, std::int32_t tool_count,
                core::OneBased<std::int32_t, 1>& groups, void (*progress)(int), bool fast) {
  const std::int32_t n = o.case_object_count;
  if (n < 1 || !groups.exists() || groups.extent() < n + 1 || !o.object_kind.exists() || o.object_kind.count() < n)
    return false;
  tool_count = std::clamp(tool_count, 0, core::tool_slots);
  Closer k{m, o, tool_count, fast, {}, {}, {}, {}, 0};
  // The editor's face list serves when it is current; else it is made anew, as a drawing would.
  if (m.boundary_faces_valid == 0 || m.boundary_faces.face_count < 0) {
    core::extract_boundary_faces(m.ElementConnectivity, m.boundary_faces, m.element_count);
    m.boundary_faces_valid = 1;
  }
  k.faces.list_ = &m.boundary_faces;
  k.faces.object.resize(static_cast<std::size_t>(k.faces.list().face_count));
  for (std::int32_t f = 1; f <= k.faces.list().face_count; ++f) {
    const std::int32_t e = k.faces.list().owners(f);
    k.faces.object[static_cast<std::size_t>(f - 1)] = e >= 1 && e <= m.element_count ? m.ElementObjectIds(e) : 0;
  }
  if (progress) progress(5);
  // The nodes facing each tool surface are snapped first, in the variant that matches the mode,
  // before groups are formed and contact codes are read.
  for (std::int32_t t = 1; t <= tool_count; ++t)
    fast ? snap_nodes_to_facing_surface(t, tool_count, m) : snap_nodes_to_facing_surface_literal(t, tool_count, m);

  k.object_group.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t i = 1; i <= n; ++i) k.object_group[static_cast<std::size_t>(i)] = groups(i);
  k.groups = groups(n + 1);
  k.node_group.assign(static_cast<std::size_t>(m.node_count) + 1, 0);
  k.number_nodes();

  // Touching tool and the xy-plane flag of each object.
  std::vector<std::int32_t> touching(static_cast<std::size_t>(n) + 1, -1);
  std::vector<char> on_plane(static_cast<std::size_t>(n) + 1, 0);
  const bool codes = m.node_symmetry_codes.exists() && m.node_symmetry_codes.extent() >= m.node_count;
  for (std::int32_t e = 1; e <= m.element_count && codes; ++e) {
    const std::int32_t obj = m.ElementObjectIds(e);
    if (obj < 1 || obj > n) continue;
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      if (v < 1 || v > m.node_count) continue;
      const float c = m.node_symmetry_codes(v);
      if (c < 0.0f && touching[static_cast<std::size_t>(obj)] < 0)
        touching[static_cast<std::size_t>(obj)] = contact_tool(c, tool_count);
      if (static_cast<std::int32_t>(c) == 1) on_plane[static_cast<std::size_t>(obj)] = 1;
    }
  }
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j) {
      const std::int32_t ti = touching[static_cast<std::size_t>(i)], tj = touching[static_cast<std::size_t>(j)];
      // Only objects touching the same positive tool merge. Current group numbers are read anew
      // for each pair because every merge renumbers.
      if (ti > 0 && ti == tj)
        k.merge_groups(k.object_group[static_cast<std::size_t>(i)], k.object_group[static_cast<std::size_t>(j)]);
    }
  for (std::int32_t i = 1; i <= n; ++i)
    for (std::int32_t j = i + 1; j <= n; ++j)
      if (on_plane[static_cast<std::size_t>(i)] && on_plane[static_cast<std::size_t>(j)])
        k.merge_groups(k.object_group[static_cast<std::size_t>(i)], k.object_group[static_cast<std::size_t>(j)]);
  if (progress) progress(10);

  const std::int32_t g0 = k.groups;
  // The grid is built once, and only when rounds will run, because its xy buckets stay valid while
  // only z changes.
  if (fast && g0 > 1) k.grid.build(m, k.faces);
  while (k.groups > 1) {
    if (!k.round()) return false;
    // Progress runs from 10 toward 100. With g0 = 5, after the first round 3 * 90 / (-4) = -67
    // gives 33, and at one group it gives 100. The loop runs only when g0 > 1, so 1 - g0 is never
    // zero.
    if (progress) progress(static_cast<int>((k.groups - 1) * 90 / (1 - g0) + 100));
  }
  k.finish_boxes();
  return true;
}

}  // namespace

bool close_object_gaps(core::ModelMesh& m, const core::ObjectTable& o, std::int32_t tool_count,
                       core::OneBased<std::int32_t, 1> groups, void (*progress)(int)) {
  // The gridded mode, with progress reports.
  return close_gaps(m, o, tool_count, groups, progress, true);
}

bool close_object_gaps_literal(core::ModelMesh& m, const core::ObjectTable& o, std::int32_t tool_count,
                               core::OneBased<std::int32_t, 1> groups) {
  // The brute-force mode: every face is tried for every ray, and there is no progress report.
  return close_gaps(m, o, tool_count, groups, nullptr, false);
}

}  // namespace editor
