// Node picking: the pass over the faces against the literal loop on generated meshes, the rules of the
// pick (nearest to the eye, object filter, tolerance in view units, nodes behind the eye) and the marker
// of the point information state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/boundary_faces.hpp"
#include "kit/headless_gfx.hpp"
#include "kit/scene.hpp"
#include "pick_mesh.hpp"
#include "synthetic_mesh.hpp"
#include "view/camera.hpp"
#include "view/picking.hpp"
#include "view_fixture.hpp"

namespace {

using pick_mesh::box;

core::ViewCamera looking(std::array<float, 3> eye, std::array<float, 3> target, std::array<float, 3> up) {
  core::ViewCamera c;
  c.eye = eye;
  c.target = target;
  c.up = up;
  return c;
}

// The camera of the default view after a redraw: looks down z at the origin from (0, 0, 7.5), y up.
core::ViewCamera& default_view(core::ViewCamera& c, const core::DisplayOptions& d) {
  view::restore_default_view(c, d);
  view::redraw_view(c, d);
  return c;
}

TEST(Picking, AgreesWithTheLiteralLoopOnGeneratedMeshes) {
  const pick_mesh::Mesh m = box(6, 4, 4, {{3, 2, 9}, {1, 1, 9.5f}});
  struct Case {
    const char* what;
    core::ViewCamera camera;
  };
  const Case cases[] = {
      {"oblique", looking({15, -12, 11}, {3, 2, 2}, {0, 0, 1})},
      // Straight down: the top face's nodes all have one depth, so ties decide.
      {"depth ties", looking({3, 2, 20}, {3, 2, 0}, {0, 1, 0})},
      // The eye inside the box: half of the nodes lie behind it.
      {"eye inside", looking({3, 2, 2}, {3, 2, -5}, {0, 1, 0})},
      {"from below", looking({-4, -3, -9}, {3, 2, 2}, {0, 0, 1})},
  };
  int picked = 0;
  for (const Case& c : cases)
    for (int filter : {0, 1, 2})
      for (int mirrors : {0, 2, 7})
        for (double t : {0.005, 0.03, 0.3})
          for (double aspect : {0.75, 1.5})
            for (int i = 0; i <= 20; ++i)
              for (int j = 0; j <= 20; ++j) {
                const double sx = -0.5 + i / 20.0, sy = -0.5 + j / 20.0;
                view::PickMesh v = m.view(filter);
                v.mirror_xy = mirrors & 1, v.mirror_yz = mirrors & 2, v.mirror_zx = mirrors & 4;
                const int want = pick_mesh::literal_pick(v, c.camera, sx, sy, aspect, t);
                ASSERT_EQ(view::nearest_node_under_cursor(v, c.camera, sx, sy, aspect, t), want)
                    << c.what << " filter " << filter << " mirrors " << mirrors << " t " << t << " aspect " << aspect
                    << " at " << sx << ", " << sy;
                picked += want != 0;
              }
  EXPECT_GT(picked, 1000);  // the scan is not all misses
}

// A cursor on a face far from every node finds the corner of the face shown nearest to it, on the face
// nearest to the eye; off the model nothing is found. The mirrored copies are found as their nodes.
TEST(Picking, TheFaceUnderTheCursorGivesItsNearestCorner) {
  // Cells of 10 x 10 x 5: seen from straight above, one cell spans far more than the tolerance.
  pick_mesh::Mesh m = box(3, 2, 2);
  for (std::size_t i = 0; i < m.xyz.size(); i += 3) m.xyz[i] *= 10, m.xyz[i + 1] *= 10, m.xyz[i + 2] *= 5;
  const core::ViewCamera above = looking({15, 10, 100}, {15, 10, 0}, {0, 1, 0});
  // (x, y) on the top face z = 10 as the view shows it: depth 90, 3 h / I across, 3 v / I / aspect down.
  auto cursor = [](double x, double y, double aspect) {
    return std::array<double, 2>{3.0 * (x - 15) / 90.0, 3.0 * (y - 10) / 90.0 / aspect};
  };
  auto top_node = [](int i, int j) { return 1 + i + 4 * (j + 3 * 2); };
  struct Case {
    const char* what;
    double x, y;
    int filter;
    int want;
  };
  const Case cases[] = {
      {"near a corner of a cell", 12.5, 3.0, 0, top_node(1, 0)},
      {"nearer the cell's other corner", 17.0, 8.0, 0, top_node(2, 1)},
      {"at the far cell", 27.0, 18.0, 0, top_node(3, 2)},
      {"the top belongs to object 2", 12.5, 3.0, 2, top_node(1, 0)},
      // Object 1 lies below: its top face is hidden inside, its bottom faces away; only its side faces
      // and its bottom are boundary faces, none under the cursor but the bottom one, below.
      {"the filter's object under the other", 12.5, 3.0, 1, 2},
      {"off the model", 35.0, 3.0, 0, 0},
  };
  for (double aspect : {1.0, 0.75}) {
    for (const Case& k : cases) {
      const auto s = cursor(k.x, k.y, aspect);
      const int got = view::nearest_node_under_cursor(m.view(k.filter), above, s[0], s[1], aspect, 0.01);
      EXPECT_EQ(got, k.want) << k.what << " aspect " << aspect;
      EXPECT_EQ(got, pick_mesh::literal_pick(m.view(k.filter), above, s[0], s[1], aspect, 0.01)) << k.what;
    }
  }

  // The copy mirrored in the YZ plane lies at x -30..0: a cursor on it finds the node it copies, shown at
  // the copy's place.
  view::PickMesh v = m.view();
  v.mirror_yz = true;
  const core::ViewCamera both = looking({0, 10, 150}, {0, 10, 0}, {0, 1, 0});
  const double depth = 140;
  std::array<float, 3> at{};
  EXPECT_EQ(view::nearest_node_under_cursor(v, both, 3.0 * (-20 - 0) / depth, 3.0 * (10 - 10) / depth, 1.0, 0.01, &at),
            top_node(2, 1));
  EXPECT_EQ(at, (std::array<float, 3>{-20, 10, 10}));
  v.mirror_yz = false;
  EXPECT_EQ(view::nearest_node_under_cursor(v, both, 3.0 * -20 / depth, 0.0, 1.0, 0.01), 0);
}

TEST(Picking, RulesOfThePick) {
  // Eye on the z axis looking down; each case lists what the faces hold. The node numbers are those of
  // `nodes`; all four corners of a face are one node where a single node is meant.
  const std::vector<float> xyz = {0,     0, 1,   // 1 front, on the axis
                                  0,     0, -1,  // 2 back, on the axis
                                  0,     0, 0,   // 3 on no face
                                  0,     0, 12,  // 4 behind the eye
                                  0,     0, 10,  // 5 at the eye
                                  0.03f, 0, 0};  // 6 just off the axis: 3 h / I = 0.009
  const std::vector<std::int32_t> objects = {1, 2};
  const core::ViewCamera c = looking({0, 0, 10}, {0, 0, 0}, {0, 1, 0});
  struct Case {
    const char* what;
    std::vector<std::int32_t> faces, elements;
    int filter;
    double sx, sy, t;
    int want;
  };
  const Case cases[] = {
      {"front beats back, back listed first", {2, 2, 2, 2, 1, 1, 1, 1}, {1, 2}, 0, 0, 0, 0.01, 1},
      {"front beats back, front listed first", {1, 1, 1, 1, 2, 2, 2, 2}, {2, 1}, 0, 0, 0, 0.01, 1},
      {"filter keeps the nearer node of the other object out", {1, 1, 1, 1, 2, 2, 2, 2}, {2, 1}, 1, 0, 0, 0.01, 2},
      {"filter 2", {1, 1, 1, 1, 2, 2, 2, 2}, {2, 1}, 2, 0, 0, 0.01, 1},
      {"a node on no face is never picked", {2, 2, 2, 2}, {1}, 0, 0, 0, 0.01, 2},
      {"nodes behind and at the eye are no candidates", {4, 5, 4, 5, 2, 2, 2, 2}, {1, 1}, 0, 0, 0, 0.01, 2},
      {"only nodes behind the eye", {4, 4, 5, 5}, {1}, 0, 0, 0, 0.5, 0},
      {"miss", {1, 1, 1, 1}, {1}, 0, 0.02, 0, 0.01, 0},
      {"within the tolerance across", {6, 6, 6, 6}, {1}, 0, 0, 0, 0.01, 6},
      {"beyond the tolerance across", {6, 6, 6, 6}, {1}, 0, 0.0191, 0, 0.01, 0},
      {"node numbers outside the mesh are passed over", {0, 7, -1, 2}, {1}, 0, 0, 0, 0.01, 2},
      {"elements outside the mesh are passed over by a filter", {1, 1, 1, 1, 2, 2, 2, 2}, {9, 2}, 2, 0, 0, 0.01, 2},
  };
  for (const Case& k : cases) {
    view::PickMesh m;
    m.object_filter = k.filter;
    m.face_count = static_cast<int>(k.elements.size());
    m.node_count = 6;
    m.element_objects = objects;
    m.boundary_faces = k.faces;
    m.face_elements = k.elements;
    m.node_coords = xyz;
    EXPECT_EQ(view::nearest_node_under_cursor(m, c, k.sx, k.sy, 1.0, k.t), k.want) << k.what;
  }
}

// Picks keep the nodes' bounding box from one to the next; a mesh that moves (in the same array, with a
// new scene or without one) is picked where it now is, off-model cursors find nothing, and every pick
// agrees with the literal loop.
TEST(Picking, TheKeptBoxFollowsAMeshThatMoves) {
  pick_mesh::Mesh m = box(6, 4, 4);
  const core::ViewCamera c = looking({15, -12, 11}, {3, 2, 2}, {0, 0, 1});
  auto agree = [&](const char* what) {
    int picked = 0;
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 40; ++j) {
        const double sx = -0.5 + i / 40.0, sy = -0.5 + j / 40.0;
        const int want = pick_mesh::literal_pick(m.view(), c, sx, sy, 0.75, 0.01);
        ASSERT_EQ(view::nearest_node_under_cursor(m.view(), c, sx, sy, 0.75, 0.01), want) << what << " " << sx << ", " << sy;
        picked += want != 0;
      }
    EXPECT_GT(picked, 20) << what;
  };
  agree("as built");
  agree("again");
  for (std::size_t i = 0; i < m.xyz.size(); i += 3) m.xyz[i] -= 4.0f;  // the same array, moved
  agree("moved, same scene");
  kit::open_scene(1, 1, 1);
  for (std::size_t i = 0; i < m.xyz.size(); i += 3) m.xyz[i + 1] += 3.0f;
  agree("moved, new scene");
}

