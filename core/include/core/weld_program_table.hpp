#pragma once
// The weld programmes of a case: machine, time unit, phase times, electrical input and frequency,
// pulse count, and per moving tool its number of mechanical steps and mixed-control flag. The
// programme is the first index of every array here and of the pulse and tool step tables.
// Times are always stored in milliseconds; time_unit only chooses how they are shown.

#include <cstdint>

#include "core/one_based.hpp"
#include "core/tool_step_table.hpp"
#include "core/weld_pulse_table.hpp"

namespace core {

// electrical_input (2 is never used)
inline constexpr std::int32_t electrical_input_voltage = 0;
inline constexpr std::int32_t electrical_input_current = 1;
inline constexpr std::int32_t electrical_input_power = 3;

// time_unit
inline constexpr std::int32_t time_unit_milliseconds = 1;
inline constexpr std::int32_t time_unit_cycles = 2;

// Last index of tool_control.
inline constexpr int tool_control_step_count = 1;
inline constexpr int tool_control_mixed = 2;

// The tool index of tool_control and tool_steps has this fixed extent.
inline constexpr int programme_tool_slots = 9;

struct WeldProgramTable {
  std::int32_t program_count = 1;
  std::int32_t active_program = 1;

  OneBased<std::int32_t, 1> electrical_input;
  OneBased<std::int32_t, 1> machine_number;  // position in the machine list, from 1
  OneBased<std::int32_t, 1> time_unit;
  OneBased<std::int32_t, 3> tool_control;  // (programme, tool 1..9, 1 steps | 2 mixed flag)
  OneBased<std::int32_t, 1> pulse_count;
  OneBased<float, 1> frequency;     // Hz
  OneBased<float, 1> squeeze_time;  // ms
  OneBased<float, 1> weld_time;     // ms, derived from the pulses
  OneBased<float, 1> hold_time;     // ms
  OneBased<float, 1> off_time;      // ms
  OneBased<float, 1> idle_time;     // ms

  bool operator==(const WeldProgramTable&) const = default;
};

// Changes the programme extent of the 18 programme-indexed arrays (the 11 here, the six of the
// pulse table and tool_steps) from old_count to new_count, keeping programmes
// 1..min(old, new) exactly. New programmes hold the new-programme values: 0 in the integer
// arrays, 4 points and an 80 % conduction angle per pulse slot, 0.0 everywhere else. The other
// extents come from max_pulses, pulse_point_capacity and max_tool_steps (0 when not positive)
// and the fixed 9, 2 and 4. Every array is rebuilt, even for equal counts.
void resize_weld_program_arrays(std::int32_t new_count, std::int32_t old_count, WeldProgramTable& programs,
                                WeldPulseTable& pulses, ToolStepTable& steps);

}  // namespace core
