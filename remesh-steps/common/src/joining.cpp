/*
 * Moves boundary nodes of one object onto the boundary faces of other objects that contain them,
 * writing the new positions into the caller's coordinate array. join_object_interfaces builds one
 * Joining over the mesh and calls join for each listed boundary node in list order. A node found
 * inside an element of another object is projected onto that element's eligible faces, or onto the
 * face with the nearest centroid when it has none, and coordinates on active symmetry planes are
 * held there. Containing elements are found through a grid of widened element boxes plus a list
 * tested for every point, and fallback faces through a grid of face centroids. Both are refreshed
 * after each move, so later nodes see earlier ones where they now are.
 */
#include "remesh_steps/joining.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "remesh_steps/kernels.hpp"

namespace remesh_steps {

namespace {

// Reset at the start of each join_object_interfaces call; being thread_local, joinings on
// different threads keep separate counts.
thread_local JoiningCounts counts;

constexpr int plane_axis[3] = {2, 0, 1};  // xy tests z, yz tests x, zx tests y

// A point whose volume coordinates in a tetrahedron all lie within [-t, 1 + t] lies within the
// tetrahedron's box widened by 3t times its extent on each axis; 0.16 covers 3t with room, and the
// margin covers the rounding of the volume coordinates, which stays far below it unless the
// tetrahedron is nearly flat. Such elements are tested for every point.
constexpr double widening = 0.16;
// Part of each box's growth, scaled by the element's largest extent.
constexpr double relative_margin = 1e-6;
// A tetrahedron of the hex whose six-fold volume is at most this times the cube of the largest
// extent counts as flat.
constexpr double flat_volume = 1e-6;

struct ElementBox {
  double lo[3], hi[3];
};

// The grid over the element boxes. Each cell lists the elements whose box reaches into it, in
// ascending order; boxes only grow, so a cell's list only gains elements. Points and boxes beyond
// the grid fall into its outer cells.
struct Grid {
  // The defaults give a single unit cell at the origin, which the element grid keeps when no
  // element could be boxed.
  double origin[3] = {0, 0, 0}, cell[3] = {1, 1, 1};
  int cells[3] = {1, 1, 1};
  std::vector<std::vector<int>> lists;

  // Cell along axis a, clamped into the grid. With origin 0 and cell 2 over 4 cells: p = 5 gives
  // floor(2.5) = 2; p = -3 gives -2, clamped to 0; and p = 100 gives 50, clamped to 3.
  int index(double p, int a) const {
    double t = std::floor((p - origin[a]) / cell[a]);
    t = std::clamp(t, 0.0, double(cells[a] - 1));
    return int(t);
  }
  // Cells are stored x fastest, then y, then z.
  std::vector<int>& at(int x, int y, int z) {
    return lists[(std::size_t(z) * std::size_t(cells[1]) + std::size_t(y)) * std::size_t(cells[0]) + std::size_t(x)];
  }
  const std::vector<int>& holding(double x, double y, double z) const {
    return lists[(std::size_t(index(z, 2)) * std::size_t(cells[1]) + std::size_t(index(y, 1))) * std::size_t(cells[0]) +
                 std::size_t(index(x, 0))];
  }
};

// Inserts e at its place in an ascending list, once; an element already listed is left alone.
void insert_sorted(std::vector<int>& v, int e) {
  auto it = std::lower_bound(v.begin(), v.end(), e);
  if (it == v.end() || *it != e) v.insert(it, e);
}

// Holds views of the caller's coordinates, connectivity and element objects, so those arrays must
// outlive it. Nodes and elements are numbered from 1, and each element has eight node entries in
// conn.
class Joining {
 public:
  Joining(std::span<double> xyz, std::span<const int> conn, std::span<const int> boundary, int boundary_count,
          std::span<const int> objects, int element_count, const int active[3])
      : xyz_(xyz), conn_(conn), objects_(objects), E_(std::max(element_count, 0)) {
    for (int p = 0; p < 3; ++p) active_[p] = active[p];
    // Nodes are counted from the coordinate array, at three values per node.
    N_ = int(xyz.size() / 3);
    fill_hex_tet_table(tets_);
    // Indexed by node number from 1, with slot 0 unused; boundary entries outside 1 to N are
    // ignored.
    listed_.assign(std::size_t(N_) + 1, 0);
    for (int i = 0; i < boundary_count; ++i) {
      const int n = boundary[std::size_t(i)];
      if (n >= 1 && n <= N_) listed_[std::size_t(n)] = 1;
    }
    // Each node's first element and the elements of each node (ascending, once each).
    first_.assign(std::size_t(N_) + 1, 0);
    // Counts go into n + 1 and are then summed, so node n's elements occupy node_start_[n] up to
    // node_start_[n + 1]. A node shared by elements 1 and 4 gets the segment {1, 4}, ascending
    // because e runs upward.
    node_start_.assign(std::size_t(N_) + 2, 0);
    for (int e = 1; e <= E_; ++e)
      for (int pos = 0; pos < 8; ++pos) {
        const int n = node(e, pos);
        if (!first_[std::size_t(n)]) first_[std::size_t(n)] = e;
        // A corner repeated within a collapsed hex is counted once, so each element appears once
        // per node.
        if (!repeated(e, pos)) ++node_start_[std::size_t(n) + 1];
      }
    for (std::size_t n = 1; n < node_start_.size(); ++n) node_start_[n] += node_start_[n - 1];
    node_elements_.resize(std::size_t(node_start_.back()));
    {
      // Write cursors, each starting at the beginning of its node's segment.
      std::vector<int> fill(node_start_.begin(), node_start_.end() - 1);
      for (int e = 1; e <= E_; ++e)
        for (int pos = 0; pos < 8; ++pos)
          if (!repeated(e, pos)) node_elements_[std::size_t(fill[std::size_t(node(e, pos))]++)] = e;
    }
    // Faces whose four corners are all boundary nodes: the only ones the fallback can take.
    for (int e = 1; e <= E_; ++e)
      for (int f = 0; f < 6; ++f)
        if (all_listed(e, f)) listed_faces_.push_back(6 * (e - 1) + f);
    // Both grids are built from the coordinates as they are before any move.
    build_grid();
    build_centroid_grid();
  }

