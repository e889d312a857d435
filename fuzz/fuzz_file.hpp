#pragma once
// Fuzz inputs as files, for readers that take a path: a memory file named through /proc (a regular
// file to the reader, no disk traffic), or a file of a fixed name in a folder of this process.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace fuzz {

class MemoryFile {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes) {
    fd_ = ::memfd_create("fuzz_input", MFD_CLOEXEC);
    if (fd_ >= 0 && !bytes.empty() && ::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~MemoryFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  bool ok() const { return fd_ >= 0; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_ = -1;
};

// A folder of this process that stands for the program folder; the named file holds the input.
inline std::string program_folder_with(const std::string& name, std::span<const std::uint8_t> bytes) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("kalven_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  for (const char* other : {"libpath.lps", "latestfilepath.lfp", "Machine.dbs", "Material.dbs"}) {
    std::error_code ec;
    std::filesystem::remove(dir / other, ec);
  }
  std::ofstream(dir / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return dir.string();
}

}  // namespace fuzz
