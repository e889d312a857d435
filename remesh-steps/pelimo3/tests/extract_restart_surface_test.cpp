// Surface extraction in-process: the files of a single hexahedron byte for byte, shared faces,
// object numbering, every failure code, and the whole output against a literal reference of the
// step on generated and awkward meshes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "formats/restart_file.hpp"
#include "formats/tri_surface.hpp"
#include "pelimo3/extract_restart_surface.hpp"
#include "remesh_steps/kernels.hpp"
#include "restart_pair.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;
namespace ts = formats::tri_surface;

// Builds a workpiece straight from arrays: node k sits at xyz[k-1], conn holds eight node numbers
// per element in element order, and groups gives one object number per element, so conn must hold
// 8 entries per group; nothing here checks that. The failure cases vary the title's leading part:
// "1.17_x" and "restart" are expected to give status 4.
rf::Workpiece mesh(const std::vector<std::array<double, 3>>& xyz, const std::vector<int>& conn,
                   const std::vector<int>& groups, const std::string& title = "1.18_test") {
  rf::Workpiece w;
  w.title = title;
  w.title.resize(256, ' ');
  const int N = int(xyz.size()), E = int(groups.size());
  w.header.node_count = N;
  w.header.element_count = E;
  // Coordinates are stored one column per node and read back as nodes(a, k), with a from 1 to 3
  // and k counted from 1.
  w.nodes.create({3, N}, 0.0);
  for (int k = 1; k <= N; ++k)
    for (int a = 1; a <= 3; ++a) w.nodes(a, k) = xyz[std::size_t(k - 1)][std::size_t(a - 1)];
  w.element_group.create({E}, 0);
  w.elements.create({8, E}, 0);
  std::copy(groups.begin(), groups.end(), w.element_group.begin());
  // The flat copy keeps the eight corners of each element together, the layout the step passes to
  // find_boundary_faces as one span of E * 8 numbers.
  std::copy(conn.begin(), conn.end(), w.elements.begin());
  w.node_vectors.create({3, 0}, 0.0);
  return w;
}

// Hexahedra side by side along x: element e spans x = e-1 .. e.
rf::Workpiece row_of_hexahedra(const std::vector<int>& groups) {
  // Worked example for E = 1: nodes 1 to 4 lie at x = 0 and nodes 5 to 8 at x = 1, each square in
  // the order (y, z) = (0,0), (1,0), (1,1), (0,1), so node 4i + 1 is the corner (i, 0, 0).
  const int E = int(groups.size());
  std::vector<std::array<double, 3>> xyz;
  for (int i = 0; i <= E; ++i)
    for (auto [y, z] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) xyz.push_back({double(i), double(y), double(z)});
  std::vector<int> conn;
  for (int e = 0; e < E; ++e) {
    const int a = 4 * e + 1, b = 4 * e + 5;  // the yz squares at x = e and x = e + 1
    // 1-4 on z = 0 side... built as bottom face (z = 0) then top face (z = 1).
    const int c[8] = {a, b, b + 1, a + 1, a + 3, b + 3, b + 2, a + 2};
    // For e = 0, c is {1, 5, 6, 2, 4, 8, 7, 3}; neighbouring elements share the four nodes at x =
    // e + 1, which gives them one common face.
    conn.insert(conn.end(), c, c + 8);
  }
  return mesh(xyz, conn, groups);
}

