/*
 * Reads the mesh file named by the control record, lists each node's neighbours from the
 * eight-node element connectivity, and asks a bandwidth search for a better node numbering. When
 * the search reports an improvement, coordinates are reordered and connectivity renumbered to
 * match. The mesh is then encoded and staged back to the path it was read from. The run's thread
 * count picks the serial or parallel search.
 */
#include "kestrun3/optimize_node_numbering.hpp"

#include <cmath>
#include <cstdlib>

#include "formats/generated_mesh_file.hpp"
#include "sysio/fields.hpp"

namespace kestrun3 {

namespace fs = std::filesystem;
namespace gm = formats::generated_mesh;

std::string mesh_file_name(std::string_view record_1) {
  // The placeholder title maps to a fixed file name; any other record is used as the name with
  // only trailing blanks removed, so leading blanks stay.
  if (sysio::trim(record_1) == "Insert the title of the model") return "mesh3.gen";
  return std::string(sysio::trim_right(record_1));
}

// A zero in an element's node row ends that element's nodes. Bandwidth is the largest |o - t| over
// the current numbering: nodes 3 and 7 in one element give lists {7} and {3} and bandwidth 4.
NeighbourLists list_neighbours(int element_count, int node_count, int per_element,
                               std::span<const std::int32_t> element_nodes) {
  NeighbourLists l;
  l.node_count = node_count;
  l.neighbours.assign(std::size_t(node_count) * std::size_t(l.slots), 0);
  l.count = core::OneBased<std::int32_t, 1>(node_count);
  l.per_element = per_element;
  l.element_nodes.assign(element_nodes.begin(),
                         element_nodes.begin() + std::ptrdiff_t(std::size_t(element_count) * std::size_t(per_element)));
  // More neighbours than slots: every list moves to twice the slots, in the same order.
  auto grow = [&l, node_count] {
    const int wider = l.slots * 2;
    std::vector<std::int32_t> moved(std::size_t(node_count) * std::size_t(wider), 0);
    for (int o = 1; o <= node_count; ++o) {
      std::span<const std::int32_t> old = l.of(o);
      std::copy(old.begin(), old.end(), moved.begin() + std::ptrdiff_t(std::size_t(o - 1) * std::size_t(wider)));
    }
    l.neighbours = std::move(moved);
    l.slots = wider;
  };
  for (int e = 0; e < element_count; ++e) {
    const std::int32_t* q = element_nodes.data() + std::size_t(e) * std::size_t(per_element);
    // Only nodes before the first zero are visited.
    for (int i = 0; i < per_element && q[i] != 0; ++i) {
      const int o = q[i];
      for (int k = 0; k < per_element && q[k] != 0; ++k) {
        if (k == i) continue;
        const int t = q[k];
        std::span<const std::int32_t> list = l.of(o);
        // The same pair met in a second element is not added again.
        if (std::find(list.begin(), list.end(), t) != list.end()) continue;
        // The row must be widened before writing, or the entry would spill into the next node's
        // row.
        if (l.count(o) == l.slots) grow();
        l.neighbours[std::size_t(o - 1) * std::size_t(l.slots) + std::size_t(l.count(o))] = t;
        ++l.count(o);
        l.bandwidth = std::max(l.bandwidth, std::abs(o - t));
      }
    }
  }
  return l;
}

Numbering build_node_adjacency(int element_count, int node_count, int per_element,
                               std::span<const std::int32_t> element_nodes, int threads) {
  const NeighbourLists lists = list_neighbours(element_count, node_count, per_element, element_nodes);
  // A thread count of zero selects the serial search.
  return threads == 0 ? find_min_bandwidth_numbering(lists) : find_min_bandwidth_numbering_fast(lists, threads);
}

int optimize_node_numbering(remesh_steps::StepRun& run) {
  formats::remesh_control::Control& c = run.control;
  // Mode 1 is a mesh file; mode 0 (a model data file) and any other mode are not handled here.
  if (c.input_kind != 1) return status_not_a_mesh;

  fs::path path(mesh_file_name(c.target_path));
  if (path.is_relative()) path = run.folder / path;
  gm::GeneratedMesh mesh;
  if (!gm::read(path, mesh)) return status_mesh_unreadable;
  // Coordinate values with magnitude below 0.001 become exactly zero before the renumbering.
  for (float& x : mesh.coordinates)
    if (std::fabs(x) < 0.001f) x = 0.0f;

  const int n = mesh.node_count(), e = mesh.element_count();
  const Numbering r = build_node_adjacency(
      e, n, 8, std::span<const std::int32_t>(mesh.connectivity.data(), mesh.connectivity.size()), run.threads);
  if (r.improved) {
    // old_node(k) gives the old node at new position k, while new_number maps an old number to its
    // new one.
    core::OneBased<float, 2> moved(3, n);
    for (int k = 1; k <= n; ++k)
      for (int j = 1; j <= 3; ++j) moved(j, k) = mesh.coordinates(j, r.old_node(k));
    mesh.coordinates = std::move(moved);
    // Zero entries are padding and keep their value.
    for (std::int32_t& node : mesh.connectivity)
      if (node != 0) node = r.new_number(node);
  }

  // The control file's record, not the title read, becomes the mesh title.
  mesh.title = c.target_path;
  std::string bytes;
  // An encode failure is reported as the mesh not fitting the layout.
  if (!gm::encode(mesh, bytes, gm::Layout::step_programs)) return remesh_steps::status_does_not_fit;
  return run.outputs.stage(path, bytes) ? remesh_steps::status_done : remesh_steps::status_output_failed;
}

}  // namespace kestrun3
