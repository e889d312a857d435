// The table of registered entry routines of the other subsystems.
#include "shell/handlers.hpp"

#include "shell/state.hpp"

namespace shell {

namespace {
std::size_t slot(Handler h) { return static_cast<std::size_t>(h); }
bool valid(Handler h) { return h > Handler::none && h < Handler::count; }
}  // namespace

void register_handler(AppState& app, Handler h, HandlerFn fn) {
  if (valid(h)) app.handlers.fn[slot(h)] = fn;
}

void register_handler_if_free(AppState& app, Handler h, HandlerFn fn) {
  if (valid(h) && !app.handlers.fn[slot(h)]) app.handlers.fn[slot(h)] = fn;
}

bool handler_registered(const AppState& app, Handler h) { return valid(h) && app.handlers.fn[slot(h)] != nullptr; }

int call_handler(AppState& app, Handler h, int action, int arg) {
  if (!handler_registered(app, h)) return 0;
  return app.handlers.fn[slot(h)](app, action, arg);
}

}  // namespace shell