// Each test gets its own folder under the system temp folder, named by process id and test name,
// so tests and concurrent test processes do not share files.
class Extract : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("pelimo3_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same name left, so the checks for obj files see only
    // this test's output.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Writes the restart and a control file as the wizard does, then runs the step.
  int run(rf::Workpiece w, const std::string& name = "fem3.rst") {
    // Each call rewrites the same restart and control file, so a test can call run several times.
    // selected_object is set to 3, which the step replaces with 0 only on success; the failure
    // tests use it to show that no part of the work was kept.
    EXPECT_TRUE(rf::write_workpiece(dir / name, w, rf::Profile::rewriter));
    rc::Control c;
    c.target_path = name;
    c.selected_object = 3;
    EXPECT_TRUE(rc::write(dir / rc::file_name, c));
    return remesh_steps::run_step_frame(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface, {dir, dir})
        .status;
  }
  rc::Control control() {
    rc::Control c;
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  std::string file(const std::string& name) {
    std::string s;
    // Reads the whole file, refusing anything over 2^30 bytes, and names the file if the read
    // fails.
    EXPECT_TRUE(sysio::read_file(dir / name, s, std::int64_t{1} << 30).ok()) << name;
    return s;
  }
  ts::Surface surface(const std::string& name) {
    ts::Surface s;
    EXPECT_TRUE(ts::read(dir / name, 1, s)) << name;
    return s;
  }
  fs::path dir;
};

TEST_F(Extract, OneHexahedronByteForByte) {
  std::vector<std::array<double, 3>> cube = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1.5}};
  // Status 0 is the shared done code. With one element in object 1, both lists read "1": list 1
  // holds restart object numbers and list 2 the element count of each.
  ASSERT_EQ(run(mesh(cube, {1, 2, 3, 4, 5, 6, 7, 8}, {1})), 0);
  rc::Control c = control();
  EXPECT_EQ(c.status_surface, 0);
  EXPECT_EQ(c.object_count, 1);
  EXPECT_EQ(c.selected_object, 0);
  EXPECT_EQ(c.object_list_1, "1");
  EXPECT_EQ(c.object_list_2, "1");
  // Nodes 1 2 3 4 7 8 5 6 become boundary nodes 1 to 8.
  const std::string expected =
      " MESH    dimension 3 ElemType Triangle  Nnode 3\r\n"
      " Coordinates\r\n"
      "     1     0.0000E+00    0.0000E+00    0.0000E+00\r\n"
      "     2     0.1000E+01    0.0000E+00    0.0000E+00\r\n"
      "     3     0.1000E+01    0.1000E+01    0.0000E+00\r\n"
      "     4     0.0000E+00    0.1000E+01    0.0000E+00\r\n"
      "     5     0.1000E+01    0.1000E+01    0.1000E+01\r\n"
      "     6     0.0000E+00    0.1000E+01    0.1500E+01\r\n"
      "     7     0.0000E+00    0.0000E+00    0.1000E+01\r\n"
      "     8     0.1000E+01    0.0000E+00    0.1000E+01\r\n"
      " end coordinates\r\n"
      " Elements\r\n"
      "     1       1      4      3      1\r\n"
      "     2       3      2      1      1\r\n"
      "     3       7      8      5      1\r\n"
      "     4       5      6      7      1\r\n"
      "     5       1      2      8      1\r\n"
      "     6       8      7      1      1\r\n"
      "     7       2      3      5      1\r\n"
      "     8       5      8      2      1\r\n"
      "     9       3      4      6      1\r\n"
      "    10       6      5      3      1\r\n"
      "    11       1      7      6      1\r\n"
      "    12       6      4      1      1\r\n"
      " end elements\r\n";
  // Worked orientation: outward face {5, 6, 7, 8} holds restart nodes that were met as boundary
  // nodes 7, 8, 5, 6, so its triangles are (7, 8, 5) and (5, 6, 7), elements 3 and 4 above.
  EXPECT_EQ(file("fem3_srf.tri.msh"), expected);
  // The object's own file numbers its nodes in the order met along the faces' outward corners.
  EXPECT_EQ(file("obj1_srf.tri.msh"),
            " MESH    dimension 3 ElemType Triangle  Nnode 3\r\n"
            " Coordinates\r\n"
            "     1     0.0000E+00    0.0000E+00    0.0000E+00\r\n"
            "     2     0.0000E+00    0.1000E+01    0.0000E+00\r\n"
            "     3     0.1000E+01    0.1000E+01    0.0000E+00\r\n"
            "     4     0.1000E+01    0.0000E+00    0.0000E+00\r\n"
            "     5     0.0000E+00    0.0000E+00    0.1000E+01\r\n"
            "     6     0.1000E+01    0.0000E+00    0.1000E+01\r\n"
            "     7     0.1000E+01    0.1000E+01    0.1000E+01\r\n"
            "     8     0.0000E+00    0.1000E+01    0.1500E+01\r\n"
            " end coordinates\r\n"
            " Elements\r\n"
            "     1       1      2      3      1\r\n"
            "     2       3      4      1      1\r\n"
            "     3       5      6      7      1\r\n"
            "     4       7      8      5      1\r\n"
            "     5       1      4      6      1\r\n"
            "     6       6      5      1      1\r\n"
            "     7       4      3      7      1\r\n"
            "     8       7      6      4      1\r\n"
            "     9       3      2      8      1\r\n"
            "    10       8      7      3      1\r\n"
            "    11       1      5      8      1\r\n"
            "    12       8      2      1      1\r\n"
            " end elements\r\n");
}

