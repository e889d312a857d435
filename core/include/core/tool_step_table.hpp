#pragma once
// The mechanical control of every weld programme: for each programme and each of the nine tool
// slots a sequence of steps, each driving the tool by force or by velocity after a ramp.

#include <cstdint>

#include "core/one_based.hpp"
#include "core/real_code.hpp"

namespace core {

// The four values of a step (last index of tool_steps).
namespace tool_step {
inline constexpr int control_mode = 1;   // 1 force, 2 velocity; stored as a real
inline constexpr int slope_time = 2;     // ms
inline constexpr int step_duration = 3;  // ms
inline constexpr int step_target = 4;    // kN or mm/s
}  // namespace tool_step

inline constexpr std::int32_t control_mode_force = 1;
inline constexpr std::int32_t control_mode_velocity = 2;

struct ToolStepTable {
  std::int32_t max_tool_steps = 1;  // step extent of tool_steps
  std::int32_t active_step_tool = 1;
  std::int32_t active_step = 1;
  OneBased<float, 4> tool_steps;  // (programme, tool 1..9, step, value 1..4)

  bool operator==(const ToolStepTable&) const = default;
};

// The control mode of a step as its readers take it: the nearest integer to the stored real.
inline std::int32_t step_control_mode(const ToolStepTable& t, int program, int tool, int step) {
  return nearest_code(t.tool_steps(program, tool, step, tool_step::control_mode));
}

// Re-creates tool_steps as programme count x 9 x new_extent x 4, keeping steps
// 1..min(old_extent, new_extent) of every programme and tool; new steps are all 0.0.
void resize_tool_step_table(std::int32_t new_extent, std::int32_t old_extent, std::int32_t program_count,
                            ToolStepTable& t);

}  // namespace core
