#pragma once
// Reading with small blocks: the readers of large files take their block size from one setting, which
// these tests make small so that records, numbers and line ends of a small fixture fall on block borders;
// a padding before the part of the fixture that matters moves it over a border at every offset.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/read_block.hpp"

namespace block_borders {

// The readers' block size while it lives; their usual ones again after it.
struct SmallBlocks {
  explicit SmallBlocks(std::size_t bytes) { formats::set_read_block_for_tests(bytes); }
  ~SmallBlocks() { formats::set_read_block_for_tests(0); }
  SmallBlocks(const SmallBlocks&) = delete;
  SmallBlocks& operator=(const SmallBlocks&) = delete;
};

// The small block sizes read with: a byte or two (a byte-order mark or a CR LF cut), a few bytes,
// shorter and longer than the fixtures' lines, and a page.
inline constexpr std::size_t small_sizes[] = {1, 2, 3, 7, 64, 4096};

// Paddings that put every byte of a part of `length` bytes, which follows the padding, on each side of
// the first border of blocks of `block` bytes: every padding below the block size, or for a block longer
// than the part, those that bring the part over the border (and none).
inline std::vector<std::size_t> paddings(std::size_t block, std::size_t length) {
  const std::size_t from = block > length + 1 ? block - length - 1 : 0;
  std::vector<std::size_t> p;
  if (from > 0) p.push_back(0);
  for (std::size_t k = from; k < block; ++k) p.push_back(k);
  return p;
}

// A file of the test's own, rewritten for each case.
struct ScratchFile {
  std::filesystem::path path;
  explicit ScratchFile(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {}
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(path, ec);
  }
  // A new file each time: cutting an old one short can make the system write it out first.
  const std::filesystem::path& with(const std::string& bytes) const {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
};

// A file in memory, named through /proc: a regular file to the readers, rewritten many times over
// without disk traffic.
class MemoryFile {
 public:
  MemoryFile() = default;
  explicit MemoryFile(std::string_view bytes) { hold(bytes); }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
  // The file holds `bytes` and nothing more; false when it could not be written.
  bool hold(std::string_view bytes) const {
    return fd_ >= 0 && ::ftruncate(fd_, 0) == 0 &&
           ::pwrite(fd_, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size());
  }

 private:
  int fd_ = ::memfd_create("blocks", MFD_CLOEXEC);
};

}  // namespace block_borders
