// The simulation runs: Simulation > "New simulation..." (40020), "Continue..." (40012) and "Continue
// from selected step..." (40025) reach the simulation slot with run modes 1 to 3. A start that handed
// the case to the calculation module ends the program through the close path, which asks nothing and
// saves nothing. The batch commands (New, Open and Edit batch
// file, the Batch Run menu) and the buttons and list of dialog 1669 reach the batch slot with their
// action codes; a batch run that started the module ends the program the same way.
#include <string>

#include "kit/dialog.hpp"
#include "runs/simulation_start.hpp"
#include "shell/handlers.hpp"
#include "shell/wiring.hpp"
#include "../locals.hpp"
#include "steps.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

constexpr int batch_dialog = 1669;

// action: the run mode; arg 1 (the wizard's "Start simulation...") runs the case just finished. With
// a case open the Simulation commands too run the current data file without a chooser; only with no
// case open does the user choose a data file.
int simulation_entry(AppState& app, int action, int arg) {
  runs::DetachedLauncher detached;
  int curve_panel = app.process_curves.panel_on ? 1 : 0;
  int view_mode = static_cast<int>(app.loop.view_mode);
  runs::RunContext c{app.paths.data_file,
                     arg == 1 || app.loop.case_open == 1 ? 1 : 0,
                     app.paths.run_data_file,
                     app.window.graphics_windows,
                     curve_panel,
                     app.loop.scene_active,
                     view_mode,
                     app.loop.selected_step,
                     app.loop.queued_command,
                     app.program.program_directory,
                     app.calculation_launcher ? *app.calculation_launcher : detached};
  const runs::StartOutcome o = runs::start_simulation(c, action);
  app.process_curves.panel_on = curve_panel != 0;
  app.loop.view_mode = static_cast<ViewMode>(view_mode);
  if (o == runs::StartOutcome::ended) end_program(app);
  return 0;
}

// Whether New, Open or Edit batch file took the main window for the batch: Edit always, New and Open
// once a batch file was taken (its dialog shows, or a damaged file was refused after the window was reset).
bool batch_took_window(const AppState& app, int action, const std::string& batch_before) {
  if (action == 3) return true;
  if (action != 1 && action != 2) return false;
  return kit::DialogRef{batch_dialog}.shown() || app.paths.batch_file != batch_before;
}

int batch_entry(AppState& app, int action, int) {
  const std::string batch_before = app.paths.batch_file;
  runs::DetachedLauncher detached;
  int curve_panel = app.process_curves.panel_on ? 1 : 0;
  int view_mode = static_cast<int>(app.loop.view_mode);
  int split = 0;
  runs::BatchContext c{app.paths.batch_file,
                       app.paths.data_file,
                       app.library_batch.shared_word,
                       app.window.graphics_windows,
                       curve_panel,
                       app.loop.scene_active,
                       view_mode,
                       split,
                       app.paths.title,
                       app.program.fit_view_request,
                       app.display,
                       app.program.dialog_x,
                       app.program.dialog_y,
                       app.program.program_directory,
                       app.calculation_launcher ? *app.calculation_launcher : detached,
                       app.batch_list};
  const runs::BatchOutcome o = runs::handle_batch_command(c, action);
  app.process_curves.panel_on = curve_panel != 0;
  app.loop.view_mode = static_cast<ViewMode>(view_mode);
  if (o == runs::BatchOutcome::ended) end_program(app);
  if (batch_took_window(app, action, batch_before)) close_case_dialogs(app);
  return 0;
}

using namespace steps;

void add_routes(RouteTable& t) {
  t.menus = {
      // File
      {6463, {BAT(1)}},
      {6464, {BAT(2)}},
      // Input
      {6465, {BAT(3)}},
      // Simulation
      {40020, {SIM(1)}},
      {40012, {SIM(2)}},
      {40025, {SIM(3)}},
      // Batch Run
      {6467, {BAT(9)}},
      {6468, {BAT(10)}},
      {6469, {BAT(11)}},
  };
  // The batch file dialog 1669
  t.buttons = {
      {6474, {BAT(4)}},
      {6475, {BAT(5)}},
      {6476, {BAT(6)}},
      {6477, {BAT(7)}},
  };
  field_rows(t, {6472}, {BAT(8)});
}

}  // namespace

RouteTable runs_routes() {
  RouteTable t;
  add_routes(t);
  return t;
}

void wire_runs(AppState& app) {
  register_handler_if_free(app, Handler::simulation, &simulation_entry);
  register_handler_if_free(app, Handler::batch, &batch_entry);
}

}  // namespace shell
