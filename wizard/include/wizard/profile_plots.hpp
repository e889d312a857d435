#pragma once
// The two previews of step 4: the mechanical control of the active tool (picture 6205 of dialog
// 6051) and the electrical control (picture 6206) of the active weld programme. Each is built as a
// polyline record by a routine that draws nothing, then drawn by draw_profile; the plot_ routines do
// both. Single precision as the programme tables are.

#include <array>
#include <string>
#include <vector>

#include "core/case_data.hpp"

namespace wizard {

inline constexpr int mechanical_preview_field = 6205;
inline constexpr int electrical_preview_field = 6206;
inline constexpr int electrical_sample_count = 2000;

struct ProfilePolyline {
  std::vector<float> time, value;  // point i at index i - 1
  std::array<float, 4> ranges{};   // time minimum, time maximum, value minimum, value maximum
  std::string time_title, value_title;
  int kind = 0;             // 1 mechanical, 2 electrical
  int first = 0, last = 0;  // highlighted points; 0 and 0: none
  float weld_time = 0.0f;   // the programme's weld time, ms
};

// The weld time of programme p: the sum over its pulses of on-time and cool time, in pulse order.
float programme_weld_time(const core::CaseData& c, int p);

// The electrical control of programme p: 2000 samples over squeeze, weld, hold, off and idle time.
// machine_kind 1 is an alternating-current machine (a sine of the programme's frequency, blocked for
// the part of each half period that does not conduct), anything else gives the pulse profile as it
// stands; phase is the AC phase shift in half periods. The stretch of active_pulse is highlighted
// when the programme has more than one pulse.
ProfilePolyline electrical_profile(const core::CaseData& c, int p, int machine_kind, int active_pulse, float phase);

// The mechanical control of tool `tool` (1 to 9) in programme p: the steps' slopes and plateaus up
// to the end of the hold time, then 0 to the end of the process. The points of active_step are
// highlighted when the tool has two steps or more.
ProfilePolyline mechanical_profile(const core::CaseData& c, int p, int tool, int active_step);

// The value bounds of a preview: each moved away from zero by 5 % of itself (a bound of 0 stays 0);
// with `symmetric`, a range that crosses zero (lo x hi < -1e-5) is made symmetric about it.
std::array<float, 2> profile_value_range(float lo, float hi, bool symmetric);

// A range whose two ends are equal becomes [v - 1, v + 1], or [0, 1] when v is 0.
std::array<float, 4> drawable_ranges(const std::array<float, 4>& ranges);

// Picture `field` of dialog 6051: the whole area cleared, then the curve graph of `line` (none: left
// blank).
void draw_profile(int field, const ProfilePolyline* line);

// The previews as step 4 draws them. The electrical one stores the programme's weld time.
void plot_electrical_profile(core::CaseData& c, int machine_kind, int active_pulse);
void plot_mechanical_profile(const core::CaseData& c, int active_tool, int active_step);

}  // namespace wizard
