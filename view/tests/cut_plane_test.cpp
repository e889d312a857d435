// The cut plane: its normal, the clipping of one face, the section of one hexahedron, and the sections of
// whole generated meshes checked against a literal per-element version that recomputes every distance.
#include "view/cut_plane.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/object_colours.hpp"
#include "core/ray_kernels.hpp"
#include "kit/scene.hpp"
#include "result_block.hpp"
#include "view/mesh_display.hpp"
#include "view_fixture.hpp"

namespace {

using view::ClippedFace;
using view::CutPlane;
using view::ElementSection;
using view::Point3;

core::OneBased<float, 2> points(Point3 a, Point3 b, Point3 c) {
  core::OneBased<float, 2> p(3, 3);
  const Point3 q[3] = {a, b, c};
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) p(i, j) = q[j - 1][i - 1];
  return p;
}

CutPlane plane_through(Point3 p1, Point3 normal) {
  CutPlane c;
  c.active = true;
  c.p1 = p1;
  c.normal = normal;
  return c;
}

TEST(CutPlane, DefaultPointsFlipAndDegeneratePoints) {
  const float r = 1.0f / std::sqrt(3.0f);
  const CutPlane def = view::make_cut_plane(core::default_cut_plane(), true);
  ASSERT_TRUE(def.active);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(def.normal[i], r, 1e-6f);
  EXPECT_GT(view::signed_distance(def, 1, 1, 0), 0.0f);  // x + y + z > 1 is removed
  EXPECT_LT(view::signed_distance(def, 0.2f, 0.2f, 0.2f), 0.0f);
  // "Flip normal" swaps P2 and P3: the other side goes.
  const CutPlane flip = view::make_cut_plane(points({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), true);
  ASSERT_TRUE(flip.active);
  EXPECT_LT(view::signed_distance(flip, 1, 1, 0), 0.0f);
  EXPECT_GT(view::signed_distance(flip, 0.2f, 0.2f, 0.2f), 0.0f);

  EXPECT_FALSE(view::make_cut_plane(core::default_cut_plane(), false).active);
  for (const auto& p : {points({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), points({3, 3, 3}, {3, 3, 3}, {3, 3, 3}),
                        points({0, 0, 0}, {1e-7f, 0, 0}, {0, 1e-7f, 0})})
    EXPECT_FALSE(view::make_cut_plane(p, true).active);
}

// The unit square in z = 0, corners a1..a4 anticlockwise; distances per corner stand for the plane.
const std::array<Point3, 4> square{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}};

std::vector<Point3> outline(const ClippedFace& c, const std::array<Point3, 4>& pos) {
  std::vector<Point3> out;
  for (int i = 0; i < c.corner_count; ++i) {
    const int k = c.corners[i];
    out.push_back(k >= 0 ? pos[k] : c.new_points[-1 - k]);
  }
  return out;
}

void expect_outline(const std::vector<Point3>& got, const std::vector<Point3>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[i][c], want[i][c], 1e-6f) << what << " corner " << i;
}

