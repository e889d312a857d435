// The library's new-object ways on large meshes, one core: bulk-data reading of a block of a million
// hexahedra in the small, large and free field forms, and of comments before a continuation; the
// extrusion of a 100k-quadrilateral object into ten layers with the boundary faces of the result; the
// mesh of a million-element result step read from its binary step file.
//
//   bench_library [benchmark flags]      the benchmarks
//   bench_library --export <folder>      the three bulk-data files and the step file, with our read
//                                        times (median and least of five), for
//                                        bench/anchors/library_anchor.py
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "formats/bulk_data_mesh.hpp"
#include "formats/initial_result_file.hpp"
#include "formats/planar_mesh_file.hpp"
#include "library/result_object_mesh.hpp"
#include "library/swept_object.hpp"
#include "synthetic_mesh.hpp"

namespace {

namespace fs = std::filesystem;

// Built once per process by the static initialiser, under the system temp folder, and kept between
// runs: every generator below writes a file only when it is missing, so files left by an earlier
// run are read as they are.
fs::path work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_library";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

// The 100 x 100 x 100 block of one million hexahedra, generated on first use and shared by the
// three bulk-data files and the step file.
const bench_gen::SyntheticMesh& million() {
  static const bench_gen::SyntheticMesh m = [] {
    bench_gen::BlockSpec s;
    s.nx = s.ny = s.nz = 100;
    s.spacing = 0.25f;
    return bench_gen::make_block(s);
  }();
  return m;
}

// A field of `width` columns, the text right-aligned.
void field(std::string& s, const char* text, int width) {
  // A text longer than the width gets no padding and overflows the field: width 8 and "12345" give
  // three spaces then "12345", while a nine-character text takes nine columns.
  const int n = int(std::char_traits<char>::length(text));
  s.append(std::size_t(std::max(width - n, 0)), ' ');
  s.append(text);
}

// Callers pass char[24] buffers, so 24 bounds the write including the terminator; four decimals,
// so 1.5f becomes "1.5000".
void real_text(char* buf, float v) { std::snprintf(buf, 24, "%.4f", double(v)); }

enum class Form { small, large, free };

std::string bulk_data_text(const bench_gen::SyntheticMesh& m, Form form) {
  std::string s;
  // About 200 bytes per element, reserved up front so the million-element text is rarely
  // reallocated while it grows.
  s.reserve(std::size_t(m.element_count) * 200);
  // The section markers other readers look for.
  s += "BEGIN BULK\n";
  char a[24], b[24], c[24], d[24];
  // Every node is written before any element; the field after the node number is left blank in all
  // three forms.
  for (int k = 1; k <= m.node_count; ++k) {
    std::snprintf(a, sizeof a, "%d", k);
    real_text(b, m.coordinates(1, k));
    real_text(c, m.coordinates(2, k));
    real_text(d, m.coordinates(3, k));
    // Eight-column fields: the keyword fills the first, then the number, the blank field and x, y,
    // z on one line.
    if (form == Form::small) {
      s += "GRID    ";
      field(s, a, 8);
      s.append(8, ' ');
      field(s, b, 8);
      field(s, c, 8);
      field(s, d, 8);
      s += '\n';
    } else if (form == Form::large) {
      s += "GRID*   ";
      field(s, a, 16);
      s.append(16, ' ');
      field(s, b, 16);
      field(s, c, 16);
      s += "*\n*       ";
      field(s, d, 16);
      s += '\n';
    } else {
      s += "GRID,";
      s += a;
      s += ",,";
      s += b;
      s += ',';
      s += c;
      s += ',';
      s += d;
      s += '\n';
    }
  }
  for (int e = 1; e <= m.element_count; ++e) {
    char g[8][16];
    // Sixteen bytes hold any int32 in decimal with its sign and terminator.
    for (int q = 0; q < 8; ++q) std::snprintf(g[q], sizeof g[q], "%d", m.connectivity(q + 1, e));
    std::snprintf(a, sizeof a, "%d", e);
    // The number, the property "1" and six nodes fill the first line; the "+" continuation line
    // carries the last two nodes.
    if (form == Form::small) {
      s += "CHEXA   ";
      field(s, a, 8);
      field(s, "1", 8);
      for (int q = 0; q < 6; ++q) field(s, g[q], 8);
      s += "+\n+       ";
      field(s, g[6], 8);
      field(s, g[7], 8);
      s += '\n';
    } else if (form == Form::large) {
      s += "CHEXA*  ";
      field(s, a, 16);
      field(s, "1", 16);
      field(s, g[0], 16);
      field(s, g[1], 16);
      s += "+\n*       ";
      for (int q = 2; q < 6; ++q) field(s, g[q], 16);
      s += "+\n*       ";
      field(s, g[6], 16);
      field(s, g[7], 16);
      s += '\n';
    } else {
      s += "CHEXA,";
      s += a;
      s += ",1";
      for (int q = 0; q < 6; ++q) (s += ',') += g[q];
      s += ",+\n+,";
      s += g[6];
      s += ',';
      s += g[7];
      s += '\n';
    }
  }
  s += "ENDDATA\n";
  return s;
}

const char* form_name(Form f) { return f == Form::small ? "small" : f == Form::large ? "large" : "free"; }

fs::path bulk_data_file(Form form, const fs::path& folder = work_folder()) {
  const fs::path p = folder / (std::string(form_name(form)) + ".bdf");
  // The temporary stream is written and closed at the end of this statement; binary mode keeps the
  // "\n" line ends untranslated.
  if (!fs::exists(p)) std::ofstream(p, std::ios::binary) << bulk_data_text(million(), form);
  return p;
}

void BM_BulkDataRead(benchmark::State& state) {
  // DenseRange(0, 2) runs the values 0, 1 and 2, taken in the order small, large, free.
  const Form form = Form(state.range(0));
  const fs::path p = bulk_data_file(form);
  formats::bulk_data::HexMesh mesh;
  formats::bulk_data::read(p, mesh);  // warm: the file in the page cache
  for (auto _ : state) {
    const formats::Outcome o = formats::bulk_data::read(p, mesh);
    if (!o) state.SkipWithError(o.detail.c_str());
    benchmark::DoNotOptimize(mesh.elements.data());
  }
  state.SetLabel(form_name(form));
  // The file size per iteration makes the reported throughput bytes of text read per second.
  state.SetBytesProcessed(std::int64_t(fs::file_size(p)) * state.iterations());
  state.counters["elements"] = double(mesh.element_count());
}
// Real time rather than CPU time, because the read includes waiting on the file.
BENCHMARK(BM_BulkDataRead)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A cube with 64 MB of comment lines between its element card and the card's continuation (0), or
// before the card (1): the reader passes the comments once either way, so both take about as long.
void BM_BulkDataCommentsBeforeContinuation(benchmark::State& state) {
  const bool between = state.range(0) == 0;
  const fs::path p = work_folder() / (between ? "comments_between.bdf" : "comments_before.bdf");
  if (!fs::exists(p)) {
    std::string grids;
    // The three low bits of k give x, y and z of the unit cube's corners: k = 5 is binary 101, so
    // node 6 lies at (1, 0, 1).
    for (int k = 0; k < 8; ++k)
      grids += "GRID," + std::to_string(k + 1) + ",," + std::to_string(k & 1) + ".," + std::to_string((k >> 1) & 1) +
               ".," + std::to_string(k >> 2) + ".\n";
    // Nodes 1, 2, 4, 3 go round the bottom face and 5, 6, 8, 7 round the top face in the same
    // turn; the card ends with a comma and the continuation line holds nodes 8 and 7.
    const std::string card = "CHEXA,1,1,1,2,4,3,5,6,\n", continuation = "+,8,7\n";
    const std::string comments = [] {
      std::string line = "$ a comment line between a card and its continuation";
      line.resize(71, '.');
      line += '\n';
      std::string c;
      while (c.size() < (std::size_t(64) << 20)) c += line;
      return c;
    }();
    // In both files the continuation comes last; only the place of the comments differs.
    std::ofstream(p, std::ios::binary) << (between ? grids + card + comments : comments + grids + card) << continuation;
  }
  formats::bulk_data::HexMesh mesh;
  for (auto _ : state) {
    const formats::Outcome o = formats::bulk_data::read(p, mesh);
    if (!o) state.SkipWithError(o.detail.c_str());
  }
  state.SetLabel(between ? "comments between card and continuation" : "comments before the card");
  state.SetBytesProcessed(std::int64_t(fs::file_size(p)) * state.iterations());
}
BENCHMARK(BM_BulkDataCommentsBeforeContinuation)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 400 x 250 grid of quadrilaterals as one object, with a second object of one element beside it.
const formats::planar_mesh::PlanarMesh& planar_100k() {
  static const formats::planar_mesh::PlanarMesh m = [] {
    const int nx = 400, ny = 250;
    formats::planar_mesh::PlanarMesh p;
    const int nodes = (nx + 1) * (ny + 1);
    // Two coordinate rows for every node, the four nodes of the extra square included, all
    // starting at zero.
    p.coordinates.create(2, nodes + 4, 0.0f);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        // Nodes are numbered row by row with i fastest, so x runs from 5 to 25 and y from 0 to
        // 12.5.
        p.coordinates(1, j * (nx + 1) + i + 1) = 5.0f + 0.05f * float(i);
        p.coordinates(2, j * (nx + 1) + i + 1) = 0.05f * float(j);
      }
    // The extra square lies from x = 30 to 31, clear of the grid that ends at x = 25, so it shares
    // no node with object 1.
    const float extra[4][2] = {{30, 0}, {31, 0}, {31, 1}, {30, 1}};
    for (int q = 0; q < 4; ++q) {
      p.coordinates(1, nodes + q + 1) = extra[q][0];
      p.coordinates(2, nodes + q + 1) = extra[q][1];
    }
    p.corners.create(4, nx * ny + 1, 0);
    p.object_ids.create(nx * ny + 1, 1);
    int e = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        ++e;
        const int n1 = j * (nx + 1) + i + 1;
        // The corners go counterclockwise; for i = j = 0 they are 1, 2, 403, 402.
        const int c[4] = {n1, n1 + 1, n1 + nx + 2, n1 + nx + 1};
        for (int q = 0; q < 4; ++q) p.corners(q + 1, e) = c[q];
      }
    // The last element, number 100,001, is the only one given object id 2; object_ids starts at 1
    // for every other element.
    ++e;
    for (int q = 0; q < 4; ++q) p.corners(q + 1, e) = nodes + q + 1;
    p.object_ids(e) = 2;
    p.object_count = 2;
    return p;
  }();
  return m;
}

