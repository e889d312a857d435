// The joining of object interfaces: its cases one by one, and the fast joining against the plain
// scans on generated models with overlaps, gaps, symmetry planes and flat triangles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "joining_model.hpp"
#include "remesh_steps/joining.hpp"
#include "remesh_steps/kernels.hpp"
#include "support/literal_joining.hpp"

namespace {

namespace rs = remesh_steps;

struct Model {
  std::vector<double> xyz;
  std::vector<int> conn, objects;
  int sym_xy = 0, sym_yz = 0, sym_zx = 0;

  // A box element from (x0, y0, z0) to (x1, y1, z1) of `object`, with nodes of its own.
  void box(int object, double x0, double y0, double z0, double x1, double y1, double z1) {
    const int base = int(xyz.size() / 3);
    const double c[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                            {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
    for (const auto& p : c) xyz.insert(xyz.end(), p, p + 3);
    for (int k = 1; k <= 8; ++k) conn.push_back(base + k);
    objects.push_back(object);
  }
  double* node(int n) { return &xyz[std::size_t(3 * (n - 1))]; }
};

struct Joined {
  std::vector<double> xyz;
  int status = 0;
};

template <class Join>
Joined run(const Model& m, Join join, int status_in = 0) {
  Joined j{m.xyz, status_in};
  std::vector<int> boundary(m.xyz.size() / 3);
  const int count = rs::collect_boundary_face_nodes(m.conn, boundary, int(m.objects.size()));
  join(count, 3, std::span<double>(j.xyz), std::span<const int>(m.conn),
       std::span<const int>(boundary.data(), std::size_t(count)), std::span<const int>(m.objects),
       int(m.objects.size()), m.sym_xy, m.sym_yz, m.sym_zx, j.status);
  return j;
}

// Both joinings on one model: the same bits and status; the literal result is returned.
Joined both(const Model& m) {
  const Joined slow = run(m, literal::join_object_interfaces);
  const Joined fast = run(m, rs::join_object_interfaces);
  EXPECT_EQ(fast.status, slow.status);
  EXPECT_EQ(fast.xyz.size(), slow.xyz.size());
  EXPECT_EQ(0, std::memcmp(fast.xyz.data(), slow.xyz.data(), fast.xyz.size() * sizeof(double)));
  return slow;
}

TEST(ProjectPointOnLine, FootBeyondTheEndsAndCoincidingEnds) {
  double f[3], d, t;
  rs::project_point_on_line(3, 1, 0, 0, 0, 0, 1, 0, 0, f[0], f[1], f[2], d, t);
  EXPECT_EQ(f[0], 3.0);
  EXPECT_EQ(f[1], 0.0);
  EXPECT_EQ(t, 3.0);
  EXPECT_EQ(d, 1.0);
  rs::project_point_on_line(3, 4, 0, 1, 1, 1, 1, 1, 1, f[0], f[1], f[2], d, t);
  EXPECT_EQ(t, 0.0);
  EXPECT_EQ(f[0], 1.0);
  EXPECT_EQ(f[2], 1.0);
}

// A unit cube of object 1 and a smaller element of object 2 whose bottom corners lie at
// (0.25 .. 0.75, z0): the corner (0.25, 0.25, z0) is the first node of object 2 in the list.
Model cube_and_cap(double z0) {
  Model m;
  m.box(1, 0, 0, 0, 1, 1, 1);
  m.box(2, 0.25, 0.25, z0, 0.75, 0.75, z0 + 1);
  return m;
}

TEST(JoinObjectInterfaces, NodesNearAnotherObjectMoveOntoItsFace) {
  struct Case {
    double z0;
    double expected_z;  // of node 9, the cap's corner (0.25, 0.25, z0)
  };
  const Case cases[] = {
      {0.98, 1.0},   // inside the cube: onto its top face
      {1.05, 1.0},   // volume coordinate -0.05 in the cube's tetrahedron: still inside
      {1.06, 1.06},  // beyond the margin: stays
      {0.8, 1.0},    // a fifth of an element deep: the top face is still the nearest plane
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z0);
    const Joined j = both(cube_and_cap(c.z0));
    EXPECT_EQ(j.status, 0);
    EXPECT_EQ(j.xyz[3 * 8 + 0], 0.25);
    EXPECT_EQ(j.xyz[3 * 8 + 2], c.expected_z);
  }
  // The cube's own nodes stay: none lies in the cap.
  const Joined j = both(cube_and_cap(0.98));
  for (int k = 0; k < 24; ++k) EXPECT_EQ(j.xyz[std::size_t(k)], cube_and_cap(0.98).xyz[std::size_t(k)]);
}

TEST(JoinObjectInterfaces, FirstContainingElementOwnObjectAndEmptyList) {
  // The cap's corner lies in elements of objects 1 and 3: the first in element order decides.
  Model m;
  m.box(1, 0, 0, 0, 1, 1, 1);  // top face z = 1
  m.box(3, 0, 0, 0, 1, 1, 1.1);
  m.box(2, 0.25, 0.25, 0.95, 0.75, 0.75, 2);
  Joined j = both(m);
  EXPECT_EQ(j.xyz[3 * 16 + 2], 1.0);
  // Object 3 first: its top face at 1.1.
  std::swap(m.objects[0], m.objects[1]);
  for (int k = 0; k < 24; ++k) std::swap(m.xyz[std::size_t(k)], m.xyz[std::size_t(24 + k)]);
  j = both(m);
  EXPECT_EQ(j.xyz[3 * 16 + 2], 1.1);

  // Inside an element of its own object only: stays.
  Model own;
  own.box(1, 0, 0, 0, 1, 1, 1);
  own.box(1, 0.25, 0.25, 0.98, 0.75, 0.75, 2);
  j = both(own);
  EXPECT_EQ(j.xyz, own.xyz);

  // No boundary nodes: nothing moves.
  Model m2 = cube_and_cap(0.98);
  Joined k{m2.xyz, 0};
  std::vector<int> none;
  rs::join_object_interfaces(0, 2, k.xyz, m2.conn, none, m2.objects, 2, 0, 0, 0, k.status);
  EXPECT_EQ(k.xyz, m2.xyz);
}

TEST(JoinObjectInterfaces, SymmetryPlanesPinAndHoldLines) {
  // With the plane z = 0 active: a node at z = 0.0005 whose nearest plane lies a little above ends
  // at z = 0 exactly; one at 0.0009 is not pinned. Object 1's face z = 0.002 is the target.
  for (double z : {0.0005, 0.0009}) {
    SCOPED_TRACE(z);
    Model m;
    m.box(1, 0, 0, -1, 1, 1, 0.002);
    m.box(2, 0.25, 0.25, z, 0.75, 0.75, 1);
    m.sym_xy = 1;
    const Joined j = both(m);
    EXPECT_EQ(j.xyz[3 * 8 + 2], z == 0.0005 ? 0.0 : 0.002);
  }
  // A node on the plane x = 0 (yz active) keeps x = 0 on the line of the face's corners on the plane.
  Model m;
  m.box(1, 0, 0, 0, 1, 1, 1);
  m.box(2, 0.0004, 0.25, 0.97, 0.5, 0.75, 2);
  m.sym_yz = 1;
  const Joined j = both(m);
  EXPECT_EQ(j.xyz[3 * 8 + 0], 0.0);
  EXPECT_EQ(j.xyz[3 * 8 + 2], 1.0);
}

TEST(JoinObjectInterfaces, FlatTriangleStopsAtTheNodeThatMeetsIt) {
  // Ten caps over a row of cubes; the fourth cube's top face gets two coinciding corners. The caps
  // before it are joined, the rest stay, and the status is 5.
  Model m;
  for (int i = 0; i < 10; ++i) m.box(1, i, 0, 0, i + 1, 1, 1);
  for (int i = 0; i < 10; ++i) m.box(2, i + 0.25, 0.25, 0.98, i + 0.75, 0.75, 2);
  // Cube 4's node 6 onto its node 5.
  const int* q = &m.conn[8 * 3];
  for (int d = 0; d < 3; ++d) m.node(q[5])[d] = m.node(q[4])[d];
  const Joined j = both(m);
  EXPECT_EQ(j.status, 5);
  for (int i = 0; i < 10; ++i)
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(j.xyz[std::size_t(3 * (80 + 8 * i + k - 1) + 2)], i < 3 ? 1.0 : 0.98) << i;
}

struct GeneratedCase {
  const char* name;
  bench_gen::JoiningModelSpec spec;
};

class JoiningGenerated : public ::testing::TestWithParam<GeneratedCase> {};

TEST_P(JoiningGenerated, FastEqualsLiteral) {
  const bench_gen::JoiningModel g = bench_gen::make_joining_model(GetParam().spec);
  Model m{g.xyz, g.conn, g.objects, g.symmetry_xy, g.symmetry_yz, g.symmetry_zx};
  const Joined j = both(m);
  // Nodes deep in the other object meet only inner faces there and take the nearest-centroid face.
  if (std::string(GetParam().name) == "two_elements_deep") {
    EXPECT_GT(remesh_steps::last_joining_counts().fallbacks, 10);
  }
  // The cases are made so that nodes do move.
  std::size_t moved = 0;
  for (std::size_t k = 0; k < j.xyz.size(); ++k) moved += j.xyz[k] != m.xyz[k];
  EXPECT_GT(moved, 0u);
  if (GetParam().spec.flat_top_face_at > 0) {
    EXPECT_EQ(j.status, 5);
  }
}

bench_gen::JoiningModelSpec spec(double overlap, bench_gen::Symmetry s, bool electrode, double flat = 0,
                                 double cells = 1.6) {
  bench_gen::JoiningModelSpec sp;
  sp.cells_per_mm = cells;
  sp.overlap = overlap;
  sp.symmetry = s;
  sp.electrode = electrode;
  sp.flat_top_face_at = flat;
  return sp;
}

using bench_gen::Symmetry;
INSTANTIATE_TEST_SUITE_P(Models, JoiningGenerated,
                         ::testing::Values(GeneratedCase{"small_waves", spec(0.1, Symmetry::none, true)},
                                           GeneratedCase{"element_deep", spec(0.7, Symmetry::none, true)},
                                           GeneratedCase{"two_elements_deep",
                                                         spec(0.7, Symmetry::quarter, false, 0, 3.0)},
                                           GeneratedCase{"half", spec(0.3, Symmetry::half, true)},
                                           GeneratedCase{"quarter", spec(0.3, Symmetry::quarter, true)},
                                           GeneratedCase{"two_objects_fine", spec(0.3, Symmetry::half, false, 0, 2.5)},
                                           GeneratedCase{"flat_early", spec(0.3, Symmetry::none, true, 0.05)},
                                           GeneratedCase{"flat_late", spec(0.3, Symmetry::quarter, true, 0.9)}),
                         [](const ::testing::TestParamInfo<GeneratedCase>& i) { return std::string(i.param.name); });

}  // namespace
