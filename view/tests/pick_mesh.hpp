// Generated meshes for the pick tests and the literal pick loop they are checked against.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/view_state.hpp"
#include "view/picking.hpp"

namespace pick_mesh {

// A box of nx x ny x nz unit cells from the origin: the lower half of the layers is object 1, the upper
// object 2. Its boundary faces are the outer faces of the cells (so edge and corner nodes are shared by
// several faces); `loose` nodes after the grid lie on no face.
struct Mesh {
  std::vector<float> xyz;
  std::vector<std::int32_t> element_objects, faces, face_elements;
  int node_count = 0;
  view::PickMesh view(int filter = 0) const {
    view::PickMesh m;
    m.object_filter = filter;
    m.face_count = static_cast<int>(face_elements.size());
    m.node_count = node_count;
    m.element_objects = element_objects;
    m.boundary_faces = faces;
    m.face_elements = face_elements;
    m.marker_radius = 0.1f;
    m.node_coords = xyz;
    return m;
  }
};

inline Mesh box(int nx, int ny, int nz, std::vector<std::array<float, 3>> loose = {}) {
  Mesh m;
  auto node = [&](int i, int j, int k) { return 1 + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) m.xyz.insert(m.xyz.end(), {float(i), float(j), float(k)});
  for (const auto& p : loose) m.xyz.insert(m.xyz.end(), p.begin(), p.end());
  m.node_count = static_cast<int>(m.xyz.size() / 3);
  auto element = [&](int i, int j, int k) { return 1 + i + nx * (j + ny * k); };
  for (int k = 0; k < nz; ++k)
    for (int c = 0; c < nx * ny; ++c) m.element_objects.push_back(2 * k < nz ? 1 : 2);
  auto quad = [&](int e, int a, int b, int c, int d) {
    m.faces.insert(m.faces.end(), {a, b, c, d});
    m.face_elements.push_back(e);
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      quad(element(i, j, 0), node(i, j, 0), node(i, j + 1, 0), node(i + 1, j + 1, 0), node(i + 1, j, 0));
      quad(element(i, j, nz - 1), node(i, j, nz), node(i + 1, j, nz), node(i + 1, j + 1, nz), node(i, j + 1, nz));
    }
  for (int k = 0; k < nz; ++k)
    for (int i = 0; i < nx; ++i) {
      quad(element(i, 0, k), node(i, 0, k), node(i + 1, 0, k), node(i + 1, 0, k + 1), node(i, 0, k + 1));
      quad(element(i, ny - 1, k), node(i, ny, k), node(i, ny, k + 1), node(i + 1, ny, k + 1), node(i + 1, ny, k));
    }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j) {
      quad(element(0, j, k), node(0, j, k), node(0, j, k + 1), node(0, j + 1, k + 1), node(0, j + 1, k));
      quad(element(nx - 1, j, k), node(nx, j, k), node(nx, j + 1, k), node(nx, j + 1, k + 1), node(nx, j, k + 1));
    }
  return m;
}

