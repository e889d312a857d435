// The preview scene: capacities, both facet orders and colours, every bounding volume of the size
// table with its geometry checks, the world transform, and the two refinement markers.
#include <gtest/gtest.h>

#include <cmath>

#include "core/object_colours.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "remesh/surface_preview.hpp"

namespace {

using remesh::PreviewInput;
using remesh::SurfaceExtent;

// Four triangles over four vertices with the given object numbers.
formats::tri_surface::Surface small_surface(std::array<int, 4> objects) {
  formats::tri_surface::Surface s;
  s.vertices.create({3, 4}, 0.0);
  const double v[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 1; k <= 4; ++k)
    for (int a = 1; a <= 3; ++a) s.vertices(a, k) = v[k - 1][a - 1];
  const int t[4][3] = {{1, 2, 3}, {1, 2, 4}, {2, 3, 4}, {1, 3, 4}};
  s.triangles.create({3, 4}, 0);
  s.objects.create({4}, 1);
  for (int k = 1; k <= 4; ++k) {
    for (int j = 1; j <= 3; ++j) s.triangles(j, k) = t[k - 1][j - 1];
    s.objects(k) = objects[std::size_t(k - 1)];
  }
  return s;
}

TEST(PreviewVolume, SizesOfEveryKindAndSymmetry) {
  const SurfaceExtent e{-1, 1, -1, 1, 0, 2, 5, 10};
  struct Case {
    int kind, yz, zx, V, F;
  };
  const Case cases[] = {
      {0, 0, 0, 8, 6},   {0, 1, 1, 8, 6},   {2, 0, 0, 160, 160}, {2, 0, 1, 84, 82}, {2, 1, 0, 84, 82},
      {2, 1, 1, 44, 42}, {5, 0, 0, 80, 42}, {5, 0, 1, 42, 23},   {5, 1, 0, 42, 23}, {5, 1, 1, 24, 14},
      {1, 0, 0, 0, 0},   {2, 2, 0, 0, 0},   {5, 0, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " flags " + std::to_string(c.yz) + std::to_string(c.zx));
    const remesh::Polygons p = remesh::bounding_volume_shape(c.kind, c.yz, c.zx, e);
    EXPECT_EQ(p.vertex_count(), c.V);
    EXPECT_EQ(p.polygon_count(), c.F);
    for (int v : p.corners) {
      EXPECT_GE(v, 1);
      EXPECT_LE(v, c.V);
    }
  }
}

TEST(PreviewVolume, GeometryOfTheRoundVolumes) {
  const SurfaceExtent e{0, 0, 0, 0, 0, 3, 5, 10};
  // Full tube: vertex 5 is the inner radius at 9 degrees.
  remesh::Polygons tube = remesh::bounding_volume_shape(remesh::box_tube, 0, 0, e);
  EXPECT_NEAR(tube.x[4], 4.938f, 5e-4f);
  EXPECT_NEAR(tube.y[4], 0.782f, 5e-4f);
  EXPECT_EQ(tube.z[4], 0.0f);
  // Its last segment closes onto the first: bottom face of segment 40 is (157, 158, 2, 1).
  const int last = tube.polygon_count() - 3;
  EXPECT_EQ(std::vector<int>(tube.corners.begin() + tube.start[last - 1], tube.corners.begin() + tube.start[last]),
            (std::vector<int>{157, 158, 2, 1}));
  // Half tube about the yz-plane starts at -90 degrees: its first segment lies at x = 0.
  tube = remesh::bounding_volume_shape(remesh::box_tube, 1, 0, e);
  for (int v = 0; v < 4; ++v) EXPECT_EQ(tube.x[std::size_t(v)], 0.0f);
  EXPECT_EQ(tube.y[0], -5.0f);
  EXPECT_EQ(tube.y[1], -10.0f);
  // Quarter cylinder: vertices 23 and 24 on the axis; caps run (1, 3, ..., 23) and (24, 22, ..., 2).
  const remesh::Polygons quarter = remesh::bounding_volume_shape(remesh::box_cylinder, 1, 1, e);
  EXPECT_EQ(quarter.x[22], 0.0f);
  EXPECT_EQ(quarter.y[22], 0.0f);
  EXPECT_EQ(quarter.z[22], 0.0f);
  EXPECT_EQ(quarter.x[23], 0.0f);
  EXPECT_EQ(quarter.z[23], 3.0f);
  EXPECT_NEAR(quarter.y[20], 10.0f, 1e-5f);  // segment 11 at 90 degrees
  const int cap = 11;
  std::vector<int> bottom(quarter.corners.begin() + quarter.start[cap - 1],
                          quarter.corners.begin() + quarter.start[cap]);
  EXPECT_EQ(bottom.size(), 12u);
  EXPECT_EQ(bottom.back(), 23);
  std::vector<int> top(quarter.corners.begin() + quarter.start[cap], quarter.corners.begin() + quarter.start[cap + 1]);
  EXPECT_EQ(top.front(), 24);
  EXPECT_EQ(top.back(), 2);
}

class PreviewScene : public ::testing::Test {
 protected:
  void SetUp() override { kit::start_headless(); }
  void TearDown() override { kit::stop(); }
};

TEST_F(PreviewScene, SurfaceBothWaysInObjectColoursAndCapacities) {
  // Object 7 is beyond the count of 2, object 3 is the grey material's number plus nothing: both
  // draw in the kit's undefined-material grey, not in the volume's grey.
  const auto s = small_surface({1, 2, 7, 3});
  PreviewInput in;
  in.surface = &s;
  in.object_count = 2;
  const remesh::SurfacePreview p = remesh::build_surface_preview(in);
  EXPECT_EQ(p.vertex_capacity, 4);
  EXPECT_EQ(p.facet_capacity, 8);
  EXPECT_EQ(p.material_capacity, 3);
  EXPECT_EQ(p.scene_capacity, 8);
  ASSERT_TRUE(remesh::emit_surface_preview(in, p));
  const kit::SceneData& sc = *kit::current_scene();
  ASSERT_EQ(kit::vertex_count(sc), 4);
  ASSERT_EQ(kit::facet_count(sc), 8);
  auto corners = [&](int f) {
    auto c = kit::facet_corners(sc, f);
    return std::vector<int>(c.begin(), c.end());
  };
  EXPECT_EQ(corners(3), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(corners(4), (std::vector<int>{1, 4, 2}));
  std::int32_t b, g, r;
  core::get_object_display_colour(2, b, g, r);
  EXPECT_EQ(kit::material_colour(sc, sc.facet_material[2]), remesh::scene_colour(r, g, b));
  EXPECT_EQ(kit::material_colour(sc, 3), remesh::scene_colour(222, 222, 222));
  EXPECT_EQ(kit::material_colour(sc, sc.facet_material[4]), kit::undefined_material_colour);
  EXPECT_EQ(kit::material_colour(sc, sc.facet_material[6]), kit::undefined_material_colour);
}

TEST_F(PreviewScene, VolumeIntoTheWorldFrame) {
  const auto s = small_surface({1, 1, 1, 1});
  PreviewInput in;
  in.surface = &s;
  in.show_volume = true;
  in.box_type = remesh::box_cylinder;
  in.extent = {0, 0, 0, 0, 0, 3, 0, 10};
  in.centre_x = 100;
  in.centre_z = -5;
  struct Case {
    float rotation_x;
    float y2, z2;  // vertex 2 (segment 1, top) after the move
  };
  for (const Case& c : {Case{0.01f, 0, -2}, Case{90, -3, -5}}) {
    SCOPED_TRACE(c.rotation_x);
    in.rotation_x = c.rotation_x;
    const remesh::SurfacePreview p = remesh::build_surface_preview(in);
    EXPECT_EQ(p.vertex_capacity, 4 + 80);
    EXPECT_EQ(p.facet_capacity, 8 + 42);
    EXPECT_NEAR(p.volume.x[1], 110.0f, 1e-4f);
    EXPECT_NEAR(p.volume.y[1], c.y2, 1e-4f);
    EXPECT_NEAR(p.volume.z[1], c.z2, 1e-4f);
    ASSERT_TRUE(remesh::emit_surface_preview(in, p));
    const kit::SceneData& sc = *kit::current_scene();
    EXPECT_EQ(kit::vertex_count(sc), 84);
    EXPECT_EQ(kit::facet_count(sc), 50);
    EXPECT_EQ(kit::facet_corners(sc, 9)[0], 5);  // volume numbers follow the surface's
    EXPECT_EQ(sc.facet_material.back(), 2);
  }
  // The rectangular box is not shifted by the centre.
  in.box_type = remesh::box_rectangular;
  in.rotation_x = 0;
  in.extent = {-1, 1, -2, 2, 0, 3, 0, 0};
  const remesh::SurfacePreview p = remesh::build_surface_preview(in);
  EXPECT_EQ(p.volume.x[0], -1.0f);
  EXPECT_EQ(p.volume.y[0], 2.0f);
}

TEST_F(PreviewScene, RefinementMarkers) {
  const auto s = small_surface({1, 1, 1, 1});
  PreviewInput in;
  in.surface = &s;
  in.refinement_on = true;
  in.draw_marker = true;
  in.refinement_radius = 2;
  in.refinement_centres = {1, 2, 3, 1, 2, 3};
  // Ball: 114 vertices, poles at the centre -/+ R, 128 facets, the last north triangle (114, 98, 113).
  const remesh::SurfacePreview ball = remesh::build_surface_preview(in);
  ASSERT_EQ(ball.marker, 1);
  EXPECT_EQ(ball.scene_capacity, 8 + 128);
  EXPECT_EQ(ball.marker_shape.vertex_count(), 114);
  EXPECT_EQ(ball.marker_shape.polygon_count(), 128);
  EXPECT_EQ(ball.marker_shape.z[0], 1.0f);
  EXPECT_EQ(ball.marker_shape.z[113], 5.0f);
  EXPECT_EQ(std::vector<int>(ball.marker_shape.corners.end() - 3, ball.marker_shape.corners.end()),
            (std::vector<int>{114, 98, 113}));
  EXPECT_EQ(std::vector<int>(ball.marker_shape.corners.begin() + 45, ball.marker_shape.corners.begin() + 48),
            (std::vector<int>{1, 17, 2}));
  // Capacity without drawing (action 9): counted all the same.
  in.draw_marker = false;
  EXPECT_EQ(remesh::build_surface_preview(in).facet_capacity, 8 + 128);
  EXPECT_EQ(remesh::build_surface_preview(in).marker, 0);
  in.draw_marker = true;

  // Cylinder: straight up, tilted 0.4 degrees (drawn vertical, height L), tilted 30 degrees, straight
  // down (turned over about x).
  in.refinement_shape = 2;
  struct Case {
    const char* name;
    std::array<float, 3> c2;
    bool tilted;
    std::array<float, 3> axis;  // drawn direction from the bottom to the top
  };
  const float L = 5, d04 = L * std::sin(0.4f * 3.1415925f / 180), d30 = L * 0.5f;
  const Case cases[] = {
      {"straight up", {1, 2, 3 + L}, false, {0, 0, 1}},
      {"0.4 degrees", {1 + d04, 2, 3 + L * std::cos(0.4f * 3.1415925f / 180)}, false, {0, 0, 1}},
      {"30 degrees", {1 + d30, 2, 3 + L * std::sqrt(3.0f) / 2}, true, {0.5f, 0, std::sqrt(3.0f) / 2}},
      {"straight down", {1, 2, 3 - L}, true, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    in.refinement_centres = {1, 2, 3, c.c2[0], c.c2[1], c.c2[2]};
    const remesh::SurfacePreview p = remesh::build_surface_preview(in);
    ASSERT_EQ(p.marker, 2);
    EXPECT_EQ(p.tilted, c.tilted);
    EXPECT_EQ(p.vertex_capacity, 4 + 80);
    EXPECT_EQ(p.marker_shape.polygon_count(), 42);
    EXPECT_NEAR(p.marker_shape.z[1], L, 1e-5f);
    const kit::Mat4 before = kit::get_transform();
    ASSERT_TRUE(remesh::emit_surface_preview(in, p));
    EXPECT_EQ(kit::get_transform(), before);  // the transformation is as it was
    const kit::SceneData& sc = *kit::current_scene();
    ASSERT_EQ(kit::vertex_count(sc), 84);
    // Marker vertices 1 and 2: one rim point at the bottom and the top.
    const kit::Vec3 bottom_axis_side = kit::vertex_at(sc, 5), top = kit::vertex_at(sc, 6);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR((top[a] - bottom_axis_side[a]) / L, c.axis[a], 1e-5f) << a;
  }
  // A shape other than 1 or 2 with refinement on opens no scene.
  in.refinement_shape = 3;
  EXPECT_FALSE(remesh::build_surface_preview(in).opened);
}

}  // namespace
