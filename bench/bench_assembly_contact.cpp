// The assembly and tool-contact steps of the remeshing pass, one core:
//  - joining: the interface joining on two remeshed sheets of 102k elements whose interface
//    waves 0.3 mm up and down (overlaps and gaps), in the growing element grid;
//  - fendor3: the whole step on those sheets (control file, object files, boundary nodes, joining,
//    the assembled and post meshes); with 1 a third object is carried over from a restart;
//  - projection: 25k surface nodes of a sheet onto 20k tool triangles (tolerance 0.01);
//  - sarnix3: the whole step on an 89k-element sheet (99k nodes) under two 9.8k-triangle tools.
//  - sarnix3_restart_read / _encode: the step's restart (54 MB) read from its file, and encoded.
// For example: taskset -c 3 bench_assembly_contact --benchmark_repetitions=5
// With KALVEN_BENCH_EXPORT=<folder> the projection's candidates (x, y, z doubles) and triangles
// (9 doubles each) are written there for bench/contact_vtk_anchor.py.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "contact_model.hpp"
#include "fendor3/assemble_remeshed_model.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "formats/tool_contact_report.hpp"
#include "joining_model.hpp"
#include "remesh_steps/joining.hpp"
#include "remesh_steps/kernels.hpp"
#include "sarnix3/ensure_tool_contact.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;

// 102k elements (120k nodes) for the joining alone; 74k elements (90k nodes, the most that fit the
// five-digit fields of the files) for the whole step.
const bench_gen::JoiningModel& sheets(bool files = false) {
  auto make = [](double c) {
    bench_gen::JoiningModelSpec s;
    s.cells_per_mm = c;
    s.overlap = 0.3;
    s.electrode = false;
    return bench_gen::make_joining_model(s);
  };
  static const bench_gen::JoiningModel large = make(5.85), fitting = make(5.4);
  return files ? fitting : large;
}

void joining(benchmark::State& state) {
  const bench_gen::JoiningModel& m = sheets();
  const int E = int(m.objects.size());
  std::vector<int> boundary(m.xyz.size() / 3);
  boundary.resize(std::size_t(remesh_steps::collect_boundary_face_nodes(m.conn, boundary, E)));
  std::vector<double> xyz;
  for (auto _ : state) {
    state.PauseTiming();
    xyz = m.xyz;
    state.ResumeTiming();
    int status = 0;
    remesh_steps::join_object_interfaces(int(boundary.size()), m.object_count, xyz, m.conn, boundary, m.objects, E, 0,
                                         0, 0, status);
    benchmark::DoNotOptimize(xyz.data());
  }
  const remesh_steps::JoiningCounts c = remesh_steps::last_joining_counts();
  state.counters["elements"] = E;
  state.counters["boundary_nodes"] = double(boundary.size());
  state.counters["contained"] = double(c.contained);
  state.counters["moved"] = double(c.moved);
  state.counters["fallbacks"] = double(c.fallbacks);
}
BENCHMARK(joining)->Unit(benchmark::kMillisecond);

