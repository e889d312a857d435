// Block meshing: the grovik3 process on 27 face-sharing blocks of 15 x 15 x 15 elements against
// gmsh's transfinite meshing of the same blocks (whole processes, one thread each), and the
// generated mesh file's reading and writing speed on that mesh.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "core/building_block_set.hpp"
#include "formats/generated_mesh_file.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
constexpr int kSide = 3;        // blocks along each axis
constexpr int kDivisions = 15;  // elements along each block edge

// Builds the 27 blocks as the mesher's block set. Block b is numbered from 1, with i fastest, then
// j, then k. Each block is a cube of side 2 whose eight corners are the unit cube's corners
// doubled and offset, so the lattice fills 0 to 6 on each axis and neighbouring blocks share whole
// faces.
core::BuildingBlockSet lattice() {
  const int n = kSide * kSide * kSide;
  core::BuildingBlockSet s;
  s.block_count = n;
  s.block_system.create(n, 1);
  // Each block has room for 22 points, but only the eight corners are set here; the rest stay 0.
  s.block_points.create(3, 22, n, 0.0f);
  s.block_mesh_control.create(3, 3, n, 0);
  const int cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  int b = 0;
  for (int k = 0; k < kSide; ++k)
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        ++b;
        for (int c = 1; c <= 8; ++c) {
          // Example: for the block at i=1, j=0, k=2, corner 7 ({1,1,1}) lands at (4, 2, 6).
          s.block_points(1, c, b) = float(2 * (i + cube[c - 1][0]));
          s.block_points(2, c, b) = float(2 * (j + cube[c - 1][1]));
          s.block_points(3, c, b) = float(2 * (k + cube[c - 1][2]));
        }
        for (int d = 1; d <= 3; ++d) {
          s.block_mesh_control(d, 1, b) = kDivisions;
          s.block_mesh_control(d, 2, b) = 1;
          s.block_mesh_control(d, 3, b) = 2;
        }
      }
  return s;
}

// The same lattice for gmsh: shared points, lines and surfaces, every volume transfinite.
std::string lattice_geo() {
  std::ostringstream geo;
  const int p = kSide + 1;
  // The points form a 4 x 4 x 4 grid numbered from 1 with i fastest; for example pid(1, 2, 3) = 1
  // + 1 + 4 * (2 + 4 * 3) = 58.
  auto pid = [&](int i, int j, int k) { return 1 + i + p * (j + p * k); };
  for (int k = 0; k < p; ++k)
    for (int j = 0; j < p; ++j)
      for (int i = 0; i < p; ++i)
        geo << "Point(" << pid(i, j, k) << ") = {" << 2 * i << ", " << 2 * j << ", " << 2 * k << "};\n";
  std::map<std::pair<int, int>, int> lines;
  // Each edge is written once under its sorted endpoints, so an edge shared by up to four blocks
  // appears only once in the geometry.
  auto line = [&](int a, int b) {
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = lines.find(key);
    if (it == lines.end()) {
      it = lines.emplace(key, int(lines.size()) + 1).first;
      geo << "Line(" << it->second << ") = {" << key.first << ", " << key.second << "};\n";
    }
    // The sign gives the direction of travel: line(5, 1) returns minus the id of Line {1, 5}, so a
    // curve loop can run an edge backwards and still close.
    return a == key.first ? it->second : -it->second;
  };
  std::map<std::array<int, 4>, int> surfaces;
  auto surface = [&](int a, int b, int c, int d) {
    std::array<int, 4> key{a, b, c, d};
    // Sorting the corners gives a face shared by two neighbouring blocks one key. Both volumes
    // then use the same surface, which gmsh meshes once, so the two blocks share their nodes
    // there.
    std::sort(key.begin(), key.end());
    auto it = surfaces.find(key);
    if (it == surfaces.end()) {
      it = surfaces.emplace(key, int(surfaces.size()) + 1).first;
      // The curve loop keeps the corner order of the first block to reach the face; the
      // neighbour's surface loop reuses the same positive id.
      const int l1 = line(a, b), l2 = line(b, c), l3 = line(c, d), l4 = line(d, a);
      geo << "Curve Loop(" << it->second << ") = {" << l1 << ", " << l2 << ", " << l3 << ", " << l4
          << "};\nPlane Surface(" << it->second << ") = {" << it->second << "};\n";
    }
    return it->second;
  };
  int v = 0;
  for (int k = 0; k < kSide; ++k)
    for (int j = 0; j < kSide; ++j)
      for (int i = 0; i < kSide; ++i) {
        // The corners follow the order of cube[] in lattice(), so volume v here is block b there.
        const int c[8] = {pid(i, j, k),     pid(i + 1, j, k),     pid(i + 1, j + 1, k),     pid(i, j + 1, k),
                          pid(i, j, k + 1), pid(i + 1, j, k + 1), pid(i + 1, j + 1, k + 1), pid(i, j + 1, k + 1)};
        // The faces are bottom, top, then the four sides, each with its corners in the order
        // listed.
        const int f[6] = {surface(c[0], c[3], c[2], c[1]), surface(c[4], c[5], c[6], c[7]),
                          surface(c[0], c[1], c[5], c[4]), surface(c[1], c[2], c[6], c[5]),
                          surface(c[2], c[3], c[7], c[6]), surface(c[3], c[0], c[4], c[7])};
        ++v;
        geo << "Surface Loop(" << v << ") = {" << f[0] << ", " << f[1] << ", " << f[2] << ", " << f[3] << ", " << f[4]
            << ", " << f[5] << "};\nVolume(" << v << ") = {" << v << "};\n";
      }
  // kDivisions + 1 points per curve give 15 elements per edge. Recombining turns the transfinite
  // triangles and tetrahedra into quadrilaterals and hexahedra.
  geo << "Transfinite Curve{:} = " << kDivisions + 1 << ";\nTransfinite Surface{:};\nRecombine Surface{:};\n";
  geo << "Transfinite Volume{:};\nMesh.RecombineAll = 1;\n";
  return geo.str();
}

