#pragma once
// What the input wizard keeps from one call to the next besides the case; the program holds one for
// the whole run.

#include <cstdint>

namespace wizard {

struct WizardState {
  std::int32_t exchange_status = 0;    // the last status word of the dialog exchange or the model editor
  std::int32_t active_tool = 1;        // the tool whose mechanical steps step 4 shows
  std::int32_t moving_tool_count = 0;  // the moving tools step 4 counted at its last fill
};

}  // namespace wizard
