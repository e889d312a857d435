// The input wizard: every W(n) route and the case commands of the File and Input menus reach
// handle_wizard_action on the wizard's slot; the counts of the step dialogs' spin fields come from
// the case. The model editor is reached through its own slot (an empty slot does nothing).
#include "casefiles/data_file_commands.hpp"
#include "editor/conflicts.hpp"
#include "shell/case_sources.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"
#include "wizard/wizard.hpp"

namespace shell {

namespace {

casefiles::CaseWords words_of(const AppState& app) {
  casefiles::CaseWords w;
  w.data_file = app.paths.data_file;
  w.model_file = app.paths.model_file;
  w.title = app.paths.title;
  w.window_pair = app.window.graphics_windows;
  w.case_open = app.loop.case_open;
  w.result_loaded = app.process_curves.panel_on ? 1 : 0;
  w.result_shown = app.loop.scene_active;
  w.case_loaded = app.loop.case_loaded;
  w.view_mode = static_cast<int>(app.loop.view_mode);
  w.queued_action = app.loop.queued_command;
  w.selected_step = app.loop.selected_step;
  w.restart_step = app.case_data.restart_step;
  w.curve_first_placement = app.process_curves.first_placement;
  return w;
}

// The case's restart step is the wizard's own: it is not taken back from the words.
void take_words(AppState& app, const casefiles::CaseWords& w) {
  app.paths.data_file = w.data_file;
  app.paths.model_file = w.model_file;
  app.paths.title = w.title;
  app.window.graphics_windows = w.window_pair;
  app.loop.case_open = w.case_open;
  app.process_curves.panel_on = w.result_loaded != 0;
  app.loop.scene_active = w.result_shown;
  app.loop.case_loaded = w.case_loaded;
  app.loop.view_mode = static_cast<ViewMode>(w.view_mode);
  app.loop.queued_command = w.queued_action;
  app.loop.selected_step = w.selected_step;
  app.process_curves.first_placement = w.curve_first_placement;
}

int wizard_entry(AppState& app, int action, int sub_op) {
  casefiles::CaseWords w = words_of(app);
  wizard::WizardServices services;
  services.restore_default_view = [&app] { call_handler(app, Handler::restore_default_view, 0); };
  services.reload_databases = [&app] { reload_case_databases(app); };
  services.input_file_sources = [&app] { return input_file_sources(app); };
  services.reset_tool_connections = [&app] { editor::reset_tool_connections(app.case_data); };
  services.reset_existing_connections = [&app] {
    editor::reset_existing_connections(app.case_data, app.model_edit_words);
  };
  services.clear_gaps_closed = [&app] { app.model_edit_words.gaps_closed = 0; };
  services.reference_boxes = [&app] { return &app.model_edit_words.symmetric_object_boxes; };
  wizard::WizardContext ctx{w,
                            app.case_data,
                            app.model_editor.mesh,
                            app.program,
                            app.display,
                            app.settings.preferences,
                            app.settings.materials,
                            app.case_machines,
                            new_case_settings(app.settings.preferences),
                            app.wizard,
                            std::move(services)};
  ctx.services.model_action = [&app, &ctx](int op) {
    // The editor works on the program's state: the words go there for the call and come back after it.
    // Step 4's view marks the tool of the mechanical control the dialog shows.
    take_words(app, ctx.words);
    app.model_edit_words.mechanical_control_tool = app.wizard.active_tool;
    const int status = call_handler(app, Handler::model_editor, op, 0);
    ctx.words = words_of(app);
    return status;
  };
  const int result = wizard::handle_wizard_action(ctx, action, sub_op);
  take_words(app, w);
  return result;
}

int case_count_entry(AppState& app, int field, int) { return wizard::case_count(app.case_data, app.wizard, field); }

}  // namespace

RouteTable wizard_routes() { return {}; }  // the shell's table routes every W(n) to the wizard's slot

void wire_wizard(AppState& app) {
  register_handler_if_free(app, Handler::wizard, &wizard_entry);
  register_handler_if_free(app, Handler::case_count, &case_count_entry);
}

}  // namespace shell