  // Returns false when the joining has to end (status 5).
  bool join(int a, int& status) {
    ++counts.nodes;
    const double P[3] = {x(a, 0), x(a, 1), x(a, 2)};
    const int first = first_[std::size_t(a)];
    // The node's object is that of its first element, and elements of that object are never
    // searched; a node in no element uses 0.
    const int m = first ? objects_[std::size_t(first - 1)] : 0;
    const int containing = find_containing(P, m);
    // A node in no element of another object stays where it is.
    if (containing == 0) return true;
    ++counts.contained;

    int faces[6];
    int face_count = 0;
    for (int f = 0; f < 6; ++f)
      if (candidate(containing, f)) faces[face_count++] = 6 * (containing - 1) + f;
    if (face_count == 0) {
      ++counts.fallbacks;
      const int face = nearest_face(P, m);
      // With no eligible face anywhere, the node stays.
      if (face < 0) return true;
      faces[0] = face;
      face_count = 1;
    }

    // Each quad is split into triangles q0 q1 q2 and q2 q3 q0. P is projected onto each triangle's
    // plane and the nearest projection wins, ties to the first seen, with its face's corners kept
    // for the symmetry step. If no distance falls below joining_no_distance, F stays at P and
    // reference stays empty.
    double nearest = joining_no_distance;
    double F[3] = {P[0], P[1], P[2]};
    int reference[4] = {0, 0, 0, 0};
    for (int c = 0; c < face_count; ++c) {
      const int e = faces[c] / 6 + 1, f = faces[c] % 6;
      int q[4];
      for (int k = 0; k < 4; ++k) q[k] = corner(e, f, k);
      const int tri[2][3] = {{q[0], q[1], q[2]}, {q[2], q[3], q[0]}};
      for (const auto& t : tri) {
        double pa, pb, pc, pd, g[3];
        compute_plane_from_three_points(x(t[0], 0), x(t[0], 1), x(t[0], 2), x(t[1], 0), x(t[1], 1), x(t[1], 2),
                                        x(t[2], 0), x(t[2], 1), x(t[2], 2), pa, pb, pc, pd);
        project_point_on_plane(pa, pb, pc, pd, P[0], P[1], P[2], g[0], g[1], g[2], status);
        // Status 5 from the plane projection ends the whole joining; this node and all later ones
        // stay unmoved.
        if (status == 5) return false;
        const double d =
            std::sqrt((g[0] - P[0]) * (g[0] - P[0]) + (g[1] - P[1]) * (g[1] - P[1]) + (g[2] - P[2]) * (g[2] - P[2]));
        if (d < nearest) {
          nearest = d;
          F[0] = g[0];
          F[1] = g[1];
          F[2] = g[2];
          for (int k = 0; k < 4; ++k) reference[k] = q[k];
        }
      }
    }
    // For each active plane that P lies on, F is pulled onto the line through the first two
    // reference corners also on that plane, so the node slides along the face edge in the plane.
    // With fewer than two such corners, F stays as projected.
    for (int p = 0; p < 3; ++p) {
      if (!active_[p] || !(std::fabs(P[plane_axis[p]]) < symmetry_plane_limit)) continue;
      int A = 0, B = 0;
      for (int k = 0; k < 4; ++k) {
        if (reference[k] == 0 || !(std::fabs(x(reference[k], plane_axis[p])) < symmetry_plane_limit)) continue;
        if (A == 0)
          A = reference[k];
        else if (B == 0)
          B = reference[k];
      }
      if (A != 0 && B != 0) {
        double d, t;
        project_point_on_line(F[0], F[1], F[2], x(A, 0), x(A, 1), x(A, 2), x(B, 0), x(B, 1), x(B, 2), F[0], F[1], F[2],
                              d, t);
      }
    }
    // Then the coordinate normal to each such plane is set to exactly 0, whatever the projections
    // left there.
    for (int p = 0; p < 3; ++p)
      if (active_[p] && std::fabs(P[plane_axis[p]]) < symmetry_plane_limit) F[plane_axis[p]] = 0.0;
    // Any change counts as a move, and a NaN result is written into the coordinates as well.
    if (F[0] != P[0] || F[1] != P[1] || F[2] != P[2] || std::isnan(F[0]) || std::isnan(F[1]) || std::isnan(F[2])) {
      ++counts.moved;
      for (int ax = 0; ax < 3; ++ax) x(a, ax) = F[ax];
      // Later nodes must find the elements of this node where they now reach.
      for (int k = node_start_[std::size_t(a)]; k < node_start_[std::size_t(a) + 1]; ++k)
        update_box(node_elements_[std::size_t(k)]);
      for (int k = node_face_start_[std::size_t(a)]; k < node_face_start_[std::size_t(a) + 1]; ++k)
        update_centroid(node_faces_[std::size_t(k)]);
    }
    return true;
  }

