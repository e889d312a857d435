// The 3D scene model: transformation order, revolve counts and orientation, facets, materials,
// capacities, revisions, the frames targets keep and the reuse of scenes no frame holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/target_backend.hpp"

namespace {

class Scene : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset_pictures();
    kit::TargetHooks h;
    h.size = [](const kit::Target&) { return kit::Size2{400, 200}; };
    kit::set_target_hooks(h);
  }
  void TearDown() override {
    kit::set_target_hooks({});
    kit::reset_pictures();
  }
};

void add_point(float x, float y, float z) {
  const float xs[1] = {x}, ys[1] = {y}, zs[1] = {z};
  kit::add_vertices(xs, ys, zs);
}

void expect_vec(kit::Vec3 v, double x, double y, double z, double tol = 1e-5) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

// The sphere marker's profile: a semicircle from the bottom pole to the top pole, angles added up
// step by step in single precision, as the callers build it.
void sphere_profile(float radius, int n, std::vector<float>& r, std::vector<float>& z) {
  const int m = n / 2;
  const float step = 3.1415925f / m;
  float a = -1.5707963f;
  for (int i = 0; i <= m; ++i) {
    r.push_back(radius * std::cos(a));
    z.push_back(radius * std::sin(a));
    a += step;
  }
}

TEST_F(Scene, TransformPostMultipliesAndRestores) {
  kit::open_scene(10, 0, 0);
  // Translate to a base point, then rotate: the rotation acts first on the added vertex.
  kit::translate(10, 0, 0);
  kit::rotate(90, 0, 0, 1);
  add_point(1, 0, 0);  // rotated to (0, 1, 0), then moved by +10 in x
  kit::rotate(-90, 0, 0, 1);
  kit::translate(-10, 0, 0);
  add_point(1, 2, 3);  // identity again
  const auto s = kit::current_scene();
  ASSERT_EQ(kit::vertex_count(*s), 2);
  expect_vec(kit::vertex_at(*s, 1), 10, 1, 0);
  expect_vec(kit::vertex_at(*s, 2), 1, 2, 3);
  const kit::Mat4 t = kit::get_transform();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-6) << i;
}

TEST_F(Scene, RotationFollowsTheRightHandRuleAndColumnMajorStorage) {
  kit::reset_transform();
  kit::rotate_x(90);  // y -> z
  kit::Mat4 t = kit::get_transform();
  EXPECT_NEAR(t[(2 - 1) * 4 + (3 - 1)], 1.0, 1e-6);   // row 3, column 2
  EXPECT_NEAR(t[(3 - 1) * 4 + (2 - 1)], -1.0, 1e-6);  // row 2, column 3
  kit::reset_transform();
  kit::translate(1, 2, 3);
  t = kit::get_transform();
  EXPECT_EQ(t[12], 1.0f);
  EXPECT_EQ(t[13], 2.0f);
  EXPECT_EQ(t[14], 3.0f);
  // set/get round trip, and a vertex added through a loaded matrix.
  kit::open_scene(1, 0, 0);
  kit::Mat4 m{};
  m[0] = 2;
  m[5] = 2;
  m[10] = 2;
  m[15] = 1;
  m[12] = 5;
  kit::set_transform(m);
  EXPECT_EQ(kit::get_transform(), m);
  add_point(1, 1, 1);
  expect_vec(kit::vertex_at(*kit::current_scene(), 1), 7, 2, 2);
  kit::rotate(45, 0, 0, 0);  // no axis: nothing changes
  EXPECT_EQ(kit::get_transform(), m);
  kit::reset_transform();
}

TEST_F(Scene, SphereMarkerRevolvesInto26VerticesAnd32Facets) {
  kit::reset_transform();
  kit::open_scene(26, 32, 1);
  kit::define_material(1, kit::rgb(255, 0, 185));
  kit::use_material(1);
  for (int n : {8, 9}) {
    kit::open_scene(26, 32, 1);
    std::vector<float> r, z;
    sphere_profile(1.0f, n, r, z);
    ASSERT_EQ(r.size(), 5u);
    kit::revolve(r, z, n);
    const auto s = kit::current_scene();
    EXPECT_EQ(kit::vertex_count(*s), 2 + 3 * n) << n;
    EXPECT_EQ(kit::facet_count(*s), 4 * n) << n;
    EXPECT_EQ(s->dropped_facets, 0);
    // Poles first and last, on the axis; the equator ring at radius 1.
    expect_vec(kit::vertex_at(*s, 1), 0, 0, -1);
    expect_vec(kit::vertex_at(*s, kit::vertex_count(*s)), 0, 0, 1);
    expect_vec(kit::vertex_at(*s, 2 + n), 1, 0, 0);
    // Triangles at the poles, quadrilaterals between the rings; every normal points away from the axis.
    for (int f = 1; f <= kit::facet_count(*s); ++f) {
      const auto c = kit::facet_corners(*s, f);
      const bool at_pole = f <= n || f > 3 * n;
      EXPECT_EQ(c.size(), at_pole ? 3u : 4u) << f;
      double cx = 0, cy = 0, cz = 0;
      for (int v : c) {
        const auto p = kit::vertex_at(*s, v);
        cx += p[0];
        cy += p[1];
        cz += p[2];
      }
      const auto nrm = kit::facet_normal(*s, f);
      EXPECT_GT(nrm[0] * cx + nrm[1] * cy + nrm[2] * cz, 0) << "facet " << f;
    }
  }
}

