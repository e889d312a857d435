#pragma once
// Nodal result curves: the history of one surface node of the loaded result step over every saved step
// file of the case. The 33 quantities each step contributes, the surface nodes of every object (from
// which the node is chosen), the gathering of the history from the step files, the x and y columns of
// the graph, the step marker, the graph itself and the 3D view of the node.
//
// The gathering reads each step file through a handful of preads: the header once, the node-number
// block in chunks up to the first match, the 33 values. It fills arrays of its own and hands them over
// only when it is complete, so a failed gathering leaves the previous curve as it was.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/one_based.hpp"
#include "core/result_step.hpp"
#include "core/view_state.hpp"

namespace curves {

// --- the 33 quantities ------------------------------------------------------------------------------------

inline constexpr int nodal_quantity_count = 33;

// Index 1 to 33 of a quantity group (1 peak temperature, 2 damage factor, 3 coordinate, 4 temperature,
// 5 current density, 6 velocity, 7 stress, 8 strain, 9 strain rate) and its component; the component
// is ignored for the groups without components. 0 for a group outside 1..9.
int nodal_quantity_index(int group, int component);
// Components of a group: 0 for groups 1, 2, 4 and 5.
int nodal_component_count(int group);
// The y title of quantity index 1..33 ("Temperature [C]"); empty outside.
std::string_view nodal_y_title(int index);
// The entries of the quantity-group list (24 characters, blank-padded): "Damage factor" only for
// weld-strength-testing results (result kind 2).
std::vector<std::string> nodal_group_items(int result_kind);
// Group of a list entry (from 1) and entry of a group: with result kind 1 entry k above 1 is group k + 1.
int nodal_group_of_entry(int entry, int result_kind);
int nodal_entry_of_group(int group, int result_kind);
// The component list of a group (24 characters each; empty for the groups without components).
std::vector<std::string> nodal_component_items(int group);

// --- surface nodes per object ---------------------------------------------------------------------------

// Row o (objects from 1) lists the nodes of object o's boundary faces in ascending node number.
struct ObjectSurfaceNodeTable {
  std::vector<std::vector<std::int32_t>> rows;

