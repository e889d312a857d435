// The history of one node over 500 step files of a 100k-node case, warm: the node at the start, the
// middle and the end of the node-number block, and in a block shuffled in every step. The files are
// written sparse (only the records read exist on disk) into a temporary folder that goes at exit.
// Also the surface nodes per object of a 100k-node block.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "curves/nodal_curves.hpp"
#include "sparse_step_family.hpp"

namespace {

namespace fs = std::filesystem;

constexpr int steps = 500, nodes = 100000;

struct Family {
  fs::path dir;
  std::string case_path;
  bool ok = false;
  explicit Family(bool shuffled) {
    dir = fs::temp_directory_path() / ("bench_nodal_" + std::to_string(::getpid()) + (shuffled ? "_s" : "_p"));
    fs::create_directories(dir);
    case_path = (dir / "case").string();
    bench_gen::SparseFamilySpec s;
    s.steps = steps;
    s.nodes = nodes;
    s.shuffled = shuffled;
    s.readable = {1, nodes / 2, nodes, 12345};
    ok = bench_gen::write_sparse_step_family(case_path, s);
  }
  ~Family() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

Family& family(bool shuffled) {
  static std::unique_ptr<Family> plain, mixed;
  auto& f = shuffled ? mixed : plain;
  if (!f) f = std::make_unique<Family>(shuffled);
  return *f;
}

void BM_NodalGathering(benchmark::State& state) {
  const int where = static_cast<int>(state.range(0));
  const std::int32_t node = where == 0 ? 1 : where == 1 ? nodes / 2 : where == 2 ? nodes : 12345;
  Family& f = family(where == 3);
  if (!f.ok) {
    state.SkipWithError("the family could not be written");
    return;
  }
  curves::NodalGatherInput in{f.case_path, curves::step_file_name(f.case_path, 0), node, 20.0f};
  curves::NodalHistory h;
  curves::gather_nodal_history(in, h);  // warm
  if (h.point_count != steps || h.quantities(3, steps) != float(bench_gen::sparse_family_value(steps - 1, node, 2))) {
    state.SkipWithError("the history differs from the values written");
    return;
  }
  for (auto _ : state) {
    curves::gather_nodal_history(in, h);
    benchmark::DoNotOptimize(h.quantities.data());
  }
  state.counters["steps"] = steps;
  state.SetLabel(where == 0 ? "start" : where == 1 ? "middle" : where == 2 ? "end" : "shuffled");
}
BENCHMARK(BM_NodalGathering)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A block of n x n x n hexahedra in two slab objects: its 6 n^2 boundary faces and their owners.
void BM_SurfaceNodeTable(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), m = n + 1;
  const auto node = [&](int i, int j, int k) { return 1 + i + m * (j + m * k); };
  const auto element = [&](int i, int j, int k) { return 1 + i + n * (j + n * k); };
  std::vector<std::int32_t> faces, owner, objects(std::size_t(n) * n * n);
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) objects[std::size_t(element(i, j, k) - 1)] = k < n / 2 ? 1 : 2;
  const auto quad = [&](int a, int b, int c, int d, int e) {
    faces.insert(faces.end(), {a, b, c, d});
    owner.push_back(e);
  };
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      quad(node(a, b, 0), node(a + 1, b, 0), node(a + 1, b + 1, 0), node(a, b + 1, 0), element(a, b, 0));
      quad(node(a, b, n), node(a + 1, b, n), node(a + 1, b + 1, n), node(a, b + 1, n), element(a, b, n - 1));
      quad(node(a, 0, b), node(a + 1, 0, b), node(a + 1, 0, b + 1), node(a, 0, b + 1), element(a, 0, b));
      quad(node(a, n, b), node(a + 1, n, b), node(a + 1, n, b + 1), node(a, n, b + 1), element(a, n - 1, b));
      quad(node(0, a, b), node(0, a + 1, b), node(0, a + 1, b + 1), node(0, a, b + 1), element(0, a, b));
      quad(node(n, a, b), node(n, a + 1, b), node(n, a + 1, b + 1), node(n, a, b + 1), element(n - 1, a, b));
    }
  const int face_count = static_cast<int>(owner.size()), node_count = m * m * m;
  for (auto _ : state) {
    auto t = curves::build_object_surface_node_table(2, node_count, face_count, faces, owner, objects);
    benchmark::DoNotOptimize(t.rows.data());
  }
  state.counters["nodes"] = node_count;
  state.counters["faces"] = face_count;
}
BENCHMARK(BM_SurfaceNodeTable)->Arg(45)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