TEST_F(Scene, RevolvePlacedByTheTransformation) {
  kit::open_scene(0, 0, 0);
  kit::reset_transform();
  kit::translate(0, 0, 5);
  const float r[3] = {0, 2, 0}, z[3] = {-1, 0, 1};
  kit::revolve(r, z, 4);
  kit::reset_transform();
  const auto s = kit::current_scene();
  EXPECT_EQ(kit::vertex_count(*s), 6);
  EXPECT_EQ(kit::facet_count(*s), 8);
  expect_vec(kit::vertex_at(*s, 1), 0, 0, 4);
  expect_vec(kit::vertex_at(*s, 3), 0, 2, 5);  // second vertex of the ring: 90 degrees
}

TEST_F(Scene, FacetsKeepOrderAndBadOnesAreDroppedAndCounted) {
  kit::open_scene(4, 2, 0);
  const float x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0};
  EXPECT_EQ(kit::add_vertices(x, y, z), 1);
  EXPECT_EQ(kit::add_vertices(x, y, z), 5);  // numbering goes on across calls
  const int ccw[4] = {1, 2, 3, 4}, cw[4] = {4, 3, 2, 1}, two[2] = {1, 2}, unknown[3] = {1, 2, 9}, zero[3] = {0, 1, 2};
  kit::add_facet(ccw);
  kit::add_facet(cw);
  kit::add_facet(two);
  kit::add_facet(unknown);
  kit::add_facet(zero);
  const auto s = kit::current_scene();
  EXPECT_EQ(kit::facet_count(*s), 2);
  EXPECT_EQ(s->dropped_facets, 3);
  const auto c = kit::facet_corners(*s, 2);
  EXPECT_EQ(std::vector<int>(c.begin(), c.end()), std::vector<int>({4, 3, 2, 1}));
  expect_vec(kit::facet_normal(*s, 1), 0, 0, 1);
  expect_vec(kit::facet_normal(*s, 2), 0, 0, -1);
  // A 40-corner facet is taken whole.
  std::vector<float> cx, cy, cz;
  std::vector<int> ring;
  for (int k = 0; k < 40; ++k) {
    cx.push_back(std::cos(k * 0.157f));
    cy.push_back(std::sin(k * 0.157f));
    cz.push_back(0);
  }
  const int first = kit::add_vertices(cx, cy, cz);
  for (int k = 0; k < 40; ++k) ring.push_back(first + k);
  kit::add_facet(ring);
  EXPECT_EQ(kit::facet_corners(*kit::current_scene(), 3).size(), 40u);
}

TEST_F(Scene, MaterialsResolvedAtDrawTimeAndCountIsTheHighestDefined) {
  kit::open_scene(3, 2, 2);
  EXPECT_EQ(kit::material_count(), 0);
  const float x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0};
  kit::add_vertices(x, y, z);
  const int tri[3] = {1, 2, 3};
  kit::use_material(3);  // not yet defined
  kit::add_facet(tri);
  kit::use_material(1);
  kit::add_facet(tri);
  auto s = kit::current_scene();
  EXPECT_EQ(s->facet_material, std::vector<int>({3, 1}));
  EXPECT_EQ(kit::material_colour(*s, 3), kit::undefined_material_colour);
  kit::define_material(3, kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::material_colour(*s, 3), kit::rgb(1, 2, 3));
  EXPECT_EQ(kit::material_count(), 3);
  kit::define_material(3, kit::rgb(9, 9, 9));  // redefined
  EXPECT_EQ(kit::material_colour(*s, 3), kit::rgb(9, 9, 9));
  EXPECT_EQ(kit::material_colour(*s, 1), kit::undefined_material_colour);
  kit::define_material(0, 123);  // not a material number: ignored
  EXPECT_EQ(kit::material_count(), 3);
  // A pick marker takes the next number above the count.
  kit::define_material(kit::material_count() + 1, kit::rgb(255, 0, 185));
  EXPECT_EQ(kit::material_count(), 4);
  // Materials seen from both sides: those marked, also before they are defined; numbers below 1 are passed over.
  const std::uint64_t before = s->revision;
  kit::show_both_sides(3);
  kit::show_both_sides(7);
  kit::show_both_sides(0);
  EXPECT_GT(s->revision, before);
  for (int m = 0; m <= 8; ++m) EXPECT_EQ(kit::material_shows_both_sides(*s, m), m == 3 || m == 7) << m;
}

