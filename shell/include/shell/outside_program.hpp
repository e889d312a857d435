#pragma once
// Start of outside programs from the program folder, and the database editor commands of the
// Libraries menu.

#include <string>
#include <vector>

namespace shell {

struct AppState;

// Starts `program` (an absolute path, never searched for) with the argument vector `args` and waits:
// wait_ms 0 does not wait, -1 waits without limit, otherwise at most wait_ms milliseconds. No shell is
// involved, so blanks and quotes in the arguments reach the program as they are.
// Status: 0 started and not waited for, 1 the program ended, 2 the time limit passed (the child goes
// on running), 3 the user cancelled the wait (the child was ended), 4 the wait failed or the program
// ended abnormally (by a signal), -1 the start failed. While it waits the windows repaint under the busy
// cursor and the user's input is discarded, except the wait's own cancel.
int run_program(int wait_ms, const std::string& program, const std::vector<std::string>& args);

// The program name and the arguments of the database editor for "Material database..." (kind 1) or
// "Machine database..." (kind 2): {"dummy", "1" or "2", the database path}.
constexpr const char* database_editor_name = "vestorin";
std::vector<std::string> database_editor_arguments(const std::string& program_directory, int kind);

// The two menu commands: the current folder becomes the program folder, then the editor is started on
// the database and waited for; the user interface does not react meanwhile (it repaints, and input is
// discarded). Returns the run_program status.
int start_database_editor(AppState& app, int kind);

}  // namespace shell
