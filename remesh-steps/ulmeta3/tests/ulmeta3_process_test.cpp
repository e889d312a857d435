// The wizard's road: the real ulmeta3 started by absolute path, without arguments, in a temporary
// folder holding the control file and the new restart written by the field transfer. The codes and
// the list written into the restart, each status with the restart left as it was, no temporary
// file left.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "restart_pair.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

class Ulmeta3Process : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ulmeta3_run_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The wizard's control file for the boundary step: half symmetry about x = 0 and y = 0 here.
  void wizard_control(const std::string& restart, int slot = 0, int mode = 1, int yz = 1, int zx = 1) {
    rc::Control c;
    c.target_path = (dir / restart).string();
    c.input_kind = mode;
    c.symmetry_yz = yz;
    c.symmetry_zx = zx;
    c.status_boundary = slot;
    c.selected_object = 2;
    ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  }
  rf::Workpiece quarter() {
    bench_gen::RestartPairSpec spec;
    spec.symmetry = bench_gen::Symmetry::quarter;
    spec.transfer_blocks = true;
    return bench_gen::make_restart_pair(spec).workpiece;
  }
  int start() {
    sysio::SpawnRequest request;
    request.program = ULMETA3_PROGRAM;
    request.cwd = dir;
    sysio::ProcessResult r = sysio::run_and_wait(request);
    EXPECT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
    return r.code;
  }
  rc::Control control() {
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  std::string file(const std::string& name) {
    std::string s;
    EXPECT_TRUE(sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) << name;
    return s;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
  fs::path dir;
};

TEST_F(Ulmeta3Process, CodesTheSymmetryPlanesOfTheNewRestart) {
  rf::Workpiece w = quarter();
  ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::transfer));
  fs::copy_file(dir / "case_fem_5.rs2", dir / "transfer.rs2");
  wizard_control("case_fem_5.rst");
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_boundary, 0);

  rf::Workpiece r;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", r));
  const int n = r.header.node_count;
  ASSERT_EQ(n, w.header.node_count);
  int coded = 0, on_planes = 0;
  for (int v = 1; v <= n; ++v) {
    const bool on_x = std::fabs(r.nodes(1, v)) < 1e-8, on_y = std::fabs(r.nodes(2, v)) < 1e-8;
    if (r.boundary_code(v) != 0) {
      ++coded;
      EXPECT_EQ(r.boundary_code(v), 100 * on_x + 10 * on_y) << v;
    }
    on_planes += on_x || on_y;
  }
  EXPECT_GT(coded, 0);
  EXPECT_EQ(r.header.coded_node_count, coded);
  EXPECT_LE(coded, on_planes);
  // The list: fewer nodes than the whole surface, each one a node of the mesh, none repeated.
  EXPECT_EQ(r.header.surface_node_count, r.surface_nodes.count());
  std::vector<int> list(r.surface_nodes.begin(), r.surface_nodes.end());
  std::sort(list.begin(), list.end());
  EXPECT_EQ(std::adjacent_find(list.begin(), list.end()), list.end());
  // Everything else as the transfer wrote it, but for the decimals of the rewriting steps; the
  // title is written after one blank, as every rewrite of a restart writes it.
  ASSERT_TRUE(rf::read_workpiece(dir / "transfer.rs2", w));
  EXPECT_EQ(r.title, " " + w.title.substr(0, 255));
  r.title = w.title;
  r.surface_nodes = w.surface_nodes;
  r.header.surface_node_count = w.header.surface_node_count;
  r.boundary_code = w.boundary_code;
  r.header.coded_node_count = w.header.coded_node_count;
  std::string a, b;
  ASSERT_TRUE(rf::encode_workpiece(r, rf::Profile::rewriter, a));
  ASSERT_TRUE(rf::encode_workpiece(w, rf::Profile::rewriter, b));
  const auto diff = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  EXPECT_TRUE(diff.first == a.end() && diff.second == b.end())
      << "first difference at byte " << (diff.first - a.begin()) << ": "
      << a.substr(std::size_t(std::max<std::ptrdiff_t>(0, diff.first - a.begin() - 80)), 160);
  EXPECT_EQ(names(), (std::vector<std::string>{"case_fem_5.rs2", "dorvax3.dat", "transfer.rs2"}));
}