TEST_F(Scene, CapacitiesAreHintsAndTheSceneGrowsPastThem) {
  kit::open_scene(2, 1, 1);
  EXPECT_EQ(kit::current_scene()->requested_vertices, 2);
  EXPECT_EQ(kit::current_scene()->requested_facets, 1);
  std::vector<float> x(100, 0.f), y(100, 0.f), z(100, 0.f);
  for (int i = 0; i < 100; ++i) x[i] = static_cast<float>(i);
  kit::add_vertices(x, y, z);
  for (int i = 1; i + 2 <= 100; ++i) {
    const int f[3] = {i, i + 1, i + 2};
    kit::add_facet(f);
  }
  const auto s = kit::current_scene();
  EXPECT_EQ(kit::vertex_count(*s), 100);
  EXPECT_EQ(kit::facet_count(*s), 98);
  EXPECT_EQ(s->dropped_facets, 0);
  kit::open_scene(-5, -1, -1);  // negative hints do no harm
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 0);
  kit::open_scene(std::int64_t{3} << 32, std::int64_t{5} << 32, 1);  // sized in 64 bits: kept as given
  EXPECT_EQ(kit::current_scene()->requested_facets, std::int64_t{5} << 32);
  EXPECT_TRUE(kit::scene_within_budget(2'000'000, 2'000'000));
  // The result scene of a million elements (two sheets two elements thick) at element resolution 4.
  EXPECT_TRUE(kit::scene_within_budget(22'700'000, 16'200'000));
  EXPECT_FALSE(kit::scene_within_budget(std::int64_t{3} << 32, std::int64_t{5} << 32));
  EXPECT_FALSE(kit::scene_within_budget(std::int64_t{1} << 62, 0));
  EXPECT_FALSE(kit::scene_within_budget(-1, 0));
}

TEST_F(Scene, RevolveWithFewerThanTwoSegmentsAddsNothing) {
  kit::open_scene(0, 0, 0);
  const float r[2] = {1, 1}, z[2] = {0, 1};
  kit::revolve(r, z, 1);
  kit::revolve(r, z, 0);
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 0);
  EXPECT_EQ(kit::facet_count(*kit::current_scene()), 0);
}

TEST_F(Scene, DrawKeepsTheSceneItDrewAndRevisionShowsAppends) {
  const kit::Target main{kit::Target::main_area, 0, 0};
  const kit::Target pane{kit::Target::pane, 1, 0};
  kit::open_scene(3, 1, 1);
  const float x[3] = {0, 1, 0}, y[3] = {0, 0, 1}, z[3] = {0, 0, 0};
  kit::add_vertices(x, y, z);
  kit::set_camera({0, 0, 10}, {0, 0, 0}, {0, 2, 0});
  kit::set_lights({1, 2, 3}, {4, 5, 6});
  kit::select_gl_target(main);
  kit::draw_scene(kit::rs_gouraud);
  const kit::TargetPicture* p = kit::find_picture(main);
  ASSERT_TRUE(p && p->frame);
  const auto drawn = p->frame->scene;
  const auto rev = p->frame->scene_revision;
  EXPECT_EQ(p->frame->style, kit::rs_gouraud);
  EXPECT_FALSE(p->frame->high_definition);
  EXPECT_EQ(p->frame->camera.up, (kit::Vec3{0, 1, 0}));  // normalised
  EXPECT_EQ(p->frame->lights.light2, (kit::Vec3{4, 5, 6}));
  // Appending (a pick marker) and drawing again shows a newer revision of the same scene.
  add_point(5, 5, 5);
  kit::draw_scene(kit::rs_gouraud);
  EXPECT_EQ(p->frame->scene, drawn);
  EXPECT_GT(p->frame->scene_revision, rev);
  // A new scene drawn elsewhere leaves this target's frame alone.
  kit::open_scene(0, 0, 0);
  kit::select_gl_target(pane);
  kit::draw_scene(kit::rs_wire);
  EXPECT_EQ(kit::find_picture(main)->frame->scene, drawn);
  EXPECT_NE(kit::find_picture(pane)->frame->scene, drawn);
  EXPECT_NE(kit::find_picture(pane)->frame->scene_revision, p->frame->scene_revision);
  // The high-definition frame goes into the current 2D target.
  const int b = kit::create_bitmap(40, 20);
  kit::select_target({kit::Target::bitmap, b, 0});
  kit::render_scene_hq(kit::rs_flat);
  const kit::TargetPicture* hp = kit::find_picture({kit::Target::bitmap, b, 0});
  ASSERT_TRUE(hp && hp->frame);
  EXPECT_TRUE(hp->frame->high_definition);
}

// A small scene with everything a rebuild must clear: materials, a dropped facet, a current
// material other than 1 and the closed mark.
void build_small_scene(float shift) {
  kit::open_scene(4, 2, 2);
  for (int i = 0; i < 4; ++i) add_point(shift + float(i), float(i % 2), 0);
  kit::define_material(2, kit::rgb(10, 20, 30));
  kit::use_material(2);
  kit::show_both_sides(2);  // a reused scene must not keep it
  kit::add_facet(std::vector<int>{1, 2, 3});
  kit::add_facet(std::vector<int>{1, 2, 9});  // dropped
  kit::close_scene();
}