 private:
  // Node number at corner pos (0 to 7) of element e.
  int node(int e, int pos) const { return conn_[std::size_t(8 * (e - 1) + pos)]; }
  bool repeated(int e, int pos) const {
    for (int k = 0; k < pos; ++k)
      if (node(e, k) == node(e, pos)) return true;
    return false;
  }
  double& x(int n, int axis) { return xyz_[std::size_t(3 * (n - 1) + axis)]; }
  // joining_faces lists each face's corner positions counting from 1, hence the - 1.
  int corner(int e, int f, int k) const { return node(e, joining_faces[std::size_t(f)][std::size_t(k)] - 1); }
  bool all_listed(int e, int f) const {
    for (int k = 0; k < 4; ++k)
      if (!listed_[std::size_t(corner(e, f, k))]) return false;
    return true;
  }
  // False when all four corners lie within symmetry_plane_limit of an active plane, meaning the
  // face lies on that plane.
  bool off_symmetry_planes(int e, int f) {
    for (int p = 0; p < 3; ++p) {
      if (!active_[p]) continue;
      bool all = true;
      for (int k = 0; k < 4 && all; ++k) all = std::fabs(x(corner(e, f, k), plane_axis[p])) < symmetry_plane_limit;
      if (all) return false;
    }
    return true;
  }
  bool candidate(int e, int f) { return all_listed(e, f) && off_symmetry_planes(e, f); }

  // The hex is split into six tetrahedra by tets_, whose positions count from 1. P counts as
  // inside when all four volume coordinates in any one tetrahedron lie within [-joining_margin, 1
  // + joining_margin].
  bool contains(int e, const double* P) {
    double v[8][3];
    for (int pos = 0; pos < 8; ++pos)
      for (int ax = 0; ax < 3; ++ax) v[pos][ax] = x(node(e, pos), ax);
    for (int t = 0; t < 6; ++t) {
      const double* a = v[tets_[std::size_t(4 * t)] - 1];
      const double* b = v[tets_[std::size_t(4 * t + 1)] - 1];
      const double* c = v[tets_[std::size_t(4 * t + 2)] - 1];
      const double* d = v[tets_[std::size_t(4 * t + 3)] - 1];
      double l[4];
      compute_tet_barycentric_coords(a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2], d[0], d[1], d[2], P[0], P[1],
                                     P[2], l[0], l[1], l[2], l[3]);
      bool in = true;
      for (double q : l) in = in && q >= -joining_margin && q <= 1.0 + joining_margin;
      if (in) return true;
    }
    return false;
  }

