// The field transfer of the remeshing pass: location of new centroids in a deformed old block (100k
// and 1M elements, the new block 1.15 times finer), the nearest-centroid search, the volume mean of
// 20 fields at 1M, the least-squares projection (band solve) on the spot weld of about 78k elements
// and at 1M (solved when the profile fits, else refused), and the whole step at about 100k without
// the solve. One core unless the argument says threads, for example:
//   taskset -c 3 bench_field_transfer --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// bench/field_transfer_anchor.py runs vtkProbeFilter with vtkStaticCellLocator, cKDTree and SciPy's
// banded Cholesky on problems of the same size.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <span>
#include <thread>
#include <vector>

#include "formats/generated_mesh_file.hpp"
#include "kestrun3/optimize_node_numbering.hpp"
#include "formats/remesh_control.hpp"
#include "remesh_pair.hpp"
#include "remesh_steps/field_averaging.hpp"
#include "synthetic_mesh.hpp"
#include "wobrin3/transfer_field_variables.hpp"

namespace {

namespace rs = remesh_steps;
namespace fs = std::filesystem;

struct Mesh {
  core::OneBased<double, 2> nodes;
  core::OneBased<int, 2> elements;
};

// The n-cube scaled to the extent 1 and bent smoothly (the old mesh), or left straight (the new one).
Mesh cube(int n, bool deformed) {
  bench_gen::SyntheticMesh s = bench_gen::make_cube(n);
  Mesh m;
  m.nodes.create(3, s.node_count, 0.0);
  for (int k = 1; k <= s.node_count; ++k) {
    const double x = s.coordinates(1, k) / n, y = s.coordinates(2, k) / n, z = s.coordinates(3, k) / n;
    m.nodes(1, k) = x + (deformed ? 0.02 * std::sin(3 * z) : 0.0);
    m.nodes(2, k) = y + (deformed ? 0.015 * std::sin(2.5 * x) : 0.0);
    m.nodes(3, k) = z - (deformed ? 0.03 * std::exp(-4 * ((x - .5) * (x - .5) + (y - .5) * (y - .5))) : 0.0);
  }
  m.elements.create(8, s.element_count, 0);
  for (int e = 1; e <= s.element_count; ++e)
    for (int k = 1; k <= 8; ++k) m.elements(k, e) = s.connectivity(k, e);
  return m;
}

struct Pair {
  Mesh old_mesh, new_mesh;
  core::OneBased<double, 2> old_c, new_c;
  double tolerance = 0;
};

const Pair& pair(int n) {
  static std::map<int, Pair> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  Pair p;
  p.old_mesh = cube(n, true);
  p.new_mesh = cube(n, false);
  wobrin3::compute_centroids(p.old_mesh.nodes, p.old_mesh.elements, p.old_c);
  wobrin3::compute_centroids(p.new_mesh.nodes, p.new_mesh.elements, p.new_c);
  // The new centroids pushed a little outside the block too, so that the nearest search has work.
  for (int e = 1; e <= p.new_c.count(); e += 50) p.new_c(1, e) += 0.2;
  p.tolerance = wobrin3::coincidence_factor * wobrin3::reference_length(p.old_mesh.nodes, p.old_mesh.elements);
  return cache.emplace(n, std::move(p)).first->second;
}

void location(benchmark::State& state) {
  const Pair& p = pair(int(state.range(0)));
  const int threads = int(state.range(1));
  const wobrin3::LocationInput in{p.old_mesh.nodes, p.old_mesh.elements, p.old_c, p.new_c, p.tolerance};
  std::vector<wobrin3::Placement> placements;
  for (auto _ : state) {
    wobrin3::locate_new_elements(in, placements, threads);
    benchmark::DoNotOptimize(placements.data());
  }
  int unlocated = 0;
  for (const auto& q : placements) unlocated += q.element == 0;
  state.counters["old"] = p.old_c.count();
  state.counters["new"] = p.new_c.count();
  state.counters["unlocated"] = unlocated;
}
BENCHMARK(location)->Args({46, 1})->Args({100, 1})->Args({100, 8})->Unit(benchmark::kMillisecond);

void nearest(benchmark::State& state) {
  const Pair& p = pair(int(state.range(0)));
  const wobrin3::LocationInput in{p.old_mesh.nodes, p.old_mesh.elements, p.old_c, p.new_c, p.tolerance};
  // Every new element searched (the worst case: nothing located).
  std::vector<wobrin3::Placement> placements;
  for (auto _ : state) {
    state.PauseTiming();  // the reset is the benchmark's, not the search's
    placements.assign(std::size_t(p.new_c.count()), wobrin3::Placement{});
    state.ResumeTiming();
    wobrin3::find_nearest_elements(in, placements, 1);
    benchmark::DoNotOptimize(placements.data());
  }
  state.counters["queries"] = p.new_c.count();
}
BENCHMARK(nearest)->Arg(46)->Arg(100)->Unit(benchmark::kMillisecond);

void volume_mean(benchmark::State& state) {
  const Pair& p = pair(int(state.range(0)));
  const int E = p.old_mesh.elements.count(), N = p.old_mesh.nodes.count();
  core::OneBased<double, 2> values(20, E), record;
  for (int e = 1; e <= E; ++e)
    for (int k = 1; k <= 20; ++k) values(k, e) = std::sin(0.001 * e + k);
  core::OneBased<double, 1> scalars(N);
  std::vector<double> volume;
  for (auto _ : state) {
    int status = 0;
    rs::average_gauss_values_by_volume(p.old_mesh.nodes, p.old_mesh.elements, values, scalars, record, volume, status,
                                       int(state.range(1)));
    benchmark::DoNotOptimize(record.data());
  }
  state.counters["elements"] = E;
}
BENCHMARK(volume_mean)->Args({100, 1})->Args({100, 8})->Unit(benchmark::kMillisecond);

void least_squares(benchmark::State& state, Mesh m) {
  const int E = m.elements.count(), N = m.nodes.count();
  core::OneBased<double, 2> values(20, E), record;
  for (int e = 1; e <= E; ++e)
    for (int k = 1; k <= 20; ++k) values(k, e) = k == 3 ? 0.0 : std::sin(0.001 * e + k);
  core::OneBased<double, 1> scalars(N);
  int status = 0;
  for (auto _ : state) {
    status = 0;
    rs::project_fields_least_squares(m.nodes, m.elements, values, scalars, record, status, -1, int(state.range(0)));
    benchmark::DoNotOptimize(record.data());
  }
  state.counters["nodes"] = N;
  state.counters["half_band"] = rs::half_band_width(m.elements);
  state.counters["profile_M"] = double(rs::profile_entry_count(m.elements, N)) / 1e6;
  state.counters["status"] = status;
}

Mesh spot_weld() {
  bench_gen::RestartPairSpec spec;
  spec.level = 2;
  bench_gen::RestartPair p = bench_gen::make_restart_pair(spec);
  return Mesh{p.workpiece.nodes, p.workpiece.elements};
}
BENCHMARK_CAPTURE(least_squares, spot_weld_78k, spot_weld())
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(least_squares, block_1M, cube(100, true))->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1);

