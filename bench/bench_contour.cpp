// Contour colours and subdivided sections, one core.
//   colours:  10M float values spread over the scale +-10 % plus every band edge and its neighbours,
//             40 bands (colour scheme) and 10 bands (grey); goal <= 6 ns per value. The long-hand rule
//             (every band tested in order) runs beside it on the same values for the ratio, and
//             colours_table colours them as the result scene does (a bucket table, values in runs).
//   sections: the cube n = 100 cut by an oblique plane through its middle: node distances, the crossed
//             elements, a scene opened for them, the section walk of each, its corners added to the
//             scene and the section subdivided and coloured, at resolutions 4 and 16; goal <= 150 ns per
//             added facet.
//   taskset -c 3 bench_contour --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each build gets a fresh scene, so the first touch of new memory (page faults) is counted; run once more
// with the allocator keeping freed memory to tell the two apart:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295 ...
// bench_contour --export <folder> writes the values, the cube, its field and the plane as raw arrays
// for bench/anchors/contour_anchor.py (VTK's lookup table, cutter and banded contour filter).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "synthetic_mesh.hpp"
#include "view/contours.hpp"
#include "view/cut_plane.hpp"

namespace {

// ---- Colour tables as the program fills them at start-up ----

core::ContourColourScales make_tables() {
  core::ContourColourScales s;
  for (auto& t : s.colour) t.create(40, 0);
  for (auto& t : s.mono) t.create(16, 0);
  for (auto& t : s.grey) t.create(16, 0);
  const int red_rise[] = {64, 128, 160, 192, 224, 240};
  const int green_rise[] = {64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240};
  const int green_fall[] = {248, 232, 216, 200, 184, 168, 152, 136, 120, 104, 88, 72};
  const int blue_fall[] = {224, 192, 160, 128, 64};
  for (int i = 0; i < 6; ++i) s.colour[0](22 + i) = red_rise[i];
  for (int b = 28; b <= 40; ++b) s.colour[0](b) = 255;
  for (int i = 0; i < 12; ++i) s.colour[1](2 + i) = green_rise[i];
  s.colour[1](14) = 248;
  for (int b = 15; b <= 28; ++b) s.colour[1](b) = 255;
  for (int i = 0; i < 12; ++i) s.colour[1](29 + i) = green_fall[i];
  for (int b = 1; b <= 15; ++b) s.colour[2](b) = 255;
  for (int i = 0; i < 5; ++i) s.colour[2](16 + i) = blue_fall[i];
  const int mono_rg[] = {190, 180, 162, 139, 116, 93, 70, 46, 0, 0};
  const int mono_b[] = {246, 241, 236, 232, 227, 223, 218, 213, 204, 170};
  for (int b = 1; b <= 10; ++b) {
    s.mono[0](b) = s.mono[1](b) = mono_rg[b - 1];
    s.mono[2](b) = mono_b[b - 1];
    for (auto& t : s.grey) t(b) = 221 - 17 * (b - 1);
  }
  return s;
}

const core::ContourColourScales& tables() {
  static const core::ContourColourScales t = make_tables();
  return t;
}

constexpr float scale_min = 20.0f, scale_max = 1520.0f;
constexpr std::size_t value_count = 10'000'000;

// Values over the scale +-10 %, with every band edge of the 40 and 10 band scales and one float either
// side of it mixed in (one in 64 values), shuffled.
const std::vector<float>& values() {
  static std::vector<float> v;
  if (!v.empty()) return v;
  std::vector<float> edges;
  for (int bands : {40, 10}) {
    const float step = (scale_max - scale_min) / float(bands);
    float upper = scale_min;
    for (int i = 1; i <= bands; ++i) {
      upper = upper + step;
      for (float e : {upper, upper - step}) {
        edges.push_back(e);
        edges.push_back(std::nextafter(e, 1e30f));
        edges.push_back(std::nextafter(e, -1e30f));
      }
    }
  }
  std::mt19937 gen(11);
  const float span = scale_max - scale_min;
  std::uniform_real_distribution<float> d(scale_min - 0.1f * span, scale_max + 0.1f * span);
  v.resize(value_count);
  for (std::size_t i = 0; i < value_count; ++i) v[i] = (i % 64 == 63) ? edges[(i / 64) % edges.size()] : d(gen);
  return v;
}

// The rule written out, every band tested in order: the reference beside the scale.
view::BandColour long_hand(int scheme, int bands, float step, float value) {
  if ((std::fabs(double(scale_max)) + 1e-8) * 1e-6 > std::fabs(double(step))) return {};
  if (value < scale_min) return view::below_scale_colour(scheme);
  if (value > scale_max) return view::above_scale_colour(scheme);
  const double tol = 0.001 * double(step);
  float upper = scale_min;
  int band = 0;
  for (int i = 1; i <= bands; ++i) {
    upper = upper + step;
    const float lower = upper - step;
    if (double(lower) - tol <= double(value) && double(value) < double(upper) + tol) band = i;
  }
  return band ? view::band_table_colour(tables(), scheme, band) : view::BandColour{};
}

void colours(benchmark::State& state) {
  const int bands = int(state.range(0)), scheme = bands == 40 ? 1 : 3;
  const float step = (scale_max - scale_min) / float(bands);
  const auto& v = values();
  std::vector<std::uint32_t> out(v.size());
  const std::vector<float> no_marks;
  for (auto _ : state) {
    const auto scale = view::make_contour_scale(tables(), scheme, 0, 0, bands, step, scale_max, scale_min, no_marks);
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = view::contour_rgb(scale, 1, v[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  // Check against the long-hand rule on a sample (every value costs too long at 40 bands).
  for (std::size_t i = 0; i < v.size(); i += 97)
    if (out[i] != view::packed(long_hand(scheme, bands, step, v[i]))) {
      state.SkipWithError("the scale differs from the long-hand rule");
      break;
    }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(v.size()));
  state.counters["ns_per_value"] =
      benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(colours)->Arg(40)->Arg(10)->ArgNames({"bands"})->Unit(benchmark::kMillisecond);

// The way the result scene colours its values: the scale and its bucket table made, then the values
// in runs through the table (the full rule for what the table leaves open). Checked value by value
// against contour_rgb.
void colours_table(benchmark::State& state) {
  const int bands = int(state.range(0)), scheme = bands == 40 ? 1 : 3;
  const float step = (scale_max - scale_min) / float(bands);
  const auto& v = values();
  std::vector<std::uint32_t> out(v.size());
  const std::vector<float> no_marks;
  for (auto _ : state) {
    const auto scale = view::make_contour_scale(tables(), scheme, 0, 0, bands, step, scale_max, scale_min, no_marks);
    const view::ContourLookup lookup = view::make_contour_lookup(scale);
    view::contour_rgb_many(scale, lookup, 1, v.data(), v.size(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  const auto scale = view::make_contour_scale(tables(), scheme, 0, 0, bands, step, scale_max, scale_min, no_marks);
  for (std::size_t i = 0; i < v.size(); ++i)
    if (out[i] != view::contour_rgb(scale, 1, v[i])) {
      state.SkipWithError("the table differs from contour_rgb");
      break;
    }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(v.size()));
  state.counters["ns_per_value"] =
      benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(colours_table)->Arg(40)->Arg(10)->ArgNames({"bands"})->Unit(benchmark::kMillisecond);

void colours_long_hand(benchmark::State& state) {
  const int bands = int(state.range(0)), scheme = bands == 40 ? 1 : 3;
  const float step = (scale_max - scale_min) / float(bands);
  const auto& v = values();
  std::vector<std::uint32_t> out(v.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = view::packed(long_hand(scheme, bands, step, v[i]));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(v.size()));
  state.counters["ns_per_value"] =
      benchmark::Counter(double(v.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(colours_long_hand)->Arg(40)->Arg(10)->ArgNames({"bands"})->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Subdivided sections of the cut cube ----

struct Cube {
  bench_gen::SyntheticMesh mesh;
  std::vector<float> x, y, z, value;
  view::CutPlane plane;
};

// The plane through the middle with normal (1, 2, 3), moved off the node lattice so that no node lies on it.
const Cube& cube(int n) {
  static std::unique_ptr<Cube> c;
  if (c) return *c;
  c = std::make_unique<Cube>();
  c->mesh = bench_gen::make_cube(n);
  const int N = c->mesh.node_count;
  c->x.resize(std::size_t(N));
  c->y.resize(std::size_t(N));
  c->z.resize(std::size_t(N));
  c->value.resize(std::size_t(N));
  for (int i = 1; i <= N; ++i) {
    const float px = c->mesh.coordinates(1, i), py = c->mesh.coordinates(2, i), pz = c->mesh.coordinates(3, i);
    c->x[std::size_t(i - 1)] = px;
    c->y[std::size_t(i - 1)] = py;
    c->z[std::size_t(i - 1)] = pz;
    // A smooth field over the whole colour scale.
    c->value[std::size_t(i - 1)] =
        scale_min + (scale_max - scale_min) * (0.5f + 0.5f * std::sin(0.05f * px + 0.03f * py) * std::cos(0.04f * pz));
  }
  core::OneBased<float, 2> p(3, 3);
  const float mid[3] = {0.5f * float(n) + 0.31f, 0.5f * float(n) + 0.17f, 0.5f * float(n) + 0.23f};
  const float a[3] = {2, -1, 0}, b[3] = {3, 0, -1};  // a x b = (1, 2, 3)
  for (int i = 0; i < 3; ++i) {
    p(i + 1, 1) = mid[i];
    p(i + 1, 2) = mid[i] + a[i];
    p(i + 1, 3) = mid[i] + b[i];
  }
  c->plane = view::make_cut_plane(p, true);
  return *c;
}

struct SectionStats {
  std::int64_t sections = 0, facets = 0;
};

// What the result scene does for the cut: distances once per node, the crossed elements listed, the
// scene opened for their largest sections (six corners), then every crossed element walked, its corners
// added, and its section subdivided.
std::vector<float> dist;
std::vector<view::NodeSide> side;
std::vector<int> crossed;

void find_crossed(const Cube& c) {
  const int N = c.mesh.node_count, E = c.mesh.element_count;
  dist.resize(std::size_t(N));
  side.resize(std::size_t(N));
  crossed.clear();
  for (int i = 0; i < N; ++i) {
    dist[std::size_t(i)] =
        view::signed_distance(c.plane, c.x[std::size_t(i)], c.y[std::size_t(i)], c.z[std::size_t(i)]);
    side[std::size_t(i)] = view::classify_node(dist[std::size_t(i)]);
  }
  for (int e = 1; e <= E; ++e) {
    const std::int32_t* en = c.mesh.connectivity.entry(e);
    bool remaining = false, other = false;
    for (int k = 0; k < 8; ++k) {
      const auto sd = side[std::size_t(en[k] - 1)];
      remaining = remaining || sd == view::NodeSide::remaining;
      other = other || sd != view::NodeSide::remaining;
    }
    if (remaining && other) crossed.push_back(e);
  }
}

SectionStats draw_sections(const Cube& c, const view::ContourScale& scale, int resolution) {
  SectionStats st;
  find_crossed(c);
  const auto most = view::subdivided_counts(6, resolution);
  const std::int64_t n = std::int64_t(crossed.size());
  kit::open_scene(n * (6 + most.vertices), n * most.facets, n * most.materials);
  const view::NodalField field{c.x, c.y, c.z, c.value};
  int vertices = 0, materials = 0;
  view::ElementSection s;
  for (int e : crossed) {
    const std::int32_t* en = c.mesh.connectivity.entry(e);
    std::array<int, 8> nodes;
    std::array<float, 8> d;
    std::array<view::Point3, 8> pos;
    for (int k = 0; k < 8; ++k) {
      const std::size_t at = std::size_t(en[k] - 1);
      nodes[std::size_t(k)] = en[k];
      d[std::size_t(k)] = dist[at];
      pos[std::size_t(k)] = {c.x[at], c.y[at], c.z[at]};
    }
    view::walk_element_section(nodes, d, pos, s);
    if (s.count == 0) continue;
    float cx[view::max_section_corners], cy[view::max_section_corners], cz[view::max_section_corners];
    for (int i = 0; i < s.count; ++i) {
      cx[i] = s.corners[std::size_t(i)].world[0];
      cy[i] = s.corners[std::size_t(i)].world[1];
      cz[i] = s.corners[std::size_t(i)].world[2];
    }
    const int first = kit::add_vertices(std::span<const float>(cx, std::size_t(s.count)),
                                        std::span<const float>(cy, std::size_t(s.count)),
                                        std::span<const float>(cz, std::size_t(s.count)));
    vertices += s.count;
    view::SubdividedPolygon poly;
    if (!view::subdivided_polygon(s, first, poly)) continue;
    ++st.sections;
    view::draw_element_subdivided(nodes, scale, 1, resolution, view::section_reversed(s, c.plane), 0, vertices,
                                  materials, poly, field);
  }
  st.facets = materials;
  return st;
}

void start_headless_once() {
  static bool started = false;
  if (started) return;
  started = true;
  kit::start_headless();
  kit::headless::set_client_size(1200, 800);
  kit::select_gl_target(kit::Target{});
}

void sections(benchmark::State& state) {
  start_headless_once();
  const int resolution = int(state.range(0));
  const Cube& c = cube(100);
  const std::vector<float> no_marks;
  const auto scale =
      view::make_contour_scale(tables(), 1, 0, 0, 40, (scale_max - scale_min) / 40, scale_max, scale_min, no_marks);
  SectionStats st;
  for (auto _ : state) st = draw_sections(c, scale, resolution);  // a fresh scene each time, as a rebuild has
  state.counters["sections"] = double(st.sections);
  state.counters["facets"] = double(st.facets);
  state.counters["ns_per_facet"] = benchmark::Counter(
      double(st.facets), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  kit::open_scene(0, 0, 0);
}
// The part of the above that does not depend on the resolution: node distances and the crossed elements.
void sections_scan(benchmark::State& state) {
  const Cube& c = cube(100);
  for (auto _ : state) {
    find_crossed(c);
    benchmark::DoNotOptimize(crossed.data());
  }
  state.counters["crossed"] = double(crossed.size());
}
BENCHMARK(sections_scan)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK(sections)->Arg(4)->Arg(16)->ArgNames({"resolution"})->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- Export for the anchor ----

void write_raw(const std::filesystem::path& folder, const std::string& name, const void* data, std::size_t bytes) {
  std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), std::streamsize(bytes));
}

int export_for_anchor(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto& v = values();
  write_raw(folder, "values.f32", v.data(), v.size() * sizeof(float));
  const Cube& c = cube(100);
  std::vector<float> xyz;
  xyz.reserve(c.x.size() * 3);
  for (std::size_t i = 0; i < c.x.size(); ++i) xyz.insert(xyz.end(), {c.x[i], c.y[i], c.z[i]});
  write_raw(folder, "points.f32", xyz.data(), xyz.size() * sizeof(float));
  std::vector<std::int32_t> conn(std::size_t(c.mesh.element_count) * 8);
  for (int e = 1; e <= c.mesh.element_count; ++e)
    for (int k = 0; k < 8; ++k) conn[std::size_t(e - 1) * 8 + std::size_t(k)] = c.mesh.connectivity.entry(e)[k] - 1;
  write_raw(folder, "hexahedra.i32", conn.data(), conn.size() * sizeof(std::int32_t));
  write_raw(folder, "field.f32", c.value.data(), c.value.size() * sizeof(float));
  std::vector<std::uint8_t> colours;
  for (int b = 1; b <= 40; ++b) {
    const auto col = view::band_table_colour(tables(), 1, b);
    colours.insert(colours.end(), {std::uint8_t(col.red), std::uint8_t(col.green), std::uint8_t(col.blue)});
  }
  write_raw(folder, "colours.u8", colours.data(), colours.size());
  std::FILE* f = std::fopen((folder / "contour.json").string().c_str(), "w");
  if (!f) return 1;
  std::fprintf(f,
               "{\"values\": %zu, \"points\": %zu, \"hexahedra\": %d, \"min\": %.9g, \"max\": %.9g,\n"
               " \"plane_point\": [%.9g, %.9g, %.9g], \"plane_normal\": [%.9g, %.9g, %.9g],\n"
               " \"below\": [0, 0, 102], \"above\": [102, 0, 0]}\n",
               v.size(), c.x.size(), c.mesh.element_count, double(scale_min), double(scale_max), double(c.plane.p1[0]),
               double(c.plane.p1[1]), double(c.plane.p1[2]), double(c.plane.normal[0]), double(c.plane.normal[1]),
               double(c.plane.normal[2]));
  std::fclose(f);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--export") == 0) return export_for_anchor(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
