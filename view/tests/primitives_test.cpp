// Sphere markers and connection cylinders as the kit's scene receives them.
#include "view/primitives.hpp"

#include <vector>

#include "core/view_state.hpp"
#include "view_fixture.hpp"

namespace {

class Primitives : public ViewKit {
 protected:
  void SetUp() override {
    ViewKit::SetUp();
    kit::open_scene(0, 0, 0);
  }
  static const kit::SceneData& scene() { return *kit::current_scene(); }
  static std::vector<int> corners(int facet) {
    const auto c = kit::facet_corners(scene(), facet);
    return {c.begin(), c.end()};
  }
};

// The profile runs from the bottom pole through the equator to the top pole; an odd segment count
// keeps the profile of the even count below it. The ring vertices at angle 0 show the profile.
TEST_F(Primitives, SphereProfilesAndSegments) {
  struct Case {
    int n, vertices, facets;
  };
  const float h = 0.70710677f;
  const std::array<std::array<float, 2>, 5> profile{{{0, -1}, {h, -h}, {1, 0}, {h, h}, {0, 1}}};
  for (const Case& k : std::vector<Case>{{8, 26, 32}, {9, 29, 36}}) {
    kit::open_scene(0, 0, 0);
    view::draw_sphere_marker(2.0f, k.n);
    EXPECT_EQ(kit::vertex_count(scene()), k.vertices) << k.n;
    EXPECT_EQ(kit::facet_count(scene()), k.facets) << k.n;
    // Pole, then one ring of n vertices per inner profile point, then the other pole.
    expect_near3(kit::vertex_at(scene(), 1), {0, 0, -2.0f}, 2e-6f);
    for (int i = 1; i <= 3; ++i) {
      const auto p = profile[static_cast<std::size_t>(i)];
      expect_near3(kit::vertex_at(scene(), 2 + (i - 1) * k.n), {2 * p[0], 0, 2 * p[1]}, 2e-6f);
    }
    expect_near3(kit::vertex_at(scene(), k.vertices), {0, 0, 2.0f}, 2e-6f);
  }
  kit::open_scene(0, 0, 0);
  for (int n : {0, 1}) view::draw_sphere_marker(1.0f, n);
  EXPECT_EQ(kit::vertex_count(scene()), 0);
}

// Axis (0, 0, -2), centre (0, 0, 5), diameter 6, height 4: turned upwards, not tilted, from z = 3 to
// z = 7 with radius 3; facets numbered on from the caller's vertices, in both orders.
TEST_F(Primitives, CylinderVerticesAndFacetsInBothOrders) {
  const float pre[1] = {9};
  kit::add_vertices(pre, pre, pre);
  kit::add_vertices(pre, pre, pre);
  const kit::Mat4 before = kit::get_transform();
  const int v = 2;
  for (bool reversed : {false, true}) {
    kit::open_scene(0, 0, 0);
    kit::add_vertices(pre, pre, pre);
    kit::add_vertices(pre, pre, pre);
    int count = v;
    view::add_connection_cylinder({0, 0, -2, 0, 0, 5, 6, 4, 1500}, count, reversed);
    EXPECT_EQ(count, v + 80);
    EXPECT_EQ(kit::vertex_count(scene()), v + 80);
    EXPECT_EQ(kit::facet_count(scene()), 42);
    EXPECT_EQ(kit::get_transform(), before);
    expect_near3(kit::vertex_at(scene(), v + 1), {3, 0, 3});
    expect_near3(kit::vertex_at(scene(), v + 2), {3, 0, 7});
    expect_near3(kit::vertex_at(scene(), v + 21), {0, 3, 3}, 2e-6f);  // k = 10: 90 degrees
    expect_near3(kit::vertex_at(scene(), v + 80),
                 {3 * std::cos(351 * 3.1415925f / 180), 3 * std::sin(351 * 3.1415925f / 180), 7});
    using C = std::vector<int>;
    if (!reversed) {
      EXPECT_EQ(corners(1), (C{v + 1, v + 3, v + 4, v + 2}));
      EXPECT_EQ(corners(39), (C{v + 77, v + 79, v + 80, v + 78}));
      EXPECT_EQ(corners(40), (C{v + 79, v + 1, v + 2, v + 80}));
    } else {
      EXPECT_EQ(corners(1), (C{v + 1, v + 2, v + 4, v + 3}));
      EXPECT_EQ(corners(40), (C{v + 79, v + 80, v + 2, v + 1}));
    }
    const C bottom = corners(41), top = corners(42);
    ASSERT_EQ(bottom.size(), 40u);
    ASSERT_EQ(top.size(), 40u);
    EXPECT_EQ(bottom.front(), v + (reversed ? 1 : 79));
    EXPECT_EQ(bottom.back(), v + (reversed ? 79 : 1));
    EXPECT_EQ(top.front(), v + (reversed ? 80 : 2));
    EXPECT_EQ(top.back(), v + (reversed ? 2 : 80));
  }
}

// The cylinder stands on its base point along its axis; small tilts (0.5 degrees or less) and axes too
// short to have a direction are drawn along z.
TEST_F(Primitives, CylinderPlacementAlongTheAxis) {
  struct Case {
    std::array<float, 3> axis;
    std::array<float, 3> top_dir;  // where vertex 2 lies from vertex 1: height along this
    std::array<float, 3> first;    // vertex 1
  };
  const float s = std::sin(0.4f * 3.1415925f / 180), c4 = std::cos(0.4f * 3.1415925f / 180);
  const std::vector<Case> cases{
      {{1, 0, 0}, {1, 0, 0}, {-2, 0, -3}},               // turned onto x: radius direction becomes -z
      {{0, 3, 0}, {0, 1, 0}, {3, -2, 0}},                // onto y: x stays
      {{0.0005f, 0, 0.0005f}, {0, 0, 1}, {3, 0, -2}},    // no direction: along z
      {{s, 0, c4}, {0, 0, 1}, {3 - 2 * s, 0, -2 * c4}},  // 0.4 degrees: not turned, base follows the axis
  };
  for (const Case& k : cases) {
    kit::open_scene(0, 0, 0);
    int count = 0;
    view::add_connection_cylinder({k.axis[0], k.axis[1], k.axis[2], 0, 0, 0, 6, 4, 0}, count, false);
    const auto p1 = kit::vertex_at(scene(), 1), p2 = kit::vertex_at(scene(), 2);
    expect_near3(p1, k.first, 1e-5f);
    expect_near3({p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]}, {4 * k.top_dir[0], 4 * k.top_dir[1], 4 * k.top_dir[2]},
                 1e-5f);
    // Turning back undoes the turn up to rounding.
    const kit::Mat4 t = kit::get_transform(), id = core::identity_matrix();
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(t[i], id[i], 1e-6f) << i;
  }
}

}  // namespace
