// Tool contact of surface nodes on constructed tools: the codes given within and beyond the
// tolerance, the facets passed over for nodes on a symmetry plane, two tools on one node and the
// list signs, re-projection by class, keeping and releasing, corners, the wide capture of codes from
// 10000 on, degenerate facets; and the grid search against the plain loop on a fine plate.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/model_mesh.hpp"
#include "editor/gap_closing.hpp"

namespace {

using P3 = std::array<float, 3>;

struct Rig {
  core::ModelMesh m;
  int tools = 0;

  explicit Rig(const std::vector<P3>& nodes, const std::vector<float>& codes) {
    std::int32_t a = 0, b = 0;
    core::init_model_mesh(m, a, b);
    const int n = static_cast<int>(nodes.size());
    m.node_count = n;
    m.NodeCoordinates = core::OneBased<float, 2>(3, n);
    m.surface_node_list = core::OneBased<std::int32_t, 1>(n);
    m.node_symmetry_codes = core::OneBased<float, 1>(n);
    m.surface_node_count = n;
    for (int v = 1; v <= n; ++v) {
      for (int i = 1; i <= 3; ++i)
        m.NodeCoordinates(i, v) = nodes[static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(i - 1)];
      m.surface_node_list(v) = v;
      m.node_symmetry_codes(v) = codes[static_cast<std::size_t>(v - 1)];
    }
  }

  // Adds a tool of triangles given by their corners.
  void add_tool(const std::vector<std::array<P3, 3>>& facets) {
    ++tools;
    const int k = static_cast<int>(facets.size());
    const int points = 3 * k;
    if (points > m.max_tool_surface_nodes || k > m.max_tool_surface_facets) {
      core::OneBased<float, 3> nodes(9, std::max(points, m.max_tool_surface_nodes), 3);
      core::OneBased<std::int32_t, 3> f(9, std::max(k, m.max_tool_surface_facets), 3);
      for (int t = 1; t < tools; ++t) {
        for (int j = 1; j <= m.max_tool_surface_nodes; ++j)
          for (int i = 1; i <= 3; ++i) nodes(t, j, i) = m.tool_surface_nodes(t, j, i);
        for (int j = 1; j <= m.max_tool_surface_facets; ++j)
          for (int i = 1; i <= 3; ++i) f(t, j, i) = m.tool_surface_facets(t, j, i);
      }
      m.max_tool_surface_nodes = nodes.extent(2);
      m.max_tool_surface_facets = f.extent(2);
      m.tool_surface_nodes = nodes;
      m.tool_surface_facets = f;
    }
    for (int j = 0; j < k; ++j)
      for (int c = 0; c < 3; ++c) {
        const int point = 3 * j + c + 1;
        for (int i = 0; i < 3; ++i)
          m.tool_surface_nodes(tools, point, i + 1) =
              facets[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)][static_cast<std::size_t>(i)];
        m.tool_surface_facets(tools, j + 1, c + 1) = point;
      }
    m.tool_surface_node_counts(tools) = points;
    m.tool_surface_facet_counts(tools) = k;
  }

  void run(bool fast = true) {
    for (int t = 1; t <= tools; ++t)
      fast ? editor::snap_nodes_to_facing_surface(t, tools, m)
           : editor::snap_nodes_to_facing_surface_literal(t, tools, m);
  }
  P3 at(int v) const { return {m.NodeCoordinates(1, v), m.NodeCoordinates(2, v), m.NodeCoordinates(3, v)}; }
  float code(int v) const { return m.node_symmetry_codes(v); }
};

// A square plate at height z over [-10, 10]², its normals pointing down (-z), the model below it.
std::vector<std::array<P3, 3>> plate(float z, float half = 10.0f) {
  const P3 a{-half, -half, z}, b{half, -half, z}, c{half, half, z}, d{-half, half, z};
  // (V3 - V1) x (V2 - V1) points down for this order.
  return {{a, b, c}, {a, c, d}};
}

TEST(ToolContactCodes, TheCodecGivesTheToolOrNone) {
  struct Row {
    float code;
    int tools, tool;
  };
  const Row rows[] = {{-111, 1, 1}, {-3114, 4, 4}, {-3114, 3, 0}, {-10119, 9, 9}, {0, 9, 0},
                      {111, 9, 0},  {-1000, 9, 0}, {-105, 9, 5},  {-150, 9, 0}};
  for (const Row& r : rows) EXPECT_EQ(editor::contact_tool(r.code, r.tools), r.tool) << r.code;
  EXPECT_EQ(editor::symmetry_class(101), 5);
  EXPECT_EQ(editor::symmetry_class(12345), 12);
  EXPECT_EQ(editor::symmetry_class(5), -1);
  EXPECT_FLOAT_EQ(editor::tool_contact_code(3, 4), -3114.0f);
}

