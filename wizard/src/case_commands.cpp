// The case commands: New and Edit bring up step 1 with a fresh case (New with the defaults, Edit
// with the case files read back), Open makes another data file current, Save as copies the case
// files to a new name.
#include <string>

#include "casefiles/casefiles.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "steps.hpp"
#include "wizard/weld_programs.hpp"

namespace wizard::detail {

namespace {

// The two panes of the main window (split when missing); the first one ends as the 3D target.
void prepare_panes(WizardContext& ctx) {
  auto& pair = ctx.words.window_pair;
  if (pair[0] == 0) pair = kit::split_main_window(90);
  kit::select_gl_target(kit::Target{kit::Target::pane, pair[1], 0});
  kit::select_gl_target(kit::Target{kit::Target::pane, pair[0], 0});
}

void unlit_automatic(WizardContext& ctx) {
  ctx.display.automatic_style = true;
  ctx.display.render_style = core::RenderStyle::unlit;
}

// Objects of a data file that carries no naming codes: electrodes and workpieces keep their own
// names, coatings and interfaces are named by their kind.
void set_missing_naming_codes(core::ObjectTable& o) {
  const int n = o.case_object_count;
  if (n < 1 || !o.object_origin.exists() || o.object_origin.extent() < n || o.object_origin(1) != 0) return;
  for (int i = 1; i <= n; ++i) {
    const int kind = o.object_kind(i);
    if (kind == core::object_kind_electrode || kind == core::object_kind_workpiece)
      o.object_origin(i) = core::object_origin_solid;
    if (kind == core::object_kind_coating || kind == core::object_kind_interface)
      o.object_origin(i) = core::object_origin_layer;
  }
}

void reload_databases(WizardContext& ctx) {
  if (ctx.services.reload_databases) ctx.services.reload_databases();
}

void restore_default_view(WizardContext& ctx) {
  if (ctx.services.restore_default_view) ctx.services.restore_default_view();
}

}  // namespace

void new_data_file(WizardContext& ctx) {
  casefiles::CaseWords& w = ctx.words;
  w.case_open = casefiles::start_new_data_file(w);
  if (w.case_open != 1) return;
  casefiles::init_new_case(ctx.case_data, ctx.new_case);
  restore_default_view(ctx);
  ctx.case_data.case_origin = 1;
  reload_databases(ctx);
  match_pulse_levels(ctx);
  kit::select_dialog(step_1_dialog);
  exchange(ctx, step_1_dialog, dialog_case_defaults);
  exchange(ctx, step_1_dialog, dialog_fill);
  show_step(ctx, step_1_dialog);
  edit(ctx, 5);
  prepare_panes(ctx);
  ctx.program.fit_view_request = true;
  unlit_automatic(ctx);
}

void edit_data_file(WizardContext& ctx) {
  casefiles::CaseWords& w = ctx.words;
  core::CaseData& c = ctx.case_data;
  w.queued_action = 0;
  casefiles::enter_input_state(w);
  casefiles::init_new_case(c, ctx.new_case);
  restore_default_view(ctx);
  c.case_origin = 2;
  reload_databases(ctx);
  kit::select_dialog(step_1_dialog);
  exchange(ctx, step_1_dialog, dialog_case_defaults);
  // The model file first: it gives the object arrays their size, which the data file then fills.
  edit(ctx, 5);
  int status = edit(ctx, 19);
  // A model file that cannot be opened at all is named below the text; the editor's box has already
  // told where a damaged one stopped.
  const std::string cause = status != 0 ? casefiles::model_file_open_cause(w.model_file) : std::string();
  if (status == 0) status = exchange(ctx, step_1_dialog, dialog_read_data_file);
  c.restart_step = w.selected_step;
  if (status == 0) {
    set_missing_naming_codes(c.objects);
    exchange(ctx, step_1_dialog, dialog_fill);
    show_step(ctx, step_1_dialog);
    unlit_automatic(ctx);
    return;
  }
  kit::message_box(kit::bb_ok, kit::bi_exclamation, kit::with_cause(casefiles::data_file_unreadable_text, cause),
                   casefiles::data_file_unreadable_title);
  reset_to_new_case(ctx, step_1_dialog);
}

void open_data_file(WizardContext& ctx) { casefiles::open_data_file(ctx.words, ctx.program.program_directory); }

void save_data_file_as(WizardContext& ctx) {
  casefiles::save_case_as(ctx.words, ctx.program.program_directory);
  ctx.case_data.restart_step = ctx.words.restart_step;
}

}  // namespace wizard::detail