TEST_F(Extract, TwoHexahedraSharingAFace) {
  ASSERT_EQ(run(row_of_hexahedra({1, 1})), 0);
  ts::Surface s = surface("fem3_srf.tri.msh");
  // Each hexahedron has six faces, and the shared face is dropped from both sides: 10 boundary
  // faces, 20 triangles, all 12 nodes on the surface.
  EXPECT_EQ(s.triangle_count(), 20);
  EXPECT_EQ(s.vertex_count(), 12);
  EXPECT_EQ(control().object_list_2, "2");
}

TEST_F(Extract, ObjectsWithGapsAreRenumberedInOrderOfFirstElement) {
  // Objects 2 and 5 leave a gap, because the largest number 5 exceeds the count 2. They are
  // renumbered by first element: object 1 is restart object 2 (1 element), object 2 is restart
  // object 5 (2 elements).
  ASSERT_EQ(run(row_of_hexahedra({2, 5, 5})), 0);
  rc::Control c = control();
  EXPECT_EQ(c.object_count, 2);
  EXPECT_EQ(c.object_list_1, "2-5");
  EXPECT_EQ(c.object_list_2, "1-2");
  ts::Surface all = surface("fem3_srf.tri.msh"), one = surface("obj1_srf.tri.msh"), two = surface("obj2_srf.tri.msh");
  EXPECT_EQ(all.triangle_count(), 2 * 14);  // 3 elements in a row: 14 faces; objects are not split
  EXPECT_EQ(one.triangle_count(), 2 * 5);   // restart object 2: its faces except the one shared
  EXPECT_EQ(two.triangle_count(), 2 * 9);
  EXPECT_EQ(one.vertex_count(), 8);
  // Triangles carry the restart object number, not the new one.
  for (int t = 1; t <= one.triangle_count(); ++t) EXPECT_EQ(one.objects(t), 2);
  for (int t = 1; t <= two.triangle_count(); ++t) EXPECT_EQ(two.objects(t), 5);
  // Only one file per object is written, so two objects give no obj3.
  EXPECT_FALSE(fs::exists(dir / "obj3_srf.tri.msh"));

  // Numbers without gaps keep their order: objects 2, 1 stay 1 and 2.
  ASSERT_EQ(run(row_of_hexahedra({2, 1, 1})), 0);
  EXPECT_EQ(control().object_list_1, "1-2");
  EXPECT_EQ(control().object_list_2, "2-1");
}

