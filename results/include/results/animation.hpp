#pragma once
// The animation of the saved steps of a case in the main window's 3D view: dialog 1671 "Animations...",
// its own message loop, the frames read step file by step file, playback and the saved images.
//
// run_animation_dialog takes over the main loop until the dialog ends. It copies the loaded step, the
// distribution on show and the display words at opening and gives them back exactly at its end (the
// camera stays as the user turned it). Each shown step is read again from its file; nothing is cached
// between frames. Every frame keeps the node order of the reference step: a step file that stores its
// nodes in another order is placed through the node numbers of its node-number block.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "formats/result_step_file.hpp"
#include "kit/message.hpp"
#include "results/main_view.hpp"
#include "results/result_scene.hpp"
#include "results/result_step_read.hpp"

namespace results {

inline constexpr int animation_dialog = 1671;

// Controls of dialog 1671.
enum AnimationControl : int {
  anim_welding = 6527,
  anim_strength_test = 6528,
  anim_quantity = 6529,
  anim_component = 6530,
  anim_play = 6531,
  anim_stop = 6532,
  anim_first = 6533,
  anim_close = 6534,
  anim_step = 6537,
  anim_time = 6538,
  anim_last = 6539,
  anim_reset = 6543,
  anim_scale_min = 6544,
  anim_scale_max = 6545,
  anim_speed = 6546,
  anim_previous = 6547,
  anim_next = 6548,
  anim_save = 6549,
};

// Speed: the spin's range. Below 0 each cycle pauses 150 ms per unit, slept in slices of 50 ms between
// which messages are taken.
inline constexpr int speed_min = -20, speed_max = 50;
inline constexpr int pause_per_unit_ms = 150, pause_slice_ms = 50;

// Quantities (1 peak temperature, 2 damage factor, 3 deformation only, 4 temperature, 5 current
// density, 6 velocity, 7 stress, 8 strain, 9 strain rate).
inline constexpr int quantity_deformation = 3;

// What the dialog takes from the main program, all by reference, and gives back at its end.
struct AnimationContext {
  MainViewContext& view;  // the loaded step, the distribution, display options, camera and view words
  int& quantity;          // the animation quantity word
  int& component;         // the component word, from 1
  int& result_kind;       // 1 welding, 2 weld strength testing
  int& cursor_x;          // pointer positions of a drag, pixels of the 3D view
  int& previous_x;
  int& cursor_y;
  int& previous_y;
  // The pause of a negative Speed, one slice at a time; empty: the thread sleeps.
  std::function<void(int ms)> sleep;
};

// What a step read did.
enum class FrameOutcome {
  loaded,     // the arrays hold the step
  abandoned,  // nothing shown; the playback command stays
  reset,      // the set-up runs again from the originally loaded step
  ended,      // the dialog has ended
};

// The dialog's own state while it is open.
struct AnimationState {
  std::string case_path;  // the data file path up to its extension ("<case>")
  int quantity_index = 1, quantity_count = 8, component_count = 0;
  int current_step = 0, first_step = 0, last_step = 0;
  int largest_tool_step = 0, first_test_step = 0, last_test_step = 0;
  int loaded_step = 0;    // the step on show in the main window when the dialog opened
  float loaded_time = 0;  // its process time, ms
  int speed = 0;
  int command = 0;  // playback command 0 (idle) .. 9
  int wrap_counter = 0;
  int range_flag = 0;                            // 1: the range table was read from the last step file read whole
  std::array<std::array<float, 2>, 33> range{};  // minimum and maximum of each quantity row
  float melting_max = 0.0f;                      // largest object melting point of that file
  std::vector<std::int32_t> node_map;            // node number - 1 -> position (from 1) in the arrays
  std::string reference_file;                    // the step file load_reference_step read last
  int reference_step = 0;                        // its step number
  float process_time = 0.0f;                     // of the frame last loaded, ms
  int opening_result_kind = 1;
  std::string image_base;  // while saving: "<folder>/Animation_<k>/<name>"
  bool ended = false;

