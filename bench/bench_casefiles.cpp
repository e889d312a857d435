// The case files: the model file written, read and updated at the largest cube its five-column
// fields allow (45^3 elements, about 97k nodes, 23 MB), and the initial result file of a million
// elements (474 MB) streamed into the page cache with the fsync timed apart. Run on one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "casefiles/casefiles.hpp"
#include "formats/initial_result_file.hpp"
#include "formats/model_file.hpp"
#include "synthetic_model.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;

// Benchmarks encoding, full writing, reading and in-place updating of the model file for one
// shared synthetic model, and the streamed write of the initial result file with its commit timed
// separately. All files go into one temporary folder that is made on first use and removed by main
// after every run. The model and its written file are built lazily in function-local statics, so
// the first benchmark that needs them pays for them before its timed loop and later benchmarks
// reuse them. The read benchmark also checks that reading and rewriting the model file reproduces
// its bytes.
fs::path work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_casefiles";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

// Built once on first call and returned by non-const reference, so every benchmark sees the same
// 45-cube with four objects, two tools and shuffled numbering.
bench_gen::SyntheticModel& model_45() {
  static bench_gen::SyntheticModel m = [] {
    bench_gen::ModelSpec s;
    s.n = 45;
    s.objects = 4;
    s.tools = 2;
    s.plate_divisions = 20;
    s.numbering = bench_gen::Numbering::shuffle;
    return bench_gen::make_model(s);
  }();
  return m;
}

// Only time step, save interval and tool count are set; every other field keeps what default
// construction gives it.
casefiles::ModelCaseValues values_of(const bench_gen::SyntheticModel& m) {
  casefiles::ModelCaseValues v;
  v.time_step = 0.001f;
  v.save_interval = 10;
  v.tool_count = m.tool_count;
  return v;
}

// The file is written on the first call only; later calls return the path without writing again.
const fs::path& model_path() {
  static const fs::path p = [] {
    fs::path path = work_folder() / "case45.dat";
    bench_gen::SyntheticModel& m = model_45();
    casefiles::write_model_file(path.string(), m.mesh, m.objects, m.node_connections, values_of(m));
    return path;
  }();
  return p;
}