// The machine's own rate for the band solve's arithmetic, in the elimination's own instruction mix:
// six rows of two runs of eight columns take multiply-subtract updates (no fused multiply-add, as
// the elimination) from 64 rows held in the first-level cache, each factor read serving sixteen
// columns, the widest vectors the processor has. With threads each runs its own loop; they start
// together once all are running, so starting them is not timed. pairs_per_s is the peak the
// elimination is measured against.
typedef double PeakVec __attribute__((vector_size(64), aligned(8), may_alias));
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
__attribute__((noinline)) double peak_loop(const double* u, const double* d, int rounds) {
  PeakVec a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {};
  PeakVec b0 = {}, b1 = {}, b2 = {}, b3 = {}, b4 = {}, b5 = {};
  for (int r = 0; r < rounds; ++r) {
    const double* ui = u;
    const double* wi = u + 64 * 8;
    const double* di = d;
    for (int i = 0; i < 64; ++i, ui += 8, wi += 8, di += 6) {
      const PeakVec v = *reinterpret_cast<const PeakVec*>(ui), q = *reinterpret_cast<const PeakVec*>(wi);
      a0 -= v * di[0];
      b0 -= q * di[0];
      a1 -= v * di[1];
      b1 -= q * di[1];
      a2 -= v * di[2];
      b2 -= q * di[2];
      a3 -= v * di[3];
      b3 -= q * di[3];
      a4 -= v * di[4];
      b4 -= q * di[4];
      a5 -= v * di[5];
      b5 -= q * di[5];
    }
  }
  const PeakVec s = a0 + a1 + a2 + a3 + a4 + a5 + b0 + b1 + b2 + b3 + b4 + b5;
  double out = 0;
  for (int k = 0; k < 8; ++k) out += s[k];
  return out;
}
constexpr double peak_pairs_per_round = 64.0 * 96.0;

