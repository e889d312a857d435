/*
 * Runs geometric checks on a generated hexahedral mesh and provides the hexahedron volume that the
 * gmsh parser also uses. check_mesh walks every element once to collect corner triple products,
 * volumes and face keys. It then counts unused nodes, near-coincident node pairs, overused faces,
 * coinciding boundary faces and boundary edges that do not close up.
 */
#include "mesh_checker.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace meshcheck {

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double triple(const Vec& a, const Vec& b, const Vec& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

// Corners are 0-based. kCorner gives each corner followed by three edge neighbours, ordered so the
// unit cube yields +1 at every corner; for example, corner 0 with 1, 3 and 4 gives x, y and z.
constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
constexpr int kCorner[8][4] = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6}, {3, 0, 2, 7},
                               {4, 7, 5, 0}, {5, 4, 6, 1}, {6, 5, 7, 2}, {7, 6, 4, 3}};

Vec node(const formats::generated_mesh::GeneratedMesh& m, int i) {
  const float* p = m.coordinates.entry(i);
  return {p[0], p[1], p[2]};
}

}  // namespace

// Sums the Jacobian determinant at the 2×2×2 Gauss points ±1/√3, each with weight 1. For the unit
// cube in cube_set's order, every determinant is 0.5^3 = 0.125, so the sum is 1; a mirrored corner
// order gives a negative value.
double hex_volume(const double p[8][3]) {
  const double g = 1.0 / std::sqrt(3.0);
  const double sx[8] = {-1, 1, 1, -1, -1, 1, 1, -1}, sy[8] = {-1, -1, 1, 1, -1, -1, 1, 1},
               sz[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
  double v = 0;
  for (int a = 0; a < 8; ++a) {
    const double xi = sx[a] * g, eta = sy[a] * g, zeta = sz[a] * g;
    double j[3][3] = {};
    for (int n = 0; n < 8; ++n) {
      const double d[3] = {sx[n] * (1 + sy[n] * eta) * (1 + sz[n] * zeta) / 8,
                           sy[n] * (1 + sx[n] * xi) * (1 + sz[n] * zeta) / 8,
                           sz[n] * (1 + sx[n] * xi) * (1 + sy[n] * eta) / 8};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) j[r][c] += d[r] * p[n][c];
    }
    v += j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
         j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
  }
  return v;
}

Report check_mesh(const formats::generated_mesh::GeneratedMesh& m) {
  Report r;
  // Any element lowers this value, so with no elements min_jacobian stays 1e300.
  r.min_jacobian = 1e300;
  const int nn = m.node_count(), ne = m.element_count();
  std::vector<char> used(std::size_t(nn) + 1, 0);
  std::map<std::array<int, 4>, int> face_use;
  std::map<std::array<int, 4>, std::array<int, 4>> face_cycle;  // corners in face order
  for (int e = 1; e <= ne; ++e) {
    Vec p[8];
    double q[8][3];
    for (int c = 0; c < 8; ++c) {
      p[c] = node(m, m.connectivity(c + 1, e));
      used[std::size_t(m.connectivity(c + 1, e))] = 1;
      for (int a = 0; a < 3; ++a) q[c][a] = p[c][std::size_t(a)];
    }
    // These are raw triple products, not scaled by edge length; a value ≤ 0 means the three edges
    // at some corner are not right-handed.
    for (const auto& k : kCorner)
      r.min_jacobian =
          std::min(r.min_jacobian, triple(sub(p[k[1]], p[k[0]]), sub(p[k[2]], p[k[0]]), sub(p[k[3]], p[k[0]])));
    r.volume += hex_volume(q);
    for (const auto& f : kFaces) {
      std::array<int, 4> key;
      for (int c = 0; c < 4; ++c) key[std::size_t(c)] = m.connectivity(f[c] + 1, e);
      std::array<int, 4> cyclic = key;
      std::sort(key.begin(), key.end());
      // Sorted node ids give both elements sharing a face the same key; the cyclic order of the
      // first use is kept for the edge pass.
      if (++face_use[key] == 1) face_cycle[key] = cyclic;
    }
  }
  for (int i = 1; i <= nn; ++i)
    if (!used[std::size_t(i)]) ++r.unused_nodes;

  // Close pairs: sort by x, compare within the window.
  std::vector<int> order(static_cast<std::size_t>(nn));
  // Sorting by x means only pairs whose x differs by at most 1e-4 are compared, and each close
  // pair is counted once.
  for (int i = 0; i < nn; ++i) order[std::size_t(i)] = i + 1;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return m.coordinates(1, a) < m.coordinates(1, b); });
  for (std::size_t s = 0; s < order.size(); ++s)
    for (std::size_t t = s + 1; t < order.size() && m.coordinates(1, order[t]) - m.coordinates(1, order[s]) <= 1e-4;
         ++t) {
      const Vec d = sub(node(m, order[s]), node(m, order[t]));
      if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 1e-4) ++r.close_pairs;
    }

  // Boundary faces: used once. One lying on another (same corner places) is a crack inside the body.
  // Their edges close up in pairs unless a node hangs on another element's edge or face.
  std::map<std::array<long long, 12>, int> places;
  std::map<std::pair<int, int>, int> boundary_edges;
  for (const auto& [key, count] : face_use) {
    if (count > 2) ++r.overfull_faces;
    if (count != 1) continue;
    std::array<std::array<long long, 3>, 4> corners;
    for (int c = 0; c < 4; ++c)
      for (int a = 0; a < 3; ++a)
        corners[std::size_t(c)][std::size_t(a)] = std::llround(m.coordinates(a + 1, key[std::size_t(c)]) * 1e3);
    std::sort(corners.begin(), corners.end());
    std::array<long long, 12> place;
    for (int c = 0; c < 4; ++c)
      for (int a = 0; a < 3; ++a) place[std::size_t(3 * c + a)] = corners[std::size_t(c)][std::size_t(a)];
    // The second hit adds both faces of the pair; a third face at the same place adds nothing
    // more.
    if (++places[place] == 2) r.inner_boundary_faces += 2;
    const std::array<int, 4>& cyc = face_cycle[key];
    for (int c = 0; c < 4; ++c) {
      int a = cyc[std::size_t(c)], b = cyc[std::size_t((c + 1) % 4)];
      ++boundary_edges[{std::min(a, b), std::max(a, b)}];
    }
  }
  // On a closed boundary every edge is used an even number of times, and each edge with an odd
  // count adds one.
  for (const auto& [edge, uses] : boundary_edges)
    if (uses % 2 != 0) ++r.unmatched_boundary_edges;
  return r;
}

}  // namespace meshcheck
