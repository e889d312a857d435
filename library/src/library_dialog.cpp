// The library dialog 1658: opening a library, listing categories and objects, selecting, removing,
// adding categories and objects, and the start of each way of making a new object.
#include <string>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/object_colours.hpp"
#include "formats/library_paths.hpp"
#include "kit/box.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "library/object_library.hpp"
#include "library_detail.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace library {

using detail::library_dialog;

namespace detail {

// The window_pair[0] value 0 stands for a main window not yet split, and then the default target
// (the main area) gets the GL context; otherwise it is that pane, sub-target 0.
void select_3d_view(const LibraryContext& c) {
  const int pane = c.window_pair[0];
  kit::select_gl_target(pane == 0 ? kit::Target{} : kit::Target{kit::Target::pane, pane, 0});
}

void resolve_library_folder(LibraryContext& c, int kind) {
  LibraryDialogState& s = c.state;
  s.library_kind = kind;
  const bool electrodes = kind == 1;
  library_dialog.set_title(electrodes ? electrode_title : workpiece_title);
  library_dialog.put_string(6039, electrodes ? "Electrode category" : "Workpiece category");
  library_dialog.put_string(6040, electrodes ? "Electrode name" : "Workpiece name");
  const int line = electrodes ? 1 : 2;
  s.library_folder = formats::default_library_path(c.program.program_directory, line);
  // A folder named the way another platform names it (a drive letter) is taken as no folder given.
  if (const auto given = formats::library_path_line(c.program.program_directory, line)) {
    bool drive_letter = false;
    std::string folder = sysio::from_foreign_path(*given, &drive_letter);
    if (!drive_letter && !folder.empty()) s.library_folder = std::move(folder);
  }
}

// Entries keep the folder name twice: `file` stays exact for path joins, while `name` is what the
// combo box shows and may be capitalised. The list is cleared first, so an unreadable or empty
// folder leaves no categories.
void list_library_categories(LibraryContext& c, bool capitalise) {
  LibraryDialogState& s = c.state;
  s.categories.clear();
  for (std::string& f : sysio::list_folder(s.library_folder, {sysio::ListOptions::Folders, "*", false})) {
    if (f == "." || f == "..") continue;
    LibraryEntry e{f, f};
    if (capitalise) core::uppercase_letter(e.name);
    s.categories.push_back(std::move(e));
  }
}

// The item is 1-based, and anything outside 1..size gives an empty path: with 4 objects, items 0
// and 5 both return "".
std::string object_file_path(const LibraryContext& c, int item) {
  const auto& o = c.state.objects;
  if (item < 1 || item > static_cast<int>(o.size())) return {};
  return sysio::join(c.state.category_folder, o[static_cast<std::size_t>(item - 1)].file);
}

void list_library_objects(LibraryContext& c, bool capitalise) {
  LibraryDialogState& s = c.state;
  s.objects.clear();
  // Only files are listed. The pattern may match case-blind, so the extension is checked again by
  // hand below.
  for (std::string& f : sysio::list_folder(s.category_folder, {sysio::ListOptions::Files, "*.mob", false})) {
    // Both spellings of the extension, and no other.
    const std::string_view ext = std::string_view(f).substr(f.size() >= 4 ? f.size() - 4 : 0);
    if (ext != ".mob" && ext != ".MOB") continue;
    // The name shown drops the four extension characters: "Tool.MOB" is listed as "Tool" with file
    // "Tool.MOB", while "Tool.Mob" is skipped.
    LibraryEntry e{f.substr(0, f.size() - 4), f};
    if (capitalise) core::uppercase_letter(e.name);
    s.objects.push_back(std::move(e));
  }
  // With no objects, object_path and mesh_type keep whatever they held; the callers zero mesh_type
  // beforehand so an empty category reads as type 0.
  if (!s.objects.empty()) {
    c.object_path = object_file_path(c, 1);
    s.mesh_type = read_library_object_header(c.object_path);
  }
}

void show_library_mesh_type(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  if (s.objects.empty()) {
    // Nothing listed: no type to name and nothing to edit, whatever type a way or a tool left behind.
    s.mesh_type_line = unknown_line;
    library_dialog.set_field_state(6159, kit::fs_disabled);
    library_dialog.put_string(6029, s.mesh_type_line);
    return;
  }
  const int t = s.mesh_type;
  // Only these types have a label. A type 7 or unknown type keeps the previous mesh_type_line and
  // leaves "Edit..." 6159 as it was; of the labelled types, only type 1 (building blocks) enables
  // it.
  if ((t >= 0 && t <= 6) || t == 8) {
    s.mesh_type_line = casefiles::mesh_type_label(t);
    library_dialog.set_field_state(6159, t == 1 ? kit::fs_enabled : kit::fs_disabled);
  }
  // Scaling needs a mesh it can read: types 0 and 7 (and unknown types) have none.
  library_dialog.set_field_state(6388, (t >= 1 && t <= 6) || t == 8 ? kit::fs_enabled : kit::fs_disabled);
  library_dialog.put_string(6029, s.mesh_type_line);
}

namespace {

// The display names in list order, as put_list takes them; the file names stay behind in the
// entries.
std::vector<std::string> shown_names(const std::vector<LibraryEntry>& list) {
  std::vector<std::string> names;
  names.reserve(list.size());
  for (const LibraryEntry& e : list) names.push_back(e.name);
  return names;
}

void set_states(std::initializer_list<int> ids, int state) {
  for (int id : ids) library_dialog.set_field_state(id, state);
}

}  // namespace

namespace {

// The buttons that act on the selected object ("Cooling..." 6389 in the electrode library only). "Edit..."
// 6159 follows the mesh type (show_library_mesh_type); it is only ever greyed here.
void set_object_buttons_to(const LibraryContext& c, int state) {
  // The same state goes to every listed button; "Edit..." is only touched when disabling, so
  // enabling leaves it to the mesh type.
  set_states({6017, 6197, 6198, 6488, 6388, 6890}, state);
  if (c.state.library_kind == 1) library_dialog.set_field_state(6389, state);
  if (state == kit::fs_disabled) library_dialog.set_field_state(6159, kit::fs_disabled);
}

}  // namespace

void set_object_button_states(const LibraryContext& c) {
  // An empty object list greys every object button; any listed object enables them, whichever is
  // selected.
  set_object_buttons_to(c, c.state.objects.empty() ? kit::fs_disabled : kit::fs_enabled);
}

void set_library_object_buttons(LibraryContext& c, int selection) {
  const LibraryDialogState& s = c.state;
  // An empty list is put with selection 0 whatever the caller asked for, so no stale index reaches
  // the combo box.
  library_dialog.put_list(6068, shown_names(s.objects), s.objects.empty() ? 0 : selection);
  set_object_button_states(c);
}

void put_category_list(LibraryContext& c, int selection) {
  const LibraryDialogState& s = c.state;
  // The category buttons 6019 and 6018 follow whether any category exists.
  if (!s.categories.empty()) {
    library_dialog.put_list(6064, shown_names(s.categories), selection);
    set_states({6019, 6018}, kit::fs_enabled);
  } else {
    library_dialog.put_list(6064, {}, 0);
    set_states({6019, 6018}, kit::fs_disabled);
    // Without categories there can be no objects either, so the object buttons are greyed here
    // too.
    set_object_buttons_to(c, kit::fs_disabled);
  }
}

int selected_object(const LibraryContext& c) {
  const int n = static_cast<int>(c.state.objects.size());
  if (n == 0) return 0;
  // An unreadable selection counts as item 1, and the value is clamped into 1..n: with 3 objects,
  // 0 becomes 1 and 5 becomes 3.
  const int k = library_dialog.get_list(6068).value_or(1);
  return k < 1 ? 1 : (k > n ? n : k);
}

namespace {

int selected_category(const LibraryContext& c) {
  const int n = static_cast<int>(c.state.categories.size());
  if (n == 0) return 0;
  // The same clamping as for objects, against the category count and combo box 6064.
  const int k = library_dialog.get_list(6064).value_or(1);
  return k < 1 ? 1 : (k > n ? n : k);
}

// Matches the shown name, not the file name, and returns the first match, 1-based, or 0 when
// nothing matches.
int find_entry(const std::vector<LibraryEntry>& list, std::string_view name) {
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k].name == name) return static_cast<int>(k) + 1;
  return 0;
}

}  // namespace

