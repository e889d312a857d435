/*
 * Checks that init_model_mesh returns a model to its empty state: minimal array extents, default
 * tool and layer values and fixed values written back to two in-out case arguments, both from
 * scratch and after a model has been loaded, while the boundary face cache is only marked stale.
 * The Hexahedron tests check that the face node table, the diagonal table and the local node
 * coordinates agree with one another and that every face is ordered so its normal points outward.
 */
#include "core/model_mesh.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/hexahedron.hpp"

using namespace core;

namespace {

// A model as the editor leaves it after loading a case: larger arrays, changed values.
void load_some_model(ModelMesh& m) {
  // Sets every field to a non-default value and every array to larger extents, so a later init has
  // to shrink and reset all of them.
  m.node_count = 12;
  m.element_count = 2;
  m.NodeCoordinates.resize(3, 12, 1.5f);
  m.ElementConnectivity.resize(8, 2, 7);
  m.ElementObjectIds.resize(2, 1);
  m.NodeKindPairs.resize(2, 12, 1);
  m.surface_node_list.resize(12, 3);
  m.node_symmetry_codes.resize(12, 101.0f);
  m.ObjectBoxes.resize(3, 2, 3, 4.0f);
  m.ObjectCentroids.resize(3, 3, 4.0f);
  m.layer_settings.resize(8, 3, 9.0f);
  m.max_tool_surface_nodes = 10;
  m.max_tool_surface_facets = 8;
  m.tool_surface_nodes.resize(9, 10, 3, 2.0f);
  m.tool_surface_facets.resize(9, 8, 3, 5);
  m.tool_surface_node_counts.fill(4);
  m.tool_mechanical_connection.fill(3);
  m.tool_widths.fill(1.0f);
  m.position_step.fill(0.5f);
  m.header_2_1 = 9;
  m.header_3_5 = 300.0f;
  m.header_5_4 = 7;
  m.symmetry_coded_node_count = 4;
  m.active_object = 3;
  m.active_tool = 2;
  m.nugget_transparency = 0;
  m.boundary_faces_valid = 1;
  m.highlight_partner = 2;
  m.tool_add_direction = 5;
}

}  // namespace

// Both case arguments are overwritten: whatever goes in (0 and 5 here, 17 and 5 in the next test),
// they come out as 100 and 1.
TEST(ModelMesh, InitGivesTheEmptyModel) {
  ModelMesh m;
  std::int32_t case_2_2 = 0, case_6_2 = 5;
  init_model_mesh(m, case_2_2, case_6_2);
  EXPECT_EQ(case_2_2, 100);
  EXPECT_EQ(case_6_2, 1);
  EXPECT_EQ(m.node_count, 0);
  EXPECT_EQ(m.element_count, 0);

  // Minimal extents: one node, one element, one object, nine tool slots.
  EXPECT_EQ(m.NodeCoordinates.extents(), (std::array<int, 2>{3, 1}));
  EXPECT_EQ(m.ElementConnectivity.extents(), (std::array<int, 2>{8, 1}));
  EXPECT_EQ(m.ElementObjectIds.count(), 1);
  EXPECT_EQ(m.NodeKindPairs.extents(), (std::array<int, 2>{2, 1}));
  EXPECT_EQ(m.surface_node_list.count(), 1);
  EXPECT_EQ(m.node_symmetry_codes.count(), 1);
  EXPECT_EQ(m.ObjectBoxes.extents(), (std::array<int, 3>{3, 2, 1}));
  EXPECT_EQ(m.ObjectCentroids.extents(), (std::array<int, 2>{3, 1}));
  EXPECT_EQ(m.layer_settings.extents(), (std::array<int, 2>{8, 1}));
  // Nine tool slots, each with room for 4 surface nodes and 2 facets of three values; these sizes
  // match max_tool_surface_nodes and max_tool_surface_facets after init.
  EXPECT_EQ(m.tool_surface_nodes.extents(), (std::array<int, 3>{9, 4, 3}));
  EXPECT_EQ(m.tool_surface_facets.extents(), (std::array<int, 3>{9, 2, 3}));
  EXPECT_EQ(m.tool_widths.extents(), (std::array<int, 2>{2, 9}));
  EXPECT_EQ(m.position_step.count(), 6);
  for (int t = 1; t <= 9; ++t) {
    EXPECT_EQ(m.tool_mechanical_connection(t), 2);
    EXPECT_EQ(m.tool_surface_node_counts(t), 0);
    EXPECT_EQ(m.tool_surface_facet_counts(t), 0);
  }
  // Of the eight layer settings, only the last gets a nonzero default.
  const float layer[8] = {0, 0, 0, 0, 0, 0, 0, 0.05f};
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(m.layer_settings(k, 1), layer[k - 1]);
}

