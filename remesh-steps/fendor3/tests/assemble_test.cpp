// The assembly in process: the list rules, a carried-over object's file byte for byte, the Part's
// cases as a table of folders, every failure code with what it leaves, and the whole output of the
// fast joining against the plain scans on generated objects.
#include <gtest/gtest.h>

#include "../../common/tests/support/literal_joining.hpp"
#include "assembly_folder.hpp"
#include "remesh_pair.hpp"

namespace {

using namespace fendor3_test;

// Each row is run through both functions, reading one text as a remeshed list and as a group list.
// Non-integer tokens count as group 1 but as no flag, and a count of 0 takes no token.
TEST(AssemblyLists, TokensFlagsAndGroups) {
  struct Case {
    const char* list;
    int count;
    std::vector<char> flags;
    std::vector<int> groups;
  };
  const Case cases[] = {
      {"none", 3, {0, 0, 0}, {1, 0, 0}},  // "none" names no object; as a group list its token is no integer
      {"2-3", 3, {0, 1, 1}, {2, 3, 0}},
      {"1-7-x-3", 3, {1, 0, 0}, {1, 7, 1}},  // 7 is out of range, x no integer; at most three tokens
      {"  2 ", 3, {0, 1, 0}, {2, 0, 0}},
      {"3 1", 3, {1, 0, 1}, {3, 1, 0}},  // without a dash a token ends at a blank
      {"-2", 2, {0, 1}, {1, 2}},         // an empty token before the dash
      {"4-2", 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(fendor3::remeshed_flags(c.list, c.count), c.flags);
    EXPECT_EQ(fendor3::restart_groups(c.list, c.count), c.groups);
  }
  // The target's folder is kept and its own file name dropped.
  EXPECT_EQ(fendor3::object_file_name("w/sub/case_fem_5.rst", 10), "w/sub/obj10.gen");
  EXPECT_EQ(fendor3::object_file_name("case_fem_5.rst", 3), "obj3.gen");
  // Leading blanks do not stop the placeholder from matching.
  EXPECT_EQ(fendor3::assembled_mesh_name("  Insert the title of the model"), "mesh3.gen");
  EXPECT_EQ(fendor3::assembled_mesh_name("w/case_fem_12.rst"), "w/case_fem_12.gen");
  EXPECT_EQ(fendor3::assembled_mesh_name("ab"), "gen");
}

// Uses the shared folder fixture unchanged. Each test sets its control with prepare and runs the
// step in process.
class Assembly : public AssemblyFolder {};

// Two unit hexahedra of groups 4 and 2; node 1 at (-0.0009, 0.001, 0.0011).
rf::Workpiece two_groups() {
  // Element 1 (restart nodes 1..8) is group 4 and element 2 (nodes 5..12) is group 2, so the two
  // elements share the square at x = 1.
  rf::Workpiece w = row_of_hexahedra({4, 2});
  w.nodes(1, 1) = -0.0009;
  w.nodes(2, 1) = 0.001;
  w.nodes(3, 1) = 0.0011;
  return w;
}

TEST_F(Assembly, CarriedObjectFileByteForByteAndTheAssembledMesh) {
  // No object is remeshed, so both object files are cut from the restart: object 1 from group 4
  // and object 2 from group 2.
  write_restart(two_groups());
  prepare(2, "none", "4-2");
  ASSERT_EQ(run(), 0);
  // The restart holds node 1 as its writer left it: -0.0009 written as 0, 0.001 and 0.0011 kept.
  const std::string Z = "     0.0000000E+00", O = "     0.1000000E+01";
  auto node = [](const char* n, const std::string& x, const std::string& y, const std::string& z) {
    return std::string("  ") + n + "    " + x + "  " + y + "  " + z + "\r\n";
  };
  // The title field is the name padded to 258 characters, followed by the node and element counts
  // 8 and 1. The element line holds element number 1, group 4 and the eight nodes of restart
  // element 1.
  const std::string obj1 =
      "  obj1.gen" + std::string(248, ' ') + "\r\n" + "      8      1\r\n" +
      node("    1", Z, "     0.1000000E-02", "     0.1100000E-02") + node("    2", Z, O, Z) + node("    3", Z, O, O) +
      node("    4", Z, Z, O) + node("    5", O, Z, Z) + node("    6", O, O, Z) + node("    7", O, O, O) +
      node("    8", O, Z, O) +
      "           1         4         1         5         6         2         4         8         7         3\r\n";
  EXPECT_EQ(read("obj1.gen"), obj1);

  // Object 2: restart nodes 5..12 renumbered 1..8, group 2 in its element line.
  gm::GeneratedMesh g;
  core::OneBased<double, 2> x;
  ASSERT_TRUE(gm::read_exact(dir / "obj2.gen", g, x));
  EXPECT_EQ(g.title, "  obj2.gen");
  EXPECT_EQ(g.object_ids(1), 2);
  EXPECT_EQ(std::vector<int>(g.connectivity.begin(), g.connectivity.end()), (std::vector<int>{1, 5, 6, 2, 4, 8, 7, 3}));

  // The assembled mesh: object 1's nodes first, the small coordinates zeroed (0.0011 kept), object
  // numbers 1 and 2, the control record as title.
  ASSERT_TRUE(gm::read_exact(dir / "case_fem_5.gen", g, x));
  // There are 16 nodes, not 12, because each object brings its own copy of the shared square.
  EXPECT_EQ(g.node_count(), 16);
  EXPECT_EQ(x(1, 1), 0.0);
  EXPECT_EQ(x(2, 1), 0.0);
  EXPECT_EQ(x(3, 1), 0.0011);
  // The title is read back with two leading blanks, just as obj2.gen's title above.
  EXPECT_EQ(g.title, "  case_fem_5.rst");
  EXPECT_EQ(g.object_ids(1), 1);
  EXPECT_EQ(g.object_ids(2), 2);
  // Element 2's first node is object 2's node 1, shifted by object 1's eight nodes.
  EXPECT_EQ(g.connectivity(1, 2), 9);
  const std::string post = read("fem3_rs3.post.msh");
  // The post mesh lists node 1 with its small x and y already zeroed.
  const std::string head =
      " # workpiece\r\n MESH \"workpiece\"  Dimension 3  Elemtype Hexahedra  Nnode 8\r\n # nodal coordinates\r\n "
      "coordinates\r\n" +
      node("    1", Z, Z, "     0.1100000E-02");
  EXPECT_EQ(post.substr(0, head.size()), head);
  // In the post mesh, element 1's line ends with its object number 1.
  EXPECT_NE(post.find("\r\n end coordinates\r\n # topology and material number\r\n elements\r\n"
                      "           1         1         5         6         2         4         8         7         3"
                      "         1\r\n"),
            std::string::npos);
  EXPECT_EQ(post.substr(post.size() - 15), " end elements\r\n");
  EXPECT_EQ(written_control().status_assemble, 0);
  // selected_object is left as prepare set it.
  EXPECT_EQ(written_control().selected_object, 2);
}

TEST_F(Assembly, PartCases) {
  // Builds a unit cube moved by x0 along x and by z0 along z, with its corners in hexahedron
  // order.
  auto hexahedron = [](double x0, double z0) {
    std::vector<double> xyz;
    for (auto [x, y, z] : std::vector<std::array<double, 3>>{
             {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}})
      xyz.insert(xyz.end(), {x + x0, y, z + z0});
    return xyz;
  };
  const std::vector<int> conn{1, 2, 3, 4, 5, 6, 7, 8};
  // The remesher's files carry object id 77 and their own title. The assembly numbers objects by
  // file index instead, as object_ids(2) == 2 below shows.
  auto remeshed = [&](int k, double x0, double z0 = 0) {
    put("obj" + std::to_string(k) + ".gen", object_file(hexahedron(x0, z0), conn, 77, "from the remesher"));
  };

  {
    SCOPED_TRACE("every object remeshed: the restart is not opened");
    // The assembled mesh zeroes coordinates below 0.001 in single precision: -0.0009 and 0.001, not 0.0011.
    std::vector<double> first = hexahedron(0, 0);
    first[0] = -0.0009;
    first[1] = 0.001;
    first[2] = 0.0011;
    put("obj1.gen", object_file(first, conn, 77, "from the remesher"));
    remeshed(2, 5);
    // The target names a restart that does not exist; the run still succeeds because no object is
    // carried over.
    prepare(2, "1-2", "4-2", "missing_fem_5.rst");
    EXPECT_EQ(run(), 0);
    gm::GeneratedMesh g;
    core::OneBased<double, 2> x;
    ASSERT_TRUE(gm::read_exact(dir / "missing_fem_5.gen", g, x));
    EXPECT_EQ(g.node_count(), 16);
    EXPECT_EQ(g.object_ids(2), 2);
    EXPECT_EQ(x(1, 1), 0.0);
    EXPECT_EQ(x(2, 1), 0.0);
    EXPECT_EQ(x(3, 1), 0.0011);
  }
  {
    SCOPED_TRACE("2-3 of 3: object 1 from the restart, first in the mesh");
    write_restart(two_groups());
    remeshed(2, 5);
    remeshed(3, 9);
    // Object 1 is carried from group 4, the restart's first element, and comes first. Objects 2
    // and 3 start at nodes 9 and 17, with x = 5 and x = 9.
    prepare(3, "2-3", "4-2-1");
    EXPECT_EQ(run(), 0);
    gm::GeneratedMesh g;
    core::OneBased<double, 2> x;
    ASSERT_TRUE(gm::read_exact(dir / "case_fem_5.gen", g, x));
    EXPECT_EQ(g.node_count(), 24);
    EXPECT_EQ(x(1, 9), 5.0);
    EXPECT_EQ(x(1, 17), 9.0);
    // A remeshed object's file is only read, so the remesher's title is still at offset 2.
    EXPECT_EQ(read("obj2.gen").find("from the remesher"), 2u);
  }
  {
    SCOPED_TRACE("a group without elements: counts 0 and 0");
    // Object 2 asks for group 9, which no element has, while object 1 is group 4 again.
    prepare(2, "none", "4-9");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read("obj2.gen"), "  obj2.gen" + std::string(248, ' ') + "\r\n      0      0\r\n");
  }
  {
    SCOPED_TRACE("input kind 0: the post mesh only");
    // The earlier run's generated mesh is removed first, so its absence shows that input kind 0
    // writes none.
    fs::remove(dir / "case_fem_5.gen");
    prepare(2, "none", "4-2");
    control.input_kind = 0;
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(exists("case_fem_5.gen"));
    EXPECT_TRUE(exists("fem3_rs3.post.msh"));
  }
  {
    SCOPED_TRACE("the placeholder title: mesh3.gen in the folder");
    remeshed(1, 0);
    remeshed(2, 5);
    // Every object is remeshed, so only the title decides the output name.
    prepare(2, "1-2", "1-2", "  Insert the title of the model");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read("mesh3.gen").substr(0, 34), "    Insert the title of the model ");
  }
  {
    SCOPED_TRACE("object 10 and no objects");
    for (int k = 1; k <= 9; ++k) remeshed(k, 2.0 * k);
    // Object 10 is the only carried object and takes group 5, the restart's third element. Its
    // counts line sits after the 260-byte title line.
    write_restart(row_of_hexahedra({1, 1, 5}));
    prepare(10, "1-2-3-4-5-6-7-8-9", "1-1-1-1-1-1-1-1-1-5");
    EXPECT_EQ(run(), 0);
    EXPECT_NE(read("obj10.gen").find("  obj10.gen "), std::string::npos);
    EXPECT_EQ(read("obj10.gen").substr(260, 16), "      8      1\r\n");
    // With no objects nothing is read, and both outputs are empty meshes: counts 0 and 0, and an
    // empty coordinates block.
    prepare(0, "none", "none");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(read("case_fem_5.gen").substr(260), "      0      0\r\n");
    EXPECT_NE(read("fem3_rs3.post.msh").find(" coordinates\r\n end coordinates\r\n"), std::string::npos);
  }
}

