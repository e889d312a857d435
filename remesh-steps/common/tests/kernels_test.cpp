// The geometry kernels: the boundary-face node list against a literal all-pairs search on ordinary
// and awkward meshes, and the small kernels on their defining cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "remesh_steps/kernels.hpp"
#include "restart_pair.hpp"

namespace {

using remesh_steps::detection_faces;

// The search as written: every face against every face of every other element, and a linear
// search of the list for each node.
int literal_collect(const std::vector<int>& t, int E, std::vector<int>& list) {
  list.clear();
  for (int i = 0; i < E; ++i)
    for (int k = 0; k < 6; ++k) {
      int face[4];
      for (int j = 0; j < 4; ++j) face[j] = t[std::size_t(i * 8 + detection_faces[std::size_t(k)][std::size_t(j)] - 1)];
      bool inner = false;
      for (int l = 0; l < E && !inner; ++l) {
        if (l == i) continue;
        for (int m = 0; m < 6 && !inner; ++m) {
          bool all = true;
          for (int j = 0; j < 4 && all; ++j) {
            bool found = false;
            for (int p : detection_faces[std::size_t(m)]) found = found || t[std::size_t(l * 8 + p - 1)] == face[j];
            all = found;
          }
          inner = all;
        }
      }
      if (inner) continue;
      for (int q : face)
        if (std::find(list.begin(), list.end(), q) == list.end()) list.push_back(q);
    }
  return int(list.size());
}

std::vector<int> fast_collect(const std::vector<int>& t, int E) {
  std::vector<int> list(t.size() + 1, 0);
  list.resize(std::size_t(remesh_steps::collect_boundary_face_nodes(t, list, E)));
  return list;
}

// A structured block of nx x ny x nz hexahedra, numbered from `first`.
std::vector<int> block(int nx, int ny, int nz, int first = 1) {
  std::vector<int> t;
  auto id = [&](int i, int j, int k) { return first + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        t.insert(t.end(), c, c + 8);
      }
  return t;
}

TEST(BoundaryFaceNodes, OneAndTwoHexahedra) {
  std::vector<int> one = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(fast_collect(one, 1), (std::vector<int>{1, 2, 3, 4, 7, 8, 5, 6}));
  std::vector<int> two = block(2, 1, 1);
  std::vector<int> expected;
  literal_collect(two, 2, expected);
  EXPECT_EQ(expected.size(), 12u);
  EXPECT_EQ(fast_collect(two, 2), expected);
  std::vector<std::uint8_t> b = remesh_steps::find_boundary_faces(two, 2);
  EXPECT_EQ(std::count(b.begin(), b.end(), 1), 10);
  EXPECT_EQ(b[3], 0);  // element 1's face 4 (x = 1) is the shared face
  EXPECT_EQ(b[6 + 5], 0);
}

TEST(BoundaryFaceNodes, AFaceWithARepeatedNodeIsInnerWhenAnotherFaceHoldsItsNodes) {
  // Element 2 is a wedge-like hexahedron whose face 1 (1 2 3 3) lies inside element 1's face 1.
  std::vector<int> t = {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 3, 9, 10, 11, 11};
  std::vector<std::uint8_t> b = remesh_steps::find_boundary_faces(t, 2);
  EXPECT_EQ(b[6 + 0], 0);
  EXPECT_EQ(b[0], 1);  // element 1's face holds 4 distinct nodes; element 2 has no face with all four
  std::vector<int> expected;
  literal_collect(t, 2, expected);
  EXPECT_EQ(fast_collect(t, 2), expected);
}

// Meshes where shortcuts go wrong: repeated nodes, duplicate elements, shuffled and sparse node
// numbers, node 0 and negative numbers, non-manifold face triples, an element with all nodes equal.
TEST(BoundaryFaceNodes, FastEqualsLiteralOnGeneratedAndAwkwardMeshes) {
  std::mt19937 rng(2024);
  std::vector<std::pair<std::string, std::vector<int>>> meshes;
  meshes.push_back({"block 6x5x4", block(6, 5, 4)});
  meshes.push_back({"block numbered from 0", block(3, 3, 3, 0)});
  meshes.push_back({"block numbered from -40", block(3, 2, 2, -40)});
  {
    std::vector<int> t = block(5, 4, 3);
    std::vector<int> perm(200);
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), rng);
    for (int& q : t) q = perm[std::size_t(q - 1)] * 1000003;  // shuffled and sparse
    meshes.push_back({"shuffled sparse numbering", t});
  }
  {
    std::vector<int> t = block(4, 3, 2);
    t.insert(t.end(), t.begin() + 8 * 5, t.begin() + 8 * 6);  // a duplicate element
    t.insert(t.end(), t.begin(), t.begin() + 8);              // and another
    meshes.push_back({"duplicate elements", t});
  }
  {
    std::vector<int> t = block(4, 4, 2);
    // Collapse some edges and faces: repeated nodes inside elements.
    for (std::size_t e = 0; e < t.size() / 8; e += 3) t[e * 8 + 1] = t[e * 8 + 0];
    for (std::size_t e = 1; e < t.size() / 8; e += 5) {
      t[e * 8 + 2] = t[e * 8 + 3];
      t[e * 8 + 6] = t[e * 8 + 7];
    }
    meshes.push_back({"repeated nodes", t});
  }
  {
    std::vector<int> t = {1, 2, 3, 4, 5,  6,  7,  8,  1, 2, 3, 4, 9, 10, 11, 12,
                          4, 3, 2, 1, 13, 14, 15, 16, 5, 5, 5, 5, 5, 5,  5,  5};
    meshes.push_back({"three elements on one face, a point element", t});
  }
  {
    // Random hexahedra over few nodes: many coincidences of every kind.
    std::uniform_int_distribution<int> node(1, 14);
    std::vector<int> t(8 * 300);
    for (int& q : t) q = node(rng);
    meshes.push_back({"random over 14 nodes", t});
  }
  {
    // Two objects each with its own interface nodes, plus a shared layer.
    std::vector<int> a = block(6, 6, 2), b = block(6, 6, 2, 1 + 7 * 7 * 3);
    a.insert(a.end(), b.begin(), b.end());
    std::vector<int> c = block(6, 6, 1, 1 + 7 * 7 * 2);  // shares its lower layer with a's top
    a.insert(a.end(), c.begin(), c.end());
    meshes.push_back({"objects with and without own interface nodes", a});
  }
  {
    bench_gen::RestartPairSpec spec;
    spec.symmetry = bench_gen::Symmetry::half;
    bench_gen::RestartPair p = bench_gen::make_restart_pair(spec);
    const auto& el = p.workpiece.elements;
    meshes.push_back({"spot weld, half", std::vector<int>(el.begin(), el.end())});
  }
  for (const auto& [name, t] : meshes) {
    const int E = int(t.size() / 8);
    std::vector<int> expected;
    literal_collect(t, E, expected);
    EXPECT_EQ(fast_collect(t, E), expected) << name;
  }
}

