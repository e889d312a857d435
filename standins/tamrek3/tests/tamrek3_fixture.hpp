#pragma once
// A program folder per test with the sample case in Work/, and the real program started in it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "family_check.hpp"
#include "sample_cases.hpp"
#include "sysio/test_programs.hpp"

namespace tamrek3_test {

namespace fs = std::filesystem;

struct Folder {
  fs::path dir;
  explicit Folder(const std::string& tag) {
    static int serial = 0;
    dir = fs::temp_directory_path() /
          ("kalven_tamrek3_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    fs::remove_all(dir);
    fs::create_directories(dir / "Work");
  }
  ~Folder() {
    std::error_code ec;
    if (!std::getenv("TAMREK3_TEST_VERBOSE")) fs::remove_all(dir, ec);
  }
  fs::path work(const std::string& name) const { return dir / "Work" / name; }
};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The stand-in as the program folder's calculation module, as the assembled program folder holds it:
// a start checks that the module can be executed before it deletes anything.
inline void install_module(const fs::path& program_folder) {
  fs::copy_file(TAMREK3_PROGRAM, program_folder / "tamrek3", fs::copy_options::overwrite_existing);
}

// Runs the program in `folder` with TAMREK3_TEST = `test`, under a file-size limit of `file_limit`
// bytes when it is not 0; returns its exit code, or 128 + signal.
inline int run_program(const fs::path& folder, const std::string& test = "", rlim_t file_limit = 0) {
  return test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string(), test, long(file_limit));
}

// The files of a folder whose names begin with `prefix`, in byte order.
inline std::vector<std::string> names_with(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.compare(0, prefix.size(), prefix) == 0) out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace tamrek3_test
