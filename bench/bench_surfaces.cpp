// Triangulated surfaces at 1M facets (a closed torus of 1000 x 500 quads, each cut in two; corners
// shared exactly as CAD exports list them), one core:
//   ASCII STL parse (goal >= 300 MB/s), binary STL parse (>= 1 GB/s), the whole STL to surface file
//   conversion with the merge (<= 1.5 s), the merge alone at 1M facets and with 80,000 facets in a
//   0.1 mm cube (time proportional to the facets), the merge on one, two and every thread with the
//   facets in order, shuffled, and shrunk under the tolerance (there within twice one thread's
//   time), the import as the program does it (conversion, then loading the surface the conversion
//   holds; goal: no slower than vtkSTLReader), the surface file read (>= 300 MB/s), the bounding volume
//   (<= 30 ms), the preview scene build into the kit (<= 150 ms, bytes per facet reported), and the
//   one-thread binary import's parts alone (stl_import_floor).
//   taskset -c 3 bench_surfaces --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The import runs on one thread and on one per core (the conversion's threads; taskset then lists
// the cores it may use).
// The STL files are left in $TMPDIR/kalven_bench_surfaces for bench/stl_anchor.py (meshio, VTK).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "formats/stl.hpp"
#include "formats/tri_surface.hpp"
#include "kit/kit.hpp"
#include "remesh/stl_conversion.hpp"
#include "remesh/surface_loading.hpp"
#include "remesh/surface_preview.hpp"
#include "sysio/atomic_file.hpp"
#include "surface_torus.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path& work_folder() {
  static const fs::path p = [] {
    fs::path d = fs::temp_directory_path() / "kalven_bench_surfaces";
    fs::create_directories(d);
    return d;
  }();
  return p;
}

struct Files {
  std::string ascii, binary, surface;  // bytes
  fs::path ascii_path, binary_path, surface_path;
};

const Files& files() {
  static const Files f = [] {
    Files r;
    const formats::stl::Facets t = bench_surfaces::torus(1000, 500);
    r.ascii = formats::stl::encode_ascii(t);
    r.binary = formats::stl::encode_binary(t);
    r.ascii_path = work_folder() / "torus_1m_ascii.stl";
    r.binary_path = work_folder() / "torus_1m_binary.stl";
    r.surface_path = work_folder() / "torus_1m.tri.msh";
    sysio::write_file_atomically(r.ascii_path, r.ascii);
    sysio::write_file_atomically(r.binary_path, r.binary);
    remesh::convert_stl_to_surface_mesh(r.binary_path.string(), r.surface_path.string());
    sysio::read_file(r.surface_path, r.surface, std::int64_t{1} << 31);
    return r;
  }();
  return f;
}

