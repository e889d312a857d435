#include "core/object_boxes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace core;

namespace {

// Unit cubes at given corners, one element each, with their own 8 nodes.
struct Model {
  OneBased<float, 2> xyz;
  OneBased<std::int32_t, 2> conn;
  OneBased<std::int32_t, 1> ids;
  int elements = 0;
};

Model cubes(const std::vector<std::array<float, 3>>& corners, const std::vector<std::int32_t>& objects,
            float side = 1.0f) {
  Model m;
  m.elements = static_cast<int>(corners.size());
  m.xyz.create(3, 8 * m.elements, 0.0f);
  m.conn.create(8, m.elements, 0);
  m.ids.create(m.elements, 0);
  const int local[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int e = 1; e <= m.elements; ++e) {
    for (int k = 1; k <= 8; ++k) {
      const int node = 8 * (e - 1) + k;
      for (int a = 0; a < 3; ++a)
        m.xyz(a + 1, node) = corners[static_cast<std::size_t>(e - 1)][static_cast<std::size_t>(a)] +
                             side * static_cast<float>(local[k - 1][a]);
      m.conn(k, e) = node;
    }
    m.ids(e) = objects[static_cast<std::size_t>(e - 1)];
  }
  return m;
}

OneBased<std::int32_t, 1> ints(const std::vector<std::int32_t>& v) {
  OneBased<std::int32_t, 1> a(static_cast<int>(v.size()));
  std::copy(v.begin(), v.end(), a.data());
  return a;
}

}  // namespace

TEST(ObjectBoxes, BoxesCoverTheObjectsElementsAndEmptyObjectsKeepTheStartValues) {
  // Object 3 has no elements; an element of object 7 (beyond the 3 objects) is passed over.
  Model m = cubes({{0, 0, 0}, {2, 0, 0}, {-1, 4, 1}, {50, 50, 50}}, {1, 1, 2, 7});
  OneBased<float, 3> boxes(3, 2, 3);
  compute_object_boxes(m.elements, 3, 32, m.ids, m.conn, m.xyz, boxes);
  EXPECT_EQ(boxes(1, 1, 1), 0.0f);
  EXPECT_EQ(boxes(1, 2, 1), 3.0f);
  EXPECT_EQ(boxes(2, 2, 2), 5.0f);
  EXPECT_EQ(boxes(3, 1, 2), 1.0f);
  for (int a = 1; a <= 3; ++a) {
    EXPECT_EQ(boxes(a, 1, 3), 1.0e9f);
    EXPECT_EQ(boxes(a, 2, 3), -1.0e9f);
  }
}

TEST(ObjectBoxes, CentresSnapToSymmetryPlanesWithTheirOwnTolerances) {
  // Object 1 starts at x = 0.005: within 0.01 of the plane x = 0, but not within 0.001.
  Model m = cubes({{0.005f, 2, 3}, {1, 1, 1}}, {1, 2});
  OneBased<float, 2> records(9, 2);
  compute_object_boxes_with_symmetry(m.elements, 2, 0, 1, 0, m.ids, m.conn, m.xyz, records);
  EXPECT_EQ(records(7, 1), 0.0f);
  EXPECT_EQ(records(8, 1), 2.5f);
  EXPECT_EQ(records(9, 1), 3.5f);
  EXPECT_EQ(records(7, 2), 1.5f);
  float cx, cy, cz;
  compute_object_box_centre(1, m.elements, 0, 1, 0, m.ids, m.conn, cx, cy, cz, m.xyz);
  EXPECT_EQ(cx, (0.005f + 1.005f) * 0.5f);
  compute_object_box_centre(5, m.elements, 1, 1, 1, m.ids, m.conn, cx, cy, cz, m.xyz);
  EXPECT_EQ(cx, 0.0f);
  EXPECT_EQ(cy, 0.0f);
  EXPECT_EQ(cz, 0.0f);
  // Snapping in z with the xy plane active.
  Model z = cubes({{3, 3, 0.0005f}}, {1});
  compute_object_box_centre(1, 1, 1, 0, 0, z.ids, z.conn, cx, cy, cz, z.xyz);
  EXPECT_EQ(cz, 0.0f);
  EXPECT_EQ(cx, 3.5f);
}

