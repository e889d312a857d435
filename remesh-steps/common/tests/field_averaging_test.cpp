// Gauss-point volumes, the volume-weighted mean, the least-squares projection and the band solve.
#include "remesh_steps/field_averaging.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "remesh_pair.hpp"
#include "remesh_steps/box_grid.hpp"
#include "support/literal_field_averaging.hpp"

namespace {

namespace rs = remesh_steps;

// Unit cubes side by side along x, `count` of them, node numbers running along the bottom then the top.
struct Bar {
  core::OneBased<double, 2> nodes;
  core::OneBased<int, 2> elements;
};

Bar bar(int count, double width = 1.0) {
  Bar b;
  const int per_layer = 2 * (count + 1);
  b.nodes.create(3, 2 * per_layer, 0.0);
  for (int z = 0; z < 2; ++z)
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x <= count; ++x) {
        const int n = 1 + x + (count + 1) * y + per_layer * z;
        b.nodes(1, n) = x * width;
        b.nodes(2, n) = y;
        b.nodes(3, n) = z;
      }
  b.elements.create(8, count, 0);
  for (int e = 1; e <= count; ++e) {
    const int a = e, c = e + 1, d = e + 1 + (count + 1), f = e + (count + 1);
    const int q[8] = {a, c, d, f, a + per_layer, c + per_layer, d + per_layer, f + per_layer};
    for (int k = 0; k < 8; ++k) b.elements(k + 1, e) = q[k];
  }
  return b;
}

bool same_bits(const core::OneBased<double, 2>& a, const core::OneBased<double, 2>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(FieldAveraging, UnitCubeAndItsMirrorImage) {
  Bar b = bar(1);
  double c[24];
  rs::element_corners(b.nodes, b.elements, 1, c);
  bool negative = false;
  for (const rs::Hex8Point& g : rs::gauss_points()) EXPECT_DOUBLE_EQ(rs::eval_hex8_jacobian(c, g.dn, negative), 0.125);
  EXPECT_DOUBLE_EQ(rs::hex8_volume(c, negative), 1.0);
  EXPECT_FALSE(negative);
  // Corners 1-4 swapped with 5-8: negative determinants, a negative volume, status 6.
  int* q = b.elements.entry(1);
  std::swap_ranges(q, q + 4, q + 4);
  rs::element_corners(b.nodes, b.elements, 1, c);
  EXPECT_DOUBLE_EQ(rs::hex8_volume(c, negative), -1.0);
  EXPECT_TRUE(negative);
  core::OneBased<double, 2> values(20, 1), record;
  core::OneBased<double, 1> scalars(8);
  std::vector<double> volume;
  int status = 0;
  rs::average_gauss_values_by_volume(b.nodes, b.elements, values, scalars, record, volume, status);
  EXPECT_EQ(status, 6);
  EXPECT_DOUBLE_EQ(volume[0], -1.0);
}

TEST(FieldAveraging, SharedNodeTakesTheVolumeWeightedMean) {
  // Volumes 1 and 3 with values 10 and 20: (10 x 1 + 20 x 3) / 4 = 17.5 on the shared face.
  Bar b = bar(2);
  for (int n = 1; n <= b.nodes.count(); ++n)
    if (b.nodes(1, n) == 2.0) b.nodes(1, n) = 4.0;
  core::OneBased<double, 2> values(20, 2), record;
  core::OneBased<double, 1> scalars(12);
  for (int n = 1; n <= 12; ++n) scalars(n) = 100 + n;
  values(2, 1) = 10;
  values(2, 2) = 20;
  values(11, 1) = 0;  // flags 0 and 1 give a fraction on the shared face
  values(11, 2) = 1;
  std::vector<double> volume;
  int status = 0;
  rs::average_gauss_values_by_volume(b.nodes, b.elements, values, scalars, record, volume, status);
  EXPECT_EQ(status, 0);
  EXPECT_DOUBLE_EQ(record(2, 2), 17.5);  // node 2 lies on both elements
  EXPECT_DOUBLE_EQ(record(2, 1), 10.0);
  EXPECT_DOUBLE_EQ(record(11, 2), 0.75);
  EXPECT_EQ(record(3, 2), 102);  // the node's own scalar, never averaged

  // The same with one field, and a node in no element gets 0.
  Bar loose = bar(1);
  loose.nodes.resize({3, 9}, 0.0);
  std::vector<double> node_value;
  rs::average_element_field_by_volume(loose.nodes, loose.elements, {4.0}, node_value, status);
  EXPECT_EQ(node_value, (std::vector<double>{4, 4, 4, 4, 4, 4, 4, 4, 0}));
  core::OneBased<double, 2> one(20, 1);
  one(1, 1) = 0.5;
  core::OneBased<double, 1> s9(9);
  s9(9) = 7.0;
  rs::average_gauss_values_by_volume(loose.nodes, loose.elements, one, s9, record, volume, status);
  EXPECT_EQ(record(1, 9), 0.0);
  EXPECT_EQ(record(3, 9), 7.0);  // keeps its own scalar
}

TEST(FieldAveraging, FastVolumeMeanEqualsTheElementLoopAtAnyThreadCount) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-0.2, 0.2);
  Bar b = bar(700, 0.7);
  for (double& x : b.nodes) x += u(rng);
  core::OneBased<double, 2> values(20, 700);
  for (double& v : values) v = u(rng) * 1e3;
  core::OneBased<double, 1> scalars(b.nodes.count());
  for (double& v : scalars) v = u(rng);
  core::OneBased<double, 2> expected, record;
  std::vector<double> v1, v2;
  int s1 = 0;
  literal::average_gauss_values_by_volume(b.nodes, b.elements, values, scalars, expected, v1, s1);
  for (int threads : {1, 2, 8}) {
    int s2 = 0;
    rs::average_gauss_values_by_volume(b.nodes, b.elements, values, scalars, record, v2, s2, threads);
    EXPECT_EQ(s1, s2);
    EXPECT_TRUE(same_bits(expected, record)) << threads;
  }
}

