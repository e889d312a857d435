#pragma once
// The process curve on show and its settings: which quantity of the process files, against which axis,
// for which tool, weld row, interface or object and nugget, over which step and value range; the points
// of the curve, its axis box and titles; and the marker with its step, time, value and result file.
// The main routine holds one for the life of the program; the dialog, the loader, the diagram and the
// nodal curves (which share the chosen step) read and write it by reference.

#include <array>
#include <string>
#include <vector>

namespace core {

// The quantities a process curve can show (the entries of the curve list, in this order).
enum class ProcessCurveKind : int {
  tool_force = 1,
  tool_displacement = 2,
  tool_velocity = 3,
  voltage = 4,
  current = 5,
  total_resistance = 6,
  power = 7,
  weld_current = 8,
  weld_current_percent = 9,
  melted_volume = 10,
  melted_volume_in_object = 11,
  melted_area = 12,
  melted_diameter = 13,
  strength_test_load = 14,
};

// The x-axis choices.
inline constexpr int curve_axis_time = 1;
inline constexpr int curve_axis_step = 2;
inline constexpr int curve_axis_elongation = 3;  // with the strength-test curve only

inline constexpr int default_last_step = 10000;

struct ProcessCurveSet {
  // ---- settings ----
  int curve_kind = 5;            // 1..14; any other value makes the curve unavailable
  int x_axis = curve_axis_time;  // 1 time, 2 step number, 3 elongation
  int absolute_values = 0;       // 1: every y value is made non-negative
  int automatic_range = 0;       // 1: the value range follows the data (set when the view opens)
  int tool = 1;                  // 1..9, the tool file of kinds 1-3
  int weld_row = 1;              // 1..NW, or -1..-NT for the further rows of the weld file; never 0 in use
  int interface_or_object = 1;   // interface (kinds 8, 9, 12, 13) or object (kind 11)
  int nugget = 0;                // 0 "Total", 1..9 nugget A..I
  int first_step = 1, last_step = default_last_step;
  float value_min = 0.0f, value_max = 0.0f;  // the value range (y axis)
  int origin_point = 1;                      // 1: point 1 is the step-0 origin; 1 exactly while the first step is 1

  // The weld row and nugget kept while a kind outside 8-13 is shown.
  int saved_weld_row = 1, saved_nugget = 0;

  // ---- the curve ----
  // Point i (1-based) is x[i - 1], y[i - 1]; the vectors hold point_count points after a load.
  std::vector<float> x, y;
  int point_count = 10001;          // number of valid points
  int unavailable = 0;              // 1: "Process curve not available"
  std::array<float, 4> axis_box{};  // minimum x, minimum y, maximum x, maximum y
  std::string x_title, y_title;

  // ---- the marker ----
  int marker_index = 1;     // point under the marker; negative: hidden at the absolute value; 0 none
  int first_placement = 1;  // 1: the next opening places the marker at the last point
  int call_mode = 0;        // what the next load does besides loading; 0 between calls
  int caption_axis = 0;     // 0: no marker or legend drawn; else the x-axis choice the marker refers to
  float marker_step = 0.0f, marker_time = 0.0f, marker_value = 0.0f;
  float marker_elongation = 0.0f, marker_speed = 0.0f;
  int weld_at_marker = 0;   // weld number of the marked step from the first tool file; 0 none
  int file_kind = 0;        // 1 a neutral result file, 2 a binary step file exists for the marked step
  std::string result_path;  // that result file

  bool panel_on = false;  // the main window shows the process-curve diagram
};

}  // namespace core
