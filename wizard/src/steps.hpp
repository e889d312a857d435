#pragma once
// The controller's pieces, shared by its source files: the calls of the model editor and the dialog
// exchange, showing and hiding the step dialogs, and the blocks of the actions.

#include "wizard/wizard.hpp"

namespace wizard::detail {

// The model editor's operation `op`; returns (and keeps) its status word.
int edit(WizardContext& ctx, int op);
// The dialog exchange's operation `op` on `dialog`; returns its status word.
int exchange(WizardContext& ctx, int dialog, int op);
// False, after one box naming the weld time step, when the case's welds take more time steps than a
// run can: checked before a step's case files are written.
bool time_steps_fit(const WizardContext& ctx);

// Shows a step dialog modeless at the program's dialog position.
void show_step(const WizardContext& ctx, int dialog);
void hide_step(int dialog);
// The first pane of the main window becomes the 3D target again, its viewport the whole pane.
void reset_view_target(const WizardContext& ctx);
// The case in memory becomes a new case: the controller's part, the exchange's part, the empty model.
void reset_to_new_case(WizardContext& ctx, int dialog);
// The simulation commands of the Simulation menu, enabled once the case files are complete.
void enable_simulation_menus();

// Step moves, Finish, Cancel and the repaint of the model view. Return 1 only for a Finish that
// could not save the case.
int step_1_to_2(WizardContext& ctx);
int step_2_onwards(WizardContext& ctx);
int step_2_to_1(WizardContext& ctx);
int step_3_to_2(WizardContext& ctx);
int step_3_to_4(WizardContext& ctx);
int step_4_to_5(WizardContext& ctx);
int step_4_to_3(WizardContext& ctx);
int step_5_to_4(WizardContext& ctx);
int step_5_to_6(WizardContext& ctx);
int step_6_back(WizardContext& ctx);
int finish(WizardContext& ctx);
int cancel(WizardContext& ctx);

// The case commands: New, Edit, Open and Save as.
void new_data_file(WizardContext& ctx);
void edit_data_file(WizardContext& ctx);
void open_data_file(WizardContext& ctx);
void save_data_file_as(WizardContext& ctx);

// The join dialog (actions 36 to 39) and the existing connections of step 2 (actions 78 to 84).
void join_dialog_action(WizardContext& ctx, int action);
void existing_connection_action(WizardContext& ctx, int action);

}  // namespace wizard::detail

namespace wizard::detail {

// The object and tool events of steps 2 and 3.
void change_object_kind(WizardContext& ctx, int action);  // actions 8 to 11
void squeeze_out_action(WizardContext& ctx, int action);  // actions 15, 21, 22
// Shows a dialog of step 2 232 units right of and 100 below the dialog position, or at the kit's
// default position while that is (-1, -1).
void show_beside_step_2(const WizardContext& ctx, int dialog);
void tool_connection_label(WizardContext& ctx);               // action 27
void opposing_object_action(WizardContext& ctx, int action);  // actions 42 and 75
void delete_active_object(WizardContext& ctx);                // action 20

// Step 6: the fill and read-back of its dialog and its field events.
void step_6_operation(WizardContext& ctx, int op);
void step_6_action(WizardContext& ctx, int action);  // actions 24, 71, 76
// Dialog 6112 376 units wide with the testing title for testing 1, else 232 units with the plain one.
void size_step_6(int testing);

}  // namespace wizard::detail
