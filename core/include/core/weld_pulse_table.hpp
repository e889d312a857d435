#pragma once
// The electrical control of every weld programme: a sequence of trapezoidal pulses per programme,
// each with its profile points, RMS value, conduction angle, end of down-slope and cool time.
// Every array has the programme as its first index and the pulse slot as its last.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Profile points of a pulse: start of up-slope, end of up-slope, end of weld, end of down-slope.
inline constexpr int pulse_point_upslope_start = 1;
inline constexpr int pulse_point_upslope_end = 2;
inline constexpr int pulse_point_weld_end = 3;
inline constexpr int pulse_point_downslope_end = 4;
// First index of a profile point's pair.
inline constexpr int pulse_profile_time = 1;   // ms from the start of the pulse
inline constexpr int pulse_profile_value = 2;  // in the programme's electrical input quantity

struct WeldPulseTable {
  std::int32_t max_pulses = 1;            // pulse extent of the six arrays
  std::int32_t pulse_point_capacity = 4;  // point extent of pulse_profile
  std::int32_t active_pulse = 1;

  OneBased<std::int32_t, 2> pulse_point_count;  // (programme, pulse)
  OneBased<float, 2> conduction_angle;          // (programme, pulse), %
  OneBased<float, 2> cool_time;                 // (programme, pulse), ms
  OneBased<float, 2> rms_value;                 // (programme, pulse), kA, V or kW
  OneBased<float, 2> pulse_end_time;            // (programme, pulse), ms
  OneBased<float, 4> pulse_profile;             // (programme, 1 time | 2 value, point, pulse)

  bool operator==(const WeldPulseTable&) const = default;
};

// Values of a new pulse slot.
inline constexpr std::int32_t new_pulse_point_count = 4;
inline constexpr float new_pulse_conduction_angle = 80.0f;
inline constexpr float new_pulse_cool_time = 0.0f;
inline constexpr float new_pulse_rms_value = 8.5f;
inline constexpr float new_pulse_end_time = 200.0f;

// Changes the pulse extent of all six arrays of every programme to new_pulse_extent, keeping
// slots 1..min(old, new); added slots get the new-slot values. The old extent is read from
// pulse_point_count; when it already equals new_pulse_extent nothing is touched. The programme
// count and pulse_point_capacity give the other extents.
void resize_pulse_arrays(std::int32_t new_pulse_extent, std::int32_t program_count, WeldPulseTable& t);

}  // namespace core
