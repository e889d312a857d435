// The data file of a run brought to the current revision with the step the calculation starts from.
#pragma once

#include <string>

#include "formats/run_data_file.hpp"

namespace runs {

enum class RunMode { keep_step = 0, new_run = 1, continue_run = 2, selected_step = 3 };

// The step a continued run starts from: the newest step file "<case>_fem<n>.r3d" with n from 1 to
// the largest restart step, else the newest such n whose two restart files both exist, else 0. One
// listing of the folder answers every look-up, whatever the step numbers.
int newest_saved_step(const std::string& data_file);

struct Preparation {
  int error_flag = 0;    // 1: the data file is not named ".i3d"/".I3D", cannot be read to its end,
                         // or could not be rewritten (the file is then as it was)
  int restart_step = 0;  // the step written (or kept)
  bool written = false;  // false when nothing had to change: bytes and time kept
  std::string detail;    // why error_flag is 1
};

// Reads the whole data file at `data_file` (the path as given), decides the restart step by the run
// mode (new: 0; continue: newest_saved_step; selected step: `selected_step`; any other: as stored),
// and rewrites the file atomically in the current revision under that path, unless the step is
// unchanged and `update` is false (a new run on step 0, a selected step equal to the stored one).
Preparation prepare_data_file_for_run(const std::string& data_file, int selected_step, RunMode mode, bool update);

// The routine's own form: error flag out.
void prepare_data_file_for_run(const std::string& data_file, int& error_flag, int selected_step, int run_mode,
                               int update_flag);

}  // namespace runs
