// The cases at the edges of the transfer: which old element places a centroid, the rounding of the
// flags, the blocks an old restart lacks, the name of the new mesh, the clamps of the output, and the
// files read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "formats/neutral_result_file.hpp"
#include "literal_transfer.hpp"
#include "remesh_steps/field_averaging.hpp"
#include "transfer_folder.hpp"

namespace {

namespace rs = remesh_steps;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;
namespace neu = formats::neutral_result_file;
using wobrin3::Placement;

// Axis-aligned cubes as hexahedra, each with its own 8 nodes.
struct Cubes {
  core::OneBased<double, 2> nodes;
  core::OneBased<int, 2> elements;
  void add(double x, double y, double z, double side) {
    const int n0 = nodes.exists() ? nodes.count() : 0, e = elements.exists() ? elements.count() : 0;
    nodes.resize({3, n0 + 8}, 0.0);
    elements.resize({8, e + 1}, 0);
    const double corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int k = 0; k < 8; ++k) {
      nodes(1, n0 + k + 1) = x + side * corner[k][0];
      nodes(2, n0 + k + 1) = y + side * corner[k][1];
      nodes(3, n0 + k + 1) = z + side * corner[k][2];
      elements(k + 1, e + 1) = n0 + k + 1;
    }
  }
};

TEST(TransferLocation, FirstOldElementInNumberOrderPlacesTheCentroid) {
  Cubes old;
  old.add(0, 0, 0, 1);           // 1
  old.add(1, 0, 0, 1);           // 2, beside 1
  old.add(20, 0, 0, 1);          // 3
  old.add(40, 0, 0, 1);          // 4
  old.add(-40, 0, 0, 1);         // 5
  old.add(60, 0, 0, 1);          // 6
  old.add(20.1, 0.1, 0.1, 0.2);  // 7, its centroid inside 3
  core::OneBased<double, 2> old_c;
  wobrin3::compute_centroids(old.nodes, old.elements, old_c);
  const double tolerance = wobrin3::coincidence_factor * wobrin3::reference_length(old.nodes, old.elements);
  EXPECT_NEAR(tolerance, 0.2 * 0.009999999776482582, 1e-15);
  struct Case {
    const char* name;
    double x, y, z;
    int element;
    bool interpolated;
  } cases[] = {
      {"inside 3, coinciding with 7", 20.2, 0.2, 0.2, 3, true},
      {"just outside 1, inside 2: 1 extrapolates", 1.05, 0.5, 0.5, 1, true},
      {"beyond -0.11 of 1: 2", 1.2, 0.5, 0.5, 2, true},
      {"on the centroid of 1", 0.5, 0.5, 0.5, 1, false},
      {"as far from 4 as from 6: the lower number", 50.5, 0.5, 0.5, 4, false},
      {"nowhere near: nearer than 1e20 to none", 1e21, 0, 0, 0, false},
      {"not a number", std::nan(""), 0, 0, 0, false},
  };
  core::OneBased<double, 2> new_c(3, int(std::size(cases)));
  for (int i = 1; i <= new_c.count(); ++i) {
    new_c(1, i) = cases[i - 1].x;
    new_c(2, i) = cases[i - 1].y;
    new_c(3, i) = cases[i - 1].z;
  }
  const wobrin3::LocationInput in{old.nodes, old.elements, old_c, new_c, tolerance};
  for (bool fast : {true, false}) {
    std::vector<Placement> p;
    if (fast) {
      wobrin3::locate_new_elements(in, p, 2);
      wobrin3::find_nearest_elements(in, p, 2);
    } else {
      literal::locate_new_elements(in, p, 1);
      literal::find_nearest_elements(in, p, 1);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(p[i].element, cases[i].element) << cases[i].name << (fast ? " (fast)" : " (plain)");
      EXPECT_EQ(p[i].tet != 0, cases[i].interpolated) << cases[i].name << (fast ? " (fast)" : " (plain)");
    }
    EXPECT_LT(std::min({p[1].l[0], p[1].l[1], p[1].l[2], p[1].l[3]}), 0.0);  // extrapolated
  }
}

