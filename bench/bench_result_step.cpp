// Result steps: a welding step of a cube of 12k, 100k and 1M elements written by the step module's
// encoder, then read and decoded warm (every block the step reader takes, reals to single precision);
// the neutral file of a 91k-element step read and written; and the program's whole load of both into the loaded
// step (decode, derived values, object numbering, boundary faces). Run on one core. The step files stay in the
// temporary folder with a list of their blocks, for bench/anchors/result_step_anchor.py (numpy's
// fromfile of the same file with the same slices converted to float32, and VTK reading the same step
// as an unstructured-grid file with its surface filter).
//
// Two more modes for that anchor, each a process of its own:
//   bench_result_step --write-step n         writes the step of cube n and its list of blocks, prints the path
//   bench_result_step --first-open path [k]  opens the step at path as the program does, once into fresh
//                                            memory and then k more times (default 3) into the arrays of the
//                                            step on show; prints one JSON line: the time of each load (ms),
//                                            the peak resident size before, after the first and after all (KiB)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "formats/neutral_result_file.hpp"
#include "formats/result_step_file.hpp"
#include "results/result_step_read.hpp"
#include "synthetic_mesh.hpp"

namespace {

namespace fs = std::filesystem;
namespace rsf = formats::result_step_file;
namespace nrf = formats::neutral_result_file;
using core::StepBlock;

fs::path work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_result_step";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

rsf::Content welding_step(int n) {
  const bench_gen::SyntheticMesh m = bench_gen::make_cube(n, 3);
  const std::size_t N = std::size_t(m.node_count), E = std::size_t(m.element_count);
  rsf::Content c;
  auto& f = c.header.ints;
  f[2] = 12;
  f[4] = 1;
  f[7] = 1;
  f[37] = 1;
  f[42] = f[43] = f[53] = f[54] = 1;
  c.coordinates.assign(m.coordinates.data(), m.coordinates.data() + 3 * N);
  c.connectivity.assign(m.connectivity.data(), m.connectivity.data() + 8 * E);
  c.element_objects.assign(m.object_ids.data(), m.object_ids.data() + E);
  auto field = [&](std::size_t count, float scale) {
    std::vector<float> v(count);
    for (std::size_t k = 0; k < count; ++k) v[k] = scale * std::sin(0.001f * float(k));
    return v;
  };
  c.velocity = field(3 * N, 10.0f);
  c.force = field(3 * N, 100.0f);
  c.relative_density = field(N, 1.0f);
  c.strain_rate = field(8 * N, 5.0f);
  c.strain = field(7 * N, 0.1f);
  c.stress = field(8 * N, 400.0f);
  c.peak_temperature = field(N, 1500.0f);
  c.temperature = field(N, 1200.0f);
  c.current_density = field(N, 300.0f);
  c.node_groups.assign(5 * N, 0);
  for (std::size_t k = 0; k < N; k += 20) c.node_groups[5 * k] = std::int32_t(k + 1);
  c.contact_count = std::int32_t((N + 19) / 20);
  c.node_pairs.assign(2 * N, 1);
  c.node_integers.assign(N, 0);
  c.node_positions.resize(N);
  for (std::size_t k = 0; k < N; ++k) c.node_positions[k] = std::int32_t(k + 1);
  c.object_head = field(66, 1000.0f);
  c.melting_temperatures = {1450.0f, 1480.0f, 1500.0f};
  for (int t = 0; t < 2; ++t) {
    rsf::Tool tl;
    const int side = 20;
    tl.point_count = side * side;
    tl.facet_count = 2 * (side - 1) * (side - 1);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) tl.points.insert(tl.points.end(), {float(i), float(j), float(t * n)});
    for (int j = 0; j + 1 < side; ++j)
      for (int i = 0; i + 1 < side; ++i) {
        const int a = j * side + i + 1;
        tl.facets.insert(tl.facets.end(), {a, a + 1, a + side + 1, a, a + side + 1, a + side});
      }
    c.tools.push_back(tl);
  }
  c.room_temperature = 20.0f;
  c.extension.values[0] = 1;
  c.metallurgy = field(10 * N, 1.0f);
  rsf::set_counts(c);
  return c;
}

// The neutral files are read and written at 45^3 elements, the largest cube whose node numbers fit
// their five columns.

