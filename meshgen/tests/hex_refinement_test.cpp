// Refinement with transition templates: the templates themselves, their orientations, structured
// blocks refined in boxes, rows and single elements (checked by the independent mesh checker), and the
// regions that have no template.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/node_merge.hpp"
#include "mesh_checker.hpp"
#include "meshgen/hex_refinement.hpp"
#include "synthetic_mesh.hpp"

namespace {

using core::OneBased;

// The eight corners of the reference cube [-1, 1]³ in element node order: 1 to 4 go round the face
// zeta = -1 counter-clockwise seen from +z, and 5 to 8 lie above them at zeta = 1.
constexpr float corner_local[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                      {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

// Jacobian determinant of the trilinear map of 8 points at (xi, eta, zeta), in double.
double jacobian(const double p[8][3], double xi, double eta, double zeta) {
  // Rows are x, y, z and columns are xi, eta, zeta. Entry (r, c) is the sum over corners of
  // coordinate r times the derivative of that corner's shape function along c.
  double j[3][3] = {};
  for (int a = 0; a < 8; ++a) {
    const double sx = corner_local[a][0], sy = corner_local[a][1], sz = corner_local[a][2];
    // These are the derivatives of N_a = (1 + xi sx)(1 + eta sy)(1 + zeta sz) / 8 along xi, eta
    // and zeta. When p holds the reference corners themselves, j comes out as the identity and the
    // determinant is 1.
    const double d[3] = {sx * (1 + eta * sy) * (1 + zeta * sz) / 8, sy * (1 + xi * sx) * (1 + zeta * sz) / 8,
                         sz * (1 + xi * sx) * (1 + eta * sy) / 8};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) j[r][c] += p[a][r] * d[c];
  }
  // Cofactor expansion along the first row; a negative value means the map turns the element
  // inside out at that point.
  return j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) - j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
         j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
}

TEST(RefinementTemplates, SubElementsArePositiveAndFillTheCube) {
  for (std::int32_t code = 2; code <= 5; ++code) {
    SCOPED_TRACE(code);
    const auto tpl = meshgen::refinement_template(code);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->sub_elements, meshgen::sub_element_count(code));
    // Local node numbers are one-based, so index 0 is unused and 64 is the largest number. That is
    // full refinement's 4 x 4 x 4 lattice: 8 corners plus 56 new nodes.
    float xi[65], eta[65], zeta[65];
    meshgen::set_template_node_coordinates(code, xi, eta, zeta);
    // Corners 1 to 8 are written here, so the check does not depend on what the call above puts in
    // those slots.
    for (int l = 1; l <= 8; ++l) {
      xi[l] = corner_local[l - 1][0];
      eta[l] = corner_local[l - 1][1];
      zeta[l] = corner_local[l - 1][2];
    }
    // These are the two-point Gauss points ±1/√3 with weight 1. The determinant of a trilinear map
    // is at most quadratic in each variable, so summing it over the 8 points gives each
    // sub-element's volume exactly.
    const double g = 1.0 / std::sqrt(3.0);
    double volume = 0;
    std::set<int> used;
    for (int s = 0; s < tpl->sub_elements; ++s) {
      double p[8][3];
      for (int a = 0; a < 8; ++a) {
        const int l = tpl->sub_element_nodes[s][a];
        ASSERT_GE(l, 1);
        ASSERT_LE(l, 8 + tpl->new_nodes);
        used.insert(l);
        p[a][0] = xi[l];
        p[a][1] = eta[l];
        p[a][2] = zeta[l];
      }
      for (int q = 0; q < 8; ++q) {
        const double det = jacobian(p, corner_local[q][0] * g, corner_local[q][1] * g, corner_local[q][2] * g);
        EXPECT_GT(det, 1e-6) << "sub-element " << s + 1 << " Gauss point " << q + 1;
        volume += det;
      }
    }
    // The reference cube has volume 2³ = 8. With every determinant positive, a total of 8 means
    // the sub-elements' volumes add up to the cube's.
    EXPECT_NEAR(volume, 8.0, 1e-5);
    // Every local node from 1 to 8 + new_nodes must appear in at least one sub-element.
    EXPECT_EQ(int(used.size()), 8 + tpl->new_nodes) << "every template node is used";
  }
  EXPECT_FALSE(meshgen::refinement_template(1));
  EXPECT_FALSE(meshgen::refinement_template(6));
}