TEST(ModelMesh, InitTwiceGivesTheSameStateAndLeavesOtherCaseValues) {
  // The reference state, from an init with arbitrary case arguments, is compared field by field
  // with a model that was loaded and then initialised again.
  ModelMesh fresh;
  std::int32_t a = 5, b = 5;
  init_model_mesh(fresh, a, b);

  ModelMesh m;
  std::int32_t case_2_2 = 100, case_6_2 = 5;
  init_model_mesh(m, case_2_2, case_6_2);
  load_some_model(m);
  m.boundary_faces.face_count = 3;
  m.boundary_faces.faces.create(4, 6, 11);
  case_2_2 = 17;
  case_6_2 = 5;
  init_model_mesh(m, case_2_2, case_6_2);

  // The boundary face cache is not touched, only marked stale.
  EXPECT_EQ(m.boundary_faces.face_count, 3);
  EXPECT_EQ(m.boundary_faces.faces.extent(2), 6);
  EXPECT_EQ(m.boundary_faces_valid, 0);
  m.boundary_faces = fresh.boundary_faces;

  EXPECT_EQ(case_2_2, 100);
  EXPECT_EQ(case_6_2, 1);
  EXPECT_EQ(m.NodeCoordinates, fresh.NodeCoordinates);
  EXPECT_EQ(m.ElementConnectivity, fresh.ElementConnectivity);
  EXPECT_EQ(m.ElementObjectIds, fresh.ElementObjectIds);
  EXPECT_EQ(m.NodeKindPairs, fresh.NodeKindPairs);
  EXPECT_EQ(m.surface_node_list, fresh.surface_node_list);
  EXPECT_EQ(m.node_symmetry_codes, fresh.node_symmetry_codes);
  EXPECT_EQ(m.ObjectBoxes, fresh.ObjectBoxes);
  EXPECT_EQ(m.ObjectCentroids, fresh.ObjectCentroids);
  EXPECT_EQ(m.layer_settings, fresh.layer_settings);
  EXPECT_EQ(m.tool_surface_nodes, fresh.tool_surface_nodes);
  EXPECT_EQ(m.tool_surface_facets, fresh.tool_surface_facets);
  EXPECT_EQ(m.tool_surface_node_counts, fresh.tool_surface_node_counts);
  EXPECT_EQ(m.tool_surface_facet_counts, fresh.tool_surface_facet_counts);
  EXPECT_EQ(m.tool_mechanical_connection, fresh.tool_mechanical_connection);
  EXPECT_EQ(m.tool_widths, fresh.tool_widths);
  EXPECT_EQ(m.position_step, fresh.position_step);
  EXPECT_EQ(m.max_tool_surface_nodes, 4);
  EXPECT_EQ(m.max_tool_surface_facets, 2);
  EXPECT_EQ(m.header_2_1, fresh.header_2_1);
  EXPECT_EQ(m.header_3_5, 293.0f);
  EXPECT_EQ(m.header_5_4, 1);
  EXPECT_EQ(m.symmetry_coded_node_count, 0);
  EXPECT_EQ(m.active_object, 1);
  EXPECT_EQ(m.active_tool, 0);
  EXPECT_EQ(m.nugget_transparency, 1);
  EXPECT_EQ(m.highlight_partner, 0);
  EXPECT_EQ(m.tool_add_direction, 1);
}

TEST(Hexahedron, FacesAndDiagonalsAgree) {
  // Face 1 of element (1..8) is (1, 4, 3, 2), face 6 is (4, 1, 5, 8).
  EXPECT_EQ(hex_face_nodes[0], (std::array<int, 4>{1, 4, 3, 2}));
  EXPECT_EQ(hex_face_nodes[5], (std::array<int, 4>{4, 1, 5, 8}));
  EXPECT_EQ(hex_face_node(6, 2), 1);

  // Every face holds the two of the twelve diagonals that join its positions 1-3 and 2-4, and
  // each face lies in the local plane its nodes share.
  std::set<std::pair<int, int>> diagonals;
  // Stores each diagonal as (smaller, larger) so its direction does not matter; 12 distinct pairs
  // means two per face with no repeats.
  for (const auto& d : hex_face_diagonals) diagonals.insert({std::min(d[0], d[1]), std::max(d[0], d[1])});
  EXPECT_EQ(diagonals.size(), 12u);
  std::set<std::pair<int, int>> from_faces;
  for (int f = 1; f <= 6; ++f) {
    for (int p = 1; p <= 2; ++p) {
      // Positions 1-3 and 2-4 are the opposite corners of the quadrilateral, so these give the
      // face's two diagonals.
      const int a = hex_face_node(f, p), b = hex_face_node(f, p + 2);
      from_faces.insert({std::min(a, b), std::max(a, b)});
    }
    int shared_axes = 0;
    for (int axis = 0; axis < 3; ++axis) {
      bool same = true;
      // A face lies in a plane of the element only if its four nodes share exactly one local
      // coordinate; two shared coordinates would be an edge, and none a diagonal plane.
      for (int p = 2; p <= 4; ++p)
        same = same && hex_node_local[hex_face_node(f, p) - 1][axis] == hex_node_local[hex_face_node(f, 1) - 1][axis];
      shared_axes += same;
    }
    EXPECT_EQ(shared_axes, 1) << "face " << f;
  }
  EXPECT_EQ(from_faces, diagonals);
}

TEST(Hexahedron, FaceNormalsPointOutward) {
  for (int f = 1; f <= 6; ++f) {
    auto at = [&](int p) { return hex_node_local[hex_face_node(f, p) - 1]; };
    const auto a = at(1), b = at(2), c = at(4);
    const int u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const int v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // n = (b - a) x (d - a), with b and d at face positions 2 and 4, points outward when the
    // positions go anticlockwise as seen from outside.
    const int n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The outward normal has the sign of the face's fixed local coordinate.
    int centre_dot = 0;
    // a + at(3) is twice the midpoint of diagonal 1-3, that is, twice the face centre measured
    // from the local origin.
    for (int k = 0; k < 3; ++k) centre_dot += n[k] * (a[k] + at(3)[k]);
    EXPECT_GT(centre_dot, 0) << "face " << f;
  }
}
