// Extrusion and revolution of one object of a 2D mesh: layer positions, the object index, the swept
// mesh's counts, numbering and closure, and the refusals of a revolution.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "formats/planar_mesh_file.hpp"
#include "library/swept_object.hpp"

namespace {

namespace pm = formats::planar_mesh;
using library::Concentration;
using library::SweepMode;
using library::SweepSettings;

pm::PlanarMesh parse(const std::string& text) {
  pm::PlanarMesh m;
  EXPECT_TRUE(pm::parse(text, m).ok()) << text;
  return m;
}

// Object 1: a ring section of two quadrilaterals from x = 5 to 10; object 2: one square further out,
// listed between them so that element order and object order differ. Node 7 is used by no element.
const std::string three_quads =
    "10\n"
    "1 5 0\n2 7.5 0\n3 10 0\n4 5 2\n5 7.5 2\n6 10 2\n7 99 99\n8 20 0\n9 22 0\n10 22 2\n"
    "3\n"
    "1 1 2 5 4 1 0\n"
    "2 8 9 10 6 2 0\n"
    "3 2 3 6 5 1 0\n";

TEST(SweptObject, LayerPositions) {
  struct Row {
    int n;
    Concentration kind;
    int density;
    float value;
    std::vector<float> positions;
  };
  const std::vector<Row> rows = {
      {5, Concentration::uniform, 2, 10.0f, {2, 4, 6, 8, 10}},
      {4, Concentration::front, 3, 12.0f, {1.5f, 4.0f, 7.5f, 12.0f}},
      {4, Concentration::back, 3, 12.0f, {4.5f, 8.0f, 10.5f, 12.0f}},
      // Lengths 3, 2, 1, 2, 3 (sum 11) and 3, 5/3, 5/3, 3 (sum 28/3).
      {5, Concentration::centre, 3, 11.0f, {3, 5, 6, 8, 11}},
      {4, Concentration::centre, 3, 28.0f, {9, 14, 19, 28}},
      {1, Concentration::front, 5, 7.0f, {7}},
      {1, Concentration::centre, 5, 7.0f, {7}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.n << " divisions, kind " << int(r.kind));
    const std::vector<float> s = library::sweep_layer_positions(r.n, r.value, r.kind, r.density);
    ASSERT_EQ(s.size(), r.positions.size());
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], r.positions[i], 2e-6f * r.value) << i;
    EXPECT_EQ(s.back(), r.value);
  }
}

TEST(SweptObject, ObjectIndex) {
  const pm::PlanarMesh m = parse(three_quads);
  library::PlanarObjectIndex ix;
  library::index_planar_objects(m, ix);
  EXPECT_EQ(ix.object_count, 2);
  EXPECT_EQ(ix.element_count(1), 2);
  EXPECT_EQ(ix.element_count(2), 1);
  EXPECT_EQ(ix.node_count[1], 6);
  EXPECT_EQ(ix.node_count[2], 4);
  EXPECT_EQ(ix.elements, (std::vector<std::int32_t>{1, 3, 2}));
}

// The signed volume at the element's centre (positive for a hexahedron numbered the right way round).
float centre_jacobian(const formats::generated_mesh::GeneratedMesh& g, int e) {
  static constexpr int sign[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
  std::array<std::array<float, 3>, 3> d{};
  for (int q = 0; q < 8; ++q)
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) d[a][c] += float(sign[q][a]) * g.coordinates(c + 1, g.connectivity(q + 1, e)) / 8;
  return d[0][0] * (d[1][1] * d[2][2] - d[1][2] * d[2][1]) - d[0][1] * (d[1][0] * d[2][2] - d[1][2] * d[2][0]) +
         d[0][2] * (d[1][0] * d[2][1] - d[1][1] * d[2][0]);
}

