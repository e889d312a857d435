#pragma once
// A small program on the Qt backend: main window with a menu, a dialog, a scene that turns with
// the arrow keys and the mouse, a legend pane. For trying the kit by hand and for screenshots.

namespace kit::qt {

// Runs until the close box or File > Exit; returns the exit code. The kit must be started.
int run_demo();

}  // namespace kit::qt
