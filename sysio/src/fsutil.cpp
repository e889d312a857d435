/*
 * Wraps POSIX file calls into small file-system operations that report failures as IoStatus or
 * result enums instead of throwing. The plain checks use stat and so follow links, while
 * remove_file, rename_no_replace and remove_tree use lstat so that they act on a link itself.
 * Copies are written through AtomicFile and committed only when every read and write succeeded.
 * The program folder is captured from the current folder during static initialisation and kept in
 * one slot that set_program_folder can override. Name helpers work on raw bytes with ASCII-only
 * case folding.
 */
#include "sysio/fsutil.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"

namespace sysio {

namespace {

// Falls back to "/" when the current folder cannot be read, so the captured program folder is not
// empty.
fs::path start_folder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  return ec ? fs::path("/") : p;
}

// Captured on first use, and forced at load time (before main can change the current folder).
fs::path& program_folder_slot() {
  static fs::path p = start_folder();
  return p;
}
const bool g_program_folder_captured = (program_folder_slot(), true);

// ASCII only: bytes outside A-Z, including UTF-8 sequences, compare exactly.
inline char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lower(a[k]) != lower(b[k])) return false;
  return true;
}

// A lone "/" is kept, so the root does not become empty.
std::string strip_trailing_slashes(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

// stat follows links, so a dangling link counts as missing.
bool exists(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

bool is_file(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const fs::path& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An existing path needs a write bit in its mode as well as access(W_OK), so a file with no write
// bits counts as read-only even where access would allow it, as for root. A missing path is judged
// by whether its folder takes writes, an empty parent meaning the current folder.
bool is_writable(const fs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) == 0) return (st.st_mode & 0222) != 0 && ::access(p.c_str(), W_OK) == 0;
  fs::path parent = p.parent_path();
  return ::access(parent.empty() ? "." : parent.c_str(), W_OK) == 0;
}

// lstat keeps a link from being followed: a link to a folder is removed as a link, while a real
// folder is refused as IsAFolder.
IoStatus remove_file(const fs::path& p) {
  struct stat st;
  if (::lstat(p.c_str(), &st) != 0) return io_from_errno(errno, p.string());
  if (S_ISDIR(st.st_mode)) return io_error(IoKind::IsAFolder, p.string(), EISDIR);
  if (::unlink(p.c_str()) != 0) return io_from_errno(errno, p.string());
  return io_ok();
}

// Only ENOENT from stat or open maps to SourceMissing; other errors give Failed, with the errno
// stored in *sys_errno when a pointer is given.
CopyResult copy_file(const fs::path& from, const fs::path& to, int* sys_errno) {
  auto fail = [&](int e) {
    if (sys_errno) *sys_errno = e;
    return e == ENOENT ? CopyResult::SourceMissing : CopyResult::Failed;
  };
  if (sys_errno) *sys_errno = 0;
  struct stat src;
  if (::stat(from.c_str(), &src) != 0) return fail(errno);
  if (S_ISDIR(src.st_mode)) {
    fail(EISDIR);
    return CopyResult::Failed;
  }
  struct stat dst;
  // The same device and inode means both names reach one file, so nothing is written and SameFile
  // is returned.
  if (::stat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    return CopyResult::SameFile;
  int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(errno);
  AtomicFile out;
  IoStatus st = AtomicFile::create(to, out);
  if (!st.ok()) {
    ::close(fd);
    if (sys_errno) *sys_errno = st.sys_errno;
    return CopyResult::Failed;
  }
  // The new file takes the source's permission bits, including the set-id and sticky bits.
  out.set_new_file_mode(src.st_mode & 07777);
  // Reads use a 1 MiB buffer; a read interrupted by a signal is retried, and a read of 0 bytes
  // ends the copy.
  std::string buf(1 << 20, '\0');
  for (;;) {
    ssize_t n = ::read(fd, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      if (sys_errno) *sys_errno = e;
      return CopyResult::Failed;
    }
    if (n == 0) break;
    st = out.write(std::string_view(buf.data(), std::size_t(n)));
    if (!st.ok()) break;
  }
  ::close(fd);
  // Commit runs only when every write succeeded; otherwise the errno of the failed write or commit
  // is reported.
  if (st.ok()) st = out.commit();
  if (!st.ok()) {
    if (sys_errno) *sys_errno = st.sys_errno;
    return CopyResult::Failed;
  }
  return CopyResult::Ok;
}

// Moves from to to only when to does not exist. result maps errno to TargetExists, SourceMissing
// or Failed, and ENOENT counts as SourceMissing only when from is gone, since it can also mean the
// target's folder is missing.
RenameResult rename_no_replace(const fs::path& from, const fs::path& to, int* sys_errno) {
  if (sys_errno) *sys_errno = 0;
  auto result = [&](int e) {
    if (sys_errno) *sys_errno = e;
    if (e == EEXIST || e == ENOTEMPTY) return RenameResult::TargetExists;
    if (e == ENOENT && !sysio::exists(from)) return RenameResult::SourceMissing;
    return RenameResult::Failed;
  };
  struct stat st;
  // The lstat up front reports a missing source and tells a folder from other kinds for the
  // fallback below.
  if (::lstat(from.c_str(), &st) != 0) return result(errno);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return RenameResult::Ok;
  int e = errno;
  // EINVAL or ENOSYS means the flag itself is unsupported; every other error is final.
  if (e != EINVAL && e != ENOSYS) return result(e);
  // The file system refuses the flag: a hard link cannot replace either.
  if (!S_ISDIR(st.st_mode)) {
    // link fails with EEXIST when the target exists, which keeps the no-replace rule; if the
    // source then cannot be unlinked, the new link is removed so the file keeps a single name.
    if (::link(from.c_str(), to.c_str()) != 0) return result(errno);
    if (::unlink(from.c_str()) != 0) {
      int u = errno;
      ::unlink(to.c_str());
      return result(u);
    }
    return RenameResult::Ok;
  }
  struct stat ts;
  // Folders cannot be hard-linked, so the target is tested with lstat and then a plain rename is
  // used.
  if (::lstat(to.c_str(), &ts) == 0) return result(EEXIST);
  if (::rename(from.c_str(), to.c_str()) != 0) return result(errno);
  return RenameResult::Ok;
}

IoStatus make_folder(const fs::path& p) {
  // The process umask applies to the 0777 mode. When the name exists but is not a folder, the
  // detail "a file holds the name" lets folder_failure_cause report it as a file.
  if (::mkdir(p.c_str(), 0777) == 0) return io_ok();
  int e = errno;
  if (e == EEXIST && !is_folder(p)) return io_error(IoKind::NotAFolder, p.string(), ENOTDIR, "a file holds the name");
  return io_from_errno(e, p.string());
}

IoStatus make_folders(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  // Success is judged by the folder existing afterwards, so an existing folder is fine; a failure
  // without an error code is reported as ENOTDIR.
  if (is_folder(p)) return io_ok();
  return io_from_errno(ec ? ec.value() : ENOTDIR, p.string());
}

// Removes dir and everything under it only when it lies strictly inside must_be_inside and does
// not hold the program folder. With root /data, /data/tmp/x gives rel tmp/x and is removed, while
// /data gives . and /other gives ../other, and both are refused.
IoStatus remove_tree(const fs::path& dir, const fs::path& must_be_inside) {
  const std::string shown = dir.string();
  std::string d = strip_trailing_slashes(dir.lexically_normal().string());
  // Empty, root and dot names are refused before anything touches the disk.
  if (d.empty() || d == "/" || d == "." || d == "..")
    return io_error(IoKind::Refused, shown, 0, "not a removable folder");
  fs::path dp(d);
  std::string last = dp.filename().string();
  if (last.empty() || last == "." || last == "..") return io_error(IoKind::Refused, shown, 0, "not a removable folder");
  std::error_code ec;
  // The last component is not resolved: remove_all removes a link, not what it names.
  fs::path parent = fs::canonical(dp.has_parent_path() ? dp.parent_path() : fs::path("."), ec);
  if (ec) return io_from_errno(ec.value(), shown);
  fs::path real = parent / last;
  struct stat st;
  if (::lstat(real.c_str(), &st) != 0) return io_from_errno(errno, shown);
  fs::path root = fs::canonical(must_be_inside, ec);
  if (ec) return io_error(IoKind::Refused, shown, 0, "no enclosing folder");
  fs::path rel = real.lexically_relative(root);
  if (rel.empty() || rel == "." || *rel.begin() == "..")
    return io_error(IoKind::Refused, shown, 0, "outside its folder");
  fs::path prog = fs::weakly_canonical(program_folder(), ec);
  // A relative path from real to prog that does not start with .. means prog is real or lies below
  // it: real /data/tmp and prog /data/tmp/bin give bin, so the removal is refused. If the program
  // folder cannot be resolved, this check is skipped.
  if (!ec && (real == prog || prog.lexically_relative(real).native().rfind("..", 0) != 0))
    return io_error(IoKind::Refused, shown, 0, "holds the program folder");
  fs::remove_all(real, ec);
  if (ec) return io_from_errno(ec.value(), shown);
  return io_ok();
}

// Glob match with * for any run and ? for one byte, ASCII case-insensitive. On a mismatch it goes
// back to the last * and lets it swallow one more byte, so *.TXT matches a.b.txt. An empty pattern
// matches only an empty name, so list_folder then lists nothing.
bool match_pattern(std::string_view pat, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || (pat[p] != '*' && lower(pat[p]) == lower(name[n])))) {
      ++p;
      ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

std::vector<std::string> list_folder(const fs::path& dir, const ListOptions& opt, IoStatus* st) {
  std::vector<std::string> names;
  if (st) *st = io_ok();
  DIR* d = ::opendir(dir.c_str());
  if (!d) {
    if (st) *st = io_from_errno(errno, dir.string());
    return names;
  }
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    // Every name starting with a dot is left out, hidden ones as well as . and ..
    if (name.empty() || name[0] == '.') continue;
    if (!match_pattern(opt.pattern, name)) continue;
    struct stat s;
    if (::fstatat(::dirfd(d), e->d_name, &s, 0) != 0) continue;  // follows links; dangling ones are skipped
    // Any kind other than Folders lists regular files, and links count as what they name.
    bool want = opt.kind == ListOptions::Folders ? S_ISDIR(s.st_mode) : S_ISREG(s.st_mode);
    if (want) names.emplace_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());  // byte order
  // The dot entries come first, after sorting, and ignore the pattern.
  if (opt.dot_entries) names.insert(names.begin(), {".", ".."});
  return names;
}

// Holds every name except . and .., hidden ones included; an unreadable folder gives an empty set
// with no error.
NameSet::NameSet(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = ::readdir(d)) {
    const std::string_view name(e->d_name);
    if (name != "." && name != "..") names_.emplace(name);
  }
  ::closedir(d);
}

