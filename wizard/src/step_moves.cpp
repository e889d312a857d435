// The moves between the six steps, Finish and Cancel. Every move saves what the user entered before
// it shows the next step; a save that fails stops the move there, with the step's dialog still shown,
// so that nothing the user entered is lost.
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/menu.hpp"
#include "kit/window.hpp"
#include "steps.hpp"

namespace wizard::detail {

namespace {

core::CaseData& case_of(WizardContext& ctx) { return ctx.case_data; }
int objects(const WizardContext& ctx) { return ctx.case_data.objects.case_object_count; }
int simulation_type(const WizardContext& ctx) { return ctx.case_data.simulation_type; }

// Leaving a step of the dialog exchange: read back, write the data file, update the model file. A
// case whose welds take more time steps than a run can is refused before either file is written.
bool save_exchange_step(WizardContext& ctx, int dialog) {
  exchange(ctx, dialog, dialog_read_back);
  if (!time_steps_fit(ctx)) return false;
  if (exchange(ctx, dialog, dialog_write_data_file) != 0) return false;
  return exchange(ctx, dialog, dialog_update_model_file) == 0;
}

// Leaving step 2 or 3: the model file (with the initial result file), then the data file.
bool save_model_step(WizardContext& ctx, int dialog) {
  if (edit(ctx, 6) != 0) return false;
  return exchange(ctx, dialog, dialog_write_data_file) == 0;
}

// The tool fields of step 3 that follow from whether the case has tools.
constexpr int tool_fields[] = {1600, 1609, 1610, 1611, 1612, 1613, 1614, 1626, 1627, 1601,
                               1621, 1630, 1631, 6273, 6187, 6188, 6274, 6275, 6276, 6277,
                               1632, 1633, 6345, 6346, 6095, 6147, 6798, 6799, 6800, 6056};

// Entering step 6: its fill, and "New simulation" for a case that starts afresh.
void enter_step_6(WizardContext& ctx) {
  const kit::DialogRef d{step_6_dialog};
  kit::select_dialog(step_6_dialog);
  exchange(ctx, step_6_dialog, dialog_fill);
  if (case_of(ctx).restart_step == 0) {
    d.put_radio(6155);
    d.set_field_state(6141, kit::fs_disabled);
  }
  show_step(ctx, step_6_dialog);
}

void enter_step_5(WizardContext& ctx) {
  const kit::DialogRef d{step_5_dialog};
  kit::select_dialog(step_5_dialog);
  d.put_string(6732, "Node >>");
  d.put_string(6735, "Object >>");
  exchange(ctx, step_5_dialog, dialog_fill);
  show_step(ctx, step_5_dialog);
}

void enter_step_4(WizardContext& ctx) {
  kit::select_dialog(step_4_dialog);
  exchange(ctx, step_4_dialog, dialog_fill);
  show_step(ctx, step_4_dialog);
  exchange(ctx, step_4_dialog, 3);  // the curve previews
  edit(ctx, 30);
}

void enter_step_3(WizardContext& ctx) {
  kit::select_dialog(step_3_dialog);
  edit(ctx, 15);
  show_step(ctx, step_3_dialog);
  edit(ctx, 17);
}

// Step 2 entered again from step 3 or 6: the active object's fields, the highlighted model.
void reenter_step_2(WizardContext& ctx) {
  kit::select_dialog(step_2_dialog);
  edit(ctx, 1);
  case_of(ctx).model_changed = 0;
  show_step(ctx, step_2_dialog);
  edit(ctx, 4);
}

void stop_picking(WizardContext& ctx) {
  kit::set_cursor(kit::cursor_arrow);
  ctx.program.pick_state = core::PickState::point_info;
}

}  // namespace

int step_1_to_2(WizardContext& ctx) {
  core::CaseData& c = case_of(ctx);
  if (is_read_only(ctx.words.data_file) || is_read_only(ctx.words.model_file)) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, read_only_text, read_only_title);
    return 0;
  }
  exchange(ctx, step_1_dialog, dialog_read_back);
  const std::vector<int> missing = replace_missing_materials(c, ctx.materials, ctx.preferences);
  if (!missing.empty())
    kit::message_box(kit::bb_ok, kit::bi_exclamation, missing_material_text(missing), material_title);
  if (exchange(ctx, step_1_dialog, dialog_write_data_file) != 0) return 0;
  c.include_strength_testing = c.simulation_type == 1 ? 0 : 1;
  hide_step(step_1_dialog);
  kit::DialogRef{step_6_dialog}.set_field_state(6462, c.simulation_type == 3 ? kit::fs_disabled : kit::fs_enabled);

  const kit::DialogRef two{step_2_dialog}, three{step_3_dialog};
  kit::select_dialog(step_2_dialog);
  if (c.case_origin == 1) {
    edit(ctx, 7);
    kit::select_dialog(step_3_dialog);
    three.put_integer(1595, 0);
    three.put_integer(1600, 1);
    for (int f : tool_fields) three.set_field_state(f, kit::fs_disabled);
    kit::select_dialog(step_2_dialog);
  } else if (c.case_origin == 2) {
    kit::select_dialog(step_3_dialog);
    three.put_integer(1595, c.tool_count);
    three.put_integer(1600, c.tool_count);
    for (int f : tool_fields) three.set_field_state(f, c.tool_count > 0 ? kit::fs_enabled : kit::fs_disabled);
    kit::select_dialog(step_2_dialog);
    two.put_integer(1356, objects(ctx));
    two.put_integer(1342, objects(ctx));
    if (objects(ctx) > 0) {
      for (int f : {1342, 1357, 1358, 1359, 1360, 1361, 1562, 1563, 1588, 1548, 1570, 1571, 1584,
                    1585, 1082, 1436, 1460, 6269, 1572, 1573, 1574, 6116, 6037, 6038, 6023, 6024})
        two.set_field_state(f, kit::fs_enabled);
      two.put_string(6035, "Category and materal:");
      for (int f : {6146, 6380, 6049, 6042, 6045, 6046, 6264, 6265, 6050, 6051}) two.set_field_state(f, kit::fs_hidden);
    }
    edit(ctx, 4);
  } else {
    edit(ctx, 30);
  }
  edit(ctx, 1);
  if (objects(ctx) > 0) c.case_origin = 3;
  c.model_changed = 0;
  show_step(ctx, step_2_dialog);
  return 0;
}

