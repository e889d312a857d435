// The wizard's road: the real sarnix3 started by absolute path, without arguments, in a temporary
// folder holding the new restarts of a case at step 5 and the control file: success, a damaged
// restart, and a file-size limit that keeps the outputs from being written, earlier outputs unchanged.
#include <gtest/gtest.h>

#include "../../common/tests/support/start_step_program.hpp"
#include "contact_folder.hpp"

namespace {

using namespace sarnix3_test;

class Sarnix3Process : public ContactFolder {
 protected:
  int start(long file_limit = 0) {
    EXPECT_TRUE(rc::write(dir / rc::file_name, control));
    return step_test::start_step_program(SARNIX3_PROGRAM, dir, file_limit);
  }
};

TEST_F(Sarnix3Process, ProjectsThenFailuresKeepTheEarlierOutputs) {
  bench_gen::ContactModelSpec s;
  s.cells = 16;
  s.tool_divisions = 20;
  write_inputs(bench_gen::make_contact_model(s));
  prepare(0.02, 0, (dir / "case_fem_5.rst").string());
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(written_control().status_contact, 0);
  const std::string restart = read("case_fem_5.rs2"), report = read("fem3.rpt");
  EXPECT_GT(report.size(), 258u);

  put("case_fem_5.rs2", restart.substr(0, 4000));
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(written_control().status_contact, 2);
  EXPECT_EQ(read("fem3.rpt"), report);

  put("case_fem_5.rs2", restart);
  EXPECT_EQ(start(report.size() / 2), 0);
  EXPECT_EQ(written_control().status_contact, 20);
  EXPECT_EQ(read("case_fem_5.rs2"), restart);
  EXPECT_EQ(read("fem3.rpt"), report);
}

}  // namespace
