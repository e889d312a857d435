#include "core/node_merge.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "mesh_fixtures.hpp"

using namespace core;

namespace {

struct Merged {
  std::vector<std::int32_t> conn;
  std::vector<float> xyz;
  std::vector<std::int32_t> pairs;
  std::int32_t nodes = 0;
};

// The merge as described: keeper candidates in order, each compared with every later node.
Merged literal_merge(std::vector<std::int32_t> conn, std::vector<float> xyz, std::vector<std::int32_t> pairs) {
  const std::int32_t n = static_cast<std::int32_t>(xyz.size() / 3);
  std::vector<std::int32_t> keeper(static_cast<std::size_t>(n) + 1, 0);  // 0: not merged
  for (std::int32_t j = 1; j < n; ++j) {
    if (keeper[static_cast<std::size_t>(j)] != 0) continue;
    const float* p = &xyz[3 * static_cast<std::size_t>(j - 1)];
    for (std::int32_t l = j + 1; l <= n; ++l) {
      if (keeper[static_cast<std::size_t>(l)] != 0) continue;
      const float* q = &xyz[3 * static_cast<std::size_t>(l - 1)];
      if (std::fabs(p[0] - q[0]) <= 0.001f && std::fabs(p[1] - q[1]) <= 0.001f && std::fabs(p[2] - q[2]) <= 0.001f)
        keeper[static_cast<std::size_t>(l)] = j;
    }
  }
  std::vector<std::int32_t> below(static_cast<std::size_t>(n) + 1, 0);  // merged nodes below k
  std::int32_t m = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    below[static_cast<std::size_t>(k)] = m;
    if (keeper[static_cast<std::size_t>(k)] != 0) ++m;
  }
  Merged out;
  for (std::int32_t v : conn) {
    if (v >= 1 && v <= n && keeper[static_cast<std::size_t>(v)] != 0) v = keeper[static_cast<std::size_t>(v)];
    if (v >= 1 && v <= n)
      v -= below[static_cast<std::size_t>(v)];
    else if (v > n)
      v -= m;
    out.conn.push_back(v);
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    if (keeper[static_cast<std::size_t>(k)] != 0) continue;
    for (int a = 0; a < 3; ++a)
      out.xyz.push_back(xyz[3 * static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(a)]);
    if (!pairs.empty())
      for (int a = 0; a < 2; ++a)
        out.pairs.push_back(pairs[2 * static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(a)]);
  }
  out.nodes = n - m;
  return out;
}

Merged fast_merge(const std::vector<std::int32_t>& conn, const std::vector<float>& xyz,
                  const std::vector<std::int32_t>& pairs) {
  const std::int32_t n = static_cast<std::int32_t>(xyz.size() / 3);
  const std::int32_t elements = static_cast<std::int32_t>(conn.size() / 8);
  OneBased<std::int32_t, 2> c(8, std::max(elements, 1));
  std::copy(conn.begin(), conn.end(), c.data());
  OneBased<float, 2> x(3, std::max(n, 1));
  std::copy(xyz.begin(), xyz.end(), x.data());
  Merged out;
  if (pairs.empty()) {
    merge_coincident_nodes(c, elements, n, out.nodes, x);
  } else {
    OneBased<std::int32_t, 2> p(2, std::max(n, 1));
    std::copy(pairs.begin(), pairs.end(), p.data());
    merge_coincident_nodes_with_node_data(c, elements, n, out.nodes, x, p);
    out.pairs.assign(p.data(), p.data() + 2 * static_cast<std::size_t>(out.nodes));
  }
  out.conn.assign(c.data(), c.data() + conn.size());
  out.xyz.assign(x.data(), x.data() + 3 * static_cast<std::size_t>(out.nodes));
  return out;
}

void expect_same(const Merged& want, const Merged& got, const char* what) {
  ASSERT_EQ(want.nodes, got.nodes) << what;
  ASSERT_EQ(want.conn, got.conn) << what;
  ASSERT_EQ(want.pairs, got.pairs) << what;
  ASSERT_EQ(want.xyz.size(), got.xyz.size()) << what;
  for (std::size_t k = 0; k < want.xyz.size(); ++k)  // bit for bit, NaN included
    ASSERT_EQ(std::memcmp(&want.xyz[k], &got.xyz[k], sizeof(float)), 0) << what << ", value " << k;
}

std::vector<std::int32_t> pairs_for(std::int32_t nodes) {
  std::vector<std::int32_t> p;
  for (std::int32_t k = 1; k <= nodes; ++k) {
    p.push_back(k % 2);
    p.push_back(1000 + k);
  }
  return p;
}

}  // namespace

