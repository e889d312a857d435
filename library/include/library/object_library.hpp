#pragma once
// The object library: the electrode and workpiece libraries as folders of categories, each holding
// library objects (`<name>.mob`, as a rule with its mesh `<name>.gen`). One routine serves the library
// dialog 1658 and the dialogs opened from it; it is called with an operation code for every menu
// command, button and field change that belongs to the library, and keeps its state between calls.
//
// Names: each list entry keeps the name the folder listing gave (the on-disk name, used for every
// path) beside the name shown and compared (first letter raised when the library opens). New names
// are raised before anything is created, so the files of a new object carry the name shown.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/program_wide.hpp"
#include "core/view_state.hpp"

namespace library {

struct LibraryTools;         // library/object_tools.hpp
struct SweepToolState;       // library/swept_object.hpp
struct ResultMeshToolState;  // library/result_object_mesh.hpp

// Texts of the library, as the program shows them.
inline constexpr const char* electrode_title = "Electrode Library";
inline constexpr const char* workpiece_title = "Workpiece Library";
inline constexpr const char* main_title = "KALVEN(R) 3D";
inline constexpr const char* os_error_text = "An operating system occured";
inline constexpr const char* duplicate_title = "Duplicate object...";
inline constexpr const char* rename_title = "Rename object...";
inline constexpr const char* forbidden_text =
    "Please specify object name without using any of the following characters: \\/:*?\"<>|";
inline constexpr const char* blank_object_text = "Please specify object name of at least one character";
inline constexpr const char* blank_category_text = "Please specify category name of at least one character";
inline constexpr const char* existing_object_text = "Please specify non-existing object name";
inline constexpr const char* existing_category_text = "Please specify non-existing category name";
inline constexpr const char* long_object_path_text = "The object file path would be longer than 256 characters:";
inline constexpr const char* new_object_refused_title = "Name of new object is not accepted";
inline constexpr const char* new_category_refused_title = "Name of new category is not accepted";
inline constexpr const char* object_forbidden_title = "New object name is not accepted";
inline constexpr const char* category_forbidden_title = "New category name is not accepted";
inline constexpr const char* delete_object_question = "Are you sure that you want to delete this object ?";
inline constexpr const char* delete_category_question =
    "Are you sure that you want to delete this category and all its belonging objects ?";
inline constexpr const char* bdf_type_text = "File type must be *.bdf";
inline constexpr const char* bdf_title = "Select standard format hexahedral mesh file";
inline constexpr const char* bdf_box_title = "Select standard format hexahedral mesh file...";
inline constexpr const char* building_blocks_line = "Mesh type: Created by 6-face building blocks (editable)";
inline constexpr const char* unknown_line = "Mesh type: Unknown (not editable)";

// Dialog positions, in the kit's dialog units: the library and the dialogs of the ways of making an
// object; the name dialogs beside a 232-wide dialog.
inline constexpr int dialog_x = 15, dialog_y = 70;
inline constexpr int name_dialog_x = dialog_x + 232, name_dialog_y = dialog_y + 60;

// One entry of the category or object list.
struct LibraryEntry {
  std::string name;  // shown in the list and compared, without leading or trailing blanks
  std::string file;  // on disk: the category folder's name, or the object file's name with its extension
};

// What the library keeps from call to call for the life of the program. Lists are numbered from 1 in
// the operations (item k of a combo box is entry k - 1 of its vector).
struct LibraryDialogState {
  int library_kind = 0;  // 1 electrode library, 2 workpiece library
  std::string library_folder;
  std::vector<LibraryEntry> categories;
  std::string category_folder;  // library folder + "/" + the selected category's folder
  std::vector<LibraryEntry> objects;
  int mesh_type = 0;  // of the selected object, or of the object being made
  std::string mesh_type_line;
  std::string new_name;
  std::string scratch_text;
  std::string import_file;
  std::string import_target;
  std::string companion_path;
  std::array<float, 9> shape_parameters{};
  std::array<float, 3> scale_sizes{}, scale_percents{};
  int lock_aspect_ratio = 0;
  std::shared_ptr<LibraryTools> tools;               // the tools' own state, made on first use
  std::shared_ptr<SweepToolState> sweep;             // the extrusion dialog's, made on first use
  std::shared_ptr<ResultMeshToolState> result_mesh;  // the result dialog's, made on first use
};

// The routines of the other subsystems (and of the library's own tools) that the operations hand an
// object to. An empty function stands for a routine that is not wired yet: the call does nothing.
struct LibraryWays {
  // The building-block editor with an action (6 read the object, 7 a new object, 2 read the page, 4 draw).
  std::function<void(int action)> block_mesher;
  // Whether the editor's last save wrote the object (read before the library takes the object back);
  // empty: the save is taken as done.
  std::function<bool()> block_editor_saved;
  // The CAD-surface page with an action (7 fill for a new object, 2 read the settings, 3 write the object).
  std::function<void(int action)> cad_surface;
  // Whether the page's last save wrote the object file; empty: the file's presence decides.
  std::function<bool()> cad_surface_saved;
  // The mesh saved from a result (save_object_mesh_from_result: actions 1, 2, 3, 5); returns the
  // status, 0 when the way goes on.
  std::function<int(int action)> result_mesh;
  // Extrusion or revolution of a 2D mesh (run_extrude_revolve_dialog: actions 1, 2, 3, 5, 6); returns
  // the status, 0 when the way goes on.
  std::function<int(int action)> extrude_revolve;
  // The import of a hexahedral bulk-data mesh as the object `target`; returns the status, 0 on success.
  std::function<int(const std::string& target, const std::string& file)> import_hex_mesh;
};

// The records the library works on, by reference; the shell builds it for each call.
struct LibraryContext {
  LibraryDialogState& state;
  std::string& object_path;         // the selected or new object's ".mob"; shared with the editors
  std::array<int, 2>& window_pair;  // the main window's graphics panes, the first the 3D view; 0 none
  const std::string& batch_file_path;
  const std::string& data_file_path;
  int data_file_flag = 0;  // 1 while a data file is open
  int batch_flag = 0;      // 1 while a batch file is open
  core::ViewMode& view_mode;
  core::ProgramWide& program;
  core::ViewCamera& camera;
  core::DisplayOptions& display;
  std::string& window_title;
  LibraryWays ways;
};

// The library routine: library kind 1 or 2 with operation 1 opens that library; every other call
// passes kind 0 (the library that is open). Operations 1 to 27 and 48 to 51 are served here (15 to 18
// and 24 to 27, 48 hand their work to the ways above); the others belong to the library's tools.
void run_object_library_dialog(LibraryContext& context, int operation, int library_kind);

// ---- Shared procedures, also for the library's tools ------------------------------------------------

// The mesh type of a library object from its head (revision rule, mesh type); 0 when the file is
// missing, unreadable or damaged.
int read_library_object_header(std::string_view path);

// Why a typed name is refused.
enum class NameRefusal { none, blank, existing, forbidden };

// Leading and trailing blanks removed, then the first letter raised (the name as it will be stored).
std::string clean_library_name(std::string_view typed);
// A name that cannot name a library file: one of \ / : * ? " < > |, a control character, a leading
// "." (listings skip such names; it also covers "." and ".."). The name is taken as stored.
bool has_forbidden_character(std::string_view name);
// The checks of a new name in their order: blank, equal to an entry's name (byte for byte) or, with a
// `folder` given, to the name of an object or mesh file there (".mob", ".gen", in either letter case;
// an orphan file the list does not show is never overwritten), forbidden. `name` is taken as
// clean_library_name gives it.
NameRefusal check_library_name(std::string_view name, const std::vector<LibraryEntry>& existing,
                               std::string_view folder = {});

// Inserts the entry at its byte-order place, scanning from the end as the list is kept; returns its
// position from 1. The name is stored without leading or trailing blanks.
int insert_library_name_sorted(std::vector<LibraryEntry>& list, LibraryEntry entry);

// base + "_" + n for n = 1, 2, ...: the first that no entry of the list names and whose ".mob" and
// ".gen" do not exist in `folder`.
std::string generated_name(std::string_view base, const std::vector<LibraryEntry>& objects, std::string_view folder);

// The mesh file of an object file: its last three characters replaced by "gen"; when that file does
// not exist but the one with "GEN" does, that one.
std::string companion_of(std::string_view object_path);

// The steps shared by the ways of making an object and the tools.
// Back from the dialog `leaving` to the library: the selected object read again and previewed with a
// fit; `reset_type` sets the mesh type to 0 before its head is read.
void return_to_library(LibraryContext& context, int leaving, bool reset_type = false);
// A new object's files exist and `object_path` names its object file: its name (state.new_name) joins
// the list, selected, with the mesh type of its way and a fitted preview.
void show_new_object(LibraryContext& context, int way_dialog, int mesh_type);
// The preview of the selected object in the 3D view (view mode 5 while one is drawn).
void show_library_preview(LibraryContext& context, bool fit);

}  // namespace library
