// The projection onto the tool facets: its cases one by one, and the facet grid against the plain
// search on generated contact models with many-triangle tools and facets without a plane.
#include <gtest/gtest.h>

#include <cstring>

#include "contact_model.hpp"
#include "literal_projection.hpp"
#include "remesh_steps/kernels.hpp"
#include "sarnix3/ensure_tool_contact.hpp"

namespace {

namespace rf = formats::restart_file;
namespace rpt = formats::tool_contact_report;

// A tool of triangles given by their corners.
rf::Tool triangles(const std::vector<std::array<double, 9>>& corners) {
  rf::Tool t;
  t.facet_count = int(corners.size());
  t.node_count = 3 * t.facet_count;
  t.nodes.create({3, t.node_count}, 0.0);
  t.facets.create({3, t.facet_count}, 0);
  for (int f = 1; f <= t.facet_count; ++f)
    for (int c = 0; c < 3; ++c) {
      for (int a = 0; a < 3; ++a)
        t.nodes(a + 1, 3 * (f - 1) + c + 1) = corners[std::size_t(f - 1)][std::size_t(3 * c + a)];
      t.facets(c + 1, f) = 3 * (f - 1) + c + 1;
    }
  return t;
}

rf::ToolSet tool_set(std::vector<rf::Tool> tools) {
  rf::ToolSet s;
  for (const rf::Tool& t : tools) {
    s.facet_max = std::max(s.facet_max, t.facet_count);
    s.node_max = std::max(s.node_max, t.node_count);
  }
  s.tools = std::move(tools);
  return s;
}

struct Projected {
  std::vector<double> xyz;
  std::string report;
  int status = 0;
  bool fits = true;
};

// Both projections on the same input: equal coordinates, report and status; the fast one returned.
Projected both(const std::vector<double>& xyz, const std::vector<int>& candidates, const rf::ToolSet& tools,
               double tolerance) {
  Projected r[2];
  int i = 0;
  for (sarnix3::ProjectRoutine p : {sarnix3::ProjectRoutine(sarnix3::project_nodes_to_tools),
                                    sarnix3::ProjectRoutine(literal::project_nodes_to_tools)}) {
    r[i].xyz = xyz;
    rpt::begin(r[i].report);
    r[i].fits = p(r[i].xyz, candidates, tools, tolerance, r[i].report, r[i].status);
    ++i;
  }
  EXPECT_EQ(r[0].status, r[1].status);
  EXPECT_EQ(r[0].fits, r[1].fits);
  EXPECT_TRUE(r[0].report == r[1].report);
  EXPECT_EQ(0, std::memcmp(r[0].xyz.data(), r[1].xyz.data(), xyz.size() * sizeof(double)));
  return r[0];
}

const std::array<double, 9> floor_z0{0, 0, 0, 10, 0, 0, 0, 10, 0};  // in the plane z = 0

TEST(Projection, OneHexahedronGivesItsEightNodesInFaceOrder) {
  std::vector<int> hex{1, 2, 3, 4, 5, 6, 7, 8}, list(8);
  ASSERT_EQ(remesh_steps::collect_boundary_face_nodes(hex, list, 1), 8);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 3, 4, 7, 8, 5, 6}));
}

