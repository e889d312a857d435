#include "casefiles/data_file_commands.hpp"

#include <filesystem>
#include <cstdint>
#include <system_error>

#include "formats/input_data_file.hpp"
#include "view/camera.hpp"
#include "kit/box.hpp"
#include "kit/draw2d.hpp"
#include "kit/menu.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/file_head.hpp"
#include "sysio/paired_commit.hpp"
#include "sysio/fsutil.hpp"

namespace casefiles {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t path_width = 256;
constexpr int pane_share = 90;  // percent of the width for the 3D view

const std::vector<int> case_items{6013, 40019};
const std::vector<int> simulation_items{6478, 40020, 40012, 40025};
const std::vector<int> batch_items{6465, 6467, 6468, 6469};
// 40084 is handled apart: it is touched only while the Results menu holds it.
const std::vector<int> result_items{40086, 6268, 40003, 40030, 40069, 40068, 40007, 40008, 40009, 40013, 40015};
const std::vector<int> view_items{6266, 6801, 40004, 40024, 40023, 6378, 6379, 6637, 6650};
const std::vector<int> input_state_items{6268, 6801, 40004, 40024, 40023, 6378, 6379, 6650};

void set_items(const std::vector<int>& ids, bool on) {
  for (int id : ids) kit::set_menu_enabled(id, on);
}
void set_damage_item(bool on) {
  if (kit::menu_has_item(40084)) kit::set_menu_enabled(40084, on);
}

std::string trimmed(const std::string& s) { return std::string(sysio::trim_right(s)); }

void box(const char* text, const char* title) { kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title); }

// A chosen path that a 256-character field cannot hold is refused before anything else.
bool path_fits(const std::string& path, const char* title) {
  if (path.size() <= path_width) return true;
  kit::message_box(kit::bb_ok, kit::bi_exclamation,
                   "The path is longer than 256 characters and cannot be used:\r\n" + path, title);
  return false;
}

bool ask(const std::string& text, const char* title) {
  return kit::message_box(kit::bb_yes_no, kit::bi_question, text, title, 1) == 1;
}

// The panes exist; the second one's scene is cleared, the first is the 3D view, drawing goes to the
// main window.
void prepare_panes(std::array<int, 2>& pair) {
  if (pair[0] == 0) pair = kit::split_main_window(pane_share);
  kit::select_gl_target(kit::Target{kit::Target::pane, pair[1], 0});
  kit::open_scene(0, 0, 0);
  kit::close_scene();
  kit::select_gl_target(kit::Target{kit::Target::pane, pair[0], 0});
  kit::select_target(kit::Target{});
}

void set_title(CaseWords& w) {
  w.title = window_title(w.data_file);
  kit::set_title(w.title);
}

// Whether two paths name one file: by identity when both exist, else by their normalised absolute
// spelling.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool eq = fs::equivalent(a, b, ec);
    if (!ec) return eq;
  }
  return fs::weakly_canonical(fs::absolute(a, ec), ec) == fs::weakly_canonical(fs::absolute(b, ec), ec);
}

std::string folder_or_current(const std::string& path) {
  const std::string folder = sysio::folder_of(path);
  return folder.empty() ? std::string(".") : folder;
}

// Deletes the results after the user agreed; names what could not be deleted in one message.
bool delete_agreed_results(const std::string& data_file, int first_restart, const char* title) {
  const std::vector<std::string> left = delete_results(data_file, first_restart);
  if (left.empty()) return true;
  std::string text = "These result files could not be deleted:";
  for (const std::string& n : left) text += "\r\n" + n;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
  return false;
}

// Whether the first three lines can be read; the last of them may end without a line end. A regular
// file only (a pipe or a device is "cannot be opened"), and only its head is read: three lines that do
// not fit into the first MiB are taken as missing.
bool has_three_lines(const std::string& path) {
  std::string head;
  if (!sysio::read_file_head(path, head, std::int64_t{1} << 20)) return false;
  std::size_t at = 0;
  for (int i = 0; i < 2; ++i) {
    const std::size_t end = head.find('\n', at);
    if (end == std::string::npos) return false;
    at = end + 1;
  }
  return at < head.size();
}

// The whole of `from` into a temporary file for `to`; false when it cannot be read or written.
bool stage_copy(const std::string& from, const std::string& to, sysio::AtomicFile& f) {
  std::string bytes;
  if (!sysio::read_file(from, bytes, std::int64_t{1} << 34).ok()) return false;
  return sysio::AtomicFile::create(to, f).ok() && f.write(bytes).ok();
}

