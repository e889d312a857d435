// handle_wizard_action: one block per action code, tested in order of the codes; the counts of the
// step dialogs; and the helpers every block shares.
#include <algorithm>

#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "steps.hpp"
#include "wizard/weld_programs.hpp"
#include "wizard/welds_and_movements.hpp"

namespace wizard {

namespace detail {

int edit(WizardContext& ctx, int op) {
  ctx.state.exchange_status = ctx.services.model_action ? ctx.services.model_action(op) : 0;
  return ctx.state.exchange_status;
}

int exchange(WizardContext& ctx, int dialog, int op) { return exchange_wizard_dialog(ctx, dialog, op); }

void show_step(const WizardContext& ctx, int dialog) {
  kit::DialogRef{dialog}.show(ctx.program.dialog_x, ctx.program.dialog_y);
}

void hide_step(int dialog) { kit::DialogRef{dialog}.hide(); }

void reset_view_target(const WizardContext& ctx) {
  const int pane = ctx.words.window_pair[0];
  if (pane != 0) kit::select_gl_target(kit::Target{kit::Target::pane, pane, 0});
}

void reset_to_new_case(WizardContext& ctx, int dialog) {
  casefiles::init_new_case(ctx.case_data, ctx.new_case);
  exchange(ctx, dialog, dialog_case_defaults);
  edit(ctx, 5);
}

void enable_simulation_menus() {
  for (int id : {40020, 40012, 40025}) kit::set_menu_enabled(id, true);
}

}  // namespace detail

std::string continue_menu_text(int step) { return "Continue from selected step (" + std::to_string(step) + ")..."; }

namespace {

using namespace detail;

// Action 3: a model operation on step 2 (or its sub-dialogs), framed by the read-back and the fill
// of dialog 111.
void object_operation(WizardContext& ctx, int sub_op) {
  kit::select_dialog(step_2_dialog);
  edit(ctx, 2);
  edit(ctx, sub_op);
  edit(ctx, 1);
}

// Action 5: a tool operation of step 3 after the read-back of dialog 120.
void tool_operation(WizardContext& ctx, int sub_op) {
  edit(ctx, 16);
  edit(ctx, sub_op);
}

}  // namespace

int handle_wizard_action(WizardContext& ctx, int action, int sub_op) {
  int result = 0;
  if (action == 1) new_data_file(ctx);
  if (action == 2) result = step_1_to_2(ctx);
  if (action == 3) object_operation(ctx, sub_op);
  if (action == 4) result = step_2_onwards(ctx);
  if (action == 5) tool_operation(ctx, sub_op);
  if (action == 6) result = step_3_to_2(ctx);
  if (action == 7) result = step_3_to_4(ctx);
  if (action >= 8 && action <= 11) change_object_kind(ctx, action);
  if (action == 12) result = step_4_to_5(ctx);
  if (action == 13) result = finish(ctx);
  if (action == 14) edit_data_file(ctx);
  if (action == 15) squeeze_out_action(ctx, action);
  if (action == 16) result = cancel(ctx);
  if (action == 17) result = step_2_to_1(ctx);
  if (action == 18) result = step_4_to_3(ctx);
  if (action == 19) result = step_5_to_4(ctx);
  if (action == 20) delete_active_object(ctx);
  if (action == 21 || action == 22) squeeze_out_action(ctx, action);
  if (action == 23) open_data_file(ctx);
  if (action == 24) step_6_action(ctx, action);  // new or continued simulation
  if (action == 25) edit(ctx, 30);
  if (action == 26) save_data_file_as(ctx);
  if (action == 27) tool_connection_label(ctx);  // the tool's electrical connection
  if (action >= 28 && action <= 31) {
    weld_program_action(ctx, action);  // pulse count, active pulse, times, RMS value of step 4
  }
  if (action == 32) {
    weld_program_action(ctx, action);  // the curve previews of step 4
  }
  if (action == 33) {
    kit::select_dialog(step_3_dialog);  // the tool's mechanical action
    edit(ctx, 44);
  }
  if (action == 34) ctx.case_data.model_changed = 1;
  if (action == 35) {
    weld_program_action(ctx, action);  // the welding machine of the active programme
  }
  if (action >= 36 && action <= 39) join_dialog_action(ctx, action);
  if (action >= 40 && action <= 41) {
    edit(ctx, action == 40 ? 63 : 62);  // the active tool connection of step 6, "Remove connection"
  }
  if (action == 42) opposing_object_action(ctx, action);
  if (action == 43) result = step_5_to_6(ctx);
  if (action == 44) result = step_6_back(ctx);
  if (action >= 45 && action <= 51) {
    welds_and_movements_action(ctx, action);  // the welds' programmes and movements of step 5
  }
  if (action == 52) edit(ctx, 52);  // the movement preview of step 5
  if (action >= 53 && action <= 56) {
    welds_and_movements_action(ctx, action);  // the lists, welds and active weld of step 5
  }
  if (action == 57) {
    weld_program_action(ctx, action);  // the time unit of step 4
  }
  if (action >= 58 && action <= 62) {
    weld_program_action(ctx, action);  // the mechanical steps of step 4
  }
  if (action == 63) {
    weld_program_action(ctx, action);  // the next moving tool of step 4
  }
  if (action >= 64 && action <= 70) edit(ctx, action);  // the tool connections of step 6
  if (action == 71) step_6_action(ctx, action);         // weld strength testing on or off
  if (action >= 72 && action <= 74) {
    weld_program_action(ctx, action);  // the programme list of step 4
  }
  if (action == 75) opposing_object_action(ctx, action);  // automatic opposing object
  if (action == 76) step_6_action(ctx, action);           // the testing values of step 6
  if (action == 77) {
    weld_program_action(ctx, action);  // the pulse's down-slope and cool time
  }
  if (action >= 78 && action <= 84) existing_connection_action(ctx, action);
  if (action == 85) {
    weld_program_action(ctx, action);  // the mains frequency of step 4
  }
  if (action >= 86 && action <= 88) edit(ctx, action - 13);           // the picks and the manual reference point
  if (action >= 89 && action <= 90) edit(ctx, action == 90 ? 2 : 1);  // the layer limits of step 2
  return result;
}

bool wizard_open() {
  for (int d : {step_1_dialog, step_2_dialog, step_3_dialog, step_4_dialog, step_5_dialog, step_6_dialog})
    if (kit::DialogRef{d}.shown()) return true;
  return false;
}

int case_count(const core::CaseData& c, const WizardState& s, int field) {
  auto at = [](const auto& a, int i) { return a.exists() && i >= 1 && a.extent() >= i ? a(i) : 0; };
  const int program = std::max(c.programs.active_program, 1);
  switch (field) {
    case 1356:
      return c.objects.case_object_count;
    case 1595:
      return c.tool_count;
    case 6574:
      return c.connections.existing_connection_count;
    case 6099:
    case 6318:
      return c.programs.program_count;
    case 6094:
      return at(c.programs.pulse_count, program);
    case 6329: {
      const auto& control = c.programs.tool_control;
      const int tool = s.active_tool;
      if (!control.exists() || control.extent(1) < program || tool < 1 || control.extent(2) < tool) return 0;
      return control(program, tool, core::tool_control_step_count);
    }
    case 6292:
      return c.welds.weld_count;
    case 6298:
      return at(c.welds.movement_count, std::max(c.welds.active_weld, 1));
    case 6445:
      return c.connections.tool_connection_count;
    default:
      return -1;
  }
}

}  // namespace wizard