void file_failure(std::string_view text, const std::string& path, std::string_view title) {
  // The path goes on its own line under the text.
  kit::message_box(kit::bb_ok, kit::bi_exclamation, std::string(text) + "\r\n" + path, title);
}

void relist_objects(LibraryContext& c, std::string_view keep) {
  LibraryDialogState& s = c.state;
  // Zeroed first so that an empty relisting ends with type 0 and not the type of the object that
  // failed.
  s.mesh_type = 0;
  list_library_objects(c, false);
  // Listing made object 1 current already, so only a kept entry further down needs its path and
  // header loaded. An absent name falls back to item 1, and an empty list to 1, which
  // set_library_object_buttons turns into 0.
  int sel = s.objects.empty() ? 1 : find_entry(s.objects, keep);
  if (sel == 0) {
    sel = 1;
  } else if (sel > 1) {
    c.object_path = object_file_path(c, sel);
    s.mesh_type = read_library_object_header(c.object_path);
  }
  set_library_object_buttons(c, sel);
  show_library_mesh_type(c);
  show_library_preview(c, true);
}

// Category `sel` selected with its objects listed, no object selected and the preview cleared.
void show_category(LibraryContext& c, int sel) {
  // sel must lie in 1..categories.size() when there are categories. With none, category_folder
  // keeps its old value and the object list stays empty.
  LibraryDialogState& s = c.state;
  s.objects.clear();
  s.mesh_type = 0;
  if (!s.categories.empty()) {
    s.category_folder = sysio::join(s.library_folder, s.categories[static_cast<std::size_t>(sel - 1)].file);
    list_library_objects(c, false);
  }
  put_category_list(c, sel);
  set_library_object_buttons(c, 1);
  show_library_mesh_type(c);
  show_library_preview(c, true);
}

