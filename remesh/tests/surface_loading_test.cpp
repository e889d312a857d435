// Loading a triangulated surface: the extent and box centre of each volume kind, the box frame's
// rotations, the tube fall-backs, the refinement proposal and reading on dialog 112, damaged files,
// and the view fit request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "remesh/stl_conversion.hpp"
#include "remesh/surface_loading.hpp"
#include "sysio/atomic_file.hpp"
#include "temp_folder.hpp"
#include "sysio/test_paths.hpp"

namespace {

using remesh::SurfaceExtent;

std::vector<float> points(std::initializer_list<std::array<float, 3>> pts) {
  std::vector<float> c;
  for (const auto& p : pts) c.insert(c.end(), p.begin(), p.end());
  return c;
}

void expect_extent(const SurfaceExtent& e, const SurfaceExtent& want) {
  const float got[8] = {e.xmin, e.xmax, e.ymin, e.ymax, e.zmin, e.zmax, e.rmin, e.rmax};
  const float w[8] = {want.xmin, want.xmax, want.ymin, want.ymax, want.zmin, want.zmax, want.rmin, want.rmax};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(got[i], w[i], 2e-5f * std::max(1.0f, std::fabs(w[i]))) << "output " << i;
}

TEST(PointCloudExtent, MarginsByKindAndSymmetry) {
  const auto box = points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 2}});
  SurfaceExtent e;
  remesh::measure_point_cloud_extent(box, 4, e, 0, 0, 0, 0);
  const float r5 = std::sqrt(125.0f);
  expect_extent(e, {-0.01f, 10.01f, -0.005f, 5.005f, -0.002f, 2.002f, -0.01f, r5 + 0.01f});

  // Points at radius 10 (and 0 on the axis): A = rmax = 10, w = 0.05.
  const auto ring = points({{10, 0, 0}, {0, 10, 0}, {-10, 0, 4}, {0, 0, 4}});
  struct Case {
    int kind, yz, zx;
    float B;  // circumferential size
    float rmin_used, A;
  };
  const Case cases[] = {
      {5, 0, 0, 62.83185f, 0, 10}, {5, 0, 1, 31.415925f, 0, 10}, {5, 1, 1, 15.707963f, 0, 10},
      {5, 2, 0, 0, 0, 10},         {2, 0, 0, 31.415925f, 0, 10}, {2, 1, 0, 15.707963f, 0, 10},
      {2, 1, 1, 7.853981f, 0, 10}, {1, 0, 0, 62.83185f, 0, 10},  {7, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " flags " + std::to_string(c.yz) + std::to_string(c.zx));
    remesh::measure_point_cloud_extent(ring, 4, e, c.kind, 1, c.yz, c.zx);
    const float w = 0.05f;
    expect_extent(e, {-10 - c.A * w, 10 + c.A * w, -c.B * w, 10 + c.B * w, -4 * w, 4 + 4 * w, c.rmin_used - c.A * w,
                      10 + c.A * w});
  }
  // No points: the start values, widened by nothing sensible but unchanged in kind.
  remesh::measure_point_cloud_extent({}, 0, e, 7, 0, 0, 0);
  EXPECT_EQ(e.xmin, 1e11f);
  EXPECT_EQ(e.xmax, -1e11f);
}

TEST(BoxFrame, RotationsBelowTheThresholdAndPointsNearTheAxis) {
  remesh::LoadSurfaceRequest r;
  formats::tri_surface::Surface s;
  s.vertices.create({3, 2}, 0.0);
  s.vertices(1, 1) = 10, s.vertices(2, 1) = 0, s.vertices(3, 1) = 3;
  s.vertices(1, 2) = 0.0005, s.vertices(2, 2) = 0, s.vertices(3, 2) = 1;
  struct Case {
    float angle;
    bool turns;
  };
  for (const Case& c : {Case{0.01f, false}, Case{-0.01f, false}, Case{0.011f, true}, Case{90.0f, true}}) {
    SCOPED_TRACE(c.angle);
    r.rotation_z = c.angle;
    const std::vector<float> p = remesh::box_frame_points(s, r);
    if (c.turns) {
      // Rotated by the negated angle about z.
      EXPECT_NEAR(p[1], -10 * std::sin(c.angle * 3.1415925f / 180), 1e-5f);
      EXPECT_NEAR(p[0], 10 * std::cos(c.angle * 3.1415925f / 180), 1e-5f);
      // The point 0.0005 from the axis ends on it.
      EXPECT_EQ(p[3], 0.0f);
      EXPECT_EQ(p[4], 0.0f);
    } else {
      EXPECT_EQ(p[0], 10.0f);
      EXPECT_EQ(p[1], 0.0f);
      EXPECT_EQ(p[3], 0.0005f);
    }
    EXPECT_EQ(p[2], 3.0f);
  }
  // Round kinds are measured about the box centre; the rectangular box is not shifted.
  r.rotation_z = 0;
  r.box_centre_x = 4;
  r.box_type = remesh::box_cylinder;
  EXPECT_EQ(remesh::box_frame_points(s, r)[0], 6.0f);
  r.box_type = remesh::box_rectangular;
  EXPECT_EQ(remesh::box_frame_points(s, r)[0], 10.0f);
}