TEST(Projection, Cases) {
  struct Case {
    const char* what;
    std::vector<double> xyz;  // one node
    std::vector<std::array<double, 9>> tool_1, tool_2;
    double tolerance;
    std::vector<double> expected;
    int reported;  // 0: no record, else the tool named
    int status = 0;
  };
  const std::array<double, 9> higher{0, 0, 0.003, 10, 0, 0.003, 0, 10, 0.003};
  const std::array<double, 9> two_equal{0, 0, 1, 0, 0, 1, 5, 5, 1};
  const Case cases[] = {
      {"exactly at the tolerance", {1, 1, 0.01}, {floor_z0}, {}, 0.01, {1, 1, 0}, 1},
      {"beyond the tolerance", {1, 1, 0.0101}, {floor_z0}, {}, 0.01, {1, 1, 0.0101}, 0},
      {"foot point outside the facet", {11, 1, 0.005}, {floor_z0}, {}, 0.01, {11, 1, 0.005}, 0},
      {"a change below 1e-10 moves but is not reported", {1, 1, 1e-11}, {floor_z0}, {}, 0.01, {1, 1, 0}, 0},
      {"the first tool wins though the second is nearer", {1, 1, 0.004}, {floor_z0}, {higher}, 0.01, {1, 1, 0}, 1},
      {"a later facet of the same tool is not tried", {1, 1, 0.004}, {floor_z0, higher}, {}, 0.01, {1, 1, 0}, 1},
      {"no tools", {1, 1, 0.004}, {}, {}, 0.01, {1, 1, 0.004}, 0},
      {"a facet without a plane that the search reaches",
       {1, 1, 0.5},
       {two_equal, floor_z0},
       {},
       0.01,
       {1, 1, 0.5},
       0,
       5},
      {"one that it does not reach", {1, 1, 0.004}, {floor_z0, two_equal}, {}, 0.01, {1, 1, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<rf::Tool> tools;
    if (!c.tool_1.empty()) tools.push_back(triangles(c.tool_1));
    if (!c.tool_2.empty()) tools.push_back(triangles(c.tool_2));
    const Projected p = both(c.xyz, {1}, tool_set(tools), c.tolerance);
    EXPECT_EQ(p.xyz, c.expected);
    EXPECT_EQ(p.status, c.status);
    std::string expected;
    rpt::begin(expected);
    if (c.reported) {
      ASSERT_TRUE(rpt::append_moved_node(expected, 1, c.reported, c.xyz.data(), c.expected.data()));
    }
    EXPECT_EQ(p.report, expected);
  }
}

TEST(Projection, BoxBoundsOfTheFacet) {
  // A large facet lets the area test pass a little outside its edge; the box test stops it 0.01
  // beyond the corners, and bounds of magnitude below 0.01 are pushed out to 0.01.
  const std::array<double, 9> big{0, 0, 0, 1000, 0, 0, 0, 1000, 0};
  const rf::ToolSet tools = tool_set({triangles({big})});
  EXPECT_EQ(both({-0.02, 10, 0.001}, {1}, tools, 0.01).xyz, (std::vector<double>{-0.02, 10, 0.001}));
  EXPECT_EQ(both({-0.005, 10, 0.001}, {1}, tools, 0.01).xyz, (std::vector<double>{-0.005, 10, 0}));
  // Corners at z = 0.005: z bounds -0.01 and 0.015, so the foot point at 0.005 passes.
  const std::array<double, 9> raised{0, 0, 0.005, 10, 0, 0.005, 0, 10, 0.005};
  const Projected p = both({1, 1, 0.012}, {1}, tool_set({triangles({raised})}), 0.01);
  EXPECT_EQ(p.xyz[1], 1.0);
  EXPECT_NEAR(p.xyz[2], 0.005, 1e-15);
}

TEST(Projection, DegenerateFacetStopsAtTheFirstNodeWhoseSearchReachesIt) {
  // Node 1 is taken by facet 1; node 2 by nothing before the flat facet: status 5 with node 1 moved
  // and reported, node 3 (which facet 1 would take) untouched.
  const std::array<double, 9> flat{5, 5, 5, 6, 6, 6, 7, 7, 7};  // collinear corners
  const rf::ToolSet tools = tool_set({triangles({floor_z0, flat})});
  const Projected p = both({1, 1, 0.005, 50, 50, 50, 2, 2, 0.005}, {1, 2, 3}, tools, 0.01);
  EXPECT_EQ(p.status, 5);
  EXPECT_EQ(p.xyz, (std::vector<double>{1, 1, 0, 50, 50, 50, 2, 2, 0.005}));
  EXPECT_NE(p.report.find("      1       1"), std::string::npos);
  EXPECT_EQ(p.report.find("      3       1"), std::string::npos);
}

class ProjectionGenerated : public ::testing::TestWithParam<bench_gen::ContactModelSpec> {};

TEST_P(ProjectionGenerated, FastEqualsLiteral) {
  const bench_gen::RestartPair m = bench_gen::make_contact_model(GetParam());
  const rf::Workpiece& w = m.workpiece;
  std::vector<int> list(std::size_t(w.header.node_count));
  list.resize(std::size_t(remesh_steps::collect_boundary_face_nodes(
      std::span<const int>(w.elements.data(), w.elements.size()), list, w.header.element_count)));
  const std::vector<double> xyz(w.nodes.begin(), w.nodes.end());
  for (double tolerance : {0.01, 0.03, 0.2}) {
    SCOPED_TRACE(tolerance);
    const Projected p = both(xyz, list, m.tools, tolerance);
    EXPECT_EQ(p.status, GetParam().flat_facet == 0 ? 0 : 5);
    // Nodes move before the search first reaches a facet without a plane, except when it is
    // reached by the first node.
    if (GetParam().flat_tool == 2) {
      EXPECT_GT(p.report.size(), 3000u);
    }
  }
}

bench_gen::ContactModelSpec contact(int cells, int divisions, double scatter, int flat = 0, bool third = true,
                                    int flat_tool = 1, int layers = 0) {
  bench_gen::ContactModelSpec s;
  s.cells = cells;
  s.tool_divisions = divisions;
  s.scatter = scatter;
  s.flat_facet = flat;
  s.second_top_tool = third;
  s.flat_tool = flat_tool;
  s.layers = layers;
  return s;
}

INSTANTIATE_TEST_SUITE_P(Models, ProjectionGenerated,
                         ::testing::Values(contact(12, 10, 0.02), contact(20, 60, 0.03), contact(9, 4, 0.05, 0, false),
                                           contact(12, 10, 0.02, 3), contact(12, 10, 0.004, 180, true, 2, 1)));

}  // namespace
