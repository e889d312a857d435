#pragma once
// The four locations kept in libpath.lps in the program folder (electrode library folder, workpiece
// library folder, material database file, machine database file), the readers of its lines and the
// "Library path setting..." dialog 1679.

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "sysio/io_status.hpp"

namespace shell {

struct AppState;

constexpr int library_path_width = 256;

// The file itself: program folder + "/libpath.lps".
std::string library_path_file(const std::string& program_directory);

// Default of line n (1 to 4): the program folder followed by "/Libraries/Electrodes",
// "/Libraries/Workpieces", "/Material.dbs" or "/Machine.dbs".
std::string default_library_path(const std::string& program_directory, int line);

// Line n of libpath.lps taken whole (a trailing CR and trailing blanks removed, cut at 256 characters);
// nullopt when the file is missing or unreadable, shorter than n lines, or the line is empty.
std::optional<std::string> library_path_line(const std::string& program_directory, int line);

// Line n, or its default when the file does not give it.
std::string library_path(const std::string& program_directory, int line);

// All four: defaults, then the lines the file holds, in order.
std::array<std::string, 4> read_library_paths(const std::string& program_directory);

// Four records of exactly 256 characters (blank-padded), replaced atomically. A path longer than 256
// bytes, or one a fixed field cannot carry, is refused and nothing is written.
sysio::IoStatus write_library_paths(const std::string& program_directory, const std::array<std::string, 4>& paths);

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
