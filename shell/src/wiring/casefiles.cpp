// The case files: File > "New data file..." (6149), "Open data file..." (6150), "Save data file
// as..." (40019) and Input > "Edit data file..." (6013, also queued after Open). The menus reach
// the wizard's slot; until the wizard is wired, the slot runs the file side of these actions here.
#include "casefiles/case_defaults.hpp"
#include "casefiles/casefiles.hpp"
#include "casefiles/data_file_commands.hpp"
#include "casefiles/input_file_reader.hpp"
#include "kit/box.hpp"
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

// The model editor's start from an empty model (until the editor is wired, only the mesh is
// emptied here).
void start_empty_model(AppState& app) { app.model_mesh = core::ModelMesh{}; }

// The model editor's reading of the case's model file (stood in for until the editor is wired):
// the mesh, the object table's model part and the case values the file carries; then the case's
// other per-object arrays are sized to the model's object count. Shows the editor's own message and
// returns false when the file cannot be read.
bool read_case_model(AppState& app) {
  core::CaseData& c = app.case_data;
  casefiles::ModelCaseValues values;
  values.tool_count = c.tool_count;
  const casefiles::ModelFileRead r =
      casefiles::read_model_file(app.paths.model_file, app.model_mesh, c.objects, c.connections.node_codes, values);
  if (r.failure_code != 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, casefiles::model_file_unreadable_text,
                     casefiles::model_file_unreadable_title);
    return false;
  }
  c.time_step_count = values.time_step_count;
  c.time_step = values.time_step;
  c.second_save_interval = values.second_save_interval;
  c.save_interval = values.save_interval;
  c.tool_count = values.tool_count;
  core::resize_all_object_arrays(c.objects, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  return true;
}

// Objects of a data file that carries no naming codes: electrodes and workpieces keep their own
// names, coatings and interfaces are named by their kind.
void set_missing_naming_codes(core::ObjectTable& o) {
  const int n = o.case_object_count;
  if (n < 1 || !o.object_origin.exists() || o.object_origin.extent() < n || o.object_origin(1) != 0) return;
  for (int i = 1; i <= n; ++i) {
    const int kind = o.object_kind(i);
    if (kind == core::object_kind_electrode || kind == core::object_kind_workpiece) o.object_origin(i) = 1;
    if (kind == core::object_kind_coating || kind == core::object_kind_interface) o.object_origin(i) = 2;
  }
}

// Input > "Edit data file...": the model file, then the data file into a case started afresh;
// after either failure an empty new case.
void edit_case(AppState& app) {
  casefiles::CaseWords w = words_of(app);
  w.queued_action = 0;
  casefiles::enter_input_state(w);
  take_words(app, w);
  const casefiles::NewCaseSettings s = new_case_settings(app.settings.preferences);
  casefiles::init_new_case(app.case_data, s);
  call_handler(app, Handler::restore_default_view, 0);
  app.case_data.case_origin = 2;
  reload_case_databases(app);
  casefiles::reset_simulation_parameters(app.case_data, s);
  start_empty_model(app);
  std::int32_t status = read_case_model(app) ? 0 : 1;
  if (status == 0)
    casefiles::read_input_file(app.paths.data_file, app.case_data, app.settings.preferences.test_duration, status);
  app.case_data.restart_step = app.loop.selected_step;
  if (status == 0) {
    set_missing_naming_codes(app.case_data.objects);
    app.display.automatic_style = true;
    app.display.render_style = RenderStyle::unlit;
    return;
  }
  kit::message_box(kit::bb_ok, kit::bi_exclamation, casefiles::data_file_unreadable_text,
                   casefiles::data_file_unreadable_title);
  casefiles::init_new_case(app.case_data, s);
  casefiles::reset_simulation_parameters(app.case_data, s);
  start_empty_model(app);
}

int case_files_entry(AppState& app, int action, int) {
  casefiles::CaseWords w = words_of(app);
  switch (action) {
    case 1:
      new_case(app);
      return 0;
    case 14:
      edit_case(app);
      return 0;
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
