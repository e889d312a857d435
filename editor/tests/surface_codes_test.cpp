// Symmetry surface codes: the fast routines against the plain ones on generated meshes, and the
// small cases where the rules show (discovery order, shared faces, digit merges, seeds, reduction).
#include "editor/surface_codes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "surface_codes_literal.hpp"

namespace {

using core::OneBased;

// A mesh being assembled from blocks of hexahedra.
struct Mesh {
  std::vector<float> x, y, z;             // per node
  std::vector<std::array<int, 8>> elems;  // node numbers from 1
};

// A block of nx x ny x nz unit-spaced hexahedra from (ox, oy, oz), spacing h; `lift` raises the
// bottom layer of nodes by lift * i (i the x index), so that only its first row stays at oz.
void add_block(Mesh& m, int nx, int ny, int nz, float ox, float oy, float oz, float h = 1.0f, float lift = 0.0f) {
  const int first = static_cast<int>(m.x.size()) + 1;
  auto id = [&](int i, int j, int k) { return first + i + (nx + 1) * (j + (ny + 1) * k); };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        m.x.push_back(ox + h * i);
        m.y.push_back(oy + h * j);
        m.z.push_back(oz + h * k + (k == 0 ? lift * i : 0.0f));
      }
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        m.elems.push_back({id(i, j, k), id(i + 1, j, k), id(i + 1, j + 1, k), id(i, j + 1, k), id(i, j, k + 1),
                           id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)});
}

// Renumbers nodes and reorders elements at random (fixed seed).
void shuffle(Mesh& m, unsigned seed) {
  std::mt19937 rng(seed);
  const int n = static_cast<int>(m.x.size());
  std::vector<int> perm(static_cast<std::size_t>(n));
  std::iota(perm.begin(), perm.end(), 1);
  std::shuffle(perm.begin(), perm.end(), rng);
  Mesh r;
  r.x.resize(m.x.size());
  r.y.resize(m.y.size());
  r.z.resize(m.z.size());
  for (int i = 0; i < n; ++i) {
    const auto to = static_cast<std::size_t>(perm[static_cast<std::size_t>(i)] - 1);
    r.x[to] = m.x[static_cast<std::size_t>(i)];
    r.y[to] = m.y[static_cast<std::size_t>(i)];
    r.z[to] = m.z[static_cast<std::size_t>(i)];
  }
  r.elems = m.elems;
  for (auto& e : r.elems)
    for (int& v : e) v = perm[static_cast<std::size_t>(v - 1)];
  std::shuffle(r.elems.begin(), r.elems.end(), rng);
  m = r;
}

struct Arrays {
  int nodes = 0, elements = 0;
  OneBased<float, 2> x;
  OneBased<std::int32_t, 2> conn;
  OneBased<std::int32_t, 1> list;
  OneBased<float, 1> codes;
};

Arrays arrays(const Mesh& m) {
  Arrays a;
  a.nodes = static_cast<int>(m.x.size());
  a.elements = static_cast<int>(m.elems.size());
  a.x = OneBased<float, 2>(3, std::max(a.nodes, 1));
  for (int k = 1; k <= a.nodes; ++k) {
    a.x(1, k) = m.x[static_cast<std::size_t>(k - 1)];
    a.x(2, k) = m.y[static_cast<std::size_t>(k - 1)];
    a.x(3, k) = m.z[static_cast<std::size_t>(k - 1)];
  }
  a.conn = OneBased<std::int32_t, 2>(8, std::max(a.elements, 1));
  for (int e = 1; e <= a.elements; ++e)
    for (int j = 1; j <= 8; ++j)
      a.conn(j, e) = m.elems[static_cast<std::size_t>(e - 1)][static_cast<std::size_t>(j - 1)];
  a.list = OneBased<std::int32_t, 1>(std::max(a.nodes, 1));
  a.codes = OneBased<float, 1>(std::max(a.nodes, 1));
  return a;
}

struct Outcome {
  std::vector<std::int32_t> list;
  std::vector<float> codes, x;
  std::int32_t surface = -1, counter = -7;
};

