// The result scene: build time at element resolution 4 on two-sheet spot-weld models of about 12k, 100k and
// 1M hexahedra with two tool plates, with and without all three mirrors (the 125k rung makes 1M / 125k an
// exact 8x step), and the cut mode on cubes n = 50 and 100 by an oblique plane through the middle, each
// with a field over the nodes and the 40-band colour scale. One core. Goals: 30 ms at 100k and 300 ms at
// 1M without mirrors, three mirrors within 8x of that, t(8x) / t(x) <= 10, the cut of the cube n = 100 in
// 100 ms, at most 40 bytes per facet in the kit. Counters give the scene's facets and the kit's bytes per
// facet (the retained scene with its materials; with what the Qt backend keeps to draw it; and the kit's
// estimate that its memory budget is asked with).
//   taskset -c 3 bench_result_scene --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each build gets a fresh scene, so the first touch of new memory (page faults) can cost more than the
// building itself; run once more with the allocator keeping freed memory to tell the two apart:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295 ...
// Two further modes feed bench/anchors/mesh_scene_anchor.py and bench/anchors/result_scene_anchor.py:
//   bench_result_scene --export <folder>   raw arrays of the cut cubes and of the drawn scenes (12k, 100k)
//   bench_result_scene --frames <out.json> frame times of the Qt backend (run under Xvfb)
// and one shows a sheet model's scene (0: 12k ... 3: 1M) in the main view on the Qt backend, with the
// kit's budget asked first as the program does, its bytes per facet and the peak resident memory:
//   bench_result_scene --show 3

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "results/result_scene.hpp"
#include "scene_harness.hpp"
#include "view/contours.hpp"
#if defined(KALVEN_BENCH_QT)
#include <sys/resource.h>
#include <time.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include "../kit/qt/gl_render.hpp"
#include "../kit/tests/qt/literal_render.hpp"
#endif

namespace {

using namespace scene_bench;

// A field over the nodes (a warm spot in the middle) and a 40-band scale, as a temperature view has them.
struct Field {
  core::ResultFieldSelection selection;
  core::ContourColourScales tables;
  float low = 0, high = 1;
};

const Field& field_of(const core::ResultStepFields& r) {
  static std::map<const core::ResultStepFields*, std::unique_ptr<Field>> cache;
  auto& f = cache[&r];
  if (f) return *f;
  f = std::make_unique<Field>();
  for (int c = 0; c < 3; ++c) {
    f->tables.colour[std::size_t(c)].create({40}, 0);
    f->tables.mono[std::size_t(c)].create({16}, 0);
    f->tables.grey[std::size_t(c)].create({16}, 0);
    for (int i = 1; i <= 40; ++i) f->tables.colour[std::size_t(c)](i) = (i * (c + 2) * 53) % 256;
  }
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int n = 1; n <= r.node_count; ++n)
    for (int c = 1; c <= 3; ++c)
      lo[c - 1] = std::min(lo[c - 1], r.node_coords(c, n)), hi[c - 1] = std::max(hi[c - 1], r.node_coords(c, n));
  f->selection.display_values.create({r.node_count});
  f->low = 1e30f, f->high = -1e30f;
  for (int n = 1; n <= r.node_count; ++n) {
    float d2 = 0;
    for (int c = 1; c <= 3; ++c) {
      const float m = 0.5f * (lo[c - 1] + hi[c - 1]), e = std::max(hi[c - 1] - lo[c - 1], 1e-3f);
      const float t = (r.node_coords(c, n) - m) / e;
      d2 += t * t;
    }
    const float v = 20.0f + 1500.0f * std::exp(-8.0f * d2);
    f->selection.display_values(n) = v;
    f->low = std::min(f->low, v), f->high = std::max(f->high, v);
  }
  return *f;
}