const char* block_name(StepBlock b) {
  static const std::pair<StepBlock, const char*> names[] = {
      {StepBlock::node_coordinates, "coordinates"},
      {StepBlock::connectivity, "connectivity"},
      {StepBlock::element_objects, "objects"},
      {StepBlock::velocity, "velocity"},
      {StepBlock::force, "force"},
      {StepBlock::relative_density, "relative_density"},
      {StepBlock::strain_rate, "strain_rate"},
      {StepBlock::strain, "strain"},
      {StepBlock::stress, "stress"},
      {StepBlock::peak_temperature, "peak_temperature"},
      {StepBlock::temperature, "temperature"},
      {StepBlock::current_density, "current_density"},
      {StepBlock::node_groups, "node_groups"},
      {StepBlock::node_pairs, "node_pairs"},
      {StepBlock::node_values, "node_values"},
      {StepBlock::node_positions, "node_positions"},
      {StepBlock::object_values, "object_values"},
      {StepBlock::tool_surfaces, "tool_surfaces"},
      {StepBlock::metallurgy, "metallurgy"},
  };
  for (const auto& [block, name] : names)
    if (block == b) return name;
  return "other";
}

// The step of cube n written once, with the list of the blocks the reader takes beside it.
const fs::path& step_file(int n) {
  static std::map<int, fs::path> files;
  auto it = files.find(n);
  if (it != files.end()) return it->second;
  const fs::path path = work_folder() / ("step_" + std::to_string(n) + ".r3d");
  const rsf::Content c = welding_step(n);
  if (!rsf::write(path, c).ok()) std::abort();
  const core::ResultStepLayout l = rsf::layout_of(c);
  std::ofstream list(path.string() + ".blocks");
  // start, records, kind (r real, i integer) and name of every block the reader decodes
  for (StepBlock b :
       {StepBlock::node_coordinates, StepBlock::connectivity, StepBlock::element_objects, StepBlock::velocity,
        StepBlock::force, StepBlock::relative_density, StepBlock::strain_rate, StepBlock::strain, StepBlock::stress,
        StepBlock::peak_temperature, StepBlock::temperature, StepBlock::current_density, StepBlock::node_groups,
        StepBlock::node_pairs, StepBlock::node_values, StepBlock::node_positions, StepBlock::object_values,
        StepBlock::tool_surfaces, StepBlock::metallurgy}) {
    const bool integer = b == StepBlock::connectivity || b == StepBlock::element_objects ||
                         b == StepBlock::node_groups || b == StepBlock::node_pairs || b == StepBlock::node_values ||
                         b == StepBlock::node_positions;
    list << l.start_of(b) << ' ' << l.size_of(b) << ' ' << (integer ? 'i' : 'r') << ' ' << block_name(b) << '\n';
  }
  return files.emplace(n, path).first->second;
}

