// The calculation module's input files from a model file: golden bytes, the three kinds of unreadable
// model file, the width limit checked before anything is written, and a failed write.
#include <gtest/gtest.h>

#include "formats/solver_input.hpp"
#include "model_fixture.hpp"
#include "runs/calculation_input.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "temp_folder.hpp"

namespace {

using runs::CalculationInputStatus;
using runs_test::ModelCut;
using runs_test::slurp;
using runs_test::spit;
using runs_test::TempFolder;

// Folder of the golden solver input files that the tests compare against and read back; its path
// is given to the build as a macro.
const std::string data_dir = KALVEN_RUNS_TEST_DATA;

// One writer run in its own temporary folder. The data file c.I3D is never written here: the
// writer reads the model as c.dat beside it and writes c_fem.dat and c_tool.dat there. `tools`
// starts at -1 so each test can see that the writer set it.
struct InputRun {
  TempFolder t{"input"};
  std::string data_file = t.path("c.I3D");
  CalculationInputStatus status{};
  int tools = -1;
  // Writes the model first, then keeps the status so that a test calling the writer itself can
  // still store its result in the same place.
  CalculationInputStatus run(const std::string& model, int simulation_type) {
    spit(t.path("c.dat"), model);
    status = runs::write_calculation_input_files(data_file, tools, simulation_type);
    return status;
  }
  // Any failing status must leave both outputs absent, so finding either one is enough to fail.
  bool wrote_any() const { return sysio::exists(t.path("c_fem.dat")) || sysio::exists(t.path("c_tool.dat")); }
};

// Simulation type 1 on the complete small model gives one tool and both files byte for byte as
// stored.
TEST(CalculationInput, GoldenBytes) {
  // Columns: a coordinate below 0.00001 is 0, the value 0.05 is left out and -0.1 kept, the value
  // count 3 is copied as read, the path line repeats the model file's, the plate value comes from the
  // settings line.
  InputRun r;
  ASSERT_EQ(r.run(runs_test::small_model(), 1), CalculationInputStatus::ok);
  EXPECT_EQ(r.tools, 1);
  EXPECT_EQ(slurp(r.t.path("c_fem.dat")), slurp(data_dir + "/small_fem.dat"));
  EXPECT_EQ(slurp(r.t.path("c_tool.dat")), slurp(data_dir + "/small_tool.dat"));
}

// Types 1 and 2 need tool surfaces, while type 3 alone runs without them. A model cut after the
// node kinds or the names is still read, but a cut inside the nodes themselves is damage.
TEST(CalculationInput, ToolsAndTolerantReads) {
  struct Case {
    const char* name;
    ModelCut cut;
    int tool_surfaces, simulation_type;
    CalculationInputStatus status;
    int tools;
  };
  const Case cases[] = {
      {"welding without tools", ModelCut::none, 0, 1, CalculationInputStatus::no_tools, 0},
      {"welding and testing without tools", ModelCut::none, 0, 2, CalculationInputStatus::no_tools, 0},
      {"testing alone without tools", ModelCut::none, 0, 3, CalculationInputStatus::ok, 1},
      {"no tool count, welding", ModelCut::after_object_values, 1, 1, CalculationInputStatus::no_tools, 0},
      {"no tool count, testing", ModelCut::after_object_values, 1, 3, CalculationInputStatus::ok, 0},
      {"cut in the names", ModelCut::in_names, 1, 1, CalculationInputStatus::ok, 1},
      {"cut in the node kinds", ModelCut::in_node_kinds, 1, 1, CalculationInputStatus::ok, 1},
      {"cut in the nodes", ModelCut::in_nodes, 1, 3, CalculationInputStatus::damaged, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InputRun r;
    EXPECT_EQ(r.run(runs_test::small_model(k.cut, k.tool_surfaces), k.simulation_type), k.status);
    EXPECT_EQ(r.tools, k.tools);
    EXPECT_EQ(r.wrote_any(), k.status == CalculationInputStatus::ok);
    if (k.status != CalculationInputStatus::ok) continue;
    const std::string tools = slurp(r.t.path("c_tool.dat"));
    // With no surfaces, or no tool count to read, the tool file is just its empty header.
    if (k.tool_surfaces == 0 || k.cut == ModelCut::after_object_values) {
      EXPECT_EQ(tools, "     0\r\n     0      0\r\n");
    }
    formats::solver_input::MeshInput mesh;
    ASSERT_TRUE(formats::solver_input::read_mesh(r.t.path("c_fem.dat"), mesh));
    // Node tables that were not read are written as 0.
    const bool kinds = k.cut == ModelCut::none || k.cut == ModelCut::in_node_kinds;
    EXPECT_EQ(mesh.node_kinds[0], kinds ? 1 : 0);
    EXPECT_EQ(mesh.node_kinds[2 * 5], 0);  // node 6: cut before it in both cases
    // Node marks come from the end of the model, so any cut leaves them at 0.
    EXPECT_EQ(mesh.node_marks[0], k.cut == ModelCut::none ? 100 : 0);
  }
}

TEST(CalculationInput, DamageWritesNothing) {
  const std::string good = runs_test::small_model();
  // The check on `at` reports which pattern has gone from the fixture. Without it, `replace` at
  // npos would throw std::out_of_range.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string s = good;
    const std::size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
  };
  // Each model breaks one rule of the model file, and each case must give damaged, tools 0 and no
  // output files.
  const struct {
    const char* name;
    std::string model;
  } cases[] = {
      {"a node numbered NN + 1", replaced(" 5 0.0 0.0 1.0", " 10 0.0 0.0 1.0")},
      {"a node given twice", replaced(" 5 0.0 0.0 1.0", " 4 0.0 0.0 1.0")},
      {"an element naming node NN + 1", replaced(" 1 1 1 2 3 4 5 6 7 8", " 1 1 1 2 3 4 5 6 7 10")},
      {"a node value given twice", replaced(" 4 -0.1", " 3 -0.1")},
      {"a tool point above its maximum", replaced(" 1 3\r\n", " 1 2\r\n")},
      {"a facet naming a point outside its surface", replaced(" 1 1 2 3\r\n", " 1 1 2 4\r\n")},
      {"a node count of 2e9", replaced(" 9 1\r\n", " 2000000000 1\r\n")},
      {"no model file", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    InputRun r;
    if (k.model.empty()) {
      // An empty model string means c.dat is never written, so the writer is called directly
      // instead of through `run`.
      r.status = runs::write_calculation_input_files(r.data_file, r.tools, 1);
    } else {
      r.run(k.model, 1);
    }
    EXPECT_EQ(r.status, CalculationInputStatus::damaged);
    EXPECT_EQ(r.tools, 0);
    EXPECT_FALSE(r.wrote_any());
  }
}

// 100000 nodes do not fit the five columns: refused before either file exists.
TEST(CalculationInput, TooManyNodesRefusedFirst) {
  std::string s = runs_test::small_model();
  std::string big;
  // The model is cut at its counts line and rebuilt with 100000 nodes and one element. Only the
  // node count then breaks the five-column limit, and the rest of the model is written out in
  // full.
  const std::size_t counts = s.find(" 9 1\r\n");
  big = s.substr(0, counts) + " 100000 1\r\n 0 0\r\n";
  for (int k = 1; k <= 100000; ++k) {
    big += ' ';
    big += std::to_string(k) + " 0. 0. 0.\r\n";
  }
  big += " 1 1 1 2 3 4 5 6 7 8\r\n 1\r\n";
  for (int k = 1; k <= 100000; ++k) big += " 0 0. 0. 0.\r\n";
  big +=
      " 1 0 0 0 1\r\n 0 0 0 0 0\r\n 2 0.5 0.5\r\n 0. 0. 0. 0. 0. 0. 0. 0.\r\n 1\r\n 1 3\r\n 1 1 3 293.\r\n"
      " 0. 0. 0. 0. 0. 0. 1. 0. 0. 0.\r\n 1 0 0 0\r\n 2 1 0 0\r\n 3 0 1 0\r\n 1 1 2 3\r\n";
  InputRun r;
  EXPECT_EQ(r.run(big, 1), CalculationInputStatus::too_large);
  runs::CalculationInput in;
  // The check alone gives the same status as the writer and fills in the reason, without writing
  // anything.
  EXPECT_EQ(runs::check_calculation_input(r.data_file, 1, in), CalculationInputStatus::too_large);
  EXPECT_EQ(in.detail, "more than 99999 nodes or elements");
  EXPECT_FALSE(r.wrote_any());
}

// A count of time steps above 99999 (a model file not written by the wizard) is refused with the weld
// time step named; 99999 itself fits its five columns.
TEST(CalculationInput, TooManyTimeStepsNamesTheTimeStep) {
  struct Case {
    const char* record_2;
    CalculationInputStatus status;
    std::string detail;
  };
  // The second number of record 2 is the step count and the third is the weld time step in
  // seconds, shown in milliseconds. For example, 0.000001 s is 0.001 ms, and 0.0004 s is 0.4 ms
  // with 250000 steps. A count of 99999 exactly still fits.
  const std::vector<Case> cases = {
      {" 1 100000 0.000001 0.0", CalculationInputStatus::too_large,
       "more than 99999 time steps (the weld time step of 0.001 ms gives 100000)"},
      {" 1 250000 0.0004 0.0", CalculationInputStatus::too_large,
       "more than 99999 time steps (the weld time step of 0.4 ms gives 250000)"},
      {" 1 99999 0.000001 0.0", CalculationInputStatus::ok, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.record_2);
    std::string model = runs_test::small_model();
    // Sixteen characters cover the whole of the small model's record 2, so the new record replaces
    // it completely.
    model.replace(model.find(" 1 100 0.001 0.0"), 16, k.record_2);
    InputRun r;
    EXPECT_EQ(r.run(model, 1), k.status);
    runs::CalculationInput in;
    EXPECT_EQ(runs::check_calculation_input(r.data_file, 1, in), k.status);
    EXPECT_EQ(in.detail, k.detail);
    EXPECT_EQ(r.wrote_any(), k.status == CalculationInputStatus::ok);
  }
}

// A failed write names the file and its cause, and keeps both old files: the two are replaced together or
// not at all.
TEST(CalculationInput, WriteFaultNamesTheFileAndKeepsBoth) {
  struct Case {
    const char* name;
    sysio::test_hooks::WriteFaults faults;
    bool tool_read_only;
    const char* named;
    const char* cause;
  };
  // Each case gives the file the writer must report and the cause text. The third case leaves both
  // files written and makes the final renames fail.
  const Case cases[] = {
      {"the disk fills in the mesh file", {100, false, 28}, false, "c_fem.dat", "No space is left on the disk"},
      {"the tool file cannot be replaced", {}, true, "c_tool.dat", "The file is read-only"},
      {"the renames fail", {-1, true, 28}, false, "c_fem.dat", "No space is left on the disk"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    InputRun r;
    spit(r.t.path("c.dat"), runs_test::small_model());
    spit(r.t.path("c_fem.dat"), "old mesh");
    spit(r.t.path("c_tool.dat"), "old tools");
    // The tool file is made read-only before the check, and its permissions are given back at the
    // end of each case.
    if (k.tool_read_only) std::filesystem::permissions(r.t.path("c_tool.dat"), std::filesystem::perms::owner_read);
    runs::CalculationInput in;
    // The check runs before the faults are set, so only the write meets them.
    ASSERT_EQ(runs::check_calculation_input(r.data_file, 1, in), CalculationInputStatus::ok);
    sysio::test_hooks::set_write_faults(k.faults);
    std::string unwritten;
    const formats::Outcome o = runs::write_calculation_input(in, &unwritten);
    sysio::test_hooks::reset_write_faults();
    EXPECT_EQ(o.status, formats::Status::write_failed);
    EXPECT_EQ(unwritten, r.t.path(k.named));
    EXPECT_EQ(o.detail, k.cause);
    EXPECT_EQ(runs_test::slurp(r.t.path("c_fem.dat")), "old mesh");
    EXPECT_EQ(runs_test::slurp(r.t.path("c_tool.dat")), "old tools");
    int entries = 0;
    // The folder should hold only c.dat, c_fem.dat and c_tool.dat; any temporary file left behind
    // would raise the count above 3.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(r.t.dir)) ++entries;
    EXPECT_EQ(entries, 3);  // no temporary file left
    std::filesystem::permissions(r.t.path("c_tool.dat"), std::filesystem::perms::owner_all);
  }
}

}  // namespace

namespace {

// The calculation module's side: both files read back by their columns; a facet naming a point
// outside its surface, or a node out of order, is damage.
TEST(SolverInputColumns, ReadBackAndDamage) {
  formats::solver_input::MeshInput mesh;
  ASSERT_TRUE(formats::solver_input::read_mesh(data_dir + "/small_fem.dat", mesh));
  EXPECT_EQ(mesh.node_count, 9);
  EXPECT_EQ(mesh.node_value_count, 3);
  // Coordinates come three per node, so index 3 * 8 is the first coordinate of node 9.
  EXPECT_EQ(mesh.coordinates[3 * 8], 1234.5);
  EXPECT_EQ(mesh.node_values[3], -0.0);  // node 4: -0.1 in seven columns without decimals
  EXPECT_EQ(mesh.node_values[6], 110.0);
  EXPECT_EQ(mesh.node_list, (std::vector<std::int32_t>{5, 6}));
  // Marks come one per node, so index 8 is node 9.
  EXPECT_EQ(mesh.node_marks[8], 900);

  formats::solver_input::ToolInput tools;
  const std::string tool_text = slurp(data_dir + "/small_tool.dat");
  ASSERT_TRUE(formats::solver_input::parse_tools(tool_text, tools));
  ASSERT_EQ(tools.tools.size(), 1u);
  EXPECT_EQ(tools.tools[0].plate_value, 1.0);
  EXPECT_EQ(tools.tools[0].facets, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_NEAR(tools.tools[0].nodes[8], -2.1234567165, 1e-12);

  // The last line holding 3 is changed to 4, so a facet names a point outside its surface.
  // `untouched` must stay empty, which shows that a failed parse fills nothing.
  std::string bad = tool_text;
  bad.replace(bad.rfind("    3\r\n"), 7, "    4\r\n");
  formats::solver_input::ToolInput untouched;
  EXPECT_EQ(formats::solver_input::parse_tools(bad, untouched).status, formats::Status::damaged);
  EXPECT_TRUE(untouched.tools.empty());
  // Node 2's number is rewritten as 3, which puts two nodes out of order. Only the seven
  // characters of the newline and number are replaced, so the columns stay where they were.
  std::string swapped = slurp(data_dir + "/small_fem.dat");
  const std::string node_2 = "\n     2         0.1000000D+01";
  swapped.replace(swapped.find(node_2), 7, "\n     3");
  EXPECT_EQ(formats::solver_input::parse_mesh(swapped, mesh).status, formats::Status::damaged);
}

}  // namespace
