// Triangulated surfaces at 1M facets (a closed torus of 1000 x 500 quads, each cut in two; corners
// shared exactly as CAD exports list them), one core:
//   ASCII STL parse (goal >= 300 MB/s), binary STL parse (>= 1 GB/s), the whole STL to surface file
//   conversion with the merge (<= 1.5 s), the surface file read (>= 300 MB/s), the bounding volume
//   (<= 30 ms), the preview scene build into the kit (<= 150 ms, bytes per facet reported).
//   taskset -c 3 bench_surfaces --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The STL files are left in $TMPDIR/kalven_bench_surfaces for bench/stl_anchor.py (meshio, VTK).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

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

void stl_to_surface_file(benchmark::State& state) {
  const Files& f = files();
  const fs::path out = work_folder() / "converted.tri.msh";
  for (auto _ : state)
    if (remesh::convert_stl_to_surface_mesh(f.ascii_path.string(), out.string()) != 0) state.SkipWithError("failed");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(f.ascii.size()));
}
BENCHMARK(stl_to_surface_file)->Unit(benchmark::kMillisecond);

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

BENCHMARK_MAIN();
