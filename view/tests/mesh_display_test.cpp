// The result mesh scene on the headless kit: the vertex list with deformation and mirrored blocks, the
// faces in every block, the materials of objects, coded faces and tools, hiding, the markers, the scene
// sizes, and the cut's vertices numbered on from the base vertices.
#include "view/mesh_display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/object_colours.hpp"
#include "kit/scene.hpp"
#include "result_block.hpp"
#include "view_fixture.hpp"

namespace {

using Ints = std::vector<int>;

class MeshDisplay : public ViewKit {
 protected:
  // Builds the scene as a caller does: open with the helper's sizes, then build.
  std::shared_ptr<const kit::SceneData> build(const core::ResultStepFields& r, const core::DisplayOptions& d,
                                              int pick1 = 0, int pick2 = 0) {
    view::open_mesh_display_scene(view::mesh_display_scene_size(r, d), capacity);
    view::build_model_mesh_display(r, d, pick1, pick2);
    return kit::current_scene();
  }
  static Ints corners(const kit::SceneData& s, int f) {
    const auto c = kit::facet_corners(s, f);
    return Ints(c.begin(), c.end());
  }
  // Facets drawn in material m.
  static int facets_in(const kit::SceneData& s, int m) {
    return int(std::count(s.facet_material.begin(), s.facet_material.end(), m));
  }
  int capacity = -1;
};

int nb(const core::ResultStepFields& r) { return r.node_count + r.tool_count * r.tool_point_capacity; }

TEST_F(MeshDisplay, DeformationScalesNodesAndToolPoints) {
  const auto r = result_block::make({});  // 36 nodes; step z = reference z + 0.25 z; tools 0.5 below
  struct Case {
    float scale;
    float node_z, tool_z;  // node at height 2 and the first tool's first point (z 2.5 in the step)
  };
  for (const Case& c : {Case{1, 2.0f, 2.5f}, Case{0, 1.5f, 2.0f}, Case{2, 2.5f, 3.0f}}) {
    core::DisplayOptions d;
    d.deformation_scale = c.scale;
    const auto s = build(r, d);
    const int top = result_block::node_number({}, 0, 0, 2);
    EXPECT_FLOAT_EQ(s->z[top - 1], c.node_z) << c.scale;
    EXPECT_FLOAT_EQ(s->z[r.node_count], c.tool_z) << c.scale;
    // Tool 1 uses 9 of its 10 slots: the tenth stays at the origin; tool 2 starts right after tool 1.
    EXPECT_EQ(s->z[r.node_count + 9], -1.0f + (c.scale - 1) * 0.5f) << "tool 2's first point follows";
    EXPECT_EQ(s->x[nb(r) - 1], 0.0f);
    EXPECT_EQ(s->z[nb(r) - 1], 0.0f);
  }
}

TEST_F(MeshDisplay, MirroredBlocksAndTheirCornerOrder) {
  const auto r = result_block::make({});
  const int B = nb(r);
  const Ints face{r.boundary_faces(1, 1), r.boundary_faces(2, 1), r.boundary_faces(3, 1), r.boundary_faces(4, 1)};
  const Ints reversed{face[0], face[3], face[2], face[1]};
  struct Case {
    bool xy, yz, zx;
    // (block, reversed) in drawing order, and the sign (x, y, z) of each block's copy of node 2.
    std::vector<std::pair<int, bool>> blocks;
    std::vector<std::array<int, 3>> signs;
  };
  const std::vector<Case> cases = {
      {false, false, false, {{0, false}}, {{1, 1, 1}}},
      {true, false, false, {{0, false}, {1, true}}, {{1, 1, 1}, {1, 1, -1}}},
      {false, true, false, {{0, false}, {1, true}}, {{1, 1, 1}, {-1, 1, 1}}},
      {false, false, true, {{0, false}, {1, true}}, {{1, 1, 1}, {1, -1, 1}}},
      {true,
       false,
       true,
       {{0, false}, {1, true}, {2, true}, {3, false}},
       {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}}},
      {true,
       true,
       true,
       {{0, false}, {1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, false}, {7, true}},
       {{1, 1, 1}, {1, 1, -1}, {-1, 1, 1}, {-1, 1, -1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {-1, -1, -1}}},
  };
  // Node 2 sits at (1, 0, 0) in the block; lift it off the mirror planes for the signs.
  auto moved = r;
  for (int c = 1; c <= 3; ++c) moved.node_coords(c, 2) = moved.reference_coords(c, 2) = 0.5f + c;
  for (const Case& c : cases) {
    core::DisplayOptions d;
    d.mirror_xy = c.xy, d.mirror_yz = c.yz, d.mirror_zx = c.zx;
    const auto s = build(moved, d);
    const int k = int(c.blocks.size());
    ASSERT_EQ(kit::vertex_count(*s), k * B + 0) << "one vertex list, no markers";
    for (int i = 0; i < k; ++i) {
      const auto [block, rev] = c.blocks[i];
      Ints want = rev ? reversed : face;
      for (int& v : want) v += block * B;
      EXPECT_EQ(corners(*s, 1 + i), want) << "block " << block;
      const kit::Vec3 p = kit::vertex_at(*s, block * B + 2);
      for (int a = 0; a < 3; ++a) EXPECT_EQ(p[a], c.signs[i][a] * (1.5f + a)) << "block " << block << " axis " << a;
    }
    // Every face and every tool triangle once per block.
    EXPECT_EQ(kit::facet_count(*s), k * (r.boundary_face_count + 2 * 8));
    // Tool triangles: (1, 3, 2) in the blocks of odd reflection count.
    const int first_tool_facet = k * r.boundary_face_count + 1;
    const int base = r.node_count;
    const Ints tri{base + r.tool_facets(1, 1, 1), base + r.tool_facets(1, 1, 2), base + r.tool_facets(1, 1, 3)};
    for (int i = 0; i < k; ++i) {
      const auto [block, rev] = c.blocks[i];
      Ints want = rev ? Ints{tri[0], tri[2], tri[1]} : tri;
      for (int& v : want) v += block * B;
      EXPECT_EQ(corners(*s, first_tool_facet + i), want) << "tool facet in block " << block;
    }
  }
}

TEST_F(MeshDisplay, FaceMaterialsByNodeKindAndCode) {
  auto r = result_block::make({});  // B = 2 objects, T = 2 tools: coded materials 5 and 7
  const Ints face{r.boundary_faces(1, 1), r.boundary_faces(2, 1), r.boundary_faces(3, 1), r.boundary_faces(4, 1)};
  const int object = r.element_object(r.face_owner(1));
  struct Case {
    Ints kinds, codes;
    int material;
  };
  const std::vector<Case> cases = {{{1, 1, 1, 1}, {2, 2, 2, 2}, 5},       // kind 1 wins over equal codes
                                   {{0, 0, 0, 0}, {2, 2, 2, 2}, 7},       // equal codes of 1 or more
                                   {{1, 1, 1, 0}, {1, 1, 1, 1}, 7},       //
                                   {{0, 0, 0, 0}, {2, 2, 2, 0}, object},  // a code 0
                                   {{0, 0, 0, 0}, {1, 1, 2, 2}, object},  // unequal codes
                                   {{1, 1, 1, 0}, {0, 0, 0, 0}, object}};
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) {
      r.node_kinds(1, face[i]) = c.kinds[i];
      r.node_code(face[i]) = c.codes[i];
    }
    const auto s = build(r, {});
    EXPECT_EQ(s->facet_material[0], c.material) << "kinds " << c.kinds[3] << " codes " << c.codes[2] << c.codes[3];
    EXPECT_EQ(kit::material_colour(*s, 5), kit::rgb(150, 255, 255));
    EXPECT_EQ(kit::material_colour(*s, 7), kit::rgb(120, 200, 120));
    for (int b = 1; b <= 2; ++b) {
      std::int32_t bl, g, rd;
      core::get_object_display_colour(b, bl, g, rd);
      EXPECT_EQ(kit::material_colour(*s, b), kit::rgb(rd, g, bl));
    }
  }
}