Outcome run(const Mesh& m, std::array<int, 3> flags, bool fast) {
  Arrays a = arrays(m);
  Outcome o;
  if (fast)
    editor::compute_surface_codes(a.elements, o.surface, a.nodes, flags[0], flags[1], flags[2], o.counter, a.conn,
                                  a.list, a.codes, a.x);
  else
    literal::compute(a.elements, o.surface, a.nodes, flags[0], flags[1], flags[2], o.counter, a.conn, a.list, a.codes,
                     a.x);
  o.list.assign(a.list.begin(), a.list.end());
  o.codes.assign(a.codes.begin(), a.codes.end());
  o.x.assign(a.x.begin(), a.x.end());
  return o;
}

// A quarter model: a block on all three planes, its nodes shuffled.
Mesh quarter(int n, unsigned seed) {
  Mesh m;
  add_block(m, n, n, n, 0, 0, 0);
  if (seed) shuffle(m, seed);
  return m;
}

struct MeshCase {
  std::string name;
  Mesh mesh;
};

std::vector<MeshCase> mesh_cases() {
  std::vector<MeshCase> c;
  c.push_back({"quarter block", quarter(4, 0)});
  c.push_back({"quarter block, shuffled numbering", quarter(5, 11)});
  {
    Mesh m;  // one element wide on z = 0: never seeded
    add_block(m, 8, 1, 2, 0.5f, 0.5f, 0);
    c.push_back({"strip", m});
  }
  {
    Mesh m;  // only one row of the bottom nodes on z = 0
    add_block(m, 4, 4, 2, 1, 1, 0, 1.0f, 0.25f);
    c.push_back({"line contact", m});
  }
  {
    Mesh m;  // two patches on z = 0 that do not touch, and one on x = 0
    add_block(m, 3, 3, 2, 1, 1, 0);
    add_block(m, 3, 3, 2, 6, 1, 0);
    add_block(m, 2, 3, 3, 0, 6, 2);
    shuffle(m, 5);
    c.push_back({"patches on two planes", m});
  }
  {
    Mesh m;  // stacked blocks sharing nodes by position only (repeated points, no shared faces)
    add_block(m, 3, 3, 1, 0, 0, 0);
    add_block(m, 3, 3, 1, 0, 0, 1);
    c.push_back({"stacked blocks with repeated points", m});
  }
  {
    Mesh m;  // degenerate elements: collapsed edges give faces with repeated nodes
    add_block(m, 4, 4, 2, 0, 0, 0);
    for (std::size_t e = 0; e < m.elems.size(); e += 3) {
      m.elems[e][2] = m.elems[e][1];
      m.elems[e][6] = m.elems[e][5];
    }
    shuffle(m, 9);
    c.push_back({"collapsed elements", m});
  }
  {
    Mesh m;  // a non-manifold face: two elements stand on the top face of a third
    add_block(m, 2, 2, 1, 0, 0, 0);
    const std::array<int, 8> base = m.elems[3];
    const int first = static_cast<int>(m.x.size()) + 1;
    for (int layer = 1; layer <= 2; ++layer)
      for (int k = 5; k <= 8; ++k) {
        const int from = base[static_cast<std::size_t>(k - 1)] - 1;
        m.x.push_back(m.x[static_cast<std::size_t>(from)] + 0.25f * layer);
        m.y.push_back(m.y[static_cast<std::size_t>(from)]);
        m.z.push_back(m.z[static_cast<std::size_t>(from)] + static_cast<float>(layer));
      }
    for (int layer = 0; layer < 2; ++layer)
      m.elems.push_back({base[4], base[5], base[6], base[7], first + 4 * layer, first + 4 * layer + 1,
                         first + 4 * layer + 2, first + 4 * layer + 3});
    shuffle(m, 21);
    c.push_back({"face shared by three elements", m});
  }
  {
    Mesh m;  // an element listed twice, one listed forty times, and a flat element whose opposite
             // faces hold the same four nodes
    add_block(m, 3, 2, 2, 0, 0, 0);
    m.elems.push_back(m.elems[1]);
    for (int k = 0; k < 40; ++k) m.elems.push_back(m.elems[7]);
    const std::array<int, 8> e = m.elems[0];
    m.elems.push_back({e[0], e[1], e[2], e[3], e[0], e[1], e[2], e[3]});
    shuffle(m, 17);
    c.push_back({"repeated and flat elements", m});
  }
  {
    Mesh m;  // node numbers far apart: unused numbers between them
    add_block(m, 3, 3, 2, 0, 0, 0);
    shuffle(m, 13);
    Mesh r;
    constexpr int spread = 500;
    r.x.assign(m.x.size() * spread, 5.0f);
    r.y.assign(m.x.size() * spread, 5.0f);
    r.z.assign(m.x.size() * spread, 5.0f);
    for (std::size_t i = 0; i < m.x.size(); ++i) {
      r.x[i * spread] = m.x[i];
      r.y[i * spread] = m.y[i];
      r.z[i * spread] = m.z[i];
    }
    r.elems = m.elems;
    for (auto& el : r.elems)
      for (int& v : el) v = (v - 1) * spread + 1;
    c.push_back({"sparse node numbers", r});
  }
  {
    Mesh m;  // a larger shuffled quarter model
    add_block(m, 12, 10, 8, 0, 0, 0, 0.5f);
    shuffle(m, 3);
    c.push_back({"shuffled block of 960 elements", m});
  }
  return c;
}

