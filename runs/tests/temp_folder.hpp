#pragma once
// A fresh folder per test, removed afterwards; small file helpers.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace runs_test {

namespace fs = std::filesystem;

struct TempFolder {
  fs::path dir;
  explicit TempFolder(const std::string& tag) {
    static int serial = 0;
    dir = fs::temp_directory_path() /
          ("kalven_runs_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void touch(const std::string& name, const std::string& bytes = "x") const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// An executable "tamrek3" in the program folder, for starts whose launcher only records: a start
// checks that the module can be executed before it deletes anything.
inline void put_module(const fs::path& program_folder) {
  spit((program_folder / "tamrek3").string(), "#!/bin/sh\nexit 0\n");
  fs::permissions(program_folder / "tamrek3", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

}  // namespace runs_test
