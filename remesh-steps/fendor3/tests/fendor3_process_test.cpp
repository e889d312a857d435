// The wizard's road: the real fendor3 started by absolute path, without arguments, in a temporary
// folder holding the restart of the deformed model, the remesher's object files and the control
// file. Success, then each failure code with the earlier outputs unchanged.
#include <gtest/gtest.h>

#include <functional>

#include "../../common/tests/support/start_step_program.hpp"
#include "assembly_folder.hpp"

namespace {

using namespace fendor3_test;

class Fendor3Process : public AssemblyFolder {
 protected:
  // Writes the control file before each start so that changes to control take effect. The limit is
  // passed as the program's file-size limit.
  int start(long file_limit = 0) {
    EXPECT_TRUE(rc::write(dir / rc::file_name, control));
    return step_test::start_step_program(FENDOR3_PROGRAM, dir, file_limit);
  }
};

TEST_F(Fendor3Process, AssemblesThenEachFailureKeepsTheEarlierOutputs) {
  bench_gen::JoiningModelSpec spec;
  spec.cells_per_mm = 1.2;
  spec.symmetry = bench_gen::Symmetry::half;
  const bench_gen::JoiningModel m = bench_gen::make_joining_model(spec);
  write_objects(m);
  write_restart(row_of_hexahedra({5, 5, 6}));
  // The target is an absolute path, so the outputs land beside it. Object 4 is carried from group
  // 6, the restart's third element, and comes last in the assembled mesh.
  prepare(4, "1-2-3", "1-2-3-6", (dir / "case_fem_5.rst").string());
  control.symmetry_yz = 1;
  ASSERT_EQ(start(), 0);
  EXPECT_EQ(written_control().status_assemble, 0);
  EXPECT_EQ(names(), (std::vector<std::string>{"case_fem_5.gen", "case_fem_5.rst", "dorvax3.dat", "fem3_rs3.post.msh",
                                               "obj1.gen", "obj2.gen", "obj3.gen", "obj4.gen"}));
  gm::GeneratedMesh g;
  ASSERT_TRUE(gm::read(dir / "case_fem_5.gen", g));
  EXPECT_EQ(g.object_ids(g.element_count()), 4);
  const std::string mesh = read("case_fem_5.gen"), post = read("fem3_rs3.post.msh"), obj4 = read("obj4.gen");

  struct Failure {
    const char* what;
    std::function<void()> damage;
    int code;
  };
  const std::string restart = read("case_fem_5.rst"), obj2 = read("obj2.gen");
  // Each failure still exits 0. Its code is read from the control's status slot, and the assembled
  // and post meshes must keep their first bytes.
  const Failure failures[] = {
      {"control file unreadable", [&] { put(rc::file_name, "garbage\r\n"); }, 1},
      {"own slot not 0", [&] { control.status_assemble = 4; }, 3},
      {"restart cut short", [&] { put("case_fem_5.rst", restart.substr(0, restart.size() / 3)); }, 4},
      {"restart of version 1.17",
       [&] {
         write_restart(row_of_hexahedra({5, 5, 6}, "1.17_old"));
       },
       6},
      {"object file with a letter for a coordinate",
       [&] { put("obj2.gen", obj2.substr(0, 300) + "x" + obj2.substr(301)); }, 2},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.what);
    prepare(4, "1-2-3", "1-2-3-6", (dir / "case_fem_5.rst").string());
    write_restart(row_of_hexahedra({5, 5, 6}));
    put("obj2.gen", obj2);
    f.damage();
    // With the control file damaged, start() would rewrite it, so the program is started directly
    // and no status can be read back.
    if (f.code == 1) {
      EXPECT_EQ(step_test::start_step_program(FENDOR3_PROGRAM, dir), 0);
    } else {
      EXPECT_EQ(start(), 0);
    }
    if (f.code != 1) {
      EXPECT_EQ(written_control().status_assemble, f.code);
    }
    EXPECT_EQ(read("case_fem_5.gen"), mesh);
    EXPECT_EQ(read("fem3_rs3.post.msh"), post);
  }
  {
    SCOPED_TRACE("a file-size limit: the outputs cannot be written");
    prepare(4, "1-2-3", "1-2-3-6", (dir / "case_fem_5.rst").string());
    put("obj2.gen", obj2);
    // A 40000-byte limit is expected to end with code 20, leaving both meshes and the carried
    // object's file as they were.
    EXPECT_EQ(start(40000), 0);
    EXPECT_EQ(written_control().status_assemble, 20);
    EXPECT_EQ(read("case_fem_5.gen"), mesh);
    EXPECT_EQ(read("fem3_rs3.post.msh"), post);
    EXPECT_EQ(read("obj4.gen"), obj4);
  }
}

}  // namespace
