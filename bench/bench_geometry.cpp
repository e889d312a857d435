// Boundary-face extraction and node merging on synthetic blocks. Sizes n = 10, 20, 40, 80, 100
// (1k to 1M hexahedra); t(8x) / t(x) between consecutive sizes shows the scaling. Run on one
// core, for example: taskset -c 3 bench_geometry --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true
// bench/vtk_anchor.py prints node_merge/lex beside VTK's merge of the same points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <utility>

#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "synthetic_mesh.hpp"

namespace {

using bench_gen::Numbering;
using bench_gen::SyntheticMesh;

// Meshes are built once per configuration and kept for the whole run.
const SyntheticMesh& cached(int n, int objects, bool duplicate, Numbering numbering) {
  static std::map<std::tuple<int, int, bool, int>, SyntheticMesh> cache;
  const auto key = std::make_tuple(n, objects, duplicate, static_cast<int>(numbering));
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, bench_gen::make_cube(n, objects, duplicate, numbering)).first;
  return it->second;
}

void boundary_faces(benchmark::State& state, Numbering numbering, bool per_object) {
  const int n = static_cast<int>(state.range(0));
  const SyntheticMesh& m = cached(n, 4, false, numbering);
  core::BoundaryFaceList list;
  // One untimed call first: the routine keeps its work arrays, so the first call at a new size
  // also pays for fresh memory (page faults), which later calls in the program do not.
  auto run = [&] {
    if (per_object)
      core::flag_boundary_faces(m.object_ids, m.connectivity, list, m.element_count);
    else
      core::extract_boundary_faces(m.connectivity, list, m.element_count);
  };
  run();
  for (auto _ : state) {
    run();
    benchmark::DoNotOptimize(list.face_count);
  }
  state.counters["elements"] = m.element_count;
  state.counters["faces"] = list.face_count;
  state.SetComplexityN(m.element_count);
}

void node_merge(benchmark::State& state, Numbering numbering) {
  const int n = static_cast<int>(state.range(0));
  // Four slab objects, each with its own copies of the interface nodes.
  const SyntheticMesh& m = cached(n, 4, true, numbering);
  std::int32_t merged = 0;
  // The working copies live outside the loop, so neither their allocation nor their release is
  // timed; each round restores them untimed.
  core::OneBased<std::int32_t, 2> conn = m.connectivity;
  core::OneBased<float, 2> xyz = m.coordinates;
  core::merge_coincident_nodes(conn, m.element_count, m.node_count, merged, xyz);  // untimed warm-up
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(m.connectivity.begin(), m.connectivity.end(), conn.begin());
    std::copy(m.coordinates.begin(), m.coordinates.end(), xyz.begin());
    state.ResumeTiming();
    core::merge_coincident_nodes(conn, m.element_count, m.node_count, merged, xyz);
    benchmark::DoNotOptimize(merged);
  }
  state.counters["nodes"] = m.node_count;
  state.counters["kept"] = merged;
  state.SetComplexityN(m.node_count);
}

void two_sheet_faces(benchmark::State& state, Numbering numbering) {
  const int n = static_cast<int>(state.range(0));
  static std::map<std::pair<int, int>, SyntheticMesh> cache;
  const auto key = std::make_pair(n, static_cast<int>(numbering));
  if (!cache.count(key)) cache.emplace(key, bench_gen::make_two_sheets(n, n, 2, numbering));
  const SyntheticMesh& m = cache.at(key);
  core::BoundaryFaceList list;
  core::flag_boundary_faces(m.object_ids, m.connectivity, list, m.element_count);  // untimed warm-up
  for (auto _ : state) {
    core::flag_boundary_faces(m.object_ids, m.connectivity, list, m.element_count);
    benchmark::DoNotOptimize(list.face_count);
  }
  state.counters["elements"] = m.element_count;
  state.counters["faces"] = list.face_count;
  state.SetComplexityN(m.element_count);
}

void ladder(benchmark::internal::Benchmark* b) {
  for (int n : {10, 20, 40, 80, 100}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

}  // namespace

BENCHMARK_CAPTURE(boundary_faces, lex, Numbering::lex, false)->Apply(ladder);
BENCHMARK_CAPTURE(boundary_faces, shuffled, Numbering::shuffle, false)->Apply(ladder);
BENCHMARK_CAPTURE(boundary_faces, per_object_lex, Numbering::lex, true)->Apply(ladder);
BENCHMARK_CAPTURE(node_merge, lex, Numbering::lex)->Apply(ladder);
BENCHMARK_CAPTURE(node_merge, shuffled, Numbering::shuffle)->Apply(ladder);
// Two sheets of n x n x 2 elements each: many faces per element.
void sheet_ladder(benchmark::internal::Benchmark* b) {
  for (int n : {100, 283, 500}) b->Arg(n);  // 40k, 320k and 1M elements
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}
BENCHMARK_CAPTURE(two_sheet_faces, lex, Numbering::lex)->Apply(sheet_ladder);
BENCHMARK_CAPTURE(two_sheet_faces, shuffled, Numbering::shuffle)->Apply(sheet_ladder);

BENCHMARK_MAIN();