TEST(FieldAveraging, LeastSquaresReproducesConstantsAndEqualsTheBandElimination) {
  // One element: its value at all 8 nodes. A constant on a bar: the constant at every node.
  for (int count : {1, 6}) {
    Bar b = bar(count);
    core::OneBased<double, 2> values(20, count), record;
    for (int e = 1; e <= count; ++e) values(5, e) = 3.25;
    core::OneBased<double, 1> scalars(b.nodes.count());
    int status = 0;
    rs::project_fields_least_squares(b.nodes, b.elements, values, scalars, record, status);
    EXPECT_EQ(status, 0);
    for (int n = 1; n <= b.nodes.count(); ++n) EXPECT_NEAR(record(5, n), 3.25, 1e-12) << count;
  }
  // Against the n x b elimination on a distorted mesh with shuffled node numbers (a wide band).
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-0.15, 0.15);
  Bar b = bar(300, 0.9);
  for (double& x : b.nodes) x += u(rng);
  std::vector<int> perm(std::size_t(b.nodes.count()));
  for (std::size_t i = 0; i < perm.size(); ++i) perm[i] = int(i) + 1;
  for (std::size_t i = 0; i + 7 < perm.size(); i += 5) std::swap(perm[i], perm[i + 7]);
  for (int& q : b.elements) q = perm[std::size_t(q - 1)];
  core::OneBased<double, 2> moved(3, b.nodes.count());
  for (int n = 1; n <= b.nodes.count(); ++n)
    for (int a = 1; a <= 3; ++a) moved(a, perm[std::size_t(n - 1)]) = b.nodes(a, n);
  b.nodes = moved;
  core::OneBased<double, 2> values(20, 300), expected, record;
  for (double& v : values) v = u(rng) * 100;
  for (int e = 1; e <= 300; ++e) values(3, e) = 0;
  core::OneBased<double, 1> scalars(b.nodes.count());
  int s1 = 0;
  literal::project_fields_least_squares(b.nodes, b.elements, values, scalars, expected, s1, -1, 1);
  EXPECT_EQ(s1, 0);
  for (int threads : {1, 2, 8}) {
    int s2 = 0;
    rs::project_fields_least_squares(b.nodes, b.elements, values, scalars, record, s2, -1, threads);
    EXPECT_EQ(s2, 0);
    EXPECT_TRUE(same_bits(expected, record)) << threads;
  }
  // A budget below the profile: 11 before anything is changed.
  core::OneBased<double, 2> untouched;
  int s3 = 0;
  rs::project_fields_least_squares(b.nodes, b.elements, values, scalars, untouched, s3, 1000);
  EXPECT_EQ(s3, 11);
  EXPECT_FALSE(untouched.exists());
}

