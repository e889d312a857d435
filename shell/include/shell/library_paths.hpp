#pragma once
// The "Library path setting..." dialog 1679 over the four locations kept in libpath.lps (electrode
// library folder, workpiece library folder, material database file, machine database file). The file
// is read and written by formats/library_paths.hpp.

#include <array>
#include <string>

#include "formats/library_paths.hpp"

namespace shell {

struct AppState;

using formats::default_library_path;
using formats::library_path;
using formats::library_path_file;
using formats::library_path_line;
using formats::library_path_width;

// The dialog's four paths, which nothing else reads (AppState::settings).
struct LibraryPathDialogState {
  std::array<std::string, 4> paths;
};

// Dialog 1679: 1 open, 2 cancel, 3 save, 4 to 7 browse rows 1 to 4, 8 restore defaults.
void run_library_path_dialog(AppState& app, int code);

// Whether a browse result suits row n (1 to 4): it must end with "/Electrodes", "/Workpieces",
// "/Material.dbs" or "/Material_txt.dbs", "/Machine.dbs" (case-sensitive, trailing blanks ignored).
bool library_path_accepted(int row, const std::string& selection);

}  // namespace shell
