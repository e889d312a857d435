#pragma once
// The records of the 3D views that the main loop, the views, the results and the curves all read: the
// camera, the display options, the colour scales of the contour bands, the view-mode code and the words
// of the result views and the distance tool.

#include <array>

#include "core/one_based.hpp"

namespace core {

using Mat4 = std::array<float, 16>;  // column-major: (row r, column c), 1-based, at [(c-1)*4 + (r-1)]

constexpr Mat4 identity_matrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// What the main window shows, and so what expose and resize repaint. Handlers set it; other values than
// these may be set and then repaint nothing.
enum class ViewMode : int {
  nodal_curve_diagram = -2,
  splash = -1,
  main_view = 0,
  block_editor = 1,
  cad_surface = 2,
  wizard_model = 3,
  remesh = 4,
  object_library = 5,
  movement_preview = 10,
  nodal_curve_model = 12,
};

enum class DragMode : int { none = 0, pan = 1, rotate = 2 };

enum class RenderStyle : int { wire = 0, unlit = 2, flat = 3, gouraud = 4 };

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
  DragMode drag_mode = DragMode::none;
  // Pick words: where the next node pick looks.
  int pick_x = 0, pick_y = 0;
  float pick_aspect = 1.0f;
  std::array<float, 3> default_light_1{5000.0f, 10000.0f, 0.0f};
  std::array<float, 3> default_light_2{0.0f, -10000.0f, 5000.0f};
};

struct DisplayOptions {
  std::array<float, 3> light_1{0, 0, 0};
  std::array<float, 3> light_2{0, 0, 0};
  OneBased<float, 2> cut_plane;      // 3 x 3: one point per column
  OneBased<int, 1> visible_objects;  // `object_count` entries, 1 = shown
  OneBased<int, 1> visible_single;   // one entry
  RenderStyle render_style = RenderStyle::unlit;
  bool automatic_style = true;
  bool high_definition = true;  // false for exactly one redraw
  int element_resolution = 4;
};

// The three colour scales of the contour bands: red, green, blue per band, indexed from 1.
struct ContourColourScales {
  std::array<OneBased<int, 1>, 3> colour;  // scheme 1: 40 bands
  std::array<OneBased<int, 1>, 3> mono;    // scheme 2: 10 bands of a 16-entry table
  std::array<OneBased<int, 1>, 3> grey;    // scheme 3: 10 bands of a 16-entry table
};

// Words the main loop keeps for the result views and the distance tool but never reads itself.
struct ResultViewWords {
  int switch_1 = 1, switch_2 = 1;
  int check = 0;                                 // also the state of a dialog check box
  int distance_node_1 = 0, distance_node_2 = 0;  // the two nodes picked with the distance tool
  int distance_word = 0;
};

}  // namespace core
