#pragma once
// The application state held by the main routine for the whole run and handed by reference to every
// handler: the loop's state words, the program-wide words, the case file paths, the camera and display
// options of the 3D views, the colour scales and the loaded result step.

#include <array>
#include <string>
#include <vector>

#include "core/one_based.hpp"
#include "shell/handlers.hpp"

namespace shell {

using Mat4 = std::array<float, 16>;  // column-major: (row r, column c), 1-based, at [(c-1)*4 + (r-1)]

constexpr Mat4 identity_matrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The one camera of all 3D views. Start values are those of the camera reset.
struct ViewCamera {
  float distance = 7.5f;
  float zoom_step = 0.3f;
  float min_distance = 0.5f;
  float max_distance = 50.0f;
  float rotation_step = 1.0f;  // degrees
  float pan_factor = 0.01f;
  Mat4 orientation = identity_matrix();  // columns: screen x axis, up vector, viewing direction
  Mat4 base_transform = identity_matrix();
  std::array<float, 3> target{0, 0, 0};  // look-at target
  std::array<float, 3> view_centre{0, 0, 0};
  int drag_mode = 0;  // 0 none, 1 pan, 2 rotate
  // Pick words: where the next node pick looks.
  int pick_x = 0, pick_y = 0;
  float pick_aspect = 1.0f;
  std::array<float, 3> default_light_1{5000.0f, 10000.0f, 0.0f};
  std::array<float, 3> default_light_2{0.0f, -10000.0f, 5000.0f};
};

struct DisplayOptions {
  std::array<float, 3> light_1{0, 0, 0};
  std::array<float, 3> light_2{0, 0, 0};
  core::OneBased<float, 2> cut_plane;      // 3 x 3: one point per column
  core::OneBased<int, 1> visible_objects;  // `object_count` entries, 1 = shown
  core::OneBased<int, 1> visible_single;   // one entry
  int render_style = 2;                    // 0 wire, 2 unlit, 3 flat, 4 Gouraud
  int automatic_style = 1;
  int high_definition = 1;  // 0 for exactly one redraw
  int element_resolution = 4;
};

// The three colour scales of the contour bands: red, green, blue per band, indexed from 1.
struct ContourColourScales {
  std::array<core::OneBased<int, 1>, 3> colour;  // scheme 1: 40 bands
  std::array<core::OneBased<int, 1>, 3> mono;    // scheme 2: 10 bands of a 16-entry table
  std::array<core::OneBased<int, 1>, 3> grey;    // scheme 3: 10 bands of a 16-entry table
};

// The loaded result step, as far as the main routine reads it itself (the point-information pick). The
// result readers fill it; counts are 0 and the arrays empty until a result file is loaded.
struct ResultStepFields {
  int node_count = 0;
  int element_count = 0;
  core::OneBased<float, 2> node_coords;  // 3 x node_count
};

// The main routine's own state words. 32-bit integers unless marked real.
struct MainLoopState {
  int view_mode = -1;
  int queued_command = 0;
  int scene_active = 0;
  int curve_panel_on = 0;
  int curve_unavailable = 0;
  int curve_kind = 5;
  int curve_x_axis = 1;
  int curve_selection = 1;
  int curve_marker_step = 1;
  int step_count = 10001;
  int max_step = 10000;
  int selected_step = 0;
  int min_step = 1;
  int min_step_at_one = 1;
  int curve_letter = 0, curve_letter_saved = 0;
  int curve_weld = 1, curve_weld_saved = 1;
  int weld_strength_testing_on = 0;
  int result_file_kind = 1;
  int result_mode = 1;
  int shown_distribution = 0;
  int scene_content = 0;
  int display_kind = 1;
  int object_count = 1;
  int mirror_xy = 0, mirror_yz = 0, mirror_zx = 0;
  float colour_max = 1.0f, colour_max_auto = 1.0f;
  float colour_min = 0.0f, colour_min_auto = 0.0f;
  float deformation_scale = 1.0f;
  float pick_tolerance = 0.05f;
  int weld_curves_shown = 1;
  int confirm_flag = 0;
  int handler_action = 0;
  int wizard_action = 0;
  int model_sub_op = 0;
  int run_mode = 0;  // handed to start_simulation: 1 new, 2 continue, 3 from the selected step

  // Words whose start values are left open; 0 until the routing or a handler sets them.
  int redraw_request = 0;
  int colour_scale_mode = 0;
  int result_open_mode = 0;
  float selected_step_value = 0.0f;
  int nodal_graph_shown = 0;
  int max_melting_point_on = 0;
  int melting_limit_offered = 0;
  float melting_point = 0.0f;
  int curve_update_reason = 0;
  int curve_range_auto = 0;

  // Curve words only passed through to the curve routines (read back from dialog 103).
  int curve_absolute_values = 0;
  int curve_tool = 1;
  int curve_object = 1;
  float curve_value_max = 0.0f, curve_value_min = 0.0f;

  // Words only handed through to the handlers, with their start values.
  std::array<int, 3> process_curve_words{0, 1, 1};
  int library_batch_word = 0;
  int wizard_word = 1;
  int result_view_switch_1 = 1, result_view_switch_2 = 1;
  int result_view_check = 0;
  int distance_node_1 = 0, distance_node_2 = 0, distance_word = 0;
  int result_count_a = 9, result_count_b = 1;
  int nodal_dialog_word = 1;
  int batch_scratch = 0;

  // Cursor positions of a drag (pixels), and the four positions handed to the next redraw of the view:
  // current x, previous x, current y, previous y (all zero outside a pan).
  int cursor_x = 0, cursor_y = 0, previous_x = 0, previous_y = 0;
  std::array<int, 4> redraw_positions{0, 0, 0, 0};
};

// Program-wide values fixed or initialised at start-up.
struct ProgramWide {
  std::string program_directory;  // the current folder at start-up; never changes afterwards
  int pick_state = 0;             // 0 point info, 1/2 step-5 node/object, 3 nodal curves node, 4 distance tool
  int fit_view_request = 0;
  int damage_item_present = 1;
  int processor_count = 1;
  int scene_capacity = 0;
  float data_version = 4.0f;
};

// Texts held by the main routine and handed to the handlers.
struct CaseFilePaths {
  std::string data_file;
  std::string model_file;
  std::string result_file;
  std::string batch_file;
  std::string object_file;
  std::string legend_name, legend_unit;
  std::string axis_title_x, axis_title_y;
  std::string image_file;  // shared by both image exports; keeps the last name chosen
  std::string title = "KALVEN(R) 3D";
};

struct WindowState {
  std::array<int, 2> graphics_windows{0, 0};  // kit pane handles; 0 = none open
  int offscreen_bitmap = 0;
  bool running = false;  // the message loop runs; cleared by the close request and "Exit"
};

struct AppState {
  MainLoopState loop;
  ProgramWide program;
  CaseFilePaths paths;
  WindowState window;
  ViewCamera camera;
  DisplayOptions display;
  ContourColourScales colour_scales;
  ResultStepFields result_step;
  HandlerTable handlers;
};

}  // namespace shell
