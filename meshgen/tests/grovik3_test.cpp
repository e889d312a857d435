// grovik3 on the control files meshgen writes: the mesh checker on every output, node sharing between
// blocks, mirrored and folded blocks, damaged control files.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "block_fixtures.hpp"
#include "formats/block_mesh_control_file.hpp"
#include "mesh_checker.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/process.hpp"

namespace {

using fixtures::MesherRun;
using fixtures::TempFolder;
using fixtures::translate;

// Renumbers the corners of block b so that its corner k is the old corner perm[k - 1].
void renumber_corners(core::BuildingBlockSet& s, int b, const int perm[8]) {
  float old[8][3];
  for (int j = 0; j < 8; ++j)
    for (int c = 0; c < 3; ++c) old[j][c] = s.block_points(c + 1, j + 1, b);
  for (int j = 0; j < 8; ++j)
    for (int c = 0; c < 3; ++c) s.block_points(c + 1, j + 1, b) = old[perm[j] - 1][c];
}

TEST(Grovik3, DefaultCubeNodesAndElementsInTheirOrder) {
  TempFolder dir;
  MesherRun run = fixtures::run_grovik3(dir, fixtures::cube_set());
  ASSERT_EQ(run.exit_code, 0);
  ASSERT_TRUE(run.mesh_read);
  const auto& m = run.mesh;
  EXPECT_EQ(m.node_count(), 216);
  EXPECT_EQ(m.element_count(), 125);
  EXPECT_EQ(m.title, dir.file("obj.gen"));
  // Nodes in creation order, direction 1 fastest; elements in corner order.
  EXPECT_EQ(m.coordinates(1, 2), 0.2f);
  EXPECT_EQ(m.coordinates(2, 7), 0.2f);
  EXPECT_EQ(m.coordinates(3, 37), 0.2f);
  const int first[8] = {1, 2, 8, 7, 37, 38, 44, 43};
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(m.connectivity(j, 1), first[j - 1]);
  for (int e = 1; e <= 125; ++e) ASSERT_EQ(m.object_ids(e), 1);
  const meshcheck::Report r = meshcheck::check_mesh(m);
  EXPECT_GT(r.min_jacobian, 0);
  EXPECT_EQ(r.close_pairs, 0);
  EXPECT_NEAR(r.volume, 1.0, 1e-5);
}

// Sets whose blocks all share what they touch: no crack, no doubled node, positive corners.
TEST(Grovik3, SharedFacesGiveOneConformingMesh) {
  struct Case {
    const char* what;
    core::BuildingBlockSet set;
    int nodes, elements;
    double volume, volume_tol;
  };
  std::vector<Case> cases;

  core::BuildingBlockSet cyl = fixtures::cube_set();
  fixtures::set_cylindrical_default(cyl, 1);
  // Its arcs are straight between nodes: five chords over 90 degrees.
  cases.push_back(
      {"cylindrical default", cyl, 216, 125, 0.5 * (1.0 - 0.25) * 5 * std::sin(3.14159265358979 / 10), 1e-5});

  core::BuildingBlockSet pol = fixtures::cube_set();
  fixtures::set_polar_default(pol, 1);
  cases.push_back({"polar default", pol, 216, 125, 0.875 / 3 * 3.14159265 / 2 * std::cos(3.14159265 / 6), 0.03});

  // Three cubes in a row, graded along the row, each dense at another end.
  core::BuildingBlockSet row = fixtures::cube_set(3);
  for (int b = 1; b <= 3; ++b) {
    translate(row, b, float(b - 1), 0, 0);
    row.block_mesh_control(1, 2, b) = b + 1;
    row.block_mesh_control(1, 3, b) = 3;
  }
  cases.push_back({"graded cubes in a row", row, 16 * 36, 375, 3.0, 1e-5});

  // A second cube turned: its corner 1 sits at another corner and its direction 1 runs along y.
  core::BuildingBlockSet turned = fixtures::cube_set(2);
  translate(turned, 2, 1, 0, 0);
  const int turn[8] = {4, 1, 2, 3, 8, 5, 6, 7};
  renumber_corners(turned, 2, turn);
  fixtures::set_divisions(turned, 2, 5, 5, 5);
  cases.push_back({"a turned block", turned, 396, 250, 2.0, 1e-5});

  // Upside down on top: the shared face is the top of both blocks' numbering.
  core::BuildingBlockSet flipped = fixtures::cube_set(2);
  translate(flipped, 2, 0, 0, 1);
  const int flip[8] = {5, 8, 7, 6, 1, 4, 3, 2};
  renumber_corners(flipped, 2, flip);
  cases.push_back({"a block upside down on another", flipped, 396, 250, 2.0, 1e-5});

  // Given in left-handed order: meshed mirrored.
  core::BuildingBlockSet left = fixtures::cube_set();
  const int mirror[8] = {1, 4, 3, 2, 5, 8, 7, 6};
  renumber_corners(left, 1, mirror);
  cases.push_back({"a left-handed block", left, 216, 125, 1.0, 1e-5});

  // Four blocks round one edge: the edge's nodes are one across all four.
  core::BuildingBlockSet four = fixtures::cube_set(4);
  translate(four, 2, 1, 0, 0);
  translate(four, 3, 1, 1, 0);
  translate(four, 4, 0, 1, 0);
  for (int b = 1; b <= 4; ++b) fixtures::set_divisions(four, b, 2, 2, 3);
  cases.push_back({"four blocks round an edge", four, 5 * 5 * 4, 48, 4.0, 1e-5});

  cases.push_back({"quarter electrode cap", fixtures::quarter_cap_set(), -1, -1, 0, 0});

  for (const Case& c : cases) {
    TempFolder dir;
    MesherRun run = fixtures::run_grovik3(dir, c.set);
    ASSERT_EQ(run.exit_code, 0) << c.what;
    ASSERT_TRUE(run.mesh_read) << c.what;
    if (c.nodes >= 0) {
      EXPECT_EQ(run.mesh.node_count(), c.nodes) << c.what;
      EXPECT_EQ(run.mesh.element_count(), c.elements) << c.what;
    }
    const meshcheck::Report r = meshcheck::check_mesh(run.mesh);
    EXPECT_GT(r.min_jacobian, 0) << c.what;
    EXPECT_EQ(r.close_pairs, 0) << c.what;
    EXPECT_EQ(r.inner_boundary_faces, 0) << c.what;
    EXPECT_EQ(r.overfull_faces, 0) << c.what;
    EXPECT_EQ(r.unused_nodes, 0) << c.what;
    if (c.volume > 0) {
      EXPECT_NEAR(r.volume, c.volume, c.volume * c.volume_tol) << c.what;
    }
    for (int e = 1; e <= run.mesh.element_count(); ++e)
      ASSERT_TRUE(run.mesh.object_ids(e) >= 1 && run.mesh.object_ids(e) <= c.set.block_count) << c.what;
  }
}

TEST(Grovik3, QuarterCapBlocksKeepTheirElementsInBlockOrder) {
  TempFolder dir;
  const core::BuildingBlockSet cap = fixtures::quarter_cap_set();
  MesherRun run = fixtures::run_grovik3(dir, cap);
  ASSERT_EQ(run.exit_code, 0);
  int e = 0;
  for (int b = 1; b <= 20; ++b) {
    const int n = cap.block_mesh_control(1, 1, b) * cap.block_mesh_control(2, 1, b) * cap.block_mesh_control(3, 1, b);
    for (int k = 0; k < n; ++k) ASSERT_EQ(run.mesh.object_ids(++e), b);
  }
  EXPECT_EQ(e, run.mesh.element_count());
  // The cap is a quarter: nothing below x = 0, y = 0 or z = 0 (the contact face starts at z = 0).
  for (int i = 1; i <= run.mesh.node_count(); ++i)
    for (int c = 1; c <= 3; ++c) ASSERT_GE(run.mesh.coordinates(c, i), -1e-6f);
}

// Contacts that do not share: the blocks keep their own nodes where they touch.
TEST(Grovik3, BlocksThatDoNotShareAFaceStayApart) {
  struct Case {
    const char* what;
    core::BuildingBlockSet set;
    int close_pairs;  // coincident node pairs expected; -1: some
  };
  std::vector<Case> cases;
  core::BuildingBlockSet same = fixtures::cube_set(2);  // stacked by origin in the editor: identical here
  cases.push_back({"identical cubes (faces on the same side)", same, 216});
  core::BuildingBlockSet edge = fixtures::cube_set(2);
  translate(edge, 2, 1, 1, 0);
  cases.push_back({"contact along an edge", edge, 6});
  core::BuildingBlockSet corner = fixtures::cube_set(2);
  translate(corner, 2, 1, 1, 1);
  cases.push_back({"contact at a corner", corner, 1});
  core::BuildingBlockSet unequal = fixtures::cube_set(2);
  translate(unequal, 2, 1, 0, 0);
  fixtures::set_divisions(unequal, 2, 5, 4, 5);
  cases.push_back({"unequal divisions", unequal, -1});  // the corners and a few nodes still meet
  core::BuildingBlockSet gap = fixtures::cube_set(2);
  translate(gap, 2, 1.02f, 0, 0);
  cases.push_back({"corners 0.02 mm apart", gap, 0});

  for (Case& c : cases) {
    TempFolder dir;
    MesherRun run = fixtures::run_grovik3(dir, c.set);
    ASSERT_EQ(run.exit_code, 0) << c.what;
    const int own = 216 + (c.set.block_mesh_control(1, 1, 2) + 1) * (c.set.block_mesh_control(2, 1, 2) + 1) *
                              (c.set.block_mesh_control(3, 1, 2) + 1);
    EXPECT_EQ(run.mesh.node_count(), own) << c.what;
    const meshcheck::Report r = meshcheck::check_mesh(run.mesh);
    EXPECT_GT(r.min_jacobian, 0) << c.what;
    if (c.close_pairs >= 0) {
      EXPECT_EQ(r.close_pairs, c.close_pairs) << c.what;
    } else {
      EXPECT_GT(r.close_pairs, 0) << c.what;
    }
  }
}

TEST(Grovik3, FoldedBlockEndsWithCodeTwoAndWritesNothing) {
  core::BuildingBlockSet twisted = fixtures::cube_set();
  const int twist[8] = {1, 2, 3, 4, 6, 5, 7, 8};  // top face crossed over itself
  renumber_corners(twisted, 1, twist);
  core::BuildingBlockSet pinched = fixtures::cube_set();
  pinched.block_points(1, 7, 1) = -0.5f;  // corner 7 pulled through the block
  pinched.block_points(2, 7, 1) = -0.5f;
  pinched.block_points(3, 7, 1) = -0.5f;
  for (const core::BuildingBlockSet* s : {&twisted, &pinched}) {
    TempFolder dir;
    MesherRun run = fixtures::run_grovik3(dir, *s);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.file("obj.gen")));
  }
}

