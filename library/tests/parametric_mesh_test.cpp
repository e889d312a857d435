// Every cap type and both sheets over a table of sizes, meshed by the real block mesh generator: each
// size the layout check accepts gives a mesh with positive corner Jacobians, no crack between blocks,
// every boundary face on the object's surface or a cut plane, the object's dimensions and its volume;
// each size the check refuses is one that could not be meshed well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "block_fixtures.hpp"
#include "library/parametric_objects.hpp"
#include "mesh_checker.hpp"

namespace {

using library::IsoElectrodeParameters;
namespace gm = formats::generated_mesh;

constexpr double pi = 3.14159265358979323846;

struct Node {
  double x, y, z;
  double r() const { return std::hypot(x, y); }
};

Node node(const gm::GeneratedMesh& m, int i) { return {m.coordinates(1, i), m.coordinates(2, i), m.coordinates(3, i)}; }

// The faces used by one element only, as node numbers.
std::vector<std::array<int, 4>> boundary_faces(const gm::GeneratedMesh& m) {
  static constexpr int faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                      {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  std::map<std::array<int, 4>, std::pair<int, std::array<int, 4>>> seen;
  for (int e = 1; e <= m.element_count(); ++e)
    for (const auto& f : faces) {
      std::array<int, 4> q{};
      for (int k = 0; k < 4; ++k) q[std::size_t(k)] = m.connectivity(f[k], e);
      std::array<int, 4> key = q;
      std::sort(key.begin(), key.end());
      auto& slot = seen[key];
      ++slot.first;
      slot.second = q;
    }
  std::vector<std::array<int, 4>> out;
  for (const auto& [key, v] : seen)
    if (v.first == 1) out.push_back(v.second);
  return out;
}

// A surface of the object: whether a node lies on it.
using Surface = std::function<bool(const Node&)>;

// Boundary faces whose four nodes do not all lie on one of the surfaces.
int faces_off_surface(const gm::GeneratedMesh& m, const std::vector<Surface>& surfaces) {
  int off = 0;
  for (const auto& f : boundary_faces(m)) {
    bool on = false;
    for (const Surface& s : surfaces) {
      bool all = true;
      for (int k : f) all = all && s(node(m, k));
      on = on || all;
    }
    off += !on;
  }
  return off;
}

// The revolved outline of a cap: the height of its lower surface (face, flank, cone) at radius r,
// the height where the cylindrical side starts, and the bore.
struct CapShape {
  std::function<double(double)> lower;
  double ro, side_from, l1, rt, rb, zb, rs, h;
};

double sphere_face(double R1, double r) { return R1 - std::sqrt(R1 * R1 - r * r); }

// The circle through three points of the meridional half-plane.
struct Arc {
  double cr, cz, rho;
};
Arc arc_through(double r1, double z1, double r2, double z2, double r3, double z3) {
  const double d = 2 * (r1 * (z2 - z3) + r2 * (z3 - z1) + r3 * (z1 - z2));
  const double s1 = r1 * r1 + z1 * z1, s2 = r2 * r2 + z2 * z2, s3 = r3 * r3 + z3 * z3;
  const double cr = (s1 * (z2 - z3) + s2 * (z3 - z1) + s3 * (z1 - z2)) / d;
  const double cz = (s1 * (r3 - r2) + s2 * (r1 - r3) + s3 * (r2 - r1)) / d;
  return {cr, cz, std::hypot(r1 - cr, z1 - cz)};
}

CapShape shape_of(int type, const IsoElectrodeParameters& p) {
  CapShape s{};
  const double d1 = p.d1, d2 = p.d2, R1 = p.R1, R2 = p.R2;
  s.ro = d1 / 2;
  s.l1 = p.l1;
  s.rt = p.d3 / 2.0;
  s.rb = (p.d3 - 0.1 * p.l2) / 2;
  s.zb = p.l1 - p.l2;
  switch (type) {
    case library::iso_a0:
      s.rs = s.ro;
      s.h = sphere_face(R1, s.ro);
      s.lower = [R1](double r) { return sphere_face(R1, r); };
      s.side_from = s.h;
      break;
    case library::iso_c0:
      s.rs = s.ro;
      s.lower = [](double) { return 0.0; };
      break;
    case library::iso_b0: {
      s.rs = d2 / 2;
      s.h = sphere_face(R1, s.rs);
      const double t = std::tan(pi * p.a / 180), rs = s.rs, h = s.h;
      s.lower = [=](double r) { return r <= rs ? sphere_face(R1, r) : h + t * (r - rs); };
      s.side_from = h + t * (s.ro - rs);
      break;
    }
    case library::iso_f1: {
      // The flank is the round through the face edge, its middle point N and the point at the outer
      // radius level with the sphere's centre: the sphere of radius R2 itself when R2 = d1/2.
      s.rs = d2 / 2;
      s.h = sphere_face(R1, s.rs);
      const double rs = s.rs, h = s.h, zs = std::sqrt(R2 * R2 - rs * rs) + h;
      const double phi = pi / 4 - std::atan(d2 / ((zs - h) * 2)) * 0.5;
      const double zn = zs - std::sin(phi) * R2;
      const Arc flank = arc_through(rs, h, std::cos(phi) * R2, zn, s.ro, zs);
      // The branch of the circle that holds N: below its centre when the flank is hollow.
      const double side = zn < flank.cz ? -1 : 1;
      s.lower = [=](double r) {
        if (r <= rs) return sphere_face(R1, r);
        return flank.cz + side * std::sqrt(std::max(0.0, flank.rho * flank.rho - (r - flank.cr) * (r - flank.cr)));
      };
      s.side_from = zs;
      break;
    }
    case library::iso_g0: {
      s.rs = d2 / 2;
      s.h = sphere_face(R1, s.rs);
      const double rs = s.rs, h = s.h, psi = std::atan(rs / (d2 - h)), alpha = pi * p.a / 180;
      const double xa = rs - std::sin(psi) * R2, za = std::cos(psi) * R2 + h;
      const double xt = std::cos(alpha) * R2 + xa, zt = za - std::sin(alpha) * R2;
      const double zk = (s.ro - xt) / std::tan(alpha) + zt;
      s.lower = [=](double r) {
        if (r <= rs) return sphere_face(R1, r);
        if (r <= xt) return za - std::sqrt(std::max(0.0, R2 * R2 - (r - xa) * (r - xa)));
        return zt + (r - xt) / std::tan(alpha);
      };
      s.side_from = zk;
      break;
    }
    default:
      break;
  }
  return s;
}

// The volume of the quarter cap: the revolved outline less the tapered bore.
double quarter_cap_volume(const CapShape& s) {
  const int n = 20000;
  double v = 0;
  for (int i = 0; i < n; ++i) {
    const double r = s.ro * (i + 0.5) / n;
    v += r * (s.l1 - s.lower(r)) * (s.ro / n);
  }
  v *= pi / 2;  // a quarter of 2 pi r dr
  const double bore = pi / 3 * (s.l1 - s.zb) * (s.rb * s.rb + s.rb * s.rt + s.rt * s.rt);
  return v - bore / 4;
}

// Boundary surfaces of a cap. The face and the flank are curves the generator interpolates between
// the block points, so they get a looser tolerance than the planes and the circles.
std::vector<Surface> cap_surfaces(const CapShape& s) {
  const double tol = 1e-3, curve = 0.02 * s.ro + 0.05;
  return {
      [](const Node& n) { return std::fabs(n.x) < 1e-3; },
      [](const Node& n) { return std::fabs(n.y) < 1e-3; },
      [=](const Node& n) { return std::fabs(n.z - s.l1) < tol && n.r() > s.rt - curve; },
      [=](const Node& n) { return std::fabs(n.r() - s.ro) < curve && n.z > s.side_from - curve; },
      [=](const Node& n) { return n.r() < s.ro + tol && std::fabs(n.z - s.lower(n.r())) < curve; },
      [=](const Node& n) { return std::fabs(n.z - s.zb) < tol && n.r() < s.rb + curve; },
      [=](const Node& n) {
        const double rbore = s.rb + (s.rt - s.rb) * (n.z - s.zb) / (s.l1 - s.zb);
        return n.z > s.zb - tol && std::fabs(n.r() - rbore) < curve;
      },
  };
}

void expect_sound(const meshcheck::Report& r) {
  EXPECT_GT(r.min_jacobian, 0);
  EXPECT_EQ(r.close_pairs, 0);
  EXPECT_EQ(r.inner_boundary_faces, 0);
  EXPECT_EQ(r.overfull_faces, 0);
  EXPECT_EQ(r.unused_nodes, 0);
  EXPECT_EQ(r.unmatched_boundary_edges, 0);
}

bool has_node_near(const gm::GeneratedMesh& m, double r, double z) {
  for (int i = 1; i <= m.node_count(); ++i) {
    const Node n = node(m, i);
    if (std::fabs(n.r() - r) < 1e-3 && std::fabs(n.z - z) < 1e-3) return true;
  }
  return false;
}

void check_cap_mesh(int type, const IsoElectrodeParameters& p, const gm::GeneratedMesh& m) {
  const CapShape s = shape_of(type, p);
  expect_sound(meshcheck::check_mesh(m));
  double zmin = 1e9, zmax = -1e9, rmax = 0, back_rmin = 1e9;
  for (int i = 1; i <= m.node_count(); ++i) {
    const Node n = node(m, i);
    zmin = std::min(zmin, n.z);
    zmax = std::max(zmax, n.z);
    rmax = std::max(rmax, n.r());
    if (std::fabs(n.z - s.l1) < 1e-4) back_rmin = std::min(back_rmin, n.r());
  }
  EXPECT_NEAR(zmin, 0, 1e-3);
  EXPECT_NEAR(zmax, s.l1, 1e-3);
  EXPECT_NEAR(rmax, s.ro, 1e-3);
  // The bore edge at the back: exact at the block corners, the arcs between them drawn in slightly.
  EXPECT_TRUE(has_node_near(m, s.rt, s.l1)) << "bore at the back face";
  EXPECT_GT(back_rmin, s.rt * (1 - 5e-4));
  EXPECT_TRUE(has_node_near(m, s.rb, s.zb)) << "bore bottom edge";
  EXPECT_TRUE(has_node_near(m, s.rs, s.h)) << "face edge";
  EXPECT_EQ(faces_off_surface(m, cap_surfaces(s)), 0);
  // Every circle of the mesh is a polygon of 24 sides, which alone takes 1.1 % of the volume; the
  // four chords along the round flank of F1 and G0 take up to 2 % more. The comparison is with the
  // revolved outline on the 24-sided polygon, so that the 2 % measure the profile.
  const double polygon = 24 / (2 * pi) * std::sin(2 * pi / 24);
  const double analytic = quarter_cap_volume(s) * polygon, meshed = meshcheck::check_mesh(m).volume;
  EXPECT_NEAR(meshed / analytic, 1.0, 0.02) << "meshed " << meshed << " analytic " << analytic;
}

struct CapSize {
  const char* what;
  IsoElectrodeParameters p;
  bool meshable;
};

IsoElectrodeParameters dims(float d1, float d2, float d3, float R1, float R2, float l1, float l2, float a = 30) {
  return {d1, d2, d3, R1, R2, l1, l2, 3, a};
}

void run_table(int type, const std::vector<CapSize>& sizes) {
  for (const CapSize& c : sizes) {
    SCOPED_TRACE(std::string("type ") + std::to_string(type) + ": " + c.what);
    ASSERT_FALSE(library::check_iso_electrode(type, c.p)) << "the dialog's checks refuse this size";
    const core::BuildingBlockSet set = library::lay_out_iso_electrode(type, c.p);
    int bad = 0;
    const bool accepted = library::blocks_can_be_meshed(set, &bad);
    EXPECT_EQ(accepted, c.meshable) << "first refused block " << bad;
    if (!accepted) continue;
    fixtures::TempFolder dir;
    const fixtures::MesherRun run = fixtures::run_grovik3(dir, set);
    ASSERT_TRUE(run.mesh_read);
    check_cap_mesh(type, c.p, run.mesh);
  }
}

TEST(ParametricMesh, A0Caps) {
  run_table(library::iso_a0,
            {
                {"dialog defaults", {}, true},
                {"16 x 20, small bore", dims(16, 6, 10, 32, 8, 20, 11), true},
                {"13 x 18", dims(13, 6, 10, 32, 8, 18, 10), true},
                {"20 x 22", dims(20, 6, 15, 50, 8, 22, 12), true},
                {"25 x 28", dims(25, 6, 20, 100, 8, 28, 14), true},
                {"R1 = d1", dims(16, 6, 12, 16, 8, 20, 10.5f), true},
                {"d3 = d1 - 0.05: a thin wall", dims(16, 6, 15.95f, 40, 8, 20, 10.5f), true},
                {"l2 = l1 - 3: bore bottom under the fixed levels", dims(16, 6, 12, 40, 8, 20, 17), false},
                {"d1 4 at its limit", dims(4, 6, 2, 4, 8, 4, 1), false},
                {"d1 8, d3 6: core under the fixed level", dims(8, 6, 6, 40, 8, 20, 10), false},
                {"d1 16, d3 3: bore inside the fixed radius", dims(16, 6, 3, 40, 8, 20, 10.5f), false},
            });
}

TEST(ParametricMesh, B0Caps) {
  run_table(library::iso_b0, {
                                 {"dialog defaults", {}, true},
                                 {"13 x 18, a 20", dims(13, 5, 10, 32, 8, 18, 10, 20), true},
                                 {"20 x 22, a 45", dims(20, 8, 15, 50, 8, 22, 12, 45), true},
                                 {"25 x 28, a 15", dims(25, 10, 20, 100, 8, 28, 14, 15), true},
                                 {"d2 3.5, R1 = d2", dims(16, 3.5f, 12, 3.5f, 8, 20, 10.5f), true},
                                 {"a 0: flat flank", dims(16, 6, 12, 40, 8, 20, 10.5f, 0.001f), true},
                                 {"a 62.2 under its limit: flank above the bore bottom",
                                  dims(16, 6, 12, 40, 8, 20, 10.5f, 62.2f), false},
                                 {"d1 10, d2 6, d3 8", dims(10, 6, 8, 40, 8, 20, 10), false},
                                 {"l2 16.5: bore bottom under q", dims(16, 6, 12, 40, 8, 20, 16.5f), false},
                             });
}

TEST(ParametricMesh, C0Caps) {
  run_table(library::iso_c0, {
                                 {"dialog defaults", {}, true},
                                 {"13 x 18", dims(13, 6, 10, 32, 8, 18, 10), true},
                                 {"25 x 28", dims(25, 6, 20, 100, 8, 28, 14), true},
                                 {"d1 8, d3 6", dims(8, 6, 6, 40, 8, 20, 10), false},
                                 {"l2 = l1 - 3", dims(16, 6, 12, 40, 8, 20, 17), false},
                             });
}

TEST(ParametricMesh, F1Caps) {
  run_table(library::iso_f1, {
                                 {"dialog defaults", {}, true},
                                 {"13 x 18", dims(13, 5, 10, 32, 5, 18, 10), true},
                                 {"20 x 22", dims(20, 8, 15, 50, 10, 22, 10), true},
                                 {"25 x 28", dims(25, 10, 20, 100, 12, 28, 14), true},
                                 {"R2 = (d1 - d2) / 2", dims(16, 6, 12, 40, 5, 20, 10.5f), true},
                                 {"R2 below d2 / 2: not a number", dims(10, 8, 6, 40, 1, 20, 10), false},
                                 {"l2 = l1 - 1 - R2", dims(16, 6, 12, 40, 8, 20, 11), true},
                             });
}

TEST(ParametricMesh, G0Caps) {
  run_table(library::iso_g0, {
                                 {"dialog defaults", {}, true},
                                 {"13 x 18, a 20", dims(13, 5, 10, 32, 5, 18, 10, 20), true},
                                 {"20 x 22, a 45", dims(20, 8, 15, 50, 10, 22, 10, 45), true},
                                 {"25 x 28, a 15", dims(25, 10, 20, 100, 12, 28, 14, 15), true},
                                 {"a 90: no cone", dims(16, 6, 12, 40, 8, 20, 10.5f, 90), false},
                                 {"R2 below d2 / 2", dims(10, 8, 6, 40, 1, 20, 10), false},
                             });
}

TEST(ParametricMesh, Sheets) {
  struct Size {
    const char* what;
    int shape;
    library::SheetDimensions d;
    bool meshable;
  } sizes[] = {
      {"squared defaults", 1, {}, true},
      {"rectangular defaults", 2, {}, true},
      {"R 2, l1 3 at the limits", 2, {3, 1, 0.5f, 2}, true},
      {"thick plate", 1, {20, 6, 4, 6}, true},
      {"long strip", 2, {10, 40, 2, 5}, true},
      {"half rounding of nR", 1, {12, 6, 1, 2.5f}, true},
      {"too thick for the round mesh", 1, {12, 6, 10, 2}, false},
      {"transition ring past the edge", 2, {5, 6, 6, 4}, false},
  };
  for (const Size& c : sizes) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(library::check_standard_sheet(c.d));
    const core::BuildingBlockSet set = library::lay_out_standard_sheet(c.shape, c.d);
    int bad = 0;
    const bool accepted = library::blocks_can_be_meshed(set, &bad);
    EXPECT_EQ(accepted, c.meshable) << "first refused block " << bad;
    if (!accepted) continue;
    fixtures::TempFolder dir;
    const fixtures::MesherRun run = fixtures::run_grovik3(dir, set);
    ASSERT_TRUE(run.mesh_read);
    const meshcheck::Report r = meshcheck::check_mesh(run.mesh);
    expect_sound(r);
    const double lx = c.shape == 1 ? c.d.l1 : double(c.d.l1) + c.d.l2, ly = c.d.l1, t = c.d.t;
    const double tol = 1e-3;
    const std::vector<Surface> box = {
        [](const Node& n) { return std::fabs(n.x) < 1e-3; }, [=](const Node& n) { return std::fabs(n.x - lx) < tol; },
        [](const Node& n) { return std::fabs(n.y) < 1e-3; }, [=](const Node& n) { return std::fabs(n.y - ly) < tol; },
        [](const Node& n) { return std::fabs(n.z) < 1e-3; }, [=](const Node& n) { return std::fabs(n.z - t) < tol; },
    };
    EXPECT_EQ(faces_off_surface(run.mesh, box), 0);
    EXPECT_NEAR(r.volume, lx * ly * t, 1e-4 * lx * ly * t);
  }
}

// Random sizes across the dialog's ranges: whatever the layout check accepts must mesh soundly.
TEST(ParametricMesh, RandomSizesTheCheckAcceptsMeshSoundly) {
  std::mt19937 random(20261213);
  const auto in = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  int meshed = 0, refused = 0;
  for (int type : {1, 2, 3, 5, 6}) {
    for (int trial = 0; trial < 40; ++trial) {
      IsoElectrodeParameters p;
      p.d1 = in(4, 40);
      p.d2 = in(3.5f, 0.9f * p.d1);
      p.d3 = in(0.5f, p.d1 - 0.05f);
      p.R1 = in(p.d1, 150);
      p.R2 = in(0, 40);
      p.l1 = in(4, 60);
      p.l2 = in(0.05f, p.l1);
      p.a = in(0.001f, 89);
      if (library::check_iso_electrode(type, p)) continue;
      const core::BuildingBlockSet set = library::lay_out_iso_electrode(type, p);
      if (!library::blocks_can_be_meshed(set)) {
        ++refused;
        continue;
      }
      ++meshed;
      SCOPED_TRACE("type " + std::to_string(type) + " d1 " + std::to_string(p.d1) + " d2 " + std::to_string(p.d2) +
                   " d3 " + std::to_string(p.d3) + " R1 " + std::to_string(p.R1) + " R2 " + std::to_string(p.R2) +
                   " l1 " + std::to_string(p.l1) + " l2 " + std::to_string(p.l2) + " a " + std::to_string(p.a));
      fixtures::TempFolder dir;
      const fixtures::MesherRun run = fixtures::run_grovik3(dir, set);
      ASSERT_TRUE(run.mesh_read);
      expect_sound(meshcheck::check_mesh(run.mesh));
    }
  }
  for (int trial = 0; trial < 40; ++trial) {
    library::SheetDimensions d{in(3, 40), in(0.001f, 30), in(0.05f, 8), in(2, 20)};
    const int shape = 1 + trial % 2;
    if (library::check_standard_sheet(d)) continue;
    const core::BuildingBlockSet set = library::lay_out_standard_sheet(shape, d);
    if (!library::blocks_can_be_meshed(set)) {
      ++refused;
      continue;
    }
    ++meshed;
    SCOPED_TRACE("sheet " + std::to_string(shape) + " l1 " + std::to_string(d.l1) + " l2 " + std::to_string(d.l2) +
                 " t " + std::to_string(d.t) + " R " + std::to_string(d.R));
    fixtures::TempFolder dir;
    const fixtures::MesherRun run = fixtures::run_grovik3(dir, set);
    ASSERT_TRUE(run.mesh_read);
    expect_sound(meshcheck::check_mesh(run.mesh));
  }
  // Both sides of the check are exercised.
  EXPECT_GT(meshed, 20);
  EXPECT_GT(refused, 5);
}

}  // namespace
