// The tool-contact step in process: the rewritten restart and the report, the step's cases, every
// failure code with what it leaves, and the whole output of the facet grid against the plain search.
#include <gtest/gtest.h>

#include "contact_folder.hpp"
#include "formats/tool_contact_report.hpp"
#include "literal_projection.hpp"

namespace {

using namespace sarnix3_test;

// Most cases start from this small model; every field not set here keeps its ContactModelSpec
// default.
bench_gen::ContactModelSpec small_model() {
  bench_gen::ContactModelSpec s;
  s.cells = 10;
  s.tool_divisions = 12;
  return s;
}

// After a run with tolerance 0.03, the folder holds both restarts, the control file written back
// and the report. The tool restart must keep its bytes.
TEST_F(ContactFolder, RewritesTheRestartWithTheMovedNodesAndReportsThem) {
  const bench_gen::RestartPair p = bench_gen::make_contact_model(small_model());
  write_inputs(p);
  const std::string tools_before = read("case_tool_5.rs2");
  rf::Workpiece expected;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", expected));
  prepare(0.03);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(written_control().status_contact, 0);
  EXPECT_EQ(written_control().selected_object, 2);
  EXPECT_EQ(names(), (std::vector<std::string>{"case_fem_5.rs2", "case_tool_5.rs2", "dorvax3.dat", "fem3.rpt"}));
  EXPECT_EQ(read("case_tool_5.rs2"), tools_before);
  const std::string report = read("fem3.rpt");
  EXPECT_EQ(report.substr(0, 31), "Nodes projected to tool surface");
  // The title record is 256 characters and ends with CRLF, so a report with no moved nodes is 258
  // bytes long.
  EXPECT_EQ(report.substr(256, 2), "\r\n");
  EXPECT_GT(report.size(), 2000u);

  // Everything but the nodes is written as read (the writers' own rules applied); a second run
  // moves nothing further (the nodes lie on their facets' planes already).
  rf::Workpiece w;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", w));
  // Nodes moved, so the stored coordinates differ. Putting the new coordinates into the first read
  // and encoding it must reproduce the file byte for byte.
  EXPECT_NE(w.nodes.storage(), expected.nodes.storage());
  expected.nodes = w.nodes;
  std::string b;
  ASSERT_TRUE(rf::encode_workpiece(expected, rf::Profile::rewriter, b));
  EXPECT_TRUE(read("case_fem_5.rs2") == b);
  ASSERT_EQ(run(), 0);
  EXPECT_LT(read("fem3.rpt").size(), report.size());
}

TEST_F(ContactFolder, CasesOfTheStep) {
  {
    SCOPED_TRACE("no tools and no elements: the title line only, the restart rewritten");
    bench_gen::RestartPair p = bench_gen::make_contact_model(small_model());
    p.tools = {};
    write_inputs(p);
    prepare();
    EXPECT_EQ(run(), 0);
    // 258 bytes means the title record alone: with no tools, no node is moved or recorded.
    EXPECT_EQ(read("fem3.rpt").size(), 258u);
  }
  {
    SCOPED_TRACE("a coordinate of 0.0004 written as 0, one of 0.001 as it is");
    bench_gen::RestartPair p = bench_gen::make_contact_model(small_model());
    p.workpiece.nodes(1, 2) = 0.0004;
    p.workpiece.nodes(2, 2) = 0.001;
    p.tools = {};
    write_inputs(p);
    // prepare() is not called in this block, so the control set by the previous block is used
    // again.
    EXPECT_EQ(run(), 0);
    rf::Workpiece w;
    ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", w));
    EXPECT_EQ(w.nodes(1, 2), 0.0);
    EXPECT_EQ(w.nodes(2, 2), 0.001);
  }
  {
    SCOPED_TRACE("a flat facet reached: status 5, the restart unchanged, the report up to that node");
    bench_gen::ContactModelSpec s = small_model();
    s.layers = 1;
    s.scatter = 0.004;
    s.flat_tool = 2;
    s.flat_facet = 250;
    write_inputs(bench_gen::make_contact_model(s));
    const std::string restart = read("case_fem_5.rs2");
    // Code 5 is status_undefined_plane. In that case only the report is staged, so the restart
    // keeps its bytes and the report holds the records made before the flat facet was reached.
    EXPECT_EQ(run(), 5);
    EXPECT_EQ(written_control().status_contact, 5);
    EXPECT_EQ(read("case_fem_5.rs2"), restart);
    EXPECT_GT(read("fem3.rpt").size(), 1000u);
  }
}

TEST_F(ContactFolder, FailuresLeaveTheirCodeAndTheEarlierFiles) {
  write_inputs(bench_gen::make_contact_model(small_model()));
  prepare();
  ASSERT_EQ(run(), 0);
  const std::string restart = read("case_fem_5.rs2"), report = read("fem3.rpt"), tools = read("case_tool_5.rs2");
  // Every failure must leave the report from the good first run byte for byte.
  auto unchanged = [&] { EXPECT_TRUE(read("fem3.rpt") == report); };
  struct Failure {
    const char* what;
    std::function<void()> damage;
    int code;
  };
  // Codes 2, 4 and 6 are this step's status_restart_unreadable, status_tool_unreadable and
  // status_old_version. Code 3 is expected when the control's own slot is not 0 on entry.
  const Failure failures[] = {
      {"own slot not 0", [&] { control.status_contact = 5; }, 3},
      {"restart missing", [&] { fs::rename(dir / "case_fem_5.rs2", dir / "kept.rs2"); }, 2},
      {"restart cut short", [&] { put("case_fem_5.rs2", restart.substr(0, restart.size() / 2)); }, 2},
      {"restart of version 1.17", [&] { put("case_fem_5.rs2", " 1.17_" + restart.substr(6)); }, 6},
      {"tool restart missing", [&] { fs::remove(dir / "case_tool_5.rs2"); }, 4},
      {"tool facet naming a node beyond its tool",
       [&] {
         // Searching from size - 3 skips the final CRLF and finds the one before the last record.
         // Adding 2 gives that record's start, and the record is replaced by a facet naming node
         // 99999.
         const std::size_t at = tools.rfind("\r\n", tools.size() - 3) + 2;
         put("case_tool_5.rs2", tools.substr(0, at) + "    1      1  99999      2\r\n");
       },
       4},
      {"no tool restart name",
       [&] {
         // ab.rst yields an .rs2 name but no tool restart name. The copied restart lets the
         // workpiece read succeed first, so the step stops with 4.
         control.target_path = "ab.rst";
         put("ab.rs2", restart);
       },
       4},
  };
  // Each case starts again from the good restart, tool restart and control, so no case's damage
  // reaches the next. The restart is read after the damage, because that is the file the failed
  // run must leave.
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    prepare();
    put("case_fem_5.rs2", restart);
    put("case_tool_5.rs2", tools);
    f.damage();
    const std::string damaged = read("case_fem_5.rs2");
    EXPECT_EQ(run(), f.code);
    EXPECT_EQ(written_control().status_contact, f.code);
    EXPECT_TRUE(read("case_fem_5.rs2") == damaged);
    unchanged();
    // This puts back the restart that the missing-restart case moved aside.
    if (fs::exists(dir / "kept.rs2")) fs::rename(dir / "kept.rs2", dir / "case_fem_5.rs2");
  }
}

class ContactCompare : public ContactFolder {};

TEST_F(ContactCompare, FacetGridEqualsThePlainSearchThroughTheFiles) {
  for (const bench_gen::ContactModelSpec& s : {small_model(), [] {
                                                 bench_gen::ContactModelSpec t = small_model();
                                                 t.cells = 16;
                                                 t.tool_divisions = 40;
                                                 t.scatter = 0.03;
                                                 return t;
                                               }()}) {
    std::string out[2][2];
    int status[2];
    int i = 0;
    // The inputs are written again for each routine, because a run rewrites the restart. Both
    // routines must leave the same status, restart bytes and report bytes.
    for (sarnix3::ProjectRoutine p : {sarnix3::ProjectRoutine(sarnix3::project_nodes_to_tools),
                                      sarnix3::ProjectRoutine(literal::project_nodes_to_tools)}) {
      write_inputs(bench_gen::make_contact_model(s));
      prepare(0.02);
      status[i] = run(p);
      out[i][0] = read("case_fem_5.rs2");
      out[i][1] = read("fem3.rpt");
      ++i;
    }
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_TRUE(out[0][0] == out[1][0]);
    EXPECT_TRUE(out[0][1] == out[1][1]);
  }
}

}  // namespace