  // Merges the point's cell list with always_, both ascending, so each candidate is tested once in
  // ascending order and the lowest-numbered containing element is returned. An element in both
  // lists, as after update_box moves it to always_, is taken once.
  int find_containing(const double* P, int m) {
    if (!std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2])) return 0;  // no volume coordinate holds
    const std::vector<int>& cell = grid_.holding(P[0], P[1], P[2]);
    auto i = cell.begin();
    auto j = always_.begin();
    while (i != cell.end() || j != always_.end()) {
      int e;
      if (j == always_.end() || (i != cell.end() && *i < *j)) {
        e = *i++;
      } else {
        if (i != cell.end() && *i == *j) ++i;
        e = *j++;
      }
      // Elements of the node's own object are skipped.
      if (objects_[std::size_t(e - 1)] == m) continue;
      const ElementBox& b = boxes_[std::size_t(e - 1)];
      // Always-tested elements skip the box check; every other element must hold P inside its
      // widened box.
      if (!always_flag_[std::size_t(e - 1)] &&
          (P[0] < b.lo[0] || P[0] > b.hi[0] || P[1] < b.lo[1] || P[1] > b.hi[1] || P[2] < b.lo[2] || P[2] > b.hi[2]))
        continue;
      if (contains(e, P)) return e;
    }
    return 0;
  }

  // The widened box of an element, or false when it has to be tested for every point.
  bool element_box(int e, ElementBox& b) {
    double v[8][3];
    for (int ax = 0; ax < 3; ++ax) {
      b.lo[ax] = HUGE_VAL;
      b.hi[ax] = -HUGE_VAL;
    }
    for (int pos = 0; pos < 8; ++pos)
      for (int ax = 0; ax < 3; ++ax) {
        v[pos][ax] = x(node(e, pos), ax);
        if (!std::isfinite(v[pos][ax])) return false;
        b.lo[ax] = std::min(b.lo[ax], v[pos][ax]);
        b.hi[ax] = std::max(b.hi[ax], v[pos][ax]);
      }
    double ext[3], largest = 0;
    for (int ax = 0; ax < 3; ++ax) {
      ext[ax] = b.hi[ax] - b.lo[ax];
      largest = std::max(largest, ext[ax]);
    }
    // Zero extent on every axis, or an infinite extent, marks the element as tested for every
    // point.
    if (!(largest > 0) || !std::isfinite(largest)) return false;
    for (int t = 0; t < 6; ++t) {
      const double* a = v[tets_[std::size_t(4 * t)] - 1];
      const double* p = v[tets_[std::size_t(4 * t + 1)] - 1];
      const double* c = v[tets_[std::size_t(4 * t + 2)] - 1];
      const double* d = v[tets_[std::size_t(4 * t + 3)] - 1];
      const double ux = p[0] - a[0], uy = p[1] - a[1], uz = p[2] - a[2];
      const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
      const double wx = d[0] - a[0], wy = d[1] - a[1], wz = d[2] - a[2];
      // The scalar triple product: six times the signed volume of tetrahedron a p c d.
      const double six_v = ux * (vy * wz - vz * wy) + uy * (vz * wx - vx * wz) + uz * (vx * wy - vy * wx);
      if (!(std::fabs(six_v) > flat_volume * largest * largest * largest)) return false;
    }
    for (int ax = 0; ax < 3; ++ax) {
      // For an x extent of 2, with largest extent 2, lo 0 and hi 2: grow = 0.32 + 2e-6 + 3e-12.
      const double grow =
          widening * ext[ax] + relative_margin * largest + 1e-12 * (1.0 + std::fabs(b.lo[ax]) + std::fabs(b.hi[ax]));
      b.lo[ax] -= grow;
      b.hi[ax] += grow;
    }
    return true;
  }

  void cell_range(const ElementBox& b, int lo[3], int hi[3]) const {
    for (int ax = 0; ax < 3; ++ax) {
      lo[ax] = grid_.index(b.lo[ax], ax);
      hi[ax] = grid_.index(b.hi[ax], ax);
    }
  }

  // Boxes all elements first, collecting the union of the boxed extents and their summed sizes;
  // elements that cannot be boxed go to always_ in ascending order.
  void build_grid() {
    boxes_.resize(std::size_t(E_));
    always_flag_.assign(std::size_t(E_), 0);
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, mean[3] = {0, 0, 0};
    std::size_t in_grid = 0;
    for (int e = 1; e <= E_; ++e) {
      ElementBox& b = boxes_[std::size_t(e - 1)];
      if (!element_box(e, b)) {
        always_flag_[std::size_t(e - 1)] = 1;
        always_.push_back(e);
        continue;
      }
      ++in_grid;
      for (int ax = 0; ax < 3; ++ax) {
        lo[ax] = std::min(lo[ax], b.lo[ax]);
        hi[ax] = std::max(hi[ax], b.hi[ax]);
        mean[ax] += b.hi[ax] - b.lo[ax];
      }
    }
    if (in_grid == 0) {
      grid_.lists.resize(1);
      return;
    }
    double cells = 1;
    for (int ax = 0; ax < 3; ++ax) {
      const double span = hi[ax] - lo[ax];
      // Cells per axis follow the mean box size, at least one and at most 1024 per axis; span *
      // 1e-6 bounds the size from below.
      const double size = std::max(mean[ax] / double(in_grid), span * 1e-6);
      grid_.cells[ax] = span > 0 && size > 0 ? std::max(1, int(std::min(span / size, 1024.0))) : 1;
      cells *= grid_.cells[ax];
    }
    // Shrinks each axis to 4/5 until the total is at most 2 * boxed elements + 64. For 10 elements
    // the limit is 84, and 10 x 10 x 10 = 1000 becomes 512, then 216, then 64.
    while (cells > 2.0 * double(in_grid) + 64) {
      cells = 1;
      for (int ax = 0; ax < 3; ++ax) {
        grid_.cells[ax] = std::max(1, grid_.cells[ax] * 4 / 5);
        cells *= grid_.cells[ax];
      }
    }
    for (int ax = 0; ax < 3; ++ax) {
      grid_.origin[ax] = lo[ax];
      const double span = hi[ax] - lo[ax];
      // A flat axis keeps one cell of size 1.
      grid_.cell[ax] = span > 0 ? span / grid_.cells[ax] : 1.0;
    }
    // Each boxed element is listed in every cell its box covers; e runs upward, so the lists are
    // ascending.
    grid_.lists.assign(std::size_t(cells), {});
    for (int e = 1; e <= E_; ++e) {
      if (always_flag_[std::size_t(e - 1)]) continue;
      int l[3], h[3];
      cell_range(boxes_[std::size_t(e - 1)], l, h);
      for (int z = l[2]; z <= h[2]; ++z)
        for (int y = l[1]; y <= h[1]; ++y)
          for (int xx = l[0]; xx <= h[0]; ++xx) grid_.at(xx, y, z).push_back(e);  // ascending by construction
    }
  }

  // After a move: the element's box grows to hold its new extent, and the cells it now reaches list it.
  void update_box(int e) {
    // An element once tested for every point stays so.
    if (always_flag_[std::size_t(e - 1)]) return;
    ElementBox b;
    if (!element_box(e, b)) {
      always_flag_[std::size_t(e - 1)] = 1;
      insert_sorted(always_, e);
      return;
    }
    ElementBox& r = boxes_[std::size_t(e - 1)];
    bool inside = true;
    // The stored box is only widened to the union with the new box, never shrunk, so cells that
    // listed the element keep it. Only cells outside the old range need it added, through
    // insert_sorted to keep order.
    for (int ax = 0; ax < 3; ++ax) inside = inside && b.lo[ax] >= r.lo[ax] && b.hi[ax] <= r.hi[ax];
    if (inside) return;
    int ol[3], oh[3];
    cell_range(r, ol, oh);
    for (int ax = 0; ax < 3; ++ax) {
      r.lo[ax] = std::min(r.lo[ax], b.lo[ax]);
      r.hi[ax] = std::max(r.hi[ax], b.hi[ax]);
    }
    int l[3], h[3];
    cell_range(r, l, h);
    for (int z = l[2]; z <= h[2]; ++z)
      for (int y = l[1]; y <= h[1]; ++y)
        for (int xx = l[0]; xx <= h[0]; ++xx)
          if (xx < ol[0] || xx > oh[0] || y < ol[1] || y > oh[1] || z < ol[2] || z > oh[2])
            insert_sorted(grid_.at(xx, y, z), e);
  }

  // The fallback: among the listed faces of objects other than m that lie on no active symmetry
  // plane, the one whose centroid is nearest to P, ties to the first in element and face order.
  // Face centroids sit in a grid of their own, searched ring by ring around P until no unseen cell
  // can hold a nearer centroid; the scan over all listed faces stays for a P beyond the grid.
  double centroid_distance(int face, const double* P) {
    // The centroid is the plain mean of the four corners, taken from the current coordinates.
    const int e = listed_faces_[std::size_t(face)] / 6 + 1, f = listed_faces_[std::size_t(face)] % 6;
    double c[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int ax = 0; ax < 3; ++ax) c[ax] += x(corner(e, f, k), ax);
    for (double& q : c) q /= 4.0;
    return std::sqrt((c[0] - P[0]) * (c[0] - P[0]) + (c[1] - P[1]) * (c[1] - P[1]) + (c[2] - P[2]) * (c[2] - P[2]));
  }
  bool fallback_candidate(int face, int m) {
    const int e = listed_faces_[std::size_t(face)] / 6 + 1, f = listed_faces_[std::size_t(face)] % 6;
    return objects_[std::size_t(e - 1)] != m && off_symmetry_planes(e, f);
  }
  // Returns the face (6 (e - 1) + f) or -1.
  int nearest_face(const double* P, int m) {
    double best = joining_no_distance;
    int found = -1;  // index into listed_faces_
    auto consider = [&](int i) {
      if (!fallback_candidate(i, m)) return;
      const double d = centroid_distance(i, P);
      // Equal distances go to the smaller listed-face index, matching the scan's first-wins order,
      // so the result does not depend on which ring found the face.
      if (d < best || (d == best && found >= 0 && i < found)) {
        best = d;
        found = i;
      }
    };
    // The ring search runs only when P lies within the centroid grid, edges included. With no grid
    // (no listed faces, or none with a finite centroid) the linear scan runs, and over no faces it
    // returns -1.
    bool inside = centroids_.lists.size() > 0;
    for (int ax = 0; ax < 3 && inside; ++ax) {
      const double t = (P[ax] - centroids_.origin[ax]) / centroids_.cell[ax];
      inside = t >= 0.0 && t <= double(centroids_.cells[ax]);
    }
    if (!inside) {
      for (int i = 0; i < int(listed_faces_.size()); ++i) {
        if (!fallback_candidate(i, m)) continue;
        const double d = centroid_distance(i, P);
        if (d < best) {
          best = d;
          found = i;
        }
      }
      return found < 0 ? -1 : listed_faces_[std::size_t(found)];
    }
    int c[3];
    for (int ax = 0; ax < 3; ++ax) c[ax] = centroids_.index(P[ax], ax);
    // This many rings reach every cell from any start cell.
    const int rings = std::max({centroids_.cells[0], centroids_.cells[1], centroids_.cells[2]});
    for (int r = 0; r <= rings; ++r) {
      for (int z = c[2] - r; z <= c[2] + r; ++z) {
        if (z < 0 || z >= centroids_.cells[2]) continue;
        for (int y = c[1] - r; y <= c[1] + r; ++y) {
          if (y < 0 || y >= centroids_.cells[1]) continue;
          const bool shell_yz = z == c[2] - r || z == c[2] + r || y == c[1] - r || y == c[1] + r;
          // Away from the y and z shell, only the two x ends of ring r belong to the shell, so x
          // steps by 2r; ring 0 visits the single cell.
          for (int xx = c[0] - r; xx <= c[0] + r; xx += (shell_yz || r == 0) ? 1 : 2 * r) {
            if (xx < 0 || xx >= centroids_.cells[0]) continue;
            for (int i : centroids_.at(xx, y, z)) consider(i);
          }
        }
      }
      // Every centroid not yet seen lies outside the cells within r of P's cell, at least this far.
      double bound = HUGE_VAL;
      for (int ax = 0; ax < 3; ++ax) {
        // With origin 0, cell 1 and P.x = 3.4 in cell 3, ring 0 gives 0.4 below and 0.6 above on
        // x; sides with no further cells add nothing.
        if (c[ax] - r > 0) bound = std::min(bound, P[ax] - (centroids_.origin[ax] + (c[ax] - r) * centroids_.cell[ax]));
        if (c[ax] + r < centroids_.cells[ax] - 1)
          bound = std::min(bound, centroids_.origin[ax] + (c[ax] + r + 1) * centroids_.cell[ax] - P[ax]);
      }
      if (bound == HUGE_VAL) break;  // every cell seen
      // Stops once no unseen centroid can be nearer. The small slack keeps searching while a
      // further cell could hold an equal distance, so the tie rule still applies.
      if (found >= 0 && bound > best * (1.0 + 1e-12) + 1e-12) break;
    }
    return found < 0 ? -1 : listed_faces_[std::size_t(found)];
  }

  // Cell of face i's current centroid as a flat index, or -1 when the centroid is not finite.
  int centroid_cell(int i) {
    const int e = listed_faces_[std::size_t(i)] / 6 + 1, f = listed_faces_[std::size_t(i)] % 6;
    double c[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k)
      for (int ax = 0; ax < 3; ++ax) c[ax] += x(corner(e, f, k), ax);
    int idx[3];
    for (int ax = 0; ax < 3; ++ax) {
      const double q = c[ax] / 4.0;
      if (!std::isfinite(q)) return -1;  // found only by the scan: such a distance is never the nearest
      idx[ax] = centroids_.index(q, ax);
    }
    return (idx[2] * centroids_.cells[1] + idx[1]) * centroids_.cells[0] + idx[0];
  }

  void build_centroid_grid() {
    // The node-to-face lists are built even when there are no listed faces, so join can read
    // node_face_start_ for every node.
    const int F = int(listed_faces_.size());
    // Node to listed faces, for the refresh after a move.
    node_face_start_.assign(std::size_t(N_) + 2, 0);
    // Calls fn once for each distinct corner node of listed face i.
    auto each_node = [&](int i, auto&& fn) {
      const int e = listed_faces_[std::size_t(i)] / 6 + 1, f = listed_faces_[std::size_t(i)] % 6;
      for (int k = 0; k < 4; ++k) {
        bool repeat = false;
        for (int j = 0; j < k; ++j) repeat = repeat || corner(e, f, j) == corner(e, f, k);
        if (!repeat) fn(corner(e, f, k));
      }
    };
    for (int i = 0; i < F; ++i) each_node(i, [&](int n) { ++node_face_start_[std::size_t(n) + 1]; });
    for (std::size_t n = 1; n < node_face_start_.size(); ++n) node_face_start_[n] += node_face_start_[n - 1];
    node_faces_.resize(std::size_t(node_face_start_.back()));
    {
      std::vector<int> fill(node_face_start_.begin(), node_face_start_.end() - 1);
      for (int i = 0; i < F; ++i) each_node(i, [&](int n) { node_faces_[std::size_t(fill[std::size_t(n)]++)] = i; });
    }
    face_cell_.assign(std::size_t(F), -1);
    if (F == 0) return;
    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, size = 0;
    int finite = 0;
    for (int i = 0; i < F; ++i) {
      const int e = listed_faces_[std::size_t(i)] / 6 + 1, f = listed_faces_[std::size_t(i)] % 6;
      double c[3] = {0, 0, 0}, flo = HUGE_VAL, fhi = -HUGE_VAL;
      for (int k = 0; k < 4; ++k)
        for (int ax = 0; ax < 3; ++ax) c[ax] += x(corner(e, f, k), ax);
      for (int k = 0; k < 4; ++k) {
        flo = std::min(flo, x(corner(e, f, k), 0));
        fhi = std::max(fhi, x(corner(e, f, k), 0));
      }
      bool ok = true;
      for (int ax = 0; ax < 3; ++ax) ok = ok && std::isfinite(c[ax]);
      if (!ok) continue;
      ++finite;
      // size sums each face's extent along x only; averaged below, it sets the target cell size on
      // every axis.
      size += fhi - flo;
      for (int ax = 0; ax < 3; ++ax) {
        lo[ax] = std::min(lo[ax], c[ax] / 4.0);
        hi[ax] = std::max(hi[ax], c[ax] / 4.0);
      }
    }
    if (finite == 0) return;  // every search is the scan
    // Kept at least 1e-9, so faces of zero extent still give finite cell counts.
    size = std::max(size / finite, 1e-9);
    double cells = 1;
    for (int ax = 0; ax < 3; ++ax) {
      const double span = hi[ax] - lo[ax];
      centroids_.cells[ax] = span > 0 ? std::max(1, int(std::min(span / size, 1024.0))) : 1;
      cells *= centroids_.cells[ax];
    }
    // The same cap as the element grid: at most 2 * finite faces + 64 cells.
    while (cells > 2.0 * finite + 64) {
      cells = 1;
      for (int ax = 0; ax < 3; ++ax) {
        centroids_.cells[ax] = std::max(1, centroids_.cells[ax] * 4 / 5);
        cells *= centroids_.cells[ax];
      }
    }
    for (int ax = 0; ax < 3; ++ax) {
      // A little room beyond the extremes, so that small moves stay inside.
      const double span = hi[ax] - lo[ax], pad = 0.05 * span + size;
      centroids_.origin[ax] = lo[ax] - pad;
      // With span 10 and size 1, pad is 1.5, so the grid covers 13 units starting at lo - 1.5.
      centroids_.cell[ax] = (span + 2 * pad) / centroids_.cells[ax];
    }
    centroids_.lists.assign(std::size_t(cells), {});
    for (int i = 0; i < F; ++i) {
      const int cell = centroid_cell(i);
      face_cell_[std::size_t(i)] = cell;
      // face_cell_ records where each face is listed, so update_centroid can remove it from
      // exactly that cell.
      if (cell >= 0) centroids_.lists[std::size_t(cell)].push_back(i);
    }
  }

  // After a move: a listed face of the node goes to the cell of its new centroid. A face whose
  // centroid leaves the grid stays in its border cell, which the ring search reaches no later than
  // the face's true place would demand; one that is no longer finite is left to the scan.
  void update_centroid(int i) {
    // With no centroid grid every search is the scan, which reads the centroids directly.
    if (centroids_.lists.empty()) return;
    const int cell = centroid_cell(i), old = face_cell_[std::size_t(i)];
    if (cell == old) return;
    if (old >= 0) {
      std::vector<int>& l = centroids_.lists[std::size_t(old)];
      // By face_cell_, face i is in its old cell's list, so find reaches it.
      l.erase(std::find(l.begin(), l.end(), i));
    }
    if (cell >= 0) centroids_.lists[std::size_t(cell)].push_back(i);
    face_cell_[std::size_t(i)] = cell;
  }

  // xyz_ is written in place by join; conn_ and objects_ are only read.
  std::span<double> xyz_;
  std::span<const int> conn_, objects_;
  int E_ = 0, N_ = 0;
  int active_[3] = {0, 0, 0};
  HexTetTable tets_{};
  // 1 for boundary nodes, indexed from 1.
  std::vector<std::uint8_t> listed_;
  // first_ holds each node's lowest-numbered element, or 0. node_start_ and node_elements_ map
  // nodes to their elements. listed_faces_ holds faces as 6 (e - 1) + f in element and face order.
  std::vector<int> first_, node_start_, node_elements_, listed_faces_;
  // Node-to-listed-face lists, and each listed face's current centroid cell, with -1 when it sits
  // in none.
  std::vector<int> node_face_start_, node_faces_, face_cell_;
  Grid centroids_;
  std::vector<ElementBox> boxes_;
  // always_flag_ marks elements tested for every point, and always_ lists them in ascending order.
  std::vector<std::uint8_t> always_flag_;
  std::vector<int> always_;
  Grid grid_;
};

}  // namespace

