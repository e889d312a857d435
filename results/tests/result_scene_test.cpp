// The result scene on the headless kit: the builder against the step-by-step oracle on generated and
// awkward meshes under every display option, and the cases of its numbering, windings, clipping,
// sections, tools and markers.
#include "results/result_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "../../view/tests/result_block.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "result_scene_literal.hpp"
#include "striped_colour_tables.hpp"

namespace {

using Ints = std::vector<int>;

// A field over the nodes that varies in all three directions.
core::ResultFieldSelection field_of(const core::ResultStepFields& r) {
  core::ResultFieldSelection f;
  f.display_values.create({r.node_count});
  for (int i = 1; i <= r.node_count; ++i)
    f.display_values(i) = 10.0f * r.node_coords(1, i) + 3.0f * r.node_coords(2, i) - r.node_coords(3, i) * 7.0f;
  return f;
}

class ResultScene : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    kit::headless::set_client_size(400, 300);
    kit::select_gl_target(kit::Target{});
  }
  void TearDown() override { kit::stop(); }

  std::shared_ptr<const kit::SceneData> build(const results::ResultSceneInput& in, bool literal = false) {
    const auto size = results::result_scene_size(in.step, in.display);
    kit::open_scene(size.vertices, size.facets, size.materials);
    if (literal)
      literal_scene::draw(in);
    else
      results::draw_result_scene(in);
    return kit::current_scene();
  }
  // The builder and the oracle give the same vertices, facets and materials, byte for byte.
  void expect_same(const results::ResultSceneInput& in, const std::string& what) {
    const auto a = build(in), b = build(in, true);
    ASSERT_EQ(a->x.size(), b->x.size()) << what;
    EXPECT_EQ(0, std::memcmp(a->x.data(), b->x.data(), a->x.size() * 4)) << what;
    EXPECT_EQ(0, std::memcmp(a->y.data(), b->y.data(), a->y.size() * 4)) << what;
    EXPECT_EQ(0, std::memcmp(a->z.data(), b->z.data(), a->z.size() * 4)) << what;
    EXPECT_EQ(kit::facet_starts(*a), kit::facet_starts(*b)) << what;
    EXPECT_EQ(a->corners, b->corners) << what;
    EXPECT_EQ(a->facet_material, b->facet_material) << what;
    EXPECT_EQ(kit::material_entries(*a), kit::material_entries(*b)) << what;
    EXPECT_EQ(a->current_material, b->current_material) << what;
    EXPECT_EQ(a->dropped_facets, 0) << what;
    EXPECT_EQ(b->dropped_facets, 0) << what;
  }
  static Ints corners(const kit::SceneData& s, int f) {
    const auto c = kit::facet_corners(s, f);
    return Ints(c.begin(), c.end());
  }
  core::ContourColourScales t = striped_colour_tables();
};

void set_plane(core::DisplayOptions& d, std::array<float, 9> p) {
  d.cut_plane_on = true;
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) d.cut_plane(c + 1, k + 1) = p[std::size_t(3 * k + c)];
}