int step_2_onwards(WizardContext& ctx) {
  core::CaseData& c = case_of(ctx);
  edit(ctx, 2);
  edit(ctx, 23);
  if (!save_model_step(ctx, step_2_dialog)) return 0;
  hide_step(step_2_dialog);
  if (simulation_type(ctx) != 3) {
    const kit::DialogRef three{step_3_dialog};
    kit::select_dialog(step_3_dialog);
    edit(ctx, 15);
    // The tool count comes from the case, not from the count field.
    if (c.tool_count > 0) {
      for (int f : {1632, 1633, 6345, 6346, 6798, 6799}) three.set_field_state(f, kit::fs_enabled);
    } else {
      for (int f : {1632, 1633, 6345, 6346, 6095, 6147, 6798, 6799, 6800}) three.set_field_state(f, kit::fs_disabled);
    }
    show_step(ctx, step_3_dialog);
    edit(ctx, 17);
  } else {
    c.include_strength_testing = 1;
    enter_step_6(ctx);
    edit(ctx, 30);
  }
  return 0;
}

int step_2_to_1(WizardContext& ctx) {
  core::CaseData& c = case_of(ctx);
  edit(ctx, 2);
  if (objects(ctx) > 0) {
    edit(ctx, 23);
    if (!save_model_step(ctx, step_2_dialog)) return 0;
    c.case_origin = 3;
  }
  hide_step(step_2_dialog);
  kit::select_dialog(step_1_dialog);
  exchange(ctx, step_1_dialog, dialog_fill);
  show_step(ctx, step_1_dialog);
  if (objects(ctx) > 1) edit(ctx, 30);
  return 0;
}

int step_3_to_2(WizardContext& ctx) {
  edit(ctx, 16);
  if (!save_model_step(ctx, step_3_dialog)) return 0;
  hide_step(step_3_dialog);
  reenter_step_2(ctx);
  enable_simulation_menus();
  return 0;
}

int step_3_to_4(WizardContext& ctx) {
  edit(ctx, 16);
  if (!save_model_step(ctx, step_3_dialog)) return 0;
  hide_step(step_3_dialog);
  enter_step_4(ctx);
  enable_simulation_menus();
  return 0;
}

int step_4_to_5(WizardContext& ctx) {
  if (!save_exchange_step(ctx, step_4_dialog)) return 0;
  hide_step(step_4_dialog);
  enter_step_5(ctx);
  edit(ctx, 52);
  edit(ctx, 72);
  return 0;
}

int step_4_to_3(WizardContext& ctx) {
  if (!save_exchange_step(ctx, step_4_dialog)) return 0;
  hide_step(step_4_dialog);
  enter_step_3(ctx);
  return 0;
}

int step_5_to_4(WizardContext& ctx) {
  if (!save_exchange_step(ctx, step_5_dialog)) return 0;
  hide_step(step_5_dialog);
  enter_step_4(ctx);
  stop_picking(ctx);
  return 0;
}

int step_5_to_6(WizardContext& ctx) {
  if (!save_exchange_step(ctx, step_5_dialog)) return 0;
  hide_step(step_5_dialog);
  enter_step_6(ctx);
  edit(ctx, 30);
  stop_picking(ctx);
  return 0;
}

int step_6_back(WizardContext& ctx) {
  if (!save_exchange_step(ctx, step_6_dialog)) return 0;
  hide_step(step_6_dialog);
  if (simulation_type(ctx) != 3) {
    enter_step_5(ctx);
    edit(ctx, 52);
  } else {
    reenter_step_2(ctx);
    enable_simulation_menus();
  }
  return 0;
}

int finish(WizardContext& ctx) {
  core::CaseData& c = case_of(ctx);
  // A case that could not be saved stays in memory and on show; the caller starts no simulation.
  if (!save_exchange_step(ctx, step_6_dialog)) return 1;
  hide_step(step_6_dialog);
  ctx.words.selected_step = c.restart_step;
  kit::set_menu_text(40025, continue_menu_text(c.restart_step));
  reset_to_new_case(ctx, step_6_dialog);
  reset_view_target(ctx);
  ctx.words.view_mode = static_cast<int>(core::ViewMode::main_view);
  return 0;
}

int cancel(WizardContext& ctx) {
  core::CaseData& c = case_of(ctx);
  const int shown = kit::current_dialog();
  if (shown != 0) hide_step(shown);
  if (objects(ctx) == 0) {
    ctx.words.title = "KALVEN(R) 3D";
    kit::set_title(ctx.words.title);
    for (int id : {6013, 40019, 40020, 40012, 40025}) kit::set_menu_enabled(id, false);
    ctx.words.selected_step = c.restart_step;
    kit::set_menu_text(40025, continue_menu_text(c.restart_step));
  }
  reset_to_new_case(ctx, shown != 0 ? shown : step_1_dialog);
  reset_view_target(ctx);
  ctx.words.view_mode = static_cast<int>(core::ViewMode::main_view);
  stop_picking(ctx);
  return 0;
}

}  // namespace wizard::detail
