#pragma once
// The model editor's one entry: `handle_model_action` performs one model operation (ModelEditOp
// 1 to 83) on the case the wizard controller lends it, with the editor's own state kept between
// calls. The wizard calls it for every model event of its steps 2 and 3 and whenever its model view
// must be painted again; the shell's wiring builds the context from the program's state.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/case_data.hpp"
#include "core/case_file_paths.hpp"
#include "core/model_mesh.hpp"
#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "formats/material_database.hpp"
#include "formats/preferences.hpp"

namespace editor {

// The operation codes; any other value does nothing after the prologue.
inline constexpr int first_model_op = 1;
inline constexpr int last_model_op = 83;

namespace op {
inline constexpr int fill_define_model = 1;
inline constexpr int read_define_model = 2;
inline constexpr int add_object = 3;
inline constexpr int redraw_step_2 = 4;
inline constexpr int empty_model = 5;
inline constexpr int save_model = 6;
inline constexpr int reset_define_model = 7;
inline constexpr int cancel_add_object = 8;
inline constexpr int place_object = 9;
inline constexpr int add_upper_layer = 10;
inline constexpr int add_lower_layer = 11;
inline constexpr int select_object = 14;
inline constexpr int fill_tool_dialog = 15;
inline constexpr int read_tool_dialog = 16;
inline constexpr int redraw_step_3 = 17;
inline constexpr int attach_layers = 18;
inline constexpr int read_model = 19;
inline constexpr int leave_step_2 = 23;
inline constexpr int draw_wizard_view = 30;
inline constexpr int category_changed = 40;
inline constexpr int object_changed = 41;
inline constexpr int library_changed = 42;
inline constexpr int flip_changed = 43;
}  // namespace op

// The browsing state of the "Add object..." dialog: which library, which category entry (the
// option of the category list plus 2), which object, and the three flips of the preview; the
// listings it shows (each entry's name on disk, used for paths, beside the name shown).
struct AddObjectSelection {
  std::int32_t library = 2;  // 1 electrodes, 2 workpieces
  std::int32_t category_entry = 3;
  std::int32_t object = 1;
  std::array<std::int32_t, 3> flip{0, 0, 0};
  std::int32_t placement = 1;  // 1 on top of all, 2 on top of the selected, 3 under all, 4 as in the file
  std::string library_folder;
  std::int32_t folder_entries = 0;  // of the library folder, "." and ".." counted; 0 when it is missing
  std::vector<std::string> category_files, category_names;  // entries 3 on
  std::string category_folder;
  std::vector<std::string> object_files, object_names;
  std::string object_path;
  std::int32_t mesh_type = 0;
  float version = 0.0f;
  std::int32_t element_count = 0;
};

// What a join evaluation leaves for the join: the matches of the two face lists, and the counts and
// the listed nodes' coordinates of the model it looked at, so that a changed model is recognised.
struct JoinMatches {
  std::vector<std::int32_t> match_first;  // per face of the active object: matching face, 0 none
  std::vector<std::int32_t> case_second;  // per face of the second object: case 1..4, 0 none
  std::int32_t node_count = 0;
  std::int32_t element_count = 0;
  std::vector<float> listed_points;              // x, y, z of each listed corner, first list then second
  std::int32_t first = 0, second = 0, kind = 0;  // the objects and the join kind evaluated
};

// What the model editor keeps between calls besides the case. The mesh carries the editor's words
// (active object and tool, transparencies, highlighted objects, the boundary-faces-valid flag) and
// its `position_step` is the placement of dialogs 111 and 120 (dx, dy, dz; rotations about z, y, x).
struct ModelEditorState {
  core::ModelMesh mesh;
  std::string model_file_path_line;          // the path line stored in the model file
  std::int32_t edited_tool_connection = -1;  // the tool connection being modified, -1 none
  std::string connection_label;              // the tools' electrical connection label
  AddObjectSelection add_object;
  std::vector<std::int32_t> join_faces_first;  // faces of the two objects being joined
  std::vector<std::int32_t> join_faces_second;
  JoinMatches join;                         // what the last evaluation found, with its model
  std::int32_t material_at_last_fill = 0;   // the active object's material when dialog 111 was filled
  std::int32_t current_material_group = 1;  // category shown in combo box 6037 at the last fill
  // The placement values before the last read of dialog 111 or 120: a move refused for leaving the model
  // space puts them back, so the refused step is neither kept nor shown again.
  std::array<float, 6> placement_before_read{};
};

// Values of the wizard controller that travel with every call and are not part of CaseData.
struct ModelEditWords {
  std::int32_t gaps_closed = 0;                     // 1 after the gaps between objects were closed
  std::int32_t mechanical_control_tool = 1;         // active tool of the mechanical control (step 4)
  std::array<std::int32_t, 2> join_objects{0, 0};   // the two objects of the join dialog
  float identifier_radius = 0.0f;                   // field 6849 of dialog 1666
  core::OneBased<float, 2> symmetric_object_boxes;  // 9 x objects, made when step 2 is left
  std::int32_t centre_count = 0;                    // electrode axes in the object table's centre list
};

// Everything an operation may read or change, by reference. The case (both the object table and
// the case's scalars), the case's file paths, the graphics panes, the scene capacity, the camera,
// the display options, the fit-view request, the view mode of the message loop, the loaded
// material table and the editor's own state.
struct EditorContext {
  core::CaseData& case_data;
  ModelEditWords& words;
  core::CaseFilePaths& paths;
  std::array<int, 2>& graphics_windows;
  int& scene_capacity;
  core::ViewCamera& camera;
  const core::DisplayOptions& display;
  bool& fit_view_request;
  core::ViewMode& view_mode;
  const formats::MaterialTable& materials;
  ModelEditorState& state;
  // The program folder (libraries), the dialog position and the scene words of the library routines;
  // the new-object defaults. Left null, the operations that need them do nothing.
  core::ProgramWide* program = nullptr;
  const formats::Preferences* preferences = nullptr;
};

// Performs `op` and returns the status word: 0, or not 0 after a failed model-file read (op 19) or
// a failed save of the model file or the initial result file (op 6).
int handle_model_action(int op, EditorContext& ctx);

}  // namespace editor