TEST(HexTetTable, SixTetrahedraOfOneSixthWithOneOrientation) {
  remesh_steps::HexTetTable t;
  remesh_steps::fill_hex_tet_table(t);
  EXPECT_EQ(t, (remesh_steps::HexTetTable{1, 4, 8, 7, 1, 5, 6, 8, 1, 6, 7, 8, 4, 3, 7, 6, 1, 3, 4, 6, 1, 2, 3, 6}));
  const double cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  double total = 0;
  for (int k = 0; k < 6; ++k) {
    const double* p[4];
    for (int j = 0; j < 4; ++j) p[j] = cube[t[std::size_t(4 * k + j)] - 1];
    const double u[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
    const double v[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
    const double w[3] = {p[3][0] - p[0][0], p[3][1] - p[0][1], p[3][2] - p[0][2]};
    const double vol =
        (u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) + u[2] * (v[0] * w[1] - v[1] * w[0])) /
        6.0;
    EXPECT_NEAR(std::fabs(vol), 1.0 / 6.0, 1e-15) << k;
    EXPECT_GT(vol, 0.0) << "same orientation for all: " << k;
    total += vol;
  }
  EXPECT_NEAR(total, 1.0, 1e-15);
}

TEST(TetBarycentric, VerticesInsideOutsideAndFlat) {
  const double p[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  auto coords = [&](double x, double y, double z) {
    std::array<double, 4> l{};
    remesh_steps::compute_tet_barycentric_coords(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1],
                                                 p[2][2], p[3][0], p[3][1], p[3][2], x, y, z, l[0], l[1], l[2], l[3]);
    return l;
  };
  for (int v = 0; v < 4; ++v) {
    auto l = coords(p[v][0], p[v][1], p[v][2]);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(l[std::size_t(j)], j == v ? 1.0 : 0.0) << v << " " << j;
  }
  auto inside = coords(0.25, 0.5, 0.5);
  EXPECT_NEAR(inside[0] + inside[1] + inside[2] + inside[3], 1.0, 1e-15);
  for (double l : inside) EXPECT_GT(l, 0.0);
  auto outside = coords(3, 0, 0);
  EXPECT_LT(*std::min_element(outside.begin(), outside.end()), 0.0);
  // A flat tetrahedron: no division by zero, huge coordinates instead.
  std::array<double, 4> l{};
  remesh_steps::compute_tet_barycentric_coords(0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0.2, 0.2, 1, l[0], l[1], l[2], l[3]);
  EXPECT_GT(std::fabs(l[0]), 1e9);
}

TEST(Planes, PlaneProjectionAndTheUndefinedPlane) {
  double a, b, c, d;
  remesh_steps::compute_plane_from_three_points(0, 0, 2, 1, 0, 2, 0, 1, 2, a, b, c, d);
  EXPECT_EQ((std::array<double, 4>{a, b, c, d}), (std::array<double, 4>{0, 0, 1, -2}));
  int status = 0;
  double x = 9, y = 9, z = 9;
  remesh_steps::project_point_on_plane(a, b, c, d, 0.5, -3, 7, x, y, z, status);
  EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{0.5, -3, 2}));
  EXPECT_EQ(status, 0);
  remesh_steps::project_point_on_plane(a, b, c, d, 0.25, 0.5, 2, x, y, z, status);  // on the plane
  EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{0.25, 0.5, 2}));

  remesh_steps::compute_plane_from_three_points(0, 0, 0, 1, 1, 1, 2, 2, 2, a, b, c, d);
  EXPECT_EQ((std::array<double, 4>{a, b, c, d}), (std::array<double, 4>{0, 0, 0, 0}));
  status = 7;
  x = y = z = 9;
  remesh_steps::project_point_on_plane(a, b, c, d, 1, 2, 3, x, y, z, status);
  EXPECT_EQ(status, 5);
  EXPECT_EQ((std::array<double, 3>{x, y, z}), (std::array<double, 3>{9, 9, 9}));
}

}  // namespace
