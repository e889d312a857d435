// The remeshing pass end to end, as processes: a case of two sheets and two electrodes in half
// symmetry at step 5 ("case_fem_5.rst", "case_tool_5.rst"), each step program started by its full
// path from the program folder without arguments, the control file written before each step as
// the wizard writes it from the values it holds and read back after it. Every object is carried
// over (no remesher), the field transfer runs once per method. Every slot ends at 0, and the final
// restart and the neutral file read back consistent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "../../common/tests/support/start_step_program.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/neutral_result_file.hpp"
#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "restart_pair.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

class RemeshChain : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("remesh_chain_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One step: the held values written, the program run, the file read back into the held values.
  int step(const char* program) {
    EXPECT_TRUE(rc::write(dir / rc::file_name, held));
    const std::string path = std::string(KALVEN_PROGRAM_DIR) + "/" + program;
    EXPECT_EQ(step_test::start_step_program(path.c_str(), dir), 0) << program;
    rc::Control back = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, back)) << program;
    held = back;
    return 0;
  }
  fs::path dir;
  rc::Control held;
};

TEST_F(RemeshChain, SixStepsEveryObjectCarriedBothTransferMethods) {
  bench_gen::RestartPairSpec spec;
  spec.symmetry = bench_gen::Symmetry::half;
  spec.transfer_blocks = true;
  bench_gen::RestartPair pair = bench_gen::make_restart_pair(spec);
  ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rst", pair.workpiece, rf::Profile::rewriter));
  ASSERT_TRUE(rf::write_tools(dir / "case_tool_5.rst", pair.tools));
  const std::string restart = (dir / "case_fem_5.rst").string();

  held = rc::Control{};  // the wizard's reset values
  held.target_path = restart;
  held.input_kind = 1;
  held.symmetry_yz = 1;
  step("pelimo3");
  ASSERT_EQ(held.status_surface, 0);
  ASSERT_GE(held.object_count, 3);

  held.remeshed_objects = "none";
  step("fendor3");
  ASSERT_EQ(held.status_assemble, 0);
  for (int k = 1; k <= held.object_count; ++k) EXPECT_TRUE(fs::exists(dir / ("obj" + std::to_string(k) + ".gen"))) << k;
  formats::generated_mesh::GeneratedMesh assembled;
  ASSERT_TRUE(formats::generated_mesh::read(dir / "case_fem_5.gen", assembled));
  EXPECT_EQ(assembled.node_count(), pair.workpiece.header.node_count);
  EXPECT_EQ(assembled.element_count(), pair.workpiece.header.element_count);

  held.target_path = (dir / "case_fem_5.gen").string();
  step("kestrun3");
  ASSERT_EQ(held.status_renumber, 0);

  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    held.target_path = restart;
    held.transfer_method = method;
    held.status_transfer = held.status_contact = held.status_boundary = 0;
    step("wobrin3");
    ASSERT_EQ(held.status_transfer, 0);
    step("sarnix3");
    ASSERT_EQ(held.status_contact, 0);
    step("ulmeta3");
    ASSERT_EQ(held.status_boundary, 0);

    rf::Workpiece w;
    ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", w));
    EXPECT_EQ(w.header.node_count, assembled.node_count());
    EXPECT_EQ(w.header.element_count, assembled.element_count());
    // Every node on the plane x = 0 carries the hundreds digit of the code.
    int on_plane = 0;
    for (int n = 1; n <= w.header.node_count; ++n) {
      if (w.nodes(1, n) != 0.0) continue;
      ++on_plane;
      EXPECT_EQ(int(w.boundary_code(n)) / 100 % 10, 1) << n;
    }
    EXPECT_GT(on_plane, 0);
    formats::neutral_result_file::Content neu;
    ASSERT_TRUE(formats::neutral_result_file::read(dir / "fem99999.neu", neu));
    EXPECT_EQ(neu.node_count, w.header.node_count);
    EXPECT_EQ(neu.element_count, w.header.element_count);
    EXPECT_TRUE(fs::exists(dir / "fem3.rpt"));
  }
}

}  // namespace
