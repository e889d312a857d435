// The remesh wizard: dialogs 113 "Remesh Model" and 116 "Remesh Object" run the remeshing chain one
// step at a time on a restart file of the calculation module. Each step writes dorvax3.dat from the
// held values, runs one program of the chain in the restart's folder, reads the file back and shows
// the step's outcome; the extracted surface or the generated mesh is drawn in the main window.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/view_state.hpp"
#include "formats/remesh_control.hpp"

namespace remesh {

enum class RemeshWizardAction : int {
  put_model_page = 1,
  take_model_page = 2,
  remesh_object = 4,  // dorvax3 on the selected object, then its mesh
  reset = 7,
  load_restart = 9,  // choose a restart file, extract its surface with pelimo3, show it
  show_surface = 10,
  show_mesh = 11,
  put_object_page = 13,
  take_object_page = 14,
  show_mesh_from_object_page = 15,
  show_surface_from_object_page = 16,
  renumber = 17,  // kestrun3
  transfer = 18,  // wobrin3
  boundary = 19,  // ulmeta3
  contact = 20,   // sarnix3
  assemble = 21,  // fendor3
  select_object = 22,
  remove_object = 23,
};

inline constexpr int remesh_model_page = 113;
inline constexpr int remesh_object_page = 116;
// The system request that marks a repaint or resize: the picture on show is drawn again, no file read.
inline constexpr int remesh_repaint_request = -1;

inline constexpr const char* restart_chooser_title = "Load restart file";
inline constexpr const char* restart_chooser_filter = "Restart file|*.rst;*.RST|";
inline constexpr const char* restart_load_title = "Load restart file...";
inline constexpr const char* wizard_open_title = "Open...";
inline constexpr const char* wizard_damaged_text = "File is damaged or contain inappropriate data.";

// The held control-file values after the wizard's reset (the target path empty).
formats::remesh_control::Control wizard_reset_control();

// Held for the life of the program.
struct RemeshWizardState {
  formats::remesh_control::Control control = wizard_reset_control();
  int shared_reserved = 0;   // one value for the last two items of record 15 and the four of record 16
  std::string restart_path;  // the chosen restart file; the reset keeps it
  int display_choice = 1;    // 1 the extracted surface, 2 the generated mesh
  int box_choice = 1;        // 1 rectangular, 2 cylindrical, 3 tubular
  int automatic_increase = 0;
  // The restart file whose surfaces the last extraction wrote; empty after the reset and while the last
  // extraction has not succeeded.
  std::string extracted_restart;
  // Progress flags.
  int surface_extracted = 0, remeshing_completed = 0, model_assembled = 0, numbering_performed = 0;
  int transfer_completed = 0, neutral_available = 0, contact_ensured = 0, boundary_defined = 0;
  int symmetry_assigned = 0;
  // What the main pane shows, for repaints: 0 nothing of ours, 1 a surface, 2 a mesh.
  int picture = 0;
};

// What the wizard touches of the program's state.
struct RemeshWizardContext {
  RemeshWizardState& wizard;
  core::ViewMode& view_mode;
  std::array<int, 2>& window_pair;
  const core::DisplayOptions& display;
  bool& fit_view_request;
  core::ViewCamera& camera;
  int& scene_capacity;
  // The symmetry planes (xy, yz, zx; 1 on) of the open case's model: a new pass starts with them.
  std::array<std::int32_t, 3> case_symmetry{};
};

// One action of the wizard; any other code does nothing. With `system_request` remesh_repaint_request
// the show actions only draw the retained picture again.
void run_remesh_wizard(RemeshWizardContext& ctx, int action, int system_request = 0);

// The step programs of the chain and the remesher, in the order of the wizard's buttons.
enum class RemeshStep { extract, remesh, assemble, renumber, transfer, contact, boundary };

// The boxes of a step's slot value after its read-back, under the step's title; the remesher's
// completion adds its two flag warnings. Codes without a message show nothing.
void show_step_status(RemeshStep step, const formats::remesh_control::Control& read_back);

// The slot of a step in the control file.
int step_slot(RemeshStep step, const formats::remesh_control::Control& c);

// The control file a step writes from the held values (before its own slot and target are set):
// record 2's first item 0, the shared reserved value spread over records 15 and 16, and, for a step
// that does not read the file first, the unheld items of records 3, 15 and 18 as 0.
formats::remesh_control::Control wizard_control_to_write(const RemeshWizardState& s, bool read_first);

// The folder part of a path, up to and including its last "/" ("" when it has none).
std::string folder_part(const std::string& path);

// The surface file shown for `selected_object` (fem3_srf.tri.msh for 0) beside the restart file.
std::string wizard_surface_path(const std::string& restart_path, int selected_object);

}  // namespace remesh