// Foot of the perpendicular from P onto the unclipped line through A and B, with t running from A
// (0) to B (1). For A = (0,0,0), B = (2,0,0) and P = (3,1,0): t = 6 / 4 = 1.5, the foot is (3,0,0)
// and distance is 1. When A equals B, the foot is A and t is 0. Inputs are taken by value, so join
// can pass F as both point and result.
void project_point_on_line(double px, double py, double pz, double ax, double ay, double az, double bx, double by,
                           double bz, double& fx, double& fy, double& fz, double& distance, double& t) {
  const double dx = bx - ax, dy = by - ay, dz = bz - az;
  const double dd = dx * dx + dy * dy + dz * dz;
  if (dd != 0.0) {
    t = ((px - ax) * dx + (py - ay) * dy + (pz - az) * dz) / dd;
    fx = ax + t * dx;
    fy = ay + t * dy;
    fz = az + t * dz;
  } else {
    t = 0.0;
    fx = ax;
    fy = ay;
    fz = az;
  }
  distance = std::sqrt((px - fx) * (px - fx) + (py - fy) * (py - fy) + (pz - fz) * (pz - fz));
}

// Only symmetry flags equal to 1 are active. With fewer than one boundary node, only the counts
// are reset and status is left untouched.
void join_object_interfaces(int boundary_count, int /*object_count*/, std::span<double> coordinates,
                            std::span<const int> connectivity, std::span<const int> boundary_nodes,
                            std::span<const int> element_objects, int element_count, int symmetry_xy, int symmetry_yz,
                            int symmetry_zx, int& status) {
  counts = {};
  if (boundary_count < 1) return;
  const int active[3] = {symmetry_xy == 1, symmetry_yz == 1, symmetry_zx == 1};
  Joining j(coordinates, connectivity, boundary_nodes, boundary_count, element_objects, element_count, active);
  // Nodes are joined in list order, each seeing the moves of those before it; the loop stops at
  // the first status 5.
  for (int i = 0; i < boundary_count; ++i)
    if (!j.join(boundary_nodes[std::size_t(i)], status)) return;
}

// Counts of the last joining run on this thread.
JoiningCounts last_joining_counts() { return counts; }

}  // namespace remesh_steps
