// Dialog 112: a library object meshed from a triangulated CAD surface. The user loads an STL file
// (converted) or a triangle mesh (copied) as the working surface beside the object, sees it with its
// bounding volume, runs the remesher on it and saves the object file with the meshing settings; the
// mesh itself is the remesher's ".gen" beside the object.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/view_state.hpp"
#include "formats/library_object_file.hpp"
#include "formats/remesh_control.hpp"
#include "remesh/surface_loading.hpp"

namespace remesh {

enum class CadSurfaceDialogAction : int {
  put = 1,            // held values into the dialog
  take = 2,           // the dialog into the held values
  save_object = 3,    // the library object file
  generate_mesh = 4,  // dorvax3, its status, then the mesh
  reset = 7,          // reset values and field states, then put
  load_surface = 9,   // choose a file, make the working surface, show it
  show_surface = 10,  // the working surface again with the current settings
  show_mesh = 11,     // the generated mesh
};

// The system request that marks a repaint or resize of the main window: the picture on show is drawn
// again and no file is read.
inline constexpr int cad_repaint_request = -1;

inline constexpr int cad_dialog_id = 112;
inline constexpr const char* working_surface_name = "fem3_srf.tri.msh";
inline constexpr const char* cad_generate_title = "Generate mesh...";
inline constexpr const char* cad_internal_title = "Internal file...";
inline constexpr const char* cad_load_title = "Load CAD surface...";
inline constexpr const char* cad_dialog_caption = "Object and Mesh - by Triangulated (CAD) Surface";

// The held control-file values after a reset (the target path empty).
formats::remesh_control::Control cad_reset_control();

// Kept for the life of the program, apart from the remesh wizard's own values.
struct CadSurfaceDialogState {
  formats::remesh_control::Control control = cad_reset_control();
  int shared_reserved = 0;  // one value for the four items of record 16 and the last two of record 15
  int surface_kind = 0;     // 1 STL, 2 triangle mesh, 0 neither radio; the reset keeps it
  int display_choice = 1;   // 1 the surface, 2 the generated mesh
  int box_choice = 1;       // 1 rectangular, 2 cylindrical, 3 tubular
  int automatic_increase = 0;
  int surface_loaded = 0;
  int meshing_completed = 0;
  std::string chosen_surface_path;   // the reset keeps it
  std::string working_surface_path;  // the reset keeps it
  ConvertedSurface converted;        // the surface the last STL conversion wrote there

  bool save_failed = false;  // the last save could not write the object file
  // What the main pane shows, for repaints: 0 nothing of ours, 1 the surface, 2 the mesh.
  int picture = 0;
};

// What the dialog touches of the program's state.
struct CadSurfaceContext {
  CadSurfaceDialogState& dialog;
  core::ViewMode& view_mode;
  const std::string& object_path;  // <category folder>/<object name>.mob, made by the library
  std::array<int, 2>& window_pair;
  const core::DisplayOptions& display;
  bool& fit_view_request;
  core::ViewCamera& camera;
  int& scene_capacity;
};

// One action of the dialog; any other code does nothing. With `system_request` cad_repaint_request
// actions 10 and 11 only draw the retained picture again.
void run_cad_surface_mesh_dialog(CadSurfaceContext& ctx, int action, int system_request = 0);

// The control file the dialog writes before the remesher runs, from the held values: target path
// set, the cell count negated without automatic increase, the shared reserved value spread out.
formats::remesh_control::Control control_to_write(const CadSurfaceDialogState& s, const std::string& target_path);

// The library object (mesh type 2) of the held values, as "Save" writes it.
formats::library_object::LibraryObject cad_object(const CadSurfaceDialogState& s);

}  // namespace remesh