TEST(BoundingVolume, BoxCentreAndTubeFallBacks) {
  remesh::LoadSurfaceRequest r;
  SurfaceExtent e;
  const auto box = points({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 2}});
  EXPECT_EQ(remesh::settle_bounding_volume(box, r, e), 0);
  EXPECT_NEAR(r.box_centre_x, 5.0f, 1e-6f);
  EXPECT_NEAR(r.box_centre_y, 2.5f, 1e-6f);
  EXPECT_NEAR(r.box_centre_z, 1.0f, 1e-6f);

  struct Case {
    float rmin, rmax;
    int message, kind;
  };
  const Case cases[] = {
      {0.4f, 10, 1, remesh::box_cylinder},  // widened rmin -0.08 < 0.05 x 10.48
      {9.8f, 10, 2, remesh::box_cylinder},  // 10.01 - 9.79 = 0.22 < 0.3003
      {5, 10, 0, remesh::box_tube},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rmin);
    r.box_type = remesh::box_tube;
    r.box_centre_x = r.box_centre_y = r.box_centre_z = 7;
    const auto pts = points({{c.rmin, 0, 0}, {0, c.rmax, 1}});
    EXPECT_EQ(remesh::settle_bounding_volume(pts, r, e), c.message);
    EXPECT_EQ(r.box_type, c.kind);
    EXPECT_EQ(r.box_centre_x, 7.0f);  // round kinds keep their centre
  }
}

// The measure straight from the surface gives the working copy's extent and settlement bit for bit,
// for every kind of volume, with and without turns and symmetry flags.
TEST(BoundingVolume, MeasuredFromTheSurfaceAsFromTheWorkingCopy) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> coord(-40, 40);
  formats::tri_surface::Surface s;
  s.vertices.create({3, 500}, 0.0);
  for (double& v : s.vertices) v = double(float(coord(rng)));
  s.vertices(1, 7) = 0.0, s.vertices(2, 7) = 0.0;  // a vertex on the axis
  for (int kind = 0; kind <= 5; ++kind)
    for (float turn : {0.0f, 0.005f, 30.0f, -125.0f}) {
      remesh::LoadSurfaceRequest a;
      a.box_type = kind;
      a.rotation_z = turn, a.rotation_y = turn / 2, a.rotation_x = kind % 2 ? turn : 0.0f;
      a.box_centre_x = 1.5f, a.box_centre_y = -2.0f, a.box_centre_z = 0.25f;
      a.symmetry_yz = kind % 2, a.symmetry_zx = kind / 3;
      remesh::LoadSurfaceRequest b = a;
      SurfaceExtent ea, eb;
      const int fa = remesh::settle_bounding_volume(remesh::box_frame_points(s, a), a, ea);
      const int fb = remesh::settle_bounding_volume(s, b, eb);
      SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(turn));
      EXPECT_EQ(fa, fb);
      EXPECT_EQ(a.box_type, b.box_type);
      EXPECT_EQ(std::memcmp(&ea, &eb, sizeof ea), 0);
      EXPECT_EQ(a.box_centre_x, b.box_centre_x);
      EXPECT_EQ(a.box_centre_y, b.box_centre_y);
      EXPECT_EQ(a.box_centre_z, b.box_centre_z);
    }
}

