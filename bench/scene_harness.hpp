#pragma once
// The harness that the result scene's and the result mesh scene's benches share: the two-sheet models with
// their tool plates, the cubes and the oblique cut through them, the headless kit, the exports and the
// frame times on the Qt backend that their anchors read (bench/anchors/scene_harness.py), and main().
// Each bench brings its own scene build and benchmarks.
#include <benchmark/benchmark.h>

#if defined(KALVEN_BENCH_QT)
#include "qt_main_view.hpp"
#endif
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "synthetic_mesh.hpp"
#include "view/camera.hpp"
#include "view/cut_plane.hpp"

namespace scene_bench {

namespace fs = std::filesystem;

// A bench's scene build: the kit's scene opened and filled for the result and the display options.
using Build = void (*)(const core::ResultStepFields&, const core::DisplayOptions&);

// ---- Models ----

// A tool plate of d x d squares at height z over [x0, x1] x [y0, y1].
inline void add_plate(core::ResultStepFields& r, int t, int d, float x0, float x1, float y0, float y1, float z) {
  r.tool_point_count(t) = (d + 1) * (d + 1);
  r.tool_facet_count(t) = 2 * d * d;
  for (int j = 0; j <= d; ++j)
    for (int i = 0; i <= d; ++i) {
      const int p = 1 + i + (d + 1) * j;
      const float xyz[3] = {x0 + (x1 - x0) * float(i) / float(d), y0 + (y1 - y0) * float(j) / float(d), z};
      for (int c = 1; c <= 3; ++c) {
        r.tool_points(t, p, c) = xyz[c - 1];
        r.reference_tool_points(t, p, c) = c == 3 ? z + (z > 0 ? 0.05f : -0.05f) : xyz[c - 1];
      }
    }
  int f = 0;
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < d; ++i) {
      const int a = 1 + i + (d + 1) * j, b = a + 1, c = a + d + 2, e = a + d + 1;
      const int tri[2][3] = {{a, b, c}, {a, c, e}};
      for (const auto& t3 : tri) {
        ++f;
        for (int k = 1; k <= 3; ++k) r.tool_facets(t, f, k) = t3[k - 1];
      }
    }
}

inline core::ResultStepFields result_of(const bench_gen::SyntheticMesh& m, int plates) {
  core::ResultStepFields r;
  r.node_count = m.node_count;
  r.element_count = m.element_count;
  r.node_coords = m.coordinates;
  r.reference_coords = m.coordinates;
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int n = 1; n <= r.node_count; ++n)
    for (int c = 1; c <= 3; ++c) {
      lo[c - 1] = std::min(lo[c - 1], m.coordinates(c, n));
      hi[c - 1] = std::max(hi[c - 1], m.coordinates(c, n));
      if (c == 3) r.reference_coords(3, n) = 0.98f * m.coordinates(3, n);
    }
  r.connectivity = m.connectivity;
  r.element_object = m.object_ids;
  for (int e = 1; e <= r.element_count; ++e) r.object_count = std::max(r.object_count, m.object_ids(e));
  core::BoundaryFaceList list;
  core::extract_result_boundary_faces(r.connectivity, list, r.element_count);
  r.boundary_face_count = list.face_count;
  r.boundary_faces = core::OneBased<std::int32_t, 2>(4, list.face_count);
  r.face_owner = core::OneBased<std::int32_t, 1>(list.face_count);
  std::copy_n(list.faces.data(), 4 * std::size_t(list.face_count), r.boundary_faces.data());
  std::copy_n(list.owners.data(), std::size_t(list.face_count), r.face_owner.data());
  r.node_kinds = core::OneBased<std::int32_t, 2>(2, r.node_count);
  r.node_code = core::OneBased<std::int32_t, 1>(r.node_count);
  r.contact_nodes = core::OneBased<std::int32_t, 1>(1);
  const int d = 50, T = std::max(plates, 1);
  r.tool_count = plates;
  r.tool_point_capacity = (d + 1) * (d + 1);
  r.tool_facet_capacity = 2 * d * d;
  r.tool_point_count = core::OneBased<std::int32_t, 1>(T);
  r.tool_facet_count = core::OneBased<std::int32_t, 1>(T);
  r.tool_points = core::OneBased<float, 3>(T, r.tool_point_capacity, 3);
  r.reference_tool_points = core::OneBased<float, 3>(T, r.tool_point_capacity, 3);
  r.tool_facets = core::OneBased<std::int32_t, 3>(T, r.tool_facet_capacity, 3);
  for (int t = 1; t <= plates; ++t)
    add_plate(r, t, d, lo[0], hi[0], lo[1], hi[1], t == 1 ? hi[2] + 0.1f : lo[2] - 0.1f);
  return r;
}