// The nearest centroid among clouds with exact ties, coinciding centroids, points far out and
// distances whose squares differ while their roots are equal: the tree search against the scan.
TEST(TransferLocation, NearestCentroidEqualsTheScanOnTiesAndRoundedRoots) {
  struct Cloud {
    const char* name;
    std::vector<std::array<double, 3>> old_c, new_c;
  };
  std::vector<Cloud> clouds;
  {
    // Squares 1 + 2^-52 and 1 whose roots are both 1: a tie, so the lower number wins even though
    // its square is the larger; then the same with the numbers swapped. Fillers give the tree leaves.
    // The tie is asked again after queries found each of the two (the next query's first candidate).
    const double y = std::ldexp(1.0, -26);
    for (int swap = 0; swap < 2; ++swap) {
      Cloud c{swap ? "equal roots, larger square second" : "equal roots, larger square first",
              {},
              {{0, 0, 0}, {1, y, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}}};
      c.old_c = swap ? std::vector<std::array<double, 3>>{{1, 0, 0}, {1, y, 0}}
                     : std::vector<std::array<double, 3>>{{1, y, 0}, {1, 0, 0}};
      for (int k = 0; k < 40; ++k) c.old_c.push_back({3.0 + k, -2.0 - k, 1.5});
      std::reverse(c.old_c.begin(), c.old_c.end());
      clouds.push_back(c);
    }
  }
  {
    // A lattice with every centroid twice, queried at lattice points, cell centres and edge middles.
    Cloud c{"lattice with doubles", {}, {}};
    for (int twice = 0; twice < 2; ++twice)
      for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 7; ++j)
          for (int k = 0; k < 5; ++k) c.old_c.push_back({0.25 * i, 0.25 * j, 0.25 * k});
    for (int i = -1; i < 19; ++i)
      for (int j = -1; j < 15; ++j)
        for (int k = -1; k < 11; k += 3) c.new_c.push_back({0.125 * i, 0.125 * j, 0.125 * k});
    clouds.push_back(c);
  }
  {
    // Random points rounded to a coarse grid (many equal distances), with some far out and some
    // not finite.
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> g(-20, 20);
    Cloud c{"random on a coarse grid", {}, {}};
    for (int e = 0; e < 3000; ++e) c.old_c.push_back({0.5 * g(rng), 0.5 * g(rng), 0.25 * g(rng)});
    c.old_c[17] = {1e300, 0, 0};
    c.old_c[18] = {std::nan(""), 0, 0};
    c.old_c[19] = {HUGE_VAL, 1, 1};
    for (int e = 0; e < 2000; ++e) c.new_c.push_back({0.25 * g(rng), 0.5 * g(rng) + 0.125, 0.75 * g(rng)});
    c.new_c.push_back({1e300, 0, 0});
    c.new_c.push_back({-1e200, 1e200, 0});
    c.new_c.push_back({std::nan(""), 0, 0});
    clouds.push_back(c);
  }
  for (const Cloud& c : clouds) {
    core::OneBased<double, 2> old_c(3, int(c.old_c.size())), new_c(3, int(c.new_c.size()));
    for (std::size_t e = 0; e < c.old_c.size(); ++e)
      for (int a = 0; a < 3; ++a) old_c(a + 1, int(e + 1)) = c.old_c[e][std::size_t(a)];
    for (std::size_t e = 0; e < c.new_c.size(); ++e)
      for (int a = 0; a < 3; ++a) new_c(a + 1, int(e + 1)) = c.new_c[e][std::size_t(a)];
    const core::OneBased<double, 2> no_nodes;
    const core::OneBased<int, 2> no_elements;
    const wobrin3::LocationInput in{no_nodes, no_elements, old_c, new_c, 0.0};
    std::vector<Placement> want(c.new_c.size());
    literal::find_nearest_elements(in, want, 1);
    for (int threads : {1, 3}) {
      std::vector<Placement> got(c.new_c.size());
      wobrin3::find_nearest_elements(in, got, threads);
      for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i].element, want[i].element) << c.name << ", query " << i + 1 << ", threads " << threads;
    }
    if (c.name[0] == 'e') {
      for (std::size_t i : {0, 2, 4})
        EXPECT_EQ(want[i].element, 41) << c.name;  // the first of the pair after the reversal
      EXPECT_NE(want[1].element, want[3].element) << c.name;
    }
  }
}