bool NameSet::contains(std::string_view name) const { return names_.find(name) != names_.end(); }

bool file_stamp(const fs::path& p, FileStamp& out) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return false;
  out.device = st.st_dev;
  out.inode = st.st_ino;
  out.size = st.st_size;
  // Nanoseconds since the epoch: 1 s and 5 ns give 1000000005.
  out.modified_ns = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  out.changed_ns = (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return true;
}

fs::path current_folder() {
  std::error_code ec;
  fs::path p = fs::current_path(ec);
  // Returns an empty path on failure, unlike start_folder, which falls back to /.
  return ec ? fs::path() : p;
}

IoStatus set_current_folder(const fs::path& p) {
  if (::chdir(p.c_str()) != 0) return io_from_errno(errno, p.string());
  return io_ok();
}

const fs::path& program_folder() { return program_folder_slot(); }
void set_program_folder(const fs::path& p) { program_folder_slot() = p; }

// An existing path is returned as it is. Otherwise the folder is scanned for a name that matches
// ignoring ASCII case, and among several matches the smallest by bytes wins, so the choice does
// not depend on readdir order: for DATA.txt, both Data.TXT and data.txt match and Data.TXT is
// chosen.
fs::path resolve_case_insensitive(const fs::path& p) {
  if (sysio::exists(p)) return p;
  fs::path folder = p.parent_path();
  std::string want = p.filename().string();
  if (want.empty()) return p;
  DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return p;
  std::string best;
  bool found = false;
  while (dirent* e = ::readdir(d)) {
    std::string_view name(e->d_name);
    if (same_ignoring_case(name, want) && (!found || name < best)) {
      best = std::string(name);
      found = true;
    }
  }
  ::closedir(d);
  if (!found) return p;
  return folder.empty() ? fs::path(best) : folder / best;
}