TEST(RefinementTemplates, FullRefinementNumbersTheLatticeAsListed) {
  const auto tpl = *meshgen::refinement_template(2);
  // Full refinement has 27 sub-elements, so index 26 is the last. It ends in corner 7, the corner
  // opposite node 1.
  const std::int32_t first[8] = {1, 9, 12, 11, 21, 22, 26, 25}, second[8] = {9, 10, 13, 12, 22, 23, 27, 26},
                     last[8] = {47, 48, 52, 51, 61, 62, 7, 64};
  EXPECT_TRUE(std::equal(first, first + 8, tpl.sub_element_nodes[0]));
  EXPECT_TRUE(std::equal(second, second + 8, tpl.sub_element_nodes[1]));
  EXPECT_TRUE(std::equal(last, last + 8, tpl.sub_element_nodes[26]));
}

// Unit cube corners in element order; an orientation turns them into the template's corner order.
double oriented_jacobian(const meshgen::TemplateOrientation& r) {
  // Entry t of the orientation is the element corner placed at template corner t, so p[t] is that
  // corner's reference position.
  double p[8][3];
  for (int t = 0; t < 8; ++t)
    for (int d = 0; d < 3; ++d) p[t][d] = corner_local[r[static_cast<std::size_t>(t)] - 1][d];
  return jacobian(p, 0, 0, 0);
}

bool is_rotation(const meshgen::TemplateOrientation& r) {
  // The first test: the orientation must hold each corner number 1 to 8 once.
  std::vector<int> seen(r.begin(), r.end());
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < 8; ++i)
    if (seen[static_cast<std::size_t>(i)] != i + 1) return false;
  // A mirror-image orientation would give -1 here, so this rejects reflections that are still
  // permutations.
  return std::fabs(oriented_jacobian(r) - 1.0) < 1e-12;  // a proper rigid map of the cube onto itself
}

TEST(RefinementTemplates, OrientationsAreRotationsPuttingTheFeatureAtTheTop) {
  // The twelve hex edges as node pairs, in the numbering that number_hex_edge must reproduce.
  const std::int32_t edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {5, 6}, {6, 7},
                                     {7, 8}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  // Each face's four nodes; find_refined_face must return the face's position in this list.
  const std::int32_t faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (std::int32_t c = 1; c <= 8; ++c) {
    meshgen::TemplateOrientation r{};
    meshgen::orient_corner_transition(c, r);
    EXPECT_TRUE(is_rotation(r)) << "corner " << c;
    // Index 5 is template corner 6.
    EXPECT_EQ(r[5], c) << "the refined corner becomes template corner 6";
  }
  for (std::int32_t e = 1; e <= 12; ++e) {
    meshgen::TemplateOrientation r{};
    meshgen::orient_edge_transition(e, r);
    EXPECT_TRUE(is_rotation(r)) << "edge " << e;
    // Indices 4 and 5 are template corners 5 and 6. Comparing sets lets the edge's ends come in
    // either order.
    const std::set<int> top{r[4], r[5]}, edge{edges[e - 1][0], edges[e - 1][1]};
    EXPECT_EQ(top, edge) << "the refined edge becomes template edge 5-6";
    std::int32_t number = 0;
    // The ends are passed in reverse, so the number must not depend on their order.
    meshgen::number_hex_edge(number, edges[e - 1][1], edges[e - 1][0]);
    EXPECT_EQ(number, e);
  }
  for (std::int32_t f = 1; f <= 6; ++f) {
    meshgen::TemplateOrientation r{};
    meshgen::orient_face_transition(f, r);
    EXPECT_TRUE(is_rotation(r)) << "face " << f;
    const std::set<int> top{r[4], r[5], r[6], r[7]}, face(faces[f - 1], faces[f - 1] + 4);
    EXPECT_EQ(top, face) << "the refined face becomes template face 2";
    std::int32_t found = 0;
    meshgen::find_refined_face(found, {faces[f - 1][0], faces[f - 1][1], faces[f - 1][2], faces[f - 1][3]});
    EXPECT_EQ(found, f);
  }
  // 99 is a sentinel: nodes 1 and 7 are opposite corners of the cube, so no edge joins them and
  // the value must stay as it was.
  std::int32_t edge = 99;
  meshgen::number_hex_edge(edge, 1, 7);
  EXPECT_EQ(edge, 99) << "a diagonal is no edge";
  std::int32_t a = 1, b = 2;
  // Point reflection maps corner 1 (-1, -1, -1) to (1, 1, 1), which is corner 7, and corner 2 (1,
  // -1, -1) to (-1, 1, 1), which is corner 8.
  meshgen::reflect_edge_through_centre(a, b);
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
}

