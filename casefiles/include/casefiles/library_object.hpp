// Library objects: reading a ".mob" with its companion mesh, checked in full before anything else
// changes; the 3D previews of an object; adding a building-block object to the model as a new object.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "formats/library_object_file.hpp"
#include "formats/outcome.hpp"

namespace casefiles {

inline constexpr const char* add_object_title = "Add object...";
inline constexpr const char* damaged_object_text = "File is damaged or contain inappropriate data";

// Face colours of the object scenes, (red, green, blue).
inline constexpr int cooling_face_rgb[3] = {150, 255, 255};
inline constexpr int tool_connection_face_rgb[3] = {120, 200, 120};
inline constexpr int new_object_rgb[3] = {255, 238, 0};

// One library object's mesh, ready to show or to add.
struct LibraryMesh {
  core::OneBased<float, 2> coordinates;            // 3 x N
  core::OneBased<std::int32_t, 2> connectivity;    // 8 x E
  core::OneBased<std::int32_t, 1> element_blocks;  // E: block (generated mesh) or object number
  core::OneBased<std::int32_t, 1> cooling_marks;   // N: 1 for a node of the cooling faces
  std::int32_t cooling_count = 0;                  // C: cooling nodes named by the file
  bool from_generated_mesh = false;                // read from the companion ".gen"
  int node_count() const { return coordinates.exists() ? coordinates.count() : 0; }
  int element_count() const { return connectivity.exists() ? connectivity.count() : 0; }
};

// Where the mesh comes from:
//  - building_blocks: a type-1 object; above revision 2.549 the mesh and its cooling nodes from the
//    ".mob", else the companion ".gen" moved from each block's frame into the object's (first visit
//    of a node decides its block), without cooling nodes. Another mesh type has no blocks to place
//    and no mesh in the ".mob", so it reads as damaged;
//  - generated_mesh: the ".gen" as stored, cooling nodes from the ".mob" (the other mesh types).
enum class MeshSource { building_blocks, generated_mesh };

// What the object library shows for a mesh type: "Mesh type: ..." for 0..6 and 8, "" for any other.
const char* mesh_type_label(std::int32_t mesh_type);

// The head of a ".mob" (revision, mesh type, the building-block or surface records, cooling records).
// The path may carry trailing blanks. Never throws; `head` is replaced on success only.
formats::Outcome read_library_object_head(std::string_view path, formats::library_object::LibraryObject& head);

// The whole object read and checked into `mesh` (and its head into `head`), both replaced on success
// only. The companion is the path with its last three characters replaced by "gen", or ".GEN" when
// only that exists; a path not ending in ".mob" or ".MOB" has none. Damage, besides the files' own
// checks: a ".gen" element in a block outside 1..block count, a cooling node outside 1..N.
formats::Outcome read_library_mesh(std::string_view path, MeshSource source,
                                   formats::library_object::LibraryObject& head, LibraryMesh& mesh);

struct Flips {
  bool x = false, y = false, z = false;
};

// The preview of a building-block object: its mesh (as read_library_mesh gives it with
// building_blocks), flipped in x, y, z in this order, the camera fitted when requested, and a new
// scene of its boundary faces, vertex numbers equal to node numbers, material 1 the colour of
// object 1 and material 2 the cooling colour for faces whose four nodes are cooling nodes.
// failure_flag: 0 shown, 1 a file could not be read or is damaged; then nothing changes: not the
// scene on show, nor scene_capacity, fit_view_request or the camera. Shows no message.
void read_library_object_file(std::string_view path, int& failure_flag, Flips flips, core::ProgramWide& program,
                              core::ViewCamera& camera);

// The same for objects of the other mesh types (2..6 and 8): the mesh where the ".gen" puts it.
void preview_library_object(std::string_view path, int& failure_flag, Flips flips, core::ProgramWide& program,
                            core::ViewCamera& camera);

enum class PlacementMode : std::int32_t {
  on_top_of_all = 1,
  on_top_of_selected = 2,
  under_bottom_of_all = 3,
  original_position = 4,
};

// What adding an object works on: the model and the case values the scene needs.
struct AddObjectContext {
  core::ModelMesh& mesh;
  core::ObjectTable& objects;                         // case_object_count already counts the new object
  core::OneBased<std::int32_t, 1>& node_connections;  // per node: tool connection number, 0 none
  core::ProgramWide& program;
  core::ViewCamera& camera;
  std::int32_t tool_count = 0;
  std::int32_t simulation_type = 1;  // 1, 2: tools drawn; 3: not
  bool weld_strength_testing = false;
};

struct AddObjectRequest {
  Flips flips;
  std::int32_t new_object = 1;       // the object count after the caller's increment
  std::int32_t selected_object = 0;  // the object active before the add (mode 2)
  PlacementMode mode = PlacementMode::on_top_of_all;
};

enum class AddObjectStatus { added, damaged, refused };

// Merges the coincident nodes of a mesh from the ".gen", flips it, and places it for the request:
// modes 1..3 put its smallest x and y at 0; mode 1 puts its bottom 1.0 above the model's highest node
// (at 0 for the first object or an empty model), mode 3 its top 1.0 below the lowest (at 0 likewise),
// mode 2 its bottom 1.0 above the selected object and raises the objects above that level (with
// those linked to them as layers) clear of it; a selected object that is not an existing object with
// elements makes it mode 1. Changes only the library mesh and, for mode 2, the raised objects' nodes,
// boxes and centroids.
void place_library_object(LibraryMesh& object, const AddObjectRequest& request, core::ModelMesh& mesh,
                          core::ObjectTable& objects);

// Appends a placed mesh as object `new_object`: the node and element arrays grow through
// resize_object_arrays, the nodes and elements follow the model's (node numbers moved up by the old
// node count), cooling nodes get the node kind (1, new object), and the object's box and centroid
// are set. False, with nothing changed, when the object's box and centroid have no entry for it.
bool append_library_object(const LibraryMesh& object, std::int32_t new_object, core::ModelMesh& mesh,
                           core::OneBased<std::int32_t, 1>& node_connections);

// The scene of the model view after an add: the model nodes then every tool's points as vertices,
// the camera fitted to the model nodes when requested, the boundary faces of the whole model rebuilt
// (and marked current), one material per object (the new one highlighted when there are others),
// then per tool, then the cooling and tool-connection colours, and the tools' triangles for
// simulation types 1 and 2.
void show_model_after_add(std::int32_t new_object, AddObjectContext& context);

// The whole add of a building-block object: the checked read first (on damage the message box "File
// is damaged or contain inappropriate data", titled "Add object...", and the model, the scene and the
// camera unchanged), then placement, append and scene. block_count and revision are set from the
// file on success. refused: the object tables were not grown for `new_object` (nothing is read).
AddObjectStatus add_library_object(std::string_view path, const AddObjectRequest& request, AddObjectContext& context,
                                   std::int32_t& block_count, float& revision);

}  // namespace casefiles