TEST(SurfaceCodes, FastRoutinesMatchThePlainOnes) {
  const std::array<std::array<int, 3>, 3> flag_sets{{{1, 1, 1}, {0, 1, 1}, {1, 0, 0}}};
  for (const MeshCase& c : mesh_cases()) {
    for (const auto& flags : flag_sets) {
      SCOPED_TRACE(c.name + " flags " + std::to_string(flags[0]) + std::to_string(flags[1]) + std::to_string(flags[2]));
      const Outcome fast = run(c.mesh, flags, true), plain = run(c.mesh, flags, false);
      EXPECT_EQ(fast.list, plain.list);
      EXPECT_EQ(fast.codes, plain.codes);
      EXPECT_EQ(fast.x, plain.x);
      EXPECT_EQ(fast.surface, plain.surface);
      EXPECT_EQ(fast.counter, plain.counter);
    }
  }
}

TEST(SurfaceCodes, CollectListsNodesInDiscoveryOrder) {
  Mesh one;
  add_block(one, 1, 1, 1, 0, 0, 0);
  Arrays a = arrays(one);
  std::int32_t count = 0;
  editor::collect_surface_nodes(count, a.conn, a.list, a.elements);
  EXPECT_EQ(count, 8);
  // Face 1 gives positions 1, 2, 3, 4; face 2 positions 7, 8, 5, 6: the rest in that order.
  std::vector<std::int32_t> expected;
  for (int p : {1, 2, 3, 4, 7, 8, 5, 6}) expected.push_back(a.conn(p, 1));
  EXPECT_EQ(std::vector<std::int32_t>(a.list.begin(), a.list.end()), expected);

  Mesh two;
  add_block(two, 2, 1, 1, 0, 0, 0);
  Arrays b = arrays(two);
  editor::collect_surface_nodes(count, b.conn, b.list, b.elements);
  EXPECT_EQ(count, 12);
}

TEST(SurfaceCodes, CodesMergeDigitByDigit) {
  struct Row {
    float target, source, expected;
    int counted;
  };
  const Row rows[] = {{100, 1, 101, 0},  {111, 10, 111, 0},    {10000, 1, 10000, 0}, {0, 10, 10, 1},
                      {11, 110, 111, 0}, {1, 10000, 10000, 0}, {10, 10, 10, 0}};
  for (const Row& r : rows) {
    float t = r.target;
    std::int32_t counter = 0;
    editor::merge_code(t, r.source, counter);
    EXPECT_EQ(t, r.expected) << r.target << " from " << r.source;
    EXPECT_EQ(counter, r.counted);
  }
}

