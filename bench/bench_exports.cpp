// The exports: the GiD post-processing pair of a loaded step of the block n = 45 (97,336 nodes, 91,125
// hexahedra, two tools; about 78 MB of text), formatted whole into two new strings, built from the
// loaded step, and written by the command's routine (the result file piece by piece as it is formatted); and the process-curve CSV of 10,000 steps with the electrical group,
// two tools and two welds of three objects and two interfaces (35 columns), formatted and written.
// Run on one core; the files go to the temporary folder (page cache). The pair stays there for
// bench/anchors/exports_anchor.py (numpy.savetxt and meshio's ASCII writers on the same values).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/result_step.hpp"
#include "curves/gid_export.hpp"
#include "formats/gid_post.hpp"
#include "formats/process_csv.hpp"
#include "formats/result_step_file.hpp"
#include "kit/kit.hpp"
#include "result_step_gen.hpp"
#include "results/result_step_read.hpp"

namespace {

namespace fs = std::filesystem;
namespace gp = formats::gid_post;
namespace pc = formats::process_csv;

fs::path work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_exports";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

std::string step_path() { return (work_folder() / "block_fem12.r3d").string(); }

// The block's step written as a step file and loaded as the program loads it.
const core::ResultStepFields& loaded_step() {
  static const core::ResultStepFields step = [] {
    bench_gen::StepSpec spec;
    spec.nx = spec.ny = spec.nz = 45;
    spec.objects = 3;
    spec.tools = 2;
    if (!formats::result_step_file::write(step_path(), bench_gen::make_result_step(spec)).ok()) std::abort();
    core::ResultStepFields s;
    if (!results::load_result_step_file(step_path(), s, 1 << 30).ok()) std::abort();
    return s;
  }();
  return step;
}

void BM_GidEncode(benchmark::State& state) {
  const gp::GidContent c = curves::gid_content_of(loaded_step(), step_path());
  std::string mesh, results;
  for (auto _ : state) {
    if (!gp::encode_mesh(c, mesh).ok() || !gp::encode_results(c, results).ok()) state.SkipWithError("encode");
    benchmark::DoNotOptimize(mesh.data());
    benchmark::DoNotOptimize(results.data());
  }
  state.SetBytesProcessed(std::int64_t(mesh.size() + results.size()) * state.iterations());
  state.counters["nodes"] = c.node_count;
  state.counters["MB"] = double(mesh.size() + results.size()) / 1e6;
}
BENCHMARK(BM_GidEncode)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The pair's content from the loaded step (the arrays copied node by node).
void BM_GidContent(benchmark::State& state) {
  const core::ResultStepFields& s = loaded_step();
  for (auto _ : state) {
    gp::GidContent c = curves::gid_content_of(s, step_path());
    benchmark::DoNotOptimize(c.stress.data());
  }
}
BENCHMARK(BM_GidContent)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The whole command: content, both texts and both files beside the step.
void BM_GidExport(benchmark::State& state) {
  const core::ResultStepFields& s = loaded_step();
  kit::start_headless();
  for (auto _ : state) curves::export_gid_results(s, step_path());
  kit::stop();
  const std::int64_t bytes = std::int64_t(fs::file_size(work_folder() / "block_fem12.post.msh") +
                                          fs::file_size(work_folder() / "block_fem12.post.res"));
  state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_GidExport)->Unit(benchmark::kMillisecond)->MinTime(2.0);

pc::ProcessCsvContent csv_table() {
  pc::ProcessCsvContent c;
  c.layout = {1, 2, 2, 3, 2};
  c.rows = 10000;
  const std::size_t n = std::size_t(c.rows) * std::size_t(pc::column_count(c.layout));
  c.values.resize(n);
  for (std::size_t k = 0; k < n; ++k) c.values[k] = 250.0f * std::sin(0.001f * float(k));
  for (int r = 1; r <= 2000; ++r) c.strength_test.push_back({r, 0.5f * float(r), 0.001f * float(r), 1.5f});
  return c;
}

void BM_ProcessCsvEncode(benchmark::State& state) {
  const pc::ProcessCsvContent c = csv_table();
  std::string text;
  for (auto _ : state) {
    if (!pc::encode(c, text).ok()) state.SkipWithError("encode");
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
  state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(BM_ProcessCsvEncode)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ProcessCsvWrite(benchmark::State& state) {
  const pc::ProcessCsvContent c = csv_table();
  const fs::path path = work_folder() / "curves.csv";
  for (auto _ : state)
    if (!pc::write(path, c).ok()) state.SkipWithError("write");
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_ProcessCsvWrite)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
