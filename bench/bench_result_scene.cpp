// The result scene: build time at element resolution 4 on two-sheet spot-weld models of about 12k, 100k and
// 1M hexahedra with two tool plates, with and without all three mirrors (the 125k rung makes 1M / 125k an
// exact 8x step), and the cut mode on cubes n = 50 and 100 by an oblique plane through the middle, each
// with a field over the nodes and the 40-band colour scale. One core. Goals: 30 ms at 100k and 300 ms at
// 1M without mirrors, three mirrors within 8x of that, t(8x) / t(x) <= 10, the cut of the cube n = 100 in
// 100 ms, at most 40 bytes per facet in the kit. Counters give the scene's facets and the kit's bytes per
// facet (the retained scene with its materials, and with its drawing arrays).
//   taskset -c 3 bench_result_scene --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each build gets a fresh scene, so the first touch of new memory (page faults) can cost more than the
// building itself; run once more with the allocator keeping freed memory to tell the two apart:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295 ...
// Two further modes feed bench/anchors/mesh_scene_anchor.py and bench/anchors/result_scene_anchor.py:
//   bench_result_scene --export <folder>   raw arrays of the cut cubes and of the drawn scenes (12k, 100k:
//                                          the 1M scene's frames need more memory than a shared machine has)
//   bench_result_scene --frames <out.json> frame times of the Qt backend (run under Xvfb)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "kit/scene.hpp"
#include "results/result_scene.hpp"
#include "scene_harness.hpp"
#include "view/contours.hpp"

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
  state.counters["bytes_per_facet_drawn"] =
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

}  // namespace

int main(int argc, char** argv) {
  return scene_bench_main(argc, argv, {"bench_result_scene", build, {0, 1}, cube_field});
}