TEST(FieldAveraging, BandSystemEdgeCases) {
  struct Case {
    double entry;
    int status;
  } cases[] = {{4.0, 0}, {0.0, 7}, {-1.0, 7}, {std::nan(""), 7}};
  for (const Case& k : cases) {
    rs::ProfileMatrix a;
    a.n = 1;
    a.first = {0, 1};
    a.start = {0, 0, 1};
    a.value = {k.entry};
    std::vector<double> rhs{2.0, -6.0};
    int status = 0;
    rs::solve_band_system(2, a, rhs, status);
    EXPECT_EQ(status, k.status) << k.entry;
    if (k.status == 0) {
      EXPECT_EQ(rhs, (std::vector<double>{0.5, -1.5}));
    } else {
      EXPECT_EQ(rhs, (std::vector<double>{2.0, -6.0}));  // untouched
    }
  }
  // Half band widths: 8 for 1..8, 110 for 1, 2, 10, 9, 100, 101, 110, 109; 0 without elements.
  core::OneBased<int, 2> e(8, 1);
  for (int k = 1; k <= 8; ++k) e(k, 1) = k;
  EXPECT_EQ(rs::half_band_width(e), 8);
  const int wide[8] = {1, 2, 10, 9, 100, 101, 110, 109};
  for (int k = 1; k <= 8; ++k) e(k, 1) = wide[k - 1];
  EXPECT_EQ(rs::half_band_width(e), 110);
  EXPECT_EQ(rs::half_band_width(core::OneBased<int, 2>()), 0);
}

// A symmetric, diagonally dominant matrix in profile form with an uneven profile (first rows not
// in order), some exact zeros inside it, and right-hand sides with zeros among them. With `group`,
// only every third group of that many columns reaches far up, the others at most three rows: runs of
// columns that start far below their neighbours.
struct ProfileCase {
  rs::ProfileMatrix a;
  std::vector<double> rhs;
  int band = 0;
};

ProfileCase profile_case(int n, int reach, int columns, unsigned seed, int group = 0) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::uniform_int_distribution<int> back(0, reach), short_back(0, std::min(reach, 3));
  ProfileCase k;
  k.a.n = n;
  k.a.first.assign(std::size_t(n) + 1, 0);
  k.a.start.assign(std::size_t(n) + 2, 0);
  for (int c = 1; c <= n; ++c) {
    const bool far = group == 0 || (c / group) % 3 == 0;
    k.a.first[std::size_t(c)] = std::max(1, c - (far ? back(rng) : short_back(rng)));
    k.a.start[std::size_t(c) + 1] = k.a.start[std::size_t(c)] + c - k.a.first[std::size_t(c)] + 1;
    k.band = std::max(k.band, c - k.a.first[std::size_t(c)] + 1);
  }
  k.a.value.assign(std::size_t(k.a.start[std::size_t(n) + 1]), 0.0);
  for (int c = 1; c <= n; ++c) {
    for (int r = k.a.first[std::size_t(c)]; r < c; ++r) k.a.at(r, c) = rng() % 5 == 0 ? 0.0 : u(rng);
    k.a.at(c, c) = 2.0 * reach + 1.0 + u(rng);
  }
  k.rhs.resize(std::size_t(n) * std::size_t(columns));
  for (double& v : k.rhs) v = rng() % 7 == 0 ? 0.0 : u(rng) * 10;
  return k;
}

// The same system through the n x b band elimination; `factors`, when given, receives the factored
// band's entries in the profile's order.
std::vector<double> literal_solution(const ProfileCase& k, int columns, int& status,
                                     std::vector<double>* factors = nullptr) {
  const int n = k.a.n, b = k.band;
  std::vector<double> band(std::size_t(n) * std::size_t(b), 0.0), r(std::size_t(n) * std::size_t(columns));
  for (int c = 1; c <= n; ++c)
    for (int i = k.a.first[std::size_t(c)]; i <= c; ++i)
      band[std::size_t(c - i) * std::size_t(n) + std::size_t(i - 1)] =
          k.a.value[std::size_t(k.a.start[std::size_t(c)] + (i - k.a.first[std::size_t(c)]))];
  for (int i = 1; i <= n; ++i)
    for (int p = 1; p <= columns; ++p)
      r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)] =
          k.rhs[std::size_t(i - 1) * std::size_t(columns) + std::size_t(p - 1)];
  literal::solve_band_system(columns, band, r, n, b, status);
  if (factors) {
    factors->clear();
    for (int c = 1; c <= n; ++c)
      for (int i = k.a.first[std::size_t(c)]; i <= c; ++i)
        factors->push_back(band[std::size_t(c - i) * std::size_t(n) + std::size_t(i - 1)]);
  }
  std::vector<double> out(k.rhs.size());
  for (int i = 1; i <= n; ++i)
    for (int p = 1; p <= columns; ++p)
      out[std::size_t(i - 1) * std::size_t(columns) + std::size_t(p - 1)] =
          r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)];
  return out;
}