TEST_F(Extract, FailuresLeaveTheOldSurfacesAndSetTheirCode) {
  // A successful run first leaves surface files, so each failure below can be shown to leave them
  // as they were.
  ASSERT_EQ(run(row_of_hexahedra({1})), 0);
  const std::string old = file("fem3_srf.tri.msh");

  // Codes: 4 when the reader reports an unsupported version; 2 for an object number below 1, for
  // no elements, and for an object without a boundary face.
  struct Case {
    const char* name;
    rf::Workpiece w;
    int status;
  } cases[] = {
      {"version 1.17", mesh({}, {}, {}, "1.17_x"), 4},
      {"no version", mesh({}, {}, {}, "restart"), 4},
      {"object 0", row_of_hexahedra({1, 0}), 2},
      {"no elements", mesh({{0, 0, 0}}, {}, {}), 2},
      {"an object inside another has no boundary face",
       [] {
         // A 3 x 3 x 3 block whose middle element is object 2.
         std::vector<std::array<double, 3>> xyz;
         for (int k = 0; k <= 3; ++k)
           for (int j = 0; j <= 3; ++j)
             for (int i = 0; i <= 3; ++i) xyz.push_back({double(i), double(j), double(k)});
         std::vector<int> conn, groups;
         // Numbers the 4 x 4 x 4 lattice built above, x fastest: id(1, 1, 1) = 1 + 1 + 4 * (1 + 4)
         // = 22.
         auto id = [](int i, int j, int k) { return 1 + i + 4 * (j + 4 * k); };
         for (int k = 0; k < 3; ++k)
           for (int j = 0; j < 3; ++j)
             for (int i = 0; i < 3; ++i) {
               const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                                 id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
               conn.insert(conn.end(), c, c + 8);
               // The middle element's six faces are all shared with object 1, so object 2 has no
               // boundary face and the step returns 2.
               groups.push_back(i == 1 && j == 1 && k == 1 ? 2 : 1);
             }
         return mesh(xyz, conn, groups);
       }(),
       2},
  };
  for (Case& k : cases) {
    EXPECT_EQ(run(k.w), k.status) << k.name;
    EXPECT_EQ(control().status_surface, k.status) << k.name;
    EXPECT_EQ(control().selected_object, 3) << k.name;  // nothing of the work is kept
    // All these cases return before the first surface file is staged.
    EXPECT_EQ(file("fem3_srf.tri.msh"), old) << k.name;
  }

  // A missing restart, and one whose elements name a node that does not exist.
  rc::Control c;
  // The named file does not exist; the read fails with a status other than unsupported, so the
  // step returns 2.
  c.target_path = "missing.rst";
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  EXPECT_EQ(
      remesh_steps::run_step_frame(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface, {dir, dir}).status,
      2);
  rf::Workpiece damaged = row_of_hexahedra({1});
  // Node 66 does not exist in this 8-node mesh; the expected status is 2.
  damaged.elements(8, 1) = 66;
  ASSERT_TRUE(rf::write_workpiece(dir / "damaged.rst", damaged, rf::Profile::rewriter));
  c.target_path = "damaged.rst";
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  EXPECT_EQ(
      remesh_steps::run_step_frame(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface, {dir, dir}).status,
      2);
  EXPECT_EQ(file("fem3_srf.tri.msh"), old);
}

TEST_F(Extract, AnAbsoluteRestartPathIsTakenAsItIs) {
  fs::create_directories(dir / "elsewhere");
  rf::Workpiece w = row_of_hexahedra({1});
  ASSERT_TRUE(rf::write_workpiece(dir / "elsewhere" / "fem3.rst", w, rf::Profile::rewriter));
  rc::Control c;
  // An absolute path is not joined to the run folder: the restart is read from the subfolder,
  // while the surfaces still go to the run folder.
  c.target_path = (dir / "elsewhere" / "fem3.rst").string();
  ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  EXPECT_EQ(
      remesh_steps::run_step_frame(remesh_steps::Program::pelimo3, pelimo3::extract_restart_surface, {dir, dir}).status,
      0);
  EXPECT_TRUE(fs::exists(dir / "fem3_srf.tri.msh"));
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "fem3_srf.tri.msh"));
}

