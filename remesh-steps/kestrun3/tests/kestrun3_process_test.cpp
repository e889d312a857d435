// The wizard's road: the real kestrun3 started by absolute path, without arguments, in a temporary
// folder holding the control file and the assembled mesh. The mesh written back byte for byte,
// each status with the mesh left as it was, no temporary file left.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "formats/generated_mesh_file.hpp"
#include "formats/remesh_control.hpp"
#include "sysio/atomic_file.hpp"
#include "../../common/tests/support/start_step_program.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace gm = formats::generated_mesh;

// Two hexahedra sharing a face, numbered with a bandwidth of 11; small coordinates to be zeroed.
const char* const two_hexahedra =
    "assembled\n"
    "12 2\n"
    "1 1.0 0.0004 -0.0009\n2 2.0 0.0004 -0.0009\n3 3.0 0.0004 -0.0009\n4 4.0 0.0004 -0.0009\n"
    "5 5.0 0.0004 -0.0009\n6 6.0 0.0004 -0.0009\n7 7.0 0.0004 -0.0009\n8 8.0 0.0004 -0.0009\n"
    "9 9.0 0.0004 -0.0009\n10 10.0 0.0004 -0.0009\n11 11.0 0.0004 -0.0009\n12 12.0 0.0004 -0.0009\n"
    "1 3 1 2 3 4 5 6 7 12\n"
    "2 4 5 6 7 12 8 9 10 11\n";

// Builds the first record expected in the rewritten mesh: two blanks, `record_1` padded with
// blanks to 256 characters, then CRLF; "case.gen" (8 characters), for example, is followed by 248
// blanks, giving a 260-byte line.
std::string title_line(const std::string& record_1) {
  return "  " + record_1 + std::string(256 - record_1.size(), ' ') + "\r\n";
}

// New node n has old node 12 at place 8 and old nodes 8 to 11 behind it.
const std::string two_hexahedra_renumbered =
    "     12      2\r\n"
    "      1         0.1000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      2         0.2000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      3         0.3000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      4         0.4000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      5         0.5000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      6         0.6000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      7         0.7000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "      8         0.1200000E+02       0.0000000E+00       0.0000000E+00\r\n"
    "      9         0.8000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "     10         0.9000000E+01       0.0000000E+00       0.0000000E+00\r\n"
    "     11         0.1000000E+02       0.0000000E+00       0.0000000E+00\r\n"
    "     12         0.1100000E+02       0.0000000E+00       0.0000000E+00\r\n"
    "           1         3         1         2         3         4         5         6         7         8\r\n"
    "           2         4         5         6         7         8         9        10        11        12\r\n";

// Gives each test a private temporary folder that holds the control file and the meshes the real
// program is started in.
class Kestrun3Process : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and different tests out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("kestrun3_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier run are removed first, so that `names()` sees only what this test
    // and the program produced.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The wizard's control file for the renumbering step.
  void wizard_control(const std::string& record_1, int slot = 0, int mode = 1) {
    // Starts from a default control, so every field other than the four set here keeps its default
    // value.
    rc::Control c;
    c.target_path = record_1;
    c.input_kind = mode;
    c.status_renumber = slot;
    // The value 2 is a marker that the failure test reads back to check that the program rewrote
    // only the status field.
    c.selected_object = 2;
    ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  }
  void put(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(sysio::write_file_atomically(dir / name, std::string_view(bytes)).ok());
  }
  // Starts the program; `file_limit` > 0 sets the file-size limit of the child.
  int start(long file_limit = 0) { return step_test::start_step_program(KESTRUN3_PROGRAM, dir, file_limit); }
  // The control file is read in single precision; if the read fails, the failure is reported and
  // the start values are returned.
  rc::Control control() {
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c, rc::Precision::single));
    return c;
  }
  std::string file(const std::string& name) {
    std::string s;
    EXPECT_TRUE(sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) << name;
    return s;
  }
  // Sorted, so the listing can be compared with a fixed list whatever order the directory iterator
  // yields.
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  fs::path dir;
};

// The body must match byte for byte. The title is the control's target path, not the mesh's own
// "assembled", and the small coordinates are written as zero. The folder then holds only the mesh
// and the control file.
TEST_F(Kestrun3Process, RenumbersTheMeshAndWritesItBack) {
  put("case.gen", two_hexahedra);
  wizard_control("case.gen");
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_renumber, 0);
  EXPECT_EQ(file("case.gen"), title_line("case.gen") + two_hexahedra_renumbered);
  EXPECT_EQ(names(), (std::vector<std::string>{"case.gen", "dorvax3.dat"}));
}

// The placeholder title makes the program work on mesh3.gen, yet the placeholder text itself still
// becomes the title line.
TEST_F(Kestrun3Process, TheWizardsPlaceholderTitleMeansMesh3Gen) {
  put("mesh3.gen", two_hexahedra);
  wizard_control("Insert the title of the model");
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_renumber, 0);
  EXPECT_EQ(file("mesh3.gen"), title_line("Insert the title of the model") + two_hexahedra_renumbered);
}