// Large surfaces are measured in pieces on several threads: the same extent to the bit as one pass,
// with ties between signed zeros kept by the first point that has them, points that are not numbers
// passed over, and a huge coordinate.
TEST(BoundingVolume, MeasuredInPiecesAsInOnePass) {
  constexpr int N = 300000;
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> positive(0, 40);
  formats::tri_surface::Surface s;
  s.vertices.create({3, N}, 0.0);
  // A flat surface on the plane x = 0, its later half with the zero's other sign: the extent keeps the
  // sign of the first (a flat extent is not widened).
  for (int k = 1; k <= N; ++k) {
    s.vertices(1, k) = k <= N / 2 ? 0.0 : -0.0;
    s.vertices(2, k) = -double(float(positive(rng)));
    s.vertices(3, k) = double(float(positive(rng))) - 20.0;
  }
  s.vertices(3, N / 4) = std::nan("");
  s.vertices(1, 1) = std::nan("");
  s.vertices(3, 3 * N / 4) = 3.0e38;
  for (int threads : {1, 2, 3, 8})
    for (int kind : {0, 2, 5})
      for (float turn : {0.0f, 30.0f}) {
        SCOPED_TRACE(std::to_string(threads) + " " + std::to_string(kind) + " " + std::to_string(turn));
        remesh::set_conversion_threads(threads);
        remesh::LoadSurfaceRequest a;
        a.box_type = kind;
        a.rotation_z = turn;
        remesh::LoadSurfaceRequest b = a;
        SurfaceExtent ea, eb;
        const int fa = remesh::settle_bounding_volume(remesh::box_frame_points(s, a), a, ea);
        const int fb = remesh::settle_bounding_volume(s, b, eb);
        EXPECT_EQ(fa, fb);
        EXPECT_EQ(std::memcmp(&ea, &eb, sizeof ea), 0);
        EXPECT_EQ(a.box_type, b.box_type);
        const float ca[3] = {a.box_centre_x, a.box_centre_y, a.box_centre_z};
        const float cb[3] = {b.box_centre_x, b.box_centre_y, b.box_centre_z};
        EXPECT_EQ(std::memcmp(ca, cb, sizeof ca), 0);
      }
  remesh::set_conversion_threads(0);
}

// The vertex nearest to a point, found in pieces on several threads, is the one a single pass finds:
// the first of equally near vertices across pieces, a distance that is not a number passed over
// (unless it is vertex 1's: then vertex 1), an infinite one, and one piece or many.
TEST(NearestVertex, FoundInPiecesAsInOnePass) {
  constexpr int N = 300000;
  const auto one_pass = [](const formats::tri_surface::Surface& s, const std::array<float, 3>& p) {
    float best = 0;
    std::array<float, 3> c{0, 0, 0};
    for (int k = 1; k <= s.vertex_count(); ++k) {
      float d = 0;
      for (int a = 0; a < 3; ++a) {
        const float t = float(s.vertices(a + 1, k)) - p[std::size_t(a)];
        d += t * t;
      }
      if (k == 1 || d < best) best = d, c = {float(s.vertices(1, k)), float(s.vertices(2, k)), float(s.vertices(3, k))};
    }
    return c;
  };
  std::mt19937 rng(41);
  std::uniform_real_distribution<double> coord(-30, 30);
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::array<double, 3>>> put;  // vertex (from 1) and its place
  };
  const Case cases[] = {
      {"random", {}},
      {"equally near in three pieces, the later ones first in their piece",
       {{N - 5, {-0.001, 0, 0}}, {N / 2 + 1, {0, -0.001, 0}}, {N / 3, {0, 0, -0.001}}, {N / 2, {0.001, 0, 0}}}},
      {"not a number before the nearest of a later piece", {{N / 2 + 1, {nan, 0, 0}}, {N / 2 + 9, {0.001, 0, 0}}}},
      {"vertex 1 not a number", {{1, {0, nan, 0}}, {N / 2, {0, 0, 0}}}},
      {"infinitely far everywhere but one", {{N - 1, {0.25, 0, 0}}}},
  };
  for (const Case& c : cases) {
    formats::tri_surface::Surface s;
    s.vertices.create({3, N}, 0.0);
    for (double& v : s.vertices) v = double(float(coord(rng)));
    if (std::string(c.name).starts_with("infinitely"))
      for (double& v : s.vertices) v = 3.0e38;
    for (const auto& [k, p] : c.put)
      for (int a = 0; a < 3; ++a) s.vertices(a + 1, k) = p[std::size_t(a)];
    const std::array<float, 3> from{0, 0, 0};
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      remesh::set_conversion_threads(threads);
      const std::array<float, 3> got = remesh::nearest_vertex(s, from), expected = one_pass(s, from);
      EXPECT_EQ(std::memcmp(got.data(), expected.data(), sizeof got), 0);
    }
  }
  remesh::set_conversion_threads(0);
  formats::tri_surface::Surface none;
  EXPECT_EQ(remesh::nearest_vertex(none, {1, 2, 3}), (std::array<float, 3>{0, 0, 0}));
}