TEST_F(Scene, RebuildsReuseScenesNoFrameOrCallerHolds) {
  const kit::Target main{kit::Target::main_area, 0, 0};
  kit::select_gl_target(main);
  build_small_scene(0);
  const kit::SceneData* first = kit::current_scene().get();
  kit::draw_scene(kit::rs_flat);
  std::uint64_t revision = kit::current_scene()->revision;
  bool reused = false;
  // Each opened scene is another object than the one it replaces, and starts as a new one would.
  for (int round = 1; round <= 4; ++round) {
    kit::open_scene(0, 0, 0);
    const auto s = kit::current_scene();
    EXPECT_NE(s.get(), kit::find_picture(main)->frame->scene.get()) << round;
    EXPECT_GT(s->revision, revision) << round;
    revision = s->revision;
    const kit::SceneData fresh;
    EXPECT_EQ(s->x, fresh.x);
    EXPECT_TRUE(s->facet_runs.empty() && s->corners.empty() && s->facet_material.empty());
    EXPECT_EQ(kit::facet_starts(*s), std::vector<int>{0});
    EXPECT_TRUE(s->material_slot.empty() && s->material_palette.empty() && s->wide_materials.empty());
    EXPECT_FALSE(s->wide);
    EXPECT_TRUE(s->both_sides.empty());
    EXPECT_EQ(s->palette_lookup, fresh.palette_lookup);
    EXPECT_EQ(s->current_material, 1);
    EXPECT_EQ(s->dropped_facets, 0);
    EXPECT_FALSE(s->closed);
    reused = reused || s.get() == first;
    build_small_scene(float(round));
    reused = reused || kit::current_scene().get() == first;
    kit::draw_scene(kit::rs_flat);
    revision = kit::current_scene()->revision;
  }
  // Once the target shows a later scene, the first one's memory has served a rebuild.
  EXPECT_TRUE(reused);

  // A scene a caller or a frame still holds is never touched by later builds.
  build_small_scene(100);
  const auto held = kit::current_scene();
  const std::vector<float> x = held->x;
  const std::vector<int> corners = held->corners;
  kit::draw_scene(kit::rs_flat);
  const auto drawn = kit::find_picture(main)->frame->scene;
  for (int round = 0; round < 6; ++round) build_small_scene(float(200 + round));
  EXPECT_EQ(held, drawn);
  EXPECT_EQ(held->x, x);
  EXPECT_EQ(held->corners, corners);
  EXPECT_TRUE(held->closed);
  EXPECT_EQ(kit::facet_count(*held), 1);
}

TEST_F(Scene, AddFacetsMatchesOneByOne) {
  struct Case {
    const char* name;
    int size;
    std::vector<int> corners;
    std::vector<int> materials;
  };
  const std::vector<Case> cases = {
      {"quadrilaterals", 4, {1, 2, 3, 4, 2, 3, 4, 5}, {}},
      {"triangles with materials", 3, {1, 2, 3, 3, 4, 5, 5, 1, 2}, {3, 1, 7}},
      {"unknown corner dropped", 3, {1, 2, 3, 1, 2, 6, 4, 5, 1}, {2, 2, 4}},
      {"partial last facet ignored", 4, {1, 2, 3, 4, 5, 1}, {}},
      {"more corners than materials", 3, {1, 2, 3, 2, 3, 4}, {5}},
      {"too few corners per facet", 2, {1, 2, 3, 4}, {}},
      {"zero and negative corners", 3, {1, 2, 3, 0, 1, 2, 4, 5, -1, 3, 4, 5}, {1, 2, 3, 4}},
      {"last vertex and one past it", 4, {5, 4, 3, 2, 2, 3, 4, 6}, {8, 9}},
      {"empty", 3, {}, {}},
  };
  // Bulk, and taken (cases without materials) by a scene with no facets yet or with one already.
  enum Way { one_by_one, bulk, taken };
  for (const Case& c : cases)
    for (const bool facet_before : {false, true}) {
      auto build = [&](Way way) {
        kit::open_scene(5, 0, 0);
        for (int i = 0; i < 5; ++i) add_point(float(i), float(i * i), 1);
        if (facet_before) kit::add_facet(std::vector<int>{1, 2, 3});
        kit::use_material(9);
        const std::uint64_t before = kit::current_scene()->revision;
        if (way == bulk) {
          kit::add_facets(c.corners, c.size, c.materials);
        } else if (way == taken) {
          std::vector<int> corners = c.corners;
          kit::add_facets_taken(corners, c.size);
          EXPECT_TRUE(corners.empty()) << c.name;
        } else {
          std::size_t n = c.corners.size() / std::size_t(c.size);
          if (!c.materials.empty()) n = std::min(n, c.materials.size());
          for (std::size_t f = 0; f < n; ++f) {
            if (!c.materials.empty()) kit::use_material(c.materials[f]);
            kit::add_facet(std::span<const int>(c.corners).subspan(f * std::size_t(c.size), std::size_t(c.size)));
          }
        }
        kit::SceneData s = *kit::current_scene();
        s.revision -= before;
        return s;
      };
      const kit::SceneData one = build(one_by_one);
      for (const Way way : {bulk, taken}) {
        if (way == taken && !c.materials.empty()) continue;
        const kit::SceneData other = build(way);
        SCOPED_TRACE(std::string(c.name) + (way == taken ? " taken" : " bulk") + (facet_before ? " after one" : ""));
        EXPECT_EQ(kit::facet_starts(other), kit::facet_starts(one));
        EXPECT_EQ(other.corners, one.corners);
        EXPECT_EQ(other.facet_material, one.facet_material);
        EXPECT_EQ(other.current_material, one.current_material);
        EXPECT_EQ(other.dropped_facets, one.dropped_facets);
        EXPECT_EQ(other.revision, one.revision);
      }
    }
}

