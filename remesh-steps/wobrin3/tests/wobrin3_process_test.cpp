// The wizard's road: the real wobrin3 started by absolute path, without arguments, in a temporary
// folder holding a case's restart pair at step 5, the new mesh and the control file. Both methods,
// every failure code with the earlier outputs unchanged, and status 6 with all outputs written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../../common/tests/support/start_step_program.hpp"
#include "transfer_folder.hpp"

namespace {

using namespace wobrin3_test;

class Wobrin3Process : public wobrin3_test::TransferFolder {
 protected:
  void inputs(const std::string& stem, bench_gen::Nasty nasty = bench_gen::Nasty::none) {
    bench_gen::RemeshPairSpec spec;
    spec.nasty = nasty;
    // Each stem gets its own restart pair and mesh, so several cases sit side by side in the one
    // folder; object_count is taken from the generated pair and is overwritten on every call.
    write_inputs(bench_gen::make_remesh_pair(spec), stem + "_fem_5.rst", stem + "_tool_5.rst", stem + "_fem_5.gen");
  }
  void wizard_control(const std::string& restart, int method, int slot = 0) {
    // The restart is handed over as an absolute path, so the program finds its inputs through the
    // control file.
    write_control(method, (dir / restart).string(), slot);
  }
  int start(long file_limit = 0) { return step_test::start_step_program(WOBRIN3_PROGRAM, dir, file_limit); }
  rc::Control control() {
    // Start values come first, so a control file that cannot be read still gives a Control while
    // the EXPECT records the failure.
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    // Sorted so that the listing compares equal to a fixed vector whatever order the folder
    // yields.
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(Wobrin3Process, BothMethodsWriteTheNeutralFileAndBothNewRestarts) {
  inputs("case");
  for (int method : {1, 2}) {
    // Outputs of the previous method are removed, so the second method must write them anew.
    remove_outputs();
    wizard_control("case_fem_5.rst", method);
    EXPECT_EQ(start(), 0);
    rc::Control c = control();
    EXPECT_EQ(c.status_transfer, 0) << method;
    EXPECT_EQ(c.selected_object, 2);
    // Besides the inputs and dorvax3.dat, only the three outputs may be present: no other file is
    // left behind.
    EXPECT_EQ(names(), (std::vector<std::string>{"case_fem_5.gen", "case_fem_5.rs2", "case_fem_5.rst",
                                                 "case_tool_5.rs2", "case_tool_5.rst", "dorvax3.dat", "fem99999.neu"}));
    // The tool restart comes out byte for byte as it went in.
    EXPECT_EQ(read("case_tool_5.rs2"), read("case_tool_5.rst"));
    rf::Workpiece w;
    EXPECT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", w));
  }
}

TEST_F(Wobrin3Process, EachFailureLeavesTheEarlierOutputsAndItsCode) {
  inputs("case");
  wizard_control("case_fem_5.rst", 1);
  ASSERT_EQ(start(), 0);
  // These bytes from one successful run must survive every failing case below.
  const std::string neu = read("fem99999.neu"), rs2 = read("case_fem_5.rs2"), tool = read("case_tool_5.rs2");

  // Inputs for the other failures, each under its own case name.
  inputs("loose", bench_gen::Nasty::loose_old_node);
  inputs("notool");
  fs::remove(dir / "notool_tool_5.rst");
  inputs("nomesh");
  fs::remove(dir / "nomesh_fem_5.gen");
  inputs("old");
  {
    std::string text = read("old_fem_5.rst");
    // The first six characters are overwritten so that the restart states format version 1.17,
    // which the table expects to end with code 8.
    text.replace(0, 6, " 1.17_");
    ASSERT_TRUE(sysio::write_file_atomically(dir / "old_fem_5.rst", std::string_view(text)).ok());
  }
  struct Case {
    const char* name;
    std::string restart;
    int method, slot, objects;
    long file_limit;
    int expected;
  } cases[] = {
      {"missing restart", "none_fem_5.rst", 1, 0, 4, 0, 2},
      {"missing tool restart", "notool_fem_5.rst", 1, 0, 4, 0, 4},
      {"missing new mesh", "nomesh_fem_5.rst", 1, 0, 4, 0, 5},
      {"object number above object_count", "case_fem_5.rst", 1, 0, 3, 0, 5},
      {"a node in no element, least squares", "loose_fem_5.rst", 2, 0, 4, 0, 7},
      {"format version 1.17", "old_fem_5.rst", 1, 0, 4, 0, 8},
      {"unknown method", "case_fem_5.rst", 3, 0, 4, 0, 10},
      {"own slot not 0", "case_fem_5.rst", 1, 2, 4, 0, 3},
      {"file-size limit", "case_fem_5.rst", 2, 0, 4, 200000, 20},
  };
  for (const Case& k : cases) {
    // With object_count 3 and the object list "1-2-3-4", object 4 lies above the count, and the
    // table expects code 5.
    object_count = k.objects;
    wizard_control(k.restart, k.method, k.slot);
    EXPECT_EQ(start(k.file_limit), 0) << k.name;
    rc::Control c = control();
    EXPECT_EQ(c.status_transfer, k.expected) << k.name;
    EXPECT_EQ(c.selected_object, 2) << k.name;
    EXPECT_EQ(read("fem99999.neu"), neu) << k.name;
    EXPECT_EQ(read("case_fem_5.rs2"), rs2) << k.name;
    EXPECT_EQ(read("case_tool_5.rs2"), tool) << k.name;
    // No dot-named file may remain, and each .rs2 must belong to the "case" stem, so none of the
    // failing stems gained a new restart.
    for (const std::string& n : names()) {
      EXPECT_NE(n[0], '.') << k.name << ": " << n << " left behind";
      EXPECT_TRUE(n.find(".rs2") == std::string::npos || n.rfind("case_", 0) == 0) << k.name << ": " << n;
    }
  }
}

TEST_F(Wobrin3Process, ElementConditionFailureStillWritesEverything) {
  inputs("case", bench_gen::Nasty::inverted_element);
  wizard_control("case_fem_5.rst", 1);
  EXPECT_EQ(start(), 0);
  // Status 6 still writes all three outputs, unlike the codes in the failure table.
  EXPECT_EQ(control().status_transfer, 6);
  EXPECT_NE(read("fem99999.neu"), "(none)");
  EXPECT_NE(read("case_fem_5.rs2"), "(none)");
  EXPECT_EQ(read("case_tool_5.rs2"), read("case_tool_5.rst"));
}

}  // namespace