// A surface file of the converted variant: four triangles over the given vertices.
std::string surface_text(const std::vector<std::array<float, 3>>& v, int triangles = 4, const char* objects = nullptr) {
  std::string s = "MESH    dimension 3 ElemType Triangle  Nnode 3\nCoordinates\n";
  for (std::size_t k = 0; k < v.size(); ++k)
    s += std::to_string(k + 1) + " " + std::to_string(v[k][0]) + " " + std::to_string(v[k][1]) + " " +
         std::to_string(v[k][2]) + "\n";
  s += "end coordinates\nElements\n";
  for (int t = 1; t <= triangles; ++t) {
    s += std::to_string(t) + " 1 2 " + std::to_string(3 + (t - 1) % 2);
    if (objects) s += std::string(" ") + objects[t - 1];
    s += "\n";
  }
  return s + "end elements\n";
}

class SurfaceLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    resources = kit::ResourceSet::from_folder(test_paths::resources());
    kit::use_resources(resources);
    kit::open_main_window("test", 30001);
    kit::load_dialog(112);
  }
  void TearDown() override { kit::stop(); }
  std::string file(const std::string& text) {
    const std::string p = folder.file("fem3_srf.tri.msh");
    EXPECT_TRUE(sysio::write_file_atomically(p, text));
    return p;
  }
  kit::ResourceSet resources;
  remesh_test::TempFolder folder;
};

TEST_F(SurfaceLoading, DamagedFilesChangeNothing) {
  const std::vector<std::array<float, 3>> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  std::string no_end = surface_text(v);
  no_end.erase(no_end.find("end coordinates\n"), 16);
  struct Case {
    const char* name;
    std::string text;
    int layout;
    const char* place;
  };
  const Case cases[] = {
      {"three triangles", surface_text(v, 3), 0, "Line 8: fewer than 4 triangles"},
      {"Elements right after the last vertex", no_end, 0, "Line 12: no \"Elements\" line"},
      {"layout 2", surface_text(v), 2, "element layout 2 is neither 0 nor 1"},
      {"a corner outside 1..N", surface_text({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), 0, "Line 9: corner 4 outside 1..N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::headless::clear_records();
    remesh::LoadSurfaceRequest r;
    r.surface_path = file(c.text) + "    ";
    r.element_layout = c.layout;
    r.box_type = remesh::box_tube;
    r.box_centre_x = 3;
    r.loaded = 1;
    remesh::load_triangle_surface(r);
    EXPECT_EQ(r.loaded, 0);
    EXPECT_EQ(r.box_type, remesh::box_tube);
    EXPECT_EQ(r.box_centre_x, 3.0f);
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(kit::headless::boxes()[0].title, "Open CAD surface...");
    EXPECT_EQ(kit::headless::boxes()[0].text, std::string("File is damaged or contain inappropriate data\n") + c.place);
    EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 0);
  }
}

TEST_F(SurfaceLoading, LoadsTheSceneAndWritesTheBoxCentre) {
  remesh::LoadSurfaceRequest r;
  r.surface_path = file(surface_text({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 2}}));
  bool fit = true;
  int capacity = 0;
  core::ViewCamera camera;
  camera.distance = 123;
  remesh::ViewState view{&fit, &camera, &capacity};
  remesh::load_triangle_surface(r, view);
  EXPECT_EQ(r.loaded, 1);
  EXPECT_NEAR(r.box_centre_y, 2.5f, 1e-6f);
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 4);
  EXPECT_EQ(kit::facet_count(*kit::current_scene()), 8);
  EXPECT_EQ(capacity, 8);
  EXPECT_FALSE(fit);
  EXPECT_TRUE(camera.placed);
  EXPECT_NEAR(camera.model_extent, 10.0f, 1e-5f);  // fitted to the surface's box
  EXPECT_NE(camera.distance, 123.0f);
  // With no fit pending the camera is left alone.
  camera.distance = 123;
  remesh::load_triangle_surface(r, view);
  EXPECT_EQ(camera.distance, 123.0f);
  EXPECT_TRUE(kit::headless::boxes().empty());
}