// --- refining structured blocks ---------------------------------------------------------------------

struct Work {
  // Column e holds element e's 8 nodes; coordinates is 3 x nodes.
  OneBased<std::int32_t, 2> connectivity;
  OneBased<float, 2> coordinates;
  // codes has one entry per element and marks one per node. Both start at 1 in select.
  OneBased<std::int32_t, 1> codes, marks;
  std::int32_t elements = 0, nodes = 0;
};

bench_gen::SyntheticMesh block(int nx, int ny, int nz) {
  bench_gen::BlockSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  return bench_gen::make_block(spec);
}

// One-based element number of zero-based cell (i, j, k) with i running fastest. For example,
// cell(3, 3, 1, 1, 1) = 1 + 1 + 3 × (1 + 3) = 14, the centre of a 3 x 3 x 3 block.
int cell(int nx, int ny, int i, int j, int k) { return 1 + i + nx * (j + ny * k); }

// Refined elements get code 2 and mark their nodes; every other element with a marked node touches.
Work select(const bench_gen::SyntheticMesh& g, const std::set<int>& refined) {
  Work w;
  w.connectivity = g.connectivity;
  w.coordinates = g.coordinates;
  w.elements = g.element_count;
  w.nodes = g.node_count;
  w.codes.create({w.elements}, 1);
  w.marks.create({w.nodes}, 1);
  for (int e : refined) {
    w.codes(e) = 2;
    for (int i = 1; i <= 8; ++i) w.marks(w.connectivity(i, e)) = 2;
  }
  for (int e = 1; e <= w.elements; ++e) {
    if (w.codes(e) == 2) continue;
    for (int i = 1; i <= 8; ++i)
      if (w.marks(w.connectivity(i, e)) == 2) w.codes(e) = 3;
  }
  return w;
}

formats::generated_mesh::GeneratedMesh merged(Work w) {
  // Each refined element appends its own new nodes, so neighbours carry coincident copies; these
  // must be merged before the checker can match faces. In the centre test this takes 656 nodes
  // down to 368.
  core::merge_coincident_nodes(w.connectivity, w.elements, w.nodes, w.nodes, w.coordinates);
  formats::generated_mesh::GeneratedMesh m;
  m.coordinates.create({3, w.nodes});
  for (int k = 1; k <= w.nodes; ++k)
    for (int a = 1; a <= 3; ++a) m.coordinates(a, k) = w.coordinates(a, k);
  m.connectivity.create({8, w.elements});
  for (int e = 1; e <= w.elements; ++e)
    for (int i = 1; i <= 8; ++i) m.connectivity(i, e) = w.connectivity(i, e);
  m.object_ids.create({w.elements}, 1);
  return m;
}

