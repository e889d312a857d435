// The run preparation and the batch run's check pass: the result family's probes over a folder of 40,000 family files,
// over a folder of 40,000 files of another case and over an empty folder; the two input files of the calculation module
// from the model file of a 45^3 cube (about 97k nodes); a large data file (9 tools, 99 objects, 50-row material tables,
// two tabulated files, 200 welds) read and rewritten. Run on one core, warm (every file read once before timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "casefiles/casefiles.hpp"
#include "formats/batch_file.hpp"
#include "formats/run_data_file.hpp"
#include "formats/solver_input.hpp"
#include "runs/batch_runs.hpp"
#include "runs/calculation_input.hpp"
#include "runs/data_file_preparation.hpp"
#include "runs/family_orders.hpp"
#include "runs/simulation_start.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "synthetic_model.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/case_paths.hpp"

namespace {

namespace fs = std::filesystem;

fs::path work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_runs";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return p;
}

// A folder holding `files` members of the family of `stem`: step and neutral files from 0, then
// restart pairs from 1.
fs::path family_folder(const std::string& name, const std::string& stem, int files) {
  const fs::path d = work_folder() / name;
  if (fs::exists(d)) return d;
  fs::create_directories(d);
  const sysio::ResultFileFamily f{(d / stem).string()};
  int made = 0;
  for (int n = 0; made < files; ++n)
    for (sysio::Member kind :
         {sysio::Member::step, sysio::Member::neutral, sysio::Member::fem_restart, sysio::Member::tool_restart}) {
      if (n == 0 && kind >= sysio::Member::fem_restart) continue;
      std::ofstream(sysio::member_name(f, kind, n));
      ++made;
    }
  return d;
}

// Both probes of a run: the new-run test and the later-steps test from step 20.
void probe_both(benchmark::State& state, const fs::path& folder) {
  const sysio::ResultFileFamily f{(folder / "case").string()};
  const auto order = runs::new_run_test_order();
  const sysio::MemberRound later = runs::later_steps_test_order(20);
  for (auto _ : state) {
    const sysio::FamilyFolder ff = sysio::list_family_folder(f);
    benchmark::DoNotOptimize(sysio::probe_family(ff, order));
    benchmark::DoNotOptimize(sysio::probe_family(ff, later));
  }
  state.counters["entries"] = double(sysio::NameSet(folder).size());
}

