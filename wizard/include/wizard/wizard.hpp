#pragma once
// The input wizard: handle_wizard_action, the one entry the main loop calls for every event of the
// six wizard steps and for the case commands; the dialog exchange of steps 1, 4, 5 and 6; and the
// counts that the steps' spin fields are limited to.
//
// The wizard holds no state of its own outside WizardState: the case, the main loop's words and the
// settings come in through WizardContext, which the program's wiring builds for every call, and
// every routine of another subsystem is reached through WizardServices.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "casefiles/case_defaults.hpp"
#include "casefiles/data_file_commands.hpp"
#include "casefiles/input_file_writer.hpp"
#include "core/case_data.hpp"
#include "core/model_mesh.hpp"
#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"
#include "formats/preferences.hpp"
#include "wizard/state.hpp"

namespace wizard {

// The six step dialogs.
inline constexpr int step_1_dialog = 6001;
inline constexpr int step_2_dialog = 111;
inline constexpr int step_3_dialog = 120;
inline constexpr int step_4_dialog = 6051;
inline constexpr int step_5_dialog = 1666;
inline constexpr int step_6_dialog = 6112;

// The routines of the other subsystems that the wizard calls; the program's wiring fills them.
struct WizardServices {
  // The model editor: performs one model editing operation and returns its status word (0 done).
  std::function<int(int op)> model_action;
  std::function<void()> restore_default_view;
  // The material database, then the case's machine database (its messages and the one-machine
  // fallback table included).
  std::function<void()> reload_databases;
  // What the data file writer takes from the settings (material data, machine types, program folder).
  std::function<casefiles::InputFileSources()> input_file_sources;
  // The model editor's resets after a Yes to a conflict question: the tool connections of
  // weld-strength testing; the existing connections (their kinds kept, the gaps-closed flag cleared);
  // the gaps-closed flag alone.
  std::function<void()> reset_tool_connections;
  std::function<void()> reset_existing_connections;
  std::function<void()> clear_gaps_closed;
  // The model editor's object boxes with their reference points (9 x objects: minimum x, y, z,
  // maximum x, y, z, reference point x, y, z), made when step 2 is left; null when there are none.
  std::function<const core::OneBased<float, 2>*()> reference_boxes;
};

struct WizardContext {
  casefiles::CaseWords& words;  // the main loop's words: paths, case_open, view_mode, selected_step, ...
  core::CaseData& case_data;
  core::ModelMesh& model_mesh;
  core::ProgramWide& program;
  core::DisplayOptions& display;
  const formats::Preferences& preferences;
  const formats::MaterialTable& materials;
  const formats::MachineTable& machines;
  casefiles::NewCaseSettings new_case;  // the Preferences values a new case takes
  WizardState& state;
  WizardServices services;
};

// Performs wizard action `action` (1 to 90; any other code does nothing). `sub_op` is the model
// editing operation of actions 3 and 5. Returns 1 when Finish could not save the case (the case is
// kept and no simulation may start), else 0.
int handle_wizard_action(WizardContext& ctx, int action, int sub_op);

// Whether the wizard is open: one of its six step dialogs is shown.
bool wizard_open();

// The count behind a count field of the step dialogs (objects 1356, tools 1595, existing
// connections 6574, programmes 6099 and 6318, pulses 6094, mechanical steps 6329, welds 6292,
// movements 6298, tool connections 6445); -1 for any other field.
int case_count(const core::CaseData& c, const WizardState& s, int field);

// The dialog exchange: fills or reads back dialog `dialog` (op 1, 2), writes the data file (20),
// reads it (22), updates the model file (9), and sets the case defaults of its part (21). Other
// codes only select the dialog. Returns the status word: nonzero when the data file could not be
// read (22), or could not be written (20), or the model file could not be updated (9).
int exchange_wizard_dialog(WizardContext& ctx, int dialog, int op);

// The operation codes of the dialog exchange that this part of the wizard performs.
enum DialogOp : int {
  dialog_fill = 1,
  dialog_read_back = 2,
  dialog_update_model_file = 9,
  dialog_write_data_file = 20,
  dialog_case_defaults = 21,
  dialog_read_data_file = 22,
};

// Messages of the step moves (OK button, exclamation icon).
inline constexpr const char* read_only_text = "Make sure that both *.i3d and *.dat are not set as read-only.";
inline constexpr const char* read_only_title = "Save data file...";
inline constexpr const char* material_title = "Material database...";

// Whether a case file cannot be written: no write bit in its mode or no write access, or, for a file
// that does not exist, a folder that cannot be written.
bool is_read_only(const std::string& path);

// The message for objects whose material numbers are missing from the material database (1-based
// object numbers in order); empty when there are none. After 20 numbers the list ends with
// ", and k more".
std::string missing_material_text(const std::vector<int>& objects);

// Puts every electrode, workpiece and coating whose material number the table lacks on the default
// material of its kind; returns the objects changed, in order.
std::vector<int> replace_missing_materials(core::CaseData& c, const formats::MaterialTable& materials,
                                           const formats::Preferences& preferences);

// The text of menu item 40025 for a step.
std::string continue_menu_text(int step);

}  // namespace wizard