// Copies of two files that replace their targets together or not at all.
bool copy_pair(const std::string& from_1, const std::string& to_1, const std::string& from_2, const std::string& to_2) {
  sysio::AtomicFile first, second;
  if (!stage_copy(from_1, to_1, first) || !stage_copy(from_2, to_2, second)) return false;
  return sysio::commit_together(first, second).ok();
}

}  // namespace

bool has_data_file_extension(const std::string& path) {
  const std::string p = trimmed(path);
  if (p.size() < 4) return false;
  const std::string ext = p.substr(p.size() - 4);
  return ext == ".i3d" || ext == ".I3D";
}

std::string model_file_of(const std::string& data_file) {
  const std::string p = trimmed(data_file);
  const std::size_t dot = p.rfind('.');
  if (dot == std::string::npos) return p.size() < 4 ? std::string("dat") : p.substr(0, p.size() - 3) + "dat";
  return p.substr(0, dot + 1) + "dat";
}

std::string window_title(const std::string& data_file) {
  return std::string(title_prefix) + std::string(sysio::trim_left(sysio::trim_right(data_file)));
}

std::vector<sysio::MemberRun> result_order(int first_restart) {
  using sysio::Member;
  return {{Member::elc},
          {Member::wld},
          {Member::wst},
          {Member::log},
          {Member::process, 1, 9},
          {Member::step, 0, sysio::any_number},
          {Member::neutral, 0, sysio::any_number},
          {Member::fem_restart, first_restart, sysio::any_number},
          {Member::tool_restart, first_restart, sysio::any_number},
          {Member::fem_input},
          {Member::tool_input}};
}

namespace {

// The family of a data file: its stem is the path less its four-character extension.
sysio::ResultFileFamily family_of(const std::string& data_file) {
  const std::string p = trimmed(data_file);
  return sysio::ResultFileFamily{p.size() >= 4 ? p.substr(0, p.size() - 4) : std::string()};
}

}  // namespace

bool results_exist(const std::string& data_file, int first_restart) {
  const sysio::FamilyFolder ff = sysio::list_family_folder(family_of(data_file));
  return !sysio::probe_family(ff, result_order(first_restart)).empty();
}

std::vector<std::string> delete_results(const std::string& data_file, int first_restart) {
  const sysio::FamilyFolder ff = sysio::list_family_folder(family_of(data_file));
  std::vector<std::string> left;
  for (const std::string& path : sysio::delete_family(ff, result_order(first_restart)))
    left.push_back(sysio::name_of(path));
  return left;
}

bool record_latest_file(const std::string& program_folder, const std::string& data_file) {
  const std::string record = sysio::join(program_folder, formats::input_data_file::latest_file_name);
  const formats::Outcome o = formats::input_data_file::write_latest_file(record, trimmed(data_file));
  if (o) return true;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, "The file could not be written:\r\n" + record, "Warning");
  return false;
}

