#pragma once
// Routing of menu commands, push buttons and field changes to the handlers of the other subsystems, and
// the pieces of dialog logic the main routine performs itself.

#include <optional>

#include "kit/message.hpp"
#include "shell/route_tables.hpp"
#include "shell/state.hpp"

namespace shell {

// Menu event (type 2): the command identifier of the main or the floating menu.
void route_menu_command(AppState&, const kit::Message&);
// Push-button event (type 3): by the button identifier alone.
void route_push_button(AppState&, const kit::Message&);
// The follow-ups of app.follow_ups, in order.
void run_follow_ups(AppState&);
// Field-changed event (type 10): a change inside the field when the changed and the entered field are the
// same, else the focus left the changed field.
// A spin whose leaving route calls nothing takes its inside route when a number typed into it is left: the
// typed number acts as the arrows moving the spin there.
void route_field_change(AppState&, const kit::Message&);
// The count a spin's route limits it to (at least 1), read as the route reads it: typing beyond it is
// refused, as typing beyond the spin's range is. nullopt for a field whose route limits nothing.
std::optional<int> typed_count_limit(AppState&, int dialog, int field);
// Has the kit hold every typed spin value to typed_count_limit (start-up does it).
void follow_typed_counts(AppState&);

// Performs the steps of one route for the event; stops early where a step says so (a count limit or a
// guard). Returns false when the route stopped early.
bool run_route(AppState&, const Route&, const kit::Message&);

// One handler call as the routing makes it: sets the state words the handler reads (`wizard_action`,
// `model_sub_op`, `handler_action`, `run_mode`), then calls it. Returns the handler's result (0 when
// the slot is empty).
int route_call(AppState&, Handler, int action, int arg = 0);

// The route step of the 40 result distributions of the Results menu: the selection's command := the command,
// colour_scale_mode := 1, then show_result_field_view.
bool result_distribution(AppState&, int b, const kit::Message&);

// redraw_request := true, then rebuild_main_view.
void rebuild_main_view(AppState&);
// redraw_view with four zero cursor positions.
void redraw_view(AppState&);

// The selected step: the nearest integer to the marker step of the process curves (halves away from zero), also shown
// in the text of the menu item "Continue from selected step".
void take_over_selected_step(AppState&);
std::string selected_step_menu_text(int step);

// The surface-condition slider of wizard step 2: the text shown beside it for a track-bar position.
std::string slider_text(int position);

// The marker position after the minimum step of the process curves changes from `previous` to `value`;
// may set the origin point flag.
int shifted_marker_step(core::ProcessCurveSet&, int value, int previous);

}  // namespace shell