TEST_F(MeshDisplay, ToolGreysHidingAndTheirOffsets) {
  result_block::Spec spec;
  spec.tools = 6;
  auto r = result_block::make(spec);
  core::DisplayOptions d;
  d.visible_objects = core::OneBased<int, 1>(2);
  d.visible_objects(1) = 1;  // object 2 hidden
  d.visible_tools = core::OneBased<int, 1>(6);
  d.visible_tools.fill(1);
  d.visible_tools(2) = 0;
  const auto s = build(r, d);
  const int B = 2;
  const int greys[] = {224, 160, 128, 192, 255, 255};
  for (int t = 1; t <= 6; ++t) {
    if (t == 2) {
      EXPECT_EQ(facets_in(*s, B + t), 0);
      continue;
    }
    EXPECT_EQ(kit::material_colour(*s, B + t), kit::rgb(greys[t - 1], greys[t - 1], greys[t - 1])) << t;
    EXPECT_EQ(facets_in(*s, B + t), 8) << t;
    EXPECT_TRUE(kit::material_shows_both_sides(*s, B + t)) << t;  // an open plate, seen from either side
  }
  for (int m = 1; m <= B; ++m) EXPECT_FALSE(kit::material_shows_both_sides(*s, m)) << m;
  // Tool 3's points still start after tool 2's nine.
  int first3 = 0;
  for (int f = 1; f <= kit::facet_count(*s) && !first3; ++f)
    if (s->facet_material[f - 1] == B + 3) first3 = f;
  EXPECT_EQ(corners(*s, first3)[0], r.node_count + 18 + r.tool_facets(3, 1, 1));
  // Only object 1's faces remain.
  int faces1 = 0;
  for (int f = 1; f <= r.boundary_face_count; ++f) faces1 += r.element_object(r.face_owner(f)) == 1;
  EXPECT_EQ(facets_in(*s, 1), faces1);
  EXPECT_EQ(facets_in(*s, 2), 0);
}