// The working folder for all the benchmarks, created with both input files and removed at program
// exit unless KALVEN_BENCH_KEEP is set.
struct Work {
  fs::path dir;
  Work() {
    dir = fs::temp_directory_path() / ("bench_block_mesher_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    sysio::set_program_folder(dir);
    meshgen::write_block_mesh_control_file(lattice(), (dir / "lattice.mob").string());
    sysio::write_file_atomically(dir / "lattice.geo", lattice_geo());
  }
  ~Work() {
    if (!std::getenv("KALVEN_BENCH_KEEP")) fs::remove_all(dir);
  }
};

// Because w is a function-local static, the folder and its inputs are written once, when the first
// benchmark asks for them, before any timed loop.
Work& work() {
  static Work w;
  return w;
}

// Times the whole grovik3 run, process start and exit included, in wall-clock time because the
// work happens in a child process.
void BM_Grovik3Process(benchmark::State& state) {
  sysio::SpawnRequest req;
  req.program = std::string(KALVEN_PROGRAM_DIR) + "/grovik3";
  req.cwd = work().dir;
  for (auto _ : state) {
    const sysio::ProcessResult r = sysio::run_and_wait(req);
    if (r.kind != sysio::ProcessResult::Kind::Exited || r.code != 0) state.SkipWithError("grovik3 failed");
  }
  // The counters come from the mesh the last run left in lattice.gen.
  formats::generated_mesh::GeneratedMesh m;
  formats::generated_mesh::read(work().dir / "lattice.gen", m);
  state.counters["nodes"] = m.node_count();
  state.counters["elements"] = m.element_count();
}
BENCHMARK(BM_Grovik3Process)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_GmshProcess(benchmark::State& state) {
  std::optional<fs::path> gmsh = sysio::find_program("gmsh");
  if (!gmsh) {
    state.SkipWithError("gmsh is not installed");
    return;
  }
  sysio::SpawnRequest req;
  req.program = *gmsh;
  // Asks for one 3D mesh, on one thread, with no messages, written in the version 2 format whose
  // node section is read below.
  req.args = {(work().dir / "lattice.geo").string(), "-3", "-nt", "1", "-v", "0", "-format", "msh2", "-o",
              (work().dir / "lattice.msh").string()};
  for (auto _ : state) {
    const sysio::ProcessResult r = sysio::run_and_wait(req);
    if (r.kind != sysio::ProcessResult::Kind::Exited || r.code != 0) state.SkipWithError("gmsh failed");
  }
  // The same job: gmsh's node count must be grovik3's.
  std::string msh;
  sysio::read_file(work().dir / "lattice.msh", msh, std::int64_t{1} << 30);
  const std::size_t at = msh.find("$Nodes\n");
  // In that format the line after "$Nodes" holds the node count; the offset 7 skips the marker and
  // its newline. With faces shared, 45 elements per axis give 46^3 = 97,336 nodes.
  state.counters["nodes"] = at == std::string::npos ? 0 : std::atof(msh.c_str() + at + 7);
}
BENCHMARK(BM_GmshProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Runs grovik3 once on the first call and keeps its mesh, so the write and read benchmarks share
// one input without timing the mesher.
const formats::generated_mesh::GeneratedMesh& lattice_mesh() {
  static formats::generated_mesh::GeneratedMesh m = [] {
    sysio::SpawnRequest req;
    req.program = std::string(KALVEN_PROGRAM_DIR) + "/grovik3";
    req.cwd = work().dir;
    sysio::run_and_wait(req);
    formats::generated_mesh::GeneratedMesh mesh;
    formats::generated_mesh::read(work().dir / "lattice.gen", mesh);
    return mesh;
  }();
  return m;
}

void BM_GenWrite(benchmark::State& state) {
  const auto& m = lattice_mesh();
  const fs::path target = work().dir / "written.gen";
  for (auto _ : state)
    if (!formats::generated_mesh::write(target, m)) state.SkipWithError("write failed");
  // The bytes counted per iteration are the size of the file the last write produced.
  state.SetBytesProcessed(std::int64_t(fs::file_size(target)) * state.iterations());
}
BENCHMARK(BM_GenWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenRead(benchmark::State& state) {
  // Called only so that lattice.gen exists before it is read.
  lattice_mesh();
  const fs::path source = work().dir / "lattice.gen";
  formats::generated_mesh::GeneratedMesh m;
  for (auto _ : state)
    if (!formats::generated_mesh::read(source, m)) state.SkipWithError("read failed");
  state.SetBytesProcessed(std::int64_t(fs::file_size(source)) * state.iterations());
}
BENCHMARK(BM_GenRead)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