TEST_F(Assembly, UndefinedPlaneStillWritesBothMeshes) {
  // Object 2's corner lies in object 1's element, whose top face has two coinciding corners.
  std::vector<double> a{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 0, 1, 1};
  // Object 2's bottom face at z = 0.98 lies inside object 1's element, which reaches z = 1.
  std::vector<double> b{0.25, 0.25, 0.98, 0.75, 0.25, 0.98, 0.75, 0.75, 0.98, 0.25, 0.75, 0.98,
                        0.25, 0.25, 2,    0.75, 0.25, 2,    0.75, 0.75, 2,    0.25, 0.75, 2};
  const std::vector<int> conn{1, 2, 3, 4, 5, 6, 7, 8};
  put("obj1.gen", object_file(a, conn, 1, "a"));
  put("obj2.gen", object_file(b, conn, 1, "b"));
  prepare(2, "1-2", "1-2");
  // The join's failure shows as 5, both as the return value and in the control's slot, and both
  // meshes are still written.
  EXPECT_EQ(run(), 5);
  EXPECT_EQ(written_control().status_assemble, 5);
  EXPECT_TRUE(exists("case_fem_5.gen"));
  EXPECT_TRUE(exists("fem3_rs3.post.msh"));
}

// A good run first fixes the outputs that every later failure must leave byte for byte.
TEST_F(Assembly, FailuresLeaveTheirCodeAndTheEarlierFiles) {
  write_restart(two_groups());
  prepare(2, "none", "4-2");
  ASSERT_EQ(run(), 0);
  const std::string mesh = read("case_fem_5.gen"), post = read("fem3_rs3.post.msh");
  auto unchanged = [&] {
    EXPECT_EQ(read("case_fem_5.gen"), mesh);
    EXPECT_EQ(read("fem3_rs3.post.msh"), post);
  };
  {
    SCOPED_TRACE("own slot not 0");
    // A non-zero status already in the step's own slot is expected to give 3.
    control.status_assemble = 2;
    EXPECT_EQ(run(), 3);
    unchanged();
  }
  {
    SCOPED_TRACE("restart of an old version, then a damaged one");
    write_restart(row_of_hexahedra({4, 2}, "1.17_old"));
    // Object 2 must be carried so that the restart is read at all; a restart titled "1.17_old" is
    // expected to be refused as an old version (6).
    prepare(2, "1", "4-2");
    EXPECT_EQ(run(), 6);
    unchanged();
    write_restart(two_groups());
    std::string r = read("case_fem_5.rst");
    // The restart is first cut to half its bytes and then removed; both cases give 4.
    put("case_fem_5.rst", r.substr(0, r.size() / 2));
    EXPECT_EQ(run(), 4);
    fs::remove(dir / "case_fem_5.rst");
    EXPECT_EQ(run(), 4);
    unchanged();
  }
  {
    SCOPED_TRACE("object files: missing, an element naming a node beyond the file's");
    // All objects are remeshed now, so obj2.gen is read from the folder and the restart is not
    // needed.
    prepare(2, "1-2", "4-2");
    fs::remove(dir / "obj2.gen");
    EXPECT_EQ(run(), 2);
    std::string o = read("obj1.gen");
    // The byte before obj1's final line break becomes 9, so an element names node 9 in an 8-node
    // file.
    put("obj2.gen", o.substr(0, o.size() - 3) + "9\r\n");
    EXPECT_EQ(run(), 2);
    unchanged();
  }
  {
    SCOPED_TRACE("more than 99999 nodes in all");
    // Two objects without elements, each with 50000 nodes, make 100000 in all, beyond the limit,
    // and give 21 before any join.
    std::vector<double> xyz(3 * 50000, 1.0);
    put("obj1.gen", object_file(xyz, {}, 1, "a"));
    put("obj2.gen", object_file(xyz, {}, 1, "b"));
    EXPECT_EQ(run(), 21);
    unchanged();
  }
}

