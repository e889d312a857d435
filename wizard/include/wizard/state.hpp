#pragma once
// What the input wizard keeps from one call to the next besides the case; the program holds one for
// the whole run.

#include <cstdint>
#include <string>
#include <vector>

namespace wizard {

// One list of step 5 as it was last put: per entry the object or tool number, whether it is
// selected and its label.
struct MovementList {
  std::vector<std::int32_t> number;
  std::vector<std::int32_t> selected;
  std::vector<std::string> label;
};

struct WizardState {
  std::int32_t exchange_status = 0;    // the last status word of the dialog exchange or the model editor
  std::int32_t active_tool = 1;        // the tool whose mechanical steps step 4 shows
  std::int32_t moving_tool_count = 0;  // the moving tools step 4 counted at its last fill
  // The workpiece, electrode and tool lists of step 5, rebuilt at every fill.
  MovementList workpiece_list, electrode_list, tool_list;
};

}  // namespace wizard
