// The case files: File > "New data file..." (6149), "Open data file..." (6150), "Save data file
// as..." (40019) and the first part of Input > "Edit data file..." (6013, also queued after Open).
// The menus reach the wizard's slot; until the wizard is wired, the slot runs the file side of
// these actions here.
#include "casefiles/case_defaults.hpp"
#include "casefiles/data_file_commands.hpp"
#include "shell/case_sources.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

casefiles::CaseWords words_of(const AppState& app) {
  casefiles::CaseWords w;
  w.data_file = app.paths.data_file;
  w.model_file = app.paths.model_file;
  w.title = app.paths.title;
  w.window_pair = app.window.graphics_windows;
  w.case_open = app.loop.case_open;
  w.result_loaded = app.loop.curve_panel_on ? 1 : 0;
  w.result_shown = app.loop.scene_active;
  w.case_loaded = app.loop.case_loaded;
  w.view_mode = static_cast<int>(app.loop.view_mode);
  w.queued_action = app.loop.queued_command;
  w.selected_step = app.loop.selected_step;
  w.restart_step = app.case_data.restart_step;
  return w;
}

void take_words(AppState& app, const casefiles::CaseWords& w) {
  app.paths.data_file = w.data_file;
  app.paths.model_file = w.model_file;
  app.paths.title = w.title;
  app.window.graphics_windows = w.window_pair;
  app.loop.case_open = w.case_open;
  app.loop.curve_panel_on = w.result_loaded != 0;
  app.loop.scene_active = w.result_shown;
  app.loop.case_loaded = w.case_loaded;
  app.loop.view_mode = static_cast<ViewMode>(w.view_mode);
  app.loop.queued_command = w.queued_action;
  app.loop.selected_step = w.selected_step;
  app.case_data.restart_step = w.restart_step;
}

void new_case(AppState& app) {
  casefiles::CaseWords w = words_of(app);
  w.case_open = casefiles::start_new_data_file(w);
  take_words(app, w);
  if (app.loop.case_open != 1) return;
  const casefiles::NewCaseSettings s = new_case_settings(app.settings.preferences);
  casefiles::init_new_case(app.case_data, s);
  call_handler(app, Handler::restore_default_view, 0);
  app.case_data.case_origin = 1;
  reload_case_databases(app);
  casefiles::reset_simulation_parameters(app.case_data, s);
  app.program.fit_view_request = true;
  app.display.automatic_style = true;
  app.display.render_style = RenderStyle::unlit;
}

int case_files_entry(AppState& app, int action, int) {
  casefiles::CaseWords w = words_of(app);
  switch (action) {
    case 1:
      new_case(app);
      return 0;
    case 14:
      w.queued_action = 0;
      casefiles::enter_input_state(w);
      break;
    case 23:
      casefiles::open_data_file(w, app.program.program_directory);
      break;
    case 26:
      casefiles::save_case_as(w, app.program.program_directory);
      break;
    default:
      return 0;
  }
  take_words(app, w);
  return 0;
}

}  // namespace

RouteTable casefiles_routes() { return {}; }  // the menus are routed to the wizard's slot

void wire_casefiles(AppState& app) { register_handler_if_free(app, Handler::wizard, &case_files_entry); }

}  // namespace shell