void build(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  const Field& f = field_of(r);
  const results::ResultSceneSize size = results::result_scene_size(r, d);
  kit::open_scene(size.vertices, size.facets, size.materials);
  results::draw_result_scene({r, d, f.selection, f.tables, f.low, f.high, 0, 0});
}

void scene_counters(benchmark::State& state) {
  const auto s = kit::current_scene();
  const double facets = kit::facet_count(*s), vertices = kit::vertex_count(*s);
  const double retained = double(kit::scene_table_bytes(*s));
  const double without_vertices = double(kit::scene_table_bytes(*s, false));
  state.counters["facets"] = facets;
  state.counters["vertices"] = vertices;
  state.counters["bytes_per_facet"] = facets > 0 ? retained / facets : 0;
  state.counters["bytes_per_facet_no_vertices"] = facets > 0 ? without_vertices / facets : 0;
#if defined(KALVEN_BENCH_QT)
  // With what the Qt backend keeps to draw it in the flat style.
  const double drawing = double(kit::qt::drawing_bytes(kit::qt::prepare_drawing(*s, kit::qt::DrawStyle::flat)));
  state.counters["bytes_per_facet_drawn"] = facets > 0 ? (retained + drawing) / facets : 0;
#endif
  state.counters["bytes_per_facet_budgeted"] =
      facets > 0 ? double(kit::scene_bytes_estimate(std::int64_t(vertices), std::int64_t(facets))) / facets : 0;
}

void scene_build(benchmark::State& state) {
  start_headless_once();
  const core::ResultStepFields& r = sheet_model(int(state.range(0)));
  core::DisplayOptions d;
  d.mirror_xy = d.mirror_yz = d.mirror_zx = state.range(1) != 0;
  // Two untimed builds first: the field is made once and the kit's retired scenes and the builder's
  // working arrays have their memory, as on every rebuild after the first (expose, resize, Options).
  build(r, d), build(r, d);
  for (auto _ : state) build(r, d);
  state.counters["elements"] = r.element_count;
  scene_counters(state);
  state.SetComplexityN(r.element_count);
}

void cut_scene(benchmark::State& state) {
  start_headless_once();
  const int n = int(state.range(0));
  const core::ResultStepFields& r = cube_model(n);
  const core::DisplayOptions d = cut_through_middle(n);
  build(r, d), build(r, d);
  for (auto _ : state) build(r, d);
  state.counters["elements"] = r.element_count;
  state.counters["faces"] = r.boundary_face_count;
  state.counters["sections"] = count_sections(r, d);
  scene_counters(state);
  state.SetComplexityN(r.element_count);
}

BENCHMARK(scene_build)
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1}})
    ->ArgNames({"model", "mirrors"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(cut_scene)->Arg(50)->Arg(100)->ArgNames({"cube"})->Unit(benchmark::kMillisecond)->Iterations(3);

// The cube's field and its scale, for the anchor's banded filters.
void cube_field(const fs::path& folder, const std::string& name, const core::ResultStepFields& r, Json& arrays,
                Json& header) {
  const Field& f = field_of(r);
  write_array(folder, name + "_values.bin", f.selection.display_values.data(), std::size_t(r.node_count) * 4);
  arrays.add("values", array_entry(name + "_values.bin", "<f4", r.node_count, 1));
  char scale[96];
  std::snprintf(scale, sizeof scale, "[%.9g, %.9g]", f.low, f.high);
  header.add("scale", scale);
}

#if defined(KALVEN_BENCH_QT)
double peak_resident_mb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;
}

// A sheet model's result scene opened and shown in the program's main view, as the program does it: the
// kit's budget asked first, then the build, the first frame and a 12-step turn of 30 degrees (each
// drawn and its picture rendered), the bytes the scene and its drawing keep, whether the view shows it,
// and the process's peak resident memory.
int show(int model) {
  QOpenGLWidget* w = bench_qt::open_main_view("bench_result_scene");
  if (!w) return 1;
  const core::ResultStepFields& r = sheet_model(model);
  field_of(r);
  const double before_mb = peak_resident_mb();
  const core::DisplayOptions d;
  const results::ResultSceneSize size = results::result_scene_size(r, d);
  const double estimate = double(kit::scene_bytes_estimate(size.vertices, size.facets));
  const bool fits = kit::scene_within_budget(size.vertices, size.facets);
  std::printf("%s: %lld vertices, %lld facets asked; the kit's estimate %.0f MB against its budget of %.0f MB: %s\n",
              sheets[model].name, (long long)size.vertices, (long long)size.facets, estimate / 1048576.0,
              double(kit::scene_memory_budget) / 1048576.0, fits ? "within" : "refused");
  if (!fits) {
    kit::stop();
    return 1;
  }
  core::ViewCamera camera;
  const double build_ms = build_and_fit([&] { build(r, d); }, camera);
  const auto s = kit::current_scene();
  const kit::Vec3 target = camera.target, up = camera.up, eye0 = camera.eye;
  // A frame: drawn into the main area and its picture rendered at once (a capture renders it off-screen
  // and reads it back), so that the time holds the whole drawing whatever the window system does; the
  // backend's counts tell whether it was drawn whole.
  bench_qt::PaintCheck check;
  check.triangles = bench_qt::triangles_of(*s).handed;
  auto captured_frame = [&](const kit::Vec3& eye) {
    check.start();
    const double t0 = now_ms();
    kit::set_camera(eye, target, up);
    kit::draw_scene(kit::rs_flat);
    kit::select_target(kit::Target{});
    const int b = kit::capture_bitmap();
    const double t = now_ms() - t0;
    check.done();
    kit::destroy_bitmap(b);
    kit::select_gl_target(kit::Target{});
    return t;
  };
  const double first = captured_frame(eye0);
  std::vector<double> turn;
  for (int k = 1; k <= 12; ++k) {
    const double a = k * 30.0 * 3.14159265358979 / 180.0;
    const double dx = eye0[0] - target[0], dy = eye0[1] - target[1];
    turn.push_back(captured_frame({float(target[0] + dx * std::cos(a) - dy * std::sin(a)),
                                   float(target[1] + dx * std::sin(a) + dy * std::cos(a)), eye0[2]}));
  }
  bench_qt::finish_drawing(w);
  const bool drew = bench_qt::drew_something(w);
  std::sort(turn.begin(), turn.end());
  const double facets = kit::facet_count(*s);
  const double table = double(kit::scene_table_bytes(*s));
  const double drawing = double(kit::qt::drawing_bytes(kit::qt::prepare_drawing(*s, kit::qt::DrawStyle::flat)));
  std::printf("%s: %.0f facets, %d vertices; scene %.1f + drawing %.1f = %.1f bytes per facet (%.0f MB)\n",
              sheets[model].name, facets, kit::vertex_count(*s), table / facets, drawing / facets,
              (table + drawing) / facets, (table + drawing) / 1048576.0);
  std::printf("%s: build %.0f ms, first frame %.0f ms, turn min %.0f median %.0f ms; %d of %d frames drawn whole "
              "(%lld triangles each); %s; peak resident %.0f MB (%.0f MB before the scene)\n",
              sheets[model].name, build_ms, first, turn.front(), turn[turn.size() / 2], check.painted, check.frames,
              (long long)check.triangles, drew ? "the view shows the scene" : "THE VIEW SHOWS NOTHING",
              peak_resident_mb(), before_mb);
  kit::stop();
  return drew && check.all() ? 0 : 1;
}

// The backend's drawing beside its reference (the whole scene written out as triangle arrays, drawn in
// one call), off-screen at 1200 x 800 on one context, in turns: our first frame (with preparing the
// normals) and a 12-step turn of each, 3 rounds, in the process's processor time (all its threads: on a
// loaded machine the wall clock tells more about the neighbours); and whether the frames have the same
// pixels.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

int compare(int model) {
  int argc = 1;
  char name[] = "bench_result_scene";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  start_headless_once();
  const core::ResultStepFields& r = sheet_model(model);
  build(r, {});
  const auto s = kit::current_scene();
  core::ViewCamera camera;
  bool request = true;
  view::fit_if_requested(request, camera, s->x, s->y, s->z);
  core::DisplayOptions display;
  view::redraw_view(camera, display);
  const kit::Camera3d cam0 = kit::current_camera();
  const kit::Lights3d lights = kit::current_lights();
  QOpenGLContext ctx;
  QOffscreenSurface surface;
  if (!ctx.create()) return 1;
  surface.setFormat(ctx.format());
  surface.create();
  if (!ctx.makeCurrent(&surface)) return 1;
  const int w = 1200, h = 800;
  QOpenGLFramebufferObjectFormat fmt;
  fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
  QOpenGLFramebufferObject fbo(w, h, fmt);
  if (!fbo.isValid() || !fbo.bind()) return 1;
  auto cam_at = [&](int k) {
    kit::qt::CameraLights c;
    const double a = k * 30.0 * 3.14159265358979 / 180.0;
    const double dx = cam0.eye[0] - cam0.target[0], dy = cam0.eye[1] - cam0.target[1];
    c.eye = {float(cam0.target[0] + dx * std::cos(a) - dy * std::sin(a)),
             float(cam0.target[1] + dx * std::sin(a) + dy * std::cos(a)), cam0.eye[2]};
    c.target = cam0.target, c.up = cam0.up, c.light1 = lights.light1, c.light2 = lights.light2;
    return c;
  };
  bool same = true;
  std::vector<double> ours_first, ours_turn, ref_turn;
  for (int round = 0; round < 3; ++round) {
    std::vector<QImage> mine;
    double t0 = cpu_ms();
    const kit::qt::SceneDrawing drawing = kit::qt::prepare_drawing(*s, kit::qt::DrawStyle::flat);
    for (int k = 0; k <= 12; ++k) {
      const double f0 = cpu_ms();
      kit::qt::draw_scene_gl(*s, drawing, cam_at(k), w, h);
      ctx.functions()->glFinish();
      (k == 0 ? ours_first : ours_turn).push_back(cpu_ms() - (k == 0 ? t0 : f0));
      if (round == 0 && k % 4 == 0) mine.push_back(fbo.toImage(false));
    }
    const literal_render::Arrays arrays = literal_render::build(*s, kit::qt::DrawStyle::flat);
    for (int k = 0; k <= 12; ++k) {
      const double f0 = cpu_ms();
      literal_render::draw(arrays, *s, cam_at(k), w, h);
      ctx.functions()->glFinish();
      if (k > 0) ref_turn.push_back(cpu_ms() - f0);
      if (round == 0 && k % 4 == 0) same = same && fbo.toImage(false) == mine[std::size_t(k / 4)];
    }
  }
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  auto least = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  std::printf("%s, %d facets, %dx%d, flat, processor ms: our first frame min %.1f median %.1f; turn frames ours "
              "min %.1f median %.1f, reference min %.1f median %.1f; pixels %s\n",
              sheets[model].name, kit::facet_count(*s), w, h, least(ours_first), median(ours_first), least(ours_turn),
              median(ours_turn), least(ref_turn), median(ref_turn), same ? "identical" : "DIFFER");
  fbo.release();
  ctx.doneCurrent();
  kit::stop();
  return same ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(KALVEN_BENCH_QT)
  if (argc == 3 && std::strcmp(argv[1], "--show") == 0) return show(std::atoi(argv[2]));
  if (argc == 3 && std::strcmp(argv[1], "--compare") == 0) return compare(std::atoi(argv[2]));
#endif
  return scene_bench_main(argc, argv, {"bench_result_scene", build, {0, 1}, cube_field});
}
