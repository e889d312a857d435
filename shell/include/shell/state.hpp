#pragma once
// The application state: one aggregate held by the main routine for the whole run and handed by reference
// to every handler. It gathers the records the subsystems share (core/), the loop's own words, the main
// window, the settings and the wiring (handler slots and repaint hooks). A test gets a fresh program by
// constructing a fresh AppState.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/case_data.hpp"
#include "core/case_file_paths.hpp"
#include "core/handed_words.hpp"
#include "core/handler_table.hpp"
#include "core/process_curve_set.hpp"
#include "core/model_mesh.hpp"
#include "core/program_wide.hpp"
#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "curves/nodal_curves.hpp"
#include "curves/process_curves.hpp"
#include "editor/model_editor.hpp"
#include "library/object_library.hpp"
#include "meshgen/block_editor.hpp"
#include "remesh/cad_surface_dialog.hpp"
#include "remesh/remesh_wizard.hpp"
#include "results/result_step_read.hpp"
#include "runs/batch_runs.hpp"
#include "shell/library_paths.hpp"
#include "shell/machine_database.hpp"
#include "shell/material_database.hpp"
#include "shell/preferences.hpp"
#include "view/options_dialog.hpp"
#include "wizard/state.hpp"

namespace shell {

using core::CaseFilePaths;
using core::ContourColourScales;
using core::DisplayOptions;
using core::DragMode;
using core::Handler;
using core::Mat4;
using core::PickState;
using core::ProgramWide;
using core::RenderStyle;
using core::ResultStepFields;
using core::ViewCamera;
using core::ViewMode;

// The main routine's own state words. 32-bit integers unless marked real.
struct MainLoopState {
  ViewMode view_mode = ViewMode::splash;
  int queued_command = 0;
  int case_open = 0;    // 1 while a data file is current
  int case_loaded = 0;  // set by New and Open for the wizard; not tested by the loop
  // The result-view word: 1 while a loaded result may be shown (the mouse and keys move its scene), -1 after
  // a failed read with nothing loaded, 0 neither.
  int scene_active = 0;
  int curve_selection = 1;
  int selected_step = 0;
  bool weld_strength_testing_on = false;
  int result_mode = 1;
  int scene_content = 0;  // the scene kind the main view rebuilds: 0 the mesh, 1 the result scene, -1 none
  int display_kind = 1;
  int animation_component = 1;  // the component the animation dialog opens on
  int object_count = 1;
  bool weld_curves_shown = true;
  int confirm_flag = 0;
  int handler_action = 0;
  int wizard_action = 0;
  int model_sub_op = 0;
  int run_mode = 0;  // handed to start_simulation: 1 new, 2 continue, 3 from the selected step

  // Words whose start values are left open; 0 until the routing or a handler sets them.
  bool redraw_request = false;
  int colour_scale_mode = 0;
  int result_open_mode = 0;
  bool nodal_graph_shown = false;
  int melting_limit_keep = 0;  // 0: OK in the Options dialog clears the melting-point limit

  // Cursor positions of a drag (pixels), and the four positions handed to the next redraw of the view:
  // current x, previous x, current y, previous y (all zero outside a pan).
  int cursor_x = 0, cursor_y = 0, previous_x = 0, previous_y = 0;
  std::array<int, 4> redraw_positions{0, 0, 0, 0};

  std::uint64_t event_serial = 0;  // counts the messages the loop has taken: one user action each
};

struct WindowState {
  std::array<int, 2> graphics_windows{0, 0};  // kit pane handles; 0 = none open
  bool running = false;                       // the message loop runs; cleared by the close request and "Exit"
};

// The settings of the program and the two settings dialogs' own state.
struct SettingsState {
  Preferences preferences;  // in force: read at start-up and after OK in the dialog
  MaterialTable materials;  // the loaded material database, filled by every load
  PreferencesDialogState preferences_dialog;
  LibraryPathDialogState library_path_dialog;
};

struct AppState;
using HandlerFn = int (*)(AppState&, int action, int arg);
using HandlerTable = core::HandlerTable<AppState>;

// What expose and resize repaint, one hook per view mode; the owner of a view mode adds its hook when it
// is wired. `resized` is false for an expose.
using RepaintFn = void (*)(AppState&, bool resized);
struct RepaintHook {
  ViewMode mode;
  RepaintFn fn;
};
using RepaintTable = std::vector<RepaintHook>;

// Run after every routed menu command and push button, and once at the end of start-up: menu states
// that follow what the commands change (an open case, its result files).
using FollowUpFn = void (*)(AppState&);

struct AppState {
  MainLoopState loop;
  ProgramWide program;
  CaseFilePaths paths;
  WindowState window;
  ViewCamera camera;
  DisplayOptions display;
  view::OptionsDialogData options_dialog;  // the hide lists of the last fill of the Options dialog
  ContourColourScales colour_scales;
  ResultStepFields result_step;
  results::StepReadBuffers result_read_buffers;  // the step before and the read buffers: the next open reuses them
  core::ResultFieldSelection result_field;       // the distribution on show
  core::CurveWords curve_words;
  core::ProcessCurveSet process_curves;                    // the process curve on show, its settings and marker
  curves::ProcessCurveDialogMemory process_curves_memory;  // dialog 103's remembered interface or object and tool
  curves::NodalCurveSet nodal_curves;                      // the nodal result curves dialog's state between its calls
  core::LibraryBatchWords library_batch;
  core::BlockEditorWords block_editor;
  library::LibraryDialogState object_library;  // the library dialog's own state, kept between its calls
  core::ResultViewWords result_view;
  SettingsState settings;
  core::CaseData case_data;                         // the case of the input wizard
  editor::ModelEditorState model_editor;            // the model editor's mesh of the case and its words
  editor::ModelEditWords model_edit_words;          // the wizard's words that travel with every model operation
  MachineTable case_machines;                       // the case's machine table, reloaded by New and Edit
  meshgen::BlockEditorState block_editor_state;     // the building-block editor's object, for the whole run
  remesh::CadSurfaceDialogState cad_surface_state;  // the CAD surface page's held values, for the whole run
  remesh::RemeshWizardState remesh_wizard;          // the remesh wizard's held values, for the whole run
  wizard::WizardState wizard;                       // the input wizard's own words
  HandlerTable handlers;
  RepaintTable repaint;
  std::vector<FollowUpFn> follow_ups;
  runs::Launcher* calculation_launcher = nullptr;  // starts the calculation module; null: a detached start
  runs::BatchList batch_list;                      // the batch handler's list, kept between its calls
};

}  // namespace shell
