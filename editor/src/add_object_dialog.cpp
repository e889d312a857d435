// The "Add object..." dialog: the library listings, the element counts, the preview, and the
// operations of its controls apart from "Add object" itself (library_placement.cpp).

#include <limits>
#include <string>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/object_colours.hpp"
#include "editor/add_object.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor_texts.hpp"
#include "formats/library_object_file.hpp"
#include "formats/library_paths.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_blocks.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace editor {

namespace {

const kit::DialogRef dlg{add_object_dialog};
// The three flip check boxes, in the order of s.flip and of the three flags passed to the preview.
constexpr int flip_boxes[3] = {6194, 6195, 6196};

// The name is taken by value, so only the shown copy is changed and the file name kept in the
// parallel list still builds the path.
std::string raised(std::string name) {
  core::uppercase_letter(name);
  return name;
}

// The model pane (the main area before the window is split) made the GL target with its area reset.
void attach_model_view(EditorContext& cx) {
  // Without a first graphics window the default target is selected and cleared instead.
  const kit::Target pane =
      cx.graphics_windows[0] != 0 ? kit::Target{kit::Target::pane, cx.graphics_windows[0], 0} : kit::Target{};
  kit::select_target(pane);
  kit::clear_area();
  kit::select_gl_target(pane);
}

// Only the dialog boxes are cleared; s.flip keeps its values until change_flip reads the boxes
// again.
void uncheck_flips() {
  for (int b : flip_boxes) dlg.put_check(b, 0);
}

// Version and mesh type of the selected object; both 0 when it cannot be read.
void read_head(AddObjectSelection& s) {
  // Both fields are cleared first, so a failed read leaves 0 and not the previous object's values;
  // preview then shows nothing for mesh type 0.
  s.mesh_type = 0;
  s.version = 0.0f;
  if (s.object_path.empty()) return;
  formats::library_object::LibraryObject head;
  if (!casefiles::read_library_object_head(s.object_path, head)) return;
  s.mesh_type = head.mesh_type;
  s.version = head.revision;
}

// The category list, with the remembered entry when the folder still has it, else the first.
void fill_categories(AddObjectSelection& s) {
  list_library_categories(s.library_folder, s.category_files, s.category_names, s.folder_entries);
  // A remembered entry beyond the folder's count falls back to the first category: with 3 folders
  // (entries 5) a remembered 7 becomes 3.
  if (s.folder_entries < s.category_entry) s.category_entry = 3;
  s.category_folder.clear();
  if (s.folder_entries >= 3)
    s.category_folder = sysio::join(s.library_folder, s.category_files[static_cast<std::size_t>(s.category_entry - 3)]);
  // The list position is entry - 2, so entry 3 shows as item 1; with no categories item 0 selects
  // nothing.
  dlg.put_list(6177, s.category_names, s.folder_entries >= 3 ? s.category_entry - 2 : 0);
}

// The objects of the category; `item` is the object whose path is built (the remembered index, or 1).
void fill_objects(AddObjectSelection& s, std::int32_t& item) {
  s.object_files.clear();
  s.object_names.clear();
  if (s.folder_entries >= 3) list_library_objects(s.category_folder, s.object_files, s.object_names);
  const auto count = static_cast<std::int32_t>(s.object_files.size());
  // A remembered index beyond the list restarts at 1: with 4 objects a remembered 6 becomes 1.
  // With no objects the path is left empty.
  if (count < item) item = 1;
  s.object_path = count >= 1 ? sysio::join(s.category_folder, s.object_files[static_cast<std::size_t>(item - 1)]) : "";
}

void fill_object_fields(EditorContext& cx, std::int32_t selected) {
  AddObjectSelection& s = cx.state.add_object;
  const bool any = !s.object_files.empty();
  // With no objects nothing is selected, field 6180 and the flip boxes are disabled and the flips
  // unchecked.
  dlg.put_list(6178, s.object_names, any ? selected : 0);
  dlg.set_field_state(6180, any ? kit::fs_enabled : kit::fs_disabled);
  for (int b : flip_boxes) {
    if (!any) dlg.put_check(b, 0);
    dlg.set_field_state(b, any ? kit::fs_enabled : kit::fs_disabled);
  }
  // 6888 shows the selected object's element count, 6889 the current model's.
  dlg.put_integer(6888, s.element_count);
  dlg.put_integer(6889, cx.state.mesh.element_count);
}

// The preview of the selected object, as far as its mesh type allows; the view mode tells whether one
// is shown.
void preview(EditorContext& cx, bool fit, bool lights, casefiles::Flips flips) {
  AddObjectSelection& s = cx.state.add_object;
  attach_model_view(cx);
  cx.view_mode = core::ViewMode::main_view;
  const int t = s.mesh_type;
  // Mesh types outside 1 to 8, and type 7, get no preview.
  if (t < 1 || t == 7 || t > 8 || cx.program == nullptr) return;
  // change_flip passes false, so a flipped preview keeps the current framing.
  if (fit) cx.fit_view_request = true;
  int failed = 0;
  // Mesh type 1 goes through the full object reader, every other accepted type through the preview
  // reader.
  if (t == 1)
    casefiles::read_library_object_file(s.object_path, failed, flips, *cx.program, cx.camera);
  else
    casefiles::preview_library_object(s.object_path, failed, flips, *cx.program, cx.camera);
  if (failed != 0) return;  // nothing to show: the scene on show stays, the view shows nothing
  // Only show_library asks for the lights, on the first showing.
  if (lights) kit::set_lights(cx.display.light_1, cx.display.light_2);
  view::redraw_view(cx.camera, cx.display);
  cx.view_mode = core::ViewMode::object_library;
}

// Steps shared by ops 3 and 42 once the library is chosen: the lists, the selected object, the
// fields, the dialog shown and the preview.
void show_library(EditorContext& cx) {
  AddObjectSelection& s = cx.state.add_object;
  // The folder can come back empty, which leaves every list empty.
  s.library_folder = library_folder_of(cx.program->program_directory, s.library);
  uncheck_flips();
  fill_categories(s);
  fill_objects(s, s.object);
  read_head(s);
  s.element_count = s.object_path.empty() ? 0 : companion_element_count(s.object_path);
  fill_object_fields(cx, s.object);
  const int x = cx.program->dialog_x, y = cx.program->dialog_y;
  // Both -1 shows the dialog at its own place; otherwise it is offset from the stored position.
  if (x == -1 && y == -1)
    dlg.show();
  else
    dlg.show(x + add_object_dialog_dx, y + add_object_dialog_dy);
  preview(cx, true, true, {});
}

bool ask_before_adding(EditorContext& cx) {
  // Cleared before the question, so a refusal also leaves the count at 0.
  cx.state.add_object.element_count = 0;
  return confirm_connection_resets(cx, text::add_object_question_title, text::object_reset_tool_question,
                                   text::object_reset_existing_question);
}

}  // namespace