// Two sheets of nx x ny x 2 cells stacked with their own nodes on the shared plane (the lower object 1,
// the upper object 2), the faces in a scrambled order so that faces near each other on the model lie far
// apart in the list and equal depths are decided by the list across the groups of faces; a few nodes
// have no finite coordinates.
pick_mesh::Mesh stacked_sheets(int nx, int ny) {
  pick_mesh::Mesh m = box(nx, ny, 2);
  const pick_mesh::Mesh upper = box(nx, ny, 2);
  const int base = m.node_count, elements = static_cast<int>(m.element_objects.size());
  for (std::size_t i = 0; i < upper.xyz.size(); i += 3)
    m.xyz.insert(m.xyz.end(), {upper.xyz[i], upper.xyz[i + 1], upper.xyz[i + 2] + 2.0f});
  m.node_count += upper.node_count;
  std::fill(m.element_objects.begin(), m.element_objects.end(), 1);
  m.element_objects.insert(m.element_objects.end(), upper.element_objects.size(), 2);
  for (std::int32_t n : upper.faces) m.faces.push_back(n + base);
  for (std::int32_t e : upper.face_elements) m.face_elements.push_back(e + elements);
  std::uint32_t seed = 12345;
  for (std::size_t j = m.face_elements.size() - 1; j > 0; --j) {
    seed = seed * 1664525u + 1013904223u;
    const std::size_t i = (seed >> 8) % (j + 1);
    std::swap(m.face_elements[i], m.face_elements[j]);
    std::swap_ranges(m.faces.begin() + std::ptrdiff_t(4 * i), m.faces.begin() + std::ptrdiff_t(4 * i + 4),
                     m.faces.begin() + std::ptrdiff_t(4 * j));
  }
  m.xyz[3 * 7] = std::numeric_limits<float>::quiet_NaN();
  m.xyz[3 * 300 + 2] = std::numeric_limits<float>::quiet_NaN();
  return m;
}

