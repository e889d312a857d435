// libpath.lps: four records of 256 characters; a reader that takes what the file gives over defaults.
#include "formats/library_paths.hpp"

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats {

namespace {

// Four lines of at most 256 characters; anything far beyond that is not this file.
constexpr std::int64_t max_file_bytes = 64 << 10;

std::string trimmed_dir(const std::string& dir) { return std::string(sysio::trim(dir)); }

}  // namespace

// The path of libpath.lps in the program directory, whose leading and trailing blanks are trimmed
// before joining.
std::string library_path_file(const std::string& program_directory) {
  return sysio::join(trimmed_dir(program_directory), "libpath.lps");
}

std::string default_library_path(const std::string& program_directory, int line) {
  static constexpr const char* names[] = {"Libraries/Electrodes", "Libraries/Workpieces", "Material.dbs",
                                          "Machine.dbs"};
  if (line < 1 || line > 4) return {};
  return sysio::join(trimmed_dir(program_directory), names[line - 1]);
}

LibraryPaths default_library_paths(const std::string& program_directory) {
  LibraryPaths p;
  for (int k = 1; k <= 4; ++k) p.paths[k - 1] = default_library_path(program_directory, k);
  return p;
}

// Entries of `paths` are overwritten only by the lines the file holds, so the caller's values act
// as defaults. A damaged line stops the read, but the lines before it are already stored. The
// result is missing when the file is not a regular file or ListReader refuses it under
// max_file_bytes.
Outcome read_library_paths(const std::filesystem::path& file, LibraryPaths& paths) {
  // Only a regular file: opening a named pipe would wait for a writer for ever.
  if (!sysio::is_file(file)) return failed(Status::missing, file.string());
  sysio::ListReader in;
  if (!sysio::ListReader::open(file, in, max_file_bytes)) return failed(Status::missing, file.string());
  for (int k = 1; k <= 4; ++k) {
    // The first line that cannot be read ends the reading; the rest keep what they held.
    if (in.at_end()) break;
    const sysio::TextLine t = in.line(library_path_width);
    if (t.status != sysio::ReadStatus::Ok) return failed(Status::damaged, "line cannot be read", k);
    // An empty line keeps whatever the entry held before, so a blank record never replaces a
    // default.
    if (!t.text.empty()) paths.paths[k - 1] = t.text;
  }
  return {};
}

// Starts from an empty LibraryPaths and ignores the read's outcome. A missing file, a line past a
// damaged one, or an empty line therefore all give nullopt, never a default.
std::optional<std::string> library_path_line(const std::string& program_directory, int line) {
  if (line < 1 || line > 4) return std::nullopt;
  LibraryPaths p;
  read_library_paths(library_path_file(program_directory), p);
  if (p.paths[line - 1].empty()) return std::nullopt;
  return p.paths[line - 1];
}

std::string library_path(const std::string& program_directory, int line) {
  if (auto p = library_path_line(program_directory, line)) return *p;
  return default_library_path(program_directory, line);
}

// Defaults are put in first, so every line the file lacks, leaves empty or never reaches keeps its
// built-in path.
LibraryPaths read_library_paths(const std::string& program_directory) {
  LibraryPaths p = default_library_paths(program_directory);
  read_library_paths(library_path_file(program_directory), p);
  return p;
}

// Each of the four paths is checked against library_path_width in order. The first that does not
// fit is reported as too_large with that path.
Outcome check_library_paths(const LibraryPaths& paths) {
  for (const std::string& p : paths.paths)
    if (!sysio::check_field_path(p, library_path_width)) return failed(Status::too_large, p);
  return {};
}

// Each path is padded with blanks to library_path_width before the record end. For example, a
// 4-character path with a width of 256 gets 252 blanks. A longer path is appended whole.
std::string encode_library_paths(const LibraryPaths& paths) {
  std::string text;
  for (const std::string& p : paths.paths) {
    text += p;
    if (p.size() < std::size_t(library_path_width)) text.append(library_path_width - p.size(), ' ');
    text += sysio::kRecordEnd;
  }
  return text;
}

// The check runs before encoding, so nothing is written when a path does not fit. The encoded text
// then replaces the file atomically.
Outcome write_library_paths(const std::filesystem::path& file, const LibraryPaths& paths) {
  if (Outcome o = check_library_paths(paths); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(file, encode_library_paths(paths));
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats
