#pragma once
// libpath.lps in the program folder: four lines naming the electrode library folder, the workpiece
// library folder, the material database file and the machine database file, each written as a
// record of exactly 256 characters (blank-padded).

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "formats/outcome.hpp"

namespace formats {

constexpr int library_path_width = 256;

// Lines 1 to 4 as paths[0] to paths[3].
struct LibraryPaths {
  std::array<std::string, 4> paths;
};

// The file itself: program folder + "/libpath.lps".
std::string library_path_file(const std::string& program_directory);

// Default of line n (1 to 4): the program folder followed by "/Libraries/Electrodes",
// "/Libraries/Workpieces", "/Material.dbs" or "/Machine.dbs".
std::string default_library_path(const std::string& program_directory, int line);
LibraryPaths default_library_paths(const std::string& program_directory);

// Reads the lines over `paths`, each taken whole (a trailing CR and trailing blanks removed, cut at
// 256 characters). An empty line keeps what `paths` held; the first line that cannot be read, or the
// end of the file, ends the reading and the later entries keep theirs. missing: no regular file.
Outcome read_library_paths(const std::filesystem::path& file, LibraryPaths& paths);

// Line n of the program folder's libpath.lps; nullopt when the file is missing or unreadable,
// shorter than n lines, or the line is empty.
std::optional<std::string> library_path_line(const std::string& program_directory, int line);
// Line n, or its default when the file does not give it.
std::string library_path(const std::string& program_directory, int line);
// All four: defaults, then the lines the file holds, in order.
LibraryPaths read_library_paths(const std::string& program_directory);

// Whether every path fits its record: too_large (detail: the path) for one longer than 256 bytes or
// one a fixed field cannot carry (a control character, a trailing blank).
Outcome check_library_paths(const LibraryPaths& paths);
// The four records, each path blank-padded to 256 characters and ended by CR LF. Paths that do not
// pass check_library_paths are not encodable.
std::string encode_library_paths(const LibraryPaths& paths);
// Checks, then replaces the file atomically: too_large or write_failed leave the old file as it was.
Outcome write_library_paths(const std::filesystem::path& file, const LibraryPaths& paths);

}  // namespace formats
