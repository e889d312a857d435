// Animation frames: the CPU side of one frame (load_animation_frame reading the step file's node numbers,
// coordinates, one quantity block, tool points and reference coordinates, then the result scene into the
// kit's scene: scene:2 as the animation builds it, the scene of the frame before moved and coloured
// again; scene:1 built anew) over families of 20 steps of about 100k and 1M hexahedra (sheets two
// elements thick), the odd steps storing their nodes in a shuffled order and moved. One core. Goal: at
// least 25 frames/s at 100k and 3 at 1M, and at 100k no slower than VTK (bench/anchors/animation_anchor.py
// runs this beside it). The PNG save of a frame (the kit's encoder, a 1440 x 1100 picture) is reported
// apart.
//   taskset -c 3 bench_animation --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The families go to $TMPDIR (two distinct files per size, the other steps hard links to them: a frame's
// reads come from the page cache either way); about 1 GB for the 1M family, removed at the end.
// Two further modes:
//   bench_animation --export <folder>   the 100k family, the boundary quadrilaterals and the scale, for
//                                       bench/anchors/animation_anchor.py <bench_animation>
//   bench_animation --qt <model>        20 frames of a family (0: 100k, 1: 1M) on the Qt backend (run
//                                       under Xvfb): median read, scene, OpenGL draw and PNG save, in ms

#include <benchmark/benchmark.h>

#if defined(KALVEN_BENCH_QT)
#include "qt_main_view.hpp"
#include "kit/draw2d.hpp"
#include "view/camera.hpp"
#endif
#include <chrono>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/boundary_faces.hpp"
#include "formats/result_step_file.hpp"
#include "kit/headless.hpp"
#include "kit/image.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "result_step_gen.hpp"
#include "results/animation.hpp"
#include "results/result_scene.hpp"
#include "results/result_step_read.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;

constexpr int family_steps = 20;

struct Size {
  const char* name;
  int nx, ny, nz;
};
// Sheets two elements thick, so that about every element has a boundary face, as in a spot-weld model.
constexpr Size sizes[] = {{"100k", 224, 224, 2}, {"1m", 708, 708, 2}};

// One family: the step files, the loaded step and every record the dialog passes around.
struct Family {
  fs::path folder;
  std::string case_path, data_path;
  core::ResultStepFields step;
  core::ResultFieldSelection field;
  core::DisplayOptions display;
  core::ViewCamera camera;
  core::ContourColourScales tables;
  std::string result_path, title;
  int result_view = 1, scene_kind = 1, capacity = 0;
  core::ViewMode mode = core::ViewMode::main_view;
  bool curve_panel = false;
  std::array<int, 2> panes{0, 0};
  int quantity = 4, component = 1, kind = 1, cx = 0, px = 0, cy = 0, py = 0;
  std::unique_ptr<results::MainViewContext> view;
  std::unique_ptr<results::AnimationContext> ctx;
  results::AnimationState st;
  ~Family() {
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

// The generator's step with its temperatures and node positions changing from step to step, its nodes
// stored in the order `number` gives.
rsf::Content step_content(const rsf::Content& base, int step, const std::vector<std::int32_t>& number) {
  rsf::Content c = base;
  const std::size_t N = number.size();
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t q = std::size_t(number[i] - 1);
    for (int x = 0; x < 3; ++x) c.coordinates[3 * i + std::size_t(x)] = base.coordinates[3 * q + std::size_t(x)];
    // The nodes move from one step to the next, as a weld deforms.
    c.coordinates[3 * i + 2] += 0.001f * float(step % 2) * float(q % 13);
    for (int x = 0; x < 3; ++x)
      c.second_coordinates[3 * i + std::size_t(x)] = base.second_coordinates[3 * q + std::size_t(x)];
    c.temperature[i] = 300.0f + 1500.0f * float((q * 7919 + std::size_t(step) * 104729) % 1000) / 1000.0f;
  }
  std::vector<std::int32_t> position(N + 1);
  for (std::size_t i = 0; i < N; ++i) position[std::size_t(number[i])] = std::int32_t(i + 1);
  for (std::int32_t& n : c.connectivity) n = position[std::size_t(n)];
  c.header.ints[2] = step;
  c.header.reals[19] = 0.001 * step;
  c.header.ints[53] = 1;
  c.node_positions = number;
  c.object_head.assign(66, 0.0f);
  c.object_head[4] = 300.0f, c.object_head[5] = 1800.0f;
  rsf::set_counts(c);
  return c;
}

void start_headless_once() {
  static bool started = false;
  if (started) return;
  started = true;
  kit::start_headless();
  kit::headless::set_client_size(1440, 1100);
  kit::select_gl_target(kit::Target{});
}

Family& family(int i) {
  static std::map<int, std::unique_ptr<Family>> cache;
  auto& f = cache[i];
  if (f) return *f;
  f = std::make_unique<Family>();
  const Size& s = sizes[i];
  const char* tmp = std::getenv("TMPDIR");
  f->folder = fs::path(tmp ? tmp : "/tmp") / ("bench_animation_" + std::string(s.name) + "_" + std::to_string(::getpid()));
  fs::create_directories(f->folder);
  f->case_path = (f->folder / "weld").string();
  f->data_path = f->case_path + ".i3d";

  bench_gen::StepSpec spec;
  spec.nx = s.nx, spec.ny = s.ny, spec.nz = s.nz;
  spec.metallurgy = false;
  const rsf::Content base = bench_gen::make_result_step(spec);
  const int N = base.header.node_count();
  std::vector<std::int32_t> identity(static_cast<std::size_t>(N)), shuffled;
  std::iota(identity.begin(), identity.end(), 1);
  shuffled = identity;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(12345));
  // Two files; the other steps are hard links to them (even: node order as in step 0, odd: shuffled).
  for (int n = 0; n < 2; ++n) {
    const std::string path = results::animation_step_path(f->case_path, n);
    if (!rsf::write(path, step_content(base, n, n == 0 ? identity : shuffled)).ok()) std::abort();
  }
  for (int n = 2; n < family_steps; ++n)
    fs::create_hard_link(results::animation_step_path(f->case_path, n % 2),
                         results::animation_step_path(f->case_path, n));
  // The files just written go out to the disk now, not while the frames are timed (the first
  // measurement after a 1 GB family would otherwise read behind the write-back).
  ::sync();

