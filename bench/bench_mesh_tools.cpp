// The mesh refinement and element deletion tools on synthetic blocks n = 10, 20, 40, 80, 100 (1k to 1M
// hexahedra), one core: the selection with a ball holding about 2 % of the elements, its growth alone on
// a chain that needs one round per element (beside the sweeps as written), the refinement of the
// selected elements, the whole "Refine mesh >>" (copy, refine, merge, boundary, checks), and a 20k
// model refined entirely with the merge. For example:
//   taskset -c 3 bench_mesh_tools --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// With KALVEN_EXPORT_REFINED=<file> it only writes the unmerged nodes of the 20k model refined entirely
// (float32 x, y, z per node) for bench/mesh_tools_anchor.py and prints its counts and our merge time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "meshgen/element_selection.hpp"
#include "meshgen/hex_refinement.hpp"
#include "meshgen/mesh_tools.hpp"
#include "synthetic_mesh.hpp"

namespace {

using bench_gen::SyntheticMesh;

const SyntheticMesh& cached(int n) {
  static std::map<int, SyntheticMesh> cache;
  auto it = cache.find(n);
  if (it == cache.end()) it = cache.emplace(n, bench_gen::make_cube(n)).first;
  return it->second;
}

// A ball at the block's centre holding about 2 % of its volume.
std::array<float, 6> centre_of(int n) {
  const float c = 0.5f * float(n) + 0.01f;
  return {c, c, c, c, c, c + 1.0f};
}
float ball_radius(int n) { return 0.168f * float(n); }

meshgen::ToolMesh tool_mesh(const SyntheticMesh& m) {
  meshgen::ToolMesh t;
  t.coordinates = m.coordinates;
  t.connectivity = m.connectivity;
  t.node_count = m.node_count;
  t.element_count = m.element_count;
  return t;
}

void selection(benchmark::State& state, bool deletion) {
  const int n = static_cast<int>(state.range(0));
  const SyntheticMesh& m = cached(n);
  core::OneBased<std::int32_t, 1> codes, marks;
  std::int32_t any = 0, kind = 1;
  for (auto _ : state) {
    kind = 1;
    if (deletion)
      meshgen::select_elements_for_deletion(kind, any, m.element_count, m.node_count, codes, m.connectivity,
                                            ball_radius(n), centre_of(n), m.coordinates);
    else
      meshgen::select_elements_in_ball_or_cylinder(kind, any, m.element_count, m.node_count, codes, marks,
                                                   m.connectivity, ball_radius(n), centre_of(n), m.coordinates);
    benchmark::DoNotOptimize(codes.data());
  }
  int selected = 0;
  for (int e = 1; e <= m.element_count; ++e) selected += codes(e) == 2;
  state.counters["elements"] = m.element_count;
  state.counters["selected"] = selected;
  state.SetComplexityN(m.element_count);
}

// A chain of hexahedra each sharing six nodes with the one before it, numbered backwards, and a ball
// around the last one only: the growth joins one element per round, from the end of the list.
struct Chain {
  core::OneBased<std::int32_t, 2> connectivity;
  core::OneBased<float, 2> coordinates;
  std::int32_t elements = 0, nodes = 0;
};

Chain make_chain(int m) {
  Chain c;
  c.elements = m;
  c.nodes = 2 * m + 6;
  c.coordinates.create({3, c.nodes}, 100.0f);
  for (int k = 1; k <= 8; ++k) c.coordinates(1, k) = 0.0f;  // the first element's nodes at the origin
  c.connectivity.create({8, m});
  // Element i (from the end of the list) uses nodes 2i - 1 .. 2i + 6.
  for (int i = 1; i <= m; ++i)
    for (int a = 1; a <= 8; ++a) c.connectivity(a, m + 1 - i) = 2 * i - 2 + a;
  for (int k = 1; k <= 8; ++k) c.coordinates(2, k) = c.coordinates(3, k) = 0.0f;
  return c;
}

void growth_chain(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const Chain c = make_chain(m);
  core::OneBased<std::int32_t, 1> codes, marks;
  std::int32_t any = 0, kind = 1;
  for (auto _ : state) {
    kind = 1;
    meshgen::select_elements_in_ball_or_cylinder(kind, any, c.elements, c.nodes, codes, marks, c.connectivity, 1.0f,
                                                 {0, 0, 0, 0, 0, 0}, c.coordinates);
    benchmark::DoNotOptimize(codes.data());
  }
  state.counters["joined"] = codes(1) == 2 ? m : 0;
  state.SetComplexityN(m);
}

// The growth as written: whole sweeps until one changes nothing.
void growth_chain_sweeps(benchmark::State& state) {
  const int m = static_cast<int>(state.range(0));
  const Chain c = make_chain(m);
  std::vector<std::int32_t> code(static_cast<std::size_t>(m) + 1), mark(static_cast<std::size_t>(c.nodes) + 1);
  for (auto _ : state) {
    std::fill(code.begin(), code.end(), 1);
    std::fill(mark.begin(), mark.end(), 1);
    code[static_cast<std::size_t>(m)] = 2;
    for (int a = 1; a <= 8; ++a) mark[static_cast<std::size_t>(c.connectivity(a, m))] = 2;
    bool changed = true;
    while (changed) {
      changed = false;
      for (int e = 1; e <= m; ++e) {
        if (code[static_cast<std::size_t>(e)] == 2) continue;
        int marked = 0;
        for (int a = 1; a <= 8; ++a) marked += mark[static_cast<std::size_t>(c.connectivity(a, e))] == 2;
        if (marked >= 6) {
          for (int a = 1; a <= 8; ++a) mark[static_cast<std::size_t>(c.connectivity(a, e))] = 2;
          code[static_cast<std::size_t>(e)] = 2;
          changed = true;
        } else if (marked >= 1) {
          code[static_cast<std::size_t>(e)] = 3;
        }
      }
    }
    benchmark::DoNotOptimize(code.data());
  }
  state.SetComplexityN(m);
}

struct Selected {
  core::OneBased<std::int32_t, 1> codes, marks;
  core::BoundaryFaceList faces;
  int selected = 0;
};

const Selected& selected_ball(int n) {
  static std::map<int, Selected> cache;
  auto it = cache.find(n);
  if (it != cache.end()) return it->second;
  const SyntheticMesh& m = cached(n);
  Selected s;
  std::int32_t kind = 1, any = 0;
  meshgen::select_elements_in_ball_or_cylinder(kind, any, m.element_count, m.node_count, s.codes, s.marks,
                                               m.connectivity, ball_radius(n), centre_of(n), m.coordinates);
  core::extract_boundary_faces(m.connectivity, s.faces, m.element_count);
  for (int e = 1; e <= m.element_count; ++e) s.selected += s.codes(e) == 2;
  return cache.emplace(n, std::move(s)).first->second;
}

void refine_selected(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const SyntheticMesh& m = cached(n);
  const Selected& s = selected_ball(n);
  core::OneBased<std::int32_t, 2> conn;
  core::OneBased<float, 2> xyz;
  core::OneBased<std::int32_t, 1> codes, marks;
  std::int32_t elements = 0, nodes = 0;
  // One untimed run first, as the tool holds its arrays from one refinement to the next: the first
  // run at a size also pays for fresh memory (page faults), which later ones do not.
  auto fresh_copies = [&] {
    conn = m.connectivity;
    xyz = m.coordinates;
    codes = s.codes;
    marks = s.marks;
    elements = m.element_count;
    nodes = m.node_count;
  };
  fresh_copies();
  meshgen::refine_selected_elements(elements, nodes, codes, marks, conn, xyz);
  for (auto _ : state) {
    state.PauseTiming();
    conn = m.connectivity;
    xyz = m.coordinates;
    codes = s.codes;
    marks = s.marks;
    elements = m.element_count;
    nodes = m.node_count;
    state.ResumeTiming();
    meshgen::refine_selected_elements(elements, nodes, codes, marks, conn, xyz);
    benchmark::DoNotOptimize(conn.data());
  }
  state.counters["selected"] = s.selected;
  state.counters["new_elements"] = elements - m.element_count;
  state.counters["selected_per_s"] = benchmark::Counter(s.selected, benchmark::Counter::kIsIterationInvariantRate);
  state.SetComplexityN(m.element_count);
}

void refine_tool(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const meshgen::ToolMesh opened = tool_mesh(cached(n));
  const Selected& s = selected_ball(n);
  meshgen::ToolMesh refined;
  core::OneBased<std::int32_t, 1> refined_codes;
  core::BoundaryFaceList refined_faces;
  meshgen::RefineOutcome outcome{};
  // Untimed first run: the tool keeps its working arrays between refinements.
  meshgen::refine_tool_mesh(opened, s.faces, s.codes, s.marks, refined, refined_codes, refined_faces);
  for (auto _ : state) {
    outcome = meshgen::refine_tool_mesh(opened, s.faces, s.codes, s.marks, refined, refined_codes, refined_faces);
    benchmark::DoNotOptimize(refined.coordinates.data());
  }
  // The 99999 limit of the saved file refuses the larger results, after all of the work.
  state.counters["joined"] = outcome == meshgen::RefineOutcome::refined || outcome == meshgen::RefineOutcome::too_large;
  state.counters["elements_out"] = refined.element_count;
  state.counters["nodes_out"] = refined.node_count;
  state.SetComplexityN(opened.element_count);
}

// Refining every element of a 27^3 block (19683 elements, 1.1M new nodes), then the merge.
void refine_all_and_merge(benchmark::State& state) {
  const SyntheticMesh& m = cached(27);
  core::OneBased<std::int32_t, 2> conn;
  core::OneBased<float, 2> xyz;
  core::OneBased<std::int32_t, 1> codes, marks;
  std::int32_t elements = 0, nodes = 0, raw = 0;
  for (auto _ : state) {
    state.PauseTiming();
    conn = m.connectivity;
    xyz = m.coordinates;
    codes.create({m.element_count}, 2);
    marks.create({m.node_count}, 2);
    elements = m.element_count;
    nodes = m.node_count;
    state.ResumeTiming();
    meshgen::refine_selected_elements(elements, nodes, codes, marks, conn, xyz);
    raw = nodes;
    core::merge_coincident_nodes(conn, elements, nodes, nodes, xyz);
    benchmark::DoNotOptimize(conn.data());
  }
  state.counters["raw_nodes"] = raw;
  state.counters["merged_nodes"] = nodes;
  state.counters["elements_per_s"] = benchmark::Counter(m.element_count, benchmark::Counter::kIsIterationInvariantRate);
}

void ladder(benchmark::internal::Benchmark* b) {
  for (int n : {10, 20, 40, 80, 100}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

BENCHMARK_CAPTURE(selection, refinement, false)->Apply(ladder);
BENCHMARK_CAPTURE(selection, deletion, true)->Apply(ladder);
BENCHMARK(growth_chain)->Arg(1000)->Arg(8000)->Arg(64000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(growth_chain_sweeps)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNSquared);
BENCHMARK(refine_selected)->Apply(ladder);
BENCHMARK(refine_tool)->Apply(ladder);
BENCHMARK(refine_all_and_merge)->Unit(benchmark::kMillisecond);

// Writes the unmerged nodes of the 27^3 block refined entirely, for the SciPy anchor.
void export_refined(const char* path) {
  const SyntheticMesh& m = cached(27);
  core::OneBased<std::int32_t, 2> conn = m.connectivity;
  core::OneBased<float, 2> xyz = m.coordinates;
  core::OneBased<std::int32_t, 1> codes, marks;
  codes.create({m.element_count}, 2);
  marks.create({m.node_count}, 2);
  std::int32_t elements = m.element_count, nodes = m.node_count;
  meshgen::refine_selected_elements(elements, nodes, codes, marks, conn, xyz);
  if (std::FILE* f = std::fopen(path, "wb")) {
    std::fwrite(xyz.data(), sizeof(float), 3 * static_cast<std::size_t>(nodes), f);
    std::fclose(f);
  }
  // Our merge of the same nodes, median CPU time of 7 runs on fresh copies.
  const std::int32_t raw = nodes;
  std::vector<double> ms;
  std::int32_t merged = 0;
  for (int run = 0; run < 8; ++run) {
    core::OneBased<std::int32_t, 2> c = conn;
    core::OneBased<float, 2> p = xyz;
    const std::clock_t t0 = std::clock();
    core::merge_coincident_nodes(c, elements, raw, merged, p);
    const std::clock_t t1 = std::clock();
    if (run > 0) ms.push_back(1000.0 * double(t1 - t0) / CLOCKS_PER_SEC);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("{\"raw\": %d, \"merged\": %d, \"merge_ms\": %.3f}\n", raw, merged, ms[ms.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* path = std::getenv("KALVEN_EXPORT_REFINED")) {
    export_refined(path);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