TEST(ObjectBoxes, ObjectOfANodeIsTheFirstElectrodeOrWorkpieceUsingIt) {
  Model m = cubes({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {3, 2, 1});
  // Node 1 is used by elements 1 (a coating), 2 (workpiece) and 3 (electrode).
  m.conn(1, 2) = 1;
  m.conn(1, 3) = 1;
  const auto kinds = ints({1, 2, 3});
  std::int32_t object = -1;
  find_object_of_node(object, 3, 1, kinds, m.ids, m.conn);
  EXPECT_EQ(object, 2);
  find_object_of_node(object, 3, 2, kinds, m.ids, m.conn);  // only the coating uses node 2
  EXPECT_EQ(object, 0);
}

TEST(ObjectBoxes, CentroidsCountSharedNodesOncePerObject) {
  Model m = cubes({{0, 0, 0}, {0, 0, 0}, {4, 0, 0}}, {1, 1, 2});
  // Element 2 repeats element 1's nodes; element 3 shares node 1 with object 1.
  for (int k = 1; k <= 8; ++k) m.conn(k, 2) = m.conn(k, 1);
  m.conn(1, 3) = 1;
  OneBased<float, 2> c(3, 3);
  c.fill(5.0f);
  compute_object_centroids(3, 3, 24, m.ids, m.conn, c, m.xyz);
  EXPECT_EQ(c(1, 1), 0.5f);
  EXPECT_EQ(c(3, 1), 0.5f);
  // Object 2: its 7 own nodes at x 4 or 5 (three at 4, four at 5) plus node 1 at x 0.
  EXPECT_EQ(c(1, 2), (4.0f * 0 + 5.0f * 4 + 4.0f * 3 + 0.0f) / 8.0f);
  EXPECT_EQ(c(1, 3), 0.0f);
}

TEST(ObjectBoxes, ElectrodeAxesAndCoolingDiameters) {
  // Electrodes 1 and 3 on one axis (centres 0.004 apart), electrode 4 on a second axis,
  // workpiece 2 ignored.
  Model m = cubes({{-0.5f, -0.5f, 2}, {10, 10, 0}, {-0.496f, -0.5f, -2}, {20, 0, 2}}, {1, 2, 3, 4});
  const auto kinds = ints({1, 2, 1, 1});
  OneBased<float, 2> centres(2, 4);
  centres.fill(9.0f);
  std::int32_t count = -1;
  compute_object_extents(kinds, m.ids, m.conn, 4, 4, 0, 0, count, m.xyz, centres);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(centres(1, 1), 0.0f);
  EXPECT_EQ(centres(1, 2), 20.5f);
  EXPECT_EQ(centres(2, 2), 0.5f);
  EXPECT_EQ(centres(1, 3), 0.0f);  // cleared

  // Without electrodes: one axis at the origin.
  compute_object_extents(ints({2, 2, 2, 2}), m.ids, m.conn, 4, 4, 0, 0, count, m.xyz, centres);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(centres(1, 1), 0.0f);

  // Cooling diameters: object 1 water cooled with two surface nodes, object 3 air cooled with
  // none, object 4 not cooled.
  compute_object_extents(kinds, m.ids, m.conn, 4, 4, 0, 0, count, m.xyz, centres);
  OneBased<std::int32_t, 2> pairs(2, 32);
  pairs(1, 1) = 1;
  pairs(2, 1) = 1;  // (-0.5, -0.5): 0.7071 from axis 1
  pairs(1, 3) = 1;
  pairs(2, 3) = 1;  // (0.5, 0.5): same distance
  pairs(1, 2) = 0;
  pairs(2, 2) = 1;  // cooling switched off: not counted
  pairs(1, 25) = 1;
  pairs(2, 25) = 4;  // a node of object 4, which is not cooled
  OneBased<float, 2> cooling(3, 4);
  cooling.fill(3.0f);
  compute_object_extents(kinds, m.ids, m.conn, 4, 4, 0, 0, count, m.xyz, centres);
  measure_object_diameters(4, 32, count, ints({2, 0, 1, 0}), pairs, m.xyz, centres, cooling);
  EXPECT_FLOAT_EQ(cooling(3, 1), 2.0f * std::sqrt(0.5f));
  EXPECT_EQ(cooling(3, 3), 0.002f);
  EXPECT_EQ(cooling(3, 4), 3.0f);
  EXPECT_EQ(cooling(3, 2), 3.0f);
}
