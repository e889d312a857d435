#pragma once
// Step 2 of the wizard, "Define Model" (dialog 111): moving data between the dialog and the active
// object, selecting objects, and drawing the wizard's model view with the highlights of each step.

#include <cstdint>
#include <string>
#include <vector>

#include "core/object_table.hpp"
#include "editor/model_editor.hpp"

namespace editor {

inline constexpr int define_model_dialog = 111;
inline constexpr int tool_dialog = 120;
inline constexpr int mechanical_control_dialog = 6051;
inline constexpr int strength_testing_dialog = 6112;

// The factor shown beside the contact cleanliness track bar: F4.2 below position 250, F4.1 from
// there on, leading blanks removed.
std::string cleanliness_factor_text(std::int32_t position);

// Where material number `m` stands in the loaded table: its group (1 when the table has none), the
// materials of that group and the position of m among them. A number the table does not hold shows
// group 1 and its first material.
struct MaterialChoice {
  int group = 1;
  int material_index = 1;  // 1-based within the group's list
  std::vector<std::string> group_names;
  std::vector<std::string> material_names;
};
MaterialChoice material_choice(const formats::MaterialTable& table, std::int32_t m);

// What one drawing of the model view must not highlight.
struct ViewSuppression {
  bool objects = false;            // the active object and the three highlighted objects
  bool transparency = false;       // the object transparency
  bool active_connection = false;  // the active existing connection
  bool tools = false;              // the active tool
  bool connected_tools = false;    // the two connected tools
  bool tool_connection = true;     // the active tool connection (marked only in step 6)
};

// The base and opposing object of an active interface, or the parent of an active coating.
void set_highlighted_objects(EditorContext& cx);

// Builds the wizard's model view (fit when asked, boundary faces when stale) with `active_tool` as
// the tool to highlight, shows it in the model pane and sets the view mode to the wizard's model.
void draw_model_view(EditorContext& cx, const ViewSuppression& s, std::int32_t active_tool);

// "Add upper layer" and "Add lower layer" of dialog 111 for object v: none for an interface, else
// each while its side is free.
void set_layer_buttons(const core::ObjectTable& o, int v);

// Shows the placement values in dialog 111.
void show_placement(const core::ModelMesh& m);
// Puts back the placement values the last read of dialog 111 or 120 replaced: a refused move keeps no
// step, and the next fill shows the values in force before it.
void restore_placement(EditorContext& cx);

void fill_define_model(EditorContext& cx);   // op 1
void read_define_model(EditorContext& cx);   // op 2
void reset_define_model(EditorContext& cx);  // op 7
void select_object(EditorContext& cx);       // op 14
void redraw_step_2(EditorContext& cx);       // op 4
void redraw_step_3(EditorContext& cx);       // op 17

}  // namespace editor
