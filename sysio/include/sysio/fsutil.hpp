#pragma once
// Files and folders. Paths use '/'; the folder part of a path runs up to its last '/'.
// Call these qualified (sysio::exists, sysio::copy_file): with std::filesystem::path arguments an
// unqualified call also finds the std::filesystem functions of the same name.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_set>
#include <vector>

#include "sysio/io_status.hpp"

namespace sysio {

namespace fs = std::filesystem;

bool exists(const fs::path& p);  // these three follow links
bool is_file(const fs::path& p);
bool is_folder(const fs::path& p);
// Write permission of a file, or of its folder when the file does not exist.
bool is_writable(const fs::path& p);

IoStatus remove_file(const fs::path& p);  // NotFound is a distinct kind; folders are refused

enum class CopyResult { Ok, SameFile, SourceMissing, Failed };
// "Same file" by identity (device and inode), not by spelling. The copy goes through AtomicFile: an
// existing target is replaced whole or not at all; a new target gets the source's permission bits.
CopyResult copy_file(const fs::path& from, const fs::path& to, int* sys_errno = nullptr);

enum class RenameResult { Ok, TargetExists, SourceMissing, Failed };
RenameResult rename_no_replace(const fs::path& from, const fs::path& to, int* sys_errno = nullptr);

// One level; AlreadyExists is distinct, a file holding the name is NotAFolder (detail "a file holds the name").
IoStatus make_folder(const fs::path& p);
IoStatus make_folders(const fs::path& p);  // every missing level; an existing folder is Ok
// remove_all (links are not followed) of a folder strictly inside `must_be_inside`; refuses an empty
// path, "/", and the program folder.
IoStatus remove_tree(const fs::path& dir, const fs::path& must_be_inside);

struct ListOptions {
  enum Kind { Files, Folders } kind = Files;
  std::string pattern = "*";  // '*' and '?', ASCII case-insensitive ("*.mob" lists "A16.MOB")
  bool dot_entries = false;   // start the list with "." and ".."
};
// Names in byte order; names starting with '.' skipped. A missing folder gives an empty list and
// the status NotFound.
std::vector<std::string> list_folder(const fs::path& dir, const ListOptions& opt, IoStatus* st = nullptr);
bool match_pattern(std::string_view pattern, std::string_view name);  // '*', '?', ASCII case-insensitive

class NameSet {  // one listing of a folder (every entry but "." and ".."), then exact look-ups
 public:
  NameSet() = default;  // an empty listing
  explicit NameSet(const fs::path& dir);
  bool contains(std::string_view name) const;
  std::size_t size() const { return names_.size(); }
  template <class Visit>
  void for_each(Visit visit) const {  // every name, in no particular order
    for (const std::string& n : names_) visit(std::string_view(n));
  }

 private:
  // Look-ups by string_view without building a string each time.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> names_;
};

// Who a file is and when it last changed (device, inode, size, modification and status-change times
// in nanoseconds): equal stamps of the same path mean the bytes were not rewritten in between, since
// any write moves the status-change time and a replacement changes the inode.
struct FileStamp {
  unsigned long long device = 0, inode = 0;
  long long size = -1, modified_ns = 0, changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
// False (and `out` unchanged) when the path cannot be looked at; links are followed.
bool file_stamp(const fs::path& p, FileStamp& out);

fs::path current_folder();
IoStatus set_current_folder(const fs::path& p);
// The current folder captured once at start-up (the program's installation folder).
const fs::path& program_folder();
void set_program_folder(const fs::path& p);  // start-up code and tests

// For readers of files that may come from a case-insensitive platform: the path when it exists,
// else the entry of its folder whose name matches the last component ignoring ASCII case (first in
// byte order), else the path unchanged. Writers never use it.
fs::path resolve_case_insensitive(const fs::path& p);

// folder without a trailing '/', then '/', then name.
std::string join(std::string_view folder, std::string_view name);
// The folder part of a path: up to, not including, its last '/' ("" when there is none).
std::string folder_of(std::string_view path);
// The name part: after its last '/'.
std::string name_of(std::string_view path);
// Names typed by users: refuses empty names, ".", "..", '/', NUL and control characters, leading or
// trailing blanks (BadName).
IoStatus check_plain_name(std::string_view name);
// A path that a field of `width` bytes stores: refuses one longer than width (PathTooLong), holding
// a control character or ending in a blank (PathUnwritable). Nothing is ever cut.
IoStatus check_field_path(std::string_view path, std::size_t width = 256);
// Paths read from files that may come from another platform: trailing blanks removed, '\' turned into
// '/'; a drive-letter path ("C:...") is reported so the caller treats it as missing.
std::string from_foreign_path(std::string_view text, bool* drive_letter = nullptr);

}  // namespace sysio