TEST(Grovik3, DamagedOrInconsistentControlFilesEndWithCodeOne) {
  TempFolder ref;
  sysio::set_program_folder(ref.path);
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(fixtures::cube_set(2), ref.file("obj.mob")));
  std::string good;
  ASSERT_TRUE(sysio::read_file(ref.file("mesh3.txt"), good, std::int64_t{1} << 30));
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    const std::size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
    return t;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut file", good.substr(0, good.size() / 2)},
      {"block points of another count", replace("    2   40    0    0", "    2   39    0    0")},
      {"repeated point number", replace("\r\n    0    2 ", "\r\n    0    1 ")},
      {"unknown system number", replace("\r\n    0    3 ", "\r\n    5    3 ")},
      {"block numbers out of order", replace("\r\n    2    2   21", "\r\n    1    2   21")},
      {"length value below 1", replace("\r\n   1   1   1   1   1\r\n", "\r\n   1   0   1   1   1\r\n")},
      {"list shorter than the divisions",
       replace("   1   5   5   5\r\n   1   1   1   1   1\r\n", "   1   6   5   5\r\n   1   1   1   1   1\r\n")},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    MesherRun run = fixtures::run_grovik3_on(dir, c.text);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir.file("obj.gen"))) << c.what;
  }
  TempFolder empty;
  sysio::SpawnRequest req;
  req.program = fixtures::grovik3_path();
  req.cwd = empty.path;
  EXPECT_EQ(sysio::run_and_wait(req).code, 1);  // no mesh3.txt at all
}