std::string library_folder_of(const std::string& program_directory, std::int32_t library) {
  const int line = library == 1 ? 1 : 2;
  if (const auto given = formats::library_path_line(program_directory, line)) {
    bool drive_letter = false;
    std::string folder = sysio::from_foreign_path(*given, &drive_letter);
    // A path with a drive letter yields no folder at all; an empty conversion falls through to the
    // default path.
    if (drive_letter) return {};
    if (!folder.empty()) return folder;
  }
  return formats::default_library_path(program_directory, line);
}

void list_library_categories(const std::string& folder, std::vector<std::string>& files,
                             std::vector<std::string>& names, std::int32_t& entries) {
  files.clear();
  names.clear();
  entries = 0;
  if (folder.empty()) return;
  sysio::IoStatus st{};
  files = sysio::list_folder(folder, {sysio::ListOptions::Folders, "*", false}, &st);
  if (!st.ok()) return;  // a missing folder has not even "." and ".."
  for (const std::string& f : files) names.push_back(raised(f));
  // entries is the folder count plus two and stays 0 when the folder is empty or cannot be listed.
  entries = static_cast<std::int32_t>(files.size()) + 2;
}

void list_library_objects(const std::string& folder, std::vector<std::string>& files, std::vector<std::string>& names) {
  files.clear();
  names.clear();
  if (folder.empty()) return;
  for (std::string& f : sysio::list_folder(folder, {sysio::ListOptions::Files, "*.mob", false})) {
    // The two spellings of the extension, and no other.
    const std::string_view ext = std::string_view(f).substr(f.size() >= 4 ? f.size() - 4 : 0);
    if (ext != ".mob" && ext != ".MOB") continue;
    // The shown name drops the four-character extension; a file named just ".mob" gets an empty
    // name. Names are pushed before f is moved, so both lists stay parallel.
    names.push_back(raised(f.size() > 4 ? f.substr(0, f.size() - 4) : std::string()));
    files.push_back(std::move(f));
  }
}

std::int32_t companion_element_count(const std::string& object_path) {
  const std::optional<std::string> gen = meshgen::find_companion_mesh(object_path);
  // Without a companion mesh, as on any read failure below, the count is 0.
  if (!gen) return 0;
  // The title and the counts: the first block of the file is all that is needed.
  sysio::FileBlocks file;
  std::string head;
  if (!file.open(*gen, std::numeric_limits<std::int64_t>::max()).ok() || !file.append(head, 4096).ok()) return 0;
  sysio::ListReader in(std::move(head));
  std::int32_t nodes = 0, elements = 0;
  // One record (the title) is skipped, then the node and element counts are read; a negative
  // element count gives 0.
  if (!in.skip() || !in.read(nodes, elements)) return 0;
  return std::max(elements, 0);
}

