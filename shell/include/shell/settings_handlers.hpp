#pragma once
// Registration of the settings routines with the shell's routing: the Preferences dialog (menu 6717,
// dialog 1674 and the start-up load), the library paths (menu 6911, dialog 1679) and the database
// editor commands (40059, 40011).

namespace shell {

struct AppState;

// only_free: leaves a handler that is registered already as it is (the start-up's own registration,
// after which a test's recorder stays).
void register_settings_handlers(AppState& app, bool only_free = false);

// Back to a fresh start: shared preferences at their defaults, empty material table, dialog states
// cleared (tests that start the application more than once in one process).
void reset_settings();

}  // namespace shell