TEST(Grovik3, OverTheFiveDigitLimitEndsWithCodeThree) {
  namespace bmc = formats::block_mesh_control;
  // 46: 97336 elements but 103823 nodes; 47: too many elements; 999: refused before any grid is made.
  for (int n : {46, 47, 999}) {
    TempFolder dir;
    sysio::set_program_folder(dir.path);
    core::BuildingBlockSet s = fixtures::cube_set();
    fixtures::set_divisions(s, 1, 10, 10, 10);
    ASSERT_TRUE(meshgen::write_block_mesh_control_file(s, dir.file("obj.mob")));
    bmc::BlockMeshControl c;
    ASSERT_TRUE(bmc::read(dir.file("mesh3.txt"), c));
    c.lists[0].divisions = {n, n, n};
    for (auto& l : c.lists[0].lengths) l.assign(std::size_t(n), 1);
    std::string text;
    ASSERT_TRUE(bmc::encode(c, text));
    MesherRun run = fixtures::run_grovik3_on(dir, text);
    EXPECT_EQ(run.exit_code, 3) << n;
    EXPECT_FALSE(std::filesystem::exists(dir.file("obj.gen")));
  }
}

}  // namespace

namespace {

TEST(Grovik3, UnwritableMeshFileEndsWithCodeFour) {
  TempFolder dir;
  sysio::set_program_folder(dir.path);
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(fixtures::cube_set(), dir.file("no_such_folder/obj.mob")));
  sysio::SpawnRequest req;
  req.program = fixtures::grovik3_path();
  req.cwd = dir.path;
  const sysio::ProcessResult r = sysio::run_and_wait(req);
  EXPECT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
  EXPECT_EQ(r.code, 4);
}

}  // namespace

namespace {

// Under a file-size limit (ulimit -f) the mesh file cannot be written: code 4 like any failed write,
// no mesh file and no temporary file left, never an end by SIGXFSZ.
TEST(Grovik3, AFileSizeLimitEndsWithCodeFourAndLeavesNoTemporaryFile) {
  TempFolder dir;
  sysio::set_program_folder(dir.path);
  core::BuildingBlockSet s = fixtures::cube_set();
  fixtures::set_divisions(s, 1, 10, 10, 10);
  ASSERT_TRUE(meshgen::write_block_mesh_control_file(s, dir.file("obj.mob")));
  const std::string program = fixtures::grovik3_path();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit r{16384, 16384};
    if (::chdir(dir.path.c_str()) != 0 || ::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(126);
    ::execl(program.c_str(), "grovik3", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 4);
  EXPECT_FALSE(std::filesystem::exists(dir.file("obj.gen")));
  for (const auto& e : std::filesystem::directory_iterator(dir.path))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
