// The wizard's road: the real pelimo3 started by absolute path, without arguments, in a temporary
// restart folder holding the control file as the wizard writes it. Each status from damaged inputs
// or a file-size limit, the old surface files unchanged on failure, no temporary file left.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "formats/remesh_control.hpp"
#include "formats/restart_file.hpp"
#include "restart_pair.hpp"
#include "step_folder.hpp"
#include "sysio/atomic_file.hpp"
#include "../../common/tests/support/start_step_program.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
namespace rf = formats::restart_file;

class Pelimo3Process : public pelimo3_test::StepFolder {
 protected:
  Pelimo3Process() : StepFolder("pelimo3_run_") {}

  // The wizard's control file for the surface step: the chosen restart, slot 0, reset values.
  void wizard_control(const std::string& restart, int slot = 0) {
    rc::Control c;
    c.target_path = (dir / restart).string();
    c.status_surface = slot;
    c.selected_object = 2;
    ASSERT_TRUE(rc::write(dir / rc::file_name, c));
  }
  void restart(const std::string& name, int level = 0) {
    bench_gen::RestartPairSpec spec;
    spec.level = level;
    spec.groups = {2, 5, 7, 9};
    rf::Workpiece w = bench_gen::make_restart_pair(spec).workpiece;
    ASSERT_TRUE(rf::write_workpiece(dir / name, w, rf::Profile::rewriter));
  }
  // Starts the program; `file_limit` > 0 sets the file-size limit of the child.
  int start(long file_limit = 0) { return step_test::start_step_program(PELIMO3_PROGRAM, dir, file_limit); }
  rc::Control control() {
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  std::vector<std::string> names() {
    std::vector<std::string> v;
    for (auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(Pelimo3Process, ExtractsTheSurfacesAndReportsTheObjects) {
  restart("fem3.rst");
  wizard_control("fem3.rst");
  EXPECT_EQ(start(), 0);
  rc::Control c = control();
  EXPECT_EQ(c.status_surface, 0);
  EXPECT_EQ(c.object_count, 4);
  EXPECT_EQ(c.selected_object, 0);
  EXPECT_EQ(c.object_list_1, "2-5-7-9");
  EXPECT_EQ(c.object_list_2, "392-392-216-216");
  EXPECT_EQ(names(), (std::vector<std::string>{"dorvax3.dat", "fem3.rst", "fem3_srf.tri.msh", "obj1_srf.tri.msh",
                                               "obj2_srf.tri.msh", "obj3_srf.tri.msh", "obj4_srf.tri.msh"}));
}

TEST_F(Pelimo3Process, EachFailureLeavesTheOldSurfacesAndItsCode) {
  restart("fem3.rst");
  wizard_control("fem3.rst");
  ASSERT_EQ(start(), 0);
  const std::string old_all = file("fem3_srf.tri.msh"), old_one = file("obj1_srf.tri.msh");
  const std::vector<std::string> old_names = names();

  // A restart with an object number the surface files cannot hold.
  std::string text;
  rf::Workpiece w = bench_gen::make_restart_pair({}).workpiece;
  ASSERT_TRUE(rf::encode_workpiece(w, rf::Profile::rewriter, text));
  const std::string first_element = "     1        1        1";
  ASSERT_NE(text.find(first_element), std::string::npos);
  text.replace(text.find(first_element), first_element.size(), "     1   123456        1");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "wide.rst", std::string_view(text)).ok());
  // A restart of an old format version, and one cut inside its elements.
  std::string old_version = text;
  old_version.replace(0, 6, " 1.17_");
  ASSERT_TRUE(sysio::write_file_atomically(dir / "old.rst", std::string_view(old_version)).ok());
  std::string cut;
  ASSERT_TRUE(sysio::read_file(dir / "fem3.rst", cut, std::int64_t{1} << 30).ok());
  cut.resize(cut.size() / 3);
  ASSERT_TRUE(sysio::write_file_atomically(dir / "cut.rst", std::string_view(cut)).ok());

  struct Case {
    const char* name;
    std::string restart;
    int slot;
    long file_limit;
    int expected;
  } cases[] = {
      {"missing restart", "none.rst", 0, 0, 2},           {"restart cut short", "cut.rst", 0, 0, 2},
      {"format version 1.17", "old.rst", 0, 0, 4},        {"own slot not 0", "fem3.rst", 2, 0, 3},
      {"object number over 99999", "wide.rst", 0, 0, 21}, {"file-size limit", "fem3.rst", 0, 16384, 20},
  };
  for (const Case& k : cases) {
    wizard_control(k.restart, k.slot);
    EXPECT_EQ(start(k.file_limit), 0) << k.name;
    rc::Control c = control();
    EXPECT_EQ(c.status_surface, k.expected) << k.name;
    EXPECT_EQ(c.selected_object, 2) << k.name;  // nothing else of the file changes
    EXPECT_EQ(file("fem3_srf.tri.msh"), old_all) << k.name;
    EXPECT_EQ(file("obj1_srf.tri.msh"), old_one) << k.name;
    std::vector<std::string> now = names();
    for (const std::string& n : now) EXPECT_NE(n[0], '.') << k.name << ": " << n << " left behind";
  }
}

TEST_F(Pelimo3Process, WithoutAControlFileWritesOneWithStatus1) {
  EXPECT_EQ(start(), 0);
  rc::Control c = control();
  EXPECT_EQ(c.status_surface, 1);
  EXPECT_EQ(c.target_path, "error");
  EXPECT_EQ(c.object_count, -1);
  EXPECT_EQ(c.symmetry_angle, -1.0);
  EXPECT_EQ(names(), std::vector<std::string>{"dorvax3.dat"});
}

}  // namespace
