#pragma once
// The settings routines in the handler slots: the Preferences dialog (menu 6717, dialog 1674 and the
// start-up load), the library paths (menu 6911, dialog 1679) and the database editor commands (40059,
// 40011). Their routes and registration are the settings' wiring file.

namespace shell {

struct AppState;

// only_free: leaves a slot that is filled already as it is (the wiring's own registration, after which a
// test's recorder stays).
void register_settings_handlers(AppState& app, bool only_free = false);

}  // namespace shell