  f->result_path = results::animation_step_path(f->case_path, 0);
  if (!results::load_result_step_file(f->result_path, f->step)) std::abort();
  f->field.display_values.create({f->step.node_count});
  f->field.temperature_kind = 1;
  f->display.visible_objects = core::OneBased<int, 1>::filled({f->step.object_count}, 1);
  f->display.visible_tools = core::OneBased<int, 1>::filled({f->step.tool_count}, 1);
  f->display.colour_min = 20.0f, f->display.colour_max = 1500.0f;
  for (int c = 0; c < 3; ++c) {
    f->tables.colour[std::size_t(c)].create({40}, 0);
    f->tables.mono[std::size_t(c)].create({16}, 0);
    f->tables.grey[std::size_t(c)].create({16}, 0);
    for (int k = 1; k <= 40; ++k) f->tables.colour[std::size_t(c)](k) = (k * (c + 2) * 53) % 256;
  }
  f->view = std::make_unique<results::MainViewContext>(results::MainViewContext{
      f->step, f->field, f->display, f->camera, f->result_path, f->data_path, f->title, f->result_view,
      f->scene_kind, f->mode, f->curve_panel, f->panes, f->capacity});
  f->view->colour_scales = &f->tables;
  f->ctx = std::make_unique<results::AnimationContext>(results::AnimationContext{
      *f->view, f->quantity, f->component, f->kind, f->cx, f->px, f->cy, f->py, [](int) {}});
  f->st.case_path = f->case_path;
  f->st.node_map = identity;
  return *f;
}

// The result scene of the frame: with `kept`, as the animation builds it (the scene of the frame before
// moved and coloured again), else built anew.
void draw(Family& f, results::ResultSceneKept* kept) {
  const results::ResultSceneInput in{f.step, f.display, f.field, f.tables, f.display.colour_min, f.display.colour_max,
                                     0, 0};
  if (kept && results::update_result_scene(in, *kept)) return;
  const results::ResultSceneSize size = results::result_scene_size(f.step, f.display);
  kit::open_scene(size.vertices, size.facets, size.materials);
  results::draw_result_scene(in, kept);
}

// One frame after the other through the 20 steps: read, then the scene (0: none, 1: built anew, 2: the
// scene of the frame before kept, as the animation does).
void frame(benchmark::State& state) {
  start_headless_once();
  Family& f = family(int(state.range(0)));
  const int scene = int(state.range(1));
  results::ResultSceneKept kept;
  int n = 0;
  auto one = [&] {
    const std::string path = results::animation_step_path(f.case_path, n);
    n = (n + 1) % family_steps;
    if (results::load_animation_frame(*f.ctx, f.st, path) != results::FrameOutcome::loaded) std::abort();
    if (scene > 0) draw(f, scene == 2 ? &kept : nullptr);
  };
  one(), one();  // the page cache, the kit's scene memory and the builder's working arrays
  for (auto _ : state) one();
  state.counters["elements"] = f.step.element_count;
  state.counters["nodes"] = f.step.node_count;
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// A frame's picture through the kit's PNG encoder, as "Save images" writes it.
void png_save(benchmark::State& state) {
  kit::Raster r = kit::make_raster(1440, 1100);
  std::mt19937 g(7);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x)
      kit::set_pixel(r, x, y, (x / 40 + y / 40) % 3 == 0 ? 0xFFFFFF : g() % 40 * 0x061e0b);
  const std::string path = (fs::temp_directory_path() / ("bench_animation_" + std::to_string(::getpid()) + ".png"));
  for (auto _ : state)
    if (!kit::write_image_file(path, kit::ImageFormat::png, r)) std::abort();
  std::error_code ec;
  state.counters["bytes"] = double(fs::file_size(path, ec));
  fs::remove(path, ec);
}