// Points added as one span, or put in place of other vertices, come out bit for bit as when added one
// at a time, under the identity and under a placing transformation, whatever their coordinates: negative
// zeros, denormals, the largest floats, infinities and NaNs (which make the whole point NaN), and across
// the spans' inner chunks.
TEST_F(Scene, VerticesInOneSpanOrReplacedMatchOneByOneBitForBit) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float big = std::numeric_limits<float>::max(), tiny = std::numeric_limits<float>::denorm_min();
  const float payload = std::bit_cast<float>(0x7FC12345u), negative_nan = std::bit_cast<float>(0xFFC00001u);
  const std::vector<std::array<float, 3>> tricky = {
      {1.5f, -2.25f, 3e-3f}, {0.0f, -0.0f, 0.0f},       {-0.0f, -0.0f, -0.0f}, {big, -big, big},
      {tiny, -tiny, 1e-38f}, {inf, 1.0f, 2.0f},         {1.0f, -inf, 2.0f},    {nan, 0.0f, 0.0f},
      {0.0f, 0.0f, payload}, {negative_nan, inf, -inf}, {payload, nan, 3.0f},  {-1e30f, 7.0f, -0.0f},
  };
  // Plenty of ordinary points with the tricky ones spread through them, some past the first chunks.
  std::vector<float> x, y, z;
  for (int i = 0; i < 5000; ++i) {
    const std::size_t t = std::size_t(i) % 397 == 0 ? std::size_t(i / 397) % tricky.size() : tricky.size();
    const std::array<float, 3> p = t < tricky.size() ? tricky[t] : std::array<float, 3>{float(i), -0.5f * i, 1e-3f * i};
    x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
  }
  for (const auto& p : tricky) x.push_back(p[0]), y.push_back(p[1]), z.push_back(p[2]);
  const auto bits = [](const std::vector<float>& v) {
    std::vector<std::uint32_t> b(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) b[i] = std::bit_cast<std::uint32_t>(v[i]);
    return b;
  };
  // Points written by the caller straight into the scene, chunk by chunk, from x, y, z at `offset`.
  auto filler = [&](std::size_t offset) {
    return [&x, &y, &z, offset](std::size_t at, std::size_t m, float* px, float* py, float* pz) {
      std::copy_n(x.begin() + std::ptrdiff_t(offset + at), m, px);
      std::copy_n(y.begin() + std::ptrdiff_t(offset + at), m, py);
      std::copy_n(z.begin() + std::ptrdiff_t(offset + at), m, pz);
    };
  };
  enum Way { one_by_one, span, replaced, filled, refilled, taken, taken_after };
  for (const bool placed : {false, true}) {
    auto build = [&](Way way) {
      kit::reset_transform();
      if (placed) {
        kit::translate(1.0f, -2.0f, 0.5f);
        kit::rotate(30.0f, 0.0f, 0.0f, 1.0f);
      }
      kit::open_scene(0, 0, 0);
      EXPECT_EQ(kit::add_vertices({}, {}, {}), 1);  // an empty span adds nothing
      if (way == replaced || way == refilled) {
        // Other points first, with a facet on them, then the points in their place in two parts.
        const std::vector<float> other(x.size(), 4.0f);
        kit::add_vertices(other, other, other);
        kit::add_facet(std::vector<int>{1, 2, 3});
      }
      const std::uint64_t before = kit::current_scene()->revision;
      if (way == one_by_one) {
        for (std::size_t i = 0; i < x.size(); ++i)
          EXPECT_EQ(kit::add_vertices({&x[i], 1}, {&y[i], 1}, {&z[i], 1}), int(i) + 1);
      } else if (way == span) {
        EXPECT_EQ(kit::add_vertices(x, y, z), 1);
      } else if (way == filled) {
        EXPECT_EQ(kit::add_vertices_by(x.size(), 777, filler(0)), 1);
      } else if (way == taken || way == taken_after) {
        // Taken whole by an empty scene under the identity, else copied; left empty either way.
        const std::size_t ahead = way == taken ? 0 : 100;
        if (ahead > 0) kit::add_vertices(std::span(x).first(ahead), std::span(y).first(ahead), std::span(z).first(ahead));
        std::vector<float> tx(x.begin() + ahead, x.end()), ty(y.begin() + ahead, y.end()), tz(z.begin() + ahead, z.end());
        const float* storage = tx.data();
        EXPECT_EQ(kit::add_vertices_taken(tx, ty, tz), int(ahead) + 1);
        EXPECT_TRUE(tx.empty() && ty.empty() && tz.empty());
        EXPECT_EQ(kit::current_scene()->x.data() == storage, way == taken && !placed);
      } else if (way == refilled) {
        const std::size_t half = 2100;
        EXPECT_TRUE(kit::replace_vertices_by(int(half) + 1, x.size() - half, 1000, filler(half)));
        EXPECT_TRUE(kit::replace_vertices_by(1, half, 299, filler(0)));
        EXPECT_EQ(kit::facet_count(*kit::current_scene()), 1);
      } else {
        const std::size_t half = 2100;
        const std::span<const float> sx(x), sy(y), sz(z);
        EXPECT_TRUE(kit::replace_vertices(int(half) + 1, sx.subspan(half), sy.subspan(half), sz.subspan(half)));
        EXPECT_TRUE(kit::replace_vertices(1, sx.first(half), sy.first(half), sz.first(half)));
        EXPECT_EQ(kit::facet_count(*kit::current_scene()), 1);
      }
      EXPECT_GT(kit::current_scene()->revision, before);
      kit::reset_transform();
      return *kit::current_scene();
    };
    const kit::SceneData one = build(one_by_one);
    for (const Way way : {span, replaced, filled, refilled, taken, taken_after}) {
      const kit::SceneData other = build(way);
      ASSERT_EQ(other.x.size(), x.size());
      EXPECT_EQ(bits(other.x), bits(one.x)) << placed << way;
      EXPECT_EQ(bits(other.y), bits(one.y)) << placed << way;
      EXPECT_EQ(bits(other.z), bits(one.z)) << placed << way;
    }
    for (std::size_t i = 0; i < x.size(); ++i) {
      const bool finite = std::isfinite(x[i]) && std::isfinite(y[i]) && std::isfinite(z[i]);
      if (!finite) {
        EXPECT_TRUE(std::isnan(one.x[i]) && std::isnan(one.y[i]) && std::isnan(one.z[i])) << i;
      } else if (!placed) {
        // The identity keeps every finite coordinate; a negative zero comes out positive.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(one.x[i]), std::bit_cast<std::uint32_t>(x[i] + 0.0f)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(one.y[i]), std::bit_cast<std::uint32_t>(y[i] + 0.0f)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(one.z[i]), std::bit_cast<std::uint32_t>(z[i] + 0.0f)) << i;
      }
    }
  }
  // A point added one at a time after the span is numbered on from it.
  kit::open_scene(0, 0, 0);
  kit::add_vertices(x, y, z);
  EXPECT_EQ(kit::add_vertices({&x[0], 1}, {&y[0], 1}, {&z[0], 1}), int(x.size()) + 1);
  // Places past the last vertex change nothing; an empty span at the end is no change either.
  const kit::SceneData before = *kit::current_scene();
  const std::span<const float> sx(x), sy(y), sz(z);
  EXPECT_FALSE(kit::replace_vertices(int(x.size()), sx.first(3), sy.first(3), sz.first(3)));
  EXPECT_FALSE(kit::replace_vertices(0, sx.first(1), sy.first(1), sz.first(1)));
  EXPECT_FALSE(kit::replace_vertices(int(x.size()) + 3, {}, {}, {}));
  EXPECT_TRUE(kit::replace_vertices(int(x.size()) + 2, {}, {}, {}));
  bool called = false;
  const kit::VertexFill note = [&](std::size_t, std::size_t, float*, float*, float*) { called = true; };
  EXPECT_FALSE(kit::replace_vertices_by(int(x.size()), 3, 2, note));
  EXPECT_FALSE(kit::replace_vertices_by(0, 1, 1, note));
  EXPECT_TRUE(kit::replace_vertices_by(int(x.size()) + 2, 0, 1, note));
  EXPECT_FALSE(called);
  EXPECT_EQ(bits(kit::current_scene()->x), bits(before.x));
  EXPECT_EQ(kit::current_scene()->revision, before.revision);
  // The last vertex replaced alone.
  EXPECT_TRUE(kit::replace_vertices(int(x.size()) + 1, sx.first(1), sy.first(1), sz.first(1)));
  EXPECT_GT(kit::current_scene()->revision, before.revision);
}