TEST_F(ResultScene, BuilderEqualsTheOracleUnderEveryOption) {
  // Meshes: the plain block, a jittered one (no node or crossing on a round number) and a sheared one.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> jitter(-0.2f, 0.2f);
  std::vector<std::pair<std::string, core::ResultStepFields>> meshes;
  meshes.emplace_back("block", result_block::make({}));
  {
    result_block::Spec s;
    s.nx = 4, s.ny = 3, s.nz = 3, s.objects = 3, s.tools = 5;
    std::vector<result_block::Point> offsets(200);
    for (auto& o : offsets) o = {jitter(rng), jitter(rng), jitter(rng)};
    s.place = [&offsets, s](int i, int j, int k) {
      const auto& o = offsets[std::size_t(result_block::node_number(s, i, j, k))];
      return result_block::Point{float(i) + o[0], float(j) + o[1], float(k) + o[2]};
    };
    meshes.emplace_back("jittered", result_block::make(s));
  }
  {
    result_block::Spec s;
    s.nx = 3, s.ny = 3, s.nz = 2;
    s.place = [](int i, int j, int k) {
      return result_block::Point{float(i) + 0.3f * float(k), float(j) * 0.7f, float(k) * 1.1f + 0.05f * float(i)};
    };
    meshes.emplace_back("sheared", result_block::make(s));
  }
  struct Option {
    const char* name;
    void (*set)(core::DisplayOptions&, core::ResultFieldSelection&);
  };
  const Option options[] = {
      {"plain", [](core::DisplayOptions&, core::ResultFieldSelection&) {}},
      {"resolution 3", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.element_resolution = 3; }},
      {"resolution 1", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.element_resolution = 1; }},
      {"resolution 6 grey",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         d.element_resolution = 6;
         d.colour_scheme = 3;
       }},
      {"mirror XY", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.mirror_xy = true; }},
      {"mirrors YZ ZX", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.mirror_yz = d.mirror_zx = true; }},
      {"three mirrors",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.mirror_xy = d.mirror_yz = d.mirror_zx = true; }},
      {"scale 0", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.deformation_scale = 0; }},
      {"scale 2 mono",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         d.deformation_scale = 2;
         d.colour_scheme = 2;
       }},
      {"molten marks",
       [](core::DisplayOptions&, core::ResultFieldSelection& f) {
         f.temperature_kind = 1;
         f.melting_marking = 1;
       }},
      {"hidden object and tool",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         d.visible_objects = core::OneBased<int, 1>::filled({3}, 1);
         d.visible_objects(1) = 0;
         d.visible_tools = core::OneBased<int, 1>::filled({5}, 1);
         d.visible_tools(1) = 0;
       }},
      {"cut oblique",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         set_plane(d, {1.3f, 0.2f, 0.1f, 0.4f, 1.9f, 1.2f, 2.1f, 1.1f, 2.3f});
       }},
      {"cut through nodes",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         set_plane(d, {1, 0, 0, 1, 1, 0, 1, 0, 1});
       }},
      {"cut diagonal through nodes",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         set_plane(d, {0, 0, 0, 0, 0, 1, 1, 1, 0});
       }},
      {"cut collinear",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         set_plane(d, {0, 0, 0, 1, 1, 1, 2, 2, 2});
       }},
      {"cut and mirrors resolution 5",
       [](core::DisplayOptions& d, core::ResultFieldSelection&) {
         set_plane(d, {1.5f, 0, 0, 1.2f, 1, 0, 1.5f, 0, 1});
         d.mirror_xy = d.mirror_zx = true;
         d.element_resolution = 5;
       }},
      {"markers", [](core::DisplayOptions& d, core::ResultFieldSelection&) { d.contact_points_shown = true; }},
  };
  for (auto& [mesh_name, mesh] : meshes) {
    core::ResultStepFields r = mesh;
    // Contact list: two appended nodes, one out of range, and a count above the list.
    r.contact_nodes = core::OneBased<std::int32_t, 1>(r.node_count);
    r.contact_nodes(1) = 3, r.contact_nodes(2) = 7, r.contact_nodes(3) = r.node_count + 5;
    r.contact_point_count = r.node_count + 10;
    r.melting_point = core::OneBased<float, 1>::filled({r.object_count}, 15.0f);
    for (const Option& o : options) {
      core::DisplayOptions d;
      core::ResultFieldSelection f = field_of(r);
      o.set(d, f);
      const results::ResultSceneInput in{r, d, f, t, -20.0f, 40.0f, 5, 9};
      expect_same(in, mesh_name + ", " + o.name);
    }
  }
}