// `rounds` of the loop on each of `threads` threads; the seconds from the common start to the last
// thread's end.
double peak_seconds(int threads, int rounds) {
  std::vector<std::thread> pool;
  std::vector<double> sink(static_cast<std::size_t>(threads));
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&sink, &ready, &go, t, rounds] {
      std::vector<double> u(2 * 64 * 8), d(64 * 6);
      for (std::size_t k = 0; k < u.size(); ++k) u[k] = 1e-9 * double(k % 7);
      for (std::size_t k = 0; k < d.size(); ++k) d[k] = 1e-9 * double(k % 5);
      ready.fetch_add(1);
      while (!go.load()) std::this_thread::yield();
      sink[std::size_t(t)] = peak_loop(u.data(), d.data(), rounds);
    });
  while (ready.load() < threads) std::this_thread::yield();
  const auto t0 = std::chrono::steady_clock::now();
  go.store(true);
  for (std::thread& th : pool) th.join();
  benchmark::DoNotOptimize(sink.data());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double process_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The peak rate with `threads` threads at this moment: the best of a few short runs of the loop.
double peak_now(int threads) {
  const int rounds = 20000;
  double best = 0;
  for (int run = 0; run < 5; ++run)
    best = std::max(best, double(threads) * rounds * peak_pairs_per_round / peak_seconds(threads, rounds));
  return best;
}

// The band solve alone on the spot weld's profile (a diagonally dominant matrix of that shape, 20
// right-hand sides): the matrix is copied into place outside the timing, so that only the elimination
// and the two sweeps are timed (band_factor: the elimination alone), not the first touch of the
// profile. pairs_G counts the multiply-subtract pairs of the elimination. Arguments: threads and the
// panel width (0: the solver's choice).
struct BandCase {
  rs::ProfileMatrix a;
  std::vector<double> rhs;
  double pairs = 0;
};

BandCase band_case(const Mesh& m) {
  const int N = m.nodes.count(), E = m.elements.count();
  BandCase out;
  rs::ProfileMatrix& a = out.a;
  a.n = N;
  a.first.resize(std::size_t(N) + 1);
  for (int c = 0; c <= N; ++c) a.first[std::size_t(c)] = c;
  for (int e = 1; e <= E; ++e) {
    const int* q = m.elements.entry(e);
    const int lo = *std::min_element(q, q + 8);
    for (int k = 0; k < 8; ++k) a.first[std::size_t(q[k])] = std::min(a.first[std::size_t(q[k])], lo);
  }
  a.start.assign(std::size_t(N) + 2, 0);
  for (int c = 1; c <= N; ++c)
    a.start[std::size_t(c) + 1] = a.start[std::size_t(c)] + (c - a.first[std::size_t(c)] + 1);
  a.value.resize(std::size_t(a.start[std::size_t(N) + 1]));
  double pairs = 0;
  for (int c = 1; c <= N; ++c) {
    for (int r = a.first[std::size_t(c)]; r < c; ++r) {
      a.at(r, c) = 1e-3 * std::sin(0.37 * r + 0.11 * c);
      pairs += r - std::max(a.first[std::size_t(c)], a.first[std::size_t(r)]);
    }
    a.at(c, c) = 20.0;
    pairs += c - a.first[std::size_t(c)];
  }
  out.rhs.resize(std::size_t(N) * 20);
  for (std::size_t q = 0; q < out.rhs.size(); ++q) out.rhs[q] = std::cos(0.001 * double(q));
  out.pairs = pairs;
  return out;
}

