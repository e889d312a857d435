// The shell's own entry routines, registered at start-up where no routine was registered before.
#include "shell/handlers.hpp"
#include "shell/settings_handlers.hpp"
#include "shell/state.hpp"

namespace shell {

void register_shell_handlers(AppState& app) {
  // Preferences, library paths and the database editor.
  register_settings_handlers(app, true);
}

}  // namespace shell
