#pragma once
// The "Add object..." dialog of wizard step 2: browsing the electrode and workpiece libraries with a
// preview of the chosen object, and adding the object to the model where the user asks.

#include <cstdint>
#include <string>
#include <vector>

#include "editor/model_editor.hpp"

namespace editor {

inline constexpr int add_object_dialog = 1661;
// Where the dialog stands beside the wizard's dialogs, in dialog units.
inline constexpr int add_object_dialog_dx = 116;
inline constexpr int add_object_dialog_dy = 60;

// The folder of library 1 (electrodes) or 2 (workpieces): line 1 or 2 of the program folder's
// library path file, else the default below the program folder. A line naming a drive-letter path
// gives "", which lists nothing.
std::string library_folder_of(const std::string& program_directory, std::int32_t library);

// The category folders of a library folder in byte order, with the names shown (first letter
// raised); `entries` counts "." and ".." as the first two, 0 for a missing folder.
void list_library_categories(const std::string& folder, std::vector<std::string>& files,
                             std::vector<std::string>& names, std::int32_t& entries);

// The library object files ("*.mob" or "*.MOB") of a category folder in byte order, with the names
// shown (extension dropped, first letter raised).
void list_library_objects(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& names);

// The element count the companion mesh file announces (its second line); 0 when there is none or it
// cannot be read.
std::int32_t companion_element_count(const std::string& object_path);

// The category text of an object: the library folder's own name, "\" and the category's name.
std::string library_category_text(const std::string& library_folder, const std::string& category_name);

void open_add_object(EditorContext& cx);     // op 3
void change_library(EditorContext& cx);      // op 42
void change_category(EditorContext& cx);     // op 40
void change_object(EditorContext& cx);       // op 41
void change_flip(EditorContext& cx);         // op 43
void cancel_add_object(EditorContext& cx);   // op 8
void add_library_object(EditorContext& cx);  // op 9

}  // namespace editor
