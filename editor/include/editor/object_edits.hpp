#pragma once
// The operations of step 2 that change objects as a whole: moving and rotating the active object
// with everything that hangs on it, the moves of the active tool's plate, mirroring the active
// object in a coordinate plane, deleting it, and the settings of materials, coating squeeze-out,
// electrode cooling and the tools' mechanical action.

#include <cstdint>
#include <vector>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "editor/model_editor.hpp"

namespace editor {

namespace op {
inline constexpr int move_plus = 12;
inline constexpr int delete_object = 13;
inline constexpr int mirror_xy = 27;
inline constexpr int mirror_yz = 28;
inline constexpr int mirror_zx = 29;
inline constexpr int material_typed = 31;
inline constexpr int material_group_chosen = 32;
inline constexpr int material_chosen = 33;
inline constexpr int fill_squeeze_out = 34;
inline constexpr int squeeze_out_ok = 35;
inline constexpr int squeeze_out_mode = 36;
inline constexpr int move_minus = 37;
inline constexpr int mechanical_action = 44;
inline constexpr int electrode_cooling = 45;
inline constexpr int lowest_x_to_zero = 81;
inline constexpr int lowest_y_to_zero = 82;
inline constexpr int lowest_z_to_zero = 83;
}  // namespace op

inline constexpr int squeeze_out_dialog = 1656;

// --- moving ---

// Turns the pair (a, b) by `delta` radians about the axis normal to it, in single precision: a
// point within 0.001 of the axis is put onto it.
void rotate_pair(float& a, float& b, float delta);

// The moved group of `active`: the object, its layer chains both ways, the base object they end on,
// and the join chains forward and backward from the base, each with its layer chains. Every walk
// ends at an object already met or at a link outside 1..object count. Flags are indexed 1..n
// (entry 0 unused).
std::vector<char> moved_group(const core::ObjectTable& o, std::int32_t active);

// The geometry of one move: modes 1 and -1 move the active object's group by plus or minus the
// placement values, 11 to 13 first set dx, dy or dz so that the lowest x, y or z of the active
// object becomes 0 (the mode then acts as 1); 2 and -2 move the active tool's plate points, 3
// resizes the plate to its two widths, 4 turns the side the plate faces. Returns the mode acted on.
int transform_active_object(EditorContext& cx, int mode);

// Ops 12, 37 and 81 to 83: the questions, the move and the redraw.
void move_active_object(EditorContext& cx, int op);

// --- mirroring ---

// Mirror results.
inline constexpr int mirror_done = 0;
inline constexpr int mirror_no_face_in_plane = 1;
inline constexpr int mirror_node_below_plane = 2;

// Completes the active object with its image in plane 1 (xy), 2 (yz) or 3 (zx), fusing the two
// halves along the plane; on success clears that plane's symmetry flag and recomputes the object's
// centroid. Rebuilds the boundary faces in every case; draws nothing. Returns one of the results
// above.
int mirror_active_object(EditorContext& cx, int plane);

// Ops 27 to 29: the refusals, the question, the mirror and its messages.
void mirror_object(EditorContext& cx, int plane);

// --- deleting ---

// Mode 1 deletes the active object: its elements, the nodes no other element uses, its entry of
// every per-object list and its movement slot; references to later objects are lowered and
// references to it cleared. Mode 2 removes the active tool (remove_active_tool); other modes change nothing.
void delete_object_or_tool(EditorContext& cx, int mode);

// Op 13.
void delete_active_object(EditorContext& cx);

// --- settings ---

void material_typed(EditorContext& cx);         // op 31
void material_group_chosen(EditorContext& cx);  // op 32
void material_chosen(EditorContext& cx);        // op 33
void fill_squeeze_out(EditorContext& cx);       // op 34
void squeeze_out_ok(EditorContext& cx);         // op 35
void squeeze_out_mode(EditorContext& cx);       // op 36
void mechanical_action(EditorContext& cx);      // op 44
void electrode_cooling(EditorContext& cx);      // op 45

}  // namespace editor
