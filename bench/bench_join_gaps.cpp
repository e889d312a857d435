// Joining objects and closing gaps on one core.
//   join_evaluation/220: the face matching of two slab objects of about 98k boundary faces each
//     (220 x 220 x 1 elements each, their own nodes on the shared plane). Goal <= 20 ms.
//   join_and_merge/100: the node map, the node merge and the merge of the two object numbers on a
//     100^3 block of two slab objects (1M elements). Goal <= 100 ms.
//   gap_closing/n: two sheets of n x n x 2 elements each 0.1 mm apart, an electrode 0.2 mm above and
//     one 0.2 mm below them, each under a tool plate: the tool contact, the groups and three rounds.
//     n = 500 gives 1M elements: goal <= 1 s in all and <= 0.3 s per round; n = 158 (100k): <= 50 ms.
//   tool_contact/n/k: one call of the tool contact for a plate of 2 k^2 triangles on the upper
//     electrode of that model (k = 1: two triangles; k = 100: 20k triangles). Goal < 50 ms per tool.
//   taskset -c 3 bench_join_gaps --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/object_boxes.hpp"
#include "core/object_groups.hpp"
#include "core/object_table.hpp"
#include "editor/gap_closing.hpp"
#include "editor/joining.hpp"
#include "synthetic_mesh.hpp"

namespace {

struct Model {
  core::ModelMesh m;
  core::CaseData c;
};

void start_model(Model& r, std::int32_t objects) {
  std::int32_t a = 0, b = 0;
  core::init_model_mesh(r.m, a, b);
  r.c.objects.symmetry_xy = r.c.objects.symmetry_yz = r.c.objects.symmetry_zx = 0;
  r.c.objects.case_object_count = objects;
  core::resize_object_name_arrays(r.c.objects, r.m);
  r.c.welds.weld_count = 1;
  r.c.welds.max_movements = 1;
  r.c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(1, 1, objects + 10);
  core::resize_all_object_arrays(r.c.objects, 1, 1, r.c.movements.moved_object_flags);
  for (int k = 1; k <= objects; ++k) r.c.objects.object_kind(k) = core::object_kind_workpiece;
}

// Appends mesh s, shifted, as objects numbered from `first_object`.
void append(core::ModelMesh& m, const bench_gen::SyntheticMesh& s, float dx, float dy, float dz,
            std::int32_t first_object) {
  const std::int32_t nn = m.node_count, ne = m.element_count;
  core::OneBased<float, 2> x(3, nn + s.node_count);
  core::OneBased<std::int32_t, 2> e(8, ne + s.element_count);
  core::OneBased<std::int32_t, 1> ids(ne + s.element_count);
  std::copy_n(m.NodeCoordinates.data(), 3 * static_cast<std::size_t>(nn), x.data());
  std::copy_n(m.ElementConnectivity.data(), 8 * static_cast<std::size_t>(ne), e.data());
  std::copy_n(m.ElementObjectIds.data(), static_cast<std::size_t>(ne), ids.data());
  for (std::int32_t v = 1; v <= s.node_count; ++v) {
    x(1, nn + v) = s.coordinates(1, v) + dx;
    x(2, nn + v) = s.coordinates(2, v) + dy;
    x(3, nn + v) = s.coordinates(3, v) + dz;
  }
  for (std::int32_t k = 1; k <= s.element_count; ++k) {
    for (int j = 1; j <= 8; ++j) e(j, ne + k) = s.connectivity(j, k) + nn;
    ids(ne + k) = s.object_ids(k) + first_object - 1;
  }
  m.NodeCoordinates = std::move(x);
  m.ElementConnectivity = std::move(e);
  m.ElementObjectIds = std::move(ids);
  m.node_count = nn + s.node_count;
  m.element_count = ne + s.element_count;
  m.NodeKindPairs = core::OneBased<std::int32_t, 2>(2, m.node_count);
}

void finish(Model& r) {
  core::ModelMesh& m = r.m;
  const std::int32_t n = r.c.objects.case_object_count;
  core::compute_object_centroids(m.element_count, n, m.node_count, m.ElementObjectIds, m.ElementConnectivity,
                                 m.ObjectCentroids, m.NodeCoordinates);
  core::compute_object_boxes(m.element_count, n, m.node_count, m.ElementObjectIds, m.ElementConnectivity,
                             m.NodeCoordinates, m.ObjectBoxes);
  core::extract_boundary_faces(m.ElementConnectivity, m.boundary_faces, m.element_count);
  m.boundary_faces_valid = 1;
  // The surface nodes: every node of a boundary face, code 0.
  std::vector<char> seen(static_cast<std::size_t>(m.node_count) + 1, 0);
  std::vector<std::int32_t> list;
  for (std::int32_t f = 1; f <= m.boundary_faces.face_count; ++f)
    for (int i = 1; i <= 4; ++i) {
      const std::int32_t v = m.boundary_faces.faces(i, f);
      if (!seen[static_cast<std::size_t>(v)]) list.push_back(v);
      seen[static_cast<std::size_t>(v)] = 1;
    }
  m.surface_node_count = static_cast<std::int32_t>(list.size());
  m.surface_node_list = core::OneBased<std::int32_t, 1>(std::max(m.node_count, 1));
  std::copy(list.begin(), list.end(), m.surface_node_list.data());
  m.node_symmetry_codes = core::OneBased<float, 1>(std::max(m.node_count, 1));
}

// Two slab objects of one block, their own nodes on the shared plane.
Model slabs(int nx, int ny, int nz) {
  Model r;
  start_model(r, 2);
  bench_gen::BlockSpec s;
  s.nx = nx;
  s.ny = ny;
  s.nz = nz;
  s.objects = 2;
  s.duplicate_interfaces = true;
  s.spacing = 0.25f;
  append(r.m, bench_gen::make_block(s), 0, 0, 0, 1);
  finish(r);
  return r;
}

void faces_of(const core::ModelMesh& m, std::int32_t object, std::vector<std::int32_t>& out) {
  out.clear();
  for (std::int32_t f = 1; f <= m.boundary_faces.face_count; ++f)
    if (m.ElementObjectIds(m.boundary_faces.owners(f)) == object)
      for (int i = 1; i <= 4; ++i) out.push_back(m.boundary_faces.faces(i, f));
}

void join_evaluation(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Model r = slabs(n, n, 2);
  std::vector<std::int32_t> fa, fb, match, cases;
  for (auto _ : state) {
    faces_of(r.m, 1, fa);
    faces_of(r.m, 2, fb);
    editor::match_join_faces(r.m.NodeCoordinates.data(), r.m.node_count, fa, fb, match, cases);
    benchmark::DoNotOptimize(match.data());
  }
  state.counters["faces_a"] = static_cast<double>(fa.size() / 4);
  state.counters["faces_b"] = static_cast<double>(fb.size() / 4);
  state.counters["matched"] =
      static_cast<double>(std::count_if(match.begin(), match.end(), [](std::int32_t v) { return v != 0; }));
}

void join_and_merge(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Model base = slabs(n, n, n);
  std::vector<std::int32_t> fa, fb, match, cases;
  faces_of(base.m, 1, fa);
  faces_of(base.m, 2, fb);
  editor::match_join_faces(base.m.NodeCoordinates.data(), base.m.node_count, fa, fb, match, cases);
  std::int32_t merged_nodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Model w = base;
    state.ResumeTiming();
    std::vector<std::int32_t> map = editor::join_node_map(w.m.node_count, fa, fb, match, cases);
    editor::merge_mapped_nodes(w.m, w.c.connections.node_codes, map);
    editor::merge_object_numbers(w.c, w.m, 1, 2);
    benchmark::DoNotOptimize(w.m.ElementConnectivity.data());
    merged_nodes = base.m.node_count - w.m.node_count;
    state.PauseTiming();
    w = Model{};
    state.ResumeTiming();
  }
  state.counters["elements"] = base.m.element_count;
  state.counters["merged_nodes"] = merged_nodes;
}