  int object_count() const { return static_cast<int>(rows.size()); }
  int count(int object) const;
  // Node at `entry` (from 1) of the object's row; 0 outside the row.
  std::int32_t node(int object, int entry) const;
  // Entry of `node` in the object's row (binary search); 0 when the object's surface lacks it.
  int entry_of(int object, std::int32_t node) const;
};

// From the boundary faces (4 nodes each) and their owner elements: the object of a face is its owner's
// object. Faces whose owner, object or nodes lie outside the counts are passed over.
ObjectSurfaceNodeTable build_object_surface_node_table(int object_count, int node_count, int face_count,
                                                       std::span<const std::int32_t> faces,
                                                       std::span<const std::int32_t> face_owner,
                                                       std::span<const std::int32_t> element_object);

// --- the gathered history ---------------------------------------------------------------------------------

// What a gathering reads: room for one point per candidate step (the highest step number + 1); points
// 1..point_count are filled, missing step files leave no gap.
struct NodalHistory {
  int candidates = 0;
  int point_count = 0;
  core::OneBased<float, 1> step_numbers;  // n of each point
  core::OneBased<float, 1> times;         // ms
  core::OneBased<float, 2> quantities;    // 33 x candidates
};

struct NodalGatherInput {
  std::string case_path;        // <case>: the data file path without its extension
  std::string identifier_file;  // the step file whose node-number block names the node
  std::int32_t node = 0;        // node number in the loaded step
  float room_temperature = 20.0f;
};

enum class NodalGatherEnd { gathered, no_step_file, failed };

struct NodalGatherResult {
  NodalGatherEnd end = NodalGatherEnd::gathered;
  std::string failed_file;  // the step file that could not be read
};

// Reads the node's history: the highest step from one listing of the case's folder (exact names,
// numbers 0 to 9998), then every step file from 0 on. A step file that holds no node-number block, or
// whose block lacks the node's identifier, gives no point; a step of kind 6 ends the scan. Each file's
// own counts place its blocks. `progress` gets the values of bar 1078 (0 to 40 while the highest step
// is sought, 40 to 100 while the steps are read), repeats included. On no_step_file and failed `out`
// is unchanged.
NodalGatherResult gather_nodal_history(const NodalGatherInput& in, NodalHistory& out,
                                       const std::function<void(int)>& progress = {});

// The highest n in 0..9998 with "<case>_fem<n>.r3d" present (exact name), -1 when none; and the
// lowest from 1 (the dialog's opening test), -1 when none. One folder listing each.
int highest_step_file(const std::string& case_path);
int first_step_file_from_one(const std::string& case_path);

// The case of a data file path, as the scan takes it (the trimmed path less its last four
// characters; empty below five) and as a file is opened (up to, not including, the last "."; empty
// when there is none or it is the first character).
std::string case_for_scan(const std::string& data_path);
std::string case_for_open(const std::string& data_path);
std::string step_file_name(const std::string& case_path, int n);  // <case>_fem<n>.r3d

// --- the curve and its state between the dialog's calls ---------------------------------------------------

struct NodalCurveSet {
  int selected_object = 1;
  int node_index = 1;  // entry in the selected object's row of `surface`
  float x = 0, y = 0, z = 0, r = 0, s = 0;
  float identifier_radius = 0.15f;
  int x_axis = 1;  // 1 process time, 2 step number
  int group = 4, component = 1;
  int absolute = 0;
  NodalHistory history;
  core::OneBased<float, 1> x_values, y_values;
  std::array<float, 4> window{};  // x minimum, y minimum, x maximum, y maximum
  int step_low = 1, step_high = 1;
  int accepted_low = 0, accepted_high = 0;
  int marker_index = 0;  // point of the marker; 0 or less: none
  int marker_mode = 0;   // 0 none, 1 on the time axis, 2 on the step axis
  float marker_step = 0, marker_time = 0, marker_value = 0;
  int marker_hidden = 0;
  std::string x_title, y_title;
  ObjectSurfaceNodeTable surface;
  bool curve_shown = false;  // a complete gathering has drawn its graph; the curve controls act on it
};

int point_count(const NodalCurveSet& c);
// S(k): the step number of point k rounded to the nearest integer (halves away from zero).
int point_step(const NodalCurveSet& c, int k);
// The first point of step m, 0 when none; the last point of step m, 0 when none.
int first_point_of_step(const NodalCurveSet& c, int m);
int last_point_of_step(const NodalCurveSet& c, int m);

// The x column and title of the x-axis choice; the y column and title of the group and component.
void set_nodal_x_column(NodalCurveSet& c);
void set_nodal_y_column(NodalCurveSet& c);
// The y limits from the y values (or their magnitudes), each moved away by 5 % of itself (0 stays 0);
// with no point the largest real and its negative.
void recompute_nodal_value_range(NodalCurveSet& c);
// After a gathering: both columns, titles, the graph window and the step ranges.
void build_nodal_curve_column(NodalCurveSet& c);
// After a gathering: the marker on the first point of the chosen step (the last point when none), or
// no marker (mode 0) when the marker index is negative.
void place_nodal_marker(NodalCurveSet& c, float chosen_step);
// The marker onto point k (1..point count): index, step, time and value.
void move_nodal_marker(NodalCurveSet& c, int k);

// The step-range spins: lowest L and highest H as read, with the accepted limits; each changed limit
// moves to a gathered step (see the dialog). `marker_*` report a limit the marker must follow.
struct StepRangeSnap {
  int low = 1, high = 1;
  int accepted_low = 0, accepted_high = 0;
  bool low_changed = false, high_changed = false;  // the limit was put back into its spin
  bool low_raised = false, high_lowered = false;   // the marker must not lie outside
};
void snap_range_step(std::span<const int> steps, StepRangeSnap& r);

// --- coordinates (single precision, pi as 3.1415925) ---------------------------------------------------------

inline constexpr float nodal_pi = 3.1415925f;
void to_cylindrical_coordinates(float x, float y, float& r, float& s);
void to_cartesian_coordinates(float r, float s, float& x, float& y);

// --- drawing ----------------------------------------------------------------------------------------------

// The graph into the caller's current 2D target: plot rectangle 0.15..0.9 x 0.13..0.9, the curve from the
// range's lowest to highest step clipped to the value band, the marker with its caption, the axis titles.
// A degenerate window is widened before drawing.
void draw_nodal_curve_graph(const NodalCurveSet& c, bool clear_first);
// The caption of the marker: "Step: 12   Time: 35.50ms   Value: 1234.568".
std::string nodal_marker_caption(float step, float time, float value);

// The 3D scene of the loaded step's boundary faces with the node marked by a sphere; `object` 0 highlights
// none. The caller redraws the view. Returns the scene capacity it set.
int draw_node_marker(int object, const core::ResultStepFields& step, float radius, float x, float y, float z);

}  // namespace curves