TEST(TransferLocation, FlagRoundingAndGroupLists) {
  const std::pair<double, int> flags[] = {{2.5, 3}, {-2.5, -3}, {2.49, 2}, {0.5, 1}, {-0.49, 0}, {std::nan(""), 0}};
  for (auto [v, r] : flags) EXPECT_EQ(wobrin3::round_flag(v), r) << v;
  struct Case {
    const char* text;
    int count;
    std::vector<int> groups;
  } lists[] = {
      {"2-5", 3, {2, 5, 0}}, {"3-1-2", 3, {3, 1, 2}}, {"7", 2, {7, 0}}, {"4 9", 2, {4, 9}},
      {"x-2", 2, {0, 2}},    {"none", 1, {0}},        {"1-2", -1, {}},
  };
  for (const Case& k : lists) EXPECT_EQ(wobrin3::parse_group_list(k.text, k.count), k.groups) << k.text;
}

class TransferEdges : public wobrin3_test::TransferFolder {};

TEST_F(TransferEdges, IdenticalMeshCopiesEveryElementAndAveragesTheNodes) {
  bench_gen::RemeshPairSpec spec;
  spec.nasty = bench_gen::Nasty::identical_mesh;
  write_inputs(bench_gen::make_remesh_pair(spec));
  rf::Workpiece old;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rst", old));
  wobrin3::NewMesh mesh;
  gm::GeneratedMesh g;
  ASSERT_TRUE(gm::read_exact(dir / "case_fem_5.gen", g, mesh.nodes));
  mesh.elements = g.connectivity;
  mesh.objects = g.object_ids;
  wobrin3::TransferResult r;
  EXPECT_EQ(wobrin3::transfer_fields(old, mesh, 1, 2, {}, r), 0);
  const int E = old.header.element_count;
  std::vector<double> mean(static_cast<std::size_t>(E));
  for (int e = 1; e <= E; ++e) {
    EXPECT_EQ(r.element_record(1, e), old.element_values(1, e));
    EXPECT_EQ(r.element_record(6, e), old.element_values(5, e));
    EXPECT_EQ(r.element_record(13, e), old.gauss_values(1, e));
    EXPECT_EQ(r.element_flags(e), old.element_flags(e));
    double s = 0;
    for (int k = 1; k <= 8; ++k) s += old.node_scalars(old.elements(k, e));
    mean[std::size_t(e - 1)] = s / 8.0;
  }
  // The new nodal values are the weighted means of the elements' node averages, not the old values.
  std::vector<double> expected;
  int status = 0;
  rs::average_element_field_by_volume(mesh.nodes, mesh.elements, mean, expected, status);
  int differ = 0;
  for (int n = 1; n <= old.header.node_count; ++n) {
    EXPECT_EQ(r.node_scalars(n), expected[std::size_t(n - 1)]);
    differ += r.node_scalars(n) != old.node_scalars(n);
  }
  EXPECT_GT(differ, 0);
}

