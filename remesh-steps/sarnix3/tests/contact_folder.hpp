#pragma once
// A folder for one tool-contact run: the new workpiece and tool restarts (".rs2") of a case at step
// 5 as the field transfer leaves them, and the wizard's control file.
#include <gtest/gtest.h>

#include <string>

#include "contact_model.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "sarnix3/ensure_tool_contact.hpp"
#include "../../common/tests/support/step_folder.hpp"

namespace sarnix3_test {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

class ContactFolder : public step_test::StepFolder<remesh_steps::Program::sarnix3> {
 protected:
  void write_inputs(const bench_gen::RestartPair& p) {
    rf::Workpiece w = p.workpiece;
    ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter));
    ASSERT_TRUE(rf::write_tools(dir / "case_tool_5.rs2", p.tools));
  }
  void prepare(double tolerance = 0.01, int slot = 0, const std::string& target = "case_fem_5.rst") {
    control = rc::Control{};
    control.target_path = target;
    control.reprojection_tolerance = tolerance;
    control.status_contact = slot;
    control.selected_object = 2;
  }
  int run(sarnix3::ProjectRoutine project = sarnix3::project_nodes_to_tools) {
    return run_step([&](remesh_steps::StepRun& r) { return sarnix3::ensure_tool_contact_with(r, project); });
  }
};

}  // namespace sarnix3_test
