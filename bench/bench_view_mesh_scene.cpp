// The result mesh scene: build time on two-sheet models of about 12k, 100k and 1M hexahedra with two tool
// plates, with and without all three mirrors (the 125k rung makes 1M / 125k an exact 8x step), and the
// cut mode on cubes n = 50 and 100 by an oblique plane through the middle. One core. Goals: 60 ms at 1M
// without mirrors, 0.5 s with all three, t(8x) / t(x) <= 10; the cut at 1M in 100 ms. Counters give the
// scene's facets and the kit's bytes per facet (the retained scene, and the kit's estimate with drawing).
//   taskset -c 3 bench_view_mesh_scene --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// Each build gets a fresh scene, so on this kind of machine the first touch of new memory (page faults)
// can cost more than the building itself. Run once more with the allocator keeping freed memory, to
// tell the two apart:
//   GLIBC_TUNABLES=glibc.malloc.mmap_threshold=4294967295:glibc.malloc.trim_threshold=4294967295 ...
// Two further modes feed bench/anchors/mesh_scene_anchor.py:
//   bench_view_mesh_scene --export <folder>   raw arrays of the cut cubes and of the drawn scenes
//   bench_view_mesh_scene --frames <out.json> frame times of the Qt backend (run under Xvfb)

#include <cstdint>

#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "kit/scene.hpp"
#include "scene_harness.hpp"
#include "view/mesh_display.hpp"

namespace {

using namespace scene_bench;

void build(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  int capacity = 0;
  view::open_mesh_display_scene(view::mesh_display_scene_size(r, d), capacity);
  view::build_model_mesh_display(r, d, 0, 0);
}

void scene_counters(benchmark::State& state) {
  const auto s = kit::current_scene();
  const double facets = kit::facet_count(*s), vertices = kit::vertex_count(*s);
  const double retained = double(s->x.capacity() + s->y.capacity() + s->z.capacity()) * sizeof(float) +
                          double(s->corners.capacity() + s->facet_material.capacity()) * sizeof(int) +
                          double(s->facet_runs.capacity() * sizeof(kit::FacetRun));
  state.counters["facets"] = facets;
  state.counters["vertices"] = vertices;
  state.counters["bytes_per_facet"] = facets > 0 ? retained / facets : 0;
  state.counters["bytes_per_facet_drawn"] =
      facets > 0 ? double(kit::scene_bytes_estimate(std::int64_t(vertices), std::int64_t(facets))) / facets : 0;
}

void scene_build(benchmark::State& state) {
  start_headless_once();
  const core::ResultStepFields& r = sheet_model(int(state.range(0)));
  core::DisplayOptions d;
  d.mirror_xy = d.mirror_yz = d.mirror_zx = state.range(1) != 0;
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

}  // namespace

int main(int argc, char** argv) {
  return scene_bench_main(argc, argv, {"bench_view_mesh_scene", build, {1, 3}, {}});
}