TEST_F(ResultScene, LargeModelsEqualTheOracleAcrossManyChunks) {
  // Thousands of faces, so that vertices, sub-faces and materials reach the kit in many pieces; a value
  // that is not a number and values exactly on the scale's ends among the nodes.
  result_block::Spec spec;
  spec.nx = 30, spec.ny = 26, spec.nz = 2;
  spec.objects = 2, spec.tools = 2;
  core::ResultStepFields r = result_block::make(spec);
  core::ResultFieldSelection f = field_of(r);
  f.display_values(5) = std::nanf("");
  f.display_values(9) = -20.0f, f.display_values(12) = 40.0f;
  r.melting_point = core::OneBased<float, 1>::filled({r.object_count}, 15.0f);
  r.melting_point(2) = 25.0f;
  const struct {
    const char* name;
    int resolution;
    bool mirrors, marks;
  } cases[] = {{"resolution 4", 4, false, false},
               {"resolution 7", 7, false, false},
               {"resolution 3, three mirrors", 3, true, false},
               {"resolution 4, molten marks by object", 4, false, true}};
  for (const auto& c : cases) {
    core::DisplayOptions d;
    d.element_resolution = c.resolution;
    d.mirror_xy = d.mirror_yz = d.mirror_zx = c.mirrors;
    core::ResultFieldSelection fc = f;
    fc.temperature_kind = c.marks ? 1 : 0;
    fc.melting_marking = c.marks ? 1 : 0;
    expect_same({r, d, fc, t, -20.0f, 40.0f}, c.name);
  }
}

