// Symmetry codes and the filtered boundary list on small blocks of hexahedra placed against, across
// or beside the symmetry planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ulmeta3/assign_symmetry_conditions.hpp"

namespace {

using ulmeta3::BoundaryCoding;
using ulmeta3::PlaneSwitches;

// A block of nx x ny x nz unit hexahedra from (x0, y0, z0), nodes numbered x fastest.
struct Block {
  int nx, ny, nz;
  double x0 = 0, y0 = 0, z0 = 0;
  std::vector<double> xyz;
  std::vector<int> elements;
  int node(int i, int j, int k) const { return 1 + i + (nx + 1) * (j + (ny + 1) * k); }
  int node_count() const { return (nx + 1) * (ny + 1) * (nz + 1); }
  int element_count() const { return nx * ny * nz; }
  double c(int v, int axis) const { return xyz[std::size_t(v - 1) * 3 + std::size_t(axis)]; }

  Block(int nx_, int ny_, int nz_, double x0_ = 0, double y0_ = 0, double z0_ = 0)
      : nx(nx_), ny(ny_), nz(nz_), x0(x0_), y0(y0_), z0(z0_) {
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) xyz.insert(xyz.end(), {x0 + i, y0 + j, z0 + k});
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
          elements.insert(elements.end(),
                          {node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                           node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)});
  }
  BoundaryCoding code(const PlaneSwitches& p) const {
    return ulmeta3::code_boundary(node_count(), element_count(), xyz, elements, p);
  }
};

int expected_axis_code(const Block& b, int v, const PlaneSwitches& p) {
  auto at0 = [&](int axis) { return b.c(v, axis) == 0; };
  return 100 * (p.yz == 1 && at0(0)) + 10 * (p.zx == 1 && at0(1)) + (p.xy == 1 && at0(2));
}