void expect_sound(const formats::generated_mesh::GeneratedMesh& m, double volume) {
  const meshcheck::Report r = meshcheck::check_mesh(m);
  EXPECT_GT(r.min_jacobian, 0.0);
  EXPECT_EQ(r.close_pairs, 0);
  EXPECT_EQ(r.inner_boundary_faces, 0);
  EXPECT_EQ(r.overfull_faces, 0);
  EXPECT_EQ(r.unmatched_boundary_edges, 0);
  EXPECT_EQ(r.unused_nodes, 0);
  // The volume must match to within 0.1 %.
  EXPECT_NEAR(r.volume, volume, 1e-3 * volume);
}

TEST(RefineSelectedElements, CentreOfAThreeByThreeBlock) {
  const auto g = block(3, 3, 3);
  Work w = select(g, {cell(3, 3, 1, 1, 1)});
  const Work before = w;
  meshgen::refine_selected_elements(w.elements, w.nodes, w.codes, w.marks, w.connectivity, w.coordinates);
  // Each element keeps its row for its first sub-element and appends the rest. That is 26 for the
  // centre, plus 21, 10 and 3 for each face, edge and corner transition: 27 + 26 + 126 + 120 + 24
  // = 323.
  EXPECT_EQ(w.elements, 323);  // 27 + 6 x 22 + 12 x 11 + 8 x 4
  // There are 64 block nodes, plus the new nodes of each template (56 for full, 40 for face, 20
  // for edge, 7 for corner), appended with no sharing.
  EXPECT_EQ(w.nodes, 656);     // 64 + 56 + 6 x 40 + 12 x 20 + 8 x 7
  // Face neighbours are face transitions, edge neighbours edge transitions, corner neighbours corners.
  EXPECT_EQ(w.codes(cell(3, 3, 1, 1, 0)), 3);
  // Cell (1, 0, 0) differs from the centre in two indices, so the two share only an edge. Cell (0,
  // 0, 0) differs in all three and shares only a corner.
  EXPECT_EQ(w.codes(cell(3, 3, 1, 0, 0)), 4);
  EXPECT_EQ(w.codes(cell(3, 3, 0, 0, 0)), 5);
  EXPECT_EQ(w.codes(cell(3, 3, 1, 1, 1)), 2);
  // Element 1 (a corner transition) is handled first: its sub-element 1 keeps its row, and its other
  // three sub-elements are appended first, with its 7 new nodes first.
  EXPECT_EQ(w.codes(28), 5);
  EXPECT_EQ(w.codes(30), 5);
  // Rows 28 to 30 are element 1's three appended sub-elements, so row 31 is the first row appended
  // for element 2.
  EXPECT_EQ(w.codes(31), 4);  // element 2 is an edge transition
  // Element 1's 7 new nodes are numbered 65 to 71.
  for (int i = 1; i <= 8; ++i) EXPECT_LE(w.connectivity(i, 28), 64 + 7);
  // New nodes are only appended, so the original 64 coordinates must be left unchanged.
  for (int k = 1; k <= 64; ++k)
    for (int a = 1; a <= 3; ++a) EXPECT_EQ(w.coordinates(a, k), before.coordinates(a, k));
  const auto m = merged(w);
  EXPECT_EQ(m.node_count(), 368);
  expect_sound(m, 27.0);
}