TEST(FieldAveraging, TiledEliminationEqualsTheBandEliminationAtEveryPanelWidth) {
  // Orders and reaches that leave partial panels and partial blocks of rows: reaches below, at and
  // above the panel width, panel widths that are not multiples of eight, a panel wider than the matrix;
  // and runs of columns reaching far up beside runs that barely reach above the diagonal, so that
  // the columns eliminated together start at very different rows.
  struct Case {
    int n, reach, columns, group;
  } cases[] = {{1, 0, 20, 0},     {7, 3, 20, 0},   {97, 5, 20, 0},    {203, 37, 20, 0},   {260, 130, 20, 0},
               {301, 300, 20, 0}, {150, 23, 3, 0}, {500, 60, 20, 32}, {700, 120, 20, 20}, {260, 200, 20, 7}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    const ProfileCase k = profile_case(c.n, c.reach, c.columns, seed++, c.group);
    int literal_status = 0;
    const std::vector<double> expected = literal_solution(k, c.columns, literal_status);
    ASSERT_EQ(literal_status, 0);
    for (int width : {8, 13, 16, 48, 64, 400})
      for (int threads : {1, 2, 3, 4, 8}) {
        ProfileCase t = k;
        int status = 0;
        rs::solve_band_system(c.columns, t.a, t.rhs, status, threads, width);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::memcmp(t.rhs.data(), expected.data(), expected.size() * sizeof(double)), 0)
            << "n " << c.n << " reach " << c.reach << " group " << c.group << " width " << width << " threads "
            << threads;
      }
  }
}

// The scaled system of the least-squares projection on a mesh, in profile form.
ProfileCase mesh_case(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-100, 100);
  core::OneBased<double, 2> values(20, elements.count());
  for (double& v : values) v = u(rng);
  for (int e = 1; e <= elements.count(); ++e) values(3, e) = 0;
  const literal::BandSystem sys = literal::assemble_band_system(nodes, elements, values);
  const int n = sys.n;
  ProfileCase k;
  k.band = sys.b;
  k.a.n = n;
  k.a.first.resize(std::size_t(n) + 1);
  for (int c = 0; c <= n; ++c) k.a.first[std::size_t(c)] = c;
  for (int e = 1; e <= elements.count(); ++e) {
    const int* q = elements.entry(e);
    const int lo = *std::min_element(q, q + 8);
    for (int j = 0; j < 8; ++j) k.a.first[std::size_t(q[j])] = std::min(k.a.first[std::size_t(q[j])], lo);
  }
  k.a.start.assign(std::size_t(n) + 2, 0);
  for (int c = 1; c <= n; ++c)
    k.a.start[std::size_t(c) + 1] = k.a.start[std::size_t(c)] + c - k.a.first[std::size_t(c)] + 1;
  k.a.value.assign(std::size_t(k.a.start[std::size_t(n) + 1]), 0.0);
  for (int c = 1; c <= n; ++c)
    for (int i = k.a.first[std::size_t(c)]; i <= c; ++i)
      k.a.at(i, c) = sys.a[std::size_t(c - i) * std::size_t(n) + std::size_t(i - 1)];
  k.rhs.resize(std::size_t(n) * 20);
  for (int i = 1; i <= n; ++i)
    for (int p = 1; p <= 20; ++p)
      k.rhs[std::size_t(i - 1) * 20 + std::size_t(p - 1)] =
          sys.r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)];
  return k;
}

// Node numbers changed by a permutation (new number of old node k at perm[k - 1]).
void renumber(core::OneBased<double, 2>& nodes, core::OneBased<int, 2>& elements, const std::vector<int>& perm) {
  core::OneBased<double, 2> moved(3, nodes.count());
  for (int k = 1; k <= nodes.count(); ++k)
    for (int a = 1; a <= 3; ++a) moved(a, perm[std::size_t(k - 1)]) = nodes(a, k);
  nodes = moved;
  for (int& q : elements) q = perm[std::size_t(q - 1)];
}