std::string library_category_text(const std::string& library_folder, const std::string& category_name) {
  std::string_view f = library_folder;
  while (!f.empty() && f.back() == '/') f.remove_suffix(1);
  return sysio::name_of(f) + "\\" + category_name;
}

void open_add_object(EditorContext& cx) {
  if (cx.program == nullptr) return;
  if (!ask_before_adding(cx)) return;
  AddObjectSelection& s = cx.state.add_object;
  kit::select_dialog(add_object_dialog);
  // The remembered category and object are kept here, unlike change_library, which restarts at the
  // first of each.
  dlg.put_radio(s.library == 1 ? 6181 : 6182);
  dlg.put_radio(6184);
  show_library(cx);
}

void change_library(EditorContext& cx) {
  if (cx.program == nullptr) return;
  if (!ask_before_adding(cx)) return;
  AddObjectSelection& s = cx.state.add_object;
  kit::select_dialog(add_object_dialog);
  // Radio value 1 picks the first library, any other the second; an unreadable radio keeps the
  // current library.
  s.library = dlg.get_radio(6181).value_or(s.library) == 1 ? 1 : 2;
  s.category_entry = 3;
  s.object = 1;
  show_library(cx);
}

void change_category(EditorContext& cx) {
  AddObjectSelection& s = cx.state.add_object;
  kit::select_dialog(add_object_dialog);
  s.element_count = 0;
  uncheck_flips();
  s.object_files.clear();
  s.object_names.clear();
  s.mesh_type = 0;
  // Without categories the handler stops after clearing the lists, count, flips and mesh type.
  if (s.folder_entries < 3) return;
  const int item = dlg.get_list(6177).value_or(1);
  // The item is clamped to the categories and shifted by two: with 4 categories (entries 6) item 9
  // becomes 4, entry 6, category_files[3].
  s.category_entry = std::clamp(item, 1, s.folder_entries - 2) + 2;
  s.category_folder = sysio::join(s.library_folder, s.category_files[static_cast<std::size_t>(s.category_entry - 3)]);
  std::int32_t first = 1;  // the remembered object index stays as it was
  fill_objects(s, first);
  read_head(s);
  s.element_count = s.object_path.empty() ? 0 : companion_element_count(s.object_path);
  // The new category always shows its first object selected.
  fill_object_fields(cx, 1);
  preview(cx, true, false, {});
}

void change_object(EditorContext& cx) {
  AddObjectSelection& s = cx.state.add_object;
  kit::select_dialog(add_object_dialog);
  s.element_count = 0;
  uncheck_flips();
  if (s.object_files.empty()) return;
  const auto count = static_cast<int>(s.object_files.size());
  // s.object is updated here, so this choice is remembered for the next opening.
  s.object = std::clamp(dlg.get_list(6178).value_or(1), 1, count);
  s.object_path = sysio::join(s.category_folder, s.object_files[static_cast<std::size_t>(s.object - 1)]);
  read_head(s);
  // The list is known to be non-empty, so the path exists and the count is read without a check.
  s.element_count = companion_element_count(s.object_path);
  dlg.put_integer(6888, s.element_count);
  dlg.put_integer(6889, cx.state.mesh.element_count);
  preview(cx, true, false, {});
}

void change_flip(EditorContext& cx) {
  AddObjectSelection& s = cx.state.add_object;
  kit::select_dialog(add_object_dialog);
  // An unreadable box counts as 0.
  for (int k = 0; k < 3; ++k) s.flip[static_cast<std::size_t>(k)] = dlg.get_check(flip_boxes[k]).value_or(0);
  if (s.object_files.empty()) return;
  const auto count = static_cast<int>(s.object_files.size());
  // The path is rebuilt from the current list item, but s.object is not changed.
  const int item = std::clamp(dlg.get_list(6178).value_or(1), 1, count);
  s.object_path = sysio::join(s.category_folder, s.object_files[static_cast<std::size_t>(item - 1)]);
  read_head(s);
  // A flip is on only for a box value of exactly 1.
  preview(cx, false, false, {s.flip[0] == 1, s.flip[1] == 1, s.flip[2] == 1});
}

void cancel_add_object(EditorContext& cx) {
  dlg.hide();
  kit::select_dialog(define_model_dialog);
  // With no objects in the case the model pane is cleared and left in the main view; otherwise the
  // model is fitted and redrawn as in step 2.
  if (cx.case_data.objects.case_object_count < 1) {
    attach_model_view(cx);
    cx.view_mode = core::ViewMode::main_view;
    return;
  }
  cx.fit_view_request = true;
  redraw_step_2(cx);
}

}  // namespace editor