TEST(CutPlane, FaceClippingCases) {
  struct Case {
    const char* what;
    std::array<float, 4> d;
    std::vector<Point3> want;
    int new_points;
  };
  const std::vector<Case> cases = {
      {"none removed, a corner on the plane", {-1, 0, -1, -1}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0},
      {"all removed", {1, 1, 1, 1}, {}, 0},
      {"a2 removed: pentagon A B a3 a4 a1",
       {-1, 1, -1, -1},
       {{0.5f, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
       2},
      {"only a1 remains: triangle A a1 B", {-1, 1, 3, 1}, {{0, 0.5f, 0}, {0, 0, 0}, {0.5f, 0, 0}}, 2},
      {"a4 and a1 removed: A on a3-a4, B on a1-a2",
       {1, -1, -1, 3},
       {{0.75f, 1, 0}, {0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}},
       2},
      {"a1 and a3 removed: nothing", {1, -1, 1, -1}, {}, 0},
      {"a2 and a4 removed: nothing", {-1, 1, -1, 1}, {}, 0},
      // The remaining corner a1 lies on the plane: the crossing stays 0.1 % inside the edge.
      {"remaining corner on the plane", {0, 1, 1, 1}, {{0, 0.001f, 0}, {0, 0, 0}, {0.001f, 0, 0}}, 2},
      {"crossing near the removed corner",
       {-1000, 1, -1, -1},
       {{0.999f, 0, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
       2},
  };
  for (const Case& c : cases) {
    ClippedFace out;
    view::clip_face(square, c.d, out);
    expect_outline(outline(out, square), c.want, c.what);
    EXPECT_EQ(out.new_count, c.new_points) << c.what;
  }
}

TEST(CutPlane, AdjacentPairDropsACrossingWithinAMicronOfItsCorner) {
  // A face 1e-4 mm wide: the clamped crossing still lies 1e-7 from its remaining corner.
  const std::array<Point3, 4> thin{{{0, 0, 0}, {1e-4f, 0, 0}, {1e-4f, 1, 0}, {0, 1, 0}}};
  struct Case {
    const char* what;
    std::array<float, 4> d;
    std::vector<Point3> want;
  };
  // a2, a3 removed: A on a1-a2 (short), B on a3-a4 (long) -> A dropped: (B, a4, a1).
  // a4, a1 removed, a2 and a3 next to the plane: A on a3-a4 and B on a1-a2 both dropped: nothing.
  // a3, a4 removed: A on a2-a3 (long), B on a4-a1 (long) -> the full quadrilateral.
  const std::vector<Case> cases = {
      {"A dropped", {-1e-9f, 1, 1, -1}, {{5e-5f, 1, 0}, {0, 1, 0}, {0, 0, 0}}},
      {"both dropped", {1, -1e-9f, -1e-9f, 1}, {}},
      {"neither dropped", {-1, -1, 1, 1}, {{1e-4f, 0.5f, 0}, {0, 0.5f, 0}, {0, 0, 0}, {1e-4f, 0, 0}}},
  };
  for (const Case& c : cases) {
    ClippedFace out;
    view::clip_face(thin, c.d, out);
    const auto got = outline(out, thin);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[i][k], c.want[i][k], 2e-7f) << c.what << " corner " << i;
  }
}

// ---- One hexahedron ----

// The unit cube in connectivity order, node numbers 11..18.
const std::array<int, 8> cube_nodes{11, 12, 13, 14, 15, 16, 17, 18};
std::array<Point3, 8> cube_positions() {
  std::array<Point3, 8> p;
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) p[i][c] = (view::hex_corner_local[i][c] + 1) / 2;
  return p;
}

ElementSection section_of(const CutPlane& plane, const std::array<Point3, 8>& pos) {
  std::array<float, 8> d;
  for (int i = 0; i < 8; ++i) d[i] = view::signed_distance(plane, pos[i][0], pos[i][1], pos[i][2]);
  ElementSection s;
  view::walk_element_section(cube_nodes, d, pos, s);
  return s;
}

// Corner identities: a node "n" or an edge "a-b".
std::vector<std::string> ids(const ElementSection& s) {
  std::vector<std::string> out;
  for (int i = 0; i < s.count; ++i) {
    const auto& c = s.corners[i];
    out.push_back(c.node_b == 0 ? std::to_string(c.node_a)
                                : std::to_string(std::min(c.node_a, c.node_b)) + "-" +
                                      std::to_string(std::max(c.node_a, c.node_b)));
  }
  return out;
}

TEST(CutPlane, SectionsOfTheUnitCube) {
  using S = std::vector<std::string>;
  struct Case {
    const char* what;
    Point3 p1, n;
    S want;
  };
  const float r3 = 1.0f / std::sqrt(3.0f), r2 = 1.0f / std::sqrt(2.0f);
  const std::vector<Case> cases = {
      {"all removed", {0, 0, -1}, {0, 0, 1}, {}},
      {"all remaining", {0, 0, 2}, {0, 0, 1}, {}},
      {"four parallel edges", {0, 0, 0.5f}, {0, 0, 1}, {"12-16", "11-15", "14-18", "13-17"}},
      {"one node only, none removed", {0, 0, 0}, {-r3, -r3, -r3}, {}},
      {"a face in the plane, none removed", {0, 0, 0}, {0, 0, -1}, {"11", "14", "13", "12"}},
      {"the corner of node 7 cut off", {1, 1, 0.75f}, {r3, r3, r3}, {"16-17", "17-18", "13-17"}},
      {"nodes 1, 2, 7, 8 on the plane", {0, 0, 0}, {0, r2, -r2}, {"11", "12", "17", "18"}},
      {"six edges: a hexagon",
       {0.5f, 0.5f, 0.5f},
       {r3, r3, r3},
       {"14-13", "12-13", "12-16", "15-16", "15-18", "14-18"}},
      {"touching along one edge only", {0, 0, 0}, {-r2, 0, -r2}, {"11", "14"}},
  };
  const auto pos = cube_positions();
  for (const Case& c : cases) {
    S want = c.want;
    for (auto& w : want) {  // "14-13" written either way round
      const auto dash = w.find('-');
      if (dash != std::string::npos) {
        const int a = std::stoi(w.substr(0, dash)), b = std::stoi(w.substr(dash + 1));
        w = std::to_string(std::min(a, b)) + "-" + std::to_string(std::max(a, b));
      }
    }
    EXPECT_EQ(ids(section_of(plane_through(c.p1, c.n), pos)), want) << c.what;
  }
}

TEST(CutPlane, FourParallelEdgesCrossAtTheDistanceRatio) {
  // Plane z = 0.3: each crossing from the bottom node a to the top node b at |d(a)| / (|d(a)| + |d(b)|).
  const ElementSection s = section_of(plane_through({0, 0, 0.3f}, {0, 0, 1}), cube_positions());
  ASSERT_EQ(s.count, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(s.corners[i].world[2], 0.3f, 1e-6f);
    EXPECT_NEAR(s.corners[i].local[2], -0.4f, 1e-6f);  // 2 s - 1
  }
}

TEST(CutPlane, ThreeNodesOnAFaceAndTheFourthNearBy) {
  // Nodes 1, 2, 3 in the plane z = 0, node 4 lifted by 0.0005 (face taken whole) or 0.002 (walked).
  struct Case {
    float lift;
    std::vector<std::string> want;
  };
  for (const Case& c : {Case{0.0005f, {"11", "14", "13", "12"}}, Case{0.002f, {"11", "13", "12"}}}) {
    auto pos = cube_positions();
    pos[3][2] = c.lift;
    EXPECT_EQ(ids(section_of(plane_through({0, 0, 0}, {0, 0, -1}), pos)), c.want) << c.lift;
  }
}

// Every corner's local coordinates map back onto its world position (the cube is affine), and every
// drawn section faces the removed side once oriented.
TEST(CutPlane, LocalCoordinatesAndOrientationOnRandomPlanes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f), v(0.1f, 0.9f);
  const auto pos = cube_positions();
  int drawn = 0;
  for (int k = 0; k < 400; ++k) {
    Point3 n{u(rng), u(rng), u(rng)};
    const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (len < 0.1f) continue;
    for (auto& c : n) c /= len;
    const CutPlane plane = plane_through({v(rng), v(rng), v(rng)}, n);
    const ElementSection s = section_of(plane, pos);
    for (int i = 0; i < s.count; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR((s.corners[i].local[c] + 1) / 2, s.corners[i].world[c], 2e-6f) << "plane " << k;
    if (s.count < 3 || s.count > 8) continue;
    ++drawn;
    // The facet's first three corners in drawn order.
    const bool rev = view::section_reversed(s, plane);
    const Point3 q1 = s.corners[0].world, q2 = s.corners[rev ? s.count - 1 : 1].world,
                 q3 = s.corners[rev ? s.count - 2 : 2].world;
    float mx, my, mz;
    core::compute_triangle_unit_normal(q1[0], q1[1], q1[2], q2[0], q2[1], q2[2], q3[0], q3[1], q3[2], mx, my, mz);
    EXPECT_GT(mx * n[0] + my * n[1] + mz * n[2], 0.0f) << "plane " << k;
  }
  EXPECT_GT(drawn, 300);
}

// ---- Whole meshes against the literal version ----

// The section stage written plainly, element by element, each distance computed again for every
// element, in a scene of its own: the base vertices, the materials, then per visible element its
// material, its new vertices one by one and its facet.
namespace literal {

struct Pt {
  int a = 0, b = 0;  // corner numbers 1..8; b = 0 for a node
};

void sections(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  float nx, ny, nz;
  const auto& cp = d.cut_plane;
  core::compute_triangle_unit_normal(cp(1, 1), cp(2, 1), cp(3, 1), cp(1, 2), cp(2, 2), cp(3, 2), cp(1, 3), cp(2, 3),
                                     cp(3, 3), nx, ny, nz);
  for (int e = 1; e <= r.element_count; ++e) {
    const int obj = r.element_object(e);
    if (d.visible_objects.exists() && d.visible_objects(obj) == 0) continue;
    kit::use_material(obj);
    int node[9];
    Point3 X[9];
    float dist[9];
    int cls[9];  // 0 on the plane, 1 removed, -1 remaining
    int on = 0, rem = 0, keep = 0;
    for (int i = 1; i <= 8; ++i) {
      node[i] = r.connectivity(i, e);
      X[i] = {r.node_coords(1, node[i]), r.node_coords(2, node[i]), r.node_coords(3, node[i])};
      dist[i] = nx * (X[i][0] - cp(1, 1)) + ny * (X[i][1] - cp(2, 1)) + nz * (X[i][2] - cp(3, 1));
      if (std::fabs(double(dist[i])) < 1e-4)
        cls[i] = 0, ++on;
      else if (dist[i] > 0)
        cls[i] = 1, ++rem;
      else
        cls[i] = -1, ++keep;
    }
    if (keep == 0 || (rem == 0 && on == 0)) continue;
    static const int face[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
    std::vector<Point3> q;
    std::vector<Pt> ptl;
    auto whole_face = [&](int f) {
      for (int c = 0; c < 4; ++c) q.push_back(X[face[f][c]]);
    };
    bool done = false;
    if (rem == 0 && on == 1) continue;
    if (rem == 0 && on == 4) {
      for (int f = 0; f < 6 && !done; ++f) {
        int k = 0;
        for (int c = 0; c < 4; ++c) k += cls[face[f][c]] == 0;
        if (k == 4) whole_face(f), done = true;
      }
    }
    if (!done && on == 3) {
      for (int f = 0; f < 6; ++f) {
        int k = 0, off = 0;
        for (int c = 0; c < 4; ++c) {
          if (cls[face[f][c]] == 0)
            ++k;
          else
            off = face[f][c];
        }
        if (k != 3) continue;
        if (std::fabs(double(dist[off])) < 0.001) whole_face(f), done = true;
        break;
      }
    }
    if (!done) {
      auto crossing = [&](int a, int b) { return cls[a] != 0 && cls[b] != 0 && (cls[a] == 1) != (cls[b] == 1); };
      auto same = [&](Pt p, Pt s) {
        if ((p.b == 0) != (s.b == 0)) return false;
        if (p.b == 0) return node[p.a] == node[s.a];
        return (node[p.a] == node[s.a] && node[p.b] == node[s.b]) || (node[p.a] == node[s.b] && node[p.b] == node[s.a]);
      };
      // The points of face f in its corner order: a corner on the plane, then the crossing of the edge
      // after it.
      auto points_of = [&](int f) {
        std::vector<Pt> l;
        for (int c = 0; c < 4; ++c) {
          const int a = face[f][c], b = face[f][(c + 1) % 4];
          if (cls[a] == 0) l.push_back({a, 0});
          if (crossing(a, b)) l.push_back({a, b});
        }
        return l;
      };
      auto position = [&](Pt p) {
        if (p.b == 0) return X[p.a];
        const float da = std::fabs(dist[p.a]), db = std::fabs(dist[p.b]);
        Point3 w;
        for (int c = 0; c < 3; ++c) w[c] = X[p.a][c] * db / (da + db) + X[p.b][c] * da / (da + db);
        return w;
      };
      Pt first{}, prev{}, cur{};
      bool has_prev = false;
      int first_face = -1;
      for (int f = 0; f < 6 && first_face < 0; ++f) {
        for (int c = 0; c < 4 && first_face < 0; ++c) {
          const int a = face[f][c], b = face[f][(c + 1) % 4];
          if (on > 0 && cls[a] == 0) first = {a, 0}, first_face = f;
          if (on == 0 && c < 3 && crossing(a, b)) first = {a, b}, first_face = f;
        }
      }
      if (first_face < 0) continue;
      auto add = [&](Pt p) {
        ptl.push_back(p);
        q.push_back(position(p));
      };
      auto next_on = [&](int f, Pt& out) {
        const auto l = points_of(f);
        int at = -1;
        for (int i = 0; i < int(l.size()) && at < 0; ++i)
          if (same(l[i], cur)) at = i;
        if (at < 0) return false;
        for (int s = 1; s < int(l.size()); ++s) {
          const Pt p = l[(at + s) % l.size()];
          if (same(p, cur) || (has_prev && same(p, prev)) || (same(p, first) && ptl.size() < 3)) continue;
          out = p;
          return true;
        }
        return false;
      };
      add(first);
      cur = first;
      int skip = first_face;
      Pt second;
      bool got = next_on(first_face, second);
      for (int f = first_face + 1; f < 6 && !got && first.b == 0; ++f)
        if (next_on(f, second)) got = true, skip = f;
      if (got) add(second), prev = first, has_prev = true, cur = second;
      for (int step = 0; step < 25; ++step) {
        bool closed = false;
        for (int f = 0; f < 6; ++f) {
          Pt p;
          if (f == skip || !next_on(f, p)) continue;
          if (same(p, first)) {
            closed = true;
            break;
          }
          add(p), prev = cur, has_prev = true, cur = p, skip = f;
          break;
        }
        if (closed) break;
      }
    }
    int firstv = 0;
    for (std::size_t i = 0; i < q.size(); ++i) {
      const int v = kit::add_vertices(std::span<const float>(&q[i][0], 1), std::span<const float>(&q[i][1], 1),
                                      std::span<const float>(&q[i][2], 1));
      if (i == 0) firstv = v;
    }
    const int k = int(q.size());
    if (k < 3 || k > 8) continue;
    float mx, my, mz;
    core::compute_triangle_unit_normal(q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2],
                                       mx, my, mz);
    std::vector<int> corners{firstv};
    const bool rev = mx * nx + my * ny + mz * nz < 0;
    for (int i = 1; i < k; ++i) corners.push_back(firstv + (rev ? k - i : i));
    kit::add_facet(corners);
  }
}

}  // namespace literal

class MeshSections : public ViewKit {
 protected:
  // The scene of `build_model_mesh_display` for a step without faces or tools, and the literal one.
  void compare(core::ResultStepFields r, core::DisplayOptions d, const std::string& what) {
    r.boundary_face_count = 0;
    r.tool_count = 0;
    d.cut_plane_on = true;
    kit::open_scene(0, 0, 0);
    view::build_model_mesh_display(r, d, 0, 0);
    const auto fast = kit::current_scene();

    kit::open_scene(0, 0, 0);
    std::vector<float> x, y, z;
    for (int n = 1; n <= r.node_count; ++n) {
      x.push_back(r.node_coords(1, n));
      y.push_back(r.node_coords(2, n));
      z.push_back(r.node_coords(3, n));
    }
    kit::add_vertices(x, y, z);
    for (int b = 1; b <= r.object_count; ++b) {
      std::int32_t bl, g, rd;
      core::get_object_display_colour(b, bl, g, rd);
      kit::define_material(b, kit::rgb(rd, g, bl));
    }
    kit::define_material(r.object_count + 1, kit::rgb(150, 255, 255));
    kit::define_material(r.object_count + 3, kit::rgb(120, 200, 120));
    literal::sections(r, d);
    const auto lit = kit::current_scene();

    ASSERT_GT(kit::facet_count(*lit), 0) << what;
    EXPECT_EQ(fast->x, lit->x) << what;
    EXPECT_EQ(fast->y, lit->y) << what;
    EXPECT_EQ(fast->z, lit->z) << what;
    EXPECT_EQ(kit::facet_starts(*fast), kit::facet_starts(*lit)) << what;
    EXPECT_EQ(fast->corners, lit->corners) << what;
    EXPECT_EQ(fast->facet_material, lit->facet_material) << what;
    EXPECT_EQ(kit::material_entries(*fast), kit::material_entries(*lit)) << what;
    EXPECT_EQ(fast->current_material, lit->current_material) << what;
  }
};

TEST_F(MeshSections, FastSectionsEqualTheLiteralOnesOnAwkwardMeshes) {
  core::DisplayOptions d;
  d.deformation_scale = 1.0f;
  auto with_plane = [&](Point3 a, Point3 b, Point3 c) {
    d.cut_plane = points(a, b, c);
    return d;
  };
  result_block::Spec grid;
  grid.nx = 6, grid.ny = 5, grid.nz = 4, grid.objects = 2, grid.tools = 0;
  const auto block = result_block::make(grid);

  // Nodes exactly on the plane and whole faces in it, seen from both sides.
  compare(block, with_plane({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), "z = 2");
  compare(block, with_plane({0, 0, 2}, {0, 1, 2}, {1, 0, 2}), "z = 2 flipped");
  compare(block, with_plane({6, 0, 0}, {0, 6, 0}, {0, 0, 6}), "x + y + z = 6 through nodes");
  compare(block, with_plane({0, 0, 1}, {6, 0, 3}, {0, 5, 1}), "through node rows");
  compare(block, with_plane({3, 2.5f, 2}, {4, 2.7f, 2.9f}, {2.2f, 3.9f, 1.5f}), "oblique");

  // A hidden object keeps its sections out.
  core::DisplayOptions hidden = with_plane({3, 2.5f, 2}, {4, 2.7f, 2.9f}, {2.2f, 3.9f, 1.5f});
  hidden.visible_objects = core::OneBased<int, 1>(2);
  hidden.visible_objects(1) = 1;
  compare(block, hidden, "object 2 hidden");

  // Three nodes of a face on the plane z = 2, the fourth 0.0005 or 0.002 off it.
  for (const float lift : {0.0005f, 0.002f, -0.0005f, 0.00005f}) {
    result_block::Spec s = grid;
    s.place = [lift](int i, int j, int k) {
      const float dz = (k == 2 && (i + 2 * j) % 4 == 1) ? lift : 0.0f;
      return result_block::Point{float(i), float(j), float(k) + dz};
    };
    compare(result_block::make(s), with_plane({0, 0, 2}, {1, 0, 2}, {0, 1, 2}), "lifted " + std::to_string(lift));
  }

  // Flat elements: a layer of no height, cut in its plane and obliquely.
  result_block::Spec flat = grid;
  flat.place = [](int i, int j, int k) {
    return result_block::Point{float(i), float(j), k >= 2 ? float(k - 1) : float(k)};
  };
  const auto flat_block = result_block::make(flat);
  compare(flat_block, with_plane({0, 0, 1}, {1, 0, 1}, {0, 1, 1}), "flat layer in the plane");
  compare(flat_block, with_plane({3, 2.5f, 1}, {4, 2.7f, 1.9f}, {2.2f, 3.9f, 0.5f}), "flat layer oblique");

  // Jittered nodes and random planes.
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> j(-0.3f, 0.3f), u(0.5f, 4.5f);
  result_block::Spec rough = grid;
  rough.place = [&](int i, int jj, int k) {
    return result_block::Point{float(i) + j(rng), float(jj) + j(rng), float(k) + j(rng)};
  };
  const auto rough_block = result_block::make(rough);
  for (int k = 0; k < 6; ++k)
    compare(rough_block, with_plane({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}),
            "random plane " + std::to_string(k));
}

}  // namespace