// The pick as a plain loop with visited flags and a candidate list, then the smallest depth, the first
// of equal depths winning; nodes at or behind the eye are left out. Each node is tried at each of its
// shown copies (the mesh, then the mirror combinations in the order XY, YZ, ZX). With no candidate, the
// face whose triangles (corners 1 2 3, then 1 3 4) the ray under the cursor meets first, nearest to
// the eye, gives its corner shown nearest to the cursor.
inline int literal_pick(const view::PickMesh& m, const core::ViewCamera& c, double sx, double sy, double aspect,
                        double t) {
  using V = std::array<double, 3>;
  auto dot = [](V a, V b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  auto cross = [](V a, V b) {
    return V{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  };
  auto unit = [&](V a) {
    const double l = std::sqrt(dot(a, a));
    return V{a[0] / l, a[1] / l, a[2] / l};
  };
  V D{double(c.target[0]) - c.eye[0], double(c.target[1]) - c.eye[1], double(c.target[2]) - c.eye[2]};
  const double eps = 1e-6 * std::sqrt(dot(D, D));
  D = unit(D);
  const V R = unit(cross(D, V{c.up[0], c.up[1], c.up[2]}));
  const V U = unit(cross(R, D));
  std::vector<std::array<float, 3>> signs{{1, 1, 1}};
  for (int axis : {2, 0, 1}) {
    if (!(axis == 2 ? m.mirror_xy : axis == 0 ? m.mirror_yz : m.mirror_zx)) continue;
    for (std::size_t i = 0, n = signs.size(); i < n; ++i) {
      signs.push_back(signs[i]);
      signs.back()[std::size_t(axis)] = -1;
    }
  }
  auto at = [&](int n, std::size_t copy) {
    const float* x = &m.node_coords[3 * (n - 1)];
    return V{double(signs[copy][0] * x[0]), double(signs[copy][1] * x[1]), double(signs[copy][2] * x[2])};
  };
  auto kept = [&](int j) { return m.object_filter == 0 || m.element_objects[m.face_elements[j - 1] - 1] == m.object_filter; };
  std::vector<int> visited(static_cast<std::size_t>(m.node_count) + 1, 0);
  std::vector<int> cand;
  std::vector<double> depth;
  for (int j = 1; j <= m.face_count; ++j) {
    if (!kept(j)) continue;
    for (int k = 1; k <= 4; ++k) {
      const int n = m.boundary_faces[4 * (j - 1) + k - 1];
      if (visited[n]) continue;
      visited[n] = 1;
      for (std::size_t copy = 0; copy < signs.size(); ++copy) {
        const V x = at(n, copy);
        const V p{x[0] - double(c.eye[0]), x[1] - double(c.eye[1]), x[2] - double(c.eye[2])};
        const double I = dot(D, p);
        if (I <= eps) continue;
        const V q{p[0] - I * D[0], p[1] - I * D[1], p[2] - I * D[2]};
        const double h = dot(R, q), v = dot(U, q);
        if (std::abs(3 * h / I - sx) < t && std::abs((3 * v / I) / aspect - sy) < t) {
          cand.push_back(n);
          depth.push_back(I);
        }
      }
    }
  }
  if (!cand.empty()) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < cand.size(); ++i)
      if (depth[i] < depth[best]) best = i;
    return cand[best];
  }
  // The ray: eye + s (D + sx / 3 R + sy aspect / 3 U), s the depth along D.
  const V eye{double(c.eye[0]), double(c.eye[1]), double(c.eye[2])};
  const V ray{D[0] + sx / 3.0 * R[0] + sy * aspect / 3.0 * U[0], D[1] + sx / 3.0 * R[1] + sy * aspect / 3.0 * U[1],
              D[2] + sx / 3.0 * R[2] + sy * aspect / 3.0 * U[2]};
  auto meets = [&](V a, V b, V e) {
    const V e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{e[0] - a[0], e[1] - a[1], e[2] - a[2]};
    const V p = cross(ray, e2);
    const double det = dot(e1, p);
    if (!(std::abs(det) > 0.0)) return 0.0;
    const V s{eye[0] - a[0], eye[1] - a[1], eye[2] - a[2]};
    const double u = dot(s, p) / det;
    const V q = cross(s, e1);
    const double v = dot(ray, q) / det;
    if (u < 0.0 || u > 1.0 || v < 0.0 || u + v > 1.0) return 0.0;
    return dot(e2, q) / det;
  };
  int face = 0;
  std::size_t face_copy = 0;
  double nearest = 0;
  for (int j = 1; j <= m.face_count; ++j) {
    if (!kept(j)) continue;
    const std::int32_t* f = &m.boundary_faces[4 * (j - 1)];
    for (std::size_t copy = 0; copy < signs.size(); ++copy) {
      double s = meets(at(f[0], copy), at(f[1], copy), at(f[2], copy));
      if (s <= eps) s = meets(at(f[0], copy), at(f[2], copy), at(f[3], copy));
      if (s > eps && (face == 0 || s < nearest)) face = j, face_copy = copy, nearest = s;
    }
  }
  if (face == 0) return 0;
  int node = 0;
  double gap = 0;
  for (int k = 0; k < 4; ++k) {
    const int n = m.boundary_faces[4 * (face - 1) + k];
    const V x = at(n, face_copy);
    const V p{x[0] - eye[0], x[1] - eye[1], x[2] - eye[2]};
    const double I = dot(D, p);
    if (I <= eps) continue;
    const double dx = 3.0 * dot(R, p) / I - sx, dy = 3.0 * dot(U, p) / I - sy * aspect;
    if (node == 0 || dx * dx + dy * dy < gap) node = n, gap = dx * dx + dy * dy;
  }
  return node;
}

}  // namespace pick_mesh
