// Corner Jacobians: a cube, a sheared brick, a folded corner that the centre value misses, a
// mirrored and a collapsed element, and the check over a range of a mesh.

#include "core/hex_jacobians.hpp"

#include <gtest/gtest.h>

#include "core/hexahedron.hpp"

namespace {

core::HexPoints cube(double sx = 1, double sy = 1, double sz = 1) {
  core::HexPoints p{};
  for (std::size_t k = 0; k < 8; ++k) {
    p[k][0] = sx * (core::hex_node_local[k][0] + 1) / 2.0;
    p[k][1] = sy * (core::hex_node_local[k][1] + 1) / 2.0;
    p[k][2] = sz * (core::hex_node_local[k][2] + 1) / 2.0;
  }
  return p;
}

// The determinant at the element's centre, the value that hides a folded corner.
double centre_jacobian(const core::HexPoints& p) {
  double j[3][3] = {};
  for (std::size_t n = 0; n < 8; ++n) {
    const auto& s = core::hex_node_local[n];
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) j[a][c] += s[static_cast<std::size_t>(a)] * p[n][static_cast<std::size_t>(c)] / 8.0;
  }
  return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
         j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

TEST(HexJacobians, CubeAndBrick) {
  for (double d : core::hex_corner_jacobians(cube())) EXPECT_DOUBLE_EQ(d, 0.125);
  for (double d : core::hex_corner_jacobians(cube(2, 3, 0.5))) EXPECT_DOUBLE_EQ(d, 0.375);
  core::HexPoints sheared = cube(1, 1, 1);
  for (std::size_t k = 4; k < 8; ++k) sheared[k][0] += 0.7;  // top face shifted: volume kept
  for (double d : core::hex_corner_jacobians(sheared)) EXPECT_NEAR(d, 0.125, 1e-12);
}

TEST(HexJacobians, FoldedCornerIsNegativeWhereTheCentreIsNot) {
  core::HexPoints p = cube();
  p[6] = {0.2, 0.2, 0.2};  // node 7 pushed through to near node 1
  EXPECT_GT(centre_jacobian(p), 0.0);
  const auto d = core::hex_corner_jacobians(p);
  EXPECT_LT(d[6], 0.0);
  EXPECT_LT(core::min_hex_corner_jacobian(p), 0.0);
}

TEST(HexJacobians, MirroredAndCollapsed) {
  core::HexPoints m = cube();
  for (auto& q : m) q[2] = -q[2];  // mirror in z: wrong-handed node order
  for (double d : core::hex_corner_jacobians(m)) EXPECT_DOUBLE_EQ(d, -0.125);
  core::HexPoints flat = cube();
  for (std::size_t k = 4; k < 8; ++k) flat[k][2] = 0.0;  // top face on the bottom face
  EXPECT_EQ(core::min_hex_corner_jacobian(flat), 0.0);
}

TEST(HexJacobians, RangeOfAMesh) {
  // Two cubes side by side; the second one's node order turned inside out.
  core::OneBased<float, 2> xyz(3, 12);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 4; ++k) {
      const int n = 1 + i * 4 + k;  // layers x = i; k runs y, z
      xyz(1, n) = static_cast<float>(i);
      xyz(2, n) = static_cast<float>(k == 1 || k == 2);
      xyz(3, n) = static_cast<float>(k >= 2);
    }
  // x = 0 nodes 1..4: (y,z) = (0,0) (1,0) (1,1) (0,1)
  core::OneBased<std::int32_t, 2> hex(8, 2);
  const int good[8] = {1, 5, 6, 2, 4, 8, 7, 3};
  const int bad[8] = {5, 9, 10, 6, 8, 12, 11, 7};
  for (int k = 1; k <= 8; ++k) {
    hex(k, 1) = good[k - 1];
    hex(k, 2) = bad[(k + 3) % 8];  // top and bottom swapped
  }
  EXPECT_GT(core::min_hex_corner_jacobian(core::hex_points(hex, xyz, 1)), 0.0);
  EXPECT_TRUE(core::all_corner_jacobians_positive(hex, xyz, 1, 1));
  EXPECT_FALSE(core::all_corner_jacobians_positive(hex, xyz, 1, 2));
  EXPECT_EQ(core::first_inverted_element(hex, xyz, 1, 2), 2);
  EXPECT_TRUE(core::all_corner_jacobians_positive(hex, xyz, 3, 2));  // empty range
}

}  // namespace
