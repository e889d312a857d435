// The wizard's step moves through the whole program on the headless kit, on a generated case of
// 91,125 hexahedra (a cube of three slab objects: an electrode, an interface and a workpiece) with
// two tool plates, two programmes and two welds, the second with two movements. Each iteration
// opens the case, edits it and goes through every step to Finish; only the named move is timed:
//   leave_step_2  Next on step 2 with a changed model: boxes, surface codes, groups, the model file
//                 with the initial result file, the data file, step 3 filled and drawn (goal 0.5 s)
//   step_4_to_5   the read-back of step 4, the data file, the model file updated, step 5 filled,
//                 drawn and its picks prepared (goal 0.2 s)
//   step_5_to_6   the same from step 5 to step 6 (goal 0.2 s)
//   finish        the read-back of step 6, the data file, the model file updated, the case reset
//                 (goal 0.2 s)
// Run on one core, for example:
//   taskset -c 3 bench_wizard_moves --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// No outside anchor: no library moves this program's case between its dialogs and files.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../casefiles/tests/case_fixture.hpp"
#include "casefiles/casefiles.hpp"
#include "scenario/program.hpp"
#include "synthetic_model.hpp"

namespace {

enum Move { leave_step_2, step_4_to_5, step_5_to_6, finish };

// 45^3 = 91,125 elements on 46^3 = 97,336 nodes: the largest cube the model file holds.
constexpr int cube_edge = 45;

// The program with the case written into its folder, made once for all benchmarks and ended by main
// while the kit's own state still stands.
std::unique_ptr<scenario::Program> the_program;

scenario::Program& program() {
  std::unique_ptr<scenario::Program>& p = the_program;
  if (p) return *p;
  p = std::make_unique<scenario::Program>();
  p->start();
  p->write_file("Work/first.tab", case_fixture::first_tab);
  p->write_file("Work/second.tab", case_fixture::second_tab);
  case_fixture::FullCase f = case_fixture::full_case(p->path("Work"));
  bench_gen::ModelSpec spec;
  spec.n = cube_edge;
  spec.objects = 3;
  spec.tools = 2;
  spec.plate_divisions = 71;
  bench_gen::SyntheticModel m = bench_gen::make_model(spec);
  core::CaseData& c = f.c;
  c.objects.category_name = m.objects.category_name;
  c.objects.object_name = m.objects.object_name;
  c.objects.layer_links = m.objects.layer_links;
  c.objects.object_origin = m.objects.object_origin;
  c.objects.join_partner = m.objects.join_partner;
  casefiles::ModelCaseValues values;
  values.time_step = 0.002f;
  values.tool_count = 2;
  f.s.program_folder = p->app().program.program_directory;
  if (casefiles::write_input_file(p->path("Work/moves.i3d"), c, f.t, f.s) != 0) {
    std::fprintf(stderr, "bench_wizard_moves: the data file could not be written\n");
    std::abort();
  }
  const formats::Outcome o =
      casefiles::write_model_file(p->path("Work/moves.dat"), m.mesh, c.objects, m.node_connections, values);
  if (!o.ok()) {
    std::fprintf(stderr, "bench_wizard_moves: the model file could not be written: %s\n", o.detail.c_str());
    std::abort();
  }
  return *p;
}

// One click on a Next or Finish button, timed when it is the move asked for; false when the next
// dialog did not come.
bool click(benchmark::State& state, bool timed, int dialog, int button, int next) {
  scenario::Program& p = program();
  if (timed) state.ResumeTiming();
  p.click(dialog, button);
  if (timed) state.PauseTiming();
  return next == 0 ? !p.shown(dialog) : p.shown(next);
}

void wizard_move(benchmark::State& state) {
  const Move move = static_cast<Move>(state.range(0));
  scenario::Program& p = program();
  shell::AppState& app = p.app();
  int elements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    p.answer_file(p.path("Work/moves.i3d"));
    p.menu(6150);  // open; the case has no results, so Edit follows
    bool ok = p.shown(6001) && click(state, false, 6001, 6012, 111);
    elements = app.model_editor.mesh.element_count;
    app.case_data.model_changed = 1;  // the model was edited: the surface codes are made anew
    ok = ok && click(state, move == leave_step_2, 111, 1585, 120);
    ok = ok && click(state, false, 120, 1636, 6051);
    ok = ok && click(state, move == step_4_to_5, 6051, 6054, 1666);
    ok = ok && click(state, move == step_5_to_6, 1666, 6282, 6112);
    ok = ok && click(state, move == finish, 6112, 6115, 0);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("the wizard did not move as expected");
      break;
    }
  }
  state.counters["elements"] = elements;
  state.counters["boxes"] = static_cast<double>(p.boxes().size());
}

}  // namespace

BENCHMARK(wizard_move)
    ->Arg(leave_step_2)
    ->Arg(step_4_to_5)
    ->Arg(step_5_to_6)
    ->Arg(finish)
    ->ArgName("move")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  the_program.reset();
  return 0;
}
