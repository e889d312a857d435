#pragma once
// A case's folder for the process-curve tests: a fresh folder under the system's temporary folder,
// removed with everything in it, where a case "weld" gets its process files.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace curves_test {

struct CaseFolder {
  std::filesystem::path dir;
  CaseFolder() {
    static int n = 0;
    dir = std::filesystem::temp_directory_path() /
          ("curves_case_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  ~CaseFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string data_file() const { return (dir / "weld.i3d").string(); }
  std::string file(const std::string& suffix) const { return (dir / ("weld" + suffix)).string(); }
  void put(const std::string& suffix, const std::string& bytes) const {
    std::ofstream(file(suffix), std::ios::binary) << bytes;
  }
};

}  // namespace curves_test
