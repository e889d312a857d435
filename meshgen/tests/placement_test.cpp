// Placing a generated building-block mesh in the global frame, node by node with its first block.
#include <gtest/gtest.h>

#include "meshgen/meshgen.hpp"

namespace {

struct Mesh {
  core::OneBased<float, 2> xyz;
  core::OneBased<std::int32_t, 2> conn;
  core::OneBased<std::int32_t, 1> blocks;
  core::OneBased<float, 2> origins, rotations;
};

// Two elements sharing nodes 2, 3, 6, 7; element 1 of block `b1`, element 2 of block `b2`; node 13 unused.
Mesh two_elements(int b1, int b2) {
  Mesh m;
  m.xyz.create(3, 13, 0.0f);
  const float p[13][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                          {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {2, 0, 1}, {2, 1, 1}, {5, 5, 5}};
  for (int i = 1; i <= 13; ++i)
    for (int c = 1; c <= 3; ++c) m.xyz(c, i) = p[i - 1][c - 1];
  m.conn.create(8, 2, 0);
  const int e[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 9, 10, 3, 6, 11, 12, 7}};
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 8; ++j) m.conn(j, k) = e[k - 1][j - 1];
  m.blocks.create(2, 0);
  m.blocks(1) = b1;
  m.blocks(2) = b2;
  m.origins.create(3, 2, 0.0f);
  m.rotations.create(3, 2, 0.0f);
  return m;
}

bool place(Mesh& m, int n) {
  return meshgen::place_block_mesh_nodes(m.origins, m.rotations, n, m.blocks, m.conn, m.xyz);
}

TEST(PlaceBlockMeshNodes, EachNodeTakesTheFrameOfItsFirstElementsBlock) {
  Mesh m = two_elements(1, 2);
  m.origins(3, 1) = 10;
  m.rotations(3, 1) = 90;
  m.origins(1, 2) = 100;  // block 2 moves far away
  ASSERT_TRUE(place(m, 2));
  EXPECT_NEAR(m.xyz(1, 2), 0, 1e-6);  // node 2 (1, 0, 0) is block 1's: turned to (0, 1, 10)
  EXPECT_NEAR(m.xyz(2, 2), 1, 1e-6);
  EXPECT_NEAR(m.xyz(3, 2), 10, 1e-6);
  EXPECT_NEAR(m.xyz(1, 7), -1, 1e-6);   // shared node 7 also follows block 1
  EXPECT_NEAR(m.xyz(1, 9), 102, 1e-5);  // node 9 only in block 2's element
  EXPECT_EQ(m.xyz(1, 13), 5.0f);        // unused node stays as read
  EXPECT_EQ(m.xyz(3, 13), 5.0f);

  // The same result as placing each point on its own.
  Mesh again = two_elements(1, 2);
  for (int i : {1, 2, 5, 8}) {
    std::array<float, 3> p{again.xyz(1, i), again.xyz(2, i), again.xyz(3, i)};
    meshgen::place_block_point(p, {0, 0, 10}, {0, 0, 90});
    EXPECT_EQ(p[0], m.xyz(1, i));
    EXPECT_EQ(p[1], m.xyz(2, i));
    EXPECT_EQ(p[2], m.xyz(3, i));
  }
}

TEST(PlaceBlockMeshNodes, LowestElementDecidesNotTheBlockNumber) {
  Mesh m = two_elements(2, 1);  // element 1 belongs to block 2
  m.origins(1, 2) = 7;
  ASSERT_TRUE(place(m, 2));
  EXPECT_EQ(m.xyz(1, 2), 8.0f);  // shared node 2 placed with block 2's origin
  EXPECT_EQ(m.xyz(1, 9), 2.0f);  // block 1 has no shift
}

TEST(PlaceBlockMeshNodes, BadBlockNumbersMoveNothing) {
  for (int bad : {0, 3, -1}) {
    Mesh m = two_elements(1, bad);
    m.origins(1, 1) = 4;
    const auto before = m.xyz;
    EXPECT_FALSE(place(m, 2)) << bad;
    EXPECT_EQ(m.xyz, before) << bad;
  }
  Mesh empty;
  empty.xyz.create(3, 0, 0.0f);
  empty.conn.create(8, 0, 0);
  empty.blocks.create(0, 0);
  empty.origins.create(3, 1, 0.0f);
  empty.rotations.create(3, 1, 0.0f);
  EXPECT_TRUE(place(empty, 1));
}

}  // namespace
