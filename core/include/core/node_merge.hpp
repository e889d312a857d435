#pragma once
// Merging of coincident nodes and mirroring of an object's mesh within its own extent.
//
// Nodes coincide when they differ by at most 0.001 mm in each axis separately, the differences
// taken in 32-bit reals. Nodes are taken in number order: a node joins the lowest-numbered
// earlier node that is itself kept and coincides with it; otherwise it is kept. Nothing chains
// through a merged node. The kept nodes then close up in their order, and element node numbers
// follow (a merged node's number becomes its keeper's new number).
//
// The search uses a uniform grid over the kept nodes only as a filter; the tolerance test above
// decides. Nodes with a non-finite or very large coordinate stay outside the grid and are
// compared among themselves.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Coincidence tolerance in each axis.
inline constexpr float node_merge_tolerance = 0.001f;

// Merges nodes 1..node_count_in of `coordinates` (3 x nodes), renumbers elements
// 1..element_count of `element_connectivity` and writes the new node count. Entries of
// `coordinates` past the new count are not defined. An element node number above node_count_in
// moves down by the number of merged nodes; numbers below 1 stay.
void merge_coincident_nodes(OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count,
                            std::int32_t node_count_in, std::int32_t& node_count_out, OneBased<float, 2>& coordinates);

// The same, moving each node's NodeKindPairs entry (2 x nodes) with its coordinates; the pair of
// a merged node is dropped.
void merge_coincident_nodes_with_node_data(OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count,
                                           std::int32_t node_count_in, std::int32_t& node_count_out,
                                           OneBased<float, 2>& coordinates, OneBased<std::int32_t, 2>& node_kind_pairs);

// Kernel on plain arrays (0-based storage of the 1-based data): 8 node numbers per element,
// 3 coordinates per node, and 2 values per node in node_pairs (nullptr when there are none).
// Returns the new node count.
std::int32_t merge_nodes_kernel(std::int32_t* connectivity, std::int32_t element_count, std::int32_t node_count,
                                float* coordinates, std::int32_t* node_pairs);

// Mirrors the mesh within its own extent along axis 1 (x), 2 (y) or 3 (z): c' = min + max - c,
// computed as -c + (min - min(-c)); then swaps element node positions 1-2, 3-4, 5-6 and 7-8 so
// the elements keep a positive orientation. Other axis codes change nothing.
void flip_object_mesh(std::int32_t axis, OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count,
                      std::int32_t node_count, OneBased<float, 1>& x, OneBased<float, 1>& y, OneBased<float, 1>& z);

}  // namespace core