  // Copies taken at opening, given back at the end.
  core::ResultStepFields saved_step;
  core::ResultFieldSelection saved_field;
  core::RenderStyle saved_render_style = core::RenderStyle::unlit;
  float saved_colour_min = 0.0f, saved_colour_max = 1.0f;
  core::OneBased<int, 1> saved_visible_objects, saved_visible_tools;
  int saved_quantity = 0, saved_component = 0, saved_result_kind = 0;

  // Working arrays reused from frame to frame (never values).
  formats::result_step_file::OpenStep open;
  std::vector<std::int32_t> numbers;
  std::vector<float> coords, tool_coords, reference, reference_tools;
  std::vector<double> values;
  StepReadBuffers buffers;
  ResultSceneKept kept_scene;  // what the last result scene left for the next frame's
};

// ---- names ----

// "<case>": the data file path without its extension; empty when the name has no "." or starts with it.
std::string animation_case_of(const std::string& data_path);
// "<case>_fem<n>.r3d".
std::string animation_step_path(const std::string& case_path, int step);
// The step number and process time (ms) of the loaded step from its result path ("<case>_fem<n>." and
// record 19 of the step file); 0 and 0 when they cannot be found.
void loaded_step_of(const std::string& result_path, int& step, float& time_ms);

// ---- quantities ----

// List index of quantity k in the list of a result kind: welding has no damage factor, so k - 1 for
// k > 1 (at most 8); weld strength testing k (at most 9).
int quantity_index_of(int result_kind, int quantity);
// Quantity of list index i: welding i + 1 for i > 1; an index past the list takes the last entry.
int quantity_of_index(int result_kind, int index);
// Entries of the quantity list of a result kind and of the component list of a quantity (none for a
// quantity without components).
std::vector<std::string> quantity_list(int result_kind);
std::vector<std::string> component_list(int quantity);
// Legend name and unit of a quantity and component; nullptr name for a quantity without one.
const char* quantity_legend_name(int quantity, int component);
const char* quantity_legend_unit(int quantity);
// The range-table row of a quantity and component (1..30), 0 for deformation only.
int quantity_range_row(int quantity, int component);

// ---- frames ----

// The node position map from the node numbers of a step file (file position i holds number[i - 1]):
// false when a number lies outside 1..N or appears twice.
bool build_node_map(const std::vector<std::int32_t>& numbers, std::vector<std::int32_t>& map);

// The last existing step file of the range read whole as the mesh of every later frame: counts,
// connectivity, objects, boundary faces, tools, the node map and the range table. Afterwards the
// playback command is 7 when it was 0 and the current step is the first step.
FrameOutcome load_reference_step(AnimationContext&, AnimationState&);

// One frame: the node coordinates, the quantity's values (converted in double, stored in float), the
// tool points and the reference coordinates of `step_path` replace those of the arrays, each node at the
// position the reference step gave its number. A file whose counts differ from the reference step's, or
// that names a node the reference step does not hold, is abandoned before anything changes.
FrameOutcome load_animation_frame(AnimationContext&, AnimationState&, const std::string& step_path);

// A change of quantity (field 6529, the component list refilled) or of component (6530): legend texts and kind, the
// scale from the range table with the melting-point cap, the scale fields, the view rebuilt with its legend; an idle
// dialog then shows the current step again (command 4).
void apply_animation_quantity(AnimationContext&, AnimationState&, int field = anim_quantity);
// "Reset": the scale of the quantity from the range table again.
void reset_animation_scale(AnimationContext&, AnimationState&);

// ---- the dialog ----

// Opens dialog 1671 over the loaded step and runs its loop until it ends. "No data available" (title
// "Animation...") when the case has no name, no tool process file, no strength-test file for weld
// strength testing results, or the loaded step's file has no node numbers.
void run_animation_dialog(AnimationContext&);

// The opening alone (copies taken, lists, step range, node map, range table, dialog shown); false when
// it ended the dialog. run_animation_dialog opens and then runs the loop.
bool open_animation_dialog(AnimationContext&, AnimationState&);

// One message of the dialog's loop (as its loop dispatches it) and one playback cycle.
void dispatch_animation_message(AnimationContext&, AnimationState&, const kit::Message&);
void playback_cycle(AnimationContext&, AnimationState&);

// Hides the dialog, gives back every copy taken at opening and rebuilds the main view with its legend.
void end_animation_dialog(AnimationContext&, AnimationState&);

}  // namespace results