TEST_F(SurfaceLoading, TubeFallBackTouchesDialog112OnlyForTheCadDialog) {
  // A tube around a surface that reaches the axis: the first message.
  const std::string p = file(surface_text({{0.4f, 0, 0}, {0, 10, 0}, {-10, 0, 1}, {0, -10, 1}}));
  for (int caller : {1, 2}) {
    SCOPED_TRACE(caller);
    kit::headless::clear_records();
    kit::DialogRef{112}.put_radio(1547);
    remesh::LoadSurfaceRequest r;
    r.surface_path = p;
    r.caller = caller;
    r.box_type = remesh::box_tube;
    remesh::load_triangle_surface(r);
    EXPECT_EQ(r.loaded, 1);
    EXPECT_EQ(r.box_type, remesh::box_cylinder);
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(kit::headless::boxes()[0].title, "Type of bounding box");
    EXPECT_EQ(kit::headless::boxes()[0].text, remesh::tube_hole_too_small);
    EXPECT_EQ(kit::DialogRef{112}.get_radio(1545), caller == 1 ? 2 : 3);
  }
}

TEST_F(SurfaceLoading, RefinementProposalAndReading) {
  const kit::DialogRef dlg{112};
  remesh::LoadSurfaceRequest r;
  // The lowest corner (0, 0, 0) is vertex 2 itself; the extent is 10 x 5 x 2.
  r.surface_path = file(surface_text({{10, 5, 2}, {0, 0, 0}, {10, 0, 0}, {0, 5, 2}}));
  r.caller = 1;
  r.action = 9;
  r.refinement_shape = 2;
  dlg.put_radio(6513);
  remesh::load_triangle_surface(r);
  EXPECT_EQ(r.refinement_shape, 1);
  EXPECT_EQ(r.refinement_centres, (std::array<float, 6>{0, 0, 0, 0, 0, 2}));
  EXPECT_NEAR(r.refinement_radius, 0.2f * std::sqrt(129.0f), 1e-5f);
  EXPECT_EQ(dlg.get_radio(6512), 1);
  EXPECT_NEAR(*dlg.get_real(6525), 2.0, 1e-9);
  EXPECT_NEAR(*dlg.get_real(6526), 0.2 * std::sqrt(129.0), 1e-3);
  for (int f : {6523, 6524, 6525}) EXPECT_EQ(dlg.field_state(f), kit::fs_disabled);
  // Not drawn on this action: the scene is the surface alone.
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 4);

  // Action 10 with refinement on reads the fields and draws the marker.
  dlg.put_radio(6513);
  dlg.put_real(6520, 1), dlg.put_real(6521, 2), dlg.put_real(6522, 3);
  dlg.put_real(6523, 1), dlg.put_real(6524, 2), dlg.put_real(6525, 8);
  dlg.put_real(6526, 0.5);
  r.action = 10;
  r.refinement_on = 1;
  remesh::load_triangle_surface(r);
  EXPECT_EQ(r.refinement_shape, 2);
  EXPECT_EQ(r.refinement_centres, (std::array<float, 6>{1, 2, 3, 1, 2, 8}));
  EXPECT_EQ(r.refinement_radius, 0.5f);
  for (int f : {6523, 6524, 6525}) EXPECT_EQ(dlg.field_state(f), kit::fs_enabled);
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 4 + 80);
  EXPECT_EQ(kit::facet_count(*kit::current_scene()), 8 + 42);

  // The wizard's calls leave the refinement arguments alone.
  r.caller = 2;
  r.refinement_on = 0;
  r.action = 9;
  remesh::load_triangle_surface(r);
  EXPECT_EQ(r.refinement_shape, 2);
  EXPECT_EQ(r.refinement_radius, 0.5f);
}