// Two sheets of nx x nx elements, two through each: 4 nx^2 hexahedra.
struct Sheets {
  const char* name;
  int nx;
};
constexpr Sheets sheets[] = {{"sheets_12k", 56}, {"sheets_100k", 158}, {"sheets_125k", 177}, {"sheets_1m", 500}};

inline const core::ResultStepFields& sheet_model(int i) {
  static std::map<int, std::unique_ptr<core::ResultStepFields>> cache;
  auto& m = cache[i];
  if (!m)
    m = std::make_unique<core::ResultStepFields>(
        result_of(bench_gen::make_two_sheets(sheets[i].nx, sheets[i].nx, 2), 2));
  return *m;
}

inline const core::ResultStepFields& cube_model(int n) {
  static std::map<int, std::unique_ptr<core::ResultStepFields>> cache;
  auto& m = cache[n];
  if (!m) m = std::make_unique<core::ResultStepFields>(result_of(bench_gen::make_cube(n), 0));
  return *m;
}

// An oblique plane through the cube's middle, normal (1, 2, 3), moved off the node lattice so that no node
// lies on it and every cut element has one polygon, as in the anchor.
inline core::DisplayOptions cut_through_middle(int n) {
  core::DisplayOptions d;
  d.cut_plane_on = true;
  d.cut_plane = core::OneBased<float, 2>(3, 3);
  const float c[3] = {0.5f * float(n) + 0.31f, 0.5f * float(n) + 0.17f, 0.5f * float(n) + 0.23f};
  const float a[3] = {2, -1, 0}, b[3] = {3, 0, -1};  // a x b = (1, 2, 3)
  for (int i = 0; i < 3; ++i) {
    d.cut_plane(i + 1, 1) = c[i];
    d.cut_plane(i + 1, 2) = c[i] + a[i];
    d.cut_plane(i + 1, 3) = c[i] + b[i];
  }
  return d;
}

inline void start_headless_once() {
  static bool started = false;
  if (started) return;
  started = true;
  kit::start_headless();
  kit::headless::set_client_size(1200, 800);
  kit::select_gl_target(kit::Target{});
}

inline int count_sections(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  const view::CutPlane plane = view::make_cut_plane(d.cut_plane, true);
  int sections = 0;
  view::ElementSection s;
  for (int e = 1; e <= r.element_count; ++e) {
    std::array<int, 8> nodes;
    std::array<float, 8> dist;
    std::array<view::Point3, 8> pos;
    for (int i = 0; i < 8; ++i) {
      nodes[i] = r.connectivity(i + 1, e);
      pos[i] = {r.node_coords(1, nodes[i]), r.node_coords(2, nodes[i]), r.node_coords(3, nodes[i])};
      dist[i] = view::signed_distance(plane, pos[i][0], pos[i][1], pos[i][2]);
    }
    view::walk_element_section(nodes, dist, pos, s);
    sections += s.count >= 3 && s.count <= 8;
  }
  return sections;
}

// ---- Export for the anchors ----

inline void write_array(const fs::path& folder, const std::string& file, const void* data, std::size_t bytes) {
  std::ofstream(folder / file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(bytes));
}

struct Json {
  std::string text = "{";
  void add(const std::string& key, const std::string& value) {
    if (text.size() > 1) text += ", ";
    text += "\"" + key + "\": " + value;
  }
  // The entries of another object, after these.
  void add_all(const Json& o) {
    if (o.text.size() <= 1) return;
    if (text.size() > 1) text += ", ";
    text += o.text.substr(1);
  }
  std::string done() const { return text + "}"; }
};

inline std::string array_entry(const std::string& file, const char* dtype, long long rows, int cols) {
  return "{\"file\": \"" + file + "\", \"dtype\": \"" + dtype + "\", \"shape\": [" + std::to_string(rows) + ", " +
         std::to_string(cols) + "]}";
}

inline std::string vec3(const std::array<float, 3>& v) {
  char b[128];
  std::snprintf(b, sizeof b, "[%.9g, %.9g, %.9g]", v[0], v[1], v[2]);
  return b;
}

// What a bench adds to a cube's export: arrays written beside the others and entries of its header.
using CubeExtras = std::function<void(const fs::path& folder, const std::string& name,
                                      const core::ResultStepFields& r, Json& arrays, Json& header)>;

