/*
 * Builds IoStatus values from errno codes and turns them into text. io_from_errno maps an errno to
 * an IoKind through kind_from_errno. The three failure_cause functions pick a sentence from the
 * kind, the detail string and sometimes the errno, falling back to the system's description.
 * message gives the compact form path: kind (detail): system text.
 */
#include "sysio/io_status.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sysio {

IoStatus io_ok() { return IoStatus{}; }

IoStatus io_error(IoKind kind, std::string path, int sys_errno, std::string detail) {
  IoStatus s;
  s.kind = kind;
  s.sys_errno = sys_errno;
  s.path = std::move(path);
  s.detail = std::move(detail);
  return s;
}

// Several errno values share a kind: EROFS and ETXTBSY both read as PermissionDenied, and anything
// unlisted becomes SystemError.
IoKind kind_from_errno(int e) {
  switch (e) {
    case 0:
      return IoKind::Ok;
    case ENOENT:
      return IoKind::NotFound;
    case EEXIST:
    case ENOTEMPTY:
      return IoKind::AlreadyExists;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
      return IoKind::PermissionDenied;
    case EISDIR:
      return IoKind::IsAFolder;
    case ENOTDIR:
      return IoKind::NotAFolder;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return IoKind::NoSpace;
    case ENAMETOOLONG:
      return IoKind::PathTooLong;
    default:
      return IoKind::SystemError;
  }
}

IoStatus io_from_errno(int e, std::string path, std::string detail) {
  IoKind k = kind_from_errno(e);
  // An errno of 0 still yields an error kind, so a status built here never reads as Ok.
  if (k == IoKind::Ok) k = IoKind::SystemError;
  return io_error(k, std::move(path), e, std::move(detail));
}

const char* kind_name(IoKind kind) {
  switch (kind) {
    case IoKind::Ok:
      return "ok";
    case IoKind::NotFound:
      return "not found";
    case IoKind::AlreadyExists:
      return "already exists";
    case IoKind::PermissionDenied:
      return "permission denied";
    case IoKind::IsAFolder:
      return "is a folder";
    case IoKind::NotAFolder:
      return "not a folder";
    case IoKind::NoSpace:
      return "no space left";
    case IoKind::PathTooLong:
      return "path too long";
    case IoKind::PathUnwritable:
      return "path cannot be stored";
    case IoKind::BadName:
      return "bad name";
    case IoKind::FieldOverflow:
      return "value does not fit its field";
    case IoKind::Refused:
      return "refused";
    case IoKind::SystemError:
      return "system error";
    case IoKind::NotAFile:
      return "not a regular file";
    case IoKind::TooLarge:
      return "file too large";
  }
  return "?";
}

namespace {

// A bare file name gives . so that messages never show an empty folder.
std::string folder_of(const std::string& path) {
  const std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

// The system's own words for an errno, else the kind's name.
std::string plain_cause(const IoStatus& st) {
  // strerrordesc_np is a GNU extension that returns null for unknown codes, hence the fallback to
  // the kind's name.
  if (st.sys_errno != 0)
    if (const char* d = strerrordesc_np(st.sys_errno)) return d;
  return kind_name(st.kind);
}

}  // namespace

std::string write_failure_cause(const IoStatus& st, const std::string& path) {
  switch (st.kind) {
    case IoKind::NotFound:
      return "The folder does not exist: " + folder_of(path);
    case IoKind::NotAFolder:
      return "The folder path runs through a file: " + folder_of(path);
    case IoKind::PermissionDenied:
      // PermissionDenied is told apart by the detail string set when the status was made; after
      // the read-only file case, an EROFS errno also blames the folder.
      if (st.detail == "read-only file") return "The file is read-only";
      // On a read-only file system the folder takes nothing, whatever the file's own bits say.
      if (st.detail == "temporary file" || st.detail == "new file" || st.sys_errno == EROFS)
        return "The folder takes no new files (permission denied): " + folder_of(path);
      if (st.detail == "refused file") return "The file cannot be written (permission denied)";
      return "Permission denied";
    case IoKind::NoSpace:
      // EFBIG means the file passed a size limit, not that the disk is full.
      return st.sys_errno == EFBIG ? "The file is larger than the disk allows" : "No space is left on the disk";
    case IoKind::IsAFolder:
      return "The name is that of a folder";
    case IoKind::PathTooLong:
      return "The name is too long";
    case IoKind::NotAFile:
      return "The name is not that of a regular file";
    case IoKind::Refused:
      return st.detail == "not a regular file" ? "The name is not that of a regular file" : "The write was refused";
    default:
      break;
  }
  return plain_cause(st);
}

// Same as write_failure_cause except for permission and a file sitting on the name, which
// make_folder marks with the detail "a file holds the name".
std::string folder_failure_cause(const IoStatus& st, const std::string& folder) {
  if (st.kind == IoKind::PermissionDenied)
    return "The folder takes no new files (permission denied): " + folder_of(folder);
  if (st.kind == IoKind::NotAFolder && st.detail == "a file holds the name") return "The name is that of a file";
  return write_failure_cause(st, folder);
}

// Unlike the write causes, each message here ends with the path itself.
std::string read_failure_cause(const IoStatus& st, const std::string& path) {
  switch (st.kind) {
    case IoKind::NotFound:
      return "The file does not exist: " + path;
    case IoKind::NotAFolder:
      return "The folder path runs through a file: " + folder_of(path);
    case IoKind::PermissionDenied:
      return "The file cannot be read (permission denied): " + path;
    case IoKind::IsAFolder:
      return "The name is that of a folder: " + path;
    case IoKind::NotAFile:
      return "The name is not that of a regular file: " + path;
    case IoKind::PathTooLong:
      return "The name is too long: " + path;
    case IoKind::TooLarge:
      // With the detail "limit", the text reads The file is too large (limit): followed by the
      // path.
      return "The file is too large" + (st.detail.empty() ? std::string() : " (" + st.detail + ")") + ": " + path;
    default:
      break;
  }
  return plain_cause(st) + ": " + path;
}

// Example: path a.txt, kind NotFound and errno ENOENT give a.txt: not found: followed by the
// system's text. A record number is added only for FieldOverflow.
std::string IoStatus::message() const {
  if (ok()) return "ok";
  std::string m = path.empty() ? std::string(kind_name(kind)) : path + ": " + kind_name(kind);
  if (kind == IoKind::FieldOverflow && record > 0) m += " (record " + std::to_string(record) + ")";
  if (!detail.empty()) m += " (" + detail + ")";
  if (sys_errno != 0) {
    const char* d = strerrordesc_np(sys_errno);
    m += std::string(": ") + (d ? d : "error " + std::to_string(sys_errno));
  }
  return m;
}

}  // namespace sysio