void band_run(benchmark::State& state, const Mesh& m, bool sweeps) {
  const BandCase k = band_case(m);
  rs::ProfileMatrix work = k.a;
  std::vector<double> rhs = k.rhs;
  int status = 0;
  const int threads = int(state.range(0)), width = int(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(k.a.value.begin(), k.a.value.end(), work.value.begin());
    rhs = k.rhs;
    status = 0;
    const double peak_before = peak_now(threads), one_before = threads == 1 ? peak_before : peak_now(1);
    state.ResumeTiming();
    const double cpu0 = process_cpu_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    if (sweeps)
      rs::solve_band_system(20, work, rhs, status, threads, width);
    else if (!rs::factor_profile_matrix(work, threads, width))
      status = rs::status_band_solve_failed;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = process_cpu_seconds() - cpu0;
    benchmark::DoNotOptimize(rhs.data());
    benchmark::DoNotOptimize(work.value.data());
    state.PauseTiming();
    const double peak = std::max(peak_before, peak_now(threads));
    const double one = threads == 1 ? peak : std::max(one_before, peak_now(1));
    state.ResumeTiming();
    // The time beside the time the peak rate would take, measured just before and after; and the
    // processor time of all threads beside one core's peak time (less distorted by other work on
    // the machine: it leaves out the time the threads waited for a processor).
    state.counters["peak_G_per_s"] = peak / 1e9;
    state.counters["peak_ratio"] = seconds * peak / k.pairs;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_ratio"] = cpu * one / k.pairs;
  }
  state.counters["pairs_G"] = k.pairs / 1e9;
  state.counters["pairs_per_s"] = benchmark::Counter(k.pairs * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["nodes"] = m.nodes.count();
  state.counters["half_band"] = rs::half_band_width(m.elements);
  state.counters["profile_MB"] = double(k.a.value.size()) * sizeof(double) / 1e6;
  state.counters["status"] = status;
}

void band_solve(benchmark::State& state, Mesh m) { band_run(state, m, true); }
void band_factor(benchmark::State& state, Mesh m) { band_run(state, m, false); }
BENCHMARK_CAPTURE(band_solve, spot_weld_78k, spot_weld())
    ->ArgNames({"threads", "width"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same mesh in the numbering the renumbering step gives it, as the transfer meets it after a
// remeshing pass: the half band that sets the elimination's work.
Mesh renumbered(Mesh m) {
  const int N = m.nodes.count(), E = m.elements.count();
  const kestrun3::Numbering r = kestrun3::build_node_adjacency(
      E, N, 8, std::span<const std::int32_t>(m.elements.data(), std::size_t(E) * 8), 8);
  if (!r.improved) return m;
  Mesh out;
  out.nodes.create(3, N, 0.0);
  out.elements.create(8, E, 0);
  for (int k = 1; k <= N; ++k)
    for (int a = 1; a <= 3; ++a) out.nodes(a, r.new_number(k)) = m.nodes(a, k);
  for (int e = 1; e <= E; ++e)
    for (int k = 1; k <= 8; ++k) out.elements(k, e) = r.new_number(m.elements(k, e));
  return out;
}
BENCHMARK_CAPTURE(band_solve, spot_weld_78k_renumbered, renumbered(spot_weld()))
    ->ArgNames({"threads", "width"})
    ->Args({1, 0})
    ->Args({8, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(band_factor, spot_weld_78k_renumbered, renumbered(spot_weld()))
    ->ArgNames({"threads", "width"})
    ->ArgsProduct({{1, 2, 4, 8}, {0}})
    ->Args({1, 256})
    ->Args({1, 512})
    ->Args({4, 256})
    ->Args({8, 256})
    ->Args({8, 512})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void peak_rate(benchmark::State& state) {
  const int threads = int(state.range(0));
  const int rounds = 20000;
  double seconds = 0;
  for (auto _ : state) {
    const double t = peak_seconds(threads, rounds);
    state.SetIterationTime(t);
    seconds += t;
  }
  state.counters["pairs_per_s"] = double(threads) * rounds * peak_pairs_per_round * double(state.iterations()) / seconds;
}
BENCHMARK(peak_rate)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();

// The whole step on the spot weld (level 2) and its remeshed pair, volume mean, through the files.
void whole_step(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bench_wobrin3_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_gen::RemeshPairSpec spec;
  spec.level = 2;
  spec.refinement = 1.0;
  bench_gen::RemeshPair p = bench_gen::make_remesh_pair(spec);
  formats::restart_file::write_workpiece(dir / "case_fem_5.rst", p.old.workpiece,
                                         formats::restart_file::Profile::rewriter);
  formats::restart_file::write_tools(dir / "case_tool_5.rst", p.old.tools);
  formats::generated_mesh::write(dir / "case_fem_5.gen", p.mesh, formats::generated_mesh::Layout::step_programs);
  int status = -1;
  for (auto _ : state) {
    formats::remesh_control::Control c;
    c.target_path = "case_fem_5.rst";
    c.transfer_method = 1;
    c.object_count = p.object_count;
    c.object_list_1 = "1-2-3-4";
    formats::remesh_control::write(dir / formats::remesh_control::file_name, c);
    rs::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    status = rs::run_step_frame(
                 rs::Program::wobrin3,
                 [&](rs::StepRun& run) {
                   run.threads = int(state.range(0));
                   return wobrin3::transfer_field_variables(run);
                 },
                 o)
                 .status;
  }
  state.counters["old_elements"] = p.old.workpiece.header.element_count;
  state.counters["new_elements"] = p.mesh.element_count();
  state.counters["status"] = status;
  fs::remove_all(dir);
}
BENCHMARK(whole_step)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
