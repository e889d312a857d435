#pragma once
// The pieces of logic the main routine performs itself, called from the route executor. Each returns
// false when the route must stop after it.

#include <optional>

#include "kit/message.hpp"
#include "shell/state.hpp"

namespace shell {

// Menu commands (menu_commands.cpp)
bool menu_local(AppState&, int local, int b, const kit::Message&);
// Push buttons (button_logic.cpp)
bool button_local(AppState&, int local, int b, const kit::Message&);
// Field changes (field_logic.cpp)
bool field_local(AppState&, int local, int b, const kit::Message&);
// Process curves, buttons and fields of dialog 103 (process_curves.cpp)
bool curve_local(AppState&, int local, int b, const kit::Message&);

// Limits the spin `spin` of the current dialog to the count shown in `count_field` (or known to the
// case); returns true when the spin was above the count and was put back.
bool limit_spin(AppState&, int spin, int count_field);
// The count of a read-only count field: from the case when its owner knows it, else read from the
// current dialog; nullopt when neither gives a number.
std::optional<int> count_of(AppState&, int count_field);

// The three step-5 reset of a pending pick: arrow cursor, pick state 0, labels "Node >>", "Object >>".
void reset_reference_pick(AppState&);
// The high-definition redraw, refused for a scene above 35000 facets.
void high_definition(AppState&);
// Close request and "Exit": the main window goes, the loop ends; nothing is asked, nothing is saved.
void end_program(AppState&);
// Destroys and creates again the off-screen bitmap with the client-area size (skipped for a zero size).
void recreate_offscreen_bitmap(AppState&);
// The image exports of the View menu (command 40024 or 40023).
void export_view_image(AppState&, int command);

}  // namespace shell