// Materials defined in one call equal those defined one by one: gaps, redefinitions, numbers below 1,
// colours with bits above the 24 of the colour, and an empty span.
TEST_F(Scene, MaterialsInOneCallMatchOneByOne) {
  struct Case {
    const char* name;
    int first;
    std::vector<std::uint32_t> colours;
  };
  const std::vector<Case> cases = {
      {"appended", 3, {0x102030, 0x405060, 0x708090}},
      {"past a gap", 9, {0x0000FF, 0x00FF00}},
      {"redefining", 1, {0xFF0000, 0x00FF00, 0xABCDEF, 0x123456, 0x654321}},
      {"from below 1", -2, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555}},
      {"all below 1", -5, {0x111111, 0x222222}},
      {"high bits dropped", 2, {0xFF123456u, 0x80000000u}},
      {"empty", 4, {}},
  };
  for (const Case& c : cases) {
    auto build = [&](int bulk) {
      kit::open_scene(0, 0, 0);
      kit::define_material(2, 0x010203);  // something there already
      const std::uint64_t before = kit::current_scene()->revision;
      if (bulk == 1) {
        kit::define_materials(c.first, c.colours);
      } else if (bulk == 2) {
        // The colours picked from a list in the other order.
        const std::vector<std::uint32_t> list(c.colours.rbegin(), c.colours.rend());
        std::vector<std::uint8_t> picks;
        for (std::size_t i = 0; i < c.colours.size(); ++i) picks.push_back(std::uint8_t(c.colours.size() - 1 - i));
        kit::define_materials_picked(c.first, list, picks);
      } else {
        for (std::size_t i = 0; i < c.colours.size(); ++i) kit::define_material(c.first + int(i), c.colours[i]);
      }
      kit::SceneData s = *kit::current_scene();
      s.revision -= before;
      return std::pair{s, kit::material_count()};
    };
    const auto [one, one_count] = build(0);
    for (const int way : {1, 2}) {
      const auto [bulk, bulk_count] = build(way);
      EXPECT_EQ(kit::material_entries(bulk), kit::material_entries(one)) << c.name << way;
      EXPECT_EQ(bulk.revision, one.revision) << c.name << way;
      EXPECT_EQ(bulk_count, one_count) << c.name << way;
    }
  }
  // Long runs of picks from a short list, new colours met part way, as define_materials takes them.
  for (const std::size_t list_size : {std::size_t(40), std::size_t(64), std::size_t(65)}) {
    std::vector<std::uint32_t> list;
    for (std::size_t k = 0; k < list_size; ++k) list.push_back(kit::rgb(int(k), 255 - int(k), 7));
    std::vector<std::uint8_t> picks;
    std::vector<std::uint32_t> colours;
    for (std::size_t i = 0; i < 5000; ++i) {
      // The first thousand from the first few colours only, then from them all.
      const std::size_t k = (i * 7919 + i / 13) % (i < 1000 ? 5 : list_size);
      picks.push_back(std::uint8_t(k)), colours.push_back(list[k]);
    }
    auto table = [&](bool picked) {
      kit::open_scene(0, 0, 0);
      if (picked)
        kit::define_materials_picked(11, list, picks);
      else
        kit::define_materials(11, colours);
      return kit::material_entries(*kit::current_scene());
    };
    EXPECT_EQ(table(true), table(false)) << list_size;
  }
  // Picks past the list are passed over, the others defined.
  kit::open_scene(0, 0, 0);
  const std::vector<std::uint32_t> list = {0x111111, 0x222222};
  const std::vector<std::uint8_t> picks = {1, 2, 0, 255, 1};
  const std::uint64_t before = kit::current_scene()->revision;
  kit::define_materials_picked(3, list, picks);
  const std::vector<std::uint32_t> want = {0,
                                           0,
                                           0x222222 | kit::material_defined_bit,
                                           0,
                                           0x111111 | kit::material_defined_bit,
                                           0,
                                           0x222222 | kit::material_defined_bit};
  EXPECT_EQ(kit::material_entries(*kit::current_scene()), want);
  EXPECT_EQ(kit::current_scene()->revision - before, 3u);
}

