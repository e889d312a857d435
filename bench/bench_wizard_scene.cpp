// The wizard's model scene, rebuilt on every event of the model steps: two sheets of about 12.5k, 100k,
// 125k and 1M hexahedra with two tool plates of 10,082 triangles each and 10 existing connections,
// built into the headless kit's scene (the boundary faces are the editor's cached list, extracted
// once). Goals on one core: 8 ms at 100k elements (the model file's cap), 80 ms at 1M, and
// t(8x) / t(x) at most 10 (12.5k against 100k, 125k against 1M). Run for example:
//   taskset -c 3 bench_wizard_scene --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// No outside anchor: filling a scene from arrays by these colour rules is no library's job as such.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "core/boundary_faces.hpp"
#include "core/connections.hpp"
#include "synthetic_model.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "view/wizard_scene.hpp"

namespace {

struct Model {
  bench_gen::SyntheticModel m;
  core::ConnectionTables connections;
};

// Two sheets of n x n elements, two elements thick each; plates of 71 x 71 squares; ten connections
// spread over the sheets, alternately tilted.
const Model& cached(int n) {
  static std::map<int, std::unique_ptr<Model>> cache;
  auto& slot = cache[n];
  if (slot) return *slot;
  slot = std::make_unique<Model>();
  bench_gen::ModelSpec spec;
  spec.shape = bench_gen::ModelSpec::Shape::sheets;
  spec.n = n;
  spec.layers = 2;
  spec.tools = 2;
  spec.plate_divisions = 71;
  slot->m = bench_gen::make_model(spec);
  core::ModelMesh& mesh = slot->m.mesh;
  core::extract_boundary_faces(mesh.ElementConnectivity, mesh.boundary_faces, mesh.element_count);
  mesh.boundary_faces_valid = 1;
  core::ConnectionTables& c = slot->connections;
  core::resize_existing_connections(10, 0, c);
  c.existing_connection_count = 10;
  for (int i = 1; i <= 10; ++i) {
    const float r[9] = {
        i % 2 ? 0.0f : 0.3f, 0, 1, 0.25f * float(n) * float(i) / 10.0f, 0.1f * float(n), 1.0f, 5, 1, 20};
    for (int j = 1; j <= 9; ++j) c.existing_connections(j, i) = r[j - 1];
  }
  return *slot;
}

void wizard_scene(benchmark::State& state) {
  kit::start_headless();
  const Model& model = cached(static_cast<int>(state.range(0)));
  const core::ModelMesh& mesh = model.m.mesh;
  const view::ModelSceneMesh scene_mesh =
      view::model_scene_mesh(mesh, model.m.objects.case_object_count, model.m.node_connections);
  const view::ModelSceneTools tools = view::model_scene_tools(mesh, model.m.tool_count);
  const view::ModelSceneConnections links = view::model_scene_connections(model.connections);
  view::WizardSceneHighlights h;
  h.active_object = 1, h.active_tool = 1, h.selected_tools = {2, 0}, h.active_connection = 3, h.marked_code = 2;
  h.switches.connection_display = 1, h.switches.tool_display = 1, h.switches.node_code_switch = 1;
  h.switches.face_reversal = 1;
  int capacity = 0;
  for (auto _ : state) {
    view::build_wizard_model_scene(scene_mesh, links, tools, h, capacity);
    benchmark::DoNotOptimize(capacity);
  }
  const kit::SceneData& s = *kit::current_scene();
  state.counters["elements"] = mesh.element_count;
  state.counters["faces"] = mesh.boundary_faces.face_count;
  state.counters["facets"] = kit::facet_count(s);
  state.counters["vertices"] = kit::vertex_count(s);
  state.SetComplexityN(mesh.element_count);
  kit::stop();
}

// The kit's share: the same scene replayed into a new scene, vertices in one call and facets one by
// one with their materials, without the colour rules. The wizard scene's time less this is the builder's.
void scene_replay(benchmark::State& state) {
  kit::start_headless();
  const Model& model = cached(static_cast<int>(state.range(0)));
  const core::ModelMesh& mesh = model.m.mesh;
  view::WizardSceneHighlights h;
  h.switches.connection_display = 1, h.switches.tool_display = 1;
  int capacity = 0;
  view::build_wizard_model_scene(
      view::model_scene_mesh(mesh, model.m.objects.case_object_count, model.m.node_connections),
      view::model_scene_connections(model.connections), view::model_scene_tools(mesh, model.m.tool_count), h, capacity);
  const std::shared_ptr<const kit::SceneData> built = kit::current_scene();
  const kit::SceneData& b = *built;
  for (auto _ : state) {
    kit::open_scene(b.requested_vertices, b.requested_facets, b.requested_materials);
    kit::add_vertices(b.x, b.y, b.z);
    for (int f = 1; f <= kit::facet_count(b); ++f) {
      kit::use_material(b.facet_material[static_cast<std::size_t>(f - 1)]);
      kit::add_facet(kit::facet_corners(b, f));
    }
    kit::close_scene();
  }
  state.counters["facets"] = kit::facet_count(b);
  state.counters["vertices"] = kit::vertex_count(b);
  kit::stop();
}

}  // namespace

// n = 56, 158, 177, 500: 12,544, 99,856, 125,316 and 1,000,000 elements.
BENCHMARK(wizard_scene)->Arg(56)->Arg(158)->Arg(177)->Arg(500)->Unit(benchmark::kMillisecond);

BENCHMARK(scene_replay)->Arg(158)->Arg(500)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