// A surface just converted from STL loads into the scene, the extent and the box centre that reading
// its file gives, to the bit: the first time from what the conversion made beside the writing (the
// extremes, the scene's arrays, which the scene then takes), later times from the held surface alone,
// and through every kind of box, turned or not, with a bounding volume and a marker; the view is
// fitted alike.
TEST_F(SurfaceLoading, AConvertedSurfaceLoadsAsItsFileReads) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  formats::stl::Facets f;
  for (int t = 0; t < 12000; ++t)
    for (int k = 0; k < 9; ++k)
      f.corners.push_back(t > 0 && k < 3 && t % 2 == 0 ? f.corners[std::size_t(9 * (t - 1) + 3 + k)]
                                                       : k % 3 == 2 ? -0.0f : 20.0f * unit(rng) + 5.0f);
  const std::string stl = folder.file("part.stl"), out = folder.file("part.tri.msh");
  ASSERT_TRUE(sysio::write_file_atomically(stl, formats::stl::encode_binary(f)));
  struct Setting {
    const char* name;
    int box_type;
    float turn;
    int caller, action, refinement_on, show_volume;
  };
  const Setting settings[] = {
      {"rectangular", remesh::box_rectangular, 0.0f, 2, 9, 0, 0},
      {"rectangular with volume, turned", remesh::box_rectangular, 30.0f, 2, 9, 0, 1},
      {"cylinder with volume and marker", remesh::box_cylinder, 0.0f, 1, 10, 1, 1},
      {"rectangular with volume and marker, just loaded", remesh::box_rectangular, 0.0f, 1, 9, 1, 1},
  };
  const auto bits = [](const std::vector<float>& v) {
    std::vector<std::uint32_t> b(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) std::memcpy(&b[i], &v[i], 4);
    return b;
  };
  for (const Setting& c : settings) {
    SCOPED_TRACE(c.name);
    const kit::DialogRef dlg{112};
    dlg.put_radio(6512);
    for (int i = 0; i < 6; ++i) dlg.put_real(6520 + i, 3.0 + i);
    dlg.put_real(6526, 2.5);
    remesh::ConvertedSurface held;
    ASSERT_EQ(remesh::convert_stl_to_surface_mesh(stl, out, &held), 0);
    ASSERT_TRUE(held.held);
    auto load = [&](remesh::ConvertedSurface* from) {
      remesh::LoadSurfaceRequest r;
      r.surface_path = out;
      r.box_type = c.box_type;
      r.rotation_z = c.turn;
      r.box_centre_x = 1.0f, r.box_centre_y = -2.0f;
      r.caller = c.caller, r.action = c.action, r.refinement_on = c.refinement_on;
      r.show_bounding_volume = c.show_volume;
      r.converted = from;
      bool fit = true;
      core::ViewCamera camera;
      remesh::load_triangle_surface(r, remesh::ViewState{&fit, &camera, nullptr});
      EXPECT_EQ(r.loaded, 1);
      EXPECT_FALSE(fit);
      return std::tuple{r, *kit::current_scene(), camera};
    };
    const auto [file_request, file_scene, file_camera] = load(nullptr);
    const float* const made_x = held.scene.x.data();
    const int* const made_corners = held.scene.corners.data();
    for (const bool first : {true, false}) {
      SCOPED_TRACE(first ? "made beside the writing" : "held");
      const auto [request, scene, camera] = load(&held);
      // The view fitted to the same box.
      EXPECT_EQ(camera.target, file_camera.target);
      EXPECT_EQ(camera.view_centre, file_camera.view_centre);
      EXPECT_EQ(camera.model_extent, file_camera.model_extent);
      EXPECT_EQ(camera.distance, file_camera.distance);
      EXPECT_TRUE(held.scene.x.empty() && held.scene.corners.empty());
      // The scene took the arrays themselves the first time.
      EXPECT_EQ(kit::current_scene()->x.data() == made_x, first);
      EXPECT_EQ(kit::current_scene()->corners.data() == made_corners, first);
      EXPECT_EQ(std::memcmp(&request.box_centre_x, &file_request.box_centre_x, 3 * sizeof(float)), 0);
      EXPECT_EQ(request.box_type, file_request.box_type);
      EXPECT_EQ(request.refinement_centres, file_request.refinement_centres);
      EXPECT_EQ(request.refinement_radius, file_request.refinement_radius);
      EXPECT_EQ(bits(scene.x), bits(file_scene.x));
      EXPECT_EQ(bits(scene.y), bits(file_scene.y));
      EXPECT_EQ(bits(scene.z), bits(file_scene.z));
      EXPECT_EQ(kit::facet_starts(scene), kit::facet_starts(file_scene));
      EXPECT_EQ(scene.corners, file_scene.corners);
      EXPECT_EQ(scene.facet_material, file_scene.facet_material);
      EXPECT_EQ(kit::material_entries(scene), kit::material_entries(file_scene));
      EXPECT_EQ(scene.dropped_facets, 0);
    }
    EXPECT_GE(kit::vertex_count(file_scene), 3 * 12000);
  }
  EXPECT_TRUE(kit::headless::boxes().empty());
}

}  // namespace
