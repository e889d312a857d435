// The real dorvax3 started from the program folder without arguments in a work folder: the frame
// around its work (a missing control file, a slot already set) and one whole remesh.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "mesh_checker.hpp"
#include "surfaces.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;

class Dorvax3Process : public ::testing::Test {
 protected:
  // Each test gets its own folder, named by process id and test name and emptied first, so
  // leftovers of an earlier run cannot count.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dorvax3_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the real program in the folder with no arguments and returns its exit code; the tests
  // expect 0 even when the slot reports a failure.
  int start() {
    sysio::SpawnRequest request;
    request.program = DORVAX3_PROGRAM;
    request.cwd = dir;
    const sysio::ProcessResult r = sysio::run_and_wait(request);
    EXPECT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
    return r.code;
  }
  std::string file(const std::string& name) {
    std::string text;
    // Reads a whole file of up to 1 GiB, failing the test if it cannot.
    EXPECT_TRUE(sysio::read_file(dir / name, text, std::int64_t{1} << 30).ok()) << name;
    return text;
  }
  fs::path dir;
};

TEST_F(Dorvax3Process, NoControlFileGivesANewOneWithStatusOne) {
  EXPECT_EQ(start(), 0);
  rc::Control c;
  ASSERT_TRUE(rc::read(dir / rc::file_name, c));
  EXPECT_EQ(c.status_remesh, 1);
  // A control file made from nothing carries "error" in the text items and -1 in the numbers
  // checked here.
  EXPECT_EQ(c.target_path, "error");
  EXPECT_EQ(c.object_list_2, "error");
  EXPECT_EQ(c.cell_count, -1);
  EXPECT_EQ(c.input_kind, -1);
  EXPECT_EQ(c.box_centre_x, -1.0);
}

// With the slot already at 2 the program does no remesh, sets the slot to 3 and writes every other
// item back unchanged.
TEST_F(Dorvax3Process, ASlotAlreadySetIsAnsweredWithThreeAndEverythingElseComesBack) {
  rc::Control c;
  c.target_path = "obj2.gen";
  c.status_remesh = 2;
  c.status_surface = 0;
  c.reserved_6a = 4;
  c.reserved_17 = 12.5;
  c.refinement_centre_2_y = -3.25;
  c.object_list_1 = "1-2-3";
  c.object_list_2 = "900-1200-30";
  c.remeshed_objects = "1";
  c.box_rotation_x = 7.5;
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  const std::string before = file(rc::file_name);
  EXPECT_EQ(start(), 0);
  const std::string after = file(rc::file_name);
  // Only record 10 changes: the remesh slot.
  std::string expected = before;
  // Record 10 is the line holding 0 and the slot; 2 becomes 3 and every other byte must stay as it
  // was.
  const std::string old10 = "\r\n   0   2\r\n", new10 = "\r\n   0   3\r\n";
  ASSERT_NE(expected.find(old10), std::string::npos);
  expected.replace(expected.find(old10), old10.size(), new10);
  EXPECT_EQ(after, expected);
  // A refused run writes no mesh.
  EXPECT_FALSE(fs::exists(dir / "obj2.gen"));
}

TEST_F(Dorvax3Process, RemeshesAnObjectOfTheChain) {
  // A tube of outer radius 6 and inner radius 3 from z = 0 to 4, written as the surface of object
  // 2.
  ASSERT_TRUE(formats::tri_surface::write(dir / "obj2_srf.tri.msh", surfaces::to_surface(surfaces::tube(6, 3, 0, 4), 2),
                                          formats::tri_surface::Variant::extracted));
  rc::Control c;
  c.target_path = (dir / "obj2.gen").string();
  c.object_count = 2;
  c.selected_object = 2;
  c.box_type = 2;
  // A fixed count of 2000, which must come back positive.
  c.cell_count = -2000;
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  EXPECT_EQ(start(), 0);
  rc::Control back;
  ASSERT_TRUE(rc::read(dir / rc::file_name, back));
  EXPECT_EQ(back.status_remesh, 0);
  EXPECT_EQ(back.cell_count, 2000);
  formats::generated_mesh::GeneratedMesh mesh;
  ASSERT_TRUE(formats::generated_mesh::read(dir / "obj2.gen", mesh));
  EXPECT_EQ(back.generated_node_count, mesh.node_count());
  EXPECT_EQ(back.generated_element_count, mesh.element_count());
  EXPECT_GT(meshcheck::check_mesh(mesh).min_jacobian, 0);
  // Nothing but the control file, the surface and the mesh is left in the folder.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    (void)e;
    ++files;
  }
  // Three entries: staging leaves no temporary files behind.
  EXPECT_EQ(files, 3);
}

}  // namespace
