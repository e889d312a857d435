#pragma once
// Step 3 of the wizard, "Machine settings" (dialog 120): the tools of the welding machine. A tool is
// a flat plate of 4 points and 2 triangles laid against the model; the dialog adds, selects, moves,
// resizes, flips and deletes tools and keeps their mechanical and electrical settings and the pair
// of connected tools between which the welding current flows.
//
// Direction codes: 1 +z (top), 2 -z (bottom), 3 +x (right), 4 -x (left), 5 +y (back), 6 -y (front).

#include <array>
#include <cstdint>

#include "core/case_data.hpp"
#include "core/model_mesh.hpp"
#include "editor/model_editor.hpp"

namespace editor {

namespace op {
inline constexpr int add_tool_top = 20;
inline constexpr int select_tool = 21;
inline constexpr int update_tool_size = 22;
inline constexpr int flip_tool = 24;
inline constexpr int move_tool_plus = 25;
inline constexpr int delete_tool = 26;
inline constexpr int move_tool_to_top = 38;
inline constexpr int move_tool_to_bottom = 39;
inline constexpr int move_tool_minus = 51;
inline constexpr int move_tool_to_right = 53;
inline constexpr int move_tool_to_left = 54;
inline constexpr int move_tool_to_back = 55;
inline constexpr int move_tool_to_front = 56;
inline constexpr int add_tool_right = 76;
inline constexpr int add_tool_left = 77;
inline constexpr int add_tool_back = 78;
inline constexpr int add_tool_front = 79;
inline constexpr int add_tool_bottom = 80;
}  // namespace op

// The direction of an add or move-to operation; 0 for other codes.
int tool_direction_of_op(int op);

// --- geometry, without the dialog or the scene ---

// A tool plate as laid against the model: 4 points in the plane of the model's extreme, the two
// triangles that face the model, and the two widths.
struct ToolPlate {
  std::array<std::array<float, 3>, 4> points{};
  std::array<std::array<std::int32_t, 3>, 2> triangles{};
  float width_1 = 0.0f, width_2 = 0.0f;
};

// The plate of a new tool in direction 1..6 over the first `node_count` nodes: the footprint of the
// nodes strictly within 0.05 of the model's extreme, enlarged by a tenth of its extent (an extent
// below 0.1 counts as 0.5) on each side.
ToolPlate lay_tool_plate(const core::OneBased<float, 2>& node_coordinates, std::int32_t node_count, int direction);

// The default settings of new tool t (1-based): its mechanical connection, action and electrical
// connection, the connected pair, and for tool 1 the first mechanical step of every programme.
void set_new_tool_defaults(core::CaseData& c, core::ModelMesh& m, std::int32_t t);

// Shifts tool t along the direction's axis until its near face lies in the plane of the model's
// extreme over the tool's footprint (the whole model when no node lies under it). Returns the
// distance moved; 0 for a direction outside 1..6.
float shift_tool_against_model(core::ModelMesh& m, std::int32_t t, int direction);

// The movement assignment of a new tool that takes slot `slot`: the slot there moves one place up,
// and the new slot becomes 0 (every weld and movement).
void insert_tool_slot(core::OneBased<std::int32_t, 3>& flags, int slot);

// Removes tool t of the case's `tool count` tools: every per-tool value of the later tools moves
// down one number, the last tool is cleared, the tool's movement slot goes, and the connected tools
// follow their plates (one equal to t becomes 0). The count and the active tool are lowered.
void remove_tool(core::CaseData& c, core::ModelMesh& m, std::int32_t t);

// --- the operations ---

// Builds the step-3 scene: the model's faces in their objects' colours, the tool plates in
// `tool_colours`, the existing connections (none highlighted). `tools` plates are drawn;
// `capacity` is what the scene capacity becomes.
void build_tool_step_scene(EditorContext& cx, std::int32_t tools, const std::array<std::uint32_t, 9>& tool_colours,
                           std::int64_t capacity);

// Adds the plate of new tool t in `direction` with its defaults and builds the step-3 scene.
// Nothing is done while the model has no nodes.
void add_tool_plate(EditorContext& cx, std::int32_t t, int direction);

// Moves the active tool against the model in `direction` and builds the step-3 scene.
void move_tool_against_model(EditorContext& cx, int direction);

void fill_tool_dialog(EditorContext& cx);     // op 15
void read_tool_dialog(EditorContext& cx);     // op 16
void add_tool(EditorContext& cx, int op);     // ops 20, 76 to 80
void select_tool(EditorContext& cx);          // op 21
void change_tool(EditorContext& cx, int op);  // ops 22, 24, 25, 51
void delete_tool(EditorContext& cx);          // op 26
// Mode 2 of delete_object_or_tool: removes the active tool and builds the step-3 scene.
void remove_active_tool(EditorContext& cx);
void move_tool_to_model(EditorContext& cx, int op);  // ops 38, 39, 53 to 56

// The tool panel of dialog 120 for the active tool (tool 1 while there is none): widths, radio
// buttons, the electrical block, the connection label and the add buttons.
void refresh_tool_panel(EditorContext& cx);

}  // namespace editor
