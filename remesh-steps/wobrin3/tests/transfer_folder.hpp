#pragma once
// A folder for one transfer: the restart pair of a case at step 5 (the calculation module's names),
// the new mesh beside it and the wizard's control file; runs the step in process with chosen routines
// and thread count, and reads back what it left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "remesh_pair.hpp"
#include "sysio/atomic_file.hpp"
#include "wobrin3/transfer_field_variables.hpp"

namespace wobrin3_test {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;

struct Outputs {
  int status = -1;
  std::string neutral, workpiece, tools;
  bool operator==(const Outputs&) const = default;
};

class TransferFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("wobrin3_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write_inputs(const bench_gen::RemeshPair& p, const std::string& restart = "case_fem_5.rst",
                    const std::string& tools = "case_tool_5.rst", const std::string& mesh = "case_fem_5.gen") {
    rf::Workpiece w = p.old.workpiece;
    ASSERT_TRUE(rf::write_workpiece(dir / restart, w, rf::Profile::rewriter));
    ASSERT_TRUE(rf::write_tools(dir / tools, p.old.tools));
    ASSERT_TRUE(gm::write(dir / mesh, p.mesh, gm::Layout::step_programs));
    object_count = p.object_count;
  }
  void write_control(int method, const std::string& restart = "case_fem_5.rst", int slot = 0, int reserved_2 = 0) {
    rc::Control c;
    c.target_path = restart;
    c.transfer_method = method;
    c.status_transfer = slot;
    c.reserved_2 = reserved_2;
    c.object_count = object_count;
    c.object_list_1 = object_list;
    c.selected_object = 2;
    ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  }
  std::string read(const std::string& name) {
    std::string s;
    if (!sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) return "(none)";
    return s;
  }
  void remove_outputs() {
    for (const char* n : {"fem99999.neu", "case_fem_5.rs2", "case_tool_5.rs2"}) fs::remove(dir / n);
  }
  // Runs the step in process: the control file is written fresh, old outputs removed.
  Outputs run(int method, const wobrin3::TransferKernels& kernels, int threads) {
    remove_outputs();
    write_control(method);
    remesh_steps::FrameOptions o;
    o.folder = dir;
    o.program_folder = dir;
    remesh_steps::FrameResult r = remesh_steps::run_step_frame(
        remesh_steps::Program::wobrin3,
        [&](remesh_steps::StepRun& run) {
          run.threads = threads;
          return wobrin3::transfer_field_variables_with(run, kernels);
        },
        o);
    Outputs out;
    out.status = r.status;
    out.neutral = read("fem99999.neu");
    out.workpiece = read("case_fem_5.rs2");
    out.tools = read("case_tool_5.rs2");
    return out;
  }

  fs::path dir;
  int object_count = 4;
  std::string object_list = "1-2-3-4";
};

}  // namespace wobrin3_test