TEST(NodeMerge, TwoCubesSharingAFaceKeepTwelveNodes) {
  // Cube 2 sits on cube 1 with its own copies (nodes 9..12) of cube 1's top nodes 5..8.
  const std::vector<float> xyz = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1,
                                  0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2};
  const std::vector<std::int32_t> conn = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const Merged got = fast_merge(conn, xyz, {});
  EXPECT_EQ(got.nodes, 12);
  EXPECT_EQ(got.conn, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(got.xyz[3 * 8 + 2], 2.0f);  // old node 13 is node 9 now
}

TEST(NodeMerge, ToleranceIsABoxTestOnEachAxis) {
  struct Case {
    int axis;
    float offset;
    bool merges;
  };
  const Case cases[] = {
      {0, 0.001f, true},   {0, 0.0011f, false}, {0, -0.001f, true},   {1, 0.001f, true},
      {1, 0.0011f, false}, {2, 0.001f, true},   {2, -0.0011f, false},
  };
  for (const Case& c : cases) {
    std::vector<float> xyz = {0, 0, 0, 0, 0, 0};
    xyz[3 + static_cast<std::size_t>(c.axis)] = c.offset;
    const Merged got = fast_merge({}, xyz, {});
    EXPECT_EQ(got.nodes, c.merges ? 1 : 2) << "axis " << c.axis << " offset " << c.offset;
  }
  // Within the tolerance on every axis at once still merges: a box, not a distance.
  EXPECT_EQ(fast_merge({}, {0, 0, 0, 0.001f, 0.001f, 0.001f}, {}).nodes, 1);
}

TEST(NodeMerge, NodeJoinsTheFirstKeeperAndNothingChains) {
  // Node 3 (0.0008) is near both 1 and 2; it joins node 1. Node 2 (0.0015) stays.
  const std::vector<float> xyz = {0.0f, 0, 0, 0.0015f, 0, 0, 0.0008f, 0, 0};
  const std::vector<std::int32_t> conn = {1, 2, 3, 3, 2, 1, 3, 3};
  const Merged got = fast_merge(conn, xyz, pairs_for(3));
  EXPECT_EQ(got.nodes, 2);
  EXPECT_EQ(got.conn, (std::vector<std::int32_t>{1, 2, 1, 1, 2, 1, 1, 1}));
  EXPECT_EQ(got.xyz, (std::vector<float>{0.0f, 0, 0, 0.0015f, 0, 0}));
  EXPECT_EQ(got.pairs, (std::vector<std::int32_t>{1, 1001, 0, 1002}));  // node 3's pair dropped
}

TEST(NodeMerge, NoCoincidentNodesChangeNothing) {
  const fixtures::Mesh m = fixtures::block({3, 3, 3, 1, false, true, 1.0f, 3});
  const Merged got = fast_merge(m.conn, m.xyz, pairs_for(m.nodes()));
  EXPECT_EQ(got.nodes, m.nodes());
  EXPECT_EQ(got.conn, m.conn);
  EXPECT_EQ(got.xyz, m.xyz);
  EXPECT_EQ(got.pairs, pairs_for(m.nodes()));
}

TEST(NodeMerge, NumbersOutsideTheNodesFollowTheRule) {
  // Node 2 joins node 1; entries 0 and -4 stay, 7 (beyond the 3 nodes) moves down by one.
  const std::vector<float> xyz = {0, 0, 0, 0, 0, 0, 5, 5, 5};
  const std::vector<std::int32_t> conn = {0, 1, 2, 3, 7, -4, 2, 3};
  expect_same(literal_merge(conn, xyz, {}), fast_merge(conn, xyz, {}), "outside");
  EXPECT_EQ(fast_merge(conn, xyz, {}).conn, (std::vector<std::int32_t>{0, 1, 1, 2, 6, -4, 1, 2}));
}

TEST(NodeMerge, MatchesTheLiteralAlgorithmOnGeneratedMeshes) {
  struct Case {
    const char* name;
    fixtures::BlockOptions options;
  };
  const Case cases[] = {
      {"shared interfaces", {10, 10, 10, 3, false, false, 1.0f, 1}},
      {"own interface nodes", {12, 10, 9, 3, true, false, 1.0f, 2}},
      {"own interface nodes, shuffled", {16, 16, 16, 4, true, true, 0.5f, 3}},
      {"fine spacing near the tolerance", {10, 10, 6, 3, true, true, 0.0025f, 4}},
  };
  for (const Case& c : cases) {
    const fixtures::Mesh m = fixtures::block(c.options);
    expect_same(literal_merge(m.conn, m.xyz, {}), fast_merge(m.conn, m.xyz, {}), c.name);
    expect_same(literal_merge(m.conn, m.xyz, pairs_for(m.nodes())), fast_merge(m.conn, m.xyz, pairs_for(m.nodes())),
                c.name);
  }
}