int start_new_data_file(CaseWords& w) {
  w.result_loaded = 0;
  const std::string current = trimmed(w.data_file);
  const std::size_t slash = current.rfind('/');
  const std::string initial =
      (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + "Untitled.i3d";
  const std::optional<std::string> chosen = kit::choose_save_file(data_file_filter, new_title, initial);
  if (!chosen) return 0;
  const std::string path = trimmed(*chosen);
  if (!path_fits(path, new_title)) return 0;
  if (!has_data_file_extension(path)) {
    box(wrong_type_text, new_title);
    return 0;
  }
  if (results_exist(path, 1)) {
    if (!ask("Result files already exist for the selected file name\r\n\r\nDo you want the exising result files "
             "to be deleted?",
             new_title))
      return 0;
    if (!delete_agreed_results(path, 1, new_title)) return 0;
  }
  w.data_file = path;
  w.model_file = model_file_of(path);
  w.result_shown = 0;
  w.case_loaded = 1;
  prepare_panes(w.window_pair);
  set_title(w);
  set_items(case_items, true);
  kit::set_menu_enabled(6478, true);
  set_items(result_items, false);
  set_damage_item(false);
  for (int id : {6266, 6801, 40004, 40024, 40023, 6378, 6379, 6637}) kit::set_menu_enabled(id, false);
  w.view_mode = 0;
  return 1;
}

void open_data_file(CaseWords& w, const std::string& program_folder) {
  w.result_loaded = 0;
  w.case_open = 0;
  const std::optional<std::string> chosen =
      kit::choose_open_file(data_file_filter, open_title, trimmed(w.data_file), 1, kit::FolderRule::make_current);
  if (!chosen) return;
  const std::string path = trimmed(*chosen);
  if (!path_fits(path, open_box_title)) return;
  if (!has_data_file_extension(path)) {
    box(wrong_type_text, open_box_title);
    return;
  }
  w.data_file = path;
  w.model_file = model_file_of(path);
  prepare_panes(w.window_pair);
  set_title(w);
  set_items(case_items, true);
  set_items(simulation_items, true);
  set_items(batch_items, false);

  const std::string base = path.substr(0, path.size() - 4);
  int state = 2;
  if (sysio::exists(base + "_1.tfc") || sysio::exists(base + ".wst") || sysio::exists(base + "_fem0.r3d")) {
    kit::set_menu_enabled(40086, true);
    if (has_three_lines(base + ".wst"))
      state = 4;
    else
      state = sysio::exists(base + ".elc") ? 1 : 3;
  } else {
    set_items(result_items, false);
    set_damage_item(false);
    set_items(view_items, false);
  }
  w.result_shown = 0;
  w.case_loaded = 1;
  w.queued_action = state;
  w.curve_first_placement = 1;
  record_latest_file(program_folder, path);
  w.view_mode = 0;
  w.case_open = 1;
}

int save_data_file_as(CaseWords& w, bool& delete_results) {
  delete_results = false;
  const std::optional<std::string> chosen =
      kit::choose_save_file(data_file_filter, save_as_title, trimmed(w.data_file));
  if (!chosen) return 1;
  const std::string path = trimmed(*chosen);
  if (!path_fits(path, save_as_title)) return 1;
  if (!has_data_file_extension(path)) {
    box(wrong_type_text, save_as_title);
    return 1;
  }
  // Before any question or deletion: not the current files (X.I3D and X.i3d share X.dat), and a
  // folder the copies can be written to.
  const std::string model = model_file_of(path);
  if (same_file(path, trimmed(w.data_file)) || same_file(model, trimmed(w.model_file))) {
    box(coincide_text, save_as_title);
    return 1;
  }
  if (!sysio::is_writable(folder_or_current(path)) || (sysio::exists(path) && !sysio::is_writable(path))) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "There is no permission to write the file:\r\n" + path,
                     save_as_title);
    return 1;
  }
  if (sysio::exists(path)) {
    if (results_exist(path, 0)) {
      if (!ask("Data file with selected name already exists, and result files already exist\r\n\r\nDo you want to "
               "replace the data file and delete the exising result files?",
               save_as_title))
        return 1;
      delete_results = true;
    } else if (!ask("Data file with selected name already exists\r\n\r\nDo you want to replace it?", save_as_title)) {
      return 1;
    }
  }
  w.data_file = path;
  w.model_file = model;
  return 0;
}

void save_case_as(CaseWords& w, const std::string& program_folder) {
  const std::string old_data = trimmed(w.data_file), old_model = trimmed(w.model_file);
  auto restore = [&] {
    w.data_file = old_data;
    w.model_file = old_model;
  };
  bool delete_results = false;
  if (save_data_file_as(w, delete_results) != 0) return restore();
  if (same_file(old_data, w.data_file)) {
    box(coincide_text, save_as_title);
    return restore();
  }
  // Both copies go to temporary files beside their targets and replace them together, so that a
  // failure leaves the target case whole; its results go only once the copies stand.
  if (!copy_pair(old_data, w.data_file, old_model, w.model_file)) {
    box(os_error_text, save_as_title);
    return restore();
  }
  // The case is saved: results that could not be deleted are named, and the new case is current.
  if (delete_results) delete_agreed_results(w.data_file, 0, save_as_title);
  record_latest_file(program_folder, w.data_file);
  kit::select_target(kit::Target{});
  set_title(w);
  for (int id : {40086, 6268, 40003, 40030, 40069, 40068}) kit::set_menu_enabled(id, false);
  set_damage_item(false);
  for (int id : {6266, 6801, 40004, 40024, 40023, 6378, 6379, 6650}) kit::set_menu_enabled(id, false);
  view::clear_drawing_panes(w.window_pair);
  w.result_shown = 0;
  w.view_mode = 0;
  w.result_loaded = 0;
  w.restart_step = 0;
  w.selected_step = 0;
  kit::set_menu_text(40025, "Continue from selected step (0)...");
}

void enter_input_state(CaseWords& w) {
  w.model_file = model_file_of(w.data_file);
  w.result_loaded = 0;
  w.view_mode = 0;
  if (w.result_shown != -1) w.result_shown = 0;
  set_items(input_state_items, false);
  kit::select_target(kit::Target{});
  set_title(w);
  w.case_open = 1;
  set_items(batch_items, false);
  view::clear_drawing_panes(w.window_pair);
}

}  // namespace casefiles