BENCHMARK(frame)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->ArgNames({"model", "scene"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(png_save)->Unit(benchmark::kMillisecond);

// ---- Export for the anchor ----

void write_array(const fs::path& folder, const std::string& file, const void* data, std::size_t bytes) {
  std::ofstream(folder / file, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(bytes));
}

int export_family(const fs::path& out) {
  Family& f = family(0);
  fs::create_directories(out);
  for (int n = 0; n < family_steps; ++n) {
    const std::string name = "weld_fem" + std::to_string(n) + ".r3d";
    fs::copy_file(results::animation_step_path(f.case_path, n), out / name, fs::copy_options::overwrite_existing);
  }
  rsf::OpenStep os;
  if (!rsf::open(out / "weld_fem0.r3d", os)) return 1;
  const auto& faces = f.step.boundary_faces.storage();
  write_array(out, "faces.bin", faces.data(), 4 * std::size_t(f.step.boundary_face_count) * sizeof(std::int32_t));
  std::ofstream(out / "family.json")
      << "{\"steps\": " << family_steps << ", \"nodes\": " << f.step.node_count
      << ", \"faces\": " << f.step.boundary_face_count
      << ", \"coordinates_record\": " << os.layout.start_of(core::StepBlock::node_coordinates)
      << ", \"temperature_record\": " << os.layout.start_of(core::StepBlock::temperature)
      << ", \"numbers_record\": " << os.layout.start_of(core::StepBlock::node_positions)
      << ", \"scale\": [" << f.display.colour_min << ", " << f.display.colour_max << "]}\n";
  return 0;
}

double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

#if defined(KALVEN_BENCH_QT)
int run_qt(int model) {
  QOpenGLWidget* w = bench_qt::open_main_view("bench_animation");
  if (!w) return 1;
  Family& f = family(model);
  kit::select_gl_target(kit::Target{});
  f.display.render_style = core::RenderStyle::flat;
  std::vector<double> read, scene, drawn, saved;
  results::ResultSceneKept kept;
  const std::string png = (f.folder / "frame.png").string();
  for (int n = 0; n < family_steps; ++n) {
    const double t0 = now_ms();
    if (results::load_animation_frame(*f.ctx, f.st, results::animation_step_path(f.case_path, n)) !=
        results::FrameOutcome::loaded)
      return 1;
    const double t1 = now_ms();
    draw(f, &kept);
    const double t2 = now_ms();
    if (n == 0) {
      bool request = true;
      const auto s = kit::current_scene();
      view::fit_if_requested(request, f.camera, s->x, s->y, s->z);
    }
    view::redraw_view(f.camera, f.display);
    bench_qt::finish_drawing(w);
    const double t3 = now_ms();
    kit::select_target(kit::Target{});
    const int b = kit::capture_bitmap();
    kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
    if (!kit::save_target_image(png, kit::ImageFormat::png)) return 1;
    kit::select_target(kit::Target{});
    kit::destroy_bitmap(b);
    const double t4 = now_ms();
    // A frame timed on an empty view measured nothing.
    if (!bench_qt::drew_something(w)) {
      std::fprintf(stderr, "frame %d: the view shows nothing\n", n);
      return 1;
    }
    if (n == 0) continue;  // the first frame allocates the scene and the drawing's normals
    read.push_back(t1 - t0), scene.push_back(t2 - t1), drawn.push_back(t3 - t2), saved.push_back(t4 - t3);
  }
  std::printf("{\"model\": \"%s\", \"facets\": %d, \"width\": %d, \"height\": %d, \"read_ms\": %.2f, "
              "\"scene_ms\": %.2f, \"draw_ms\": %.2f, \"png_save_ms\": %.2f}\n",
              sizes[model].name, kit::facet_count(*kit::current_scene()), w->width(), w->height(), median(read),
              median(scene), median(drawn), median(saved));
  kit::stop();
  return 0;
}
#else
int run_qt(int) {
  std::fprintf(stderr, "built without the Qt backend\n");
  return 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--export") == 0) return export_family(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--qt") == 0) return run_qt(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