// Frames of one mesh as an animation shows them: the nodes and tool points move and the values change
// from frame to frame (faces within one colour band in some frames, across several in others, a value
// that is not a number), with changes between them that give other facets. The scene kept from frame to
// frame equals the scene built anew for each frame, and is reused exactly where only places and colours
// changed.
TEST_F(ResultScene, KeptScenesEqualScenesBuiltAnewFrameByFrame) {
  result_block::Spec spec;
  spec.nx = 5, spec.ny = 4, spec.nz = 2, spec.objects = 3, spec.tools = 2;
  spec.place = [](int i, int j, int k) {
    return result_block::Point{float(i) + 0.07f * float((i * 7 + j * 3 + k) % 5), float(j) * 0.9f, float(k) * 1.1f};
  };
  const core::ResultStepFields mesh = result_block::make(spec);
  struct Frame {
    const char* name;
    bool reused;  // with the scene kept
    std::function<void(results::ResultSceneInput&, core::ResultStepFields&, core::DisplayOptions&,
                       core::ResultFieldSelection&)>
        change;
  };
  using In = results::ResultSceneInput;
  using Step = core::ResultStepFields;
  using Display = core::DisplayOptions;
  using Field = core::ResultFieldSelection;
  const auto nothing = [](In&, Step&, Display&, Field&) {};
  const std::vector<Frame> frames = {
      {"first", false, nothing},
      {"moved", true, nothing},
      {"other scale and scheme", true, [](In& in, Step&, Display& d, Field&) {
         in.scale_min = -5.0f, in.scale_max = 12.0f;
         d.colour_scheme = 2;
       }},
      {"molten marks, deformation scale 2", true, [](In&, Step& r, Display& d, Field& f) {
         f.temperature_kind = 1, f.melting_marking = 1;
         r.melting_point(2) = 8.0f;
         d.deformation_scale = 2.0f;
       }},
      {"resolution 3", false, [](In&, Step&, Display& d, Field&) { d.element_resolution = 3; }},
      {"resolution 3 moved", true, [](In&, Step&, Display& d, Field&) { d.element_resolution = 3; }},
      {"resolution 2 again", false, nothing},
      {"mirrors XY ZX", false, [](In&, Step&, Display& d, Field&) { d.mirror_xy = d.mirror_zx = true; }},
      {"mirrors XY ZX moved", true, [](In&, Step&, Display& d, Field&) { d.mirror_xy = d.mirror_zx = true; }},
      {"mirrors YZ ZX", false, [](In&, Step&, Display& d, Field&) { d.mirror_yz = d.mirror_zx = true; }},
      {"object 2 hidden", false, [](In&, Step&, Display& d, Field&) {
         d.visible_objects = core::OneBased<int, 1>::filled({3}, 1);
         d.visible_objects(2) = 0;
       }},
      {"object 2 hidden moved", true, [](In&, Step&, Display& d, Field&) {
         d.visible_objects = core::OneBased<int, 1>::filled({3}, 1);
         d.visible_objects(2) = 0;
       }},
      {"all shown", false, nothing},
      {"cut", false, [](In&, Step&, Display& d, Field&) { set_plane(d, {2.3f, 0, 0, 2.1f, 1, 0, 2.4f, 0, 1}); }},
      {"after the cut", false, nothing},
      {"contact marker", false, [](In&, Step& r, Display& d, Field&) {
         r.contact_nodes = core::OneBased<std::int32_t, 1>::filled({2}, 0);
         r.contact_nodes(1) = 4, r.contact_point_count = 1;
         d.contact_points_shown = true;
       }},
      {"contact points shown, none listed", false, [](In&, Step&, Display& d, Field&) { d.contact_points_shown = true; }},
      {"contact points shown, none listed, moved", true,
       [](In&, Step&, Display& d, Field&) { d.contact_points_shown = true; }},
      {"distance markers", false, [](In& in, Step&, Display&, Field&) { in.distance_node_1 = 3, in.distance_node_2 = 8; }},
      {"no markers", false, nothing},
      {"a face turned", false, [](In&, Step& r, Display&, Field&) {
         std::int32_t* a = r.boundary_faces.entry(7);
         std::rotate(a, a + 1, a + 4);
       }},
      {"faces as they were", false, nothing},
      {"an element of another object", false, [](In&, Step& r, Display&, Field&) { r.element_object(3) = 2; }},
      {"objects as they were", false, nothing},
      {"a tool facet changed", false, [](In&, Step& r, Display&, Field&) { r.tool_facets(2, 3, 1) = 9; }},
      {"tools as they were", false, nothing},
      {"scene drawn on by another", false, nothing},  // see touch below
      {"more objects in the file", true, [](In&, Step& r, Display&, Field&) { r.object_count = 5; }},
  };
  // The scene a caller appended to after the frame before was built.
  const std::size_t touch = 26;
  ASSERT_EQ(std::string(frames[touch].name), "scene drawn on by another");

  auto run = [&](bool keep, std::vector<bool>& reused) {
    std::vector<kit::SceneData> scenes;
    results::ResultSceneKept kept;
    for (std::size_t k = 0; k < frames.size(); ++k) {
      Step r = mesh;  // fresh arrays every frame: equal content is what counts
      r.melting_point = core::OneBased<float, 1>::filled({r.object_count}, 15.0f);
      const float fk = float(k);
      for (int i = 1; i <= r.node_count; ++i)
        for (int c = 1; c <= 3; ++c) r.node_coords(c, i) += 0.01f * fk * std::sin(float(i * c) + fk);
      for (float& v : r.tool_points.storage()) v += 0.02f * fk;
      Display d;
      Field f;
      f.display_values.create({r.node_count});
      const float spread = k % 3 == 0 ? 0.2f : 14.0f;  // within one band, or across several
      for (int i = 1; i <= r.node_count; ++i) f.display_values(i) = 10.0f + spread * std::sin(0.7f * float(i) + fk);
      if (k % 4 == 1) f.display_values(6) = std::nanf("");
      In in{r, d, f, t, 0.0f, 20.0f};
      frames[k].change(in, r, d, f);
      if (keep && k == touch) {
        const float p[1] = {1.0f};
        kit::add_vertices(p, p, p);
      }
      const bool used = keep && results::update_result_scene(in, kept);
      if (!used) {
        const auto size = results::result_scene_size(r, d);
        kit::open_scene(size.vertices, size.facets, size.materials);
        results::draw_result_scene(in, keep ? &kept : nullptr);
      }
      reused.push_back(used);
      scenes.push_back(*kit::current_scene());
    }
    return scenes;
  };
  std::vector<bool> reused, never;
  const std::vector<kit::SceneData> kept = run(true, reused), anew = run(false, never);
  for (std::size_t k = 0; k < frames.size(); ++k) {
    const kit::SceneData &a = kept[k], &b = anew[k];
    const std::string what = frames[k].name;
    EXPECT_EQ(reused[k], frames[k].reused) << what;
    ASSERT_EQ(a.x.size(), b.x.size()) << what;
    EXPECT_EQ(0, std::memcmp(a.x.data(), b.x.data(), a.x.size() * 4)) << what;
    EXPECT_EQ(0, std::memcmp(a.y.data(), b.y.data(), a.y.size() * 4)) << what;
    EXPECT_EQ(0, std::memcmp(a.z.data(), b.z.data(), a.z.size() * 4)) << what;
    EXPECT_EQ(kit::facet_starts(a), kit::facet_starts(b)) << what;
    EXPECT_EQ(a.corners, b.corners) << what;
    EXPECT_EQ(a.facet_material, b.facet_material) << what;
    EXPECT_EQ(kit::material_entries(a), kit::material_entries(b)) << what;
    EXPECT_EQ(a.both_sides, b.both_sides) << what;
    EXPECT_EQ(a.current_material, b.current_material) << what;
    EXPECT_EQ(a.dropped_facets, b.dropped_facets) << what;
  }
  // The frames really moved and changed colour from one to the next.
  EXPECT_NE(0, std::memcmp(kept[1].x.data(), kept[2].x.data(), kept[1].x.size() * 4));
  EXPECT_NE(kit::material_entries(kept[0]), kit::material_entries(kept[1]));
}

