#pragma once
// Outcomes of file and process operations: values, never exceptions. Callers turn them into their
// own messages; message() gives a plain English line for logs and tests.
#include <cstdint>
#include <string>

namespace sysio {

enum class IoKind {
  Ok,
  NotFound,          // file or folder missing (ENOENT)
  AlreadyExists,     // make_folder on an existing folder, exclusive create
  PermissionDenied,  // no write permission, read-only target
  IsAFolder,         // a file operation named a folder
  NotAFolder,        // a path component is not a folder
  NoSpace,           // ENOSPC, EDQUOT, EFBIG
  PathTooLong,       // a path does not fit the field that stores it
  PathUnwritable,    // a path that a fixed field cannot carry (control character, trailing blank)
  BadName,           // a name typed by a user that cannot name a file
  FieldOverflow,     // a formatted field did not fit: the file was not written
  Refused,           // a guard refused the operation (remove_tree outside its root, ...)
  SystemError,       // any other errno
  NotAFile,          // a reader named a pipe, device or socket: only regular files are read
  TooLarge,          // a file larger than its reader accepts
};

struct IoStatus {
  IoKind kind = IoKind::Ok;
  int sys_errno = 0;        // errno of the failing call, 0 when not from the system
  std::string path;         // the file concerned
  std::int64_t record = 0;  // FieldOverflow: 1-based record number in the file
  std::string detail;       // FieldOverflow: the descriptor; otherwise a short reason

  bool ok() const { return kind == IoKind::Ok; }
  explicit operator bool() const { return ok(); }
  std::string message() const;
};

IoStatus io_ok();
IoStatus io_error(IoKind kind, std::string path, int sys_errno = 0, std::string detail = {});
// errno to kind: ENOENT NotFound, EACCES/EPERM/EROFS PermissionDenied, ENOSPC/EDQUOT/EFBIG NoSpace, ...
IoKind kind_from_errno(int e);
IoStatus io_from_errno(int e, std::string path, std::string detail = {});
const char* kind_name(IoKind kind);

// The user's words for why a file could not be written or read: one short line for a message box,
// below a text that names the file. A write cause names the folder where the folder is the cause
// ("The folder does not exist: /a/b", "The file is read-only", "No space is left on the disk").
std::string write_failure_cause(const IoStatus& st, const std::string& path);
// The same words for a folder that could not be made (make_folder's status): the folder it was to go
// into when that one is missing or takes no new files, "The name is that of a file" when a file holds
// its name.
std::string folder_failure_cause(const IoStatus& st, const std::string& folder);
// A read cause names the file itself, since the texts above it often do not
// ("The file does not exist: /a/b.dat", "The file cannot be read (permission denied): /a/b.dat").
std::string read_failure_cause(const IoStatus& st, const std::string& path);

}  // namespace sysio