// Meshes of thousands of faces, so the faces fall into many groups: every pick agrees with the literal
// loop, including cursors right on nodes (which lie on the faces of the groups' boxes), tolerances whose
// square passes right through nodes, a tolerance of 0 (only the face under the cursor), object filters
// and mirrored copies.
TEST(Picking, TheGroupedFacesAgreeWithTheLiteralLoopOnLargerMeshes) {
  const pick_mesh::Mesh m = stacked_sheets(40, 30);
  ASSERT_GT(m.face_elements.size(), 4000u);
  struct Case {
    const char* what;
    core::ViewCamera camera;
    double aspect, depth;  // depth: of the top face, for the cursors on its nodes (0: a grid of cursors)
  };
  const Case cases[] = {
      {"oblique", looking({60, -35, 40}, {20, 15, 2}, {0, 0, 1}), 0.75, 0},
      {"along the sheets", looking({-30, 15, 3}, {20, 15, 2}, {0, 0, 1}), 0.6, 0},
      {"straight down", looking({20, 15, 40}, {20, 15, 0}, {0, 1, 0}), 1.0, 36},
      {"from below, mirrored copies beside", looking({-10, -20, -60}, {0, 0, 2}, {0, 1, 0}), 0.75, 0},
  };
  int picked = 0, by_face = 0;
  for (const Case& c : cases)
    for (int filter : {0, 1})
      for (int mirrors : {0, 7})
        for (double t : {0.0, 0.002, 3.0 / 36.0, 0.04}) {
          view::PickMesh v = m.view(filter);
          v.mirror_xy = mirrors & 1, v.mirror_yz = mirrors & 2, v.mirror_zx = mirrors & 4;
          for (int i = 0; i <= 16; ++i)
            for (int j = 0; j <= 16; ++j) {
              double sx = -0.5 + i / 16.0, sy = -0.5 + j / 16.0;
              if (c.depth > 0) {  // on the top nodes: x = 12 + i, y = 7 + j
                sx = 3.0 * (i - 8) / c.depth;
                sy = 3.0 * (j - 8) / c.depth / c.aspect;
              }
              const int want = pick_mesh::literal_pick(v, c.camera, sx, sy, c.aspect, t);
              ASSERT_EQ(view::nearest_node_under_cursor(v, c.camera, sx, sy, c.aspect, t), want)
                  << c.what << " filter " << filter << " mirrors " << mirrors << " t " << t << " at " << sx << ", "
                  << sy;
              picked += want != 0;
              by_face += want != 0 && t == 0.0;
            }
        }
  EXPECT_GT(picked, 8000);
  EXPECT_GT(by_face, 1000);
}