TEST(ToolContact, DetectionWithinTheToleranceOnly) {
  struct Row {
    const char* what;
    P3 node;
    float code, want;
  };
  const Row rows[] = {
      {"0.04 below the plate", {1, 1, -0.04f}, 0, -111},
      {"0.06 below the plate", {1, 1, -0.06f}, 0, 0},
      {"0.04 above the plate", {1, 1, 0.04f}, 0, -111},
      {"class 3", {1, 1, -0.01f}, 11, -3111},
      {"a code without class is left", {1, 1, -0.01f}, 5, 5},
      {"outside, 2 mm beyond the edge", {12, 1, -0.01f}, 0, 0},
      {"code 10000 within 2.5 mm of an edge", {12, 1, -0.01f}, 10000, -10111},
      {"code 10000 beyond 2.5 mm", {12.6f, 1, -0.01f}, 10000, 10000},
  };
  for (const Row& r : rows) {
    Rig s({r.node}, {r.code});
    s.add_tool(plate(0.0f));
    s.run();
    EXPECT_FLOAT_EQ(s.code(1), r.want) << r.what;
    EXPECT_EQ(s.at(1), r.node) << r.what;
  }
}

TEST(ToolContact, NodesOnASymmetryPlanePassOverFacetsLyingInIt) {
  // Code 1: the node lies on z = 0. The first facet lies in that plane (all corners below 0.05)
  // and is passed over; the second, tilted through z = 0.03 above the node, codes it.
  Rig s({{1, 0.3f, 0}}, {1});
  s.add_tool({{P3{0, 0, 0}, P3{4, 0, 0}, P3{4, 4, 0}}, {P3{0, 0, 0}, P3{4, 0, 0}, P3{0, 4, 0.4f}}});
  s.run();
  EXPECT_FLOAT_EQ(s.code(1), -1111);
  // With the tilted facet missing the node stays free.
  Rig t({{1, 0.3f, 0}}, {1});
  t.add_tool({{P3{0, 0, 0}, P3{4, 0, 0}, P3{4, 4, 0}}});
  t.run();
  EXPECT_FLOAT_EQ(t.code(1), 1);
}

TEST(ToolContact, TheLowerToolCodesAndTheLastRestoresTheList) {
  Rig s({{1, 1, -0.01f}, {30, 30, 30}}, {0, 0});
  s.add_tool(plate(0.0f));
  s.add_tool(plate(0.02f));
  editor::snap_nodes_to_facing_surface(1, 2, s.m);
  EXPECT_FLOAT_EQ(s.code(1), -111);
  EXPECT_EQ(s.m.surface_node_list(1), -1);
  editor::snap_nodes_to_facing_surface(2, 2, s.m);
  EXPECT_FLOAT_EQ(s.code(1), -111);
  EXPECT_EQ(s.m.surface_node_list(1), 1);
  EXPECT_EQ(s.m.surface_node_list(2), 2);
  // One tool: no entry is ever negated.
  Rig one({{1, 1, -0.01f}}, {0});
  one.add_tool(plate(0.0f));
  editor::snap_nodes_to_facing_surface(1, 1, one.m);
  EXPECT_EQ(one.m.surface_node_list(1), 1);
  EXPECT_FLOAT_EQ(one.code(1), -111);
}

TEST(ToolContact, ReprojectionByClass) {
  // A plate tilted along z = 0.5 x, normals pointing down and to +x.
  const P3 a{-10, -10, -5}, b{10, -10, 5}, c{10, 10, 5}, d{-10, 10, -5};
  const std::vector<std::array<P3, 3>> tilted{{a, b, c}, {a, c, d}};
  const float nx = 1.0f / std::sqrt(5.0f), nz = -2.0f / std::sqrt(5.0f);
  const P3 p{0, 0, -0.3f};
  const float s_value = nx * (a[0] - p[0]) + nz * (a[2] - p[2]);
  ASSERT_LT(s_value, -0.2f);
  struct Row {
    const char* what;
    float code;
    P3 want;
  };
  const Row rows[] = {
      {"class 0 goes along the normal", -111, {p[0] + s_value * nx, 0, p[2] + s_value * nz}},
      {"class 1 keeps z", -1111, {p[0] + s_value * nx / (nx * nx), 0, p[2]}},
      {"class 7 stays", -7111, p},
  };
  for (const Row& r : rows) {
    Rig s({p}, {r.code});
    s.add_tool(tilted);
    s.run();
    EXPECT_FLOAT_EQ(s.code(1), r.code) << r.what;
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(s.at(1)[static_cast<std::size_t>(i)], r.want[static_cast<std::size_t>(i)], 2e-5) << r.what;
    if (r.code != -7111) {
      EXPECT_NEAR(0.5f * s.at(1)[0] - s.at(1)[2], 0.0f, 2e-5) << r.what << ": on the plate";
    }
  }
}