// The numbering stays as it was, but the file is still rewritten: the title changes and node 8's
// 0.0004 becomes 0.
TEST_F(Kestrun3Process, AMinimalNumberingIsKeptAndStillWritten) {
  put("one.gen",
      "one\n8 1\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0.0004 1 1\n"
      "1 1 1 2 3 4 5 6 7 8\n");
  wizard_control("one.gen");
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_renumber, 0);
  gm::GeneratedMesh m;
  ASSERT_TRUE(gm::read(dir / "one.gen", m));
  EXPECT_EQ(m.title, "  one.gen");  // the step layout puts two blanks before the title
  for (int e = 1; e <= 8; ++e) EXPECT_EQ(m.connectivity(e, 1), e);
  EXPECT_EQ(m.coordinates(1, 8), 0.0f);
  EXPECT_EQ(m.coordinates(1, 2), 1.0f);
}

TEST_F(Kestrun3Process, ControlRealsPassThroughSinglePrecision) {
  put("case.gen", two_hexahedra);
  rc::Control c;
  c.target_path = "case.gen";
  // Written as a double, this must come back as its single-precision value, proving that reals in
  // the control file pass through a float.
  c.refinement_centre_1_x = 12345.6789;  // single precision holds 12345.6787...
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  EXPECT_EQ(start(), 0);
  const std::string text = file(rc::file_name);
  EXPECT_NE(text.find(" 12345.6787"), std::string::npos) << text;
}

// In every failure the program still exits with 0 and reports its code only through
// `status_renumber`. All three meshes must keep their old bytes.
TEST_F(Kestrun3Process, EachFailureLeavesTheMeshAndItsCode) {
  put("case.gen", two_hexahedra);
  std::string cut = two_hexahedra;
  // Dropping the last 12 bytes cuts the second element record short.
  cut.resize(cut.size() - 12);
  put("cut.gen", cut);
  // A mesh large enough for a file-size limit to stop its rewrite, not the control file's.
  gm::GeneratedMesh big;
  // 1728 node lines make the rewrite far longer than the 16384-byte limit used below, while the
  // small control file still fits within it.
  const int side = 12, n = side * side * side;
  big.title = "big";
  big.coordinates = core::OneBased<float, 2>(3, n);
  big.connectivity = core::OneBased<std::int32_t, 2>(8, 1);
  big.object_ids = core::OneBased<std::int32_t, 1>(1);
  big.object_ids(1) = 1;
  // The single element uses nodes 1 to 7 and the last node, so most nodes belong to no element.
  for (int j = 1; j <= 8; ++j) big.connectivity(j, 1) = j == 8 ? n : j;
  for (int k = 1; k <= n; ++k) big.coordinates(1, k) = float(k);
  ASSERT_TRUE(gm::write(dir / "big.gen", big));
  const std::string old_case = file("case.gen"), old_cut = file("cut.gen"), old_big = file("big.gen");

  struct Case {
    const char* name;
    std::string record_1;
    int slot, mode;
    long file_limit;
    int expected;
  } cases[] = {
      {"missing mesh", "none.gen", 0, 1, 0, 2},   {"mesh cut short", "cut.gen", 0, 1, 0, 2},
      {"own slot not 0", "case.gen", 2, 1, 0, 3}, {"mode 0", "case.gen", 0, 0, 0, 4},
      {"mode 2", "case.gen", 0, 2, 0, 4},         {"file-size limit", "big.gen", 0, 1, 16384, 20},
  };
  for (const Case& k : cases) {
    wizard_control(k.record_1, k.slot, k.mode);
    // An exit code of 0 is expected even when the step fails; the outcome is read from the control
    // file instead.
    EXPECT_EQ(start(k.file_limit), 0) << k.name;
    rc::Control c = control();
    EXPECT_EQ(c.status_renumber, k.expected) << k.name;
    EXPECT_EQ(c.selected_object, 2) << k.name;  // nothing else of the file changes
    EXPECT_EQ(file("case.gen"), old_case) << k.name;
    EXPECT_EQ(file("cut.gen"), old_cut) << k.name;
    EXPECT_EQ(file("big.gen"), old_big) << k.name;
    // A name starting with a dot would be a temporary file left behind by an interrupted write.
    for (const std::string& name : names()) EXPECT_NE(name[0], '.') << k.name << ": " << name << " left behind";
  }
}

// With no control file, the program writes one with status 1 and target "error", and that file is
// the only thing it creates.
TEST_F(Kestrun3Process, WithoutAControlFileWritesOneWithStatus1) {
  EXPECT_EQ(start(), 0);
  rc::Control c = control();
  EXPECT_EQ(c.status_renumber, 1);
  EXPECT_EQ(c.target_path, "error");
  EXPECT_EQ(names(), std::vector<std::string>{"dorvax3.dat"});
}

}  // namespace
