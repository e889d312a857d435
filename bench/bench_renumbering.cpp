// The node renumbering search on the meshes the remeshing pass hands it: the synthetic spot weld's
// workpiece at level 2 (90k nodes) and a 45 x 45 x 45 block (97k nodes), lexicographic and
// shuffled numbering, on one thread and on eight. One search takes seconds, so each runs once:
//   taskset -c 3 bench_renumbering --benchmark_filter='/1$'      (one core)
// The result counters give the bandwidth before and after and the trials that were completed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <span>
#include <vector>

#include "kestrun3/optimize_node_numbering.hpp"
#include "restart_pair.hpp"
#include "synthetic_mesh.hpp"

namespace {

struct Mesh {
  int node_count = 0, element_count = 0;
  std::vector<std::int32_t> elements;  // 8 per element
};

// Node numbers permuted at random, element order kept.
void shuffle_numbers(Mesh& m) {
  std::vector<std::int32_t> to(std::size_t(m.node_count) + 1);
  std::iota(to.begin(), to.end(), 0);
  std::shuffle(to.begin() + 1, to.end(), std::mt19937(2024));
  for (std::int32_t& v : m.elements) v = to[std::size_t(v)];
}

const Mesh& mesh(int kind) {
  static std::map<int, Mesh> cache;
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  Mesh m;
  if (kind <= 1) {
    bench_gen::RestartPairSpec spec;
    spec.level = 2;
    const auto w = bench_gen::make_restart_pair(spec).workpiece;
    m.node_count = w.header.node_count;
    m.element_count = w.header.element_count;
    m.elements.assign(w.elements.begin(), w.elements.end());
  } else {
    const bench_gen::SyntheticMesh c = bench_gen::make_cube(kind >= 4 ? 30 : 45);
    m.node_count = c.node_count;
    m.element_count = c.element_count;
    m.elements.assign(c.connectivity.begin(), c.connectivity.end());
  }
  if (kind % 2 == 1) shuffle_numbers(m);
  return cache.emplace(kind, std::move(m)).first->second;
}

// Arguments: mesh (0 spot weld, 1 spot weld shuffled, 2 block, 3 block shuffled, 4 a 30 x 30 x 30
// block of 30k nodes for a quick look), threads.
void renumbering(benchmark::State& state) {
  const Mesh& m = mesh(int(state.range(0)));
  const kestrun3::NeighbourLists lists =
      kestrun3::list_neighbours(m.element_count, m.node_count, 8, std::span<const std::int32_t>(m.elements));
  kestrun3::Numbering r;
  for (auto _ : state) r = kestrun3::find_min_bandwidth_numbering_fast(lists, int(state.range(1)));
  state.counters["nodes"] = m.node_count;
  state.counters["bandwidth_before"] = lists.bandwidth;
  state.counters["bandwidth_after"] = r.bandwidth;
}
BENCHMARK(renumbering)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 8}})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
