#pragma once
// A folder of its own for each test of a step program run in process: files put in and read back, the
// wizard's control file written before the run and read after it, the frame's status returned.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/remesh_control.hpp"
#include "remesh_steps/frame.hpp"
#include "sysio/atomic_file.hpp"

namespace step_test {

template <remesh_steps::Program program>
class StepFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          (std::string(remesh_steps::program_name(program)) + "_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(sysio::write_file_atomically(dir / name, std::string_view(bytes)).ok());
  }
  std::string read(const std::string& name) {
    std::string s;
    if (!sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) return "(none)";
    return s;
  }
  bool exists(const std::string& name) { return std::filesystem::exists(dir / name); }

  // The control file written, then `work` run in the step frame in this folder.
  int run_step(const remesh_steps::StepWork& work) {
    EXPECT_TRUE(formats::remesh_control::write(dir / formats::remesh_control::file_name, control));
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    return remesh_steps::run_step_frame(program, work, o).status;
  }
  formats::remesh_control::Control written_control() {
    formats::remesh_control::Control c = formats::remesh_control::start_values();
    EXPECT_TRUE(formats::remesh_control::read(dir / formats::remesh_control::file_name, c));
    return c;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }

  formats::remesh_control::Control control;
  std::filesystem::path dir;
};

}  // namespace step_test
