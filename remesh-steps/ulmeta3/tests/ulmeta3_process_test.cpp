// The wizard's road: the real ulmeta3 started by absolute path, without arguments, in a temporary
// folder holding the control file and the new restart written by the field transfer. The codes and
// the list written into the restart, each status with the restart left as it was, no temporary
// file left. Then a model file named in the control file, coded on its own planes and read back
// whole by the main program's reader.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "formats/model_file.hpp"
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
  const std::string kept = w.title.substr(0, 255);
  EXPECT_EQ(r.title, " " + kept);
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

// A cube of 2 x 2 x 2 elements over [0, 2]^3 as the main program writes its model file: one object,
// one tool plate, and the object names, node kinds and boxes behind the tool surfaces.
formats::ModelFileContent cube_model(const std::string& path) {
  formats::ModelFileContent c;
  c.path = path;
  const int n = 27, e = 8;
  c.node_count = n;
  c.element_count = e;
  c.coordinates.create(3, n);
  auto node = [](int i, int j, int k) { return 1 + i + 3 * j + 9 * k; };
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        c.coordinates(1, node(i, j, k)) = float(i);
        c.coordinates(2, node(i, j, k)) = float(j);
        c.coordinates(3, node(i, j, k)) = float(k);
      }
  c.element_objects.create(e);
  c.connectivity.create(8, e);
  int el = 0;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        ++el;
        const int corners[8] = {
            node(i, j, k),     node(i + 1, j, k),     node(i + 1, j + 1, k),     node(i, j + 1, k),
            node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1), node(i, j + 1, k + 1)};
        c.element_objects(el) = 1;
        for (int p = 1; p <= 8; ++p) c.connectivity(p, el) = corners[p - 1];
      }
  c.surface_node_count = 2;
  c.surface_nodes.create(n);
  c.surface_nodes(1) = 5;  // a stale list and code: the step computes both anew
  c.surface_nodes(2) = 14;
  c.surface_codes.create(n);
  c.surface_codes(14) = 111.0f;
  c.object_count = 1;
  c.symmetry_yz = 1;  // the planes x = 0 and y = 0
  c.symmetry_zx = 1;
  c.tool_count = 1;
  c.layer_links.create(5, 1);
  c.layer_links(1, 1) = 1;
  c.layer_settings = core::OneBased<float, 2>::filled({8, 1}, 0.5f);
  c.tool_mechanical_connection = core::OneBased<std::int32_t, 1>::filled({9}, 2);
  c.tool_widths = core::OneBased<float, 2>::filled({2, 9}, 4.0f);
  c.facet_capacity = 2;
  c.node_capacity = 4;
  c.tool_facet_counts.create(9);
  c.tool_node_counts.create(9);
  c.tool_facet_counts(1) = 2;
  c.tool_node_counts(1) = 4;
  c.tool_facets.create(9, 2, 3);
  c.tool_nodes.create(9, 4, 3);
  const float plate[4][2] = {{-1, -1}, {3, -1}, {3, 3}, {-1, 3}};
  for (int p = 1; p <= 4; ++p) {
    c.tool_nodes(1, p, 1) = plate[p - 1][0];
    c.tool_nodes(1, p, 2) = plate[p - 1][1];
    c.tool_nodes(1, p, 3) = 2.0f;
  }
  const int facets[2][3] = {{1, 2, 3}, {1, 3, 4}};
  for (int f = 1; f <= 2; ++f)
    for (int v = 1; v <= 3; ++v) c.tool_facets(1, f, v) = facets[f - 1][v - 1];
  c.naming_codes = core::OneBased<std::int32_t, 1>::filled({1}, 1);
  c.join_partners.create(1);
  c.centroids = core::OneBased<float, 2>::filled({3, 1}, 1.0f);
  c.category_names = core::OneBased<std::string, 1>::filled({1}, "Workpiece");
  c.object_names = core::OneBased<std::string, 1>::filled({1}, "Sheet");
  c.node_kinds.create(2, n);
  c.node_kinds(1, 27) = 3;
  c.node_connections.create(n);
  c.node_connections(27) = 1;
  c.boxes.create(3, 2, 1);
  for (int a = 1; a <= 3; ++a) c.boxes(a, 2, 1) = 2.0f;
  return c;
}

TEST_F(Ulmeta3Process, CodesAModelFileOnItsOwnPlanesAndKeepsEverythingElse) {
  const formats::ModelFileContent before = cube_model("case.dat");
  ASSERT_TRUE(formats::model_file::write(dir / "case.dat", before));
  wizard_control("case.dat", 0, 0, 0, 0);  // the control file's planes are off: the file's count
  EXPECT_EQ(start(), 0);
  rc::Control c = control();
  EXPECT_EQ(c.status_boundary, 0);
  EXPECT_EQ(c.symmetry_xy, 0);
  EXPECT_EQ(c.symmetry_yz, 1);
  EXPECT_EQ(c.symmetry_zx, 1);
  EXPECT_EQ(c.selected_object, 2);

  formats::ModelFileContent after;
  formats::ModelFileReadInfo info;
  ASSERT_TRUE(formats::model_file::read(dir / "case.dat", after, info));
  EXPECT_TRUE(info.complete);
  int coded = 0;
  for (int v = 1; v <= after.node_count; ++v) {
    const bool on_x = before.coordinates(1, v) == 0, on_y = before.coordinates(2, v) == 0;
    EXPECT_EQ(after.surface_codes(v), float(100 * on_x + 10 * on_y)) << v;
    coded += on_x || on_y;
  }
  EXPECT_EQ(info.failure_code, 0);
  EXPECT_EQ(after.coded_node_count, coded);
  // The outer nodes but those only on the two coded sides (their centres and the middle of their
  // common edge).
  EXPECT_EQ(after.surface_node_count, 23);
  // The rest as the main program wrote it; the path line gains the one blank of the rewrite.
  EXPECT_EQ(after.path, " case.dat");
  after.path = before.path;
  after.surface_node_count = before.surface_node_count;
  after.surface_nodes = before.surface_nodes;
  after.surface_codes = before.surface_codes;
  std::string a, b;
  ASSERT_TRUE(formats::model_file::encode(after, {}, a));
  ASSERT_TRUE(formats::model_file::encode(before, {}, b));
  EXPECT_EQ(a, b);
  EXPECT_EQ(names(), (std::vector<std::string>{"case.dat", "dorvax3.dat"}));
}

TEST_F(Ulmeta3Process, AModelFileThatDoesNotReadGivesStatus2AndStaysAsItWas) {
  ASSERT_TRUE(formats::model_file::write(dir / "case.dat", cube_model("case.dat")));
  const std::string whole = file("case.dat");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "cut.dat", std::string_view(whole.substr(0, 900))).ok());
  for (const char* name : {"none.dat", "cut.dat"}) {
    wizard_control(name, 0, 0, 0, 0);
    EXPECT_EQ(start(), 0) << name;
    rc::Control c = control();
    EXPECT_EQ(c.status_boundary, 2) << name;
    EXPECT_EQ(c.symmetry_yz, 0) << name;
  }
  EXPECT_EQ(file("cut.dat"), whole.substr(0, 900));
  EXPECT_EQ(names(), (std::vector<std::string>{"case.dat", "cut.dat", "dorvax3.dat"}));
}

}  // namespace