// The material table keeps one byte per material while the scene has few colours and moves to a colour
// per material past that, at any point of a build: every material reads back as it was defined, one
// by one or in one call, gaps and redefinitions included.
TEST_F(Scene, MaterialTableKeepsEveryColourPastThePalette) {
  for (const int bulk : {0, 1, 2}) {
    kit::open_scene(0, 0, 0);
    std::vector<std::uint32_t> want;  // colour | defined bit, 0 while undefined
    auto define = [&](int first, const std::vector<std::uint32_t>& colours) {
      if (bulk == 1) {
        kit::define_materials(first, colours);
      } else if (bulk == 2) {
        // Picked from lists of up to 200 colours, each list in the other order.
        for (std::size_t at = 0; at < colours.size(); at += 200) {
          const std::size_t m = std::min<std::size_t>(200, colours.size() - at);
          std::vector<std::uint32_t> list(colours.begin() + std::ptrdiff_t(at),
                                          colours.begin() + std::ptrdiff_t(at + m));
          std::reverse(list.begin(), list.end());
          std::vector<std::uint8_t> picks;
          for (std::size_t i = 0; i < m; ++i) picks.push_back(std::uint8_t(m - 1 - i));
          kit::define_materials_picked(first + int(at), list, picks);
        }
      } else {
        for (std::size_t i = 0; i < colours.size(); ++i) kit::define_material(first + int(i), colours[i]);
      }
      if (want.size() < first + colours.size() - 1) want.resize(first + colours.size() - 1, 0);
      for (std::size_t i = 0; i < colours.size(); ++i)
        want[std::size_t(first) - 1 + i] = (colours[i] & 0xFFFFFF) | kit::material_defined_bit;
    };
    std::vector<std::uint32_t> few, many;
    for (int i = 0; i < 40; ++i) few.push_back(kit::rgb(i, 2 * i, 3 * i));
    for (int i = 0; i < 400; ++i) many.push_back(kit::rgb(i % 256, i / 256, 7));
    define(1, few);
    define(50, few);  // 41..49 stay undefined
    EXPECT_FALSE(kit::current_scene()->wide);
    EXPECT_EQ(kit::current_scene()->material_palette.size(), 40u);
    define(100, many);  // more colours than the one-byte table holds
    EXPECT_TRUE(kit::current_scene()->wide);
    define(45, {0xFFFFFF});
    define(420, few);  // past 404, leaving 405..419 undefined
    define(5, many);
    const auto& s = *kit::current_scene();
    EXPECT_EQ(kit::material_entries(s), want) << bulk;
    EXPECT_EQ(kit::material_count(), int(want.size()));
    for (int m = 1; m <= int(want.size()); ++m) {
      const std::uint32_t w = want[std::size_t(m) - 1];
      EXPECT_EQ(kit::material_colour(s, m), w == 0 ? kit::undefined_material_colour : w & 0xFFFFFF) << m;
    }
    EXPECT_EQ(kit::material_colour(s, 0), kit::undefined_material_colour);
    EXPECT_EQ(kit::material_colour(s, int(want.size()) + 1), kit::undefined_material_colour);
  }
}

