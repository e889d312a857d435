#pragma once
// How the program is put together. Each subsystem has one wiring file, shell/src/wiring/<subsystem>.cpp,
// that gives
//   - its route fragment: the menu commands, push buttons and field changes it answers (route_tables.hpp);
//   - its wiring routine: the handler slots it fills and the repaint hooks of the view modes it owns.
// A new subsystem is its folder (a library target named after the folder, which the program links by
// itself) and its wiring file, with `RouteTable <name>_routes()` and `void wire_<name>(AppState&)` declared
// in shell/src/wiring/wiring.hpp and named in the list of shell/src/wiring/wiring.cpp. The wiring file
// builds the subsystem's context records from AppState where its entry routines take more than a few.

#include <span>

#include "shell/route_tables.hpp"
#include "shell/state.hpp"

namespace shell {

struct Wiring {
  const char* name;
  RouteTable (*routes)();   // the subsystem's route fragment
  void (*wire)(AppState&);  // fills its handler slots (only where empty) and adds its repaint hooks
};

// Every subsystem's wiring, in the order the fragments are merged and the routines run.
std::span<const Wiring> wirings();

// Runs every wiring routine on `app` (start-up does it; so do tests that drive the routing alone). Slots
// filled beforehand stay as they are.
void wire_subsystems(AppState& app);

// The repaint of the view mode `mode` on expose and resize; a later hook for the same mode replaces the
// earlier one.
void add_repaint_hook(AppState& app, ViewMode mode, RepaintFn fn);
// Repaints what the current view mode shows; a view mode without a hook repaints nothing.
void repaint(AppState& app, bool resized);

}  // namespace shell