void stl_ascii_parse(benchmark::State& state) {
  const Files& f = files();
  formats::stl::Facets out;
  for (auto _ : state) {
    if (!formats::stl::read_bytes(f.ascii, out)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(out.corners.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.ascii.size()));
  state.counters["facets"] = double(out.facet_count());
}
BENCHMARK(stl_ascii_parse)->Unit(benchmark::kMillisecond);

void stl_binary_parse(benchmark::State& state) {
  const Files& f = files();
  formats::stl::Facets out;
  for (auto _ : state) {
    if (!formats::stl::read_bytes(f.binary, out)) state.SkipWithError("not read");
    benchmark::DoNotOptimize(out.corners.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.binary.size()));
}
BENCHMARK(stl_binary_parse)->Unit(benchmark::kMillisecond);

void stl_merge(benchmark::State& state) {
  formats::stl::Facets in;
  formats::stl::read_bytes(files().binary, in);
  std::size_t roots = 0;
  for (auto _ : state) {
    const std::vector<std::int32_t> t = remesh::merge_coincident_corners(in.corners);
    roots = std::size_t(std::count(t.begin(), t.end(), 0));
  }
  state.counters["merged_vertices"] = double(roots);
}
BENCHMARK(stl_merge)->Unit(benchmark::kMillisecond);

// The merge at 1M facets on one thread, two, and one per core (argument: the conversion's threads, 1, 2 or
// 0), with the torus's facets: 0 in the torus's order, 1 in a random order (the same every run), so
// that a gain shows not only where neighbouring facets come one after the other; 2 shrunk a
// thousandfold (0.16 mm across), every edge under the tolerance, so that near corners chain across
// the whole surface (the hardest case for cutting space into slabs, where most corners wait for
// the one thread that decides those near a cut).
void stl_merge_facets(benchmark::State& state) {
  static const formats::stl::Facets shuffled = [] {
    formats::stl::Facets in;
    formats::stl::read_bytes(files().binary, in);
    const std::size_t T = in.facet_count();
    std::vector<std::size_t> order(T);
    for (std::size_t t = 0; t < T; ++t) order[t] = t;
    std::uint64_t x = 88172645463325252ull;
    for (std::size_t t = T; t > 1; --t) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      std::swap(order[t - 1], order[x % t]);
    }
    formats::stl::Facets out;
    out.corners.resize(in.corners.size());
    for (std::size_t t = 0; t < T; ++t)
      std::copy_n(&in.corners[9 * order[t]], 9, &out.corners[9 * t]);
    return out;
  }();
  static const formats::stl::Facets shrunk = [] {
    formats::stl::Facets in;
    formats::stl::read_bytes(files().binary, in);
    for (float& v : in.corners) v *= 0.001f;
    return in;
  }();
  formats::stl::Facets in;
  if (state.range(1) == 0) formats::stl::read_bytes(files().binary, in);
  const formats::stl::Facets& facets = state.range(1) == 0 ? in : state.range(1) == 1 ? shuffled : shrunk;
  remesh::set_conversion_threads(int(state.range(0)));
  std::size_t roots = 0;
  for (auto _ : state) {
    const std::vector<std::int32_t> t = remesh::merge_coincident_corners(facets.corners);
    roots = std::size_t(std::count(t.begin(), t.end(), 0));
  }
  remesh::set_conversion_threads(0);
  state.counters["merged_vertices"] = double(roots);
}
BENCHMARK(stl_merge_facets)->ArgsProduct({{1, 2, 0}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

// About 80,000 facets crowded into one 0.1 mm cube: seven parallel sheets 0.012 apart, each a grid of
// 77 x 77 squares of 0.0012 cut in two, so that no two grid points lie within the tolerance (about
// 41,500 vertices). The merge's time per corner must not grow with how many corners share a region.
formats::stl::Facets crowded_sheets() {
  formats::stl::Facets f;
  constexpr int sheets = 7, squares = 77;
  constexpr float spacing = 0.0012f, gap = 0.012f, origin = 0.004f;
  auto point = [&](int k, int i, int j, float* out) {
    out[0] = origin + float(i) * spacing;
    out[1] = origin + float(j) * spacing;
    out[2] = origin + float(k) * gap;
  };
  for (int k = 0; k < sheets; ++k)
    for (int i = 0; i < squares; ++i)
      for (int j = 0; j < squares; ++j) {
        float a[3], b[3], c[3], d[3];
        point(k, i, j, a), point(k, i + 1, j, b), point(k, i + 1, j + 1, c), point(k, i, j + 1, d);
        for (const float* p : {a, b, c, a, c, d}) f.corners.insert(f.corners.end(), p, p + 3);
      }
  return f;
}

void stl_merge_crowded(benchmark::State& state) {
  const formats::stl::Facets in = crowded_sheets();
  std::size_t roots = 0;
  for (auto _ : state) {
    const std::vector<std::int32_t> t = remesh::merge_coincident_corners(in.corners);
    roots = std::size_t(std::count(t.begin(), t.end(), 0));
  }
  state.counters["facets"] = double(in.facet_count());
  state.counters["merged_vertices"] = double(roots);
}
BENCHMARK(stl_merge_crowded)->Unit(benchmark::kMillisecond);

void stl_to_surface_file(benchmark::State& state) {
  const Files& f = files();
  const fs::path out = work_folder() / "converted.tri.msh";
  remesh::set_conversion_threads(1);
  for (auto _ : state)
    if (remesh::convert_stl_to_surface_mesh(f.ascii_path.string(), out.string()) != 0) state.SkipWithError("failed");
  remesh::set_conversion_threads(0);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.ascii.size()));
}
BENCHMARK(stl_to_surface_file)->Unit(benchmark::kMillisecond);

