#pragma once
// A folder for one tool-contact run: the new workpiece and tool restarts (".rs2") of a case at step
// 5 as the field transfer leaves them, and the wizard's control file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "contact_model.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "sarnix3/ensure_tool_contact.hpp"
#include "sysio/atomic_file.hpp"

namespace sarnix3_test {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

class ContactFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("sarnix3_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write_inputs(const bench_gen::RestartPair& p) {
    rf::Workpiece w = p.workpiece;
    ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter));
    ASSERT_TRUE(rf::write_tools(dir / "case_tool_5.rs2", p.tools));
  }
  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(sysio::write_file_atomically(dir / name, std::string_view(bytes)).ok());
  }
  std::string read(const std::string& name) {
    std::string s;
    if (!sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) return "(none)";
    return s;
  }
  rc::Control control;
  void prepare(double tolerance = 0.01, int slot = 0, const std::string& target = "case_fem_5.rst") {
    control = rc::Control{};
    control.target_path = target;
    control.reprojection_tolerance = tolerance;
    control.status_contact = slot;
    control.selected_object = 2;
  }
  int run(sarnix3::ProjectRoutine project = sarnix3::project_nodes_to_tools) {
    EXPECT_TRUE(rc::write(dir / rc::file_name, control));
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    return remesh_steps::run_step_frame(
               remesh_steps::Program::sarnix3,
               [&](remesh_steps::StepRun& r) { return sarnix3::ensure_tool_contact_with(r, project); }, o)
        .status;
  }
  rc::Control written_control() {
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  fs::path dir;
};

}  // namespace sarnix3_test