void BM_ExtrudeTenLayers(benchmark::State& state) {
  const formats::planar_mesh::PlanarMesh& p = planar_100k();
  // The index is built once outside the loop, so only the sweep and the face extraction are timed;
  // g and faces are reused between iterations.
  library::PlanarObjectIndex index;
  library::index_planar_objects(p, index);
  formats::generated_mesh::GeneratedMesh g;
  core::BoundaryFaceList faces;
  for (auto _ : state) {
    library::SweepSettings s;
    s.object = 1;
    s.divisions = 10;
    s.value = 12.0f;
    s.concentration = library::Concentration::centre;
    s.density = 3;
    library::build_swept_mesh(p, index, s, g);
    core::extract_boundary_faces(g.connectivity, faces, g.element_count());
    benchmark::DoNotOptimize(faces.face_count);
  }
  state.counters["elements"] = g.element_count();
  state.counters["faces"] = faces.face_count;
}
BENCHMARK(BM_ExtrudeTenLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The object index alone, then the sweep without faces.
void BM_ExtrudeParts(benchmark::State& state) {
  const formats::planar_mesh::PlanarMesh& p = planar_100k();
  library::PlanarObjectIndex index;
  formats::generated_mesh::GeneratedMesh g;
  for (auto _ : state) {
    library::index_planar_objects(p, index);
    // Range 0 times the index alone; range 1 adds a sweep with only the division count set and
    // every other setting left at its default.
    if (state.range(0) == 1) {
      library::SweepSettings s;
      s.divisions = 10;
      library::build_swept_mesh(p, index, s, g);
    }
    benchmark::DoNotOptimize(index.elements.data());
  }
  state.SetLabel(state.range(0) == 1 ? "index + sweep" : "index");
}
BENCHMARK(BM_ExtrudeParts)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

fs::path step_file(const fs::path& folder = work_folder()) {
  const fs::path p = folder / "step_fem1.r3d";
  if (!fs::exists(p)) {
    const bench_gen::SyntheticMesh& m = million();
    // The counts and the data pointers with sizes of the shared block's three arrays; the file is
    // written only when it is missing.
    formats::initial_result_file::Content c{m.node_count,
                                            m.element_count,
                                            {m.coordinates.data(), m.coordinates.size()},
                                            {m.connectivity.data(), m.connectivity.size()},
                                            {m.object_ids.data(), m.object_ids.size()}};
    formats::initial_result_file::write(p, c);
  }
  return p;
}

void BM_StepMeshRead(benchmark::State& state) {
  const fs::path p = step_file();
  library::ResultMesh mesh, spare;  // as the dialog keeps them
  // The untimed warm-up uses the overload without a spare mesh.
  library::read_result_mesh(p, library::ResultFileKind::step, mesh);  // warm: the file in the page cache
  for (auto _ : state) {
    const formats::Outcome o = library::read_result_mesh(p, library::ResultFileKind::step, mesh, spare);
    if (!o) {
      state.SkipWithError(o.detail.c_str());
      // Leaves the loop at once after a failed read.
      break;
    }
    benchmark::DoNotOptimize(mesh.coordinates.data());
  }
  // The bytes of the three blocks read.
  const std::int64_t bytes = 8 * (3 * std::int64_t(mesh.node_count()) + 9 * std::int64_t(mesh.element_count()));
  state.SetBytesProcessed(bytes * state.iterations());
  state.counters["elements"] = mesh.element_count();
}
BENCHMARK(BM_StepMeshRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Seconds of five timed calls after a warm-up: the least and the median.
struct Seconds {
  double least = 0, median = 0;
};

template <class F>
Seconds timed(F f) {
  std::vector<double> t;
  f();  // warm-up
  // Five timed calls after one untimed call; once sorted, t[0] is the least and t[2] the median.
  for (int r = 0; r < 5; ++r) {
    const auto a = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return {t[0], t[2]};
}

int export_files(const fs::path& folder) {
  fs::create_directories(folder);
  // One line per file: its name, the median seconds, the node and element counts, then the least
  // seconds.
  std::ofstream times(folder / "times.txt");
  for (Form f : {Form::small, Form::large, Form::free}) {
    // The files go into the given folder, generated there when missing, not into the work folder.
    const fs::path p = bulk_data_file(f, folder);
    formats::bulk_data::HexMesh mesh;
    const Seconds s = timed([&] { formats::bulk_data::read(p, mesh); });
    times << form_name(f) << ".bdf " << s.median << ' ' << mesh.node_count() << ' ' << mesh.element_count() << ' '
          << s.least << '\n';
  }
  const fs::path p = step_file(folder);
  library::ResultMesh mesh;
  // As the dialog reads: into the arrays of the read before.
  library::ResultMesh spare;
  const Seconds s = timed([&] { library::read_result_mesh(p, library::ResultFileKind::step, mesh, spare); });
  times << p.filename().string() << ' ' << s.median << ' ' << mesh.node_count() << ' ' << mesh.element_count() << ' '
        << s.least << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only an argument list that is exactly "--export <folder>" exports; any other list goes to the
  // benchmark library.
  if (argc == 3 && std::string(argv[1]) == "--export") return export_files(argv[2]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
