#pragma once
// The handler slots of the application state: the entry routines of the other subsystems, as the shell
// calls them (the slots themselves are core::Handler). A slot that is empty does nothing.

#include "shell/state.hpp"

namespace shell {

// Fills (or replaces) the slot of one handler; nullptr empties it.
void register_handler(AppState&, Handler, HandlerFn);
// Fills the slot only when it is empty (the wiring uses it, so that a routine registered beforehand, e.g.
// by a test, stays).
void register_handler_if_free(AppState&, Handler, HandlerFn);
bool handler_registered(const AppState&, Handler);
// Calls the handler; returns its result, or 0 when it is not registered.
int call_handler(AppState&, Handler, int action, int arg = 0);

}  // namespace shell