inline void export_cube(const fs::path& folder, int n, const CubeExtras& extras) {
  const core::ResultStepFields& r = cube_model(n);
  const core::DisplayOptions d = cut_through_middle(n);
  const view::CutPlane plane = view::make_cut_plane(d.cut_plane, true);
  const std::string name = "cube_" + std::to_string(n);
  std::vector<float> xyz(r.node_coords.storage());
  std::vector<std::int32_t> hexes(r.connectivity.storage());
  std::vector<std::int32_t> faces(r.boundary_faces.storage());
  write_array(folder, name + "_xyz.bin", xyz.data(), xyz.size() * 4);
  write_array(folder, name + "_hex.bin", hexes.data(), hexes.size() * 4);
  write_array(folder, name + "_faces.bin", faces.data(), faces.size() * 4);
  Json arrays, more;
  if (extras) extras(folder, name, r, arrays, more);
  arrays.add("coordinates", array_entry(name + "_xyz.bin", "<f4", r.node_count, 3));
  arrays.add("hexahedra", array_entry(name + "_hex.bin", "<i4", r.element_count, 8));
  arrays.add("faces", array_entry(name + "_faces.bin", "<i4", r.boundary_face_count, 4));
  Json h;
  h.add("arrays", arrays.done());
  h.add("plane_point", vec3(plane.p1));
  h.add("plane_normal", vec3(plane.normal));
  h.add("sections", std::to_string(count_sections(r, d)));
  h.add_all(more);
  std::ofstream(folder / (name + ".json")) << h.done() << "\n";
}

// The drawn scene of a sheet model: its vertices, its facets as triangles (a quadrilateral as two) and
// one colour per triangle.
inline void export_scene(const fs::path& folder, int model, Build build) {
  start_headless_once();
  build(sheet_model(model), {});
  const auto s = kit::current_scene();
  std::vector<float> xyz;
  for (int v = 0; v < kit::vertex_count(*s); ++v) xyz.insert(xyz.end(), {s->x[v], s->y[v], s->z[v]});
  std::vector<std::int32_t> tris;
  std::vector<std::uint8_t> colours;
  for (int f = 1; f <= kit::facet_count(*s); ++f) {
    const auto c = kit::facet_corners(*s, f);
    const std::uint32_t rgb = kit::material_colour(*s, s->facet_material[f - 1]);
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      tris.insert(tris.end(), {c[0] - 1, c[k] - 1, c[k + 1] - 1});
      colours.insert(colours.end(), {std::uint8_t(kit::red_of(rgb)), std::uint8_t(kit::green_of(rgb)),
                                     std::uint8_t(kit::blue_of(rgb))});
    }
  }
  const std::string name = sheets[model].name;
  write_array(folder, name + "_vertices.bin", xyz.data(), xyz.size() * 4);
  write_array(folder, name + "_triangles.bin", tris.data(), tris.size() * 4);
  write_array(folder, name + "_colours.bin", colours.data(), colours.size());
  Json arrays;
  arrays.add("vertices", array_entry(name + "_vertices.bin", "<f4", long(xyz.size() / 3), 3));
  arrays.add("triangles", array_entry(name + "_triangles.bin", "<i4", long(tris.size() / 3), 3));
  arrays.add("colours", array_entry(name + "_colours.bin", "|u1", long(colours.size() / 3), 3));
  Json h;
  h.add("arrays", arrays.done());
  h.add("facets", std::to_string(kit::facet_count(*s)));
  std::ofstream(folder / (name + ".json")) << h.done() << "\n";
}

// ---- Frames on the Qt backend ----
#if defined(KALVEN_BENCH_QT)

inline double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One frame: the kit's draw, the view painted at once and the GL work finished; `check` counts whether
// the backend drew it whole.
inline double frame(QOpenGLWidget* w, const kit::Vec3& eye, const kit::Vec3& target, const kit::Vec3& up,
                    bench_qt::PaintCheck& check) {
  check.start();
  const double t0 = now_ms();
  kit::set_camera(eye, target, up);
  kit::draw_scene(kit::rs_flat);
  bench_qt::finish_drawing(w, check.before.frames);
  const double t = now_ms() - t0;
  check.done();
  return t;
}