// A plate of 2 k^2 triangles over [x0, x1] x [y0, y1] at height z, normals towards `down`.
void plate(core::ModelMesh& m, int tool, int k, float x0, float x1, float y0, float y1, float z, bool down) {
  const int points = (k + 1) * (k + 1), facets = 2 * k * k;
  if (points > m.max_tool_surface_nodes || facets > m.max_tool_surface_facets) {
    core::OneBased<float, 3> p(9, std::max(points, m.max_tool_surface_nodes), 3);
    core::OneBased<std::int32_t, 3> f(9, std::max(facets, m.max_tool_surface_facets), 3);
    for (int t = 1; t <= 9; ++t) {
      for (int j = 1; j <= m.max_tool_surface_nodes; ++j)
        for (int i = 1; i <= 3; ++i) p(t, j, i) = m.tool_surface_nodes(t, j, i);
      for (int j = 1; j <= m.max_tool_surface_facets; ++j)
        for (int i = 1; i <= 3; ++i) f(t, j, i) = m.tool_surface_facets(t, j, i);
    }
    m.max_tool_surface_nodes = p.extent(2);
    m.max_tool_surface_facets = f.extent(2);
    m.tool_surface_nodes = std::move(p);
    m.tool_surface_facets = std::move(f);
  }
  auto id = [k](int i, int j) { return 1 + i + (k + 1) * j; };
  for (int j = 0; j <= k; ++j)
    for (int i = 0; i <= k; ++i) {
      m.tool_surface_nodes(tool, id(i, j), 1) = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(k);
      m.tool_surface_nodes(tool, id(i, j), 2) = y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(k);
      m.tool_surface_nodes(tool, id(i, j), 3) = z;
    }
  int f = 0;
  for (int j = 0; j < k; ++j)
    for (int i = 0; i < k; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      const int tri[2][3] = {{a, b, c}, {a, c, d}};
      for (auto& t : tri) {
        ++f;
        // (V3 - V1) x (V2 - V1) points down for a counter-clockwise triangle.
        const int order[3] = {t[0], down ? t[1] : t[2], down ? t[2] : t[1]};
        for (int q = 0; q < 3; ++q) m.tool_surface_facets(tool, f, q + 1) = order[q];
      }
    }
  m.tool_surface_node_counts(tool) = points;
  m.tool_surface_facet_counts(tool) = facets;
}