// Trailing slashes on folder are dropped, keeping a lone root: join("a//", "b") is a/b, join("/",
// "b") is /b and join("", "b") is b.
std::string join(std::string_view folder, std::string_view name) {
  std::string s(folder);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  if (s.empty()) return std::string(name);
  if (s != "/") s += '/';
  s += name;
  return s;
}

// "a/b" gives a and "b" gives an empty string; "/x" also gives an empty string, since the slash is
// at position 0.
std::string folder_of(std::string_view path) {
  std::size_t k = path.rfind('/');
  return k == std::string_view::npos ? std::string() : std::string(path.substr(0, k));
}

std::string name_of(std::string_view path) {
  std::size_t k = path.rfind('/');
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

IoStatus check_plain_name(std::string_view name) {
  const std::string shown(name);
  // Accepts a single path component only: no slash, no control byte or DEL, no leading or trailing
  // blank, and not . or ..
  if (name.empty() || name == "." || name == "..") return io_error(IoKind::BadName, shown);
  if (name.front() == ' ' || name.back() == ' ')
    return io_error(IoKind::BadName, shown, 0, "leading or trailing blank");
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || u < 0x20 || u == 0x7F) return io_error(IoKind::BadName, shown, 0, "forbidden character");
  }
  return io_ok();
}

IoStatus check_field_path(std::string_view path, std::size_t width) {
  const std::string shown(path);
  // width is counted in bytes, not characters.
  if (path.size() > width)
    return io_error(IoKind::PathTooLong, shown, 0, "longer than " + std::to_string(width) + " bytes");
  for (char c : path) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return io_error(IoKind::PathUnwritable, shown, 0, "control character");
  }
  if (!path.empty() && path.back() == ' ') return io_error(IoKind::PathUnwritable, shown, 0, "trailing blank");
  return io_ok();
}

// Trailing blanks are trimmed and backslashes become slashes, so "C:\data\f.txt  " becomes
// C:/data/f.txt with *drive_letter set; the drive letter is kept in the result.
std::string from_foreign_path(std::string_view text, bool* drive_letter) {
  std::string s(trim_right(text));
  std::replace(s.begin(), s.end(), '\\', '/');
  if (drive_letter) {
    *drive_letter = s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
  }
  return s;
}

}  // namespace sysio