TEST(FieldAveraging, TiledEliminationEqualsTheBandEliminationOnTheTestedMeshes) {
  // The mass matrices of the transfer's meshes: the spot weld's old mesh as generated, numbered
  // backwards, and with numbers shuffled within windows (an uneven profile), and a bent bar; at panel
  // widths from one run of columns to wider than the reach, and at several thread counts.
  bench_gen::RemeshPairSpec spec;
  const bench_gen::RemeshPair pair = bench_gen::make_remesh_pair(spec);
  struct Mesh {
    const char* name;
    core::OneBased<double, 2> nodes;
    core::OneBased<int, 2> elements;
  };
  std::vector<Mesh> meshes;
  meshes.push_back({"spot weld", pair.old.workpiece.nodes, pair.old.workpiece.elements});
  const int n = pair.old.workpiece.nodes.count();
  std::vector<int> perm(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) perm[std::size_t(k - 1)] = n + 1 - k;
  meshes.push_back({"spot weld backwards", pair.old.workpiece.nodes, pair.old.workpiece.elements});
  renumber(meshes.back().nodes, meshes.back().elements, perm);
  std::mt19937 rng(3);
  for (int k = 1; k <= n; ++k) perm[std::size_t(k - 1)] = k;
  for (int k = 0; k + 40 <= n; k += 40) std::shuffle(perm.begin() + k, perm.begin() + k + 40, rng);
  meshes.push_back({"spot weld shuffled", pair.old.workpiece.nodes, pair.old.workpiece.elements});
  renumber(meshes.back().nodes, meshes.back().elements, perm);
  Bar b = bar(400, 0.8);
  std::uniform_real_distribution<double> u(-0.1, 0.1);
  for (double& x : b.nodes) x += u(rng);
  meshes.push_back({"bar", b.nodes, b.elements});
  unsigned seed = 11;
  for (const Mesh& m : meshes) {
    const ProfileCase k = mesh_case(m.nodes, m.elements, seed++);
    SCOPED_TRACE(std::string(m.name) + ", n " + std::to_string(k.a.n) + ", b " + std::to_string(k.band));
    int literal_status = 0;
    std::vector<double> factors;
    const std::vector<double> expected = literal_solution(k, 20, literal_status, &factors);
    ASSERT_EQ(literal_status, 0);
    for (int width : {8, 24, 40, 64, 256, 512})
      for (int threads : {1, 2, 3, 4, 8}) {
        ProfileCase t = k;
        int status = 0;
        rs::solve_band_system(20, t.a, t.rhs, status, threads, width);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::memcmp(t.a.value.data(), factors.data(), factors.size() * sizeof(double)), 0)
            << "factors, width " << width << " threads " << threads;
        EXPECT_EQ(std::memcmp(t.rhs.data(), expected.data(), expected.size() * sizeof(double)), 0)
            << "solution, width " << width << " threads " << threads;
      }
  }
}

TEST(FieldAveraging, TiledEliminationOfADiagonalMatrixEqualsTheBandElimination) {
  // No column reaches above the diagonal: no panel has rows above it (as in any matrix of one
  // panel), so the elimination holds no scaled rows at all, and every share still stores its
  // columns. Orders that end inside a run, a share and a panel, on one thread and several, at the
  // chosen panel width and at others.
  for (int n : {2, 9, 129, 573, 1030}) {
    const ProfileCase k = profile_case(n, 0, 20, unsigned(n));
    int literal_status = 0;
    std::vector<double> factors;
    const std::vector<double> expected = literal_solution(k, 20, literal_status, &factors);
    ASSERT_EQ(literal_status, 0);
    for (int width : {0, 8, 64})
      for (int threads : {1, 2, 3, 4, 8}) {
        ProfileCase t = k;
        int status = 0;
        rs::solve_band_system(20, t.a, t.rhs, status, threads, width);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::memcmp(t.a.value.data(), factors.data(), factors.size() * sizeof(double)), 0)
            << "factors, n " << n << " width " << width << " threads " << threads;
        EXPECT_EQ(std::memcmp(t.rhs.data(), expected.data(), expected.size() * sizeof(double)), 0)
            << "solution, n " << n << " width " << width << " threads " << threads;
      }
  }
}

