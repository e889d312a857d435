/*
 * A reference for joining object interfaces. Boundary nodes are moved one at a time, in list
 * order. For each node, the routine finds the first element of another object that contains it,
 * within a margin, in one of that element's six tetrahedra. It then picks that element's usable
 * faces, or else the usable face with the nearest centroid anywhere. The node is projected onto
 * each face's two triangles, and the nearest projection wins. Nodes on an active symmetry plane
 * are then kept on it. Because coordinates are written back immediately, later nodes are searched
 * against positions already moved.
 */
#pragma once
// The joining of object interfaces written as plain scans, step by step as it is described: the
// reference the fast joining is compared with.
#include <cmath>
#include <span>
#include <vector>

#include "remesh_steps/joining.hpp"
#include "remesh_steps/kernels.hpp"

namespace literal {

inline void join_object_interfaces(int boundary_count, int /*object_count*/, std::span<double> xyz,
                                   std::span<const int> conn, std::span<const int> boundary,
                                   std::span<const int> objects, int element_count, int sym_xy, int sym_yz, int sym_zx,
                                   int& status) {
  using namespace remesh_steps;
  // With no boundary nodes, xyz and status are left untouched.
  if (boundary_count < 1) return;
  auto X = [&](int node, int axis) -> double& { return xyz[std::size_t(3 * (node - 1) + axis)]; };
  auto node_of = [&](int e, int pos) { return conn[std::size_t(8 * (e - 1) + pos - 1)]; };
  // Whether a node is in the boundary list (a flag per node in place of a search of the list).
  std::vector<char> in_list(xyz.size() / 3 + 1, 0);
  for (int i = 0; i < boundary_count; ++i) in_list[std::size_t(boundary[std::size_t(i)])] = 1;
  auto listed = [&](int node) { return in_list[std::size_t(node)] != 0; };
  // A symmetry plane counts only when its flag is exactly 1.
  const int active[3] = {sym_xy == 1, sym_yz == 1, sym_zx == 1};
  const int plane_axis[3] = {2, 0, 1};  // xy tests z, yz tests x, zx tests y
  // A face is usable only when all four of its corners are listed and not all of them lie within
  // symmetry_plane_limit of one active plane.
  auto candidate = [&](int e, int f) {
    const auto& c = joining_faces[std::size_t(f)];
    for (int k = 0; k < 4; ++k)
      if (!listed(node_of(e, c[std::size_t(k)]))) return false;
    for (int p = 0; p < 3; ++p) {
      if (!active[p]) continue;
      bool all = true;
      for (int k = 0; k < 4; ++k)
        all = all && std::fabs(X(node_of(e, c[std::size_t(k)]), plane_axis[p])) < symmetry_plane_limit;
      if (all) return false;
    }
    return true;
  };
  HexTetTable tets;
  fill_hex_tet_table(tets);

  for (int i = 0; i < boundary_count; ++i) {
    const int a = boundary[std::size_t(i)];
    const double P[3] = {X(a, 0), X(a, 1), X(a, 2)};
    int m = 0;
    bool owned = false;
    // The first element holding the node decides its object. The break leaves the corner loop, and
    // `owned` stops the element loop. If no element holds the node, m stays 0.
    for (int e = 1; e <= element_count && !owned; ++e)
      for (int pos = 1; pos <= 8; ++pos)
        if (node_of(e, pos) == a) {
          m = objects[std::size_t(e - 1)];
          owned = true;
          break;
        }
    int containing = 0;
    for (int e = 1; e <= element_count && containing == 0; ++e) {
      if (objects[std::size_t(e - 1)] == m) continue;
      for (int t = 0; t < 6; ++t) {
        double v[4][3];
        for (int k = 0; k < 4; ++k)
          for (int ax = 0; ax < 3; ++ax) v[k][ax] = X(node_of(e, tets[std::size_t(4 * t + k)]), ax);
        double l[4];
        compute_tet_barycentric_coords(v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0], v[2][1], v[2][2],
                                       v[3][0], v[3][1], v[3][2], P[0], P[1], P[2], l[0], l[1], l[2], l[3]);
        bool in = true;
        // The point counts as inside when every barycentric coordinate lies in [-margin, 1 +
        // margin].
        for (double q : l) in = in && q >= -joining_margin && q <= 1.0 + joining_margin;
        if (in) {
          containing = e;
          break;
        }
      }
    }
    // A node outside every element of the other objects is not moved.
    if (containing == 0) continue;

    int faces[6][2];  // element, face
    int face_count = 0;
    for (int f = 0; f < 6; ++f)
      if (candidate(containing, f)) {
        faces[face_count][0] = containing;
        faces[face_count][1] = f;
        ++face_count;
      }
    // Because the comparison is strict, ties keep the earlier element and face. A face whose
    // centroid lies farther than joining_no_distance is never chosen.
    if (face_count == 0) {
      double best = joining_no_distance;
      for (int e = 1; e <= element_count; ++e) {
        if (objects[std::size_t(e - 1)] == m) continue;
        for (int f = 0; f < 6; ++f) {
          if (!candidate(e, f)) continue;
          double c[3] = {0, 0, 0};
          for (int k = 0; k < 4; ++k)
            for (int ax = 0; ax < 3; ++ax) c[ax] += X(node_of(e, joining_faces[std::size_t(f)][std::size_t(k)]), ax);
          for (double& q : c) q /= 4.0;
          const double d =
              std::sqrt((c[0] - P[0]) * (c[0] - P[0]) + (c[1] - P[1]) * (c[1] - P[1]) + (c[2] - P[2]) * (c[2] - P[2]));
          if (d < best) {
            best = d;
            faces[0][0] = e;
            faces[0][1] = f;
            face_count = 1;
          }
        }
      }
      if (face_count == 0) continue;  // nothing to join onto: the node stays
    }

    // If no projection comes nearer than joining_no_distance, F stays at P and `reference` stays
    // all zero.
    double nearest = joining_no_distance;
    double F[3] = {P[0], P[1], P[2]};
    int reference[4] = {0, 0, 0, 0};
    for (int c = 0; c < face_count; ++c) {
      const auto& corners = joining_faces[std::size_t(faces[c][1])];
      int q[4];
      for (int k = 0; k < 4; ++k) q[k] = node_of(faces[c][0], corners[std::size_t(k)]);
      // The face is split along the diagonal from q[0] to q[2].
      const int tri[2][3] = {{q[0], q[1], q[2]}, {q[2], q[3], q[0]}};
      for (const auto& t : tri) {
        double pa, pb, pc, pd;
        compute_plane_from_three_points(X(t[0], 0), X(t[0], 1), X(t[0], 2), X(t[1], 0), X(t[1], 1), X(t[1], 2),
                                        X(t[2], 0), X(t[2], 1), X(t[2], 2), pa, pb, pc, pd);
        double f[3];
        project_point_on_plane(pa, pb, pc, pd, P[0], P[1], P[2], f[0], f[1], f[2], status);
        // An undefined plane ends the whole routine. Nodes moved so far stay moved; the rest stay
        // untouched.
        if (status == 5) return;
        const double d =
            std::sqrt((f[0] - P[0]) * (f[0] - P[0]) + (f[1] - P[1]) * (f[1] - P[1]) + (f[2] - P[2]) * (f[2] - P[2]));
        if (d < nearest) {
          nearest = d;
          F[0] = f[0];
          F[1] = f[1];
          F[2] = f[2];
          for (int k = 0; k < 4; ++k) reference[k] = q[k];
        }
      }
    }
    // A node on an active plane is moved onto the line through the first two reference corners
    // that also lie on that plane; with fewer than two such corners this is skipped.
    for (int p = 0; p < 3; ++p) {
      if (!active[p] || !(std::fabs(P[plane_axis[p]]) < symmetry_plane_limit)) continue;
      int A = 0, B = 0;
      for (int k = 0; k < 4; ++k) {
        if (reference[k] == 0 || !(std::fabs(X(reference[k], plane_axis[p])) < symmetry_plane_limit)) continue;
        if (A == 0)
          A = reference[k];
        else if (B == 0)
          B = reference[k];
      }
      if (A != 0 && B != 0) {
        double d, t;
        project_point_on_line(F[0], F[1], F[2], X(A, 0), X(A, 1), X(A, 2), X(B, 0), X(B, 1), X(B, 2), F[0], F[1], F[2],
                              d, t);
      }
    }
    // The coordinate normal to the plane is then set to exactly 0.
    for (int p = 0; p < 3; ++p)
      if (active[p] && std::fabs(P[plane_axis[p]]) < symmetry_plane_limit) F[plane_axis[p]] = 0.0;
    for (int ax = 0; ax < 3; ++ax) X(a, ax) = F[ax];
  }
}

}  // namespace literal