TEST_F(ResultScene, OneFaceNumbersItsGridAndSubFaces) {
  // One element shows six faces; the first boundary face's sub-faces come first, column by column.
  result_block::Spec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.objects = 1, spec.tools = 0;
  const auto r = result_block::make(spec);
  core::DisplayOptions d;
  const core::ResultFieldSelection f = field_of(r);
  const auto s = build({r, d, f, t, 0.0f, 1.0f});
  const int nn = r.node_count;
  ASSERT_EQ(kit::vertex_count(*s), nn + 6 * 21);
  ASSERT_EQ(kit::facet_count(*s), 6 * 16);
  const int c1 = r.boundary_faces(1, 1), c2 = r.boundary_faces(2, 1), c3 = r.boundary_faces(3, 1),
            c4 = r.boundary_faces(4, 1);
  EXPECT_EQ(corners(*s, 1), (Ints{c1, nn + 1, nn + 5, nn + 4}));
  EXPECT_EQ(corners(*s, 2), (Ints{nn + 4, nn + 5, nn + 10, nn + 9}));  // same column, next row
  EXPECT_EQ(corners(*s, 4), (Ints{nn + 14, nn + 15, nn + 19, c4}));
  EXPECT_EQ(corners(*s, 13), (Ints{nn + 3, c2, nn + 8, nn + 7}));
  EXPECT_EQ(corners(*s, 16), (Ints{nn + 17, nn + 18, c3, nn + 21}));
  // A material per sub-face, in order.
  for (int i = 1; i <= kit::facet_count(*s); ++i) EXPECT_EQ(s->facet_material[std::size_t(i - 1)], i);
  // Grid point (row 1, col 2) is the bilinear mid of the face's first half.
  const auto p = kit::vertex_at(*s, nn + 4 + 2);
  const auto a = kit::vertex_at(*s, c1), b = kit::vertex_at(*s, c2), c = kit::vertex_at(*s, c3),
             e = kit::vertex_at(*s, c4);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], 0.75 * (a[k] + b[k]) / 2 + 0.25 * (c[k] + e[k]) / 2, 1e-6) << k;
}