// Records into one buffer, no file.
void BM_ModelFileEncode(benchmark::State& state) {
  bench_gen::SyntheticModel& m = model_45();
  formats::ModelFileContent c;
  {
    // The content as the writer builds it, through a read of the written file.
    formats::ModelFileReadInfo info;
    // The braces limit the read info to this block; only the content c is kept for the timed loop.
    formats::model_file::read(model_path(), c, info);
  }
  std::string out;
  for (auto _ : state) {
    formats::model_file::encode(c, {}, out);
    benchmark::DoNotOptimize(out.data());
  }
  // The byte count uses the size of the last encode for every iteration, since the same content
  // gives the same text.
  state.SetBytesProcessed(std::int64_t(out.size()) * state.iterations());
  state.counters["nodes"] = m.mesh.node_count;
}
BENCHMARK(BM_ModelFileEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The whole write: checks, formatting, temporary file, fsync, rename.
void BM_ModelFileWrite(benchmark::State& state) {
  bench_gen::SyntheticModel& m = model_45();
  // A separate file, so the timed writes never replace case45.dat, which the read, encode and
  // update benchmarks use.
  const fs::path p = work_folder() / "write45.dat";
  for (auto _ : state) {
    formats::Outcome o = casefiles::write_model_file(p.string(), m.mesh, m.objects, m.node_connections, values_of(m));
    if (!o) state.SkipWithError(o.detail.c_str());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(p)) * state.iterations());
}
BENCHMARK(BM_ModelFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ModelFileRead(benchmark::State& state) {
  const fs::path& p = model_path();
  // These targets are reused across iterations and then handed to the rewrite below.
  core::ModelMesh mesh;
  core::ObjectTable objects;
  core::OneBased<std::int32_t, 1> connections;
  casefiles::ModelCaseValues values;
  for (auto _ : state) {
    casefiles::ModelFileRead r = casefiles::read_model_file(p.string(), mesh, objects, connections, values);
    if (r.failure_code != 0) state.SkipWithError(r.outcome.detail.c_str());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(p)) * state.iterations());
  // The model read back writes the same bytes again.
  std::string first, second;
  // The limit is 1 GiB (1 << 30), far above the model file's size.
  sysio::read_file(p, first, std::int64_t{1} << 30);
  casefiles::read_model_file(p.string(), mesh, objects, connections, values);
  casefiles::write_model_file(p.string(), mesh, objects, connections, values);
  sysio::read_file(p, second, std::int64_t{1} << 30);
  // The counter is 1 when the rewritten bytes equal the first read and 0 otherwise.
  state.counters["round_trip_identical"] = first == second ? 1 : 0;
}
BENCHMARK(BM_ModelFileRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_ModelFileUpdate(benchmark::State& state) {
  const fs::path data = work_folder() / "case45.i3d";
  // Called only for its side effect: the model file exists before the update runs.
  model_path();
  bench_gen::SyntheticModel& m = model_45();
  // One-entry arrays of 100 and 200; the two weld programs both hold 1.
  core::OneBased<float, 1> squeeze = core::OneBased<float, 1>::filled({1}, 100.0f);
  core::OneBased<float, 1> weld = core::OneBased<float, 1>::filled({1}, 200.0f);
  core::OneBased<std::int32_t, 1> welds = core::OneBased<std::int32_t, 1>::filled({2}, 1);
  casefiles::ModelUpdateValues v;
  v.save_interval = 5;
  v.weld_count = 2;
  v.weld_programs = &welds;
  v.node_connections = &m.node_connections;
  v.time_step = 0.001f;
  // The squeeze, hold, off and idle times all point to the same one-entry array.
  v.squeeze_times = v.hold_times = v.off_times = v.idle_times = &squeeze;
  v.weld_times = &weld;
  std::int32_t steps = 0, second = 0;
  for (auto _ : state) {
    formats::Outcome o = casefiles::update_model_file(data.string(), v, steps, second);
    if (!o) state.SkipWithError(o.detail.c_str());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(model_path())) * state.iterations());
}
BENCHMARK(BM_ModelFileUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The initial result file of a million elements: the writes (into the page cache) are the timed
// part; the fsync and rename of the commit are reported as their own counter.
void BM_InitialResultFile(benchmark::State& state) {
  // Static, so the million-element cube is generated once and outlives the spans that c holds into
  // it.
  static const bench_gen::SyntheticMesh mesh = bench_gen::make_cube(100, 4, false, bench_gen::Numbering::shuffle);
  formats::initial_result_file::Content c;
  c.node_count = mesh.node_count;
  c.element_count = mesh.element_count;
  c.coordinates = {mesh.coordinates.data(), mesh.coordinates.size()};
  c.connectivity = {mesh.connectivity.data(), mesh.connectivity.size()};
  c.element_objects = {mesh.object_ids.data(), mesh.object_ids.size()};
  const fs::path p = work_folder() / "cube100_initial.r3d";
  double commit_seconds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    sysio::AtomicFile f;
    sysio::AtomicFile::create(p, f);
    formats::Outcome o = formats::initial_result_file::stream(c, f);
    // Creation and streaming end here; anything after t1 counts as commit time.
    auto t1 = std::chrono::steady_clock::now();
    if (!o) state.SkipWithError(o.detail.c_str());
    f.commit();
    auto t2 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    commit_seconds += std::chrono::duration<double>(t2 - t1).count();
  }
  // Each record is 8 bytes, so bytes are 8 times the record count for these node and element
  // counts.
  state.SetBytesProcessed(std::int64_t(8 * formats::initial_result_file::record_count(c.node_count, c.element_count)) *
                          state.iterations());
  // Mean commit time per iteration in milliseconds.
  state.counters["fsync_ms"] = 1000.0 * commit_seconds / double(state.iterations());
  fs::remove(p);
}
// Manual time reports only t0 to t1, and five fixed iterations keep the total of 474 MB writes
// bounded.
BENCHMARK(BM_InitialResultFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing, and the exit code stays 0.
  fs::remove_all(work_folder(), ec);
  return 0;
}
