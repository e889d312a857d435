// The shell's own entry routines, registered at start-up where no routine was registered before.
#include "shell/handlers.hpp"
#include "shell/state.hpp"

namespace shell {

void register_shell_handlers(AppState& app) {
  // Settings and databases register here, e.g.
  //   register_handler_if_free(app, Handler::preferences, &preferences_entry);
  (void)app;
}

}  // namespace shell