TEST(BoundaryCodes, AxisPlanesOnAQuarterBlock) {
  const Block b(3, 3, 3);
  const PlaneSwitches cases[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  for (const PlaneSwitches& p : cases) {
    const BoundaryCoding r = b.code(p);
    ASSERT_FALSE(r.face_without_plane);
    int coded = 0;
    for (int v = 1; v <= b.node_count(); ++v) {
      EXPECT_EQ(r.codes(v), expected_axis_code(b, v, p)) << p.xy << p.yz << p.zx << " node " << v;
      coded += r.codes(v) != 0;
    }
    EXPECT_EQ(r.coded_node_count, coded);
  }
  // All three: the origin gets 111, the x = 0, y = 0 edge 110.
  const BoundaryCoding r = b.code({1, 1, 1});
  EXPECT_EQ(r.codes(b.node(0, 0, 0)), 111);
  EXPECT_EQ(r.codes(b.node(0, 0, 2)), 110);
}

TEST(BoundaryCodes, TheListKeepsTheFacesWithAnUncodedNode) {
  const Block b(3, 3, 3);
  const BoundaryCoding none = b.code({});
  EXPECT_EQ(none.coded_node_count, 0);
  EXPECT_EQ(int(none.list.size()), b.node_count() - 2 * 2 * 2);  // every surface node
  const BoundaryCoding r = b.code({1, 0, 0});
  auto listed = [&](int v) { return std::find(r.list.begin(), r.list.end(), v) != r.list.end(); };
  EXPECT_FALSE(listed(b.node(1, 1, 0)));  // only on coded faces
  EXPECT_TRUE(listed(b.node(3, 1, 0)));   // on the edge of a free face, coded all the same
  EXPECT_TRUE(listed(b.node(1, 1, 3)));
  EXPECT_EQ(r.list.size(), none.list.size() - 4);
  // The collection order is kept.
  std::vector<int> order;
  for (int v : none.list)
    if (listed(v)) order.push_back(v);
  EXPECT_EQ(r.list, order);
}

TEST(BoundaryCodes, WhereAPlaneFindsNoSeed) {
  // A symmetry face one element wide: no on-plane node lies in four elements of the plane.
  EXPECT_EQ(Block(1, 3, 3).code({0, 0, 1}).coded_node_count, 0);
  // Nodes off the plane by more than the seed search accepts.
  EXPECT_EQ(Block(3, 3, 3, 0, 0, 1e-6).code({1, 0, 0}).coded_node_count, 0);
  // Any angular value other than 0 and 1 leaves only the xy plane.
  const Block b(3, 3, 3);
  const BoundaryCoding r = b.code({1, 1, 1, 2, 0});
  for (int v = 1; v <= b.node_count(); ++v) EXPECT_EQ(r.codes(v), b.c(v, 2) == 0 ? 1 : 0) << v;
}

TEST(BoundaryCodes, AMeshAcrossThePlaneCodesOnlyItsInnerSeedFace) {
  const Block b(3, 3, 2, 0, 0, -1);  // z = 0 inside the mesh
  const BoundaryCoding r = b.code({1, 0, 0});
  EXPECT_EQ(r.coded_node_count, 4);
  int on_plane = 0;
  for (int v = 1; v <= b.node_count(); ++v)
    if (r.codes(v) == 1) on_plane += b.c(v, 2) == 0;
  EXPECT_EQ(on_plane, 4);
  // For an angular plane the inner seed finds no listed face and keeps no code.
  const Block across(3, 2, 3, 0, -1, 0);
  EXPECT_EQ(across.code({0, 0, 0, 1, 0}).coded_node_count, 0);
}

TEST(BoundaryCodes, AngularSymmetryCodesTheYPlaneWith10000) {
  const Block b(3, 3, 3);
  for (double angle : {0.0, 90.0}) {
    // yz and zx are not used; the angle plane finds no seed, the plane y = 0 does.
    const BoundaryCoding r = b.code({1, 1, 1, 1, angle});
    for (int v = 1; v <= b.node_count(); ++v) {
      const double expected = b.c(v, 1) == 0 ? 10000 : b.c(v, 2) == 0 ? 1 : 0;
      EXPECT_EQ(r.codes(v), expected) << "angle " << angle << " node " << v;
    }
  }
}

TEST(BoundaryCodes, ASectorCodesItsAnglePlaneAndItsYPlane) {
  // A 30 degree sector of a thick ring, 2 x 2 x 2 elements: radii 1 to 3, angles 0, 15 and 30
  // degrees, heights 0 to 2. Both cut faces lie on symmetry planes: the angle plane at 30 degrees
  // (found through the 3.14159 tangent within 0.001) and y = 0.
  std::vector<double> xyz;
  const double pi = std::acos(-1.0);
  auto node = [](int r, int a, int h) { return 1 + r + 3 * a + 9 * h; };
  for (int h = 0; h < 3; ++h)
    for (int a = 0; a < 3; ++a)
      for (int r = 0; r < 3; ++r) {
        const double t = a * 15.0 * pi / 180, radius = 1.0 + r;
        xyz.insert(xyz.end(), {radius * std::cos(t), a == 0 ? 0.0 : radius * std::sin(t), double(h)});
      }
  std::vector<int> elements;
  for (int h = 0; h < 2; ++h)
    for (int a = 0; a < 2; ++a)
      for (int r = 0; r < 2; ++r)
        elements.insert(elements.end(),
                        {node(r, a, h), node(r + 1, a, h), node(r + 1, a + 1, h), node(r, a + 1, h), node(r, a, h + 1),
                         node(r + 1, a, h + 1), node(r + 1, a + 1, h + 1), node(r, a + 1, h + 1)});
  for (int xy : {0, 1}) {
    const BoundaryCoding r = ulmeta3::code_boundary(27, 8, xyz, elements, {xy, 1, 1, 1, 30.0});
    ASSERT_FALSE(r.face_without_plane);
    for (int h = 0; h < 3; ++h)
      for (int a = 0; a < 3; ++a)
        for (int q = 0; q < 3; ++q) {
          // A node on the xy plane and on an angular plane first gets 1 and then keeps 10000.
          const double expected = a != 1 ? 10000 : xy == 1 && h == 0 ? 1 : 0;
          EXPECT_EQ(r.codes(node(q, a, h)), expected) << "xy " << xy << " r " << q << " a " << a << " h " << h;
        }
  }
}

TEST(BoundaryCodes, MergesDigitByDigit) {
  struct Case {
    double s, k, merged;
    int counted;
  } cases[] = {
      {1, 0, 1, 1},          {1, 100, 101, 0}, {10, 101, 111, 0},    {100, 10000, 10000, 0},
      {10000, 11, 10000, 0}, {11, 11, 11, 0},  {100.7, 1.9, 101, 0}, {10000, 0, 10000, 1},
  };
  for (const Case& c : cases) {
    double k = c.k;
    int coded = 0;
    ulmeta3::merge_code(c.s, k, coded);
    EXPECT_EQ(k, c.merged) << c.s << " into " << c.k;
    EXPECT_EQ(coded, c.counted) << c.s << " into " << c.k;
  }
}

TEST(BoundaryCodes, AFaceWithoutAPlaneStopsTheCoding) {
  Block b(3, 3, 3);
  // The top face of one corner element collapsed to a point.
  for (int v : {b.node(2, 2, 3), b.node(3, 2, 3), b.node(3, 3, 3), b.node(2, 3, 3)})
    for (int a = 0; a < 3; ++a) b.xyz[std::size_t(v - 1) * 3 + std::size_t(a)] = 2.5;
  EXPECT_TRUE(b.code({1, 0, 0}).face_without_plane);
  EXPECT_FALSE(b.code({}).face_without_plane);  // no plane, no face test
}

}  // namespace
