#pragma once
// Opening a result file and the main window's result views: the loaded step shown as its deformed mesh,
// and the rebuild of whatever the view shows on expose, resize and after the Options dialog.
//
// The routines take the records they read and write through MainViewContext, which the caller builds from
// the program's state; they keep nothing of their own.

#include <array>
#include <string>

#include "core/result_step.hpp"
#include "core/view_state.hpp"

namespace results {

struct MainViewContext;
struct StepReadBuffers;
struct ResultSceneKept;
// Builds the result scene of the distribution on show (with its legend when `legend` is set) into the
// scene the caller opened; the distribution view provides it.
using ResultSceneBuilder = void (*)(MainViewContext&, bool legend);

struct MainViewContext {
  core::ResultStepFields& step;
  core::ResultFieldSelection& field;
  core::DisplayOptions& display;
  core::ViewCamera& camera;
  std::string& result_path;      // the result file on show, or to open for asks 2 and 3
  const std::string& data_path;  // the case's data file: where the chooser starts when no result was opened
  std::string& title;            // the main window's title
  int& result_view;              // 1 a result is loaded and may be shown, -1 the last read failed with none, 0 neither
  int& scene_kind;               // what a rebuild builds: 0 the mesh, 1 the result scene, -1 nothing (once)
  core::ViewMode& view_mode;
  bool& curve_panel_on;
  std::array<int, 2>& panes;  // 3D pane and legend pane; 0 until the main window is split
  int& scene_capacity;
  int distance_node_1 = 0, distance_node_2 = 0;
  bool legend = true;                         // rebuild_main_view draws the legend of a distribution
  ResultSceneBuilder result_scene = nullptr;  // replaces the result scene's own build when set
  // What the distribution view adds: the contour tables (none: no legend and no result scene), the
  // colour-scale mode word (1: the scale takes the data range; other values keep it) and the fit-view
  // request the first fit clears.
  const core::ContourColourScales* colour_scales = nullptr;
  int colour_scale_mode = 1;
  bool* fit_view_request = nullptr;
  // Kept by the program from one open to the next, so that a step is read into the arrays of the step
  // before (none: each open reads into fresh memory).
  StepReadBuffers* step_buffers = nullptr;
  // Kept from one result scene to the next on the same mesh (the animation's frames), so that a rebuild
  // only moves the vertices and colours the sub-faces again (none: each rebuild builds anew).
  ResultSceneKept* kept_scene = nullptr;
};

inline constexpr int progress_threshold = 5000;  // nodes above which a step file's read shows its progress
inline constexpr const char* mouse_help_text =
    "Right click:  Floating menu  -  Middle button:  Rotate  -  Scroll:  Zoom  -  Left button:  Pan  -  Press H:  "
    "High definition";

// The kind a result path names: 2 for ".r3d" or ".R3D", 1 for ".neu" or ".NEU", else `current`.
int result_file_kind_of(const std::string& path, int current);

// Opens a result file and shows its mesh. Ask 1: the file chooser ("Neutral files", the chosen folder
// made current), a neutral file only; ask 2: the result path with a new view (camera reset and fitted);
// ask 3: the result path keeping the view. The file is read whole into a step of its own first: only a
// complete, valid read replaces the loaded step, the result path, the title, the menus and the scene. A
// failure shows one box and leaves the previous step on show; with no step loaded the result view word
// becomes -1.
void open_result_file(MainViewContext& ctx, int ask);

// The loaded step as its deformed mesh without a field: the two panes, the mesh scene, the menu items,
// the status text and the title; "No data available" when the last read failed.
void show_mesh_view(MainViewContext& ctx);

// The loaded step with one distribution: the field of the selection's command, its data range and
// colour scale (the melting-point cap of temperatures), the legend in its pane, the result scene and the
// title. The camera is fitted first while nothing was shown yet; "No data available" when the last read
// failed. A scene larger than the kit's memory budget is refused with a box and nothing is drawn.
void show_result_field_view(MainViewContext& ctx);

// Builds and draws again what the view shows (mesh scene, result scene, or nothing once for -1), without
// changing menus, title or colour scale; the legend of a distribution first when `legend` is set.
void rebuild_main_view(MainViewContext& ctx);

// The window title for a result path: "KALVEN(R) 3D - " and the path without its leading and trailing
// blanks.
std::string result_window_title(const std::string& result_path);

}  // namespace results
