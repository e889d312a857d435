// libpath.lps and the "Library path setting..." dialog.
#include "shell/library_paths.hpp"

#include <string_view>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "shell/state.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace shell {

namespace {

constexpr int dialog_id = 1679;
constexpr int dialog_x = 15, dialog_y = 70;
constexpr std::array<int, 4> path_fields{6923, 6924, 6925, 6926};

// One row of the dialog per path: `folder` picks a directory, otherwise a .dbs file, and the
// choice is kept only when it ends with `ending` or `second_ending`; `refusal` is the message
// shown if not.
struct BrowseRow {
  const char* title;
  bool folder;
  const char* ending;
  const char* second_ending;  // nullptr: none
  const char* refusal;
};
constexpr std::array<BrowseRow, 4> rows{{
    {"Select electrode library", true, "/Electrodes", nullptr, "Invalid library path"},
    {"Select workpiece library", true, "/Workpieces", nullptr, "Invalid library path"},
    {"Select material database", false, "/Material.dbs", "/Material_txt.dbs", "Invalid database path"},
    {"Select machine database", false, "/Machine.dbs", nullptr, "Invalid database path"},
}};

// Case-sensitive, and false when `s` is shorter than `end`.
bool ends_with(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

void show_paths(const std::array<std::string, 4>& paths) {
  const kit::DialogRef d{dialog_id};
  for (int k = 0; k < 4; ++k) {
    d.put_string(path_fields[k], paths[k]);
    // The fields only show the paths: typed text would never be read back.
    d.set_field_state(path_fields[k], kit::fs_read_only);
  }
}

// `row` counts from 1, so row 3 uses `rows[2]` and field 6925. A cancelled picker changes nothing,
// and a refused choice leaves both the array and the field as they were.
void browse(std::array<std::string, 4>& paths, int row) {
  const BrowseRow& r = rows[row - 1];
  const std::string start = paths[row - 1];
  std::optional<std::string> chosen =
      r.folder ? kit::choose_folder(r.title, start)
               : kit::choose_open_file("Database files|*.dbs|", r.title, start, 1, kit::FolderRule::keep);
  if (!chosen) return;
  const std::string selection(sysio::trim_right(*chosen));
  if (library_path_accepted(row, selection)) {
    paths[row - 1] = selection;
    kit::DialogRef{dialog_id}.put_string(path_fields[row - 1], selection);
  } else {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, r.refusal, r.title);
  }
}

}  // namespace

// Trailing blanks are trimmed before the test, so "lib/Electrodes  " passes for row 1 while
// "lib/Electrodes/" and "lib/electrodes" fail; any row outside 1 to 4 is refused.
bool library_path_accepted(int row, const std::string& selection) {
  if (row < 1 || row > 4) return false;
  const BrowseRow& r = rows[row - 1];
  const std::string_view s = sysio::trim_right(selection);
  return ends_with(s, r.ending) || (r.second_ending && ends_with(s, r.second_ending));
}

// Code 1 loads the file and shows the dialog, 2 hides it without saving, and 3 writes the file and
// hides the dialog only if the write works. Codes 4 to 7 browse rows 1 to 4, and 8 puts back the
// defaults, which are written only by a later 3. Any other code does nothing.
void run_library_path_dialog(AppState& app, int code) {
  const std::string& dir = app.program.program_directory;
  auto& paths = app.settings.library_path_dialog.paths;
  kit::select_dialog(dialog_id);
  const kit::DialogRef d{dialog_id};
  switch (code) {
    case 1:
      paths = formats::read_library_paths(dir).paths;
      show_paths(paths);
      d.show(dialog_x, dialog_y);
      break;
    case 2:
      d.hide();
      break;
    case 3: {
      const formats::Outcome st = formats::write_library_paths(library_path_file(dir), {paths});
      if (!st) {
        // The dialog stays open so that nothing chosen is lost.
        std::string text = "The library path file could not be written:\r\n" + library_path_file(dir);
        // A path too long for the file gets its own message, which quotes the outcome's detail
        // instead of the file name.
        if (st.status == formats::Status::too_large)
          text =
              "The path cannot be stored in the library path file (at most 256 characters, no "
              "trailing blanks):\r\n" +
              st.detail;
        kit::message_box(kit::bb_ok, kit::bi_exclamation, text, "Library path setting...");
        break;
      }
      d.hide();
      break;
    }
    case 4:
    case 5:
    case 6:
    case 7:
      browse(paths, code - 3);
      break;
    case 8:
      for (int k = 1; k <= 4; ++k) paths[k - 1] = default_library_path(dir, k);
      show_paths(paths);
      break;
    default:
      break;
  }
}

}  // namespace shell
