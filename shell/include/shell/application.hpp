#pragma once
// The main routine: start-up, program state and the message loop.

#include <array>
#include <string>

#include "kit/message.hpp"
#include "shell/state.hpp"

namespace shell {

// Every start value of the program state: the program folder (the current folder), the folders Work and
// Libraries (with Electrodes and Workpieces), the current data file, the state words, the display tables
// and the colour scales, the processor count. Never fails and shows nothing.
void init_program_state(AppState&);

// The colour scales of the contour bands.
void init_colour_scales(ContourColourScales&);

// The current data file from the first record of `latestfilepath.lfp` in the program folder (the 256
// characters after its leading blank), else Work/Untitled.i3d there.
std::string latest_data_file(const std::string& program_directory);

// The dialog resources loaded at start-up, in their order (38).
const int* start_dialogs(int* count);
void load_all_dialogs();

// The status-bar text shown from start-up on.
extern const char* const mouse_help_text;

// The start-up after the kit's backend has been started and given its resources, then the message loop
// until the program ends. Returns 0.
int run_application(AppState&);

// The start-up alone (everything before the loop): first every subsystem's wiring (shell/wiring.hpp), which
// leaves handler slots filled beforehand (e.g. by a test) as they are.
void start_application(AppState&);
// The message loop: runs until the close request or "Exit".
void run_message_loop(AppState&);
// One pass of the loop: the queued command if there is one, else the next message. Returns false when
// the loop has ended.
bool loop_once(AppState&);
// Dispatches one message by its type.
void dispatch_message(AppState&, const kit::Message&);

// Repaints the splash picture of the program folder with the main window's current width (a chooser may
// have made another folder current since the start).
void draw_splash(const std::string& program_directory);
// The splash picture's horizontal band for a window w pixels wide: x from the first to the second value
// (fractions of the width).
std::array<double, 2> splash_band(int w);

}  // namespace shell
