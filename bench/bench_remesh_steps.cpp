// The step programs' shared work: boundary-face nodes of hexahedral blocks (n = 10, 20, 40, 80,
// 100: 1k to 1M elements), reading and writing workpiece restarts of the synthetic spot weld, and
// the whole surface extraction (control file, restart, surface files) at levels 0 to 2 (about 1.2k,
// 9.7k and 78k elements; t(level 2) / t(level 1) shows the scaling), and the boundary step's
// coding on blocks up to 1M elements and as a whole on the spot weld. One core, for example:
//   taskset -c 3 bench_remesh_steps --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// bench/vtk_surface_anchor.py runs VTK's surface filter on the same blocks. With --cold,
// large blocks go back to the system after each iteration (page faults every time).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <span>

#include "formats/restart_file.hpp"
#include "pelimo3/extract_restart_surface.hpp"
#include "ulmeta3/assign_symmetry_conditions.hpp"
#include "remesh_steps/kernels.hpp"
#include "restart_pair.hpp"
#include "synthetic_mesh.hpp"

namespace {

namespace rf = formats::restart_file;
namespace fs = std::filesystem;

const bench_gen::SyntheticMesh& cube(int n) {
  static std::map<int, bench_gen::SyntheticMesh> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, bench_gen::make_cube(n)).first;
  return it->second;
}

void boundary_face_nodes(benchmark::State& state) {
  const bench_gen::SyntheticMesh& m = cube(int(state.range(0)));
  std::span<const int> table(m.connectivity.data(), std::size_t(m.element_count) * 8);
  std::vector<int> list(std::size_t(m.node_count));
  int count = 0;
  for (auto _ : state) {
    count = remesh_steps::collect_boundary_face_nodes(table, list, m.element_count);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["elements"] = m.element_count;
  state.counters["surface_nodes"] = count;
  state.SetComplexityN(m.element_count);
}
BENCHMARK(boundary_face_nodes)->Arg(10)->Arg(20)->Arg(40)->Arg(80)->Arg(100)->Unit(benchmark::kMillisecond);

const std::string& restart_text(int level) {
  static std::map<int, std::string> cache;
  auto it = cache.find(level);
  if (it == cache.end()) {
    bench_gen::RestartPairSpec spec;
    spec.level = level;
    spec.transfer_blocks = true;
    std::string text;
    rf::encode_workpiece(bench_gen::make_restart_pair(spec).workpiece, rf::Profile::rewriter, text);
    it = cache.emplace(level, std::move(text)).first;
  }
  return it->second;
}

void restart_read(benchmark::State& state) {
  const std::string& text = restart_text(int(state.range(0)));
  rf::Workpiece w;
  for (auto _ : state) {
    formats::Outcome o = rf::read_workpiece_text(text, w);
    if (!o) state.SkipWithError(o.detail.c_str());
  }
  state.counters["elements"] = w.header.element_count;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(restart_read)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void restart_write(benchmark::State& state) {
  rf::Workpiece w;
  rf::read_workpiece_text(restart_text(int(state.range(0))), w);
  std::string out;
  for (auto _ : state) {
    rf::encode_workpiece(w, rf::Profile::transfer, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["elements"] = w.header.element_count;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(restart_write)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The whole step in a scratch folder: control file, restart read, surfaces staged and renamed,
// control file written. The control file is put back before every run (untimed).
void surface_extraction(benchmark::State& state) {
  const int level = int(state.range(0));
  const fs::path dir = fs::temp_directory_path() / ("bench_pelimo3_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_gen::RestartPairSpec spec;
  spec.level = level;
  bench_gen::RestartPair pair = bench_gen::make_restart_pair(spec);
  rf::write_workpiece(dir / "fem3.rst", pair.workpiece, rf::Profile::rewriter);
  formats::remesh_control::Control c;
  c.target_path = "fem3.rst";
  int status = -1;
  for (auto _ : state) {
    state.PauseTiming();
    formats::remesh_control::write(dir / "dorvax3.dat", c);
    state.ResumeTiming();
    status = remesh_steps::run_step_frame(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface, {dir, dir})
                 .status;
  }
  if (status != 0) state.SkipWithError("the step did not succeed");
  state.counters["elements"] = pair.workpiece.header.element_count;
  state.counters["nodes"] = pair.workpiece.header.node_count;
  fs::remove_all(dir);
}
BENCHMARK(surface_extraction)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The boundary step's coding and filtering on a quarter of a block (symmetry planes x = 0 and
// y = 0 active, the block's corner at the origin): n = 40, 80, 100 give 64k, 512k and 1M elements.
void boundary_coding(benchmark::State& state) {
  const bench_gen::SyntheticMesh& m = cube(int(state.range(0)));
  std::vector<double> xyz(m.coordinates.begin(), m.coordinates.end());
  std::span<const int> table(m.connectivity.data(), std::size_t(m.element_count) * 8);
  const ulmeta3::PlaneSwitches planes{0, 1, 1, 0, 0.0};
  int coded = 0;
  for (auto _ : state) {
    ulmeta3::BoundaryCoding c = ulmeta3::code_boundary(m.node_count, m.element_count, xyz, table, planes);
    coded = c.coded_node_count;
    benchmark::DoNotOptimize(c.list.data());
  }
  state.counters["elements"] = m.element_count;
  state.counters["coded_nodes"] = coded;
}
BENCHMARK(boundary_coding)->Arg(40)->Arg(80)->Arg(100)->Unit(benchmark::kMillisecond);

// The whole boundary step on the spot weld's new restart at level 2, whole (78k elements, 90k nodes)
// and quarter model: control file, restart read, coding, restart staged and renamed, control file
// written.
void boundary_step(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("bench_ulmeta3_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  bench_gen::RestartPairSpec spec;
  spec.level = int(state.range(0));
  spec.symmetry = state.range(1) ? bench_gen::Symmetry::quarter : bench_gen::Symmetry::none;
  spec.transfer_blocks = true;
  bench_gen::RestartPair pair = bench_gen::make_restart_pair(spec);
  formats::remesh_control::Control c;
  c.target_path = "fem3.rst";
  c.input_kind = 1;
  c.symmetry_yz = 1;
  c.symmetry_zx = 1;
  int status = -1;
  for (auto _ : state) {
    state.PauseTiming();
    rf::write_workpiece(dir / "fem3.rs2", pair.workpiece, rf::Profile::transfer);
    formats::remesh_control::write(dir / "dorvax3.dat", c);
    state.ResumeTiming();
    status =
        remesh_steps::run_step_frame(remesh_steps::Program::ulmeta3, ulmeta3::assign_symmetry_conditions, {dir, dir})
            .status;
  }
  if (status != 0 && status != 5) state.SkipWithError("the step did not succeed");
  state.counters["elements"] = pair.workpiece.header.element_count;
  state.counters["nodes"] = pair.workpiece.header.node_count;
  fs::remove_all(dir);
}
BENCHMARK(boundary_step)->Args({2, 0})->Args({2, 1})->Unit(benchmark::kMillisecond);

}  // namespace

// Freed memory stays with the process, so every iteration reuses warm pages as a long-running
// program would; without this, glibc returns each large block to the system and the next
// iteration pays the page faults again (costly on a virtual machine). Pass --cold to see that.
int main(int argc, char** argv) {
  bool cold = false;
  for (int k = 1; k < argc; ++k)
    if (std::string_view(argv[k]) == "--cold") {
      cold = true;
      for (int j = k; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  if (!cold) {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
