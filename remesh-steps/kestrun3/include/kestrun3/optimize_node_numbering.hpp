// The node renumbering step: reads the assembled mesh named in the control file, looks for a node
// numbering with a smaller bandwidth by trying every node as the start of a breadth-first
// numbering, and writes the mesh back under the same name in the new numbering.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/one_based.hpp"
#include "remesh_steps/frame.hpp"

namespace kestrun3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_mesh_unreadable = 2;
inline constexpr int status_not_a_mesh = 4;  // the control file names something other than a mesh file

// The mesh file named by a control-file record 1 ("mesh3.gen" for the wizard's placeholder title).
std::string mesh_file_name(std::string_view record_1);

// Neighbour lists in the order the neighbours are first met: element by element, node positions
// 1 to 8. Node o's list is neighbours[(o - 1) * slots ...] with count(o) entries. The lists start
// with 48 slots per node and grow (every list at once) when one node has more neighbours.
struct NeighbourLists {
  int node_count = 0;
  int slots = 48;
  std::vector<std::int32_t> neighbours;
  core::OneBased<std::int32_t, 1> count;
  int bandwidth = 0;  // of the numbering the lists were built from
  // The elements the lists were built from (per_element node numbers each, a 0 ending an element),
  // which the fast search may go through in place of the lists; empty when not known.
  int per_element = 0;
  std::vector<std::int32_t> element_nodes;
  std::span<const std::int32_t> of(int o) const {
    return {neighbours.data() + std::size_t(o - 1) * std::size_t(slots), std::size_t(count(o))};
  }
};

// element_nodes holds per_element node numbers per element; a 0 ends an element's nodes.
NeighbourLists list_neighbours(int element_count, int node_count, int per_element,
                               std::span<const std::int32_t> element_nodes);

struct Numbering {
  bool improved = false;
  int bandwidth = 0;                           // the best found (the starting one when not improved)
  core::OneBased<std::int32_t, 1> new_number;  // per old node; empty when not improved
  core::OneBased<std::int32_t, 1> old_node;    // per new number; empty when not improved
};

// One trial from start node s: numbers every node or is given up as soon as a difference reaches
// `bound`. Returns the trial's bandwidth with `number` holding the new number of each node, or -1.
// `number` and `queue` hold N entries and are cleared first.
int number_from_start(const NeighbourLists& lists, int s, int bound, core::OneBased<std::int32_t, 1>& number,
                      core::OneBased<std::int32_t, 1>& queue);

// The search, one trial per start node in turn with both arrays cleared for each: the reference.
Numbering find_min_bandwidth_numbering(const NeighbourLists& lists);
// The same result, found faster: compact lists, start nodes that cannot beat the best skipped,
// trials run ahead on `threads` threads.
Numbering find_min_bandwidth_numbering_fast(const NeighbourLists& lists, int threads);
// The fast search with the start nodes taken in `order` (each of 1..N once; empty: 1 to N) rather
// than in turn: the result is the same whatever the order, as it is whatever the threads' timing.
// Once the trials have numbered `costly_work` nodes (-1: 32 N) the remaining starts are first
// swept in groups for levels too large to beat the best; `wide_sweeps` false keeps those sweeps to
// the narrow kind even where the processor has the 512-bit vector extensions.
Numbering find_min_bandwidth_numbering_in_order(const NeighbourLists& lists, int threads,
                                                std::span<const std::int32_t> order, std::int64_t costly_work = -1,
                                                bool wide_sweeps = true);

// Whether this processor runs the wide sweeps (the 512-bit vector extensions), and how many starts
// one sweep takes, wide and narrow.
bool wide_sweeps_available();
int sweep_lanes(bool wide);
// The level sweep of the fast search on its own, for tests: per start (mesh numbers; the first
// `sweep_lanes(wide)` are swept), 1 when none of its levels beyond the start, within
// its part, holds `bound` nodes or more. `wide` takes the wide sweep where the processor has it,
// through the lists' elements when they hold them.
std::vector<std::uint8_t> swept_starts(const NeighbourLists& lists, std::span<const std::int32_t> starts, int bound,
                                       bool wide);

// Lists and search: threads 0 runs the reference search, otherwise the fast one.
Numbering build_node_adjacency(int element_count, int node_count, int per_element,
                               std::span<const std::int32_t> element_nodes, int threads);

// The work of the step, for the frame. Returns the status.
int optimize_node_numbering(remesh_steps::StepRun& run);

}  // namespace kestrun3