// Facets of mixed sizes, some dropped, read back corner for corner in their order.
TEST_F(Scene, FacetsOfMixedSizesReadBackInOrder) {
  kit::open_scene(6, 0, 0);
  for (int i = 0; i < 6; ++i) add_point(float(i), float(i % 3), 0);
  const std::vector<std::vector<int>> facets = {{1, 2, 3},       {1, 2, 3, 4}, {2, 3, 4, 5}, {1, 2, 9},
                                                {1, 2, 3, 4, 5}, {4, 5, 6},    {6, 5, 4, 3}, {3, 4, 5}};
  std::vector<std::vector<int>> kept;
  for (const auto& f : facets) {
    kit::add_facet(f);
    if (std::all_of(f.begin(), f.end(), [](int c) { return c <= 6; })) kept.push_back(f);
  }
  kit::add_facets(std::vector<int>{1, 2, 3, 4, 2, 3, 4, 5}, 4);
  kept.push_back({1, 2, 3, 4}), kept.push_back({2, 3, 4, 5});
  const auto& s = *kit::current_scene();
  ASSERT_EQ(kit::facet_count(s), int(kept.size()));
  std::vector<int> starts{0};
  for (int f = 1; f <= kit::facet_count(s); ++f) {
    const auto c = kit::facet_corners(s, f);
    EXPECT_EQ(std::vector<int>(c.begin(), c.end()), kept[std::size_t(f) - 1]) << f;
    starts.push_back(starts.back() + int(c.size()));
  }
  EXPECT_EQ(kit::facet_starts(s), starts);
  EXPECT_TRUE(kit::facet_corners(s, 0).empty());
  EXPECT_TRUE(kit::facet_corners(s, kit::facet_count(s) + 1).empty());
  EXPECT_EQ(s.dropped_facets, 1);
}

TEST_F(Scene, PixelToNormalisedUsesPixelCentresYUp) {
  kit::select_gl_target({kit::Target::main_area, 0, 0});
  const auto a = kit::pixel_to_normalised(0, 0);
  EXPECT_DOUBLE_EQ(a[0], 0.5 / 400);
  EXPECT_DOUBLE_EQ(a[1], 1 - 0.5 / 200);
  const auto b = kit::pixel_to_normalised(399, 199);
  EXPECT_DOUBLE_EQ(b[0], 399.5 / 400);
  EXPECT_DOUBLE_EQ(b[1], 1 - 199.5 / 200);
}

TEST_F(Scene, VertexNormalsAverageAndCancelOnDoubleSidedSurfaces) {
  kit::open_scene(4, 2, 0);
  const float x[4] = {0, 1, 1, 0}, y[4] = {0, 0, 1, 1}, z[4] = {0, 0, 0, 0};
  kit::add_vertices(x, y, z);
  const int front[4] = {1, 2, 3, 4}, back[4] = {4, 3, 2, 1};
  kit::add_facet(front);
  auto n = kit::vertex_normals(*kit::current_scene());
  EXPECT_NEAR(n[2], 1.0f, 1e-6);
  kit::add_facet(back);
  n = kit::vertex_normals(*kit::current_scene());
  for (float v : n) EXPECT_EQ(v, 0.0f);  // cancelled: smooth shading falls back to the facet normal
}

TEST_F(Scene, NearAndFarFromTheBoundingSphere) {
  kit::open_scene(2, 0, 0);
  add_point(-1, 0, 0);
  add_point(1, 0, 0);
  kit::Frame3d f;
  f.scene = kit::current_scene();
  f.camera.eye = {0, 0, 10};
  auto nf = kit::near_far(f);
  EXPECT_DOUBLE_EQ(nf[1], 11.0);
  EXPECT_DOUBLE_EQ(nf[0], 9.0);
  f.camera.eye = {0, 0, 0};  // eye inside the sphere: near stays positive
  nf = kit::near_far(f);
  EXPECT_DOUBLE_EQ(nf[1], 1.0);
  EXPECT_DOUBLE_EQ(nf[0], 1e-4);
}

}  // namespace
