// A surface layer added and attached on one core: the upper layer on the lower of two stacked sheets
// (range of faces 0, so every top face), then the face list of the grown model and the attachment
// of the layer, whose vertical rays run from every layer node against the other sheet's faces.
// Two sheets of n x n elements, two elements thick each: 2 x 2 x n^2 elements. Goals: <= 0.3 s at
// about 1M elements (n = 512) and t(8x) / t(x) <= 10 (n = 181 against n = 512).
//   taskset -c 3 bench_layers --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// The rays alone are reported as rays/s beside the search of a cell locator: bench/layers_anchor.py.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/boundary_faces.hpp"
#include "core/object_boxes.hpp"
#include "core/object_table.hpp"
#include "editor/surface_layers.hpp"
#include "kit/kit.hpp"
#include "synthetic_mesh.hpp"

namespace {

// The in-memory work, past the files' node and element limits.
constexpr editor::ModelLimits unlimited{1 << 30, 1 << 30, 99};

struct Model {
  core::ModelMesh m;
  core::ObjectTable o;
  core::OneBased<std::int32_t, 1> codes;
};

Model two_sheets(int n) {
  const bench_gen::SyntheticMesh s = bench_gen::make_two_sheets(n, n, 2);
  Model r;
  std::int32_t a = 0, b = 0;
  core::init_model_mesh(r.m, a, b);
  r.o.symmetry_xy = r.o.symmetry_yz = r.o.symmetry_zx = 0;
  r.m.node_count = s.node_count;
  r.m.element_count = s.element_count;
  r.m.NodeCoordinates = s.coordinates;
  r.m.ElementConnectivity = s.connectivity;
  r.m.ElementObjectIds = s.object_ids;
  r.m.NodeKindPairs = core::OneBased<std::int32_t, 2>(2, s.node_count);
  r.codes = core::OneBased<std::int32_t, 1>(s.node_count);
  r.o.case_object_count = 2;
  core::resize_object_name_arrays(r.o, r.m);
  core::OneBased<std::int32_t, 3> slots(1, 1, 12);
  core::resize_all_object_arrays(r.o, 1, 1, slots);
  for (int k = 1; k <= 2; ++k) {
    r.m.layer_settings(core::layer_setting_face_range, k) = 0.0f;
    r.m.layer_settings(core::layer_setting_thickness, k) = 0.05f;
  }
  core::compute_object_centroids(r.m.element_count, 2, r.m.node_count, r.m.ElementObjectIds, r.m.ElementConnectivity,
                                 r.m.ObjectCentroids, r.m.NodeCoordinates);
  core::extract_boundary_faces(r.m.ElementConnectivity, r.m.boundary_faces, r.m.element_count);
  r.m.boundary_faces_valid = 1;
  r.m.active_object = 1;
  return r;
}

void started() {
  static const bool once = [] {
    kit::start_headless();  // the layer routine's message boxes, never shown here
    return true;
  }();
  (void)once;
}

// The layer added, the face list of the grown model, and the attachment.
void add_and_attach(benchmark::State& state) {
  started();
  const Model base = two_sheets(static_cast<int>(state.range(0)));
  std::int32_t layer_elements = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Model w = base;
    state.ResumeTiming();
    if (editor::add_surface_layer(w.o, w.m, w.codes, editor::layer_side_upper, unlimited) !=
        editor::LayerStatus::added) {
      state.SkipWithError("no layer");
      return;
    }
    core::OneBased<std::int32_t, 3> slots(1, 1, 13);
    core::resize_all_object_arrays(w.o, 1, 1, slots);
    w.o.object_kind(3) = core::object_kind_interface;
    w.o.interface_objects(3, 1) = w.o.interface_objects(3, 2) = 1;
    core::extract_boundary_faces(w.m.ElementConnectivity, w.m.boundary_faces, w.m.element_count);
    editor::attach_layers_to_surfaces(w.o, w.m);
    benchmark::DoNotOptimize(w.o.interface_objects.data());
    layer_elements = w.m.element_count - base.m.element_count;
    state.PauseTiming();
    w = Model{};
    state.ResumeTiming();
  }
  state.counters["elements"] = base.m.element_count;
  state.counters["layer_elements"] = layer_elements;
}

// What the layer operation does: the layer added and attached with the face list from before it.
void add_layer(benchmark::State& state) {
  started();
  const Model base = two_sheets(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    Model w = base;
    state.ResumeTiming();
    editor::add_surface_layer(w.o, w.m, w.codes, editor::layer_side_upper, unlimited);
    core::OneBased<std::int32_t, 3> slots(1, 1, 13);
    core::resize_all_object_arrays(w.o, 1, 1, slots);
    w.o.object_kind(3) = core::object_kind_interface;
    w.o.interface_objects(3, 1) = w.o.interface_objects(3, 2) = 1;
    editor::attach_layers_to_surfaces(w.o, w.m);
    benchmark::DoNotOptimize(w.o.interface_objects.data());
    state.PauseTiming();
    w = Model{};  // the copy's release is not the layer's work
    state.ResumeTiming();
  }
  state.counters["elements"] = base.m.element_count;
}

// The face list of the grown model alone, as the next drawing or attachment rebuilds it.
void face_list(benchmark::State& state) {
  started();
  Model w = two_sheets(static_cast<int>(state.range(0)));
  editor::add_surface_layer(w.o, w.m, w.codes, editor::layer_side_upper, unlimited);
  for (auto _ : state) {
    core::BoundaryFaceList list;
    core::extract_boundary_faces(w.m.ElementConnectivity, list, w.m.element_count);
    benchmark::DoNotOptimize(list.faces.data());
  }
}

// The attachment alone, on the model with its layer: rays per second.
void attach_only(benchmark::State& state) {
  started();
  Model w = two_sheets(static_cast<int>(state.range(0)));
  editor::add_surface_layer(w.o, w.m, w.codes, editor::layer_side_upper, unlimited);
  core::OneBased<std::int32_t, 3> slots(1, 1, 13);
  core::resize_all_object_arrays(w.o, 1, 1, slots);
  w.o.object_kind(3) = core::object_kind_interface;
  core::extract_boundary_faces(w.m.ElementConnectivity, w.m.boundary_faces, w.m.element_count);
  // One ray per distinct node of the layer's faces.
  std::vector<char> seen(static_cast<std::size_t>(w.m.node_count) + 1, 0);
  double rays = 0;
  const core::BoundaryFaceList& f = w.m.boundary_faces;
  for (std::int32_t k = 1; k <= f.face_count; ++k)
    if (w.m.ElementObjectIds(f.owners(k)) == 3)
      for (int c = 1; c <= 4; ++c)
        if (!seen[static_cast<std::size_t>(f.faces(c, k))]) {
          seen[static_cast<std::size_t>(f.faces(c, k))] = 1;
          rays += 1;
        }
  for (auto _ : state) {
    w.o.interface_objects(3, 1) = w.o.interface_objects(3, 2) = 1;
    editor::attach_layers_to_surfaces(w.o, w.m);
    benchmark::DoNotOptimize(w.o.interface_objects.data());
  }
  if (w.o.interface_objects(3, 2) != 2) state.SkipWithError("the upper sheet was not found");
  state.counters["rays_per_s"] = benchmark::Counter(rays, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(add_and_attach)->Arg(128)->Arg(181)->Arg(256)->Arg(362)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(add_layer)->Arg(128)->Arg(181)->Arg(362)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(face_list)->Arg(181)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK(attach_only)->Arg(181)->Arg(512)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