TEST_F(MeshDisplay, PickedAndContactMarkers) {
  auto r = result_block::make({});
  r.contact_point_count = 2;
  r.contact_nodes = core::OneBased<std::int32_t, 1>(2);
  r.contact_nodes(1) = 5, r.contact_nodes(2) = 36;
  const int marker = 2 + 2 + 2;  // B + T + 2
  struct Case {
    bool contacts;
    int pick1, pick2, spheres;
  };
  for (const Case& c : {Case{false, 1, 0, 1}, Case{false, 0, 0, 0}, Case{false, 0, 7, 0}, Case{false, 3, 7, 2},
                        Case{false, 99, 0, 0}, Case{true, 0, 0, 2}, Case{true, 3, 7, 4}}) {
    core::DisplayOptions d;
    d.contact_points_shown = c.contacts;
    d.contact_point_radius = 0.1f;
    const auto s = build(r, d, c.pick1, c.pick2);
    EXPECT_EQ(facets_in(*s, marker), 32 * c.spheres) << c.pick1 << " " << c.pick2;
    EXPECT_EQ(kit::vertex_count(*s), nb(r) + 26 * c.spheres);
    if (c.spheres > 0) {
      EXPECT_EQ(kit::material_colour(*s, marker), kit::rgb(255, 0, 185));
    }
    // The kit's origin is back where it was.
    EXPECT_EQ(kit::get_transform(), core::identity_matrix());
  }
  // A marker is centred on its node's displayed position: the mean of the sphere's vertices.
  core::DisplayOptions d;
  const auto s = build(r, d, 7, 0);
  kit::Vec3 mean{0, 0, 0};
  for (int v = nb(r) + 1; v <= kit::vertex_count(*s); ++v)
    for (int a = 0; a < 3; ++a) mean[a] += kit::vertex_at(*s, v)[a] / 26.0f;
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(mean[a], kit::vertex_at(*s, 7)[a], 1e-5f);

  // Contact points shown with none: the material only.
  r.contact_point_count = 0;
  d.contact_points_shown = true;
  const auto none = build(r, d);
  EXPECT_EQ(facets_in(*none, marker), 0);
  EXPECT_EQ(kit::material_colour(*none, marker), kit::rgb(255, 0, 185));
}

TEST_F(MeshDisplay, SceneSizesIn64Bits) {
  core::ResultStepFields r;
  r.node_count = 100, r.element_count = 50, r.object_count = 3, r.tool_count = 2;
  r.tool_point_capacity = 7, r.tool_facet_capacity = 11, r.contact_point_count = 4;
  core::DisplayOptions d;
  auto size = view::mesh_display_scene_size(r, d);
  EXPECT_EQ(size.vertices, 2 * 7 + 100 + 26 * 4 + 130);
  EXPECT_EQ(size.facets, 2 * 11 + 6 * 50 + 32 * 4 + 160);
  EXPECT_EQ(size.materials, 3 + 2 + 3);
  d.cut_plane_on = true;
  d.mirror_xy = d.mirror_zx = true;
  size = view::mesh_display_scene_size(r, d);
  EXPECT_EQ(size.facets, 8 * (2 * 11 + 6 * 50) + 32 * 4 + 160);
  // A million elements with all the copies passes 32 bits; the capacity word holds at its largest.
  r.element_count = 400'000'000;
  size = view::mesh_display_scene_size(r, d);
  EXPECT_EQ(size.facets, 8 * (22 + 6 * std::int64_t{400'000'000}) + 128 + 160);
  EXPECT_EQ(view::mesh_scene_capacity(size), 2147483647);
  int cap = 0;
  view::open_mesh_display_scene(view::mesh_display_scene_size(r, {}), cap);
  EXPECT_EQ(cap, 2147483647);
}