TEST(SweptObject, ExtrusionNumbering) {
  const pm::PlanarMesh m = parse(three_quads);
  library::PlanarObjectIndex ix;
  library::index_planar_objects(m, ix);
  SweepSettings s;
  s.object = 1;
  s.divisions = 2;
  s.value = 4.0f;
  formats::generated_mesh::GeneratedMesh g;
  EXPECT_FALSE(library::build_swept_mesh(m, ix, s, g));
  EXPECT_EQ(s.divisions, 2);  // an extrusion keeps two divisions
  ASSERT_EQ(g.node_count(), 3 * 6);
  ASSERT_EQ(g.element_count(), 2 * 2);
  // Local nodes 1..6 are 2D nodes 1..6; element 1 is 2D element 1 (1 2 5 4) read backwards.
  const std::vector<std::int32_t> first = {4, 5, 2, 1, 10, 11, 8, 7};
  const std::vector<std::int32_t> second_layer = {10, 11, 8, 7, 16, 17, 14, 13};
  for (int q = 1; q <= 8; ++q) {
    EXPECT_EQ(g.connectivity(q, 1), first[std::size_t(q - 1)]);
    EXPECT_EQ(g.connectivity(q, 3), second_layer[std::size_t(q - 1)]);
  }
  // Node 3 of layer 2: 2D node 3 (10, 0) at y = 4.
  EXPECT_FLOAT_EQ(g.coordinates(1, 15), 10.0f);
  EXPECT_FLOAT_EQ(g.coordinates(2, 15), 4.0f);
  EXPECT_FLOAT_EQ(g.coordinates(3, 15), 0.0f);
  EXPECT_FLOAT_EQ(g.coordinates(3, 4), 2.0f);
  for (int e = 1; e <= g.element_count(); ++e) EXPECT_GT(centre_jacobian(g, e), 0.0f) << e;

  // Object 2 alone: its nodes 6, 8, 9, 10 in increasing 2D number.
  s.object = 2;
  library::build_swept_mesh(m, ix, s, g);
  ASSERT_EQ(g.node_count(), 3 * 4);
  EXPECT_FLOAT_EQ(g.coordinates(1, 1), 10.0f);
  EXPECT_FLOAT_EQ(g.coordinates(1, 2), 20.0f);
  // An object above the count is the last one.
  s.object = 9;
  library::build_swept_mesh(m, ix, s, g);
  EXPECT_EQ(s.object, 2);
}

TEST(SweptObject, RevolutionClosesAtFullTurn) {
  const pm::PlanarMesh m = parse(three_quads);
  library::PlanarObjectIndex ix;
  library::index_planar_objects(m, ix);
  SweepSettings s;
  s.mode = SweepMode::revolve;
  s.divisions = 8;
  s.value = 360.0f;
  formats::generated_mesh::GeneratedMesh g;
  EXPECT_TRUE(library::build_swept_mesh(m, ix, s, g));
  EXPECT_EQ(g.node_count(), 8 * 6);
  EXPECT_EQ(g.element_count(), 8 * 2);
  // The last layer's back nodes are the first layer's front nodes.
  for (int k = 1; k <= 2; ++k)
    for (int q = 1; q <= 4; ++q) EXPECT_EQ(g.connectivity(q + 4, 7 * 2 + k), g.connectivity(q, k));
  for (int e = 1; e <= g.element_count(); ++e) EXPECT_GT(centre_jacobian(g, e), 0.0f) << e;
  // Layer 2 (90 degrees): x = 5 turns to (0, 5).
  EXPECT_NEAR(g.coordinates(1, 2 * 6 + 1), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(g.coordinates(2, 2 * 6 + 1), 5.0f);

  // 359 degrees leaves a gap of one degree: one more layer of nodes, nothing shared.
  s.value = 359.0f;
  EXPECT_FALSE(library::build_swept_mesh(m, ix, s, g));
  EXPECT_EQ(g.node_count(), 9 * 6);
  EXPECT_EQ(g.connectivity(5, 15), g.connectivity(1, 15) + 6);
  // Just above 359.0001 is a full ring.
  s.value = 359.0002f;
  EXPECT_TRUE(library::build_swept_mesh(m, ix, s, g));

  // Two divisions are raised to three.
  s.value = 180.0f;
  s.divisions = 2;
  library::build_swept_mesh(m, ix, s, g);
  EXPECT_EQ(s.divisions, 3);
  EXPECT_EQ(g.element_count(), 3 * 2);
}

TEST(SweptObject, RevolutionRefusals) {
  auto strip = [](float inner, float outer) {
    return parse("4\n1 " + std::to_string(inner) + " 0\n2 " + std::to_string(outer) + " 0\n3 " + std::to_string(outer) +
                 " 1\n4 " + std::to_string(inner) + " 1\n1\n1 1 2 3 4 1 0\n");
  };
  struct Row {
    float inner, outer;
    int refusal;
  };
  for (const Row& r : {Row{0.4f, 10.0f, 1}, Row{9.8f, 10.0f, 2}, Row{5.0f, 10.0f, 0}, Row{0.0f, 10.0f, 1}}) {
    const pm::PlanarMesh m = strip(r.inner, r.outer);
    library::PlanarObjectIndex ix;
    library::index_planar_objects(m, ix);
    EXPECT_EQ(library::revolution_refusal(m, ix, 1), r.refusal) << r.inner << " " << r.outer;
  }
}

}  // namespace
