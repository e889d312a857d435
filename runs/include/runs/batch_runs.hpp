// Batch files and batch runs: "New batch file...", "Open batch file..." and "Edit batch file...", the
// modeless dialog 1669 in which the list of data files is edited, and the three commands of the Batch
// Run menu, which check, clean up and prepare every data file of the batch and hand the batch file to
// the calculation module in one launch.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "runs/simulation_start.hpp"

namespace runs {

// The handler's list, kept between calls (meaningful while the dialog is open, and filled again from
// the file by every batch run).
struct BatchList {
  std::vector<std::string> entries;  // paths relative to the batch folder, trailing blanks removed
  int active = 0;                    // 1..N; 0 = none
  int mode = 0;                      // batch run mode, as read; written back unchanged by the dialog
  int saved_count = 0;               // N of the file as last read from disk
  std::string folder;                // the batch file's folder, with its final "/" ("" when none)
  int count() const { return static_cast<int>(entries.size()); }
};

// The main loop's words a batch command reads and changes.
struct BatchContext {
  std::string& batch_file;          // kept for the life of the program
  std::string& data_file;           // the current data file; a run's working field
  int& available;                   // 1 once a batch file with entries was set up by Save or Cancel
  std::array<int, 2>& window_pair;  // graphics panes; 0 = none
  int& curve_panel;
  int& result_view;  // -1: no result data
  int& view_mode;
  int& split;              // 9000 before the main window is split
  std::string& title;      // the main window's title as the program keeps it
  bool& fit_view_request;  // the next scene is fitted to its nodes
  core::DisplayOptions& display;
  int dialog_x = 15, dialog_y = 70;
  std::string program_folder;
  Launcher& launcher;
  BatchList& list;
};

enum class BatchOutcome { done, ended };  // ended: the module runs, the program is to end

// Actions: 1 New, 2 Open, 3 Edit, 4 Remove, 5 Add, 6 Cancel, 7 Save, 8 list selection, 9 Batch run all,
// 10 Batch run from current data file, 11 Continue from current data file. Any other does nothing.
BatchOutcome handle_batch_command(BatchContext& c, int action);

// State 0 greys the nine menus of the menu bar, 1 enables them; any other state does nothing.
void set_menu_bar_state(int state);

// The batch folder of a batch file path: up to and including its last "/" ("" when it has none).
std::string batch_folder(const std::string& batch_file);

}  // namespace runs
