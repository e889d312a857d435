#pragma once
// The process curves: one quantity of the process files of the current case (tool, electrical, weld and
// strength-test files beside the data file) as the curve of the "Process curves" view, with its dialog
// 103 and the diagram drawn into the first pane of the split main window.
//
// Every load reads its file again from the start, up to the first record past the last step; nothing is
// kept between calls but what the ProcessCurveSet holds.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/process_curve_set.hpp"
#include "core/view_state.hpp"

namespace curves {

inline constexpr int process_curves_dialog_id = 103;
inline constexpr const char* curve_not_available_text = "Process curve not available";

// The names of a case's process and result files. `<case>` is the data file path cut at its last ".";
// empty when there is none or it is the first character.
std::string case_stem(std::string_view data_file);
std::string tool_file_name(std::string_view stem, int tool);                         // <case>_<t>.tfc, t one digit
std::string electrical_file_name(std::string_view stem);                             // <case>.elc
std::string weld_file_name(std::string_view stem);                                   // <case>.wld
std::string strength_test_file_name(std::string_view stem);                          // <case>.wst
std::string step_file_name(std::string_view stem, std::int64_t step, bool neutral);  // <case>_fem<n>.r3d / .neu

// The dialog fields a load changed besides the set, for the caller to show.
struct LoadEffects {
  bool first_step_changed = false;   // field 1042
  bool last_step_changed = false;    // field 1044
  bool value_range_changed = false;  // fields 6357, 6358
  bool nugget_forced = false;        // field 6872 and label 6873 ("Total")
  bool show_result = false;          // button 6352 enabled
};

// Reads the curve of the set's kind from the case's files into the set: points, axis box, titles,
// marker values, the result file of the marked step and the weld at the marker. Honours and consumes
// nothing of the call mode but reads it (the caller sets it back to 0). Never throws; a curve that cannot
// be made leaves the set unavailable with no points.
LoadEffects load_process_curve(core::ProcessCurveSet& s, std::string_view data_file);

// The main routine's words the view reads and sets.
struct ProcessCurveContext {
  core::ProcessCurveSet& set;
  const std::string& data_file;
  int& scene_active;   // the result-shown flag: 1 becomes 2 while the diagram owns the window
  int& scene_content;  // the field-display state
  core::ViewMode& view_mode;
  std::array<int, 2>& panes;  // the main window's two panes; 0 = not split yet
  std::string& result_path;   // the result file "Show result" opens: the marked step's when it has one
};

// The dialog's remembered interface or object and tool, kept between its calls.
struct ProcessCurveDialogMemory {
  int interface_or_object = 1;
  int tool = 1;
};

// One load with its presentation: the panes (split on first use), the dialog fields the load changed,
// the diagram or the unavailable text, "Show result" and the marker trackbar.
void update_process_curves(ProcessCurveContext& c);

// Results > "Process parameter curves..." and the queued command after a data file with results opened.
void open_process_curves_view(ProcessCurveContext& c, ProcessCurveDialogMemory& memory);

// direction 1: the set into dialog 103; any other: the dialog back into the set. Acts on dialog 103 only.
void update_process_curves_dialog(core::ProcessCurveSet& s, ProcessCurveDialogMemory& memory, int dialog,
                                  int direction);

// The diagram of the set into the current target and area (clear: the area is cleared first).
void draw_process_curve(const core::ProcessCurveSet& s, bool clear);

// The repaint of the diagram's pane: the diagram, or the unavailable text.
void draw_process_curve_pane(const core::ProcessCurveSet& s, const std::array<int, 2>& panes);

// The legend texts of the marker (one or two lines: at y 0.96 first when two).
std::array<std::string, 2> marker_legend(const core::ProcessCurveSet& s);

}  // namespace curves
