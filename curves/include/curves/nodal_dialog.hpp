#pragma once
// Dialog 1665 "Nodal result curves": one routine called by the main loop with an action code for every
// event of the dialog, the menu item, a double click in the node pick mode and the repaints while the
// nodal curves own the main window. It keeps its state in NodalCurveSet between its calls; the words it
// shares with the main loop come by reference in NodalDialogContext.
//
// Actions: 1 open, 2 object, 3 identifier radius, 4 search, 5 close, 6 generate, 7 show the model,
// 8 redraw the graph, 9 x axis, 10 quantity group, 11 component, 12 absolute values, 13 Cartesian to
// cylindrical, 14 cylindrical to Cartesian, 15 coordinate kind, 16 CSV export, 17 object mode, 18 pick,
// 19 step range, 20 lowest value, 21 highest value, 22 automatic value range, 23 hide or show the
// marker, 24 marker back, 25 marker on, 26 marker to the trackbar, 27 whole step range, 28 show result.

#include <array>
#include <string>

#include "core/program_wide.hpp"
#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "curves/nodal_curves.hpp"

namespace curves {

inline constexpr int nodal_dialog = 1665;

struct NodalDialogContext {
  const std::string& data_path;
  std::string& result_path;     // action 28 names the marked step's file
  int& process_marker;          // the process curves' marker position: the chosen step + 1
  float& chosen_step;           // the process curves' chosen step (a whole number)
  int result_kind;              // 1 welding results, 2 weld-strength-testing results
  core::ViewMode& view_mode;    // nodal_curve_model (12) or nodal_curve_diagram (-2) while open
  bool& curve_toggle;           // true while 6550 reads "<< Show model"
  core::PickState& pick_state;  // nodal_curve_node while a node is being picked
  int& coordinate_kind;         // 1 Cartesian, 2 cylindrical; kept between openings
  const core::ResultStepFields& step;
  const std::array<int, 2>& panes;  // the 3D view (where the graph is drawn) and the legend pane
  core::ViewCamera& camera;
  const core::DisplayOptions& display;
  float pick_radius = 1.0f;  // per cent of the view
  int& scene_capacity;
};

void run_nodal_result_curves_dialog(NodalDialogContext& ctx, NodalCurveSet& set, int action);

// Action 6: the history of the node from the step files, the graph and the curve controls.
void gather_nodal_curve(NodalDialogContext& ctx, NodalCurveSet& set);

// Action 16: the curve last gathered into a CSV file chosen by the user; ends the node pick mode.
void export_nodal_curve_csv(NodalDialogContext& ctx, NodalCurveSet& set);

// The quantity tag of the default file name ("Temp", "StressXY").
std::string nodal_quantity_tag(int group, int component);
// The default file name: <case>_Obj<object>_Node<index>_<tag>.csv.
std::string nodal_csv_default_name(const std::string& data_path, int object, int node_index, int group, int component);

inline constexpr const char* nodal_no_data_text = "No data available";
inline constexpr const char* nodal_generate_title = "Generate nodal result curve";
inline constexpr const char* nodal_export_title = "Export nodal result curve...";

}  // namespace curves