TEST(ToolContact, KeptInFrontReleasedBeyondAndHandedOver) {
  struct Row {
    const char* what;
    float z;
    bool second_tool;
    float want;
  };
  const Row rows[] = {
      {"0.03 in front: kept", 0.03f, false, -111},
      {"0.1 in front: released", 0.1f, false, 0},
      {"0.1 in front, a second tool there: handed over", 0.1f, true, -112},
  };
  for (const Row& r : rows) {
    Rig s({{1, 1, r.z}}, {-111});
    s.add_tool(plate(0.0f));
    if (r.second_tool) s.add_tool(plate(0.12f));
    s.run();
    EXPECT_FLOAT_EQ(s.code(1), r.want) << r.what;
    EXPECT_FLOAT_EQ(s.at(1)[2], r.z) << r.what;
  }
  // A released class-10 code keeps its series.
  Rig s({{1, 1, 0.3f}}, {-10111});
  s.add_tool(plate(0.0f));
  s.run();
  EXPECT_FLOAT_EQ(s.code(1), 10110);
}

TEST(ToolContact, ACornerBehindTheSurfacePullsTheNodeOntoIt) {
  // Beyond the plate's corner (10, 10, 0), below it: neither the inside nor an edge foot exists.
  Rig s({{10.5f, 10.4f, -0.1f}}, {-111});
  s.add_tool(plate(0.0f));
  s.run();
  EXPECT_EQ(s.at(1), (P3{10, 10, 0}));
  EXPECT_FLOAT_EQ(s.code(1), -111);
}

TEST(ToolContact, DegenerateToolsLeaveNodesAlone) {
  // A facet of zero area, and a tool without facets.
  Rig s({{1, 1, -0.3f}, {1, 1, -0.01f}}, {-111, 0});
  s.add_tool({{P3{0, 0, 0}, P3{1, 1, 0}, P3{2, 2, 0}}});
  s.run();
  EXPECT_EQ(s.at(1), (P3{1, 1, -0.3f}));
  EXPECT_FLOAT_EQ(s.code(1), -111);
  EXPECT_FLOAT_EQ(s.code(2), 0);
  Rig t({{1, 1, -0.3f}}, {-111});
  t.add_tool({});
  t.run();
  EXPECT_EQ(t.at(1), (P3{1, 1, -0.3f}));
}

TEST(ToolContact, TheGridGivesWhatThePlainLoopGives) {
  // A plate of 20000 triangles, wavy, and nodes scattered around it with all kinds of codes.
  std::vector<std::array<P3, 3>> facets;
  const int cells = 100;
  auto h = [](float x, float y) { return 0.2f * std::sin(x) * std::cos(0.7f * y); };
  const float step = 0.4f;
  for (int i = 0; i < cells; ++i)
    for (int j = 0; j < cells; ++j) {
      const float x0 = -20 + step * i, y0 = -20 + step * j, x1 = x0 + step, y1 = y0 + step;
      const P3 a{x0, y0, h(x0, y0)}, b{x1, y0, h(x1, y0)}, c{x1, y1, h(x1, y1)}, d{x0, y1, h(x0, y1)};
      facets.push_back({a, b, c});
      facets.push_back({a, c, d});
    }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> xy(-23, 23), dz(-0.12f, 0.12f);
  const float kinds[] = {0, 1, 10, 100, 11, 111, 10000, 12000, -111, -1111, -10111, 5};
  std::uniform_int_distribution<int> kind(0, 11);
  std::vector<P3> nodes;
  std::vector<float> codes;
  for (int k = 0; k < 2000; ++k) {
    const float x = xy(rng), y = xy(rng);
    nodes.push_back({x, y, h(x, y) + dz(rng)});
    codes.push_back(kinds[kind(rng)]);
  }
  Rig fast(nodes, codes), plain(nodes, codes);
  fast.add_tool(facets);
  plain.add_tool(facets);
  fast.add_tool(plate(0.1f));
  plain.add_tool(plate(0.1f));
  fast.run(true);
  plain.run(false);
  EXPECT_EQ(fast.m.node_symmetry_codes.storage(), plain.m.node_symmetry_codes.storage());
  EXPECT_EQ(fast.m.NodeCoordinates.storage(), plain.m.NodeCoordinates.storage());
  EXPECT_EQ(fast.m.surface_node_list.storage(), plain.m.surface_node_list.storage());
  int coded = 0;
  for (int v = 1; v <= fast.m.node_count; ++v)
    coded += fast.code(v) < 0 && codes[static_cast<std::size_t>(v - 1)] >= 0 ? 1 : 0;
  EXPECT_GT(coded, 100);
}

}  // namespace