fs::path fresh_folder(const char* name) {
  fs::path dir = fs::temp_directory_path() / (std::string(name) + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_object(const fs::path& file, const bench_gen::JoiningModel& m, int k) {
  std::vector<int> number(m.xyz.size() / 3 + 1, 0), conn;
  std::vector<double> xyz;
  for (std::size_t e = 0; e < m.objects.size(); ++e) {
    if (m.objects[e] != k) continue;
    for (int j = 0; j < 8; ++j) {
      int& n = number[std::size_t(m.conn[8 * e + std::size_t(j)])];
      if (!n) {
        n = int(xyz.size() / 3) + 1;
        for (int d = 0; d < 3; ++d) xyz.push_back(m.xyz[std::size_t(3 * (m.conn[8 * e + std::size_t(j)] - 1) + d)]);
      }
      conn.push_back(n);
    }
  }
  gm::GeneratedMesh g;
  g.title = file.string();
  const int N = int(xyz.size() / 3), E = int(conn.size() / 8);
  g.coordinates.create(3, N, 0.0f);
  core::OneBased<double, 2> exact(3, N);
  std::copy(xyz.begin(), xyz.end(), exact.begin());
  g.connectivity.create(8, E, 0);
  std::copy(conn.begin(), conn.end(), g.connectivity.begin());
  g.object_ids.create(E, k);
  std::string bytes;
  gm::encode_exact(g, exact, bytes);
  sysio::write_file_atomically(file, std::string_view(bytes));
}

void fendor3_whole(benchmark::State& state) {
  const bool carried = state.range(0) != 0;
  const fs::path dir = fresh_folder("bench_fendor3_");
  const bench_gen::JoiningModel& m = sheets(true);
  for (int k = 1; k <= m.object_count; ++k) write_object(dir / ("obj" + std::to_string(k) + ".gen"), m, k);
  rc::Control c;
  c.target_path = "case_fem_5.rst";
  c.object_count = m.object_count;
  c.object_list_1 = "1-2";
  c.remeshed_objects = "1-2";
  if (carried) {
    // A small electrode of 4k elements carried over from the restart as object 3.
    bench_gen::RestartPairSpec rs;
    rs.level = 1;
    rf::Workpiece w = bench_gen::make_restart_pair(rs).workpiece;
    rf::write_workpiece(dir / "case_fem_5.rst", w, rf::Profile::rewriter);
    c.object_count = 3;
    c.object_list_1 = "1-2-3";
  }
  int status = -1;
  for (auto _ : state) {
    rc::write(dir / rc::file_name, c);
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    status = remesh_steps::run_step_frame(remesh_steps::Program::fendor3, fendor3::assemble_remeshed_model, o).status;
  }
  if (status != 0) state.SkipWithError(("fendor3 finished with " + std::to_string(status)).c_str());
  state.counters["elements"] = double(m.objects.size());
  fs::remove_all(dir);
}
BENCHMARK(fendor3_whole)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

const bench_gen::RestartPair& contact_model(bool whole) {
  static const bench_gen::RestartPair projection = [] {
    bench_gen::ContactModelSpec s;
    s.cells = 110;
    s.layers = 2;
    s.tool_divisions = 71;
    s.second_top_tool = false;
    s.scatter = 0.015;
    return bench_gen::make_contact_model(s);
  }();
  static const bench_gen::RestartPair step = [] {
    bench_gen::ContactModelSpec s;
    s.cells = 90;  // 89k elements, 99k nodes
    s.layers = 11;
    s.tool_divisions = 70;
    s.second_top_tool = false;
    s.scatter = 0.015;
    return bench_gen::make_contact_model(s);
  }();
  return whole ? step : projection;
}

void export_projection(const std::vector<double>& xyz, const std::vector<int>& list, const rf::ToolSet& tools) {
  const char* folder = std::getenv("KALVEN_BENCH_EXPORT");
  if (!folder) return;
  std::ofstream c(fs::path(folder) / "contact_candidates.bin", std::ios::binary);
  for (int n : list) c.write(reinterpret_cast<const char*>(&xyz[std::size_t(3 * (n - 1))]), 24);
  std::ofstream t(fs::path(folder) / "contact_triangles.bin", std::ios::binary);
  for (const rf::Tool& tool : tools.tools)
    for (int f = 1; f <= tool.facet_count; ++f)
      for (int k = 1; k <= 3; ++k) t.write(reinterpret_cast<const char*>(tool.nodes.entry(tool.facets(k, f))), 24);
}

void projection(benchmark::State& state) {
  const bench_gen::RestartPair& m = contact_model(false);
  const rf::Workpiece& w = m.workpiece;
  std::vector<int> list(std::size_t(w.header.node_count));
  list.resize(std::size_t(remesh_steps::collect_boundary_face_nodes(
      std::span<const int>(w.elements.data(), w.elements.size()), list, w.header.element_count)));
  const std::vector<double> original(w.nodes.begin(), w.nodes.end());
  export_projection(original, list, m.tools);
  std::vector<double> xyz;
  std::string report;
  for (auto _ : state) {
    state.PauseTiming();
    xyz = original;
    report.clear();
    formats::tool_contact_report::begin(report);
    state.ResumeTiming();
    int status = 0;
    sarnix3::project_nodes_to_tools(xyz, list, m.tools, 0.01, report, status);
    benchmark::DoNotOptimize(xyz.data());
  }
  long moved = 0;
  for (int n : list)
    for (int a = 0; a < 3; ++a)
      if (xyz[std::size_t(3 * (n - 1) + a)] != original[std::size_t(3 * (n - 1) + a)]) {
        ++moved;
        break;
      }
  int triangles = 0;
  for (const rf::Tool& t : m.tools.tools) triangles += t.facet_count;
  state.counters["candidates"] = double(list.size());
  state.counters["triangles"] = triangles;
  state.counters["moved"] = double(moved);
}
BENCHMARK(projection)->Unit(benchmark::kMillisecond);

void sarnix3_whole(benchmark::State& state) {
  const fs::path dir = fresh_folder("bench_sarnix3_");
  const bench_gen::RestartPair& m = contact_model(true);
  rf::Workpiece w = m.workpiece;
  rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter);
  rf::write_tools(dir / "case_tool_5.rs2", m.tools);
  std::string restart;
  sysio::read_file(dir / "case_fem_5.rs2", restart, std::int64_t{1} << 30);
  rc::Control c;
  c.target_path = "case_fem_5.rst";
  int status = -1;
  for (auto _ : state) {
    state.PauseTiming();
    sysio::write_file_atomically(dir / "case_fem_5.rs2", std::string_view(restart));
    rc::write(dir / rc::file_name, c);
    state.ResumeTiming();
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    status = remesh_steps::run_step_frame(remesh_steps::Program::sarnix3, sarnix3::ensure_tool_contact, o).status;
  }
  if (status != 0) state.SkipWithError(("sarnix3 finished with " + std::to_string(status)).c_str());
  state.counters["elements"] = w.header.element_count;
  fs::remove_all(dir);
}
BENCHMARK(sarnix3_whole)->Unit(benchmark::kMillisecond);

// The two halves of sarnix3's restart work on the same file: the read from the file, and the
// encoding into a fresh string (as the step does once per run, fresh pages included).
void sarnix3_restart_read(benchmark::State& state) {
  const fs::path dir = fresh_folder("bench_sarnix3_read_");
  rf::Workpiece w = contact_model(true).workpiece;
  rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter);
  const auto bytes = fs::file_size(dir / "case_fem_5.rs2");
  for (auto _ : state) {
    rf::Workpiece r;
    if (formats::Outcome o = rf::read_workpiece(dir / "case_fem_5.rs2", r); !o) state.SkipWithError(o.detail.c_str());
    benchmark::DoNotOptimize(r.nodes.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
  fs::remove_all(dir);
}
BENCHMARK(sarnix3_restart_read)->Unit(benchmark::kMillisecond);

void sarnix3_restart_encode(benchmark::State& state) {
  const rf::Workpiece& w = contact_model(true).workpiece;
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out;
    rf::encode_workpiece(w, rf::Profile::rewriter, out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}
BENCHMARK(sarnix3_restart_encode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