TEST(NodeMerge, MatchesTheLiteralAlgorithmOnAwkwardNodes) {
  std::mt19937 rng(5);
  for (int round = 0; round < 5; ++round) {
    fixtures::Mesh m = fixtures::block({9, 8, 8, 3, true, true, 0.7f, static_cast<unsigned>(40 + round)});
    std::uniform_int_distribution<std::size_t> pick(0, static_cast<std::size_t>(m.nodes()) - 1);
    std::uniform_real_distribution<float> jitter(-0.0012f, 0.0012f);
    // Copies at and around the tolerance edge on each axis, and chains A-B-C along one axis.
    for (int k = 0; k < 200; ++k) {
      const std::size_t v = pick(rng);
      float p[3] = {m.xyz[3 * v], m.xyz[3 * v + 1], m.xyz[3 * v + 2]};
      const int axis = static_cast<int>(rng() % 3);
      switch (k % 4) {
        case 0:
          p[axis] += 0.001f;
          break;
        case 1:
          p[axis] = std::nextafter(p[axis] + 0.001f, 1e9f);
          break;
        case 2:
          for (float& c : p) c += jitter(rng);
          break;
        case 3:  // a chain: two further nodes 0.0008 apart each
          m.xyz.insert(m.xyz.end(), {p[0] + 0.0008f, p[1], p[2]});
          p[0] += 0.0016f;
          break;
      }
      m.xyz.insert(m.xyz.end(), p, p + 3);
    }
    // Shuffle every node position, then refer to the extra nodes from a few elements.
    const std::int32_t n = m.nodes();
    for (int k = 0; k < 50; ++k)
      m.conn[rng() % m.conn.size()] = static_cast<std::int32_t>(1 + rng() % static_cast<unsigned>(n));
    // Non-finite and far-out coordinates stay outside the grid but may still coincide there.
    const float inf = std::numeric_limits<float>::infinity();
    const float far_out[][3] = {{std::nanf(""), 0, 0}, {std::nanf(""), 0, 0}, {inf, 0, 0},  {inf, 0, 0}, {3e9f, 1, 1},
                                {3e9f, 1, 1},          {-2e10f, 5, 5},        {1e9f, 0, 0}, {1e9f, 0, 0}};
    for (const auto& p : far_out)
      m.xyz.insert(m.xyz.begin() + 3 * static_cast<std::ptrdiff_t>(rng() % static_cast<unsigned>(n)), p, p + 3);
    expect_same(literal_merge(m.conn, m.xyz, pairs_for(m.nodes())), fast_merge(m.conn, m.xyz, pairs_for(m.nodes())),
                "awkward");
  }
}

TEST(NodeMerge, DistantPartsUseTheHashedGrid) {
  // Two blocks 1e5 mm apart: a dense grid at the element spacing would need far too many cells.
  fixtures::Mesh a = fixtures::block({8, 8, 8, 2, true, true, 0.5f, 12});
  const fixtures::Mesh b = fixtures::block({6, 6, 6, 3, true, true, 0.5f, 13});
  const std::int32_t offset = a.nodes();
  for (std::size_t k = 0; k < b.xyz.size(); ++k) a.xyz.push_back(b.xyz[k] + (k % 3 == 0 ? 1.0e5f : 0.0f));
  for (std::int32_t v : b.conn) a.conn.push_back(v + offset);
  // A few copies at the tolerance edge in the far block.
  for (int k = 0; k < 20; ++k) {
    const std::size_t v = 3 * static_cast<std::size_t>(offset + 7 * k);
    a.xyz.insert(a.xyz.end(), {a.xyz[v] + 0.0009f, a.xyz[v + 1], a.xyz[v + 2] - 0.001f});
  }
  expect_same(literal_merge(a.conn, a.xyz, {}), fast_merge(a.conn, a.xyz, {}), "distant parts");
}