// The groups are built anew when the faces or the nodes change: faces reordered or dropped in the same
// array, nodes moved in the same array, each with a new scene and without one.
TEST(Picking, TheGroupsFollowFacesAndNodesThatChange) {
  pick_mesh::Mesh m = stacked_sheets(30, 20);
  const core::ViewCamera c = looking({50, -30, 35}, {15, 10, 2}, {0, 0, 1});
  auto agree = [&](const char* what) {
    int picked = 0;
    for (int i = 0; i <= 30; ++i)
      for (int j = 0; j <= 30; ++j) {
        const double sx = -0.5 + i / 30.0, sy = -0.5 + j / 30.0;
        const int want = pick_mesh::literal_pick(m.view(), c, sx, sy, 0.75, 0.01);
        ASSERT_EQ(view::nearest_node_under_cursor(m.view(), c, sx, sy, 0.75, 0.01), want)
            << what << " " << sx << ", " << sy;
        picked += want != 0;
      }
    EXPECT_GT(picked, 100) << what;
  };
  agree("as built");
  std::reverse(m.faces.begin(), m.faces.end());  // each face's corners turn round, the list too
  std::reverse(m.face_elements.begin(), m.face_elements.end());
  agree("faces reversed, same scene");
  m.face_elements.resize(m.face_elements.size() / 2);  // the same arrays, half of the faces counted
  agree("half of the faces, same scene");
  kit::open_scene(1, 1, 1);
  for (std::size_t i = 0; i < m.xyz.size(); i += 3) std::swap(m.xyz[i], m.xyz[i + 1]);
  agree("x and y swapped, new scene");
  for (std::size_t i = 0; i < m.xyz.size(); i += 3) m.xyz[i + 2] = -m.xyz[i + 2];
  agree("upside down, same scene");
}

// A tolerance below zero or not a number finds no node near the cursor but still the face under it.
TEST(Picking, AToleranceBelowZeroStillFindsTheFaceUnderTheCursor) {
  const pick_mesh::Mesh m = stacked_sheets(8, 6);
  const core::ViewCamera above = looking({4.3f, 3.3f, 20}, {4.3f, 3.3f, 0}, {0, 1, 0});
  for (double t : {-0.01, 0.0, std::numeric_limits<double>::quiet_NaN()}) {
    const int want = pick_mesh::literal_pick(m.view(), above, 0, 0, 1.0, t);
    EXPECT_NE(want, 0) << t;
    EXPECT_EQ(view::nearest_node_under_cursor(m.view(), above, 0, 0, 1.0, t), want) << t;
  }
}