TEST_F(Ulmeta3Process, NoPlaneGivesStatus5AndCanRunAgain) {
  rf::Workpiece w = quarter();
  ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter));
  wizard_control("case_fem_5.rst", 0, 1, 0, 0);
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_boundary, 5);
  rf::Workpiece r;
  ASSERT_TRUE(rf::read_workpiece(dir / "case_fem_5.rs2", r));
  EXPECT_EQ(r.header.coded_node_count, 0);
  EXPECT_GT(r.header.surface_node_count, 0);
  // Status 5 lets the step run again.
  wizard_control("case_fem_5.rst", 5);
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_boundary, 0);
}

TEST_F(Ulmeta3Process, EachFailureLeavesTheRestartAndItsCode) {
  rf::Workpiece w = quarter();
  ASSERT_TRUE(rf::write_workpiece(dir / "case_fem_5.rs2", w, rf::Profile::rewriter));
  std::string text = file("case_fem_5.rs2");
  std::string old_version = text;
  old_version.replace(0, 6, " 1.17_");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "old.rs2", std::string_view(old_version)).ok());
  std::string cut = text.substr(0, text.size() / 3);
  ASSERT_TRUE(sysio::write_file_atomically(dir / "cut.rs2", std::string_view(cut)).ok());
  // A face on the plane y = 0 whose corners all lie in one point has no plane.
  rf::Workpiece flat = w;
  for (int e = 1; e <= flat.header.element_count; ++e) {
    const int* q = flat.elements.entry(e);
    int on = 0;
    for (int p : {0, 1, 4, 5}) on += std::fabs(flat.nodes(2, q[p])) < 1e-8;  // the face of slots 1, 2, 5, 6
    if (on < 4) continue;
    for (int p : {0, 1, 4, 5})
      for (int a = 1; a <= 3; ++a) flat.nodes(a, q[p]) = flat.nodes(a, q[0]);
    break;
  }
  ASSERT_TRUE(rf::write_workpiece(dir / "flat.rs2", flat, rf::Profile::rewriter));
  const std::vector<std::string> files = {"case_fem_5.rs2", "old.rs2", "cut.rs2", "flat.rs2"};
  std::vector<std::string> before;
  for (const std::string& f : files) before.push_back(file(f));

  struct Case {
    const char* name;
    std::string restart;
    int slot, mode;
    int expected;
  } cases[] = {
      {"missing restart", "none.rst", 0, 1, 4},    {"restart cut short", "cut.rst", 0, 1, 4},
      {"format version 1.17", "old.rst", 0, 1, 6}, {"own slot not 0 or 5", "case_fem_5.rst", 2, 1, 3},
      {"input kind 2", "case_fem_5.rst", 0, 2, 5}, {"face without a plane", "flat.rst", 0, 1, 7},
  };
  for (const Case& k : cases) {
    wizard_control(k.restart, k.slot, k.mode);
    EXPECT_EQ(start(), 0) << k.name;
    rc::Control c = control();
    EXPECT_EQ(c.status_boundary, k.expected) << k.name;
    EXPECT_EQ(c.selected_object, 2) << k.name;
    for (std::size_t f = 0; f < files.size(); ++f) EXPECT_EQ(file(files[f]), before[f]) << k.name << ": " << files[f];
    for (const std::string& name : names()) EXPECT_NE(name[0], '.') << k.name << ": " << name << " left behind";
  }
}

TEST_F(Ulmeta3Process, WithoutAControlFileWritesOneWithStatus1) {
  EXPECT_EQ(start(), 0);
  EXPECT_EQ(control().status_boundary, 1);
  EXPECT_EQ(names(), std::vector<std::string>{"dorvax3.dat"});
}

}  // namespace
