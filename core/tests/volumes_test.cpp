/*
 * Checks the hexahedron volume routines on boxes whose volumes are known exactly. A helper lays
 * cubes of given sides one after another along x. The tests compare element volumes and their
 * total, volume-weighted nodal averages, and the shape-function identities at one interior point.
 */
#include "core/volumes.hpp"

#include <gtest/gtest.h>

#include "core/hexahedron.hpp"

using namespace core;

namespace {

// Cubes of side `side` placed one after another along x; `inverted` swaps the two faces.
struct Cubes {
  OneBased<float, 2> xyz;
  OneBased<std::int32_t, 2> conn;
};

// Each element gets eight nodes of its own, numbered 8(e-1)+k, so no node is shared. x0
// accumulates the sides, so cubes of sides 1 and 2 span x 0..1 and 1..3.
Cubes cubes(const std::vector<float>& sides, bool inverted = false) {
  Cubes c;
  const int n = static_cast<int>(sides.size());
  c.xyz.create(3, 8 * n, 0.0f);
  c.conn.create(8, n, 0);
  float x0 = 0.0f;
  for (int e = 1; e <= n; ++e) {
    const float s = sides[static_cast<std::size_t>(e - 1)];
    for (int k = 1; k <= 8; ++k) {
      const int node = 8 * (e - 1) + k;
      c.xyz(1, node) = x0 + s * static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][0] + 1) / 2;
      c.xyz(2, node) = s * static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][1] + 1) / 2;
      c.xyz(3, node) = s * static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][2] + 1) / 2;
      // When inverted, positions 1-4 take nodes 5-8 and the reverse; for example, node 1 goes to
      // position 5 and node 5 to position 1.
      const int position = inverted ? (k <= 4 ? k + 4 : k - 4) : k;
      c.conn(position, e) = node;
    }
    x0 += s;
  }
  return c;
}

}  // namespace

TEST(Volumes, CubesAndTheirTotal) {
  Cubes c = cubes({1.0f, 2.0f});
  OneBased<float, 1> v;
  float total = -1.0f;
  compute_element_volumes(c.xyz, c.conn, total, v, 2);
  EXPECT_NEAR(v(1), 1.0f, 1e-6f);
  // Side 2 gives 2^3 = 8, so the tolerance is looser than for the unit cube.
  EXPECT_NEAR(v(2), 8.0f, 1e-5f);
  EXPECT_EQ(total, v(1) + v(2));
}

TEST(Volumes, InvertedElementCountsHalfItsVolume) {
  Cubes c = cubes({1.0f}, true);
  OneBased<float, 1> v(1);
  float total = 0.0f;
  compute_element_volumes(c.xyz, c.conn, total, v, 1);
  // A unit cube with its two faces swapped is expected to contribute 0.5 rather than 1.
  EXPECT_NEAR(v(1), 0.5f, 1e-6f);
}

TEST(Volumes, NodalValuesAreVolumeWeightedMeans) {
  // Two elements of volumes 1 and 3 sharing node 1 (a box 1 x 1 x 3 built as a stretched cube).
  OneBased<float, 2> xyz(3, 16);
  OneBased<std::int32_t, 2> conn(8, 2);
  for (int e = 1; e <= 2; ++e)
    for (int k = 1; k <= 8; ++k) {
      const int node = 8 * (e - 1) + k;
      const float depth = e == 1 ? 1.0f : 3.0f;
      xyz(1, node) = static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][0] + 1) / 2;
      xyz(2, node) = static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][1] + 1) / 2;
      xyz(3, node) = depth * static_cast<float>(hex_node_local[static_cast<unsigned>(k - 1)][2] + 1) / 2;
      conn(k, e) = node;
    }
  conn(1, 2) = 1;  // node 1 shared; node 9 is used by no element
  OneBased<float, 1> values(2), nodal(16);
  values(1) = 10.0f;
  values(2) = 20.0f;
  nodal.fill(99.0f);
  compute_nodal_volumes(values, nodal, xyz, 16, conn, 2);
  // Node 1 touches both elements, so its value is (10·1 + 20·3)/(1 + 3) = 70/4 = 17.5, weighted by
  // the element volumes.
  EXPECT_NEAR(nodal(1), 17.5f, 1e-5f);
  // Node 9 belongs to no element, so the 99 fill must be overwritten with 0, not left in place.
  EXPECT_EQ(nodal(9), 0.0f);
  EXPECT_NEAR(nodal(2), 10.0f, 1e-5f);
  EXPECT_NEAR(nodal(16), 20.0f, 1e-5f);
}

TEST(Volumes, ShapeFunctionsSumToOneAndDerivativesToZero) {
  HexDerivatives d;
  HexShapeValues n;
  eval_hex_shape_derivatives(d, 0.3f, -0.2f, 0.7f, n);
  float sum = 0.0f, dsum[3] = {0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    sum += n[static_cast<unsigned>(i)];
    for (int a = 0; a < 3; ++a) dsum[a] += d[static_cast<unsigned>(i)][static_cast<unsigned>(a)];
  }
  // The eight shape values sum to 1 at any point, so their derivatives along each local axis must
  // sum to 0.
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  for (float s : dsum) EXPECT_NEAR(s, 0.0f, 1e-6f);
}
