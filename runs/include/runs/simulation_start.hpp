// The start of a simulation: Simulation > "New simulation...", "Continue..." and "Continue from
// selected step...", and the wizard's "Start simulation...". Every check that can refuse the run
// comes before anything is deleted or written; then the clean-up question, the deletion, the reset of
// the main window, the solver input files, the data file, the start file, and the calculation
// module started on its own. The program ends after a start.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "sysio/io_status.hpp"

namespace runs {

// Starts the calculation module; the program does not wait for it. Tests put a recording one in.
struct Launch {
  std::filesystem::path program;  // absolute
  std::vector<std::string> args;
  std::filesystem::path folder;  // the child's current folder
};
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual sysio::IoStatus start(const Launch& l) = 0;
};
// The real one: a new session, stdin from /dev/null.
class DetachedLauncher : public Launcher {
 public:
  sysio::IoStatus start(const Launch& l) override;
};

inline constexpr const char* module_name = "tamrek3";
inline constexpr const char* terminal_variable = "KALVEN3D_TERMINAL";

// The words of the main loop that a start reads and changes, and what it needs besides.
struct RunContext {
  std::string& data_file;           // the current data file (the path a wizard start runs)
  int ask_flag = 0;                 // 1: run `data_file`; else the user chooses
  std::string& chosen_data_file;    // kept between starts: where the chooser begins
  std::array<int, 2>& window_pair;  // graphics panes; 0 = none
  int& curve_panel;                 // 1 while the process-curve panel is shown
  int& result_view;                 // -1: no result data
  int& view_mode;                   // what the main window repaints; 0 the model view
  int selected_step = 0;            // chosen in the process-curve view, 0 when none
  int& queued_action;               // 2 queues "Edit data file..."
  std::string program_folder;
  Launcher& launcher;
};

enum class StartOutcome { stopped, ended };  // ended: the module runs, the program is to end

StartOutcome start_simulation(RunContext& c, int run_mode);

// Pieces, for the batch runs and the tests.
// The console title: "KALVEN(R) 3D - " and the path, or "....." and its last 48 characters when it is
// longer than 70.
std::string console_title(const std::string& path);
// The program and arguments that start the module: inside a terminal when KALVEN3D_TERMINAL names one
// (set but empty: none) or x-terminal-emulator is found, else alone.
Launch module_launch(const std::string& program_folder, const std::string& title);
// What can still refuse a run once its data files are checked, asked before any result file is
// deleted: the module (and the terminal it runs in) must be executable files, the start file and
// each case's two solver input files writable, and no solver input name may hold a file of another
// case ("weld_fem.dat" of a case "weld_fem" beside "weld"). False after the one box that says why.
bool run_can_start(const std::string& program_folder, const std::vector<std::string>& data_files, const char* title);
// A result step file whose header or length disagrees with the layout its header gives.
bool step_file_damaged(const std::string& path);
// "These result files could not be deleted:" and the first 20 names, then how many more.
std::string undeleted_files_text(const std::vector<std::string>& left);
// The main window before a launch: the curve panel and the model view off, the result tools greyed,
// the legend pane closed and the window cleared.
void reset_window_for_run(std::array<int, 2>& window_pair, int& curve_panel, int& result_view, int& view_mode);
// The start file naming `run_path`, then the module started from the program folder. False after the
// one box that says why nothing runs; `written` tells whether the start file was written.
bool launch_module(const std::string& program_folder, const std::string& run_path, Launcher& launcher,
                   bool* written = nullptr);

}  // namespace runs