// Step after step of one mesh into the arrays of the step before (as the animation reads them).
void BM_StepRead(benchmark::State& state) {
  const int n = int(state.range(0));
  const fs::path& path = step_file(n);
  rsf::Content c, scratch;
  rsf::read(path, c, scratch);  // the step before
  rsf::read(path, c, scratch);
  for (auto _ : state) {
    if (!rsf::read(path, c, scratch).ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(c.stress.data());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
  state.counters["elements"] = double(c.header.element_count());
}
BENCHMARK(BM_StepRead)->Arg(23)->Arg(46)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// A first read: every array newly made.
void BM_StepReadFresh(benchmark::State& state) {
  const fs::path& path = step_file(int(state.range(0)));
  for (auto _ : state) {
    rsf::Content c;
    if (!rsf::read(path, c).ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(c.stress.data());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_StepReadFresh)->Arg(46)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_StepEncode(benchmark::State& state) {
  const rsf::Content c = welding_step(int(state.range(0)));
  std::vector<std::byte> out;
  for (auto _ : state) {
    rsf::encode(c, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(out.size()) * state.iterations());
}
BENCHMARK(BM_StepEncode)->Arg(46)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The whole write: checks, streaming through the temporary file, fsync, rename.
void BM_StepWrite(benchmark::State& state) {
  const rsf::Content c = welding_step(int(state.range(0)));
  const fs::path path = work_folder() / "written.r3d";
  for (auto _ : state) {
    if (!rsf::write(path, c).ok()) state.SkipWithError("write failed");
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_StepWrite)->Arg(46)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

nrf::Content neutral_step(int n) {
  const rsf::Content s = welding_step(n);
  nrf::Content c;
  const std::size_t N = s.coordinates.size() / 3, E = s.element_objects.size();
  c.title = "bench";
  c.node_count = std::int32_t(N);
  c.element_count = std::int32_t(E);
  c.coordinates = s.coordinates;
  c.velocity = s.velocity;
  c.force = s.force;
  c.element_objects = s.element_objects;
  c.connectivity = s.connectivity;
  c.element_code.assign(E, 1);
  c.current_density.assign(s.current_density.begin(), s.current_density.begin() + std::ptrdiff_t(E));
  c.relative_density.assign(E, 1.0f);
  c.element_extra.assign(E, 0.0f);
  c.strain_rate.assign(s.strain_rate.begin(), s.strain_rate.begin() + std::ptrdiff_t(8 * E));
  c.strain.assign(s.strain.begin(), s.strain.begin() + std::ptrdiff_t(7 * E));
  c.stress.assign(s.stress.begin(), s.stress.begin() + std::ptrdiff_t(8 * E));
  c.peak_temperature = s.peak_temperature;
  c.temperature = s.temperature;
  c.node_extra.assign(2 * N, 0.0f);
  for (const rsf::Tool& t : s.tools) {
    nrf::Tool tl;
    tl.facet_count = t.facet_count;
    tl.point_count = t.point_count;
    tl.points = t.points;
    tl.facets = t.facets;
    c.tools.push_back(tl);
  }
  return c;
}

void BM_NeutralRead(benchmark::State& state) {
  const fs::path path = work_folder() / "step_45.neu";
  if (!fs::exists(path) && !nrf::write(path, neutral_step(45)).ok()) std::abort();
  nrf::Content c, scratch;
  nrf::read(path, c, scratch);  // the step before
  nrf::read(path, c, scratch);
  for (auto _ : state) {
    if (!nrf::read(path, c, scratch).ok()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(c.stress.data());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_NeutralRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The whole load of the program's step reader: read and decode, the damage factor from the doubles,
// the components by node, the temperature floor, the object numbering and the boundary faces object by
// object, into a new step each time (the opening replaces the loaded step whole).
void BM_StepLoad(benchmark::State& state) {
  const fs::path& path = step_file(int(state.range(0)));
  core::ResultStepFields step;
  results::StepReadBuffers buffers;
  // A load before: the step's arrays then have their room (as when a user opens step after step).
  for (int warm = 0; warm < 1; ++warm)
    if (!results::load_result_step_file(path.string(), step, 5000, nullptr, &buffers).ok()) std::abort();
  for (auto _ : state) {
    if (!results::load_result_step_file(path.string(), step, 5000, nullptr, &buffers).ok())
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(step.boundary_faces.data());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
  state.counters["elements"] = double(step.element_count);
  state.counters["faces"] = double(step.boundary_face_count);
}
BENCHMARK(BM_StepLoad)->Arg(23)->Arg(46)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_StepLoad)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The neutral file of 91k elements into the step, the same way.
void BM_NeutralLoad(benchmark::State& state) {
  const fs::path path = work_folder() / "step_45.neu";
  if (!fs::exists(path) && !nrf::write(path, neutral_step(45)).ok()) std::abort();
  core::ResultStepFields step;
  results::StepReadBuffers buffers;
  // Three loads before: the step, the file content and its scratch hand their arrays round, a set each
  // load, so only after three has each of the three sets its room.
  for (int warm = 0; warm < 3; ++warm)
    if (!results::load_neutral_result_file(path.string(), step, nullptr, &buffers).ok()) std::abort();
  for (auto _ : state) {
    if (!results::load_neutral_result_file(path.string(), step, nullptr, &buffers).ok())
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(step.boundary_faces.data());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(path)) * state.iterations());
}
BENCHMARK(BM_NeutralLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_NeutralEncode(benchmark::State& state) {
  const nrf::Content c = neutral_step(45);
  std::string out;
  for (auto _ : state) {
    nrf::encode(c, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(out.size()) * state.iterations());
}
BENCHMARK(BM_NeutralEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The process's peak resident size (VmHWM: unlike the rusage figure it starts afresh with the program,
// not with the resident size of the process that started it).
long peak_resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

int first_open(const char* path, int reopens) {
  // The program's own state: the loaded step and the buffers it keeps between opens.
  core::ResultStepFields step;
  results::StepReadBuffers buffers;
  const long before = peak_resident_kib();
  long after_first = 0;
  std::string times;
  for (int k = 0; k <= reopens; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    if (!results::load_result_step_file(path, step, 5000, nullptr, &buffers).ok()) {
      std::fprintf(stderr, "cannot load %s\n", path);
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (k == 0) after_first = peak_resident_kib();
    times += (k ? ", " : "") + std::to_string(ms);
  }
  std::printf(
      "{\"load_ms\": [%s], \"peak_kib_before\": %ld, \"peak_kib_first\": %ld, \"peak_kib_all\": %ld, "
      "\"elements\": %d, \"faces\": %d}\n",
      times.c_str(), before, after_first, peak_resident_kib(), step.element_count, step.boundary_face_count);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--write-step") == 0) {
    std::printf("%s\n", step_file(std::atoi(argv[2])).c_str());
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--first-open") == 0)
    return first_open(argv[2], argc >= 4 ? std::atoi(argv[3]) : 3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
