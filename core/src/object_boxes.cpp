/*
 * Derives per-object geometry from an 8-node element mesh: bounding boxes, box centres that snap
 * to a symmetry plane the object touches, node centroids, the object owning a node, distinct
 * electrode axis centres and cooling diameters. MeshView clamps element and node counts to the
 * array extents, and object_boxes walks the elements once, widening each object's box with its
 * in-range nodes. compute_object_extents writes the electrode centre list and count that
 * measure_object_diameters reads. Objects are numbered from 1; element ids and node numbers
 * outside the valid range are skipped.
 */
#include "core/object_boxes.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

namespace core {

namespace {

using i32 = std::int32_t;

// Read-only view of the mesh arrays with the counts checked against the extents.
struct MeshView {
  const i32* conn = nullptr;
  const i32* ids = nullptr;
  const float* xyz = nullptr;
  // Clamped to both the connectivity columns and the id entries, so loops over it stay inside both
  // arrays.
  i32 elements = 0;
  i32 nodes = 0;  // entries of the coordinate array
};

// Elements stay 0 unless connectivity has 8 rows and ids exist, and nodes stay 0 unless
// coordinates have 3 rows, which puts every node out of range; 100 elements with 80 connectivity
// columns and 90 ids gives 80.
MeshView view_of(i32 element_count, const OneBased<i32, 1>& ids, const OneBased<i32, 2>& conn,
                 const OneBased<float, 2>& coords) {
  MeshView v;
  if (conn.exists() && conn.extent(1) == 8 && ids.exists())
    v.elements = std::clamp(element_count, 0, std::min(conn.extent(2), ids.extent(1)));
  if (coords.exists() && coords.extent(1) == 3) v.nodes = coords.extent(2);
  v.conn = conn.data();
  v.ids = ids.data();
  v.xyz = coords.data();
  return v;
}

// Starts at the empty-box values; widen moves a bound only when a point lies beyond it, so an
// object with no in-range node keeps them.
struct Box {
  float lo[3] = {empty_box_minimum, empty_box_minimum, empty_box_minimum};
  float hi[3] = {empty_box_maximum, empty_box_maximum, empty_box_maximum};
};

// A NaN coordinate fails both comparisons and leaves the box unchanged.
inline void widen(Box& b, const float* p) {
  for (int a = 0; a < 3; ++a) {
    if (p[a] < b.lo[a]) b.lo[a] = p[a];
    if (p[a] > b.hi[a]) b.hi[a] = p[a];
  }
}

// Boxes of objects 1..objects (index 0 unused).
std::vector<Box> object_boxes(const MeshView& v, i32 objects) {
  // Slot 0 is unused so that an object id indexes directly.
  std::vector<Box> boxes(static_cast<std::size_t>(std::max(objects, 0)) + 1);
  for (i32 e = 0; e < v.elements; ++e) {
    const i32 o = v.ids[e];
    if (o < 1 || o > objects) continue;
    Box& b = boxes[static_cast<std::size_t>(o)];
    const i32* el = v.conn + 8 * static_cast<std::size_t>(e);
    for (int k = 0; k < 8; ++k)
      if (el[k] >= 1 && el[k] <= v.nodes) widen(b, v.xyz + 3 * static_cast<std::size_t>(el[k] - 1));
  }
  return boxes;
}

inline float centre_on_plane(i32 symmetry, float lo, float hi, float tolerance) {
  // With symmetry 1 and |lo| under the tolerance the centre is 0: lo 0.005, hi 4 with tolerance
  // 0.01 gives 0, while lo 0.5 gives 2.25.
  if (symmetry == 1 && std::fabs(lo) < tolerance) return 0.0f;
  return (lo + hi) * 0.5f;
}

}  // namespace

void compute_object_boxes(i32 element_count, i32 case_object_count, i32 /*node_count*/,
                          const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity,
                          const OneBased<float, 2>& node_coordinates, OneBased<float, 3>& object_boxes_out) {
  const i32 n = std::max(case_object_count, 0);
  // An output that is too short or of the wrong shape is resized to 3 by 2 by max(n, columns);
  // columns past n are not written.
  if (object_boxes_out.extent(3) < n || object_boxes_out.extent(1) != 3 || object_boxes_out.extent(2) != 2)
    object_boxes_out.resize(3, 2, std::max(n, object_boxes_out.extent(3)), 0.0f);
  const auto boxes =
      object_boxes(view_of(element_count, element_object_ids, element_connectivity, node_coordinates), n);
  for (i32 o = 1; o <= n; ++o)
    for (int a = 0; a < 3; ++a) {
      // Index order is (axis, 1 for low or 2 for high, object).
      object_boxes_out(a + 1, 1, o) = boxes[static_cast<std::size_t>(o)].lo[a];
      object_boxes_out(a + 1, 2, o) = boxes[static_cast<std::size_t>(o)].hi[a];
    }
}

void compute_object_boxes_with_symmetry(i32 element_count, i32 case_object_count, i32 symmetry_xy, i32 symmetry_yz,
                                        i32 symmetry_zx, const OneBased<i32, 1>& element_object_ids,
                                        const OneBased<i32, 2>& element_connectivity,
                                        const OneBased<float, 2>& node_coordinates,
                                        OneBased<float, 2>& object_box_records) {
  const i32 n = std::max(case_object_count, 0);
  // Each record holds rows 1 to 3 for the low corner, 4 to 6 for the high corner and 7 to 9 for
  // the centre.
  if (object_box_records.extent(2) < n || object_box_records.extent(1) != 9)
    object_box_records.resize(9, std::max(n, object_box_records.extent(2)), 0.0f);
  const auto boxes =
      object_boxes(view_of(element_count, element_object_ids, element_connectivity, node_coordinates), n);
  const i32 symmetry[3] = {symmetry_yz, symmetry_zx, symmetry_xy};  // planes x = 0, y = 0, z = 0
  for (i32 o = 1; o <= n; ++o) {
    const Box& b = boxes[static_cast<std::size_t>(o)];
    for (int a = 0; a < 3; ++a) {
      object_box_records(a + 1, o) = b.lo[a];
      object_box_records(a + 4, o) = b.hi[a];
      // The symmetry tolerance here is 0.01, against 0.001 for a single object's centre.
      object_box_records(a + 7, o) = centre_on_plane(symmetry[a], b.lo[a], b.hi[a], 0.01f);
    }
  }
}

void compute_object_box_centre(i32 object, i32 element_count, i32 symmetry_xy, i32 symmetry_yz, i32 symmetry_zx,
                               const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity,
                               float& centre_x, float& centre_y, float& centre_z,
                               const OneBased<float, 2>& node_coordinates) {
  const MeshView v = view_of(element_count, element_object_ids, element_connectivity, node_coordinates);
  Box b;
  for (i32 e = 0; e < v.elements; ++e) {
    // Not limited by an object count: any id, 0 included, can be matched.
    if (v.ids[e] != object) continue;
    const i32* el = v.conn + 8 * static_cast<std::size_t>(e);
    for (int k = 0; k < 8; ++k)
      if (el[k] >= 1 && el[k] <= v.nodes) widen(b, v.xyz + 3 * static_cast<std::size_t>(el[k] - 1));
  }
  // An object without elements comes out at (0, 0, 0): (1e9 + -1e9) * 0.5.
  centre_x = centre_on_plane(symmetry_yz, b.lo[0], b.hi[0], 0.001f);
  centre_y = centre_on_plane(symmetry_zx, b.lo[1], b.hi[1], 0.001f);
  centre_z = centre_on_plane(symmetry_xy, b.lo[2], b.hi[2], 0.001f);
}

void find_object_of_node(i32& object, i32 element_count, i32 node, const OneBased<i32, 1>& object_kind,
                         const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity) {
  object = 0;
  i32 elements = 0;
  if (element_connectivity.exists() && element_connectivity.extent(1) == 8 && element_object_ids.exists())
    elements = std::clamp(element_count, 0, std::min(element_connectivity.extent(2), element_object_ids.extent(1)));
  const i32 kinds = object_kind.exists() ? object_kind.extent(1) : 0;
  // Scans elements in order and stops at the first whose object has kind 1 or 2 and lists the
  // node; object stays 0 when none does.
  for (i32 e = 1; e <= elements; ++e) {
    const i32 o = element_object_ids(e);
    // Ids beyond the kind list are skipped rather than read.
    if (o < 1 || o > kinds) continue;
    const i32 kind = object_kind(o);
    if (kind != 1 && kind != 2) continue;
    for (int k = 1; k <= 8; ++k)
      if (element_connectivity(k, e) == node) {
        object = o;
        return;
      }
  }
}

// Each object's centroid is the mean of its distinct nodes, each counted once however many of its
// elements share it.
void compute_object_centroids(i32 element_count, i32 case_object_count, i32 node_count,
                              const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity,
                              OneBased<float, 2>& object_centroids, const OneBased<float, 2>& node_coordinates) {
  const i32 n = std::max(case_object_count, 0);
  if (object_centroids.extent(2) < n || object_centroids.extent(1) != 3)
    object_centroids.resize(3, std::max(n, object_centroids.extent(2)), 0.0f);
  MeshView v = view_of(element_count, element_object_ids, element_connectivity, node_coordinates);
  // Node numbers above node_count are ignored as well.
  v.nodes = std::min(v.nodes, std::max(node_count, 0));

  // A mark per (object, node): the first object that met a node is kept per node, further
  // objects of shared nodes in a set, so memory stays linear.
  std::vector<i32> first_object(static_cast<std::size_t>(v.nodes) + 1, 0);
  std::unordered_set<std::uint64_t> more;
  std::vector<i32> counter(static_cast<std::size_t>(n) + 1, 0);
  std::vector<float> sums(3 * (static_cast<std::size_t>(n) + 1), 0.0f);
  for (i32 e = 0; e < v.elements; ++e) {
    const i32 o = v.ids[e];
    if (o < 1 || o > n) continue;
    const i32* el = v.conn + 8 * static_cast<std::size_t>(e);
    for (int k = 0; k < 8; ++k) {
      const i32 node = el[k];
      if (node < 1 || node > v.nodes) continue;
      i32& first = first_object[static_cast<std::size_t>(node)];
      // For node 7 met by objects 2, 3, 2, 3 in turn: 2 is recorded as first, 3 enters the set,
      // the second 2 is skipped by this check and the second 3 by the failed insert.
      if (first == o) continue;
      if (first == 0) {
        first = o;
      } else if (!more.insert((static_cast<std::uint64_t>(static_cast<std::uint32_t>(o)) << 32) |
                              static_cast<std::uint32_t>(node))
                      .second) {
        continue;
      }
      // Reached once per (object, node) pair; the set key packs the object into the high 32 bits
      // and the node into the low 32.
      ++counter[static_cast<std::size_t>(o)];
      const float* p = v.xyz + 3 * static_cast<std::size_t>(node - 1);
      float* s = &sums[3 * static_cast<std::size_t>(o)];
      s[0] += p[0];
      s[1] += p[1];
      s[2] += p[2];
    }
  }
  for (i32 o = 1; o <= n; ++o) {
    const i32 c = counter[static_cast<std::size_t>(o)];
    // An object with no counted node gets (0, 0, 0).
    for (int a = 0; a < 3; ++a)
      object_centroids(a + 1, o) =
          c == 0 ? 0.0f : sums[3 * static_cast<std::size_t>(o) + static_cast<std::size_t>(a)] / static_cast<float>(c);
  }
}

// Collects the distinct x-y centres of the boxes of kind-1 objects, with centres snapping to 0 on
// a symmetry plane; at least one centre is always reported.
void compute_object_extents(const OneBased<i32, 1>& object_kind, const OneBased<i32, 1>& element_object_ids,
                            const OneBased<i32, 2>& element_connectivity, i32 element_count, i32 case_object_count,
                            i32 symmetry_yz, i32 symmetry_zx, i32& electrode_centre_count,
                            const OneBased<float, 2>& node_coordinates, OneBased<float, 2>& electrode_centres) {
  const i32 n = std::max(case_object_count, 0);
  // The list gets at least max(n, 1) columns; columns 1..n are zeroed and the count restarts at 0.
  if (electrode_centres.extent(1) != 2 || electrode_centres.extent(2) < std::max(n, 1))
    electrode_centres.resize(2, std::max({n, 1, electrode_centres.extent(2)}), 0.0f);
  electrode_centre_count = 0;
  for (i32 k = 1; k <= n; ++k) electrode_centres(1, k) = electrode_centres(2, k) = 0.0f;

  const auto boxes =
      object_boxes(view_of(element_count, element_object_ids, element_connectivity, node_coordinates), n);
  // Only objects within both the kind list and the case count are looked at.
  const i32 kinds = object_kind.exists() ? std::min(object_kind.extent(1), n) : 0;
  for (i32 o = 1; o <= kinds; ++o) {
    if (object_kind(o) != 1) continue;
    const Box& b = boxes[static_cast<std::size_t>(o)];
    const float cx = centre_on_plane(symmetry_yz, b.lo[0], b.hi[0], 0.01f);
    const float cy = centre_on_plane(symmetry_zx, b.lo[1], b.hi[1], 0.01f);
    bool known = false;
    // A centre within 0.01 of a listed one in both x and y counts as the same: (1.000, 2.000) then
    // (1.005, 2.003) gives one entry.
    for (i32 k = 1; k <= electrode_centre_count && !known; ++k)
      known = std::fabs(electrode_centres(1, k) - cx) < 0.01f && std::fabs(electrode_centres(2, k) - cy) < 0.01f;
    if (known) continue;
    ++electrode_centre_count;
    electrode_centres(1, electrode_centre_count) = cx;
    electrode_centres(2, electrode_centre_count) = cy;
  }
  // With no kind-1 object the single centre (0, 0) is reported.
  if (electrode_centre_count == 0) {
    electrode_centre_count = 1;
    electrode_centres(1, 1) = electrode_centres(2, 1) = 0.0f;
  }
}

// Writes each cooled object's diameter into row 3 of cooling_settings: twice the largest x-y
// distance from any of its kind-1 nodes to the nearest electrode centre, starting from a radius of
// 0.001. Nodes at nearest distances 3 and 5 give 10; an object with no such node gets 0.002.
void measure_object_diameters(i32 case_object_count, i32 node_count, i32 electrode_centre_count,
                              const OneBased<i32, 1>& cooling_kind, const OneBased<i32, 2>& node_kind_pairs,
                              const OneBased<float, 2>& node_coordinates, const OneBased<float, 2>& electrode_centres,
                              OneBased<float, 2>& cooling_settings) {
  i32 n = std::max(case_object_count, 0);
  // Objects are limited by the cooling kinds and, when the settings have at least 3 rows, by their
  // columns; otherwise none are written.
  n = std::min({n, cooling_kind.exists() ? cooling_kind.extent(1) : 0,
                cooling_settings.exists() && cooling_settings.extent(1) >= 3 ? cooling_settings.extent(2) : 0});
  i32 nodes = std::max(node_count, 0);
  nodes = std::min({nodes, node_kind_pairs.exists() && node_kind_pairs.extent(1) == 2 ? node_kind_pairs.extent(2) : 0,
                    node_coordinates.exists() && node_coordinates.extent(1) == 3 ? node_coordinates.extent(2) : 0});
  // Point 1 is always taken; a missing list reads as the one axis (0, 0).
  const i32 stored = electrode_centres.exists() && electrode_centres.extent(1) == 2 ? electrode_centres.extent(2) : 0;
  // A count above the stored columns is cut to them: a count of 5 with 3 stored uses 3.
  const i32 centres = std::clamp(electrode_centre_count, 1, std::max(stored, 1));
  auto centre = [&](i32 k, int a) { return stored >= 1 ? electrode_centres(a, k) : 0.0f; };

  std::vector<float> radius(static_cast<std::size_t>(n) + 1, 0.001f);
  for (i32 v = 1; v <= nodes; ++v) {
    // Row 1 of a node's pair is read as its kind and row 2 as its object.
    if (node_kind_pairs(1, v) != 1) continue;
    const i32 o = node_kind_pairs(2, v);
    if (o < 1 || o > n || cooling_kind(o) <= 0) continue;
    const float x = node_coordinates(1, v), y = node_coordinates(2, v);
    float best = 0.0f;
    for (i32 k = 1; k <= centres; ++k) {
      const float dx = x - centre(k, 1), dy = y - centre(k, 2);
      const float d2 = dx * dx + dy * dy;
      // The first centre seeds the minimum, so best ends as the squared distance to the nearest
      // centre.
      if (k == 1 || d2 < best) best = d2;
    }
    const float d = std::sqrt(best);
    float& r = radius[static_cast<std::size_t>(o)];
    if (d > r) r = d;
  }
  // Objects with a cooling kind of 0 or below keep their stored value.
  for (i32 o = 1; o <= n; ++o)
    if (cooling_kind(o) > 0) cooling_settings(3, o) = 2.0f * radius[static_cast<std::size_t>(o)];
}

}  // namespace core