TEST_F(ResultScene, MirrorsRepeatSubFacesWithTheirWindings) {
  result_block::Spec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.objects = 1, spec.tools = 1;
  const auto r = result_block::make(spec);
  const core::ResultFieldSelection f = field_of(r);
  core::DisplayOptions d;
  d.mirror_xy = d.mirror_yz = true;
  const auto s = build({r, d, f, t, 0.0f, 1.0f});
  const int V = r.node_count + 6 * 21 + 1 * spec.point_capacity;
  ASSERT_EQ(kit::vertex_count(*s), 4 * V);
  const Ints q = corners(*s, 1);
  EXPECT_EQ(corners(*s, 2), (Ints{q[0] + V, q[3] + V, q[2] + V, q[1] + V}));
  EXPECT_EQ(corners(*s, 3), (Ints{q[0] + 2 * V, q[3] + 2 * V, q[2] + 2 * V, q[1] + 2 * V}));
  EXPECT_EQ(corners(*s, 4), (Ints{q[0] + 3 * V, q[1] + 3 * V, q[2] + 3 * V, q[3] + 3 * V}));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s->facet_material[std::size_t(i - 1)], 1);
  // Block 1 is z negated, block 2 x negated, block 3 both.
  const auto v = kit::vertex_at(*s, 2), v1 = kit::vertex_at(*s, 2 + V), v3 = kit::vertex_at(*s, 2 + 3 * V);
  EXPECT_EQ(v1[2], -v[2]);
  EXPECT_EQ(v1[0], v[0]);
  EXPECT_EQ(v3[0], -v[0]);
  EXPECT_EQ(v3[2], -v[2]);
  // Tool facets: (a, b, c), then (a, c, b), (a, c, b), (a, b, c), each tool facet in a material of its own.
  const int tool_first = 6 * 16 * 4 + 1;
  const Ints a = corners(*s, tool_first);
  EXPECT_EQ(corners(*s, tool_first + 1), (Ints{a[0] + V, a[2] + V, a[1] + V}));
  EXPECT_EQ(corners(*s, tool_first + 3), (Ints{a[0] + 3 * V, a[1] + 3 * V, a[2] + 3 * V}));
  EXPECT_EQ(s->facet_material[std::size_t(tool_first - 1)], 6 * 16 + 1);
  EXPECT_EQ(kit::material_colour(*s, 6 * 16 + 1), kit::rgb(224, 224, 224));
}

TEST_F(ResultScene, CutClipsSubFacesOfTheModelOnly) {
  result_block::Spec spec;
  spec.nx = 2, spec.ny = spec.nz = 1;
  spec.objects = 1, spec.tools = 0;
  const auto r = result_block::make(spec);
  const core::ResultFieldSelection f = field_of(r);
  struct Case {
    const char* name;
    std::array<float, 9> plane;
    int facets_min, facets_max;  // faces (not sections)
    bool crossings;
  };
  // x = 1 through the middle nodes: the half x > 1 goes; sub-faces touching the plane are whole.
  // x = 1.3: sub-faces are clipped and get crossing vertices.
  for (const Case& c : {Case{"through nodes", {1, 0, 0, 1, 1, 0, 1, 0, 1}, 0, 0, false},
                        Case{"between nodes", {1.3f, 0, 0, 1.3f, 1, 0, 1.3f, 0, 1}, 0, 0, true}}) {
    core::DisplayOptions d;
    set_plane(d, c.plane);
    d.mirror_xy = true;  // the mirror shows no faces while the cut is on
    const auto s = build({r, d, f, t, 0.0f, 1.0f});
    const int V = r.node_count + r.boundary_face_count * 21;
    for (int i = 1; i <= kit::facet_count(*s); ++i)
      for (int v : corners(*s, i)) EXPECT_TRUE(v <= V || v > 2 * V) << c.name << " facet " << i;
    // Crossings at a kept corner on the plane move 0.001 of the edge (0.25 here) into the removed side.
    for (int i = 1; i <= kit::facet_count(*s); ++i)
      for (int v : corners(*s, i)) EXPECT_LE(kit::vertex_at(*s, v)[0], c.plane[0] + 0.00026f) << c.name;
    EXPECT_EQ(kit::vertex_count(*s) > 2 * V + 4, true) << c.name;  // section corners at least
    (void)c.crossings;
  }
}

