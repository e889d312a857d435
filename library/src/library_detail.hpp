#pragma once
// The library routine's own helpers, shared by its source files.

#include <string>
#include <string_view>

#include "kit/dialog.hpp"
#include "library/object_library.hpp"

namespace library::detail {

inline const kit::DialogRef library_dialog{1658};

// The 3D view (first pane, or the main area before the split) made the current GL target.
void select_3d_view(const LibraryContext& c);

// Title and labels of the library kind and its folder (libpath.lps line 1 or 2, else the default).
void resolve_library_folder(LibraryContext& c, int kind);
// The category folders of the library folder, in byte order; with capitalise the names shown get their
// first letter raised.
void list_library_categories(LibraryContext& c, bool capitalise);
// The objects of the category folder; with objects, the first becomes the current object.
void list_library_objects(LibraryContext& c, bool capitalise);
// The path of an entry of the object list (from 1).
std::string object_file_path(const LibraryContext& c, int item);

void show_library_mesh_type(LibraryContext& c);
void set_library_object_buttons(LibraryContext& c, int selection);
// The buttons that act on the selected object: enabled while an object is listed, disabled otherwise.
void set_object_button_states(const LibraryContext& c);
void put_category_list(LibraryContext& c, int selection);

// The item selected in combo box 6068 (clamped to the list; 0 when the list is empty).
int selected_object(const LibraryContext& c);

// One exclamation box naming the file an operation could not change.
void file_failure(std::string_view text, const std::string& path, std::string_view title);
// After a failed file operation: the object list read again from the category folder, the entry named
// `keep` selected when it is still there, the mesh type, buttons and preview brought in step.
void relist_objects(LibraryContext& c, std::string_view keep);
void show_category(LibraryContext& c, int sel);

// Operations 15 to 57 that the library serves itself (the object operations and the returns).
void run_object_operation(LibraryContext& c, int operation);
// Operations 28 to 47 and 52 to 57: the tools opened from the library.
void run_tool_operation(LibraryContext& c, int operation);
// A repaint while the cooling tool is open draws the object with its marks as they stand, saved or
// not; false when no tool scene is up (the library preview is drawn then).
bool repaint_tool_scene(LibraryContext& c);

}  // namespace library::detail
