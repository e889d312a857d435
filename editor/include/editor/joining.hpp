#pragma once
// Joining two objects along the element faces they share: the face matching of the evaluation, the
// node merge of the join, the merge of two object numbers into one, and the operations of the join
// dialog that drive them.

#include <cstdint>
#include <vector>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "editor/model_editor.hpp"

namespace editor {

namespace op {
inline constexpr int join_preview = 46;
inline constexpr int join_evaluate = 47;
inline constexpr int join_and_close = 48;
inline constexpr int join_merge_numbers = 49;
}  // namespace op

inline constexpr int join_dialog = 1664;

// Two nodes coincide when each coordinate differs by at most this much (single precision).
inline constexpr float join_coincidence = 0.01f;

// The matches of the faces of the active object (4 node numbers each, `faces_a`) with those of the
// second object (`faces_b`): match_a[i] is the 1-based position of the B face that face i+1 of A
// matched, 0 for none; case_b[j] is the case (1..4) of the last A face that matched B face j+1, 0
// for none. `coordinates` holds x, y, z of node v at 3 (v - 1). The case is chosen by the first
// corner of B that coincides with a1; a B face whose chosen case does not fit is rejected; B faces
// are tried in list order and the first match wins. A grid on B's corner nodes gives the candidates.
void match_join_faces(const float* coordinates, std::int32_t node_count, const std::vector<std::int32_t>& faces_a,
                      const std::vector<std::int32_t>& faces_b, std::vector<std::int32_t>& match_a,
                      std::vector<std::int32_t>& case_b);

// The node map of a join: map[b] = a for every corner b of a matched B face, by B's case; self-maps
// are left out and a chain of maps ends on a node that is not mapped itself (a ring is dropped).
// Indexed 1..node_count (entry 0 unused).
std::vector<std::int32_t> join_node_map(std::int32_t node_count, const std::vector<std::int32_t>& faces_a,
                                        const std::vector<std::int32_t>& faces_b,
                                        const std::vector<std::int32_t>& match_a,
                                        const std::vector<std::int32_t>& case_b);

// Applies a node map: element references follow the map, the surviving nodes close up in ascending
// order with their coordinates, kind pairs and the per-node codes given, and the node count drops.
void merge_mapped_nodes(core::ModelMesh& m, core::OneBased<std::int32_t, 1>& node_codes,
                        std::vector<std::int32_t>& map);

// True when applying `map` would leave an element of positive corners with a corner that is not.
bool join_would_invert(const core::ModelMesh& m, const std::vector<std::int32_t>& map);

// Makes one object number of objects a and s (the active and the second object): the higher number
// leaves every per-object array, the lower one takes the values the merge gives it, and every stored
// object reference follows. The object count drops by one; the mesh's active object is the merged one.
void merge_object_numbers(core::CaseData& c, core::ModelMesh& m, std::int32_t a, std::int32_t s);

// Gives every object joined to `start` by a chain of join partners, either way, the movement
// assignment of `start` for every weld and movement. Ends on rings.
void spread_along_join_partners(const core::OneBased<std::int32_t, 1>& join_partner, std::int32_t object_count,
                                core::OneBased<std::int32_t, 3>& flags, std::int32_t start);

// `join_objects` in modes 1 (evaluate), 2 (join, then merge with join kind 1) and 3 (merge).
void join_objects(EditorContext& cx, int mode, int join_kind);

void join_preview(EditorContext& cx);        // op 46
void join_evaluate(EditorContext& cx);       // op 47
void join_and_close(EditorContext& cx);      // op 48
void join_merge_numbers(EditorContext& cx);  // op 49

}  // namespace editor
