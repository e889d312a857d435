// The settings: the Preferences dialog 1674 (menu 6717, and the load at start-up), the library paths
// dialog 1679 (menu 6911) and the database editor commands (40059, 40011).
#include "shell/handlers.hpp"
#include "shell/library_paths.hpp"
#include "shell/outside_program.hpp"
#include "shell/preferences.hpp"
#include "shell/settings_handlers.hpp"
#include "shell/wiring.hpp"
#include "wiring.hpp"

namespace shell {

namespace {

// Each settings entry passes the action to its dialog or command routine, ignores the third
// argument and always returns 0.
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

// EDITOR's number selects the database: 40059 passes 1 and 40011 passes 2.
constexpr Step PREF(int a) { return call_step(Handler::preferences, a); }
constexpr Step PATHS(int a) { return call_step(Handler::library_paths, a); }
constexpr Step EDITOR(int database) { return call_step(Handler::database_editor, database); }

}  // namespace

RouteTable settings_routes() {
  RouteTable t;
  t.menus = {
      {6717, {PREF(1)}},
      {40059, {EDITOR(1)}},
      {40011, {EDITOR(2)}},
      {6911, {PATHS(1)}},
  };
  // Button 6656 runs preferences action 2 and then action 16, in that order, within one route.
  t.buttons = {
      {6656, {PREF(2), PREF(16)}}, {6361, {PREF(3)}},  {6912, {PATHS(4)}}, {6913, {PATHS(5)}}, {6914, {PATHS(6)}},
      {6915, {PATHS(7)}},          {6927, {PATHS(8)}}, {6916, {PATHS(2)}}, {6917, {PATHS(3)}},
  };
  const Route none{};
  field_rows(t, {6665}, {PREF(5)});
  field_rows(t, {6666}, {PREF(6)});
  // Fields 6672, 6673, 6674, 6713, 6677 and the range 6708 to 6712 have an empty first route, so
  // only their second route calls the preferences handler.
  field_rows(t, {6672}, none, {PREF(4)});
  field_rows(t, {6667}, {PREF(8)});
  field_rows(t, {6668}, {PREF(9)});
  field_rows(t, {6673}, none, {PREF(7)});
  field_rows(t, {6669}, {PREF(11)});
  field_rows(t, {6670}, {PREF(12)});
  field_rows(t, {6674}, none, {PREF(10)});
  field_rows(t, {6681, 6682}, {PREF(13)});
  field_range_rows(t, 6708, 6712, none, {PREF(18)});
  field_rows(t, {6713}, none, {PREF(17)});
  field_rows(t, {6677}, none, {PREF(15)});
  return t;
}

void register_settings_handlers(AppState& app, bool only_free) {
  // Both registration functions need the same signature for this conditional to pick one of them
  // as a single function pointer.
  const auto reg = only_free ? &register_handler_if_free : &register_handler;
  reg(app, Handler::preferences, &preferences_entry);
  reg(app, Handler::library_paths, &library_paths_entry);
  reg(app, Handler::database_editor, &database_editor_entry);
}

// Wiring passes true, so each slot gets the register_handler_if_free form.
void wire_settings(AppState& app) { register_settings_handlers(app, true); }

}  // namespace shell
