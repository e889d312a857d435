#pragma once
// The tool connections of weld-strength testing (group "Weld strength testing" of dialog 6112): a
// connection is the set of outer surface nodes by which one test tool holds the specimen. It is
// created from the faces looking in one axis direction, narrowed by a range of face angles and by
// x, y and z limits, selected and removed. Every node carries the number of the connection it
// belongs to, 0 for none.

#include <cstdint>

#include "core/case_data.hpp"
#include "core/model_mesh.hpp"
#include "editor/model_editor.hpp"

namespace editor {

namespace op {
inline constexpr int remove_tool_connection = 62;
inline constexpr int select_tool_connection = 63;
inline constexpr int add_tool_connection_right = 64;  // 64 to 69: +x, -x, +y, -y, +z, -z
inline constexpr int add_tool_connection_bottom = 69;
inline constexpr int modify_tool_connection = 70;
inline constexpr int strength_testing_switch = 71;
}  // namespace op

// Results of find_tool_connection_faces.
inline constexpr int connection_search_done = 0;
inline constexpr int connection_add_refused = 1;
inline constexpr int connection_modify_refused = 2;

// The face search. Mode 1 adds a connection for op 64 to 69 (a new active connection when the
// faces hold at least 4 free nodes, of which the outermost layer is kept); mode 2 narrows the
// active connection to its record's range and limits (op 70). Faces of electrodes and faces on a
// symmetry plane in force are never taken; nodes of other connections keep their numbers. Returns
// one of the results above; a refused add leaves the connections as they were, a refused modify
// leaves the nodes of the active connection numbered (the caller restores the exact node set).
int find_tool_connection_faces(int mode, int op, core::CaseData& c, const core::ModelMesh& m);

// The acceptance threshold of a face normal for a range of faces in degrees, in single precision.
float tool_connection_threshold(float range);

void remove_tool_connection(EditorContext& cx);       // op 62
void select_tool_connection(EditorContext& cx);       // op 63
void add_tool_connection(EditorContext& cx, int op);  // ops 64 to 69
void modify_tool_connection(EditorContext& cx);       // op 70
void switch_strength_testing(EditorContext& cx);      // op 71

}  // namespace editor