namespace {

// After a failed category operation: the categories read again, the one named `keep` selected when it
// is still there, with its objects.
void relist_categories(LibraryContext& c, std::string_view keep) {
  // Relisted without capitalising, so the shown names become the folder names as they are.
  LibraryDialogState& s = c.state;
  list_library_categories(c, false);
  const int sel = find_entry(s.categories, keep);
  show_category(c, sel == 0 ? 1 : sel);
}

}  // namespace
}  // namespace detail

using namespace detail;

namespace {

// Opens the library of the kind (1 electrodes, 2 workpieces).
void open_library(LibraryContext& c, int kind) {
  LibraryDialogState& s = c.state;
  resolve_library_folder(c, kind);
  // Workpieces have no cooling button. For electrodes it is left in whatever state the dialog
  // holds.
  if (kind == 2) library_dialog.set_field_state(6389, kit::fs_hidden);
  // Only opening capitalises the shown names; every later relisting passes false.
  list_library_categories(c, true);
  s.objects.clear();
  s.mesh_type = 0;
  if (!s.categories.empty()) {
    // The first category and its first object start out current, matching the selections put just
    // below.
    s.category_folder = sysio::join(s.library_folder, s.categories.front().file);
    list_library_objects(c, true);
  } else {
    s.category_folder.clear();
  }
  put_category_list(c, 1);
  set_library_object_buttons(c, 1);
  show_library_mesh_type(c);
  library_dialog.show(dialog_x, dialog_y);

  // The main window is split only on the first opening; later openings reuse the stored panes.
  if (c.window_pair[0] == 0) {
    const auto panes = kit::split_main_window(90);
    c.window_pair = {panes[0], panes[1]};
  }
  // Both panes are cleared, second first, so the loop ends with the first pane (the 3D view) as
  // the GL target. The 2D target is then reset to the default.
  for (int pane : {c.window_pair[1], c.window_pair[0]}) {
    const kit::Target t{kit::Target::pane, pane, 0};
    kit::select_target(t);
    kit::set_area(0, 0, 1, 1);
    kit::clear_area();
    kit::select_gl_target(t);
  }
  kit::select_target(kit::Target{});
  // The view mode and the unlit automatic style are set before the preview draws with them.
  c.view_mode = core::ViewMode::main_view;
  c.display.render_style = core::RenderStyle::unlit;
  c.display.automatic_style = true;
  show_library_preview(c, true);
  kit::set_title(main_title);
  c.window_title = main_title;
}

void close_library(LibraryContext& c) {
  // The 3D view is selected first so the scene opened and closed just below belongs to it.
  select_3d_view(c);
  library_dialog.hide();
  c.view_mode = core::ViewMode::main_view;
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  std::string title;
  // In batch mode the title names the batch file and the data file's name; otherwise a data file
  // alone names its path. With neither, the title set on opening stays.
  if (c.batch_flag == 1) {
    title = std::string(main_title) + " - " + std::string(sysio::trim(c.batch_file_path)) + " - (" +
            sysio::name_of(sysio::trim_right(c.data_file_path)) + ")";
  } else if (c.data_file_flag == 1) {
    title = std::string(main_title) + " - " + std::string(sysio::trim(c.data_file_path));
  }
  if (!title.empty()) {
    kit::set_title(title);
    c.window_title = title;
  }
}

void category_selected(LibraryContext& c) {
  // Like show_category, but the category comes from the combo box, which already shows it, so the
  // category list is not put again; the first object is selected.
  LibraryDialogState& s = c.state;
  s.objects.clear();
  s.mesh_type = 0;
  if (!s.categories.empty()) {
    const int k = selected_category(c);
    s.category_folder = sysio::join(s.library_folder, s.categories[static_cast<std::size_t>(k - 1)].file);
    list_library_objects(c, false);
  }
  set_library_object_buttons(c, 1);
  show_library_mesh_type(c);
  show_library_preview(c, true);
}

void object_selected(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  // With no objects there is nothing to select, and path, type and preview stay as they are.
  if (s.objects.empty()) return;
  s.mesh_type = 0;
  c.object_path = object_file_path(c, selected_object(c));
  s.mesh_type = read_library_object_header(c.object_path);
  show_library_mesh_type(c);
  show_library_preview(c, true);
}

// A way that is not set is skipped without a word.
void call(const std::function<void(int)>& way, int action) {
  if (way) way(action);
}

// Only the path is set here; the block mesher gets actions 6, 2 and 4 in that order around showing
// page 110. The library comes back through editor_closed (operations 11 and 12).
void edit_object(LibraryContext& c) {
  if (c.state.objects.empty()) return;
  c.object_path = object_file_path(c, selected_object(c));
  c.view_mode = core::ViewMode::main_view;
  library_dialog.hide();
  kit::select_dialog(110);
  call(c.ways.block_mesher, 6);
  kit::DialogRef{110}.show(dialog_x, dialog_y);
  call(c.ways.block_mesher, 2);
  select_3d_view(c);
  call(c.ways.block_mesher, 4);
}

void remove_object(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  if (s.objects.empty()) return;
  if (kit::message_box(kit::bb_yes_no, kit::bi_question, delete_object_question, "Question") != 1) return;
  const int k = selected_object(c);
  // Name and path are copied before anything is removed, since the entry is erased further down
  // and the name is needed to reselect after a failure.
  const std::string name = s.objects[static_cast<std::size_t>(k - 1)].name;
  const std::string mob = object_file_path(c, k);
  // The mesh first, then the object file; a missing mesh file is no failure (the mesh may be inside
  // the object file). The list changes only once both are gone.
  const std::string gen = companion_of(mob);
  sysio::IoStatus st = sysio::remove_file(gen);
  if (!st && st.kind != sysio::IoKind::NotFound) {
    file_failure("The file could not be deleted:", gen, "Remove object...");
    relist_objects(c, name);
    return;
  }
  st = sysio::remove_file(mob);
  c.object_path = mob;
  if (!st && st.kind != sysio::IoKind::NotFound) {
    file_failure("The file could not be deleted:", mob, "Remove object...");
    relist_objects(c, name);
    return;
  }
  // The removed entry's neighbour above is selected: removing the 3rd of 5 selects the 2nd;
  // removing the 1st selects the new 1st.
  s.objects.erase(s.objects.begin() + (k - 1));
  const int sel = k == 1 ? 1 : k - 1;
  s.mesh_type = 0;
  // When the last object went, mesh_type stays 0 and object_path keeps the removed file's path.
  if (!s.objects.empty()) {
    c.object_path = object_file_path(c, sel);
    s.mesh_type = read_library_object_header(c.object_path);
  }
  set_library_object_buttons(c, sel);
  show_library_mesh_type(c);
  show_library_preview(c, true);
}

// Only prepares and shows the naming dialog 1660 with radio 6169 set; the object is made by
// add_object (operation 13) when the dialog returns.
void add_object_dialog(LibraryContext& c) {
  if (c.state.categories.empty()) return;  // no category to add the object to
  const kit::DialogRef d{1660};
  kit::select_dialog(1660);
  const bool electrodes = c.state.library_kind == 1;
  d.set_title(electrodes ? "Add electrode object..." : "Add workpiece object...");
  d.put_string(6740, electrodes ? "Define ISO electrode by geometric parameters"
                                : "Define standard workpiece by geometric parameters");
  d.put_string(6165, "Type name of new object here");
  d.put_radio(6169);
  d.show(name_dialog_x, name_dialog_y, kit::ShowMode::semi_modeless);
}

void remove_category(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  if (s.categories.empty()) return;
  if (kit::message_box(kit::bb_yes_no, kit::bi_question, delete_category_question, "Question") != 1) return;
  const int k = selected_category(c);
  // A copy, not a reference: the entry is erased below and its name is still needed for relisting
  // after a failure.
  const LibraryEntry gone = s.categories[static_cast<std::size_t>(k - 1)];
  const std::string folder = sysio::join(s.library_folder, gone.file);
  // Only a folder strictly inside the library folder is ever removed.
  const sysio::IoStatus st = sysio::remove_tree(folder, s.library_folder);
  if (!st) {
    file_failure("The category could not be deleted:", folder, "Remove category...");
    relist_categories(c, gone.name);
    return;
  }
  // On success the category above the removed one is selected, or the new first one when the first
  // was removed. With no categories left, show_category puts an empty list.
  s.categories.erase(s.categories.begin() + (k - 1));
  show_category(c, k == 1 ? 1 : k - 1);
}

void add_category_dialog(LibraryContext& c) {
  // Only shows the naming dialog 1659; the folder is made by add_category (operation 14).
  const kit::DialogRef d{1659};
  kit::select_dialog(1659);
  d.set_title(c.state.library_kind == 1 ? "Add electrode category..." : "Add workpiece category...");
  d.put_string(6161, "Type name of new category here");
  d.show(name_dialog_x, name_dialog_y, kit::ShowMode::semi_modeless);
}

// "Save and close" of the building-block editor, page 110 or 114: the saved object shown again.
void editor_closed(LibraryContext& c, int page) {
  // A save that failed leaves the editor open with the user's blocks.
  if (c.ways.block_editor_saved && !c.ways.block_editor_saved()) return;
  // Only reached once the save succeeded or no save check is set.
  LibraryDialogState& s = c.state;
  kit::DialogRef{page}.hide();
  kit::select_dialog(1658);
  // Called again to put back the title and labels of the library kind; the folder is read again
  // too.
  resolve_library_folder(c, s.library_kind);
  // Both selections are read from the combo boxes as they stand, clamped, and put back with the
  // lists.
  put_category_list(c, selected_category(c));
  set_library_object_buttons(c, selected_object(c));
  s.mesh_type_line = building_blocks_line;
  library_dialog.set_field_state(6159, kit::fs_enabled);
  library_dialog.put_string(6029, s.mesh_type_line);
  library_dialog.show(dialog_x, dialog_y);
  select_3d_view(c);
  c.view_mode = core::ViewMode::main_view;
  int failed = 0;
  // The saved object is read into the program and camera and drawn under main_view; the library
  // view mode is restored only after the redraw.
  casefiles::read_library_object_file(c.object_path, failed, {}, c.program, c.camera);
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
  c.view_mode = core::ViewMode::object_library;
}

// A refused name: one information box with the texts of the list it was checked against.
void refuse_name(NameRefusal why, bool object) {
  // Blank and existing names have texts of their own for objects and categories. A forbidden name
  // uses one text for both, with its own title for each.
  const char* text = nullptr;
  const char* title = nullptr;
  switch (why) {
    case NameRefusal::blank:
      text = object ? blank_object_text : blank_category_text;
      title = object ? new_object_refused_title : new_category_refused_title;
      break;
    case NameRefusal::existing:
      text = object ? existing_object_text : existing_category_text;
      title = object ? new_object_refused_title : new_category_refused_title;
      break;
    case NameRefusal::forbidden:
      text = forbidden_text;
      title = object ? object_forbidden_title : category_forbidden_title;
      break;
    case NameRefusal::none:
      return;
  }
  kit::message_box(kit::bb_ok, kit::bi_information, text, title);
}

// The typed name of a sub-dialog's field, cleaned and checked; false (after the message) when refused.
bool accept_name(const kit::DialogRef& d, int field, const std::vector<LibraryEntry>& existing, bool object,
                 std::string& name, std::string_view folder = {}) {
  // The sub-dialog is selected first so its field, not one of the library dialog, is read.
  kit::select_dialog(d.id);
  const std::string cleaned = clean_library_name(d.get_string(field).value_or(""));
  // Objects pass their category folder as well; categories check against the list alone.
  const NameRefusal why = check_library_name(cleaned, existing, folder);
  if (why != NameRefusal::none) {
    refuse_name(why, object);
    return false;
  }
  // The output is written only on acceptance, so a refusal leaves the caller's name untouched.
  name = cleaned;
  return true;
}

// The three lists are walked in step and must be of equal length, since nothing checks the
// iterators. Each value field has a dash field numbered from first_dash, and the two alternate:
// the electrode table shows 6753 and hides 6770, then hides 6754 and shows 6771.
void put_field_table(const kit::DialogRef& d, std::initializer_list<int> fields, std::initializer_list<double> values,
                     std::initializer_list<bool> shown, int first_dash) {
  auto v = values.begin();
  auto on = shown.begin();
  int dash = first_dash;
  for (int f : fields) {
    d.put_real(f, *v++);
    const bool field_on = *on++;
    d.set_field_state(f, field_on ? kit::fs_enabled : kit::fs_hidden);
    d.set_field_state(dash++, field_on ? kit::fs_hidden : kit::fs_enabled);
  }
}

void add_object(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  const kit::DialogRef add{1660};
  // No category to put the object in: the naming dialog just closes.
  if (s.categories.empty()) {
    add.hide();
    return;
  }
  if (!accept_name(add, 6165, s.objects, true, s.new_name, s.category_folder)) return;
  // Radio buttons 1 to 4 are mesh types 1 to 4; buttons 5 and 6 are types 6 and 7, so type 5 is
  // never made here. An unreadable radio counts as button 1.
  const int button = add.get_radio(6169).value_or(1);
  s.mesh_type = button >= 5 ? button + 1 : button;
  const std::string new_path = sysio::join(s.category_folder, s.new_name + ".mob");
  const LibraryEntry entry{s.new_name, s.new_name + ".mob"};

  switch (s.mesh_type) {
    // The entry joins the list, sorted, before its file exists; the block mesher writes it, with
    // actions 7, 2 and 4 around showing page 110.
    case 1: {
      c.object_path = new_path;
      add.hide();
      library_dialog.hide();
      select_3d_view(c);
      const int p = insert_library_name_sorted(s.objects, entry);
      set_library_object_buttons(c, p);
      s.mesh_type_line = building_blocks_line;
      library_dialog.set_field_state(6159, kit::fs_disabled);
      library_dialog.put_string(6029, s.mesh_type_line);
      kit::select_dialog(110);
      call(c.ways.block_mesher, 7);
      kit::DialogRef{110}.show(dialog_x, dialog_y);
      call(c.ways.block_mesher, 2);
      call(c.ways.block_mesher, 4);
      return;
    }
    // The CAD surface way gets action 7 and page 112 is shown with field 1371 enabled; the object
    // path is where the result goes.
    case 2: {
      c.object_path = new_path;
      add.hide();
      library_dialog.hide();
      select_3d_view(c);
      kit::select_dialog(112);
      call(c.ways.cad_surface, 7);
      const kit::DialogRef page{112};
      page.set_field_state(1371, kit::fs_enabled);
      page.show(dialog_x, dialog_y);
      return;
    }
    case 3:
    case 4: {
      // Type 3 goes to the result-mesh way on page 121, type 4 to the extrude/revolve way on page
      // 1663.
      const bool result = s.mesh_type == 3;
      const auto& way = result ? c.ways.result_mesh : c.ways.extrude_revolve;
      const kit::DialogRef page{result ? 121 : 1663};
      add.hide();
      library_dialog.hide();
      kit::select_dialog(page.id);
      if (!way) {
        // Nothing to hand the new object to: the library comes back.
        library_dialog.show(dialog_x, dialog_y);
        return;
      }
      if (way(1) != 0) return;  // the way has shown the library again
      way(2);
      if (!result) {
        // Each pair puts a picture into a field of the extrude/revolve page.
        const int pictures[4][2] = {{6248, 40085}, {6249, 40087}, {6250, 40088}, {6251, 40089}};
        for (const auto& p : pictures) page.put_picture(p[0], p[1]);
      }
      page.show(dialog_x, dialog_y);
      return;
    }
    case 6: {
      // Only the naming dialog closes; the library stays up, and a cancelled file choice returns
      // to it unchanged.
      add.hide();
      const auto chosen =
          kit::choose_open_file("NASTRAN Bulk Data File|*.bdf;*.BDF|", bdf_title, "", 1, kit::FolderRule::make_current);
      if (!chosen) return;
      s.import_file = *chosen;
      s.import_target = new_path;
      // The extension is checked on the left-trimmed name; a file without .bdf or .BDF is refused
      // with a message.
      const std::string_view file = sysio::trim_left(s.import_file);
      const std::string_view ext = file.substr(file.size() >= 4 ? file.size() - 4 : 0);
      if (ext != ".bdf" && ext != ".BDF") {
        kit::message_box(kit::bb_ok, kit::bi_exclamation, bdf_type_text, bdf_box_title);
        return;
      }
      // A missing import way or a nonzero result adds nothing to the list, and the object path
      // stays unchanged.
      if (!c.ways.import_hex_mesh || c.ways.import_hex_mesh(s.import_target, std::string(file)) != 0) return;
      c.object_path = new_path;
      const int p = insert_library_name_sorted(s.objects, entry);
      set_library_object_buttons(c, p);
      s.mesh_type_line = casefiles::mesh_type_label(6);
      library_dialog.set_field_state(6159, kit::fs_disabled);
      library_dialog.put_string(6029, s.mesh_type_line);
      select_3d_view(c);
      c.view_mode = core::ViewMode::main_view;
      // The fit request makes the preview of the new mesh frame the whole object.
      c.program.fit_view_request = true;
      int failed = 0;
      casefiles::preview_library_object(c.object_path, failed, {}, c.program, c.camera);
      kit::set_lights(c.display.light_1, c.display.light_2);
      view::redraw_view(c.camera, c.display);
      c.view_mode = core::ViewMode::object_library;
      return;
    }
    // The object is made from geometry: electrodes get dialog 1675 and workpieces 1676, each
    // filled with a default table of values and its first choice.
    case 7: {
      c.object_path = new_path;
      add.hide();
      library_dialog.hide();
      if (s.library_kind == 1) {
        const kit::DialogRef d{1675};
        kit::select_dialog(1675);
        d.put_picture(6741, 6764);
        d.put_choice(6742, 1);
        put_field_table(d, {6753, 6754, 6755, 6756, 6757, 6758, 6759, 6760, 6761},
                        {16.0, 6.0, 12.0, 40.0, 8.0, 20.0, 10.5, 3.0, 30.0},
                        {true, false, true, true, false, true, true, false, false}, 6770);
        d.show(dialog_x, dialog_y);
      } else {
        const kit::DialogRef d{1676};
        kit::select_dialog(1676);
        d.put_picture(6779, 6796);
        d.put_choice(6780, 1);
        put_field_table(d, {6790, 6791, 6792, 6793}, {12.0, 6.0, 1.0, 4.5}, {true, false, true, true}, 6786);
        d.show(dialog_x, dialog_y);
      }
      select_3d_view(c);
      c.view_mode = core::ViewMode::main_view;
      return;
    }
    // Any other radio value does nothing, and the naming dialog stays up.
    default:
      return;
  }
}

void add_category(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  const kit::DialogRef d{1659};
  std::string name;
  if (!accept_name(d, 6161, s.categories, false, name)) return;
  // The accepted name is kept in s.new_name as well as used here.
  s.new_name = name;
  d.hide();
  const std::string folder = sysio::join(s.library_folder, name);
  // The folder first: the list shows a category only once its folder exists.
  const sysio::IoStatus st = sysio::make_folder(folder);
  kit::select_dialog(1658);
  if (!st) {
    file_failure("The category folder could not be created:", folder, "Add category");
    // On failure the currently selected category is kept when it is still listed; with no
    // categories an empty name is passed and the first is taken.
    const int k = selected_category(c);
    relist_categories(c, k > 0 ? s.categories[static_cast<std::size_t>(k - 1)].name : std::string());
    return;
  }
  // The new category is inserted sorted and selected. Its folder is new, so its object list is
  // empty and the type reads as unknown with "Edit..." greyed.
  const int p = insert_library_name_sorted(s.categories, LibraryEntry{name, name});
  s.objects.clear();
  s.category_folder = folder;
  put_category_list(c, p);
  set_library_object_buttons(c, 1);
  s.mesh_type = 0;
  s.mesh_type_line = unknown_line;
  library_dialog.set_field_state(6159, kit::fs_disabled);
  library_dialog.put_string(6029, s.mesh_type_line);
  library_dialog.show(dialog_x, dialog_y);
  show_library_preview(c, false);  // an empty category: the view is cleared
}

}  // namespace

