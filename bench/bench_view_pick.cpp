// Node picks at the centre and near a corner of a fitted 1200 x 800 view: two sheets of about 100k
// and 1M hexahedra, a thin plate with about 1M boundary nodes, and the cube ladder n = 10 .. 100, where
// t(8x) / t(x) between consecutive sizes shows the scaling. Goals on one core: 5 ms per pick at 100k,
// 30 ms with 1M boundary nodes. pick_first times the first pick after the mesh changed, which builds
// the nodes' box and the faces' grouping again. Run for example:
//   taskset -c 3 bench_view_pick --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// bench/anchors/pick_anchor.py times VTK's point and cell pickers on the same models.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "pick_models.hpp"

namespace {

const pick_models::Model& cached(const std::string& name) {
  static std::map<std::string, std::unique_ptr<pick_models::Model>> cache;
  auto& m = cache[name];
  if (!m) m = std::make_unique<pick_models::Model>(pick_models::make(name));
  return *m;
}

void pick(benchmark::State& state, const std::string& name) {
  const pick_models::Model& model = cached(name);
  core::ViewCamera camera = model.camera;
  const core::DisplayOptions display;
  const view::PickMesh mesh = model.pick();
  const auto cursor = pick_models::cursors[static_cast<std::size_t>(state.range(0))];
  camera.pick_x = cursor[0];
  camera.pick_y = cursor[1];
  int node = 0;
  for (auto _ : state) {
    // The distance tool's state: the pick alone, no marker.
    node = view::pick_node_at_cursor(mesh, camera, display, 1.0f, core::PickState::distance_node);
    benchmark::DoNotOptimize(node);
  }
  state.counters["elements"] = model.mesh.element_count;
  state.counters["faces"] = model.faces.face_count;
  state.counters["node"] = node;
  state.SetComplexityN(model.mesh.element_count);
}

// The first pick at the centre after the mesh changed: two copies of the coordinates are picked in turn,
// so each pick takes the nodes' box and groups the faces anew before it looks.
void first_pick(benchmark::State& state, const std::string& name) {
  const pick_models::Model& model = cached(name);
  core::ViewCamera camera = model.camera;
  const core::DisplayOptions display;
  const std::span<const float> coords = model.mesh.coordinates.storage();
  const std::vector<float> copy(coords.begin(), coords.end());
  view::PickMesh mesh[2] = {model.pick(), model.pick()};
  mesh[1].node_coords = copy;
  camera.pick_x = pick_models::cursors[0][0];
  camera.pick_y = pick_models::cursors[0][1];
  int node = 0, turn = 0;
  for (auto _ : state) {
    turn ^= 1;
    node = view::pick_node_at_cursor(mesh[turn], camera, display, 1.0f, core::PickState::distance_node);
    benchmark::DoNotOptimize(node);
  }
  state.counters["node"] = node;
}

void register_all() {
  for (const char* name : {"sheets_100k", "sheets_1m", "plate_1m"})
    benchmark::RegisterBenchmark((std::string("pick/") + name).c_str(), pick, std::string(name))
        ->Arg(0)
        ->Arg(1)
        ->Unit(benchmark::kMillisecond);
  for (const char* name : {"sheets_100k", "sheets_1m", "plate_1m"})
    benchmark::RegisterBenchmark((std::string("pick_first/") + name).c_str(), first_pick, std::string(name))
        ->Unit(benchmark::kMillisecond);
  for (int n : {10, 20, 40, 80, 100}) {
    const std::string name = "cube_" + std::to_string(n);
    benchmark::RegisterBenchmark(("pick/" + name).c_str(), pick, name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