// Two blocks apart on z = 0: the xy seed of the first codes the bottom of both.
TEST(SurfaceCodes, ASeedCodesEveryPatchOfItsPlane) {
  Mesh m;
  add_block(m, 3, 3, 2, 1, 1, 0);
  add_block(m, 3, 3, 2, 10, 1, 0);
  Arrays a = arrays(m);
  std::int32_t surface = 0, counter = 0;
  editor::compute_surface_codes(a.elements, surface, a.nodes, 1, 0, 0, counter, a.conn, a.list, a.codes, a.x);
  for (int k = 1; k <= a.nodes; ++k) EXPECT_EQ(a.codes(k), a.x(3, k) == 0.0f ? 1.0f : 0.0f) << "node " << k;
  EXPECT_GT(counter, 1);
  // The bottoms' inner nodes lie only on coded faces and leave the list; the rims stay. (With one
  // layer of elements the inner faces would join bottom and top nodes, all listed, and keep them.)
  const std::vector<std::int32_t> list(a.list.begin(), a.list.begin() + surface);
  for (int k = 1; k <= a.nodes; ++k) {
    if (a.x(3, k) != 0.0f) continue;
    const bool inner_bottom = a.x(3, k) == 0.0f && a.x(1, k) != 1.0f && a.x(1, k) != 4.0f && a.x(1, k) != 10.0f &&
                              a.x(1, k) != 13.0f && a.x(2, k) != 1.0f && a.x(2, k) != 4.0f;
    EXPECT_EQ(std::count(list.begin(), list.end(), k), inner_bottom ? 0 : 1) << "node " << k;
  }
}

TEST(SurfaceCodes, PlanesWithoutSeedStayUncoded) {
  struct Case {
    std::string name;
    Mesh mesh;
    std::array<int, 3> flags;
  };
  std::vector<Case> cases;
  {
    Mesh m;
    add_block(m, 3, 3, 2, 0, 0, 0);
    cases.push_back({"no plane ticked", m, {0, 0, 0}});
  }
  {
    Mesh m;
    add_block(m, 4, 4, 2, 1, 1, 0, 1.0f, 0.25f);
    cases.push_back({"line contact with z = 0", m, {1, 0, 0}});
  }
  {
    Mesh m;
    add_block(m, 8, 1, 2, 0.5f, 0.5f, 0);
    cases.push_back({"strip one element wide on z = 0", m, {1, 0, 0}});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrays a = arrays(c.mesh);
    std::int32_t surface = 0, counter = 5, collected = 0;
    OneBased<std::int32_t, 1> all(a.nodes);
    editor::collect_surface_nodes(collected, a.conn, all, a.elements);
    editor::compute_surface_codes(a.elements, surface, a.nodes, c.flags[0], c.flags[1], c.flags[2], counter, a.conn,
                                  a.list, a.codes, a.x);
    EXPECT_TRUE(std::all_of(a.codes.begin(), a.codes.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(surface, collected);
  }
}

TEST(SurfaceCodes, SmallCoordinatesSnapToZeroOnEveryAxis) {
  Mesh m;
  add_block(m, 2, 2, 2, 1, 1, 1);
  m.z[0] = 0.0005f;
  m.x[1] = -0.0009f;
  m.y[2] = 0.001f;
  Arrays a = arrays(m);
  std::int32_t surface = 0, counter = 0;
  editor::compute_surface_codes(a.elements, surface, a.nodes, 0, 0, 0, counter, a.conn, a.list, a.codes, a.x);
  EXPECT_EQ(a.x(3, 1), 0.0f);
  EXPECT_EQ(a.x(1, 2), 0.0f);
  EXPECT_EQ(a.x(2, 3), 0.001f);
}

// A face whose nodes coincide has no normal: it is passed over, and such a seed codes only itself.
TEST(SurfaceCodes, DegenerateFacesArePassedOver) {
  Mesh m;
  add_block(m, 2, 2, 1, 0, 0, 0);
  Arrays a = arrays(m);
  std::int32_t count = 0, counter = 0;
  editor::collect_surface_nodes(count, a.conn, a.list, a.elements);
  // Seed: four times the same node gives no plane.
  a.codes(1) = 1.0f;
  editor::merge_surface_codes(a.x, a.codes, a.list, a.conn, 1, 1, 1, 1, counter, a.elements, a.nodes);
  int coded = 0;
  for (float v : a.codes) coded += v != 0.0f ? 1 : 0;
  EXPECT_EQ(coded, 1);
  EXPECT_EQ(counter, 0);
}

}  // namespace