// The scene built into the main area's target, the camera fitted to it and the flat view set up (the
// redraw sets the lights and derives eye and up); the build's time in ms.
template <class BuildNow>
double build_and_fit(BuildNow&& build_now, core::ViewCamera& camera) {
  kit::select_gl_target(kit::Target{});
  const double b0 = now_ms();
  build_now();
  const double build_ms = now_ms() - b0;
  const auto s = kit::current_scene();
  bool request = true;
  view::fit_if_requested(request, camera, s->x, s->y, s->z);
  core::DisplayOptions display;
  display.render_style = core::RenderStyle::flat;
  view::redraw_view(camera, display);
  return build_ms;
}

// The frames of the two models: the first and a 36-step turn, each checked to have been drawn whole.
// The figures go to out_file whatever the checks say (the anchor judges them); the exit code is 1 when
// a frame was not drawn or the view shows nothing.
inline int run_frames(const std::string& out_file, const char* program, std::array<int, 2> models, Build build) {
  QOpenGLWidget* w = bench_qt::open_main_view(program);
  if (!w) return 1;
  std::string json = "[";
  bool whole = true;
  for (int model : models) {
    const core::ResultStepFields& r = sheet_model(model);
    core::ViewCamera camera;
    const double build_ms = build_and_fit([&] { build(r, {}); }, camera);
    const auto s = kit::current_scene();
    bench_qt::PaintCheck check;
    const bench_qt::SceneTriangles triangles = bench_qt::triangles_of(*s);
    check.triangles = triangles.handed;
    const kit::Vec3 target = camera.target, up = camera.up, eye0 = camera.eye;
    const double first = frame(w, eye0, target, up, check);
    // 36 steps of 10 degrees about the vertical through the target.
    double sum = 0;
    for (int k = 1; k <= 36; ++k) {
      const double a = k * 10.0 * 3.14159265358979 / 180.0;
      const double dx = eye0[0] - target[0], dy = eye0[1] - target[1];
      const kit::Vec3 eye{float(target[0] + dx * std::cos(a) - dy * std::sin(a)),
                          float(target[1] + dx * std::sin(a) + dy * std::cos(a)), eye0[2]};
      sum += frame(w, eye, target, up, check);
    }
    const bool shows = bench_qt::drew_something(w);
    if (!check.all() || !shows) {
      std::fprintf(stderr, "%s: %s: %d of %d timed frames drawn whole (%lld triangles handed to GL each)%s\n", program,
                   sheets[model].name, check.painted, check.frames, (long long)check.triangles,
                   shows ? "" : "; the view shows nothing");
      whole = false;
    }
    char b[1024];
    std::snprintf(b, sizeof b,
                  "%s{\"model\": \"%s\", \"facets\": %d, \"triangles\": %lld, \"handed\": %lld, \"frames\": %d, \"painted\": %d, "
                  "\"shows\": %s, \"width\": %d, \"height\": %d, \"build_ms\": %.3f, \"first_ms\": %.3f, "
                  "\"mean_ms\": %.3f, \"eye\": %s, \"target\": %s, \"up\": %s, \"horizontal_half_tangent\": %.9g}",
                  json.size() > 1 ? ", " : "", sheets[model].name, kit::facet_count(*s), (long long)triangles.facets,
                  (long long)triangles.handed,
                  check.frames, check.painted, shows ? "true" : "false", w->width(), w->height(), build_ms, first,
                  sum / 36.0, vec3(eye0).c_str(), vec3(target).c_str(), vec3(up).c_str(), 1.0 / 6.0);
    json += b;
  }
  json += "]";
  std::ofstream(out_file) << json << "\n";
  std::printf("%s\n", json.c_str());
  kit::stop();
  return whole ? 0 : 1;
}
#else
inline int run_frames(const std::string&, const char*, std::array<int, 2>, Build) {
  std::fprintf(stderr, "built without the Qt backend\n");
  return 1;
}
#endif

// The bench's main(): --export <folder> writes the cubes and the two models' scenes for the anchor,
// --frames <out.json> times the models' frames on the Qt backend, else the benchmarks run.
struct SceneBench {
  const char* program;
  Build build;
  std::array<int, 2> models;  // the sheet models exported and framed
  CubeExtras cube_extras;
};

inline int scene_bench_main(int argc, char** argv, const SceneBench& b) {
  if (argc == 3 && std::strcmp(argv[1], "--export") == 0) {
    const fs::path folder = argv[2];
    fs::create_directories(folder);
    for (int n : {50, 100}) export_cube(folder, n, b.cube_extras);
    for (int m : b.models) export_scene(folder, m, b.build);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) return run_frames(argv[2], b.program, b.models, b.build);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace scene_bench
