#pragma once

#include "sysio/case_paths.hpp"
// The commands that change which data file is current: File > "New data file...", "Open data
// file...", "Save data file as..." and Input > "Edit data file...". They choose the file, refuse
// what cannot be used, delete or look for the results of the chosen name, and bring the title, the
// menus and the two panes of the main window into step with it.

#include <array>
#include <string>
#include <vector>

namespace casefiles {

// The main loop's words the commands read and set; the caller copies them in and out.
struct CaseWords {
  std::string data_file;
  std::string model_file;
  std::string title;                     // the main window's title as set
  std::array<int, 2> window_pair{0, 0};  // the panes of the main window; 0 = not split yet
  int case_open = 0;                     // 1 while a data file is current
  int result_loaded = 0;                 // 1 while the process-curve diagram is drawn
  int result_shown = 0;                  // 1 while the view shows a model the mouse may move
  int case_loaded = 0;                   // 1 after New and Open
  int view_mode = 0;                     // 0 the model view
  int queued_action = 0;                 // what the main loop performs next
  int selected_step = 0, restart_step = 0;
  int curve_first_placement = 0;  // 1: the next process-curve view places its marker at the last point
};

inline constexpr const char* data_file_filter = "Input 3D files|*.i3d;*.I3D|";
inline constexpr const char* new_title = "New data file...";
inline constexpr const char* open_title = "Open input file";
inline constexpr const char* open_box_title = "Open input file...";
inline constexpr const char* save_as_title = "Save data file as...";
inline constexpr const char* wrong_type_text = "File type must be *.i3d";
inline constexpr const char* coincide_text = "The new filename and location cannot coincide with the actual data file";
inline constexpr const char* os_error_text = "An operating system occured";
inline constexpr const char* title_prefix = "KALVEN(R) 3D - ";

// --- Names ------------------------------------------------------------------------------------------------
// The data file extension, exactly ".i3d" or ".I3D".
bool has_data_file_extension(const std::string& path);
// The model file of a data file: up to and including the last ".", then "dat".
std::string model_file_of(const std::string& data_file);
// "KALVEN(R) 3D - " and the path without leading or trailing blanks.
std::string window_title(const std::string& data_file);
// The order in which New and Save as look for and delete the result family of a data file. The
// numbered restart files start at `first_restart` (1 for New, 0 for Save as); every numbered kind
// runs to the highest step a member can carry.
std::vector<sysio::MemberRun> result_order(int first_restart);
// Whether a member of the family exists, from one listing of the folder.
bool results_exist(const std::string& data_file, int first_restart);
// Deletes every existing member in family order; returns the names that could not be deleted.
std::vector<std::string> delete_results(const std::string& data_file, int first_restart);

// --- Commands ------------------------------------------------------------------------------------------------
// New: returns 1 when a new data file was chosen and prepared (the outcome), else 0 with the data
// file path as it was.
int start_new_data_file(CaseWords& w);
// Open: for an accepted file sets queued_action to the results state (1 to 4), records the file in
// latestfilepath.lfp of `program_folder` (a failure there only warns) and sets case_open 1; after
// a cancel or refusal case_open is 0 and the data file path is as it was.
void open_data_file(CaseWords& w, const std::string& program_folder);
// Save as, the choice alone: returns the cancelled flag (0 accepted). The chosen data file and its
// model file are checked against the current ones and the replace questions asked; on 0 the words
// hold the new names and `delete_results` tells whether the user agreed to delete the target's
// results (nothing is deleted here).
int save_data_file_as(CaseWords& w, bool& delete_results);
// Save as, the whole command: the choice, then copies of the current data file and model file that
// replace the targets together (a failure leaves the target case as it was), then the target's
// results deleted when the user agreed, the last-file record, the title, the menus and the panes. On
// failure or cancel both names stay as they were. `program_folder` holds latestfilepath.lfp.
void save_case_as(CaseWords& w, const std::string& program_folder);
// Edit's first part: the model file, the words, the title, the menus and the panes.
void enter_input_state(CaseWords& w);

// Records the data file in latestfilepath.lfp of `program_folder`; a failure shows a warning and is
// returned as false.
bool record_latest_file(const std::string& program_folder, const std::string& data_file);

}  // namespace casefiles