// The pick benchmark's kinds of model, smaller: two stacked sheets (in the generator's numbering and
// shuffled) and a plate one element thick, their boundary faces as the program extracts them, seen by a
// view fitted to their nodes. Every pick agrees with the literal loop, with and without object filters.
class PickOnGeneratedModels : public ViewKit {};

TEST_F(PickOnGeneratedModels, AgreeWithTheLiteralLoop) {
  struct Case {
    const char* what;
    bench_gen::SyntheticMesh mesh;
  };
  bench_gen::BlockSpec plate;
  plate.nx = plate.ny = 160;
  plate.nz = 1;
  plate.spacing = 0.25f;
  Case cases[] = {
      {"sheets", bench_gen::make_two_sheets(90, 90, 2)},
      {"sheets, shuffled numbering", bench_gen::make_two_sheets(90, 90, 2, bench_gen::Numbering::shuffle)},
      {"plate", bench_gen::make_block(plate)},
  };
  for (Case& c : cases) {
    core::BoundaryFaceList faces;
    core::extract_boundary_faces(c.mesh.connectivity, faces, c.mesh.element_count);
    ASSERT_GT(faces.face_count, 30000) << c.what;
    std::vector<float> x, y, z;
    for (int n = 1; n <= c.mesh.node_count; ++n) {
      x.push_back(c.mesh.coordinates(1, n));
      y.push_back(c.mesh.coordinates(2, n));
      z.push_back(c.mesh.coordinates(3, n));
    }
    core::ViewCamera camera;
    const core::DisplayOptions display;
    view::reset_camera_parameters(camera);
    view::fit_view_to_nodes(camera, x, y, z);
    view::redraw_view(camera, display);
    view::PickMesh v;
    v.face_count = faces.face_count;
    v.node_count = c.mesh.node_count;
    v.element_objects = c.mesh.object_ids.storage();
    v.boundary_faces = faces.faces.storage();
    v.face_elements = faces.owners.storage();
    v.node_coords = c.mesh.coordinates.storage();
    int picked = 0;
    for (int filter : {0, 1, 2})
      for (double t : {0.0, 0.01}) {
        v.object_filter = filter;
        for (int i = 0; i <= 8; ++i)
          for (int j = 0; j <= 8; ++j) {
            const double sx = -0.12 + i * 0.03, sy = -0.12 + j * 0.03;
            const int want = pick_mesh::literal_pick(v, camera, sx, sy, 0.75, t);
            ASSERT_EQ(view::nearest_node_under_cursor(v, camera, sx, sy, 0.75, t), want)
                << c.what << " filter " << filter << " t " << t << " at " << sx << ", " << sy;
            picked += want != 0;
          }
      }
    EXPECT_GT(picked, 100) << c.what;
  }
}

TEST(Picking, NoViewDirectionOrUpPicksNothing) {
  const pick_mesh::Mesh m = box(1, 1, 1);
  EXPECT_EQ(view::nearest_node_under_cursor(m.view(), looking({0, 0, 5}, {0, 0, 5}, {0, 1, 0}), 0, 0, 1, 1), 0);
  EXPECT_EQ(view::nearest_node_under_cursor(m.view(), looking({0, 0, 5}, {0, 0, 0}, {0, 0, 1}), 0, 0, 1, 1), 0);
}

class PickAtCursor : public ViewKit {
 protected:
  core::ViewCamera camera;
  core::DisplayOptions display;
  // One node at the origin, the centre of the default view; a scene of one facet stands for the view's.
  std::vector<float> xyz{0, 0, 0};
  std::vector<std::int32_t> faces{1, 1, 1, 1}, elements{1}, objects{1};
  view::PickMesh mesh() const {
    view::PickMesh m;
    m.face_count = 1;
    m.node_count = 1;
    m.element_objects = objects;
    m.boundary_faces = faces;
    m.face_elements = elements;
    m.marker_radius = 0.25f;
    m.node_coords = xyz;
    return m;
  }
  void SetUp() override {
    ViewKit::SetUp();
    kit::open_scene(3, 1, 1);
    kit::define_material(1, kit::rgb(10, 20, 30));
    const std::vector<float> x{0, 1, 0}, y{0, 0, 1}, z{0, 0, 0};
    kit::add_vertices(x, y, z);
    kit::add_facet(std::vector<int>{1, 2, 3});
    default_view(camera, display);
    camera.pick_aspect = 0.75f;  // 400 x 300
  }
  int pick_at(int px, int py, float radius = 1.0f, core::PickState s = core::PickState::point_info) {
    camera.pick_x = px;
    camera.pick_y = py;
    return view::pick_node_at_cursor(mesh(), camera, display, radius, s);
  }
};