void run_object_library_dialog(LibraryContext& c, int operation, int library_kind) {
  // Every operation starts with the library dialog 1658 selected.
  kit::select_dialog(1658);
  switch (operation) {
    case 1:
      // A kind other than 1 or 2 opens nothing.
      if (library_kind == 1 || library_kind == 2) open_library(c, library_kind);
      return;
    case 2:
      close_library(c);
      return;
    case 3:
      // The tool scene takes the repaint when one is up; otherwise the library preview is drawn.
      if (!detail::repaint_tool_scene(c)) show_library_preview(c, false);
      return;
    case 4:
      category_selected(c);
      return;
    case 5:
      object_selected(c);
      return;
    case 6:
      edit_object(c);
      return;
    case 7:
      remove_object(c);
      return;
    case 8:
      add_object_dialog(c);
      return;
    case 9:
      remove_category(c);
      return;
    case 10:
      add_category_dialog(c);
      return;
    case 11:
      editor_closed(c, 110);
      return;
    case 12:
      editor_closed(c, 114);
      return;
    case 13:
      add_object(c);
      return;
    case 14:
      add_category(c);
      return;
    default:
      // Every other number, including 0 and negatives, goes to the object operations.
      run_object_operation(c, operation);
      return;
  }
}

}  // namespace library
