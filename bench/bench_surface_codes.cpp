// The symmetry surface codes before a model write (surface nodes, one seed and merge per plane, the
// list reduction), on one core, for a quarter model cut by all three planes: cubes of n^3 elements
// with a corner at the origin. Goals: <= 25 ms at about 100k elements (n = 47), <= 250 ms at 1M
// (n = 100), and t(8x) / t(x) <= 10 (n = 50 against n = 100).
//   taskset -c 3 bench_surface_codes --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// VTK's surface filter on the same blocks: bench/vtk_surface_anchor.py.
#include <benchmark/benchmark.h>

#include "editor/surface_codes.hpp"
#include "kit/kit.hpp"
#include "synthetic_mesh.hpp"

namespace {

void surface_codes(benchmark::State& state) {
  static const bool started = [] {
    kit::start_headless();  // no dialog loaded: the progress bar calls do nothing
    return true;
  }();
  (void)started;
  const int n = static_cast<int>(state.range(0));
  const bench_gen::SyntheticMesh mesh = bench_gen::make_cube(n, 2, false, bench_gen::Numbering::shuffle);
  core::OneBased<std::int32_t, 1> list(mesh.node_count);
  core::OneBased<float, 1> codes(mesh.node_count);
  std::int32_t surface = 0, counter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    core::OneBased<float, 2> x = mesh.coordinates;
    state.ResumeTiming();
    editor::compute_surface_codes(mesh.element_count, surface, mesh.node_count, 1, 1, 1, counter, mesh.connectivity,
                                  list, codes, x);
    benchmark::DoNotOptimize(codes.data());
  }
  state.counters["elements"] = mesh.element_count;
  state.counters["surface_nodes"] = surface;
  state.counters["coded"] = counter;
}

}  // namespace

BENCHMARK(surface_codes)->Arg(25)->Arg(47)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
