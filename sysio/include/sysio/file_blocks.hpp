#pragma once
// Reading a large file a block at a time into the caller's reused buffer, with read_file's checks
// and statuses: the readers of very large text files never hold the whole file, whose fresh pages
// would cost more than the parsing itself.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "sysio/io_status.hpp"

namespace sysio {

class FileBlocks {
 public:
  FileBlocks() = default;
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;
  ~FileBlocks();

  // As read_file: NotFound, NotAFile, IsAFolder, TooLarge for more than `max_bytes` bytes.
  IoStatus open(const std::filesystem::path& p, std::int64_t max_bytes);
  // Appends up to `n` more bytes to `out` (fewer only at the end of the file; none after it). A
  // file that grows past `max_bytes` while it is read gives TooLarge, as read_file does.
  IoStatus append(std::string& out, std::size_t n);
  // The same into `dst`, which has room for `n` bytes; `got` is the count read (0 after an error
  // other than TooLarge). For readers that keep their own buffer and so skip the string's zero fill.
  IoStatus read_into(char* dst, std::size_t n, std::size_t& got);
  bool at_end() const { return at_end_; }
  // Back to the first byte, for a second pass.
  IoStatus rewind();
  std::int64_t size_at_open() const { return size_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  std::int64_t size_ = 0, max_ = 0, read_ = 0;
  bool at_end_ = false;
};

}  // namespace sysio
