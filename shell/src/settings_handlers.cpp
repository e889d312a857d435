// The settings routines as entry routines of the shell's routing.
#include "shell/settings_handlers.hpp"

#include "shell/handlers.hpp"
#include "shell/library_paths.hpp"
#include "shell/material_database.hpp"
#include "shell/outside_program.hpp"
#include "shell/preferences.hpp"
#include "shell/state.hpp"

namespace shell {

namespace {

// The third argument is ignored, and the result is 0 whatever the dialog does.
int preferences_entry(AppState& app, int action, int) {
  run_preferences_dialog(app, action);
  return 0;
}

int library_paths_entry(AppState& app, int action, int) {
  run_library_path_dialog(app, action);
  return 0;
}

int database_editor_entry(AppState& app, int action, int) {
  start_database_editor(app, action);
  return 0;
}

}  // namespace

// Whichever registration only_free selects is used for all three slots.
void register_settings_handlers(AppState& app, bool only_free) {
  const auto reg = only_free ? &register_handler_if_free : &register_handler;
  reg(app, Handler::preferences, &preferences_entry);
  reg(app, Handler::library_paths, &library_paths_entry);
  reg(app, Handler::database_editor, &database_editor_entry);
}

// Each settings state goes back to its default-constructed value, and the material table is
// replaced through the reference that material_table returns.
void reset_settings() {
  preferences() = Preferences{};
  preferences_dialog_state() = PreferencesDialogState{};
  library_path_dialog_state() = LibraryPathDialogState{};
  MaterialTable& t = material_table();
  t = MaterialTable{};
}

}  // namespace shell