TEST(FieldAveraging, TiledEliminationStopsAtTheSamePivot) {
  // A pivot that turns negative in a later panel (in its first share and in a later one), one that
  // is not a number, and a matrix holding an infinite entry: status 7 with the right-hand sides
  // untouched, or the literal's own values. A -0 among the entries, in the first panel and in a later
  // share of a later panel: the literal's solution, bit for bit.
  for (int variant = 0; variant < 6; ++variant) {
    ProfileCase k = profile_case(180, 40, 20, 77);
    if (variant == 0) k.a.at(150, 150) = 1e-3;
    if (variant == 1) k.a.at(101, 120) = std::nan("");
    if (variant == 2) k.a.at(60, 90) = HUGE_VAL;
    if (variant == 3) k.a.at(170, 170) = 1e-3;
    if (variant == 4) k.a.at(k.a.first[170], 170) = -0.0;
    if (variant == 5) k.a.at(k.a.first[10], 10) = -0.0;
    int literal_status = 0;
    const std::vector<double> expected = literal_solution(k, 20, literal_status);
    EXPECT_EQ(literal_status, variant < 4 ? 7 : 0) << variant;
    // Panels of one share, and of two and four shares, so that the failing column's share has
    // others beside it, and shares of later panels under way on other threads.
    for (int width : {16, 64, 128})
      for (int threads : {1, 2, 3, 4, 8}) {
        ProfileCase t = k;
        int status = 0;
        rs::solve_band_system(20, t.a, t.rhs, status, threads, width);
        EXPECT_EQ(status, literal_status) << variant << " width " << width << " threads " << threads;
        if (literal_status == 0) {
          EXPECT_EQ(std::memcmp(t.rhs.data(), expected.data(), expected.size() * sizeof(double)), 0)
              << variant << " width " << width << " threads " << threads;
        } else {
          EXPECT_EQ(t.rhs, k.rhs) << variant << " width " << width << " threads " << threads;
        }
      }
  }
}

TEST(FieldAveraging, TiledEliminationStopsInTheSamePlaceWithPanelsUnderWayOnOtherThreads) {
  // A pivot that turns negative far down a long matrix, while shares of the next panels are under
  // way and threads that wait take each other's tiles: status 7 with the right-hand sides untouched,
  // and the matrix left exactly as one thread leaves it. The columns after the failing one barely
  // reach above the diagonal, so a share of them comes out sound and must still not be stored.
  const ProfileCase k = [] {
    ProfileCase c = profile_case(1200, 150, 20, 91, 32);
    c.a.at(980, 980) = 1e-3;
    return c;
  }();
  int literal_status = 0;
  literal_solution(k, 20, literal_status);
  ASSERT_EQ(literal_status, 7);
  for (int width : {24, 64, 128}) {
    rs::ProfileMatrix one = k.a;
    ASSERT_FALSE(rs::factor_profile_matrix(one, 1, width));
    for (int threads : {2, 3, 4, 8}) {
      ProfileCase t = k;
      int status = 0;
      rs::solve_band_system(20, t.a, t.rhs, status, threads, width);
      EXPECT_EQ(status, 7) << "width " << width << " threads " << threads;
      EXPECT_EQ(t.rhs, k.rhs) << "width " << width << " threads " << threads;
      EXPECT_EQ(std::memcmp(t.a.value.data(), one.value.data(), one.value.size() * sizeof(double)), 0)
          << "width " << width << " threads " << threads;
    }
  }
}

TEST(BoxGrid, ReturnsEveryBoxHoldingThePointInAscendingOrder) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> u(0, 10), s(0, 1.5);
  std::vector<rs::Box> boxes(500);
  std::vector<char> always(500, 0);
  for (std::size_t b = 0; b < boxes.size(); ++b) {
    for (std::size_t a = 0; a < 3; ++a) {
      boxes[b].lo[a] = u(rng);
      boxes[b].hi[a] = boxes[b].lo[a] + s(rng);
    }
    always[b] = b % 97 == 0;
  }
  boxes[10].hi[0] = HUGE_VAL;  // not finite: tested for every point
  const rs::BoxGrid g = rs::build_box_grid(boxes, always);
  std::vector<int> got;
  for (int i = 0; i < 2000; ++i) {
    const double p[3] = {u(rng) * 1.2 - 1, u(rng) * 1.2 - 1, u(rng) * 1.2 - 1};
    rs::query_box_grid(g, p[0], p[1], p[2], got);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end());
    for (std::size_t b = 0; b < boxes.size(); ++b) {
      bool inside = true;
      for (std::size_t a = 0; a < 3; ++a) inside = inside && p[a] >= boxes[b].lo[a] && p[a] <= boxes[b].hi[a];
      if (inside || always[b] || b == 10) {
        EXPECT_TRUE(std::binary_search(got.begin(), got.end(), int(b) + 1)) << b;
      }
    }
  }
}

}  // namespace