TEST_F(TransferEdges, OutputClampsMissingBlocksAndTheFilesReadBack) {
  bench_gen::RemeshPair p = bench_gen::make_remesh_pair({});
  rf::Workpiece& old = p.old.workpiece;
  old.element_flags = {};
  old.element_extra = {};
  write_inputs(p);
  rf::Workpiece read_old;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rst", read_old));
  wobrin3::NewMesh mesh;
  gm::GeneratedMesh g;
  ASSERT_TRUE(gm::read_exact(dir / "case_fem_5.gen", g, mesh.nodes));
  mesh.title = g.title;
  mesh.elements = g.connectivity;
  mesh.objects = g.object_ids;
  wobrin3::TransferResult r;
  ASSERT_EQ(wobrin3::transfer_fields(read_old, mesh, 2, 8, {}, r), 0);
  for (int e = 1; e <= r.element_flags.count(); ++e) {
    EXPECT_EQ(r.element_flags(e), 0);
    EXPECT_EQ(r.element_record(12, e), 0.0);
  }
  r.element_record(1, 1) = 0.999995;
  r.element_record(1, 2) = -0.2;
  r.element_record(10, 3) = -3.0;
  mesh.nodes(1, 1) = 0.0009;
  wobrin3::TransferFiles files;
  // Objects 3 and 4 have no group in a short list: their elements are written with group 0, and the
  // neutral file's reader reports that as damage where the file is opened.
  ASSERT_EQ(wobrin3::encode_transfer_results(read_old, p.old.tools, mesh, {2, 5, 0, 0}, r, files), 0);
  {
    neu::Content short_list;
    EXPECT_FALSE(neu::read_text(files.neutral, short_list));
    rf::Workpiece w0;
    ASSERT_TRUE(rf::read_workpiece_text(files.workpiece, w0));
    bool group_0 = false;
    for (int e = 1; e <= mesh.elements.count(); ++e) group_0 = group_0 || w0.element_group(e) == 0;
    EXPECT_TRUE(group_0);
  }
  ASSERT_EQ(wobrin3::encode_transfer_results(read_old, p.old.tools, mesh, {2, 5, 7, 9}, r, files), 0);

  rf::Workpiece w;
  ASSERT_TRUE(rf::read_workpiece_text(files.workpiece, w));
  neu::Content n;
  ASSERT_TRUE(neu::read_text(files.neutral, n));
  EXPECT_EQ(w.element_values(1, 1), 1.0);
  EXPECT_EQ(w.element_values(1, 2), 0.0);
  EXPECT_EQ(w.element_values(9, 3), 3.0);
  EXPECT_EQ(n.current_density[0], 1.0f);
  EXPECT_EQ(n.current_density[1], 0.0f);
  EXPECT_EQ(n.strain[7 * 2 + 6], 3.0f);
  EXPECT_EQ(w.nodes(1, 1), 0.0);
  EXPECT_EQ(n.coordinates[0], 0.0f);
  EXPECT_EQ(w.element_group(1), 2);
  EXPECT_EQ(n.element_objects[0], 2);
  // Blocks the old restart lacked stay empty; the Gauss values come with the new element count.
  EXPECT_EQ(w.element_flags.exists() ? w.element_flags.count() : 0, 0);
  EXPECT_EQ(w.element_extra.exists() ? w.element_extra.count() : 0, 0);
  EXPECT_EQ(w.gauss_values.count(), mesh.elements.count());
  EXPECT_EQ(w.header.surface_node_count, 0);
  EXPECT_EQ(w.header.coded_node_count, 0);
  EXPECT_EQ(w.node_vectors.count(), mesh.nodes.count());
  EXPECT_EQ(w.link_count, 0);
  // The neutral file holds the values as their seven-digit text.
  for (int k = 1; k <= mesh.nodes.count(); k += 97) {
    char seven[40];
    std::snprintf(seven, sizeof seven, "%.6e", double(float(r.node_scalars(k))));
    EXPECT_EQ(n.temperature[std::size_t(k - 1)], float(std::strtod(seven, nullptr))) << k;
  }
  EXPECT_EQ(n.tools.size(), p.old.tools.tools.size());
  // The tool restart as read.
  std::string tools_in;
  ASSERT_TRUE(rf::encode_tools(p.old.tools, tools_in));
  rf::ToolSet t;
  ASSERT_TRUE(rf::read_tools_text(files.tools, t));
  std::string tools_again;
  ASSERT_TRUE(rf::encode_tools(t, tools_again));
  EXPECT_EQ(tools_again, tools_in);
  EXPECT_EQ(files.tools, read("case_tool_5.rst"));
}

TEST_F(TransferEdges, NewMeshNameAndSmallCoordinates) {
  bench_gen::RemeshPair p = bench_gen::make_remesh_pair({});
  // The nodes nearest to x = 0 and to y = 0 moved onto 0.0004 and -0.002.
  int a = 1, b = 1;
  for (int n = 1; n <= p.mesh.node_count(); ++n) {
    if (std::fabs(p.mesh.coordinates(1, n)) < std::fabs(p.mesh.coordinates(1, a))) a = n;
    if (std::fabs(p.mesh.coordinates(2, n)) < std::fabs(p.mesh.coordinates(2, b))) b = n;
  }
  p.mesh.coordinates(1, a) = 0.0004f;
  p.mesh.coordinates(2, b) = -0.002f;
  write_inputs(p, "fem3.rst", "die3.rst", "mesh3.gen");
  struct Case {
    int reserved_2;
    const char* target;
    int status;
  } cases[] = {{1, "fem3.rst", 0}, {0, "fem3.rst", 5}, {1, "./fem3.rst", 5}};
  for (const Case& k : cases) {
    write_control(1, k.target, 0, k.reserved_2);
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    EXPECT_EQ(remesh_steps::run_step_frame(remesh_steps::Program::wobrin3, wobrin3::transfer_field_variables, o).status,
              k.status)
        << k.reserved_2 << " " << k.target;
  }
  rf::Workpiece w;
  ASSERT_TRUE(rf::read_workpiece(dir / "fem3.rs2", w));
  EXPECT_EQ(w.nodes(1, a), 0.0);
  EXPECT_EQ(w.nodes(2, b), -0.002);
  EXPECT_EQ(read("die3.rs2"), read("die3.rst"));
}

}  // namespace
