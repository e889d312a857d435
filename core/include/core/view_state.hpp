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
  result_object = 6,    // an object mesh taken from a result is previewed
  swept_object = 7,     // an extrusion or revolution of a 2D mesh is previewed
  join_preview = 8,     // two objects about to be joined
  join_evaluation = 9,  // the shared faces of two objects
  movement_preview = 10,
  mesh_refinement = 11,
  nodal_curve_model = 12,
  element_deletion = 13,
};

enum class DragMode : int { none = 0, pan = 1, rotate = 2 };

enum class RenderStyle : int { wire = 0, unlit = 2, flat = 3, gouraud = 4 };

// The one camera of all 3D views, read and written by the view routines (view/camera.hpp), the main
// loop's keys and mouse, node picking and the view frame files. Reals are single precision.
struct ViewCamera {
  float pan_factor = 0.01f;  // share of the model extent one pan step moves the target
  float zoom_step = 0.3f;    // change of the distance per zoom step (scaled by the extent at a fit)
  float min_distance = 0.5f;
  float max_distance = 50.0f;
  float distance = 9.0f;       // of the eye along the viewing direction; 7.5 after a reset
  float rotation_step = 1.0f;  // degrees per rotation key
  // x, y: eye offsets along the screen x axis and the up vector; z: height of the rotation centre.
  std::array<float, 3> view_centre{0, 0, 0};
  std::array<float, 3> target{0, 0, 0};  // look-at target, a world point
  std::array<float, 3> eye{0, 0, 0};     // both derived by every redraw
  std::array<float, 3> up{0, 0, 0};
  // Columns: screen x axis, up vector, viewing direction (from the scene towards the eye). Need not be
  // orthonormal: the default orientation tilts the viewing direction while up stays on z.
  Mat4 orientation = identity_matrix();
  Mat4 base_transform = identity_matrix();  // the kit's own transformation, saved by a reset of the view
  bool placed = false;              // set by the first fit, default view or view frame read; nothing is drawn before
  float reference_distance = 0.0f;  // the distance right after the last fit
  float model_extent = 0.0f;        // largest edge of the bounding box at the last fit
  DragMode drag_mode = DragMode::none;
  int offscreen_bitmap = 0;  // kit bitmap of the model view for high-definition frames; 0 = none
  // Pick words: where the next node pick looks.
  int pick_x = 0, pick_y = 0;
  float pick_aspect = 1.0f;
  std::array<float, 3> default_light_1{5000.0f, 10000.0f, 0.0f};
  std::array<float, 3> default_light_2{0.0f, -10000.0f, 5000.0f};
};

// Three points (1, 0, 0), (0, 1, 0), (0, 0, 1), one per column.
inline OneBased<float, 2> default_cut_plane() {
  OneBased<float, 2> p(3, 3);
  for (int i = 1; i <= 3; ++i) p(i, i) = 1.0f;
  return p;
}

// The display settings of the 3D views: what the Options dialog and the floating menu of the view set,
// and the scene builders and the redraw read.
struct DisplayOptions {
  std::array<float, 3> light_1{5000.0f, 10000.0f, 0.0f};  // mm
  std::array<float, 3> light_2{0.0f, -10000.0f, 5000.0f};
  float deformation_scale = 1.0f;  // factor on the displacements of a deformed result mesh
  float colour_min = 0.0f;         // colour scale of the shown distribution
  float colour_max = 1.0f;
  bool max_melting_point_on = false;  // limit the colour scale maximum to the melting temperature
  int colour_scheme = 1;              // 1 colour, 2 monochromatic, 3 grey
  int element_resolution = 4;         // n x n facets per element face in high-definition result drawing
  OneBased<int, 1> visible_objects;   // per object, 1 = shown
  OneBased<int, 1> visible_tools;     // per tool, 1 = shown
  bool mirror_xy = false, mirror_yz = false, mirror_zx = false;
  bool cut_plane_on = false;
  OneBased<float, 2> cut_plane =
      default_cut_plane();             // 3 x 3: one point per column, mm; the normal follows their order
  bool contact_points_shown = false;   // mark the contact points
  float contact_point_radius = 0.05f;  // mm
  RenderStyle render_style = RenderStyle::unlit;
  bool automatic_style = true;
  bool high_definition = true;  // false for exactly one redraw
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
  // What the distance tool changes while it is open, kept to be put back when it closes.
  bool distance_saved_contact_points_shown = false;
  float distance_saved_contact_point_radius = 0.0f;
};

}  // namespace core