// Sheets 1 (z 0..0.5) and 2 (z 0.6..1.1), electrode 3 (5 mm cube) 0.2 above, electrode 4 0.2 below,
// tool plates on the electrodes' far faces.
Model spot_weld(int n, int plate_cells) {
  Model r;
  start_model(r, 4);
  bench_gen::SyntheticMesh sheets = bench_gen::make_two_sheets(n, n, 2);
  // The upper sheet has its own nodes on the contact plane: it moves up 0.1 with them.
  std::vector<char> upper(static_cast<std::size_t>(sheets.node_count) + 1, 0);
  for (std::int32_t e = 1; e <= sheets.element_count; ++e)
    if (sheets.object_ids(e) == 2)
      for (int j = 1; j <= 8; ++j) upper[static_cast<std::size_t>(sheets.connectivity(j, e))] = 1;
  for (std::int32_t v = 1; v <= sheets.node_count; ++v)
    if (upper[static_cast<std::size_t>(v)]) sheets.coordinates(3, v) += 0.1f;
  append(r.m, sheets, 0, 0, 0, 1);
  const float mid = 0.25f * static_cast<float>(n) / 2.0f;
  bench_gen::BlockSpec e;
  e.nx = e.ny = e.nz = 20;
  e.spacing = 0.25f;
  const bench_gen::SyntheticMesh cube = bench_gen::make_block(e);
  float top = -1e9f;
  for (std::int32_t v = 1; v <= r.m.node_count; ++v) top = std::max(top, r.m.NodeCoordinates(3, v));
  append(r.m, cube, mid - 2.5f, mid - 2.5f, top + 0.2f, 3);
  append(r.m, cube, mid - 2.5f, mid - 2.5f, -5.2f, 4);
  r.c.objects.object_kind(3) = r.c.objects.object_kind(4) = core::object_kind_electrode;
  plate(r.m, 1, plate_cells, mid - 3.0f, mid + 3.0f, mid - 3.0f, mid + 3.0f, top + 5.2f, true);
  plate(r.m, 2, 1, mid - 3.0f, mid + 3.0f, mid - 3.0f, mid + 3.0f, -5.2f, false);
  r.c.tool_count = 2;
  finish(r);
  r.c.objects.object_groups = core::OneBased<std::int32_t, 1>(5);
  core::number_object_groups(4, r.c.objects.interface_objects, r.c.objects.object_kind, r.c.objects.join_partner,
                             r.c.objects.object_groups, r.c.objects.coating_parent);
  return r;
}

void gap_closing(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Model base = spot_weld(n, 1);
  bool closed = false;
  for (auto _ : state) {
    state.PauseTiming();
    Model w = base;
    state.ResumeTiming();
    closed = editor::close_object_gaps(w.m, w.c.objects, w.c.tool_count, w.c.objects.object_groups);
    benchmark::DoNotOptimize(w.m.NodeCoordinates.data());
    state.PauseTiming();
    w = Model{};
    state.ResumeTiming();
  }
  if (!closed) state.SkipWithError("the gaps were not closed");
  state.counters["elements"] = base.m.element_count;
  state.counters["rounds"] = 3;
}

void tool_contact(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), k = static_cast<int>(state.range(1));
  const Model base = spot_weld(n, k);
  int coded = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Model w = base;
    state.ResumeTiming();
    editor::snap_nodes_to_facing_surface(1, 2, w.m);
    benchmark::DoNotOptimize(w.m.node_symmetry_codes.data());
    state.PauseTiming();
    coded = 0;
    for (std::int32_t v = 1; v <= w.m.node_count; ++v) coded += w.m.node_symmetry_codes(v) < 0.0f ? 1 : 0;
    w = Model{};
    state.ResumeTiming();
  }
  state.counters["elements"] = base.m.element_count;
  state.counters["surface_nodes"] = base.m.surface_node_count;
  state.counters["coded"] = coded;
}

}  // namespace

BENCHMARK(join_evaluation)->Arg(220)->Unit(benchmark::kMillisecond);
BENCHMARK(join_and_merge)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(gap_closing)->Arg(158)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(tool_contact)->Args({500, 1})->Args({500, 100})->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