// The import as the CAD surface dialog does it: the STL file converted into the surface file (which
// is kept), then loaded for display (bounding volume, preview scene into the headless kit) from the
// surface the conversion holds. First argument 0: the ASCII file, 1: the binary one; second: the
// conversion's threads (1, or 0 for one per core it may run on, at most 8). Beside vtkSTLReader's
// read of the same file on one thread (bench/stl_anchor.py); goal: no slower.
// The converted surface loaded as the CAD surface dialog loads it after a conversion; its `loaded`.
int load_held(const fs::path& out, remesh::ConvertedSurface& held) {
  remesh::LoadSurfaceRequest r;
  r.surface_path = out.string();
  r.caller = 2;
  r.action = 9;
  r.converted = &held;
  remesh::load_triangle_surface(r);
  return r.loaded;
}

void stl_import(benchmark::State& state) {
  const Files& f = files();
  const fs::path& stl = state.range(0) == 0 ? f.ascii_path : f.binary_path;
  const fs::path out = work_folder() / "imported.tri.msh";
  remesh::set_conversion_threads(int(state.range(1)));
  kit::start_headless();
  remesh::ConvertedSurface held;
  int loaded = 0;
  for (auto _ : state) {
    if (remesh::convert_stl_to_surface_mesh(stl.string(), out.string(), &held) != 0) state.SkipWithError("failed");
    loaded = load_held(out, held);
  }
  kit::stop();
  if (loaded != 1) state.SkipWithError("not loaded");
  state.counters["held"] = held.held ? 1 : 0;
  state.counters["threads"] = remesh::conversion_threads();
  remesh::set_conversion_threads(0);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(fs::file_size(stl)));
}
BENCHMARK(stl_import)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// The parts of the one-thread binary import measured alone, for what the whole can come down to on
// one core: 0 the surface file's bytes (made beforehand) written durably as the import writes them
// (write, fsync, rename over the previous file), 1 the binary STL read, 2 the merge on one thread, 3
// the text made and copied into a file of the memory file system (no disk: the formatting and the
// copy alone, with the surface as read), 4 the loading of the held surface (with what the conversion
// made for it beside the file), 5 the whole conversion into the memory file system (read, merge,
// text and what is made for the loading, no disk): 5 and 4 are the import without the disk.
void stl_import_floor(benchmark::State& state) {
  const Files& f = files();
  const int part = int(state.range(0));
  remesh::set_conversion_threads(1);
  formats::stl::Facets facets;
  formats::stl::read(f.binary_path, facets);
  std::vector<std::int32_t> corners;
  if (part == 3) {
    corners = remesh::merge_coincident_corners(facets.corners);
    for (std::size_t v = 0; v < corners.size(); ++v)
      if (corners[v] == 0) corners[v] = std::int32_t(v + 1);
  }
  const fs::path memory_folder = "/dev/shm";
  if ((part == 3 || part == 5) && !fs::is_directory(memory_folder)) state.SkipWithError("no /dev/shm");
  const fs::path memory_file = memory_folder / ("kalven_bench_floor_" + std::to_string(::getpid()) + ".tri.msh");
  kit::start_headless();
  remesh::ConvertedSurface held;
  const fs::path out = work_folder() / "floor.tri.msh";
  if (part == 4 && remesh::convert_stl_to_surface_mesh(f.binary_path.string(), out.string(), &held) != 0)
    state.SkipWithError("not converted");
  for (auto _ : state) {
    switch (part) {
      case 0:
        if (!sysio::write_file_atomically(out, f.surface).ok()) state.SkipWithError("not written");
        break;
      case 1:
        if (!formats::stl::read(f.binary_path, facets)) state.SkipWithError("not read");
        break;
      case 2:
        benchmark::DoNotOptimize(remesh::merge_coincident_corners(facets.corners).data());
        break;
      case 3: {
        formats::tri_surface::Surface as_read;
        if (!formats::tri_surface::write_converted(memory_file, facets.corners, corners, {},
                                                   sysio::WriteMode::Replace, &as_read, 1))
          state.SkipWithError("not written");
        break;
      }
      case 5:
        if (remesh::convert_stl_to_surface_mesh(f.binary_path.string(), memory_file.string(), &held) != 0)
          state.SkipWithError("not converted");
        break;
      default: {
        if (load_held(out, held) != 1) state.SkipWithError("not loaded");
      }
    }
  }
  kit::stop();
  fs::remove(memory_file);
  remesh::set_conversion_threads(0);
  const char* labels[] = {"durable write of the prepared file", "STL read", "merge", "text into memory",
                          "loading", "conversion into memory"};
  state.SetLabel(labels[std::clamp(part, 0, 5)]);
}
BENCHMARK(stl_import_floor)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void surface_file_read(benchmark::State& state) {
  const Files& f = files();
  formats::tri_surface::Surface s;
  for (auto _ : state)
    if (!formats::tri_surface::read_text(f.surface, 0, s)) state.SkipWithError("not read");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.surface.size()));
  state.counters["triangles"] = s.triangle_count();
}
BENCHMARK(surface_file_read)->Unit(benchmark::kMillisecond);

