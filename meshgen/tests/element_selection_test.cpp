// Selection of elements in a ball or cylinder: the listed cases, and the fast routines against a
// literal version (each node tested per element, growth by whole sweeps) on generated meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "meshgen/element_selection.hpp"
#include "synthetic_mesh.hpp"

namespace {

using core::OneBased;
using Centres = std::array<float, 6>;

// The routine as the rules state it: every node tested anew for every element, growth by sweeps.
struct Literal {
  std::vector<std::int32_t> codes, marks;
  std::int32_t kind = 0, any = 0;
};

Literal literal_select(bool deletion, std::int32_t kind, std::int32_t m, std::int32_t n,
                       const OneBased<std::int32_t, 2>& conn, float r, const Centres& c,
                       const OneBased<float, 2>& xyz) {
  Literal out;
  out.codes.assign(static_cast<std::size_t>(m) + 1, 1);
  out.marks.assign(static_cast<std::size_t>(n) + 1, 1);
  float lx = 0, ly = 0, lz = 0;
  if (kind == 2) {
    const float ax = c[3] - c[0], ay = c[4] - c[1], az = c[5] - c[2];
    const float len = std::sqrt(ax * ax + ay * ay + az * az);
    if (double(len) > 1e-4) {
      lx = ax / len;
      ly = ay / len;
      lz = az / len;
    } else {
      kind = 1;
    }
  }
  auto inside = [&](std::int32_t k) {
    const float x = xyz(1, k), y = xyz(2, k), z = xyz(3, k);
    const float dx = x - c[0], dy = y - c[1], dz = z - c[2];
    if (kind == 1) return std::sqrt(dx * dx + dy * dy + dz * dz) < r;
    if (kind != 2) return false;
    const float p = lx * dx + ly * dy + lz * dz;
    const float qx = dx - p * lx, qy = dy - p * ly, qz = dz - p * lz;
    return p > -0.01f && std::sqrt(qx * qx + qy * qy + qz * qz) < r &&
           lx * (x - c[3]) + ly * (y - c[4]) + lz * (z - c[5]) < 0.01f;
  };
  auto& code = out.codes;
  auto& mark = out.marks;
  for (int e = 1; e <= m; ++e) {
    int count = 0;
    for (int i = 1; i <= 8; ++i) count += inside(conn(i, e));
    if (count == 8) {
      code[e] = 2;
      for (int i = 1; i <= 8; ++i) mark[conn(i, e)] = 2;
    } else if (count > 0) {
      code[e] = -2;
    }
  }
  const int joined = deletion ? 3 : 2, touching = deletion ? 4 : 3;
  for (int e = 1; e <= m; ++e) {
    if (code[e] != -2) continue;
    int marked = 0;
    for (int i = 1; i <= 8; ++i) marked += mark[conn(i, e)] == 2;
    if (marked >= 6) {
      code[e] = joined;
      for (int i = 1; i <= 8; ++i) mark[conn(i, e)] = 2;
    } else {
      code[e] = 1;
    }
  }
  bool changed = true;
  while (changed) {
    changed = false;
    for (int e = 1; e <= m; ++e) {
      if (code[e] == 2 || (deletion && code[e] == 3)) continue;
      int marked = 0;
      for (int i = 1; i <= 8; ++i) marked += mark[conn(i, e)] == 2;
      if (marked >= 6) {
        for (int i = 1; i <= 8; ++i) mark[conn(i, e)] = 2;
        code[e] = joined;
        changed = true;
      } else if (marked >= 1) {
        code[e] = touching;
      }
    }
  }
  for (int e = 1; e <= m; ++e)
    if (code[e] == 4) code[e] = 3;
  for (int e = 1; e <= m; ++e)
    if (code[e] != 1) out.any = 1;
  out.codes[0] = out.marks[0] = 0;  // unused slot, as the fast side fills it
  out.kind = kind;
  return out;
}

struct Fast {
  std::vector<std::int32_t> codes, marks, deletion_codes;
  std::int32_t kind = 0, any = 0, deletion_kind = 0, deletion_any = 0;
};

Fast fast_select(std::int32_t kind, const bench_gen::SyntheticMesh& g, float r, const Centres& c) {
  Fast out;
  OneBased<std::int32_t, 1> codes, marks, dcodes;
  out.kind = out.deletion_kind = kind;
  meshgen::select_elements_in_ball_or_cylinder(out.kind, out.any, g.element_count, g.node_count, codes, marks,
                                               g.connectivity, r, c, g.coordinates);
  meshgen::select_elements_for_deletion(out.deletion_kind, out.deletion_any, g.element_count, g.node_count, dcodes,
                                        g.connectivity, r, c, g.coordinates);
  out.codes.assign(1, 0);
  out.marks.assign(1, 0);
  out.deletion_codes.assign(1, 0);
  for (int e = 1; e <= g.element_count; ++e) {
    out.codes.push_back(codes(e));
    out.deletion_codes.push_back(dcodes(e));
  }
  for (int k = 1; k <= g.node_count; ++k) out.marks.push_back(marks(k));
  return out;
}

void expect_same_as_literal(const bench_gen::SyntheticMesh& g, std::int32_t kind, float r, const Centres& c) {
  const Fast f = fast_select(kind, g, r, c);
  const Literal a = literal_select(false, kind, g.element_count, g.node_count, g.connectivity, r, c, g.coordinates);
  const Literal d = literal_select(true, kind, g.element_count, g.node_count, g.connectivity, r, c, g.coordinates);
  EXPECT_EQ(f.codes, a.codes);
  EXPECT_EQ(f.marks, a.marks);
  EXPECT_EQ(f.kind, a.kind);
  EXPECT_EQ(f.any, a.any);
  EXPECT_EQ(f.deletion_codes, d.codes);
  EXPECT_EQ(f.deletion_kind, d.kind);
  EXPECT_EQ(f.deletion_any, d.any);
}

// A block of unit cubes with corner (0, 0, 0).
bench_gen::SyntheticMesh block(int nx, int ny, int nz, bench_gen::Numbering numbering = bench_gen::Numbering::lex) {
  bench_gen::BlockSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.numbering = numbering;
  return bench_gen::make_block(spec);
}

// Element of the lex-numbered block at cell (i, j, k).
int cell(int nx, int ny, int i, int j, int k) { return 1 + i + nx * (j + ny * k); }

TEST(ElementSelection, ListedCasesOnAThreeByThreeBlock) {
  const auto g = block(3, 3, 3);
  ASSERT_EQ(g.element_count, 27);
  // Element at cell (i, j, k) of the lex block is 1 + i + 3 j + 9 k; its centre (i + .5, j + .5, k + .5).
  ASSERT_NEAR(g.coordinates(1, g.connectivity(7, cell(3, 3, 1, 1, 1))), 2.0f, 1e-6);

  struct Case {
    const char* what;
    std::int32_t kind;
    float r;
    Centres c;
    std::int32_t kind_after;
    int centre_code;     // refinement code of the centre element
    int neighbour_code;  // refinement code of element 1 (a corner neighbour)
    int any;
  };
  const Case cases[] = {
      {"ball holding one element", 1, 0.9f, {1.5f, 1.5f, 1.5f, 0, 0, 0}, 1, 2, 3, 1},
      // The corners of the centre element lie at distance sqrt(0.75) = 0.866...
      {"nodes exactly at the radius are outside", 1, std::sqrt(0.75f), {1.5f, 1.5f, 1.5f, 0, 0, 0}, 1, 1, 1, 0},
      {"cylinder around the middle column", 2, 0.8f, {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 2.0f}, 2, 2, 3, 1},
      {"cylinder end 0.005 mm short still holds the nodes",
       2,
       0.8f,
       {1.5f, 1.5f, 1.005f, 1.5f, 1.5f, 1.995f},
       2,
       2,
       3,
       1},
      {"cylinder end 0.02 mm short misses them", 2, 0.8f, {1.5f, 1.5f, 1.02f, 1.5f, 1.5f, 2.0f}, 2, 1, 1, 0},
      {"second end 0.02 mm short misses them too", 2, 0.8f, {1.5f, 1.5f, 1.0f, 1.5f, 1.5f, 1.98f}, 2, 1, 1, 0},
      {"degenerate cylinder becomes a ball", 2, 0.9f, {1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f}, 1, 2, 3, 1},
      {"kind 0 selects nothing", 0, 100.0f, {1.5f, 1.5f, 1.5f, 0, 0, 0}, 0, 1, 1, 0},
      {"kind 3 selects nothing", 3, 100.0f, {1.5f, 1.5f, 1.5f, 0, 0, 0}, 3, 1, 1, 0},
      {"a region holding no node", 1, 0.1f, {10, 10, 10, 0, 0, 0}, 1, 1, 1, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const Fast f = fast_select(t.kind, g, t.r, t.c);
    EXPECT_EQ(f.kind, t.kind_after);
    EXPECT_EQ(f.deletion_kind, t.kind_after);
    EXPECT_EQ(f.codes[static_cast<std::size_t>(cell(3, 3, 1, 1, 1))], t.centre_code);
    EXPECT_EQ(f.codes[1], t.neighbour_code);
    EXPECT_EQ(f.any, t.any);
    EXPECT_EQ(f.deletion_any, t.any);
    expect_same_as_literal(g, t.kind, t.r, t.c);
  }
}

TEST(ElementSelection, OneElementInsideMakesEveryNeighbourTouchingInBothVariants) {
  const auto g = block(3, 3, 3);
  const Fast f = fast_select(1, g, 0.9f, {1.5f, 1.5f, 1.5f, 0, 0, 0});
  for (int e = 1; e <= 27; ++e) {
    const int expected = e == cell(3, 3, 1, 1, 1) ? 2 : 3;
    EXPECT_EQ(f.codes[static_cast<std::size_t>(e)], expected) << e;
    EXPECT_EQ(f.deletion_codes[static_cast<std::size_t>(e)], expected) << e;
  }
  int marked = 0;
  for (int k = 1; k <= g.node_count; ++k) marked += f.marks[static_cast<std::size_t>(k)] == 2;
  EXPECT_EQ(marked, 8);
}

TEST(ElementSelection, PartlyInsideElementsJoinOnlyThroughMarkedNodes) {
  const auto g = block(3, 1, 1);
  // A ball around (0.3, 0.3, 0.3) of radius 1.1 holds 7 corners of element 1 (not (1, 1, 1), at 1.21)
  // and no whole element: element 1 has inside nodes but no marked ones, so it ends untouched.
  const Centres c{0.3f, 0.3f, 0.3f, 0, 0, 0};
  const float r = 1.1f;
  const Fast f = fast_select(1, g, r, c);
  EXPECT_EQ(f.codes[1], 1);
  EXPECT_EQ(f.any, 0);
  expect_same_as_literal(g, 1, r, c);
}

TEST(ElementSelection, SixMarkedNodesJoinAndGrowTheRegion) {
  // A row of 4 elements along x; element 1 wholly inside. Element 2 shares 4 nodes with it (touching).
  // A cylinder along the row ending inside element 3 with a radius just over the half-diagonal of the
  // cross-section holds whole elements 1 and 2 only.
  const auto g = block(4, 1, 1);
  const Centres c{-1.0f, 0.5f, 0.5f, 2.5f, 0.5f, 0.5f};
  const Fast f = fast_select(2, g, 0.75f, c);
  EXPECT_EQ(f.codes[1], 2);
  EXPECT_EQ(f.codes[2], 2);
  EXPECT_EQ(f.codes[3], 3);
  EXPECT_EQ(f.codes[4], 1);
  expect_same_as_literal(g, 2, 0.75f, c);
}

TEST(ElementSelection, EmptyMeshSelectsNothing) {
  bench_gen::SyntheticMesh g;
  g.connectivity.create({8, 0});
  g.coordinates.create({3, 0});
  const Fast f = fast_select(1, g, 1.0f, {0, 0, 0, 0, 0, 0});
  EXPECT_EQ(f.any, 0);
  EXPECT_EQ(f.deletion_any, 0);
}

// Elements whose nodes lie just off a regular grid, so that partial elements with 6 or 7 marked nodes
// join in chains: the fast growth must end where the sweeps end.
bench_gen::SyntheticMesh jittered(int n, unsigned seed, bench_gen::Numbering numbering) {
  auto g = block(n, n, n, numbering);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-0.3f, 0.3f);
  for (int k = 1; k <= g.node_count; ++k)
    for (int a = 1; a <= 3; ++a) g.coordinates(a, k) += d(rng);
  return g;
}

TEST(ElementSelection, FastRoutinesMatchTheLiteralOnesOnGeneratedMeshes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-1.0f, 9.0f), rad(0.2f, 5.0f);
  std::vector<bench_gen::SyntheticMesh> meshes;
  meshes.push_back(block(8, 8, 8));
  meshes.push_back(block(9, 5, 7, bench_gen::Numbering::shuffle));
  meshes.push_back(block(6, 6, 6, bench_gen::Numbering::reverse));
  meshes.push_back(jittered(8, 3, bench_gen::Numbering::shuffle));
  meshes.push_back(bench_gen::make_cube(8, 3, true));  // slabs with their own interface nodes
  meshes.push_back(bench_gen::make_two_sheets(12, 12, 2, bench_gen::Numbering::shuffle, 0.5f));
  // Awkward: elements repeating a node (collapsed corners) and a node used by no element.
  auto collapsed = block(6, 6, 6);
  for (int e = 1; e <= collapsed.element_count; e += 5) collapsed.connectivity(8, e) = collapsed.connectivity(7, e);
  meshes.push_back(collapsed);
  for (const auto& g : meshes) {
    for (int trial = 0; trial < 40; ++trial) {
      const std::int32_t kind = trial % 5 == 4 ? 0 : 1 + trial % 2;
      const Centres c{pos(rng), pos(rng), pos(rng), pos(rng), pos(rng), pos(rng)};
      SCOPED_TRACE(trial);
      expect_same_as_literal(g, kind, rad(rng), c);
    }
  }
}

}  // namespace