// The step as written: boundary faces by the all-pairs search, orientation by a search of every
// element from the first, objects, and both kinds of file. Returns the files by name.
std::map<std::string, std::string> literal_extraction(const rf::Workpiece& w, std::vector<int>& map_out) {
  // Compares the step with brute-force searches: a face of e is inner when any other element has a
  // detection face holding its four nodes, checked over every element, so the cost grows with E
  // squared.
  const int E = w.header.element_count;
  auto node = [&](int e, int pos) { return w.elements(pos, e); };
  const auto& det = remesh_steps::detection_faces;
  const int outward[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 4, 8, 7}, {1, 5, 8, 4}};
  // Asks whether each of the four nodes appears among element l's four positions; order and
  // repeats are ignored, so a face with a repeated node can be held by a face with fewer distinct
  // nodes.
  auto holds = [&](int l, const int* face_positions, const int* nodes) {
    for (int j = 0; j < 4; ++j) {
      bool found = false;
      for (int p = 0; p < 4; ++p) found = found || node(l, face_positions[p]) == nodes[j];
      if (!found) return false;
    }
    return true;
  };
  std::vector<int> list;
  std::vector<std::array<int, 4>> faces;
  std::vector<int> objects;
  for (int e = 1; e <= E; ++e)
    for (int k = 0; k < 6; ++k) {
      int q[4];
      for (int j = 0; j < 4; ++j) q[j] = node(e, det[std::size_t(k)][std::size_t(j)]);
      bool inner = false;
      for (int l = 1; l <= E && !inner; ++l)
        for (int m = 0; m < 6 && !inner; ++m) inner = l != e && holds(l, det[std::size_t(m)].data(), q);
      if (inner) continue;
      // Boundary nodes are numbered in the order first met along the detection faces, as the step
      // does.
      for (int n : q)
        if (std::find(list.begin(), list.end(), n) == list.end()) list.push_back(n);
      std::array<int, 4> o{};
      bool done = false;
      // Takes the first outward face holding the nodes, searching from element 1, where the step
      // searches only the face's own element; the last test checks that both give the same bytes.
      for (int l = 1; l <= E && !done; ++l)
        for (int m = 0; m < 6 && !done; ++m)
          if (holds(l, outward[m], q)) {
            for (int j = 0; j < 4; ++j) o[std::size_t(j)] = node(l, outward[m][j]);
            done = true;
          }
      for (int& n : o) n = int(std::find(list.begin(), list.end(), n) - list.begin()) + 1;
      faces.push_back(o);
      // Each face keeps the object number of its own element, not that of the element whose
      // outward face set its order.
      objects.push_back(w.element_group(e));
    }
  std::vector<int> distinct;
  for (int g : objects)
    if (std::find(distinct.begin(), distinct.end(), g) == distinct.end()) distinct.push_back(g);
  const int K = int(distinct.size());
  std::vector<int> map;
  // Same choice as the step: renumber by first element only when the largest number exceeds the
  // count, so {2, 5} maps to 2, 5 and {1, 2} stays 1, 2.
  if (*std::max_element(distinct.begin(), distinct.end()) > K) {
    for (int e = 1; e <= E; ++e)
      if (std::find(map.begin(), map.end(), w.element_group(e)) == map.end()) map.push_back(w.element_group(e));
  } else {
    for (int k = 1; k <= K; ++k) map.push_back(k);
  }
  map_out = map;
  auto write = [&](const std::vector<int>& nodes, const std::vector<std::array<int, 4>>& fs_,
                   const std::vector<int>& obj) {
    // Integers are right-aligned in width 5, coordinates written as e(value, 12, 4), lines end in
    // CR LF, and each face becomes triangles (a, b, c) and (c, d, a), numbered on from 1.
    std::string s = " MESH    dimension 3 ElemType Triangle  Nnode 3\r\n Coordinates\r\n";
    for (std::size_t n = 0; n < nodes.size(); ++n) {
      s += ' ';
      s += sysio::i(long(n + 1), 5);
      s += "   ";
      for (int a = 1; a <= 3; ++a) {
        s += sysio::e(w.nodes(a, nodes[n]), 12, 4);
        if (a < 3) s += "  ";
      }
      s += "\r\n";
    }
    s += " end coordinates\r\n Elements\r\n";
    int t = 0;
    for (std::size_t f = 0; f < fs_.size(); ++f) {
      const auto& n = fs_[f];
      for (auto tri : {std::array<int, 3>{n[0], n[1], n[2]}, std::array<int, 3>{n[2], n[3], n[0]}}) {
        s += ' ';
        s += sysio::i(++t, 5);
        s += "   ";
        for (int v : tri) {
          s += sysio::i(v, 5);
          s += "  ";
        }
        s += sysio::i(obj[f], 5);
        s += "\r\n";
      }
    }
    return s + " end elements\r\n";
  };
  std::map<std::string, std::string> files;
  files["fem3_srf.tri.msh"] = write(list, faces, objects);
  for (int k = 1; k <= K; ++k) {
    std::vector<int> local;
    std::vector<std::array<int, 4>> lf;
    std::vector<int> lo;
    for (std::size_t f = 0; f < faces.size(); ++f) {
      // Keeps only this object's faces and numbers their nodes in the order first met.
      if (objects[f] != map[std::size_t(k - 1)]) continue;
      std::array<int, 4> n{};
      for (int j = 0; j < 4; ++j) {
        auto it = std::find(local.begin(), local.end(), faces[f][std::size_t(j)]);
        if (it == local.end()) {
          local.push_back(faces[f][std::size_t(j)]);
          it = local.end() - 1;
        }
        n[std::size_t(j)] = int(it - local.begin()) + 1;
      }
      lf.push_back(n);
      lo.push_back(objects[f]);
    }
    std::vector<int> restart_nodes;
    // Local numbers refer to boundary nodes; these become restart node numbers again to look up
    // coordinates.
    for (int b : local) restart_nodes.push_back(list[std::size_t(b - 1)]);
    files["obj" + std::to_string(k) + "_srf.tri.msh"] = write(restart_nodes, lf, lo);
  }
  return files;
}