// The fast joining and the plain scans give the same files on generated models.
class AssemblyCompare : public AssemblyFolder {
 protected:
  struct Files {
    int status;
    std::string mesh, post;
  };
  // Runs the step once per join routine, removing the generated mesh first so that each read sees
  // that run's file. The two runs must give the same status and identical bytes.
  Files both_ways() {
    Files f[2];
    int i = 0;
    for (fendor3::JoinRoutine join : {fendor3::JoinRoutine(remesh_steps::join_object_interfaces),
                                      fendor3::JoinRoutine(literal::join_object_interfaces)}) {
      fs::remove(dir / "case_fem_5.gen");
      f[i].status = run(join);
      f[i].mesh = read("case_fem_5.gen");
      f[i].post = read("fem3_rs3.post.msh");
      ++i;
    }
    EXPECT_EQ(f[0].status, f[1].status);
    EXPECT_TRUE(f[0].mesh == f[1].mesh);
    EXPECT_TRUE(f[0].post == f[1].post);
    return f[0];
  }
};

TEST_F(AssemblyCompare, GeneratedObjectsWithOverlapsGapsAndSymmetry) {
  struct Case {
    bench_gen::Symmetry symmetry;
    double overlap, flat;
  };
  // A flat top face makes the join report an undefined plane, so those cases expect 5; the others
  // expect 0.
  for (const Case& c : {Case{bench_gen::Symmetry::none, 0.4, 0}, Case{bench_gen::Symmetry::half, 0.2, 0},
                        Case{bench_gen::Symmetry::quarter, 0.6, 0}, Case{bench_gen::Symmetry::half, 0.3, 0.3},
                        Case{bench_gen::Symmetry::none, 0.3, 0.45}}) {
    bench_gen::JoiningModelSpec spec;
    spec.cells_per_mm = 1.5;
    spec.symmetry = c.symmetry;
    spec.overlap = c.overlap;
    spec.flat_top_face_at = c.flat;
    const bench_gen::JoiningModel m = bench_gen::make_joining_model(spec);
    write_objects(m);
    // Objects 1 to 3 are marked remeshed, and the model's symmetry planes go into the control.
    prepare(m.object_count, "1-2-3", "1-2-3");
    control.symmetry_yz = m.symmetry_yz;
    control.symmetry_zx = m.symmetry_zx;
    const Files f = both_ways();
    EXPECT_EQ(f.status, c.flat > 0 ? 5 : 0) << c.flat;
  }
}

TEST_F(AssemblyCompare, CarriedAndRemeshedObjectsOfARemeshPair) {
  // Objects 1 and 3 from the new mesh of a remeshing case, 2 and 4 carried over from its restart.
  bench_gen::RemeshPairSpec spec;
  const bench_gen::RemeshPair p = bench_gen::make_remesh_pair(spec);
  write_restart(p.old.workpiece);
  // The remesh pair's new mesh, converted to doubles, is split into one file per object.
  bench_gen::JoiningModel m;
  m.object_count = p.object_count;
  for (int n = 1; n <= p.mesh.node_count(); ++n)
    for (int a = 1; a <= 3; ++a) m.xyz.push_back(double(p.mesh.coordinates(a, n)));
  m.conn.assign(p.mesh.connectivity.begin(), p.mesh.connectivity.end());
  m.objects.assign(p.mesh.object_ids.begin(), p.mesh.object_ids.end());
  write_objects(m);
  // Objects 1 and 3 are remeshed; the step rewrites 2 and 4 from restart groups 2 and 4.
  prepare(p.object_count, "1-3", "1-2-3-4");
  const Files f = both_ways();
  EXPECT_EQ(f.status, 0);
}

}  // namespace