void BM_ProbesFamilyFolder(benchmark::State& state) { probe_both(state, family_folder("family", "case", 40000)); }
BENCHMARK(BM_ProbesFamilyFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// No member of this case: every one of the 40,017 names is looked up.
void BM_ProbesOtherCaseFolder(benchmark::State& state) { probe_both(state, family_folder("other", "other", 40000)); }
BENCHMARK(BM_ProbesOtherCaseFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_ProbesEmptyFolder(benchmark::State& state) {
  const fs::path d = work_folder() / "empty";
  fs::create_directories(d);
  probe_both(state, d);
}
BENCHMARK(BM_ProbesEmptyFolder)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);

// The newest saved step of a continued run, searched over the 40,000-file folder.
void BM_NewestSavedStep(benchmark::State& state) {
  const fs::path d = family_folder("family", "case", 40000);
  for (auto _ : state) benchmark::DoNotOptimize(runs::newest_saved_step((d / "case.i3d").string()));
}
BENCHMARK(BM_NewestSavedStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// --- Solver input at n = 45 -----------------------------------------------------------------------

const std::string& case_45() {
  static const std::string data_file = [] {
    bench_gen::ModelSpec s;
    s.n = 45;
    s.objects = 4;
    s.tools = 2;
    s.plate_divisions = 20;
    s.numbering = bench_gen::Numbering::shuffle;
    bench_gen::SyntheticModel m = bench_gen::make_model(s);
    casefiles::ModelCaseValues v;
    v.time_step = 0.001f;
    v.save_interval = 10;
    v.tool_count = m.tool_count;
    const fs::path d = work_folder() / "solver";
    fs::create_directories(d);
    casefiles::write_model_file((d / "case45.dat").string(), m.mesh, m.objects, m.node_connections, v);
    return (d / "case45.i3d").string();
  }();
  return data_file;
}

// Read the model file and make both files in memory (the check before any deletion).
void BM_SolverInputCheck(benchmark::State& state) {
  const std::string& data_file = case_45();
  runs::CalculationInput in;
  for (auto _ : state)
    if (runs::check_calculation_input(data_file, 1, in) != runs::CalculationInputStatus::ok)
      state.SkipWithError(in.detail.c_str());
  state.SetBytesProcessed(std::int64_t(fs::file_size(sysio::model_file(data_file))) * state.iterations());
  state.counters["nodes"] = in.model.node_count;
  state.counters["out_MB"] = double(in.mesh_bytes.size() + in.tool_bytes.size()) / 1e6;
}
BENCHMARK(BM_SolverInputCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The model file parse alone (MB/s of the model file).
void BM_SolverInputParse(benchmark::State& state) {
  const std::string model = sysio::model_file(case_45());
  std::string text;
  sysio::read_file(model, text, std::int64_t{1} << 30);
  formats::ModelFileContent c;
  formats::ModelFileReadInfo info;
  for (auto _ : state) formats::model_file::parse(text, c, info, formats::ModelFileReadMode::solver_input);
  state.SetBytesProcessed(std::int64_t(text.size()) * state.iterations());
}
BENCHMARK(BM_SolverInputParse)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Both files formatted into memory (MB/s of the output).
void BM_SolverInputEncode(benchmark::State& state) {
  runs::CalculationInput in;
  runs::check_calculation_input(case_45(), 1, in);
  std::string mesh, tools;
  for (auto _ : state) {
    formats::solver_input::encode_mesh(in.model, mesh);
    formats::solver_input::encode_tools(in.model, tools);
  }
  state.SetBytesProcessed(std::int64_t(mesh.size() + tools.size()) * state.iterations());
}
BENCHMARK(BM_SolverInputEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The whole step: check, then both files written in place.
void BM_SolverInputCheckAndWrite(benchmark::State& state) {
  const std::string& data_file = case_45();
  int tools = 0;
  for (auto _ : state)
    if (runs::write_calculation_input_files(data_file, tools, 1) != runs::CalculationInputStatus::ok)
      state.SkipWithError("not written");
}
BENCHMARK(BM_SolverInputCheckAndWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- A large data file ----------------------------------------------------------------------------

formats::run_data_file::Content large_content() {
  using namespace formats::run_data_file;
  Content c;
  const int W = 99, U = 9, M = 20, welds = 200, programs = 10;
  c.revision = 4.0f;
  c.simulation_type = 1;
  c.first = {0, 12, 0, 1, 1};
  c.second = {1, 1, 1};
  c.third = {1, 1, W, U, 4, 5, 4, M, 50};
  c.nine = {2, 3, 50, 1, 0, 3, 1, 0, 0};
  c.line8_real = 1e6;
  c.four = {10.0, 137500.0, 293.0, 293.0};
  c.fourth = {1, 2, 0, 0, 1, 2, 1};
  c.weld_line = {1, welds, 1, programs, 3, 4};
  c.step_control = {0.001, 0.001, 0.001, 0.01, 0.01};
  c.pairs.assign(2, {0.5, 0.001});
  c.table_lines.assign(1, {1, {123.0, 0.5, 1.0}});
  c.objects.assign(W, ObjectLine{1, 1, {0.0, 380.0, 420.5}, {0, 0, 1}, 0.25, 313});
  c.object_extras.assign(W, ObjectExtra{2, {4.0, 20.0, 1.0}});
  Movement m;
  m.time = 100.0;
  for (int i = 0; i < 11; ++i) m.values[std::size_t(i)] = 0.5 * i;
  m.moved.assign(W + U + 1, 1);
  c.welds.assign(welds, Weld{1, 0, {m, m, m}});
  Program p;
  p.head = {1, 4, 1};
  p.machine_type = 2;
  p.tool_steps.assign(U, ToolSteps{0, {{1, 0, 10, 3.5}, {2, 10, 50, -0.125}, {1, 60, 10, 3.0}, {2, 70, 5, 1.0}}});
  p.tool_entries.assign(U, ToolEntries{1, {{0, 1, 2500}, {0.1, 2, 4}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}}});
  p.pulses.assign(4, Pulse{{150, 40, 80, 9.5}, {{0, 0}, {10, 7250}, {20, 7250}, {30, 0}}});
  p.closing = {40, 200, 60, 0, 0};
  c.programs.assign(programs, p);
  Material mat;
  mat.head = {1.0, 2.0, 3.0};
  for (auto& t : mat.tables)
    for (int i = 0; i < 50; ++i) t.push_back({20.0 + 10 * i, 300.0 - i});
  for (int i = 0; i < 50; ++i) mat.ninth_table.push_back({20.0 + i, 0.0, 1.0, 450.0, 0.0});
  c.materials.assign(M, mat);
  c.material_rows.assign(M, {915.15, 1098.18, 1.0, 0.01});
  c.selector_rows.assign(M, {1, 2, 3, 4, 5, 6});
  c.object_files.assign(W, 1);
  TabulatedCurve curve;
  for (int i = 0; i < 50; ++i) curve.points.push_back({0.01 * i, 100.0 + i});
  c.tabulated.assign(2, TabulatedFile{{curve, curve, curve}});
  c.names[0] = " Large case";
  c.names[1] = "for the benchmark";
  c.contact_modes.assign(W, 3);
  c.existing.assign(1, ExistingConnection{1, {0, 0, 1, 0, 0, 0, 6, 1, 293}});
  c.object_groups.assign(W + 1, 1);
  c.tool_electrical.fill(2);
  return c;
}

const std::string& large_data_file() {
  static const std::string path = [] {
    const fs::path d = work_folder() / "large";
    fs::create_directories(d);
    const std::string p = (d / "large.i3d").string();
    std::string bytes;
    formats::run_data_file::encode(large_content(), p, bytes);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }();
  return path;
}

// Read whole and rewritten (atomically) with a changed step, every iteration.
void BM_LargeDataFilePrepare(benchmark::State& state) {
  const std::string& p = large_data_file();
  int step = 0;
  for (auto _ : state) {
    const runs::Preparation r =
        runs::prepare_data_file_for_run(p, ++step % 2 ? 5 : 6, runs::RunMode::selected_step, false);
    if (r.error_flag != 0) state.SkipWithError(r.detail.c_str());
  }
  state.SetBytesProcessed(std::int64_t(fs::file_size(p)) * state.iterations());
  state.counters["bytes"] = double(fs::file_size(p));
}
BENCHMARK(BM_LargeDataFilePrepare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// --- The whole start ---------------------------------------------------------------------------------

struct NoLaunch : runs::Launcher {
  sysio::IoStatus start(const runs::Launch&) override { return sysio::io_ok(); }
};

// "New simulation..." on the 45^3 case with 1000 step files beside it: the checks, the question
// (answered Yes), the deletion, the solver files, the data file and the start file, up to the launch.
void BM_StartToLaunch(benchmark::State& state) {
  const std::string& model_case = case_45();
  const fs::path d = fs::path(model_case).parent_path();
  const std::string data = (d / "case45.i3d").string();
  {
    formats::run_data_file::Content c = large_content();
    c.third[3] = 2;
    c.tool_first = {};
    for (auto& p : c.programs) {
      p.tool_steps.resize(2);
      p.tool_entries.resize(2);
    }
    std::string bytes;
    formats::run_data_file::encode(c, data, bytes);
    std::ofstream(data, std::ios::binary) << bytes;
  }
  ::setenv(runs::terminal_variable, "", 1);
  // The start refuses a folder without an executable calculation module; nothing is launched here.
  const fs::path module = d / runs::module_name;
  std::ofstream(module) << "#!/bin/sh\n";
  fs::permissions(module, fs::perms::owner_all, fs::perm_options::add);
  kit::start_headless();
  NoLaunch launcher;
  std::string chosen;
  std::array<int, 2> panes{0, 0};
  int curve = 0, result = 0, view = 0, queued = 0;
  std::string data_file = data;
  for (auto _ : state) {
    state.PauseTiming();
    for (int n = 1; n <= 1000; ++n) std::ofstream(d / ("case45_fem" + std::to_string(n) + ".r3d"));
    kit::headless::answer_box(1);
    state.ResumeTiming();
    runs::RunContext c{data_file, 1, chosen, panes, curve, result, view, 0, queued, d.string(), launcher};
    if (runs::start_simulation(c, 1) != runs::StartOutcome::ended) {
      for (const auto& b : kit::headless::boxes()) std::fprintf(stderr, "box: %s\n", b.text.c_str());
      state.SkipWithError("not started");
      break;  // the library refuses further pauses after an error
    }
  }
  kit::stop();
}
BENCHMARK(BM_StartToLaunch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// --- The batch run's check pass ---------------------------------------------------------------------

// 100 data files (the large one with two tools) of n = 4 cubes with two tool plates in one folder,
// with 40,000 family files either of the first entry or of a case outside the batch. One entry's model
// file is taken away, so the run is refused before any question: with the first entry's, what is timed
// is the pass over the heads (revisions, restart steps, the look for results); with the last entry's,
// also the read-only checks of every entry (its model file read and both solver files made in memory).
const fs::path& batch_folder_with(bool results_of_first) {
  static fs::path made[2];
  fs::path& d = made[results_of_first ? 1 : 0];
  if (!d.empty()) return d;
  d = family_folder(results_of_first ? "batch_first" : "batch_other", results_of_first ? "case1" : "outside", 40000);
  bench_gen::ModelSpec s;
  s.n = 4;
  s.tools = 2;
  bench_gen::SyntheticModel m = bench_gen::make_model(s);
  casefiles::ModelCaseValues v;
  v.tool_count = m.tool_count;
  // The large data file with two tools, as the start benchmark uses it.
  formats::run_data_file::Content c = large_content();
  c.third[3] = 2;
  c.tool_first = {};
  for (auto& p : c.programs) {
    p.tool_steps.resize(2);
    p.tool_entries.resize(2);
  }
  formats::batch_file::Content b;
  b.active = 1;
  for (int i = 1; i <= 100; ++i) {
    const std::string name = "case" + std::to_string(i);
    std::string bytes;
    if (const formats::Outcome o = formats::run_data_file::encode(c, (d / (name + ".i3d")).string(), bytes); !o)
      std::fprintf(stderr, "data file not made: %s\n", o.detail.c_str());
    std::ofstream(d / (name + ".i3d"), std::ios::binary) << bytes;
    casefiles::write_model_file((d / (name + ".dat")).string(), m.mesh, m.objects, m.node_connections, v);
    b.entries.push_back(name + ".i3d");
  }
  formats::batch_file::write(d / "runs.fil", b);
  return d;
}

void check_pass(benchmark::State& state, bool results_of_first, int missing_model) {
  const fs::path& d = batch_folder_with(results_of_first);
  const fs::path model = d / ("case" + std::to_string(missing_model) + ".dat");
  fs::rename(model, d / "aside");
  ::setenv(runs::terminal_variable, "", 1);
  // The start refuses a folder without an executable calculation module; nothing is launched here.
  const fs::path module = d / runs::module_name;
  std::ofstream(module) << "#!/bin/sh\n";
  fs::permissions(module, fs::perms::owner_all, fs::perm_options::add);
  kit::start_headless();
  NoLaunch launcher;
  runs::BatchList list;
  std::string batch = (d / "runs.fil").string(), data, title;
  int available = 1, curve = 0, result = 0, view = 0, split = 0;
  std::array<int, 2> panes{0, 0};
  bool fit = false;
  core::DisplayOptions display;
  for (auto _ : state) {
    runs::BatchContext c{batch, data, available, panes, curve, result,     view,     split,
                         title, fit,  display,   15,    70,    d.string(), launcher, list};
    runs::handle_batch_command(c, 9);
  }
  // The one box of each call names the entry without model file.
  if (!kit::headless::boxes().empty()) state.SetLabel(fs::path(kit::headless::boxes().back().text).filename().string());
  kit::stop();
  fs::rename(d / "aside", model);
}

void BM_BatchHeadsResultsOfFirst(benchmark::State& state) { check_pass(state, true, 1); }
BENCHMARK(BM_BatchHeadsResultsOfFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
void BM_BatchHeadsOtherCaseFiles(benchmark::State& state) { check_pass(state, false, 1); }
BENCHMARK(BM_BatchHeadsOtherCaseFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
void BM_BatchChecksResultsOfFirst(benchmark::State& state) { check_pass(state, true, 100); }
BENCHMARK(BM_BatchChecksResultsOfFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (!std::getenv("KALVEN_BENCH_KEEP")) fs::remove_all(work_folder(), ec);
  return 0;
}
