#pragma once
// The values of a case started afresh: the controller's part (init_new_case) and the settings of the
// simulation with the texts, welds and movements the wizard's dialogs show
// (reset_simulation_parameters).

#include <cstdint>

#include "core/case_data.hpp"

namespace casefiles {

// The Preferences values a new case takes (times in ms, as the Preferences hold them).
struct NewCaseSettings {
  std::int32_t machine = 1;
  std::int32_t time_unit = 1;   // 1 milliseconds, 2 cycles
  std::int32_t input_kind = 2;  // 1 voltage, 2 current, 3 power
  float frequency = 50.0f;
  float squeeze_time = 40.0f, weld_time = 200.0f, hold_time = 60.0f, off_time = 0.0f, idle_time = 0.0f;
  std::int32_t processors = 1;
  float initial_time_step = 1.0f;
  std::int32_t saving_interval = 5;
  float test_duration = 3000.0f;
  float test_time_step = 10.0f;
  std::int32_t damage_criterion = 1;
  float squeeze_time_step = 1.0f, weld_time_step = 1.0f, hold_time_step = 1.0f, off_time_step = 10.0f,
        idle_time_step = 10.0f;
};

// The current in kA at the up-slope end and weld end of a new case's pulse profile.
inline constexpr float new_case_profile_current = 12.32424f;

// Gives every member of the controller's part of the case its new-case value: no objects, no
// tools, one programme with one pulse and one step, one weld; each array re-created with one entry
// (nine tool slots). Time steps are stored in seconds. Starting twice gives the same values.
void init_new_case(core::CaseData& c, const NewCaseSettings& s);

// The dialog exchange's part: the simulation settings, problem name and note, the two simulation
// tables, the list of tabulated files, and the welds' and movements' shown entries and arrays.
void reset_simulation_parameters(core::CaseData& c, const NewCaseSettings& s);

}  // namespace casefiles