TEST_F(MeshDisplay, CutVerticesFollowTheBaseVerticesThroughFacesAndSections) {
  // One unit cube, one boundary face (the top), the plane cutting off the corner of node 7.
  result_block::Spec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.objects = 1;
  spec.tools = 0;
  spec.lift = 0;
  auto r = result_block::make(spec);
  r.boundary_face_count = 1;
  const int top[4] = {5, 6, 7, 8};
  for (int c = 1; c <= 4; ++c) r.boundary_faces(c, 1) = r.connectivity(top[c - 1], 1);
  r.face_owner(1) = 1;
  core::DisplayOptions d;
  d.cut_plane_on = true;
  d.cut_plane = core::OneBased<float, 2>(3, 3);
  const float pts[3][3] = {{1, 1, 0.75f}, {1, 0.25f, 1.5f}, {0.25f, 1, 1.5f}};  // x + y + z = 2.75, flipped
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 3; ++c) d.cut_plane(c + 1, p + 1) = pts[p][c];
  // This order gives the normal -(1, 1, 1): the corner of node 1 would go. Swap to remove node 7's.
  std::swap(d.cut_plane(1, 2), d.cut_plane(1, 3));
  std::swap(d.cut_plane(2, 2), d.cut_plane(2, 3));
  std::swap(d.cut_plane(3, 2), d.cut_plane(3, 3));
  const auto s = build(r, d);
  const int Nb = 8;
  ASSERT_EQ(kit::facet_count(*s), 2);
  EXPECT_EQ(corners(*s, 1), (Ints{Nb + 1, Nb + 2, r.connectivity(8, 1), r.connectivity(5, 1), r.connectivity(6, 1)}));
  EXPECT_EQ(s->facet_material[0], 1);
  // The triangle section: its first point is vertex Nb + 3, facing the removed side.
  const Ints section = corners(*s, 2);
  ASSERT_EQ(section.size(), 3u);
  EXPECT_EQ(section[0], Nb + 3);
  const kit::Vec3 n = kit::facet_normal(*s, 2);
  EXPECT_GT(n[0] + n[1] + n[2], 0.0f);
  EXPECT_EQ(kit::vertex_count(*s), Nb + 5);

  // Collinear plane points: drawn as if the cut were off.
  for (int c = 1; c <= 3; ++c) d.cut_plane(c, 3) = 2 * d.cut_plane(c, 2) - d.cut_plane(c, 1);
  const auto off = build(r, d);
  EXPECT_EQ(kit::facet_count(*off), 1);
  EXPECT_EQ(corners(*off, 1).size(), 4u);
  EXPECT_EQ(kit::vertex_count(*off), Nb);
}

TEST_F(MeshDisplay, DamagedStepDrawsWhatItHoldsWithoutFault) {
  auto r = result_block::make({});
  r.boundary_faces(2, 3) = 9999;  // a face naming no node
  r.face_owner(4) = 0;            // a face without owner
  r.connectivity(3, 5) = -4;      // an element naming no node
  r.element_object(6) = 40;       // an object beyond the count: its own material, shown
  r.tool_facet_count(1) = 50;     // more than the table holds
  r.node_count += 5;              // counts beyond the arrays
  core::DisplayOptions d;
  d.cut_plane_on = true;
  d.cut_plane = core::OneBased<float, 2>(3, 3);
  const float pts[3][3] = {{1.5f, 0, 0}, {1.5f, 1, 0}, {1.5f, 0, 1}};
  for (int p = 0; p < 3; ++p)
    for (int c = 0; c < 3; ++c) d.cut_plane(c + 1, p + 1) = pts[p][c];
  const auto s = build(r, d, 200, 0);
  EXPECT_GT(kit::facet_count(*s), 0);
  EXPECT_EQ(s->dropped_facets, 0);
}

}  // namespace

namespace {

TEST_F(MeshDisplay, AStepWithoutKindsCodesOrReferenceIsShownAsItStands) {
  auto r = result_block::make({});
  const int faces = r.boundary_face_count;
  r.node_kinds.release();
  r.node_code.release();
  r.reference_coords.release();
  core::DisplayOptions d;
  d.deformation_scale = 3.0f;
  const auto s = build(r, d);
  EXPECT_EQ(facets_in(*s, 1) + facets_in(*s, 2), faces);
  EXPECT_EQ(s->z[result_block::node_number({}, 0, 0, 2) - 1], 2.0f);
}

}  // namespace