TEST_F(PickAtCursor, RadiusOneIsOneHundredthOfTheWidthAndOfTheHeight) {
  // The view is 400 x 300 pixels and the node shows at its centre, between pixels 199 and 200 across and
  // 149 and 150 down: 0.01 of the width is 4 pixels, of the height 3 pixels, on either side.
  struct Case {
    int px, py, radius;
    bool hit;
  };
  const Case cases[] = {
      {199, 149, 1, true},  {196, 149, 1, true}, {195, 149, 1, false}, {203, 149, 1, true},
      {204, 149, 1, false}, {199, 147, 1, true}, {199, 146, 1, false}, {199, 152, 1, true},
      {199, 153, 1, false}, {192, 149, 2, true}, {191, 149, 2, false}, {199, 143, 2, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(pick_at(k.px, k.py, float(k.radius), core::PickState::distance_node), k.hit ? 1 : 0)
        << k.px << ", " << k.py << " radius " << k.radius;
}

TEST_F(PickAtCursor, PointInformationMarksTheNodeAndRedraws) {
  xyz = {0.01f, 0.005f, 0.5f};
  const auto before = kit::headless::summarize_scene();
  ASSERT_EQ(pick_at(199, 149), 1);
  const auto after = kit::headless::summarize_scene();
  EXPECT_EQ(after.vertices, before.vertices + 26);
  EXPECT_EQ(after.facets, before.facets + 32);
  ASSERT_EQ(kit::material_count(), 2);
  const auto scene = kit::current_scene();
  EXPECT_EQ(kit::material_colour(*scene, 2), kit::rgb(255, 0, 185));
  EXPECT_EQ(scene->facet_material.back(), 2);
  // The sphere sits on the node, and the transformation is back where it was.
  std::array<float, 3> lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (int v = before.vertices + 1; v <= after.vertices; ++v) {
    const kit::Vec3 p = kit::vertex_at(*scene, v);
    for (int i = 0; i < 3; ++i) lo[i] = std::min(lo[i], p[i]), hi[i] = std::max(hi[i], p[i]);
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((lo[i] + hi[i]) / 2, xyz[i], 1e-5f) << i;
  EXPECT_NEAR(hi[2] - lo[2], 0.5f, 1e-5f);
  EXPECT_EQ(kit::get_transform(), kit::Mat4(core::identity_matrix()));
  const auto frame = kit::headless::last_draw(kit::Target{});
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->scene_revision, after.revision);
}

TEST_F(PickAtCursor, AMissOrAnotherPickStateDrawsNothing) {
  const auto before = kit::headless::summarize_scene();
  const auto drawn = kit::headless::last_draw(kit::Target{})->scene_revision;
  EXPECT_EQ(pick_at(150, 149), 0);
  for (core::PickState s : {core::PickState::reference_node, core::PickState::reference_object,
                            core::PickState::nodal_curve_node, core::PickState::distance_node})
    EXPECT_EQ(pick_at(199, 149, 1.0f, s), 1) << static_cast<int>(s);
  const auto after = kit::headless::summarize_scene();
  EXPECT_EQ(after.revision, before.revision);
  EXPECT_EQ(after.materials, before.materials);
  EXPECT_EQ(kit::headless::last_draw(kit::Target{})->scene_revision, drawn);
}

TEST_F(PickAtCursor, TenPicksInARowGrowTheScenePastItsSizing) {
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(pick_at(199, 149), 1) << i;
  const auto s = kit::headless::summarize_scene();
  EXPECT_EQ(s.vertices, 3 + 10 * 26);
  EXPECT_EQ(s.facets, 1 + 10 * 32);
  EXPECT_EQ(s.materials, 11);
  EXPECT_EQ(s.dropped_facets, 0);
}

}  // namespace