TEST(NodeMerge, LargeClustersOfCoincidingNodes) {
  // Thousands of copies of a few points (as a collapsed mesh gives): far more coinciding pairs
  // than nodes, so the search goes node by node.
  fixtures::Mesh m = fixtures::block({5, 5, 5, 1, false, true, 1.0f, 14});
  std::mt19937 rng(3);
  for (int k = 0; k < 2500; ++k) {
    const std::size_t v = 3 * (rng() % 4);
    m.xyz.insert(m.xyz.end(), {m.xyz[v] + (k % 3 == 0 ? 0.0006f : 0.0f), m.xyz[v + 1], m.xyz[v + 2]});
  }
  std::shuffle(m.xyz.begin() + 3 * 216, m.xyz.end(), rng);  // mixes axes too: more clusters
  expect_same(literal_merge(m.conn, m.xyz, pairs_for(m.nodes())), fast_merge(m.conn, m.xyz, pairs_for(m.nodes())),
              "clusters");
}

TEST(NodeMerge, CoincidingNodesOnBothSidesOfACellBorder) {
  // The grid follows the element spacing with the lattice nodes in the middle of their cells, so
  // the cell borders lie halfway between them. Nodes placed just either side of those borders (on
  // one, two or three axes at once) coincide with partners in the neighbouring cells; a later
  // node near two earlier keepers in different cells must still take the lower one.
  fixtures::Mesh m = fixtures::block({6, 6, 6, 1, false, false, 1.0f, 21});
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> cell(0, 5);
  const float sides[] = {-0.0006f, 0.0004f, -0.0001f, 0.0009f};
  for (int k = 0; k < 300; ++k) {
    float p[3] = {static_cast<float>(cell(rng)), static_cast<float>(cell(rng)), static_cast<float>(cell(rng))};
    const int axes = 1 + k % 3;  // a face, an edge or a corner of the cell
    for (int a = 0; a < axes; ++a) p[(a + k) % 3] += 0.5f + sides[static_cast<std::size_t>(rng() % 4)];
    m.xyz.insert(m.xyz.end(), p, p + 3);
  }
  expect_same(literal_merge(m.conn, m.xyz, pairs_for(m.nodes())), fast_merge(m.conn, m.xyz, pairs_for(m.nodes())),
              "cell borders");
}

TEST(NodeMerge, NodesWithoutElementsAndOneNode) {
  // No elements: the grid takes its cell size from the nodes' box.
  std::vector<float> xyz;
  for (int k = 0; k < 300; ++k)
    xyz.insert(xyz.end(), {static_cast<float>(k % 17) * 0.0007f, 0.0f, static_cast<float>(k % 5)});
  expect_same(literal_merge({}, xyz, {}), fast_merge({}, xyz, {}), "no elements");
  EXPECT_EQ(fast_merge({}, {1, 2, 3}, {}).nodes, 1);
}

TEST(FlipObjectMesh, MirrorsWithinTheExtentAndRestoresOrientation) {
  OneBased<float, 1> x(3), y(3), z(3);
  const float zs[3] = {2.0f, 4.5f, 5.0f};
  for (int k = 1; k <= 3; ++k) {
    x(k) = static_cast<float>(k);
    y(k) = -static_cast<float>(k);
    z(k) = zs[k - 1];
  }
  OneBased<std::int32_t, 2> conn(8, 1);
  for (int k = 1; k <= 8; ++k) conn(k, 1) = k;
  flip_object_mesh(3, conn, 1, 3, x, y, z);
  EXPECT_EQ(z(1), 5.0f);
  EXPECT_EQ(z(2), 2.5f);
  EXPECT_EQ(z(3), 2.0f);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(x(k), static_cast<float>(k));
    EXPECT_EQ(y(k), -static_cast<float>(k));
  }
  const std::int32_t want[8] = {2, 1, 4, 3, 6, 5, 8, 7};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(conn(k, 1), want[k - 1]);
}

TEST(FlipObjectMesh, SingleNodeAndLargeCoordinatesStayInPlace) {
  OneBased<float, 1> x(1), y(1), z(1);
  x(1) = 7.25f;
  OneBased<std::int32_t, 2> conn(8, 1);
  flip_object_mesh(1, conn, 0, 1, x, y, z);
  EXPECT_EQ(x(1), 7.25f);
  // Beyond 1.0e6 the extent is still found: the minimum starts at +infinity.
  OneBased<float, 1> big(2);
  big(1) = 2.0e6f;
  big(2) = 3.0e6f;
  flip_object_mesh(2, conn, 0, 2, x, big, z);
  EXPECT_EQ(big(1), 3.0e6f);
  EXPECT_EQ(big(2), 2.0e6f);
}
