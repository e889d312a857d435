// The face matching of a join against the plain loop that tries every face of the second object
// for every face of the active object; the cases, the 0.01 limit, the direction of the corners and
// the first-match rule on small constructed faces; the node map and the merge of mapped nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/hex_jacobians.hpp"
#include "editor/joining.hpp"
#include "layer_model.hpp"

namespace {

// The matching as plainly stated: every A face against B faces in list order.
void literal_match(const std::vector<float>& c, const std::vector<std::int32_t>& fa,
                   const std::vector<std::int32_t>& fb, std::vector<std::int32_t>& match_a,
                   std::vector<std::int32_t>& case_b) {
  auto co = [&c](std::int32_t u, std::int32_t v) {
    for (int i = 0; i < 3; ++i)
      if (!(std::fabs(c[3 * static_cast<std::size_t>(u - 1) + static_cast<std::size_t>(i)] -
                      c[3 * static_cast<std::size_t>(v - 1) + static_cast<std::size_t>(i)]) <= 0.01f))
        return false;
    return true;
  };
  match_a.assign(fa.size() / 4, 0);
  case_b.assign(fb.size() / 4, 0);
  for (std::size_t i = 0; i < fa.size() / 4; ++i) {
    const std::int32_t a1 = fa[4 * i], a2 = fa[4 * i + 1], a3 = fa[4 * i + 2], a4 = fa[4 * i + 3];
    for (std::size_t j = 0; j < fb.size() / 4; ++j) {
      const std::int32_t b1 = fb[4 * j], b2 = fb[4 * j + 1], b3 = fb[4 * j + 2], b4 = fb[4 * j + 3];
      int k = 0;
      if (co(a1, b1)) {
        if (co(a3, b3) && co(a2, b4) && co(a4, b2)) k = 1;
      } else if (co(a1, b2)) {
        if (co(a3, b4) && co(a2, b1) && co(a4, b3)) k = 2;
      } else if (co(a1, b3)) {
        if (co(a3, b1) && co(a2, b2) && co(a4, b4)) k = 3;
      } else if (co(a1, b4)) {
        if (co(a3, b2) && co(a2, b3) && co(a4, b1)) k = 4;
      }
      if (k != 0) {
        match_a[i] = static_cast<std::int32_t>(j) + 1;
        case_b[j] = k;
        break;
      }
    }
  }
}

// Nodes 1-4: the unit square at z = 0, counter-clockwise from the origin; nodes 5-8 the same square
// shifted by (dx, dy, dz); node 9 a point outside.
std::vector<float> squares(float dx, float dy, float dz) {
  const float q[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  std::vector<float> c;
  for (int k = 0; k < 4; ++k) c.insert(c.end(), {q[k][0], q[k][1], 0.0f});
  for (int k = 0; k < 4; ++k) c.insert(c.end(), {q[k][0] + dx, q[k][1] + dy, dz});
  c.insert(c.end(), {5.0f, 5.0f, 5.0f});
  return c;
}

TEST(JoinFaces, CasesLimitsAndDirection) {
  struct Row {
    const char* what;
    float dx, dz;
    std::vector<std::int32_t> b;  // the B face over nodes 5..8
    std::int32_t match, kind;
  };
  // A = (1, 2, 3, 4). Opposite direction: (b1, b4, b3, b2) runs through a1 a2 a3 a4 backwards.
  const Row rows[] = {
      {"case 1", 0, 0, {5, 8, 7, 6}, 1, 1},
      {"case 2", 0, 0, {6, 5, 8, 7}, 1, 2},
      {"case 3", 0, 0, {7, 6, 5, 8}, 1, 3},
      {"case 4", 0, 0, {8, 7, 6, 5}, 1, 4},
      {"same direction", 0, 0, {5, 6, 7, 8}, 0, 0},
      {"within 0.01 in x", 0.0099f, 0, {5, 8, 7, 6}, 1, 1},
      {"0.011 apart in x", 0.011f, 0, {5, 8, 7, 6}, 0, 0},
      {"0.011 apart in z", 0, 0.011f, {5, 8, 7, 6}, 0, 0},
      {"a1 fits, the rest not", 0, 0, {5, 9, 7, 6}, 0, 0},
  };
  for (const Row& r : rows) {
    const std::vector<float> c = squares(r.dx, 0, r.dz);
    const std::vector<std::int32_t> fa{1, 2, 3, 4};
    std::vector<std::int32_t> m, k, lm, lk;
    editor::match_join_faces(c.data(), 9, fa, r.b, m, k);
    literal_match(c, fa, r.b, lm, lk);
    EXPECT_EQ(m, lm) << r.what;
    EXPECT_EQ(k, lk) << r.what;
    EXPECT_EQ(m[0], r.match) << r.what;
    EXPECT_EQ(k[0], r.kind) << r.what;
  }
}

TEST(JoinFaces, FirstMatchWinsAndALaterFaceOverwritesTheCase) {
  const std::vector<float> c = squares(0, 0, 0);
  // One A face on two coinciding B faces: the first in list order.
  std::vector<std::int32_t> m, k;
  editor::match_join_faces(c.data(), 9, {1, 2, 3, 4}, {5, 6, 7, 8, 5, 8, 7, 6, 6, 5, 8, 7}, m, k);
  EXPECT_EQ(m, (std::vector<std::int32_t>{2}));
  EXPECT_EQ(k, (std::vector<std::int32_t>{0, 1, 0}));
  // Two A faces on one B face: both match it, the later one's case stays.
  editor::match_join_faces(c.data(), 9, {1, 2, 3, 4, 2, 3, 4, 1}, {5, 8, 7, 6}, m, k);
  EXPECT_EQ(m, (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(k, (std::vector<std::int32_t>{4}));  // a1 = node 2 lies on b4
}

// Two boxes stacked with separate nodes, the upper one's nodes shaken: some by up to 0.009, a few
// by 0.011 in one coordinate; the upper box doubled into a second copy of the same object, so that
// faces of A meet two faces of B.
struct Pair {
  layer_model::Model lm;
  std::vector<std::int32_t> fa, fb;
};

Pair generated_pair(int nx, int ny, unsigned seed, bool doubled) {
  Pair p;
  p.lm.add_box(nx, ny, 2, 0, 0, 0, 0.5f);
  const std::int32_t first_b = p.lm.m.node_count + 1;
  p.lm.add_box(nx, ny, 2, 0, 0, 1.0f, 0.5f);
  if (doubled) {
    const std::int32_t e0 = p.lm.m.element_count;
    p.lm.add_box(nx, ny, 1, 0, 0, 1.0f, 0.5f);
    for (std::int32_t e = e0 + 1; e <= p.lm.m.element_count; ++e) p.lm.m.ElementObjectIds(e) = 2;
  }
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> small(-0.009f, 0.009f);
  std::uniform_int_distribution<int> pick(0, 19), axis(1, 3);
  for (std::int32_t v = first_b; v <= p.lm.m.node_count; ++v) {
    const int r = pick(rng);
    if (r < 10) p.lm.m.NodeCoordinates(axis(rng), v) += small(rng);
    if (r == 19) p.lm.m.NodeCoordinates(axis(rng), v) += 0.011f;
  }
  core::BoundaryFaceList list;
  core::extract_boundary_faces(p.lm.m.ElementConnectivity, list, p.lm.m.element_count);
  for (std::int32_t f = 1; f <= list.face_count; ++f) {
    const std::int32_t k = p.lm.m.ElementObjectIds(list.owners(f));
    for (int i = 1; i <= 4; ++i) (k == 1 ? p.fa : p.fb).push_back(list.faces(i, f));
  }
  return p;
}

TEST(JoinFaces, TheGridGivesWhatThePlainLoopGives) {
  struct Row {
    int nx, ny;
    bool doubled;
  };
  // Up to 2 x 40 x 50 x 2 = 8000 elements.
  const Row rows[] = {{3, 2, false}, {8, 7, true}, {20, 25, false}, {40, 50, false}, {30, 30, true}};
  unsigned seed = 7;
  for (const Row& r : rows) {
    Pair p = generated_pair(r.nx, r.ny, seed++, r.doubled);
    std::vector<std::int32_t> m, k, lm, lk;
    const std::vector<float>& c = p.lm.m.NodeCoordinates.storage();
    editor::match_join_faces(c.data(), p.lm.m.node_count, p.fa, p.fb, m, k);
    literal_match(c, p.fa, p.fb, lm, lk);
    EXPECT_EQ(m, lm) << r.nx << " x " << r.ny;
    EXPECT_EQ(k, lk) << r.nx << " x " << r.ny;
    EXPECT_TRUE(std::any_of(m.begin(), m.end(), [](std::int32_t v) { return v != 0; }));
    EXPECT_TRUE(std::any_of(m.begin() + 1, m.end(), [](std::int32_t v) { return v == 0; }) || r.nx < 4);
  }
}

TEST(JoinFaces, TheNodeMapFollowsTheCaseAndSkipsSelfMaps) {
  // B over A in case 3: b3 lies on a1, b4 on a4, b1 on a3, b2 on a2.
  const std::vector<std::int32_t> fa{1, 2, 3, 4}, fb{7, 6, 5, 8};
  const std::vector<std::int32_t> map = editor::join_node_map(9, fa, fb, {1}, {3});
  EXPECT_EQ(map, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 1, 2, 3, 4, 0}));
  // A B face sharing node 2 with A already: that corner maps onto itself and is left out; a node
  // mapped onto a mapped node goes on to the end of the chain.
  const std::vector<std::int32_t> shared = editor::join_node_map(9, fa, {5, 8, 7, 2}, {1}, {1});
  EXPECT_EQ(shared[2], 0);
  EXPECT_EQ(shared[5], 1);
  const std::vector<std::int32_t> chain =
      editor::join_node_map(9, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 8, 7, 6, 9, 8, 7, 6}, {1, 2}, {1, 1});
  EXPECT_EQ(chain[9], 1);  // 9 onto 5, 5 onto 1
}

TEST(JoinFaces, MergedNodesCloseUpAndElementsStayPositive) {
  layer_model::Model lm;
  lm.add_box(2, 2, 1, 0, 0, 0);
  lm.add_box(2, 2, 1, 0, 0, 1);
  core::BoundaryFaceList list;
  core::extract_boundary_faces(lm.m.ElementConnectivity, list, lm.m.element_count);
  std::vector<std::int32_t> fa, fb;
  for (std::int32_t f = 1; f <= list.face_count; ++f)
    for (int i = 1; i <= 4; ++i) (lm.m.ElementObjectIds(list.owners(f)) == 1 ? fa : fb).push_back(list.faces(i, f));
  std::vector<std::int32_t> m, k;
  editor::match_join_faces(lm.m.NodeCoordinates.storage().data(), lm.m.node_count, fa, fb, m, k);
  std::vector<std::int32_t> map = editor::join_node_map(lm.m.node_count, fa, fb, m, k);
  EXPECT_FALSE(editor::join_would_invert(lm.m, map));
  const std::int32_t before = lm.m.node_count;
  editor::merge_mapped_nodes(lm.m, lm.codes, map);
  EXPECT_EQ(lm.m.node_count, before - 9);
  std::vector<char> used(static_cast<std::size_t>(lm.m.node_count) + 1, 0);
  for (std::int32_t e = 1; e <= lm.m.element_count; ++e)
    for (int j = 1; j <= 8; ++j) used[static_cast<std::size_t>(lm.m.ElementConnectivity(j, e))] = 1;
  EXPECT_TRUE(std::all_of(used.begin() + 1, used.end(), [](char u) { return u == 1; }));
  EXPECT_TRUE(
      core::all_corner_jacobians_positive(lm.m.ElementConnectivity, lm.m.NodeCoordinates, 1, lm.m.element_count));
  core::extract_boundary_faces(lm.m.ElementConnectivity, list, lm.m.element_count);
  EXPECT_EQ(list.face_count, 4 * 2 * 2 + 2 * 4);  // one 2 x 2 x 2 block
}

}  // namespace
