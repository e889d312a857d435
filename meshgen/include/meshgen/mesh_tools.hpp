#pragma once
// The mesh refinement tool (dialog 1670 "Refine mesh...") and the element deletion tool (dialog 1678
// "Delete elements..."): one design with two operations. Both read a library object by its mesh type,
// place a ball around the object's lowest corner, select the elements in a ball or cylinder, draw the
// selection with the region, then refine (into 27 with transition elements) or delete, draw the result
// and save it as a new library object (three-line ".mob" of mesh type 5 or 8 and its ".gen").
//
// The object library calls each tool with an action code and redraws the 3D view afterwards; the tools
// only build the scene. Every refinement or deletion starts from the mesh as opened.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/boundary_face_list.hpp"
#include "core/one_based.hpp"
#include "core/program_wide.hpp"
#include "formats/outcome.hpp"

namespace meshgen {

inline constexpr const char* refine_tool_title = "Refine mesh...";
inline constexpr const char* delete_tool_title = "Delete elements...";
inline constexpr const char* refine_too_large_text = "The refined mesh would have more than 99999 nodes or elements.";
inline constexpr const char* radius_refused_text =
    "The value typed for \"Radius\" is out of range: enter a number above 0.\nThe field keeps its previous value.";

// Dialog 1670 "Refine mesh...".
namespace refine_dialog {
inline constexpr int id = 1670;
inline constexpr int ball = 6493, cylinder = 6494;
inline constexpr int centre1[3] = {6503, 6504, 6505};
inline constexpr int centre2[3] = {6506, 6507, 6508};
inline constexpr int radius = 6509;
inline constexpr int run = 6492;  // "Refine mesh >>"
inline constexpr int cancel = 6489, save = 6490;
}  // namespace refine_dialog

// Dialog 1678 "Delete elements...".
namespace delete_dialog {
inline constexpr int id = 1678;
inline constexpr int ball = 6892, cylinder = 6893;
inline constexpr int centre1[3] = {6900, 6901, 6902};
inline constexpr int centre2[3] = {6903, 6904, 6905};
inline constexpr int radius = 6906;
inline constexpr int expand = 6910;  // "Expand to include regular mesh"
inline constexpr int run = 6907;     // "Delete elements >>"
inline constexpr int cancel = 6908, save = 6909;
}  // namespace delete_dialog

enum class RefineMeshAction : int { open = 1, region_changed = 2, refine = 3, save = 4, close = 5 };
enum class DeleteElementsAction : int { open = 1, region_changed = 2, remove = 3, save = 4, close = 5 };

// Closed: no mesh. Opened: the selection on show. Done: a result on show that Save may write.
enum class MeshToolStage { closed, opened, done };

// A mesh the tools hold: 3 x N coordinates and 8 x M node numbers (arrays may hold more).
struct ToolMesh {
  core::OneBased<float, 2> coordinates;
  core::OneBased<std::int32_t, 2> connectivity;
  std::int32_t node_count = 0, element_count = 0;
};

struct ToolRegion {
  std::int32_t kind = 1;  // 1 ball, 2 cylinder
  std::array<float, 6> centres{};
  float radius = 1.0f;
};

struct RefineToolState {
  MeshToolStage stage = MeshToolStage::closed;
  ToolRegion region;
  ToolMesh opened;
  core::BoundaryFaceList opened_faces;
  core::OneBased<std::int32_t, 1> codes;  // of the last selection
  core::OneBased<std::int32_t, 1> marks;
  std::int32_t any_selected = 0;
  ToolMesh refined;
  core::OneBased<std::int32_t, 1> refined_codes;  // one per refined element
  core::BoundaryFaceList refined_faces;
};

struct DeleteToolState {
  MeshToolStage stage = MeshToolStage::closed;
  ToolRegion region;
  std::int32_t expand = 1;
  ToolMesh opened;
  core::BoundaryFaceList opened_faces;
  core::OneBased<std::int32_t, 1> codes;
  std::int32_t any_selected = 0;
  ToolMesh result;
  core::BoundaryFaceList result_faces;
};

// The tools' actions. new_object_path is used by save only, object_path by open only. mesh_type: in, the
// type of the object to open (1 building blocks; 2..6 and 8 the mesh in the ".gen"; 7 and other values
// are refused); open replaces it with the type read, save sets it to 5 (8). The result is false when the
// action failed and said so (a damaged object, a region without transition templates, a refinement past
// 99999, a save that could not be written) or had nothing to work on; the library stops then.
bool refine_object_mesh(RefineToolState& tool, core::ProgramWide& program, std::string_view new_object_path,
                        std::string_view object_path, std::int32_t& mesh_type, RefineMeshAction action);
bool run_delete_elements_dialog(DeleteToolState& tool, core::ProgramWide& program, std::string_view new_object_path,
                                std::string_view object_path, std::int32_t& mesh_type, DeleteElementsAction action);

// --- the parts both tools share, open to tests and benchmarks ---------------------------------------

// Reads the object's mesh by the mesh type passed (see above), all or nothing; mesh_type is replaced on
// success only. Building-block objects up to revision 2.549 take the ".gen" placed in the blocks'
// frames and merged; later ones the mesh in the ".mob".
formats::Outcome read_tool_mesh(std::string_view object_path, std::int32_t& mesh_type, ToolMesh& mesh);

// The first region of an opened mesh: a ball around the boundary node nearest the lower corner of the
// boundary nodes' box, centre 2 above it by the box height, radius a fifth of the box diagonal.
ToolRegion initial_region(const ToolMesh& mesh, const core::BoundaryFaceList& faces);

enum class RefineOutcome { refined, no_template, not_joined, too_large };

// Copies the opened mesh, refines it with the selection's codes and marks, merges coincident nodes,
// extracts the boundary faces and checks that the refined boundary covers the opened one element by
// element (equal area), and that the counts fit 99999. On anything but `refined` the outputs are not
// defined.
RefineOutcome refine_tool_mesh(const ToolMesh& opened, const core::BoundaryFaceList& opened_faces,
                               const core::OneBased<std::int32_t, 1>& codes,
                               const core::OneBased<std::int32_t, 1>& marks, ToolMesh& refined,
                               core::OneBased<std::int32_t, 1>& refined_codes, core::BoundaryFaceList& refined_faces);

// Removes the elements of code 2 (and 3 when expand is 1), then the nodes only they used; order kept.
void delete_selected_elements(const ToolMesh& opened, const core::OneBased<std::int32_t, 1>& codes, std::int32_t expand,
                              ToolMesh& result);

// Writes the three-line object file of `mesh_type` and its ".gen" (object 1 throughout) through
// write_new_mesh_object (new_mesh_object.hpp), with the short cooling count.
formats::Outcome save_tool_mesh(std::string_view new_object_path, std::int32_t mesh_type, const ToolMesh& mesh);

}  // namespace meshgen