TEST_F(ResultScene, SectionsAreSubdividedAndFaceTheRemovedSide) {
  result_block::Spec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.objects = 1, spec.tools = 0;
  const auto r = result_block::make(spec);  // the unit cube lifted: z runs 0..1
  const core::ResultFieldSelection f = field_of(r);
  struct Case {
    const char* name;
    std::array<float, 9> plane;
    int corners;  // of the section
  };
  const Case cases[] = {
      {"four parallel edges", {0.4f, 0, 0, 0.4f, 1, 0, 0.4f, 0, 1}, 4},
      {"reversed quadrilateral", {0.4f, 0, 0, 0.4f, 0, 1, 0.4f, 1, 0}, 4},
      {"corner cut off", {0.2f, 0, 0, 0, 0.2f, 0, 0, 0, 0.2f}, 3},
      {"hexagon", {1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f}, 6},
      {"face on the plane", {1, 0, 0, 1, 1, 0, 1, 0, 1}, 4},
      {"diagonal through two edges", {0, 0, 0, 0, 0, 1, 1, 1, 0}, 4},
      {"touching one node", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    core::DisplayOptions d;
    set_plane(d, c.plane);
    const auto s = build({r, d, f, t, -50.0f, 50.0f});
    const view::CutPlane plane = view::make_cut_plane(d.cut_plane, true);
    const int bulk = r.node_count + 6 * 21;
    // Faces come first; every facet after the last face facet that uses a vertex above the bulk upload
    // with the section's corners belongs to the section.
    const view::SubdividedCounts want = view::subdivided_counts(c.corners, d.element_resolution);
    int section_facets = 0;
    for (int i = 1; i <= kit::facet_count(*s); ++i) {
      const auto normal = kit::facet_normal(*s, i);
      const Ints q = corners(*s, i);
      bool all_section = true;
      for (int v : q) all_section = all_section && v > bulk + c.corners;
      if (!all_section && !(c.corners > 0 && q.size() == 4 && *std::min_element(q.begin(), q.end()) > bulk)) continue;
      if (*std::min_element(q.begin(), q.end()) <= bulk) continue;
      ++section_facets;
      // Anticlockwise seen from the removed side: the normal points along the plane's.
      const double dot = normal[0] * plane.normal[0] + normal[1] * plane.normal[1] + normal[2] * plane.normal[2];
      EXPECT_GT(dot, 0.5) << c.name << " facet " << i;
    }
    EXPECT_EQ(section_facets >= want.facets, true) << c.name;
    expect_same({r, d, f, t, -50.0f, 50.0f}, c.name);
  }
}

TEST_F(ResultScene, AFaceNearlyOnThePlaneIsTheSectionWhole) {
  // The bottom face z = 0 lies in the plane but for node 4, lifted by 0.0005 (the face is the section) or
  // by 0.002 (the walk finds the triangle of nodes 1, 3 and 2). The plane's normal points down: nothing
  // lies beyond it, so all 6 x 16 sub-faces stay.
  struct Case {
    float drop;
    int corners;
  };
  for (const Case& c : {Case{0.0005f, 4}, Case{0.002f, 3}}) {
    result_block::Spec spec;
    spec.nx = spec.ny = spec.nz = 1;
    spec.objects = 1, spec.tools = 0;
    spec.place = [&c](int i, int j, int k) {
      return result_block::Point{float(i), float(j), float(k) + (i == 0 && j == 1 && k == 0 ? c.drop : 0.0f)};
    };
    core::ResultStepFields r = result_block::make(spec);
    r.reference_coords = r.node_coords;
    const core::ResultFieldSelection f = field_of(r);
    core::DisplayOptions d;
    set_plane(d, {0, 0, 0, 0, 1, 0, 1, 0, 0});
    const auto s = build({r, d, f, t, -50.0f, 50.0f});
    EXPECT_EQ(kit::facet_count(*s), 96 + view::subdivided_counts(c.corners, 4).facets) << c.drop;
    EXPECT_EQ(kit::vertex_count(*s), r.node_count + 6 * 21 + c.corners + view::subdivided_counts(c.corners, 4).vertices)
        << c.drop;
    expect_same({r, d, f, t, -50.0f, 50.0f}, "drop");
  }
}

TEST_F(ResultScene, ToolsGreysHiddenToolsAndMarkers) {
  result_block::Spec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.objects = 1, spec.tools = 5;
  core::ResultStepFields r = result_block::make(spec);
  r.contact_nodes = core::OneBased<std::int32_t, 1>(r.node_count);
  r.contact_nodes(1) = 2;  // one appended entry; the stored count is larger (the rest is 0)
  r.contact_point_count = 4;
  const core::ResultFieldSelection f = field_of(r);
  core::DisplayOptions d;
  d.visible_objects = core::OneBased<int, 1>::filled({1}, 0);  // no faces: only tools and markers
  d.visible_tools = core::OneBased<int, 1>::filled({5}, 1);
  d.visible_tools(2) = 0;
  d.contact_points_shown = true;
  struct Case {
    int node1, node2, spheres;
  };
  for (const Case& c : {Case{0, 0, 1}, Case{1, 5, 1}, Case{7, 0, 2}, Case{7, 3, 3}, Case{99, 3, 1}}) {
    const auto s = build({r, d, f, t, 0.0f, 1.0f, c.node1, c.node2});
    const int B = r.node_count + 6 * 21;
    // Material 1 is the contact marker; then one per tool facet: tools 1, 3, 4, 5 (8 facets each).
    EXPECT_EQ(kit::material_colour(*s, 1), kit::rgb(255, 0, 185));
    const int sphere_facets = 32;
    const int tool_facets_start = c.spheres > 0 ? 1 + sphere_facets : 1;
    const int greys[] = {224, 128, 192, 255};
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(kit::material_colour(*s, 2 + 8 * k), kit::rgb(greys[k], greys[k], greys[k])) << k;
    // Tool 3's first facet: its points follow tools 1 and 2 (9 each), hidden tool 2 included.
    const Ints q = corners(*s, tool_facets_start + 8);
    EXPECT_EQ(q[0], B + 18 + r.tool_facets(3, 1, 1));
    EXPECT_EQ(kit::facet_count(*s), c.spheres * sphere_facets + 4 * 8) << c.node1 << " " << c.node2;
    const bool marker_material = c.node1 >= 2 && c.node1 <= r.node_count;
    EXPECT_EQ(kit::material_count(), 1 + 32 + (marker_material ? 1 : 0));
  }
}

TEST_F(ResultScene, CapacitiesInSixtyFourBits) {
  core::ResultStepFields r;
  r.node_count = 100000, r.boundary_face_count = 60000, r.tool_count = 2, r.tool_point_capacity = 50;
  r.tool_facet_capacity = 90, r.contact_point_count = 7;
  core::DisplayOptions d;
  const auto one = results::result_scene_size(r, d);
  EXPECT_EQ(one.vertices, 100000 + 100 + 60000LL * 21 + 26 * 7);
  EXPECT_EQ(one.facets, 180 + 60000LL * 16 + 32 * 7 + 100);
  EXPECT_EQ(one.materials, one.facets);
  d.cut_plane_on = d.mirror_xy = d.mirror_yz = d.mirror_zx = true;
  const auto sixteen = results::result_scene_size(r, d);
  EXPECT_EQ(sixteen.vertices - 26 * 7, 16 * (one.vertices - 26 * 7));
  EXPECT_EQ(sixteen.facets - 32 * 7 - 100, 16 * (one.facets - 32 * 7 - 100));
  r.boundary_face_count = 2'000'000'000;
  d.element_resolution = 12;
  EXPECT_GT(results::result_scene_size(r, d).facets, std::int64_t{1} << 40);
  d.element_resolution = 0;  // counts as 2
  r.boundary_face_count = 1;
  r.node_count = r.tool_count = r.contact_point_count = 0;
  EXPECT_EQ(results::result_scene_size(r, d).vertices, 16 * 5);
}

}  // namespace
