#pragma once
// The tools that change a library object in place: the electrode cooling tool (dialog 1667) and the
// scaling tool (dialog 1668). Both load the object whole into an EditedLibraryObject, work on it, and
// write it back in the layout its mesh type has: a building-block object with its mesh inside the
// ".mob" (full layout), every other type with a short ".mob" and its mesh left in the ".gen".
//
// A load reads into a fresh object and marks it complete only after the whole read; a tool that holds
// no complete object does nothing but close. Saves encode every file first and replace the files only
// when every write has succeeded, so a failure leaves the object's files as they were.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/boundary_face_list.hpp"
#include "core/one_based.hpp"
#include "core/program_wide.hpp"
#include "formats/library_object_file.hpp"
#include "formats/outcome.hpp"
#include "meshgen/mesh_tools.hpp"

namespace library {

inline constexpr const char* cooling_tool_title = "Edit electrode cooling...";
inline constexpr const char* scale_tool_title = "Scale object...";
inline constexpr const char* damaged_object_file_text = "File is damaged or contain inappropriate data";
inline constexpr const char* manual_cooling_text = "Under development";
inline constexpr const char* manual_cooling_title = "Identify water cooling - manual...";
inline constexpr const char* scaled_outside_model_space_text =
    "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and these sizes would take the object beyond them.\r\n"
    "The object stays as it is.";
inline constexpr const char* turned_blocks_text =
    "Turned building blocks can only be scaled by the same factor in x, y and z.";
inline constexpr const char* too_many_nodes_text = "The object has more than 99999 nodes or elements.";

// A library object as a tool edits it.
struct EditedLibraryObject {
  bool complete = false;  // set only after a whole, checked read
  // The head as read: revision, mesh type, the building-block body, the seven surface settings
  // records (written back verbatim) and the cooling list.
  formats::library_object::LibraryObject head;
  std::int32_t node_count = 0, element_count = 0;
  core::OneBased<float, 1> x, y, z;               // N
  core::OneBased<std::int32_t, 2> connectivity;   // 8 x E
  core::OneBased<std::int32_t, 1> cooling_marks;  // N: 1 for a cooling node
  bool mesh_from_companion = false;               // the mesh came from the ".gen"
  std::string companion_title;                    // the title of that ".gen", blank otherwise
  // Boundary faces with the cooling search's candidate flag and group number per face.
  core::BoundaryFaceList faces;
  core::OneBased<std::int32_t, 1> face_candidate, face_group;
};

// Loads the object at `path` (trailing blanks ignored). The mesh type passed in chooses the reader
// (1 building blocks; 2..6 and 8 the mesh in the ".gen"; others nothing); the type read replaces it.
// The result goes into a fresh object that replaces `object` only when complete; on any failure
// `object` is left incomplete and empty. An old building-block mesh (revision 2.549 or below) is placed
// from the blocks' frames and its coincident nodes merged. Damage, besides the files' own checks: a
// ".gen" element in a block outside 1..B, a short-layout cooling list written for another node count
// than the ".gen" holds. unsupported: a mesh type without a reader (0, 7, outside 0..8).
formats::Outcome load_library_object_for_edit(std::string_view path, std::int32_t& mesh_type,
                                              EditedLibraryObject& object, bool with_faces = true);

// Which files a save replaces.
struct EditedObjectFiles {
  bool object_file = true;      // the ".mob"
  bool companion_file = false;  // the ".gen" (mesh, title as held)
};

// Writes the object back, revision 4.00: type 1 in the full layout (block body as held, the mesh with
// 1 as every element's second value, the cooling nodes in increasing order), types 2..6 and 8 in the
// short layout (the surface settings records as read, the cooling count from the marks, the node count
// and the cooling nodes when there are any), and the ".gen" when asked. Every file is encoded first
// (too_large for counts over 99999 in the ".gen"), then written to a temporary file, and renamed only
// when all writes succeeded. `failed_file` names the file a failure concerns.
formats::Outcome save_edited_library_object(std::string_view path, const EditedLibraryObject& object,
                                            EditedObjectFiles files, std::string& failed_file);

// ---- Electrode cooling -------------------------------------------------------------------------------

enum class CoolingToolAction : int { open = 1, automatic = 2, manual = 3, remove = 4, save = 5, close = 6 };

struct CoolingToolState {
  EditedLibraryObject object;
};

// Groups of one automatic identification, as the search leaves them (for tests and benchmarks).
struct CoolingGroups {
  std::int32_t group_count = 0;
  core::OneBased<std::int32_t, 1> node_group;  // N: last group that marked the node, 0 none
};

// Grouping of the candidate faces: each flagged face in face order opens a group; a flagged face with
// at least two of its four nodes marked by the group joins it, until no face joins. Clears the flags of
// the grouped faces and sets their group numbers. Worklist over a node-to-face index.
void group_cooling_faces(EditedLibraryObject& object, CoolingGroups& groups);
// The same by repeated scans over the faces after the opening face, as the search is defined; kept as
// the reference the worklist is checked against.
void group_cooling_faces_by_rescans(EditedLibraryObject& object, CoolingGroups& groups);

// The automatic search for the cooling surface of an electrode whose axis is parallel to z; true when a
// group was chosen and its nodes marked (added to the marks already set).
bool identify_cooling_faces(EditedLibraryObject& object);

// The scene of the object: its boundary faces, material 2 (the cooling colour) for a face whose four
// nodes are cooling nodes and material 1 (object 1's colour) for the others.
void show_cooling_scene(const EditedLibraryObject& object, core::ProgramWide& program);

// The tool's actions. open loads (a damaged object: the box "File is damaged or contain inappropriate
// data" titled "Edit electrode cooling..."); automatic, manual and remove rebuild the scene (automatic
// only when it found a surface); save writes the ".mob" (a failure shows a box naming the file); close
// releases the object. Actions other than open and close do nothing without a complete object. The
// result is false when the action failed or did nothing.
bool run_electrode_cooling_tool(CoolingToolState& tool, core::ProgramWide& program, std::string_view object_path,
                                std::int32_t& mesh_type, CoolingToolAction action);

// ---- Scaling -------------------------------------------------------------------------------------------

struct ScaleValues {
  std::int32_t lock = 0;
  std::array<float, 3> sizes{1.0f, 1.0f, 1.0f};
  std::array<float, 3> percents{100.0f, 100.0f, 100.0f};
};

struct ScaleToolState {
  EditedLibraryObject object;
  std::array<float, 3> minimum{}, initial_extent{}, last_size{}, last_percent{};
};

enum class ScaleStatus { done, nothing_loaded, damaged, turned_blocks, too_large, write_failed, outside_model_space };

struct ScaleResult {
  ScaleStatus status = ScaleStatus::done;
  std::string file;  // the file a damage or write failure concerns
  bool ok() const { return status == ScaleStatus::done; }
};

// Actions: 1 load and report the extents (sizes, percents 100, lock 0); 2 release; 3..5 a size and
// 6..8 a percentage changed (its partner, and with the lock all six values, follow in proportion);
// 9 save. Each scaled axis is scaled about its initial minimum, x' = min + f (x - min); an axis whose
// factor lies within 0.0001 of 1, or whose extent is 0, stays as it is. A save refused for its values
// (turned blocks with unequal factors, a point beyond the model space) sets the values back to those of
// the object as it stays: its extents and 100 %. Makes no GUI calls.
ScaleResult scale_library_object(ScaleToolState& tool, std::string_view object_path, std::int32_t& mesh_type,
                                 int action, ScaleValues& values);

// ---- What the library keeps of its tools between calls ------------------------------------------------

struct LibraryTools {
  CoolingToolState cooling;
  ScaleToolState scale;
  meshgen::RefineToolState refine;
  meshgen::DeleteToolState remove;
};

}  // namespace library
