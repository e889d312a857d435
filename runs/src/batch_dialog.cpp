// The batch dialog's commands: New, Open and Edit show dialog 1669 with the menu bar greyed; Add,
// Remove and the list edit the list; Save writes the batch file and Cancel does not; both close the
// dialog and make the active entry the current data file.
#include <algorithm>

#include "formats/batch_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "runs/batch_runs.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace runs {

// Defined with the batch runs. handle_batch_command passes actions 9 to 11 to it and returns its
// outcome, which is the only way a batch command can end the program.
BatchOutcome run_batch(BatchContext& c, int action);  // batch_run.cpp

namespace {

constexpr int batch_dialog = 1669;
// The entry list shows every entry of the batch file. The active list shows at most one line, the
// active entry.
constexpr int entry_list = 6472, active_list = 6473;
constexpr const char* program_title = "KALVEN(R) 3D";
constexpr const char* damaged_text = "File is damaged or contain inappropriate data";
constexpr const char* batch_filter = "3D batch files|*.fil;*.FIL|";
constexpr const char* data_filter = "Input 3D files|*.i3d;*.I3D|";
constexpr const char* add_title = "Add data file...";
// An entry has 256 columns in the batch file, and a full data file path has 256 columns in the
// data file; add_data_file refuses anything wider.
constexpr std::size_t path_width = 256;

// The result commands, greyed together; 40084 only while the Results menu holds it (a missing item is
// passed over by the kit).
constexpr int result_commands[] = {40086, 6268, 40003, 40030, 40069, 40068, 40007, 40008, 40009, 40013, 40015,
                                   40084, 6266, 6801,  40004, 40024, 40023, 6378,  6379,  6637,  6650};

void error_box(const std::string& text, const char* title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}
bool ask(const std::string& text, const char* title) {
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

// The last four characters must equal one of the two spellings exactly, so ".Fil" is refused, and
// a path shorter than four characters never matches.
bool has_extension(const std::string& p, const char* lower, const char* upper) {
  if (p.size() < 4) return false;
  const std::string ext = p.substr(p.size() - 4);
  return ext == lower || ext == upper;
}

void set_window_title(BatchContext& c, const std::string& title) {
  c.title = title;
  kit::set_title(title);
}
// For example, a batch file "/w/b.fil" gives "KALVEN(R) 3D - /w/b.fil"; set_title_t2 appends " -
// (" and the active entry.
std::string title_t1(const BatchContext& c) {
  return std::string(program_title) + " - " + std::string(sysio::trim(c.batch_file));
}
bool active_valid(const BatchList& l) { return l.active >= 1 && l.active <= l.count(); }
// T2 names the active entry; without a valid one the title stays T1.
void set_title_t2(BatchContext& c) {
  if (!active_valid(c.list)) {
    set_window_title(c, title_t1(c));
    return;
  }
  set_window_title(c, title_t1(c) + " - (" + c.list.entries[std::size_t(c.list.active - 1)] + ")");
}

// The folder is kept here; each command sets it again from the batch file before using it.
void reset_list(BatchList& l) {
  l.entries.clear();
  l.active = 0;
  l.mode = 0;
  l.saved_count = 0;
}

void empty_lists() {
  const kit::DialogRef d{batch_dialog};
  d.put_list(entry_list, {}, 0);
  d.put_list(active_list, {}, 0);
}
// With no valid active entry, nothing is selected in the entry list and the active list is left
// empty.
void fill_lists(const BatchList& l) {
  const kit::DialogRef d{batch_dialog};
  const int selected = active_valid(l) ? l.active : 0;
  d.put_list(entry_list, l.entries, selected);
  if (selected > 0) {
    const std::vector<std::string> one{l.entries[std::size_t(selected - 1)]};
    d.put_list(active_list, one, 1);
  } else {
    d.put_list(active_list, {}, 0);
  }
}

// Actions 1 to 3, before the list is loaded: the result view and the panes off, the title T1.
void reset_main_window(BatchContext& c) {
  c.result_view = 0;
  c.view_mode = 0;
  // Only the second pane is closed, but both handles go to 0, so show_dialog splits the main
  // window again.
  if (c.window_pair[1] != 0) kit::close_pane(c.window_pair[1]);
  c.window_pair = {0, 0};
  kit::select_target(kit::Target{});
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  set_window_title(c, title_t1(c));
  kit::set_menu_enabled(6465, true);
  for (int id : result_commands) kit::set_menu_enabled(id, false);
}

// Reads the batch file into the list; false after the damage box.
bool load_batch_file(BatchContext& c, const char* title) {
  formats::batch_file::Content content;
  // When the read fails, the list keeps what it held, the dialog is not shown, and the caller's
  // batch_file and folder have already been changed.
  if (!formats::batch_file::read(std::string(sysio::trim_right(c.batch_file)), content)) {
    error_box(damaged_text, title);
    return false;
  }
  c.list.entries = std::move(content.entries);
  c.list.active = content.active;
  c.list.mode = content.mode;
  // Cancel closes with this count rather than the current one, so entries added to an empty file
  // and then cancelled leave the batch unavailable.
  c.list.saved_count = c.list.count();
  return true;
}

// The dialog is modeless, so the main loop keeps delivering actions 4 to 8. The menu bar stays
// grey until close_dialog sets state 1. The second pane gets an empty scene opened and closed,
// then drawing returns to the first pane.
void show_dialog(BatchContext& c) {
  kit::DialogRef{batch_dialog}.show(c.dialog_x, c.dialog_y, kit::ShowMode::modeless);
  set_menu_bar_state(0);
  if (c.window_pair[0] == 0) {
    c.split = 9000;
    c.window_pair = kit::split_main_window(90);
  }
  kit::select_gl_target(kit::Target{kit::Target::pane, c.window_pair[1], 0});
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  kit::select_gl_target(kit::Target{kit::Target::pane, c.window_pair[0], 0});
  c.fit_view_request = true;
  c.display.render_style = core::RenderStyle::unlit;
  c.display.automatic_style = true;
}

// After a load: the lists and, with entries, the title T2.
void show_loaded(BatchContext& c) {
  if (c.list.count() == 0) {
    empty_lists();
    return;
  }
  fill_lists(c.list);
  set_title_t2(c);
}

void new_batch_file(BatchContext& c) {
  c.curve_panel = 0;
  // batch_folder works on any path here: it gives the current data file's folder, so the chooser
  // starts beside it.
  const std::string initial = batch_folder(c.data_file) + "Untitled.fil";
  const std::optional<std::string> chosen = kit::choose_save_file(batch_filter, "New batch file...", initial, 1);
  if (!chosen) return;
  const std::string name(sysio::trim_right(*chosen));
  if (!has_extension(name, ".fil", ".FIL")) {
    error_box("File type must be *.fil", "New batch file...");
    return;
  }
  // Overwriting is only asked about. The file itself is first written by Save, and a Cancel leaves
  // an existing file untouched.
  if (sysio::exists(name) &&
      !ask("The selected batch file name already exists\r\n\r\nDo you want to overwrite the existing batch file?",
           "New batch file..."))
    return;
  c.batch_file = name;
  c.list.folder = batch_folder(name);
  reset_main_window(c);
  reset_list(c.list);
  empty_lists();
  show_dialog(c);
}

void open_batch_file(BatchContext& c) {
  c.curve_panel = 0;
  const std::string start = batch_folder(c.data_file);
  const std::optional<std::string> chosen =
      kit::choose_open_file(batch_filter, "Open batch file...", start, 1, kit::FolderRule::keep);
  if (!chosen) return;
  const std::string name(sysio::trim_right(*chosen));
  if (!has_extension(name, ".fil", ".FIL")) {
    error_box("File type must be *.fil", "Open batch file...");
    return;
  }
  // The name is kept before the load, so a damaged file still becomes the current batch file.
  c.batch_file = name;
  c.list.folder = batch_folder(name);
  reset_main_window(c);
  if (!load_batch_file(c, "Open batch file...")) return;
  show_loaded(c);
  show_dialog(c);
}

void edit_batch_file(BatchContext& c) {
  c.view_mode = 0;
  c.curve_panel = 0;
  c.list.folder = batch_folder(c.batch_file);
  reset_main_window(c);
  if (!load_batch_file(c, "Edit batch file...")) return;
  show_loaded(c);
  show_dialog(c);
}

void add_data_file(BatchContext& c) {
  const std::string batch(sysio::trim_right(c.batch_file));
  c.list.folder = batch_folder(batch);
  // p counts the folder with its final "/". For example, folder "/w/" gives p = 3, and a chosen
  // path "/w/a/b.i3d" becomes the entry "a/b.i3d".
  const std::size_t p = c.list.folder.size();
  const std::optional<std::string> chosen =
      kit::choose_open_file(data_filter, add_title, c.list.folder, 1, kit::FolderRule::keep);
  if (!chosen) return;
  const std::string path(sysio::trim_right(*chosen));
  if (!has_extension(path, ".i3d", ".I3D")) {
    error_box("File type must be *.i3d", add_title);
    return;
  }
  // The prefix test is literal: the same characters, letter case included.
  if (path.size() <= p || path.compare(0, p, batch, 0, p) != 0) {
    error_box("The selected data file must belong to the directory of the batch file or its subdirectories", add_title);
    return;
  }
  const std::string entry = path.substr(p);
  // Duplicates are found by exact entry text, letter case included.
  if (std::find(c.list.entries.begin(), c.list.entries.end(), entry) != c.list.entries.end()) {
    error_box("The selected data file is already included", add_title);
    return;
  }
  // The entry has 256 columns in the batch file, and the whole path 256 in the data file it names.
  if (entry.size() > path_width || path.size() > path_width) {
    error_box("The path of the data file is longer than 256 characters:\r\n" + path, add_title);
    return;
  }
  c.list.entries.push_back(entry);
  // Only the first entry becomes active on its own; later additions leave the active index
  // unchanged.
  if (c.list.count() == 1) c.list.active = 1;
  const kit::DialogRef d{batch_dialog};
  d.put_list(entry_list, c.list.entries, active_valid(c.list) ? c.list.active : 0);
  // The active list and the title change only when the list goes from empty to one entry;
  // otherwise only the entry list is redrawn.
  if (c.list.count() == 1) {
    fill_lists(c.list);
    set_title_t2(c);
  }
}

void remove_active_entry(BatchContext& c) {
  BatchList& l = c.list;
  // Nothing is selected (or a hand-made index names no entry): nothing to remove.
  if (l.count() == 0 || !active_valid(l)) return;
  // Removing the last entry leaves the list empty and the title back at T1.
  if (l.count() == 1) {
    l.entries.clear();
    l.active = 0;
    empty_lists();
    set_window_title(c, title_t1(c));
    return;
  }
  // The entry after the removed one takes its index. When the last entry was active, active moves
  // to the new last one: for example, 3 entries with active 3 become 2 entries with active 2.
  l.entries.erase(l.entries.begin() + (l.active - 1));
  if (l.active > l.count()) l.active = l.count();
  fill_lists(l);
  set_title_t2(c);
}

void select_entry(BatchContext& c) {
  // No selection gives 0, which active_valid rejects, so the title falls back to T1 and the active
  // list is emptied.
  c.list.active = kit::DialogRef{batch_dialog}.get_list(entry_list).value_or(0);
  fill_lists(c.list);
  set_title_t2(c);
}

// Save passes the current count, and Cancel passes the count last read from disk. That count alone
// decides whether the batch becomes available.
void close_dialog(BatchContext& c, int count) {
  kit::DialogRef{batch_dialog}.hide();
  set_menu_bar_state(1);
  if (count == 0) {
    c.available = 0;
    set_window_title(c, program_title);
    for (int id : {6465, 6467, 6468, 6469}) kit::set_menu_enabled(id, false);
  } else {
    c.available = 1;
    // Without a valid active entry the current data file stays as it is.
    if (active_valid(c.list)) c.data_file = c.list.folder + c.list.entries[std::size_t(c.list.active - 1)];
    for (int id : {6013, 6465, 6467, 6468, 6469, 40020, 40012, 40025}) kit::set_menu_enabled(id, true);
    const std::string data(sysio::trim_right(c.data_file));
    // The stem is the trimmed data path up to its last dot. Process file 1 of that family decides
    // between enabling 40086 and greying every result command.
    const std::size_t dot = data.rfind('.');
    const std::string stem = dot == std::string::npos ? data : data.substr(0, dot);
    if (sysio::exists(sysio::process_file(sysio::ResultFileFamily{stem}, 1)))
      kit::set_menu_enabled(40086, true);
    else
      for (int id : result_commands) kit::set_menu_enabled(id, false);
  }
  // The list is emptied after the data file is taken from it. Between dialogs it holds nothing
  // until a batch run or another command reads the file again.
  reset_list(c.list);
  if (c.window_pair[0] != 0) kit::select_gl_target(kit::Target{kit::Target::pane, c.window_pair[0], 0});
  kit::select_target(kit::Target{});
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  c.view_mode = 0;
}

void save_batch_file(BatchContext& c) {
  const std::string path(sysio::trim_right(c.batch_file));
  formats::batch_file::Content content;
  content.active = c.list.active;
  // The run mode is written back exactly as it was read; only the batch run commands change it.
  content.mode = c.list.mode;
  content.entries = c.list.entries;
  // A file that could not be written keeps its old content, and the dialog stays open.
  if (const formats::Outcome o = formats::batch_file::write(path, content); !o) {
    error_box(kit::with_cause("The file could not be written:\r\n" + path, o.detail), "Batch File");
    return;
  }
  close_dialog(c, c.list.count());
}

}  // namespace

void set_menu_bar_state(int state) {
  // Other states return before any menu is touched, so neither greying nor enabling happens.
  if (state != 0 && state != 1) return;
  for (int id : {40006, 40022, 40021, 6466, 40053, 40056, 40014, 40010, 40016}) kit::set_menu_enabled(id, state == 1);
}

std::string batch_folder(const std::string& batch_file) {
  const std::string path(sysio::trim_right(batch_file));
  // For example, "/w/b.fil " gives "/w/", and "b.fil" gives "". The result ends with "/" whenever
  // it is not empty, so an entry can be appended directly.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

BatchOutcome handle_batch_command(BatchContext& c, int action) {
  // Actions 1 to 8 always report done; the dialog state carries over between calls through c.list.
  switch (action) {
    case 1:
      new_batch_file(c);
      break;
    case 2:
      open_batch_file(c);
      break;
    case 3:
      edit_batch_file(c);
      break;
    case 4:
      remove_active_entry(c);
      break;
    case 5:
      add_data_file(c);
      break;
    case 6:
      // Cancel closes with the entry count last read or saved, not with the edited list.
      close_dialog(c, c.list.saved_count);
      break;
    case 7:
      save_batch_file(c);
      break;
    case 8:
      select_entry(c);
      break;
    case 9:
    case 10:
    case 11:
      return run_batch(c, action);
    default:
      break;
  }
  return BatchOutcome::done;
}

}  // namespace runs