TEST(RefineSelectedElements, BoxesRowsAndSingleElementsJoinTheCoarseMesh) {
  struct Case {
    const char* what;
    int n;
    std::vector<std::array<int, 3>> cells;
  };
  // n is the block's size in every direction, and each triple is a zero-based cell to refine.
  const Case cases[] = {
      {"single element", 5, {{2, 2, 2}}},
      {"single element on the surface", 5, {{2, 2, 0}}},
      {"single corner element", 4, {{0, 0, 0}}},
      {"row along x", 6, {{1, 2, 2}, {2, 2, 2}, {3, 2, 2}}},
      {"row along z through the block", 5, {{2, 2, 0}, {2, 2, 1}, {2, 2, 2}, {2, 2, 3}, {2, 2, 4}}},
      {"box 2 x 2 x 2", 6, {{2, 2, 2}, {3, 2, 2}, {2, 3, 2}, {3, 3, 2}, {2, 2, 3}, {3, 2, 3}, {2, 3, 3}, {3, 3, 3}}},
      {"box 2 x 3 x 1 on the surface", 6, {{1, 1, 5}, {2, 1, 5}, {1, 2, 5}, {2, 2, 5}, {1, 3, 5}, {2, 3, 5}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const auto g = block(t.n, t.n, t.n);
    std::set<int> refined;
    for (const auto& c : t.cells) refined.insert(cell(t.n, t.n, c[0], c[1], c[2]));
    Work w = select(g, refined);
    // The checked variant reports whether the region could be refined with the templates.
    ASSERT_TRUE(meshgen::refine_selected_elements_checked(w.elements, w.nodes, w.codes, w.marks, w.connectivity,
                                                          w.coordinates));
    // Refinement must keep the whole block's volume, n³, just as the centre test expects 27 for n
    // = 3.
    expect_sound(merged(w), double(t.n) * t.n * t.n);
  }
}

TEST(RefineSelectedElements, NothingSelectedChangesNothing) {
  const auto g = block(2, 2, 2);
  Work w = select(g, {});
  meshgen::refine_selected_elements(w.elements, w.nodes, w.codes, w.marks, w.connectivity, w.coordinates);
  EXPECT_EQ(w.elements, 8);
  EXPECT_EQ(w.nodes, 27);
  // With no element selected, the arrays must stay unchanged, down to the connectivity storage.
  EXPECT_EQ(w.connectivity.storage(), g.connectivity.storage());
  for (int k = 1; k <= 27; ++k) EXPECT_EQ(w.marks(k), 1);
}

TEST(RefineSelectedElements, RegionsWithoutATemplateAreRefusedUntouched) {
  struct Case {
    const char* what;
    std::vector<std::array<int, 3>> cells;
  };
  // In a 3 x 3 x 3 block the centre element touches these refined elements only at corners.
  const Case cases[] = {
      {"refined corners opposite (1 and 7)", {{0, 0, 0}, {2, 2, 2}}},
      {"refined corners 2, 3 and 4 only", {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    const auto g = block(3, 3, 3);
    std::set<int> refined;
    for (const auto& c : t.cells) refined.insert(cell(3, 3, c[0], c[1], c[2]));
    Work w = select(g, refined);
    const Work before = w;
    // The refusal must leave every array and count exactly as before, so nothing may be written
    // before the region is judged.
    EXPECT_FALSE(meshgen::refine_selected_elements_checked(w.elements, w.nodes, w.codes, w.marks, w.connectivity,
                                                           w.coordinates));
    EXPECT_EQ(w.elements, before.elements);
    EXPECT_EQ(w.nodes, before.nodes);
    EXPECT_EQ(w.codes.storage(), before.codes.storage());
    EXPECT_EQ(w.marks.storage(), before.marks.storage());
    EXPECT_EQ(w.connectivity.storage(), before.connectivity.storage());
    EXPECT_EQ(w.coordinates.storage(), before.coordinates.storage());
  }
}

TEST(RefineSelectedElements, ColumnAlongTheBlockEdge) {
  // A refined 1 x 1 x 2 column at the block's edge: the element diagonal to it shares the column's
  // inner vertical edge and becomes an edge transition.
  const auto g = block(3, 3, 2);
  // These are cells (0, 0, 0) and (0, 0, 1), a column through both layers at a corner of the
  // block.
  Work w = select(g, {cell(3, 3, 0, 0, 0), cell(3, 3, 0, 0, 1)});
  ASSERT_TRUE(
      meshgen::refine_selected_elements_checked(w.elements, w.nodes, w.codes, w.marks, w.connectivity, w.coordinates));
  // Cell (1, 1, 0) shares only the vertical edge x = 1, y = 1 with the column, so it gets code 4.
  EXPECT_EQ(w.codes(cell(3, 3, 1, 1, 0)), 4);
  // The block is 3 x 3 x 2, so its volume is 18.
  expect_sound(merged(w), 18.0);
}

}  // namespace