// The same read into a new surface each time, as a program that opens the file once sees it: the
// first touch of the arrays' pages is counted.
void surface_file_read_fresh(benchmark::State& state) {
  const Files& f = files();
  std::int64_t triangles = 0;
  for (auto _ : state) {
    formats::tri_surface::Surface s;
    if (!formats::tri_surface::read_text(f.surface, 0, s)) state.SkipWithError("not read");
    triangles = s.triangle_count();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.surface.size()));
  state.counters["triangles"] = double(triangles);
}
BENCHMARK(surface_file_read_fresh)->Unit(benchmark::kMillisecond);

const formats::tri_surface::Surface& surface() {
  static const formats::tri_surface::Surface s = [] {
    formats::tri_surface::Surface r;
    formats::tri_surface::read_text(files().surface, 0, r);
    return r;
  }();
  return s;
}

// Without rotation (argument 0) and turned 30 degrees about z (argument 30), over all 3M vertices of
// the converted file (every facet corner is listed).
void bounding_volume(benchmark::State& state) {
  remesh::LoadSurfaceRequest r;
  r.box_type = remesh::box_tube;
  r.rotation_z = float(state.range(0));
  remesh::SurfaceExtent e;
  surface();
  for (auto _ : state) {
    r.box_type = remesh::box_tube;
    remesh::settle_bounding_volume(surface(), r, e);
    benchmark::DoNotOptimize(e);
  }
}
BENCHMARK(bounding_volume)->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

void preview_build(benchmark::State& state) {
  surface();
  kit::start_headless();
  remesh::PreviewInput in;
  in.surface = &surface();
  in.show_volume = true;
  in.box_type = remesh::box_tube;
  in.extent = {0, 0, 0, 0, -22, 22, 38, 82};
  for (auto _ : state) {
    const remesh::SurfacePreview p = remesh::build_surface_preview(in);
    remesh::emit_surface_preview(in, p);
  }
  const kit::SceneData& sc = *kit::current_scene();
  const double bytes = double(sc.x.capacity() + sc.y.capacity() + sc.z.capacity()) * 4 +
                       double(sc.corners.capacity() + sc.facet_material.capacity()) * 4 +
                       double(sc.facet_runs.capacity() * sizeof(kit::FacetRun));
  state.counters["bytes_per_facet"] = bytes / double(kit::facet_count(sc));
  state.counters["facets"] = kit::facet_count(sc);
  kit::stop();
}
BENCHMARK(preview_build)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  files();  // the 1M-facet files are made before anything is timed
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
