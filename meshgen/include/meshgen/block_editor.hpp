#pragma once
// The building-block editor: its two pages (geometry 110, mesh control 114), the passing of mesh
// control between blocks that share a face, the view of the mesh the block mesh generator made for
// the edited object, and the view of any generated mesh file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/building_block_set.hpp"
#include "core/one_based.hpp"
#include "core/view_state.hpp"

namespace meshgen {

inline constexpr int geometry_page = 110;
inline constexpr int mesh_control_page = 114;

// Action codes of run_block_mesher_dialog.
enum class BlockEditorAction : int {
  fill_geometry = 1,
  store_geometry = 2,
  save = 3,
  show_mesh = 4,
  store_geometry_previous = 5,
  open_object = 6,
  new_object = 7,
  delete_control_file = 8,
  delete_block = 12,
  fill_mesh_control = 13,
  store_mesh_control = 14,
  update_mesh = 15,
  store_mesh_control_previous = 16,
};

// The second argument of a show (action 4) that comes from a repaint or resize of the main window:
// the retained picture is drawn again, and the generator runs only for a set that changed since.
inline constexpr int repaint_request = -1;

inline constexpr const char* delete_block_title = "Delete selected block";
inline constexpr const char* last_block_text = "The object must keep at least one block.";

// The editor's own state, kept for the life of the program.
struct BlockEditorState {
  core::BuildingBlockSet set;
  // The <name>.mob the editor was opened on: the program's object path moves with the library's
  // selection (the library can be opened again while the editor is open), the object edited does not.
  std::string object_path;
  // Column texts of the point table: three labels of 2 characters, the units of columns 2 and 3
  // blank-padded to 4.
  std::array<std::string, 3> labels{"x:", "y:", "z:"};
  std::array<std::string, 2> units{"mm  ", "mm  "};
  // The last generator attempt: the set and object path it was made for, and whether its mesh is
  // the picture on show. A repaint of an unchanged set runs nothing.
  bool attempted = false;
  bool attempt_shown = false;
  core::BuildingBlockSet attempted_set;
  std::string attempted_path;
  // Whether the last save (action 3) wrote the object file and its mesh.
  bool save_succeeded = false;
  // The user action (the main loop's event count) whose failure box has been shown: one box each.
  bool failure_reported = false;
  std::uint64_t failure_event = 0;
};

// What the editor and the mesh views touch of the program's shared words.
struct MeshViewWords {
  bool& fit_view_request;
  core::ViewCamera& camera;
  int& scene_capacity;
};

struct BlockEditorContext {
  BlockEditorState& editor;
  core::ViewMode& view_mode;
  const std::string& object_path;  // the <name>.mob being edited
  std::array<int, 2>& drawing_panes;
  const core::DisplayOptions& display;
  MeshViewWords words;
  std::uint64_t event_serial = 0;  // which user action the call belongs to
};

// One editor action on the page that is current (110 or 114; with another page current no field is
// read or written). Returns 1 when action 3 saved the object, else 0.
int run_block_mesher_dialog(BlockEditorContext& ctx, int action, int system_request);

// Passes the mesh control of `start_block` on to every block sharing a face with it, and on along
// the rows of blocks beyond, each direction keeping its sense (kinds 2 and 3 swap where a
// neighbour's direction runs the other way). Needs the set's arrays for its block_count.
void propagate_block_mesh_control(core::BuildingBlockSet& set, int start_block);

// Reads <name>.gen of the object, places its nodes with the blocks' origins and rotations (3 x n
// each), records the top z, fits the camera when asked and builds the scene of its boundary faces
// coloured by block. On a damaged or missing file, or a block number outside 1..block_count: the
// "mesh3.gen..." box (unless report is false) with `cause` (the generator's reason) on a line of its
// own below its text, no scene, top_z and the fit request unchanged, and false.
bool read_block_mesh_result(const core::OneBased<float, 2>& origins, const core::OneBased<float, 2>& rotations,
                            int block_count, int selected_block, std::string_view object_path, float& top_z,
                            MeshViewWords words, bool report = true, std::string_view cause = {});

// Builds the scene of a generated mesh file's outer surface, coloured by object (material count K).
// The file: naming mode 0 or N = 0, the path with its last three characters replaced by "gen" (or
// "GEN" when only that exists); else obj<N>.gen in the path's folder (a bare name: the current
// folder). On success `completed` becomes 1; on failure the "mesh3.gen..." box, no scene, nothing
// changed. A material outside 1..K counts as damage.
void show_generated_mesh(std::string_view path, int& completed, int object_number, int material_count, int naming_mode,
                         int& scene_capacity);

// The file show_generated_mesh reads for these arguments, before the ".GEN" retry.
std::string generated_mesh_name(std::string_view path, int object_number, int naming_mode);

}  // namespace meshgen
