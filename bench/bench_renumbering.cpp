// The node renumbering search on the meshes the remeshing pass hands it: the synthetic spot weld's
// workpiece at level 2 (90k nodes) and a 45 x 45 x 45 block (97k nodes), lexicographic and shuffled
// numbering, on one thread and on eight (the shuffled block also on two and four), and one complete
// breadth-first trial. A search takes seconds, so each runs once:
//   taskset -c 3 bench_renumbering --benchmark_filter='/1/'      (one core)
// With --export <folder> it writes each mesh's elements and the numbering found, with the search's
// time (elapsed and CPU), for bench/anchors/renumbering_anchor.py (SciPy's reverse Cuthill-McKee on the same node
// graphs).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "kestrun3/optimize_node_numbering.hpp"
#include "restart_pair.hpp"
#include "synthetic_mesh.hpp"

namespace {

struct Mesh {
  const char* name = "";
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

// 0 spot weld, 1 spot weld shuffled, 2 block, 3 block shuffled, 4 a 30 x 30 x 30 block (30k nodes),
// 5 the same shuffled.
const Mesh& mesh(int kind) {
  static std::map<int, Mesh> cache;
  auto it = cache.find(kind);
  if (it != cache.end()) return it->second;
  static const char* names[] = {"spot_weld",      "spot_weld_shuffled", "block",
                                "block_shuffled", "small_block",        "small_block_shuffled"};
  Mesh m;
  m.name = names[kind];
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
  if (kind == 1 || kind == 3 || kind == 5) shuffle_numbers(m);
  return cache.emplace(kind, std::move(m)).first->second;
}

kestrun3::NeighbourLists lists_of(const Mesh& m) {
  return kestrun3::list_neighbours(m.element_count, m.node_count, 8, std::span<const std::int32_t>(m.elements));
}

// User and system time of the process, all threads.
double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Arguments: mesh, threads. Beside the elapsed time: the CPU time of all threads, and for the
// shuffled block on eight threads its goal of 2 s elapsed.
void renumbering(benchmark::State& state) {
  const Mesh& m = mesh(int(state.range(0)));
  const kestrun3::NeighbourLists lists = lists_of(m);
  kestrun3::Numbering r;
  double cpu = 0, elapsed = 0;
  for (auto _ : state) {
    const double cpu0 = cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    r = kestrun3::find_min_bandwidth_numbering_fast(lists, int(state.range(1)));
    elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu += cpu_seconds() - cpu0;
  }
  state.counters["nodes"] = m.node_count;
  state.counters["bandwidth_before"] = lists.bandwidth;
  state.counters["bandwidth_after"] = r.bandwidth;
  state.counters["cpu_s_all_threads"] = cpu / double(state.iterations());
  if (state.range(0) == 3 && state.range(1) == 8) {
    const double seconds = elapsed / double(state.iterations());
    state.counters["goal_s"] = 2.0;
    state.SetLabel(seconds <= 2.0 ? "goal met" : "goal not met");
  }
}
BENCHMARK(renumbering)
    ->ArgsProduct({{0, 2}, {1, 8}})
    ->Args({1, 8})
    ->Args({3, 8})
    ->Args({3, 4})
    ->Args({3, 2})
    ->Args({3, 1})
    ->Args({4, 1})
    ->Args({5, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One trial that numbers every node (no bound): the breadth-first pass every trial is a part of.
void complete_trial(benchmark::State& state) {
  const Mesh& m = mesh(int(state.range(0)));
  const kestrun3::NeighbourLists lists = lists_of(m);
  core::OneBased<std::int32_t, 1> number(m.node_count), queue(m.node_count);
  for (auto _ : state) benchmark::DoNotOptimize(kestrun3::number_from_start(lists, 1, INT_MAX, number, queue));
  state.counters["nodes_per_second"] =
      benchmark::Counter(double(m.node_count) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(complete_trial)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

template <class T>
bool write_raw(const std::filesystem::path& p, const T* data, std::size_t count) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(data), std::streamsize(count * sizeof(T)));
  return bool(f);
}


// For the spot weld and the block, lexicographic and shuffled: <name>.elements (int32, 8 per element), <name>.ours
// (int32 new number per node, the old numbering when the search found no better one) and a line "<name> <seconds>
// <threads> <CPU seconds>" in times.txt.
int export_meshes(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream times(folder / "times.txt");
  const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int kind : {0, 1, 2, 3}) {
    const Mesh& m = mesh(kind);
    const kestrun3::NeighbourLists lists = lists_of(m);
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu_seconds();
    const kestrun3::Numbering r = kestrun3::find_min_bandwidth_numbering_fast(lists, threads);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = cpu_seconds() - cpu0;
    std::vector<std::int32_t> ours(std::size_t(m.node_count));
    for (int v = 1; v <= m.node_count; ++v) ours[std::size_t(v - 1)] = r.improved ? r.new_number(v) : v;
    if (!write_raw(folder / (std::string(m.name) + ".elements"), m.elements.data(), m.elements.size()) ||
        !write_raw(folder / (std::string(m.name) + ".ours"), ours.data(), ours.size()))
      return 1;
    times << m.name << ' ' << seconds << ' ' << threads << ' ' << cpu << std::endl;
    std::printf("%s: %d nodes, bandwidth %d -> %d in %.2f s on %d threads (%.2f s CPU)\n", m.name, m.node_count,
                lists.bandwidth, r.bandwidth, seconds, threads, cpu);
  }
  return times ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--export") return export_meshes(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
