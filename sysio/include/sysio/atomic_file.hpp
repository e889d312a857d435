#pragma once
// Safe writing. Replace mode (default): the bytes go to a temporary file ".<name>.<pid>.<n>.tmp" in
// the target's folder, and commit() flushes, fsyncs and renames it over the target; any failure
// leaves the old file untouched and removes the temporary file. An existing target's permission bits
// are kept; a symbolic link is resolved and the file it names is replaced (the link stays); a target
// without any write bit, or that access(W_OK) refuses, is refused with PermissionDenied.
// InPlace mode, for exchange files that another program reads (control files, solver input): the
// bytes are held in memory and written into the target at commit() with every write, fsync and the
// close checked. Nothing touches the target before commit().
// In both modes a target that is not a regular file (a pipe, a device) is refused at once (Refused,
// "not a regular file"); the in-place open never waits for a pipe's reader.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "sysio/io_status.hpp"

namespace sysio {

enum class WriteMode { Replace, InPlace };

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(AtomicFile&& o) noexcept;
  AtomicFile& operator=(AtomicFile&& o) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // not committed: close and unlink the temporary file

  static IoStatus create(const std::filesystem::path& target, AtomicFile& out, WriteMode mode = WriteMode::Replace);
  IoStatus write(std::span<const std::byte> bytes);  // buffered (1 MiB); errors are sticky
  IoStatus write(std::string_view text);
  IoStatus commit();  // flush, fsync, rename, fsync the folder
  // Writes the chunks `next` gives and commits, as write() of each then commit() would; an empty
  // chunk ends them (a chunk must stay valid until the next call). In place, the chunks go to the
  // target as they come instead of being held until the commit, so a large exchange file is never
  // held twice: the caller checks everything that could refuse it before.
  IoStatus commit_chunks(const std::function<std::string_view()>& next);
  // Replace mode: writes `bytes` at `offset` of the temporary file, straight from the caller's memory
  // (not through the buffer), for a file whose every part's place is known in advance; several
  // threads may call it at once on disjoint ranges. The range's write-out to the disk is started at
  // once, so that the fsync of commit() finds most of the file already on its way. A file is written
  // either in order (write) or at offsets, not both. Errors are sticky; commit() then fails the
  // same way and removes the temporary file.
  IoStatus write_at(std::uint64_t offset, std::string_view bytes);
  // Replace mode: makes the bytes written so far durable in the temporary file (fdatasync) without
  // closing or renaming it, for a long write whose first part is done while the rest is still being
  // made: the fsync of commit() then has only the rest to wait for. May run beside write_at() on
  // other threads. Errors are sticky.
  IoStatus sync_written();
  // Replace mode: flush, fsync and close the temporary file without renaming it, so that several
  // files can be made durable first and then renamed one after the other by commit(). Errors are
  // sticky; commit() after a failed sync() fails the same way and removes the temporary file.
  IoStatus sync();
  void discard();  // drop everything, keep the old file
  // Permission bits for a target that does not exist yet (an existing target keeps its own).
  void set_new_file_mode(unsigned bits);
  bool is_open() const { return open_; }
  const std::filesystem::path& target() const { return target_; }  // resolved target

 private:
  IoStatus flush();
  IoStatus write_in_place(const std::function<std::string_view()>* next);
  void close_and_unlink();
  std::filesystem::path target_;
  std::filesystem::path temp_;
  WriteMode mode_ = WriteMode::Replace;
  bool open_ = false;
  int fd_ = -1;
  unsigned mode_bits_ = 0666;
  bool keep_mode_ = false;
  bool new_mode_ = false;
  bool synced_ = false;
  bool in_order_ = false;    // written through write()
  bool at_offsets_ = false;  // written through write_at()
  std::string buffer_;
  std::int64_t written_ = 0;
  IoStatus error_;
};

IoStatus write_file_atomically(const std::filesystem::path& target, std::span<const std::byte> bytes,
                               WriteMode mode = WriteMode::Replace);
IoStatus write_file_atomically(const std::filesystem::path& target, std::string_view text,
                               WriteMode mode = WriteMode::Replace);

// Why a write of `target` in `mode` would be refused before its first byte, found without creating or
// changing anything: the words write_failure_cause gives for what the write itself (create() or the
// in-place open) would return; empty when nothing refuses it. A full disk shows only when writing.
std::string write_refusal_cause(const std::filesystem::path& target, WriteMode mode = WriteMode::Replace);

// Whole-file read (never creates anything). NotFound for a missing file, NotAFile for anything but a
// regular file (a pipe, a device), TooLarge for a file of more than `max_bytes` bytes: each reader
// gives the most its format can sensibly hold, so a hostile file cannot take all memory. On failure
// `out` is empty.
IoStatus read_file(const std::filesystem::path& p, std::string& out, std::int64_t max_bytes);
// The head of a file whatever its length: read_file_head (file_head.hpp).

// Test-only fault injection: the next writes fail once `fail_after_bytes` bytes have reached the
// file (-1: never), or the final rename/replace fails. Applies to every AtomicFile until reset.
namespace test_hooks {
struct WriteFaults {
  std::int64_t fail_after_bytes = -1;
  bool fail_commit = false;
  int sys_errno = 28;  // ENOSPC
};
void set_write_faults(const WriteFaults& f);
void reset_write_faults();
}  // namespace test_hooks

}  // namespace sysio