TEST_F(Extract, FastEqualsLiteralOnGeneratedAndAwkwardMeshes) {
  std::vector<std::pair<std::string, rf::Workpiece>> cases;
  for (auto sym : {bench_gen::Symmetry::none, bench_gen::Symmetry::quarter}) {
    bench_gen::RestartPairSpec spec;
    spec.symmetry = sym;
    // Objects 2, 5, 9, 7 have gaps, so both generated restarts take the renumbering path.
    spec.groups = {2, 5, 9, 7};
    cases.push_back({sym == bench_gen::Symmetry::none ? "spot weld" : "spot weld, quarter",
                     bench_gen::make_restart_pair(spec).workpiece});
  }
  {
    // Repeated nodes inside elements and a duplicate element: the degenerate faces' own element is
    // where an earlier outward face may already hold all their nodes.
    rf::Workpiece w = row_of_hexahedra({1, 1, 3, 3});
    // Element 1's corner 2 equals corner 1 and its corner 6 equals corner 5; element 4's corner 3
    // equals corner 4, so some faces repeat a node.
    w.elements(2, 1) = w.elements(1, 1);
    w.elements(6, 1) = w.elements(5, 1);
    w.elements(3, 4) = w.elements(4, 4);
    cases.push_back({"repeated nodes", w});
  }
  {
    // Element 5 duplicates element 4: both lose every face, object 2 keeps element 3's.
    rf::Workpiece d = row_of_hexahedra({1, 1, 2, 2, 2});
    for (int j = 1; j <= 8; ++j) d.elements(j, 5) = d.elements(j, 4);
    cases.push_back({"duplicate element", d});
  }
  for (auto& [name, w] : cases) {
    // The step reads coordinates back from the written restart, while the reference reads w
    // directly; snapping first gives both the same values.
    rf::snap_small_coordinates(w);  // as the restart file holds them
    std::vector<int> map;
    const auto expected = literal_extraction(w, map);
    ASSERT_EQ(run(w), 0) << name;
    rc::Control c = control();
    EXPECT_EQ(c.object_list_1, rc::join_dash_list(map)) << name;
    EXPECT_EQ(c.object_count, int(map.size())) << name;
    for (const auto& [file_name, bytes] : expected) {
      // EXPECT_TRUE on the comparison makes a mismatch print only the case and file name, not both
      // whole files.
      EXPECT_TRUE(file(file_name) == bytes) << name << ": " << file_name;
    }
  }
}

}  // namespace
