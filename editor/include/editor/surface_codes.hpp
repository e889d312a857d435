#pragma once
// Symmetry surface codes of the model mesh: the surface nodes (nodes of element faces that no other
// element shares), a three-digit code per node telling on which active symmetry plane it lies (units
// z = 0, tens y = 0, hundreds x = 0; 10000 "unset"), and the list reduced to the nodes of faces not
// lying wholly on coded planes. The routines work in O(elements) with per-node flags and a face hash;
// their results (list order, codes, counts, progress values) are those of the plain pairwise search.

#include <cstdint>

#include "core/one_based.hpp"

namespace editor {

// The six faces of a hexahedron as this module takes them: positions 1..8 in the element.
inline constexpr int surface_face_nodes[6][4] = {{1, 2, 3, 4}, {7, 8, 5, 6}, {1, 2, 5, 6},
                                                 {7, 2, 3, 6}, {7, 8, 3, 4}, {1, 8, 5, 4}};

// Called with each new progress value (only when it changes); may be empty.
using ProgressFn = void (*)(int percent, void* data);

// Lists the nodes of every face that no other element shares, in order of discovery (element, face,
// node), each once, into list(1..count); entries after count are left as they are.
void collect_surface_nodes(std::int32_t& count, const core::OneBased<std::int32_t, 2>& connectivity,
                           core::OneBased<std::int32_t, 1>& list, std::int32_t element_count,
                           ProgressFn progress = nullptr, void* progress_data = nullptr);

// Gives the code of seed node s1 to s2..s4 and to the nodes of every listed face lying in the seed
// face's plane, merging digit by digit. A seed without code gets 10000 and a loose tolerance.
// Degenerate faces (no normal) are passed over; a degenerate seed codes only its own four nodes.
void merge_surface_codes(const core::OneBased<float, 2>& coordinates, core::OneBased<float, 1>& codes,
                         const core::OneBased<std::int32_t, 1>& list,
                         const core::OneBased<std::int32_t, 2>& connectivity, std::int32_t s1, std::int32_t s2,
                         std::int32_t s3, std::int32_t s4, std::int32_t& counter, std::int32_t element_count,
                         std::int32_t list_capacity);

// Keeps in the list, in list order, only the nodes of listed faces with at least one uncoded node;
// the freed entries become 0 and both counts get the new length.
void mark_covered_face_nodes(const core::OneBased<float, 1>& codes, core::OneBased<std::int32_t, 1>& list,
                             const core::OneBased<std::int32_t, 2>& connectivity, std::int32_t& list_count,
                             std::int32_t& surface_count, std::int32_t element_count, std::int32_t list_capacity);

// The merge of one target code from a source code; counter grows when the target had no code.
void merge_code(float& target, float source, std::int32_t& counter);

// The whole run before a model write: clears and snaps (|c| < 0.001 becomes 0), collects, codes each
// active plane from its first seed, reduces the list. Shows progress dialog 1657 from 1501 nodes on.
void compute_surface_codes(std::int32_t element_count, std::int32_t& surface_node_value, std::int32_t node_count,
                           std::int32_t symmetry_xy, std::int32_t symmetry_yz, std::int32_t symmetry_zx,
                           std::int32_t& coded_counter, const core::OneBased<std::int32_t, 2>& connectivity,
                           core::OneBased<std::int32_t, 1>& list, core::OneBased<float, 1>& codes,
                           core::OneBased<float, 2>& coordinates);

// The seed face of a plane (axis 1 x, 2 y, 3 z is the plane's normal axis): the first node in number
// order on this plane only whose fourth incident element with four or more nodes on the plane gives
// the first four on-plane nodes of that element. Returns false when there is none.
bool find_seed_face(int axis, std::int32_t node_count, std::int32_t element_count,
                    const core::OneBased<std::int32_t, 2>& connectivity, const core::OneBased<float, 2>& coordinates,
                    std::int32_t seed[4]);

}  // namespace editor
