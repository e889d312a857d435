// The handler slots of the application state.
#include "shell/handlers.hpp"

namespace shell {

void register_handler(AppState& app, Handler h, HandlerFn fn) { core::set_handler(app.handlers, h, fn); }

void register_handler_if_free(AppState& app, Handler h, HandlerFn fn) {
  core::set_handler_if_free(app.handlers, h, fn);
}

bool handler_registered(const AppState& app, Handler h) { return core::has_handler(app.handlers, h); }

int call_handler(AppState& app, Handler h, int action, int arg) {
  // An empty slot gives 0, the same value a handler may return, so a caller such as the point pick
  // cannot tell a missing handler from a result of 0.
  if (!handler_registered(app, h)) return 0;
  return app.handlers.fn[static_cast<std::size_t>(h)](app, action, arg);
}

}  // namespace shell
