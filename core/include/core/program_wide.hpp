#pragma once
// Program-wide values fixed or initialised at start-up, and what the next double click in the 3D view
// picks.

#include <string>

namespace core {

enum class PickState : int {
  point_info = 0,
  reference_node = 1,    // wizard step 5
  reference_object = 2,  // wizard step 5
  nodal_curve_node = 3,
  distance_node = 4,
};

struct ProgramWide {
  std::string program_directory;  // the current folder at start-up; never changes afterwards
  PickState pick_state = PickState::point_info;
  bool fit_view_request = false;
  bool damage_item_present = true;
  int processor_count = 1;
  int scene_capacity = 0;
  float data_version = 4.0f;
  // Where the program's modeless dialogs (the wizard's steps among them) are shown, in dialog units.
  int dialog_x = 15;
  int dialog_y = 70;
};

}  // namespace core
