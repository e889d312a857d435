// The calculation module stand-in on the n = 45 sample (91k elements, 97k nodes): one saved step
// computed and written with all its files (step file, neutral file, restart pair, process records),
// and the step file and the neutral file alone for their write speeds. One core, files in a
// temporary folder on the same disk.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "family_output.hpp"
#include "formats/neutral_result_file.hpp"
#include "run_inputs.hpp"
#include "sample_cases.hpp"

namespace {

namespace fs = std::filesystem;

// Builds the sample case once. It writes the case, reads its inputs, and derives the timeline, the
// geometry and the histories that every benchmark hands to compute_step.
struct Setup {
  tamrek3::RunInputs in;
  std::vector<tamrek3::TimeStep> timeline;
  tamrek3::Geometry g;
  tamrek3::Histories h;
  Setup() {
    const fs::path dir = fs::temp_directory_path() / "kalven_bench_tamrek3";
    // Clears the folder first, so it holds only the files this run writes.
    fs::remove_all(dir);
    tamrek3_testing::SampleSpec spec;
    spec.divisions = 45;
    spec.layers = 22;
    spec.save_interval = 1;
    const fs::path data = tamrek3_testing::write_sample_case(dir, "case", spec);
    tamrek3::FamilyNames names;
    tamrek3::family_names(data.string(), names);
    // A nonzero code means the inputs could not be read, and the throw stops the program before
    // anything is timed.
    if (tamrek3::read_case_inputs(names, in).code) throw std::runtime_error("inputs");
    timeline = tamrek3::build_timeline(in.data);
    // The geometry needs the timeline, and the histories need both, so these three calls must stay
    // in this order.
    g = tamrek3::make_geometry(in, timeline);
    h = tamrek3::make_histories(g, timeline);
  }
};

// This is a function-local static, so the first benchmark to run builds it before its timed loop
// and the others reuse it.
Setup& setup() {
  static Setup s;
  return s;
}

void BM_SavedStepWithAllFiles(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  formats::result_step_file::Content c;
  // This is the step computed and written, starting at 20.
  int n = 20;
  tamrek3::WeldRows rows;
  for (auto _ : state) {
    tamrek3::compute_step(s.g, s.timeline, s.h, n, f);
    tamrek3::step_content(s.in, s.g, f, c);
    if (!tamrek3::write_saved_step(s.in, s.g, {}, f, c, rows).ok) state.SkipWithError("write failed");
    // Cycles through eight steps: 20, 21, ... 27, then back to 20.
    n = n < 27 ? n + 1 : 20;
  }
  // This is the mesh size in the report.
  state.counters["elements"] = s.g.elements;
}
BENCHMARK(BM_SavedStepWithAllFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StepFileWrite(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  formats::result_step_file::Content c;
  // The step is computed once, outside the loop, so only the file write is timed.
  tamrek3::compute_step(s.g, s.timeline, s.h, 20, f);
  tamrek3::step_content(s.in, s.g, f, c);
  const fs::path p = s.in.names.step(20);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    if (!formats::result_step_file::write(p, c)) state.SkipWithError("write failed");
    // The file's size is summed after each write, and SetBytesProcessed turns the total into a
    // write rate.
    bytes += static_cast<std::int64_t>(fs::file_size(p));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StepFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NeutralFileWrite(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  tamrek3::compute_step(s.g, s.timeline, s.h, 20, f);
  formats::neutral_result_file::Content c;
  tamrek3::neutral_content(s.in, s.g, f, c);
  const fs::path p = s.in.names.neutral(20);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    if (!formats::neutral_result_file::write(p, c)) state.SkipWithError("write failed");
    bytes += static_cast<std::int64_t>(fs::file_size(p));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_NeutralFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text alone, into a string kept from the last call: the writer's own speed without the disk.
void BM_NeutralFileEncode(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  tamrek3::compute_step(s.g, s.timeline, s.h, 20, f);
  formats::neutral_result_file::Content c;
  tamrek3::neutral_content(s.in, s.g, f, c);
  std::string text;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // Encodes into the same string on every call, with no file involved.
    if (!formats::neutral_result_file::encode(c, text)) state.SkipWithError("encode failed");
    // Counts the encoded text's length as the bytes processed.
    bytes += static_cast<std::int64_t>(text.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_NeutralFileEncode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComputeStep(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  formats::result_step_file::Content c;
  for (auto _ : state) {
    tamrek3::compute_step(s.g, s.timeline, s.h, 20, f);
    tamrek3::step_content(s.in, s.g, f, c);
    // Keeps the computed content observable, so the work is not optimised away.
    benchmark::DoNotOptimize(c.coordinates.data());
  }
}
BENCHMARK(BM_ComputeStep)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestartPairWrite(benchmark::State& state) {
  Setup& s = setup();
  tamrek3::StepFields f;
  tamrek3::compute_step(s.g, s.timeline, s.h, 20, f);
  formats::restart_file::Workpiece w;
  formats::restart_file::ToolSet t;
  tamrek3::restart_content(s.in, s.g, f, w, t);
  std::int64_t bytes = 0;
  for (auto _ : state) {
    // Each iteration writes both files of the pair for step 20, with the workpiece in the rewriter
    // profile.
    if (!formats::restart_file::write_workpiece(s.in.names.restart(20), w, formats::restart_file::Profile::rewriter) ||
        !formats::restart_file::write_tools(s.in.names.tool_restart(20), t))
      state.SkipWithError("write failed");
    bytes += static_cast<std::int64_t>(fs::file_size(s.in.names.restart(20)));
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RestartPairWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
