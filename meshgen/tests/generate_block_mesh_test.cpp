// The builders' run of the block mesh generator: the real grovik3 and fake ones that fail in each
// way, with the boxes shown and the object's files as they were before the run.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "block_fixtures.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"

namespace {

namespace fs = std::filesystem;

class GenerateBlockMesh : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    start_folder = fs::current_path();
    sysio::set_program_folder(program.path);
    object = library.file("part.mob");
    mesh = library.file("part.gen");
  }
  void TearDown() override {
    fs::current_path(start_folder);
    kit::stop();
  }
  // Writes the script as a shell file named grovik3 and makes it executable with mode 0755, so
  // each case can choose how the generator behaves.
  void install_generator(const std::string& script) {
    ASSERT_TRUE(sysio::write_file_atomically(program.file("grovik3"), "#!/bin/sh\n" + script + "\n"));
    ::chmod(program.file("grovik3").c_str(), 0755);
  }
  void install_real_generator() { fs::create_symlink(fixtures::grovik3_path(), program.file("grovik3")); }
  // Gives nullopt for a file that cannot be read, so an absent file compares unequal to any old
  // contents.
  std::optional<std::string> bytes(const std::string& p) {
    std::string s;
    if (!sysio::read_file(p, s, std::int64_t{1} << 30)) return std::nullopt;
    return s;
  }
  // Only the given names are in the library folder: nothing left aside.
  std::vector<std::string> library_names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(library.path)) names.push_back(e.path().filename().string());
    // Sorted so the comparison does not depend on the order the directory is listed in.
    std::sort(names.begin(), names.end());
    return names;
  }
  fixtures::TempFolder program, library;
  fs::path start_folder;
  std::string object, mesh;
};

TEST_F(GenerateBlockMesh, RealGeneratorWritesObjectAndMeshAndDeletesTheControlFile) {
  install_real_generator();
  // An old mesh is present, so the 828-element read below shows it was replaced.
  ASSERT_TRUE(sysio::write_file_atomically(mesh, std::string_view("an old mesh")));
  const core::BuildingBlockSet cap = fixtures::quarter_cap_set();
  EXPECT_EQ(meshgen::generate_block_mesh(object, 1, 20, cap.block_system, cap.block_mesh_control, cap.block_points),
            meshgen::GenerateStatus::ok);
  EXPECT_TRUE(kit::headless::boxes().empty());
  EXPECT_FALSE(sysio::exists(program.file("mesh3.txt")));
  // Only the two object files remain in the library folder, with no set-aside copy of the old
  // mesh.
  EXPECT_EQ(library_names(), (std::vector<std::string>{"part.gen", "part.mob"}));
  formats::generated_mesh::GeneratedMesh m;
  ASSERT_TRUE(formats::generated_mesh::read(mesh, m));
  EXPECT_EQ(m.element_count(), 828);  // the twenty blocks' divisions
  core::BuildingBlockSet back;
  ASSERT_TRUE(meshgen::read_building_block_object(object, back));
  EXPECT_EQ(back.block_points, cap.block_points);
  EXPECT_EQ(fs::current_path(), program.path);  // the program folder was made current for the run
}

// Every failing generator leaves both files with their old bytes, or absent when they were.
TEST_F(GenerateBlockMesh, FailingGeneratorsLeaveTheObjectAsItWas) {
  // The hanging script writes its process number here so the killer thread can end it.
  const std::string pid_file = program.file("pid");
  const struct {
    const char* what;
    std::string script;  // empty: no generator at all
    const char* text;
    const char* title;
    bool kill_it;
  } cases[] = {
      {"missing", "", "The block mesh generator grovik3 could not be started.", "Generate mesh...", false},
      {"no output", "exit 0", "File is damaged or contain inappropriate data", "mesh3.gen...", false},
      {"no output, failure code", "exit 3", "File is damaged or contain inappropriate data", "mesh3.gen...", false},
      // Its own reason, the last line of its standard error that holds more than blanks, below the text.
      {"no output, a reason",
       "echo 'meshing block 1' >&2\necho 'grovik3: block 2 folds over' >&2\nprintf ' \\r\\n' >&2\nexit 2",
       "File is damaged or contain inappropriate data\ngrovik3: block 2 folds over", "mesh3.gen...", false},
      {"cut file", "printf 'x\\r\\n  8  1\\r\\n  1 0 0 0\\r\\n' > '" + mesh + "'",
       "File is damaged or contain inappropriate data", "mesh3.gen...", false},
      {"block number outside the set",
       "printf 'x\\r\\n 1 1\\r\\n 1 0 0 0\\r\\n 1 2 1 1 1 1 1 1 1 1\\r\\n' > '" + mesh + "'",
       "File is damaged or contain inappropriate data", "mesh3.gen...", false},
      {"crash", "kill -SEGV $$", "The block mesh generator grovik3 ended abnormally.", "Generate mesh...", false},
      {"hang ended from outside", "echo $$ > '" + pid_file + "'\nexec sleep 60",
       "The block mesh generator grovik3 ended abnormally.", "Generate mesh...", true},
  };
  // Every case runs twice: once with old object and mesh files in place, and once with neither
  // present.
  for (bool had_files : {true, false}) {
    for (const auto& c : cases) {
      // Clears what the previous case left behind, including its generator, so a missing script
      // really means no generator.
      fs::remove(program.file("grovik3"));
      fs::remove(pid_file);
      fs::remove(object);
      fs::remove(mesh);
      if (!c.script.empty()) install_generator(c.script);
      if (had_files) {
        ASSERT_TRUE(sysio::write_file_atomically(object, std::string_view("old object")));
        ASSERT_TRUE(sysio::write_file_atomically(mesh, std::string_view("old mesh")));
      }
      kit::headless::clear_records();
      std::thread killer;
      // Polls every 25 ms for up to 60 s. Because the script execs sleep, the number it wrote
      // names the sleeping process, and SIGKILL to that process makes the run end abnormally.
      if (c.kill_it)
        killer = std::thread([&] {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
          while (std::chrono::steady_clock::now() < end) {
            std::string pid;
            // Only a whole line counts: a half-written number could name another process.
            if (sysio::read_file(pid_file, pid, std::int64_t{1} << 30) && pid.size() > 1 && pid.back() == '\n' &&
                std::atoi(pid.c_str()) > 1) {
              ::kill(std::atoi(pid.c_str()), SIGKILL);
              return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
          }
        });
      const meshgen::GenerateStatus st = meshgen::generate_block_mesh(object, fixtures::cube_set());
      // Joined before the checks so the thread cannot outlive its case or touch the next one's pid
      // file.
      if (killer.joinable()) killer.join();
      EXPECT_NE(st, meshgen::GenerateStatus::ok) << c.what;
      const auto& boxes = kit::headless::boxes();
      ASSERT_EQ(boxes.size(), 1u) << c.what;
      EXPECT_EQ(boxes[0].text, c.text) << c.what;
      EXPECT_EQ(boxes[0].title, c.title) << c.what;
      EXPECT_EQ(boxes[0].icon, kit::bi_exclamation) << c.what;
      EXPECT_EQ(bytes(object), had_files ? std::optional<std::string>("old object") : std::nullopt) << c.what;
      EXPECT_EQ(bytes(mesh), had_files ? std::optional<std::string>("old mesh") : std::nullopt) << c.what;
      EXPECT_FALSE(sysio::exists(program.file("mesh3.txt"))) << c.what;
      // 2 or 0 names means no temporary or set-aside file was left in the library folder.
      EXPECT_EQ(library_names().size(), had_files ? 2u : 0u) << c.what;
    }
  }
}

TEST_F(GenerateBlockMesh, RefusedSetsStartNothingAndWriteNothing) {
  // The stub only creates "started", so the file's absence at the end proves it was never run.
  install_generator("touch '" + program.file("started") + "'");
  ASSERT_TRUE(sysio::write_file_atomically(object, std::string_view("old object")));
  core::BuildingBlockSet big = fixtures::cube_set(2);
  // Here block 2 carries the 100000 elements, unlike the control-file test, which uses block 1.
  fixtures::set_divisions(big, 2, 50, 50, 40);
  core::BuildingBlockSet nan = fixtures::cube_set();
  nan.block_points(1, 2, 1) = std::nanf("");
  const struct {
    const char* what;
    core::BuildingBlockSet set;
    std::string path;
  } cases[] = {
      {"object path without .mob", fixtures::cube_set(), library.file("part.gen")},
      {"500 blocks", fixtures::cube_set(500), object},
      {"over 99999 elements", big, object},
      {"not a number", nan, object},
  };
  for (const auto& c : cases) {
    kit::headless::clear_records();
    // A control file left by an earlier run goes too: the builders' run always deletes it.
    ASSERT_TRUE(sysio::write_file_atomically(program.file("mesh3.txt"), std::string_view("stale")));
    EXPECT_EQ(meshgen::generate_block_mesh(c.path, c.set), meshgen::GenerateStatus::refused) << c.what;
    EXPECT_FALSE(sysio::exists(program.file("mesh3.txt"))) << c.what;
    ASSERT_EQ(kit::headless::boxes().size(), 1u) << c.what;
    EXPECT_EQ(kit::headless::boxes()[0].title, "Generate mesh...") << c.what;
  }
  EXPECT_FALSE(sysio::exists(program.file("started")));
  EXPECT_FALSE(sysio::exists(program.file("mesh3.txt")));
  EXPECT_EQ(bytes(object), "old object");
}

TEST_F(GenerateBlockMesh, UnwrittenControlFileStartsNoGenerator) {
  install_generator("touch '" + program.file("started") + "'");
  // Writes fail after 100 bytes, so mesh3.txt cannot be completed. The faults are reset straight
  // after the call so the later checks can read files normally.
  sysio::test_hooks::WriteFaults faults;
  faults.fail_after_bytes = 100;
  sysio::test_hooks::set_write_faults(faults);
  const meshgen::GenerateStatus st = meshgen::generate_block_mesh(object, fixtures::cube_set());
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(st, meshgen::GenerateStatus::write_failed);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  // The box names the control file that could not be written.
  EXPECT_NE(kit::headless::boxes()[0].text.find("mesh3.txt"), std::string::npos);
  EXPECT_FALSE(sysio::exists(program.file("started")));
  EXPECT_FALSE(sysio::exists(object));
  EXPECT_FALSE(sysio::exists(program.file("mesh3.txt")));
}

}  // namespace

namespace {

TEST_F(GenerateBlockMesh, OldMeshThatCannotBeMovedAsideIsKept) {
  install_real_generator();
  ASSERT_TRUE(sysio::write_file_atomically(mesh, std::string_view("old mesh")));
  ASSERT_TRUE(sysio::write_file_atomically(object, std::string_view("old object")));
  // The place the old mesh would go to is taken.
  const std::string aside = library.file(".part.gen." + std::to_string(::getpid()) + ".old");
  ASSERT_TRUE(sysio::write_file_atomically(aside, std::string_view("in the way")));
  EXPECT_EQ(meshgen::generate_block_mesh(object, fixtures::cube_set()), meshgen::GenerateStatus::write_failed);
  ASSERT_EQ(kit::headless::boxes().size(), 1u);
  EXPECT_EQ(bytes(mesh), "old mesh");
  EXPECT_EQ(bytes(object), "old object");
  EXPECT_EQ(bytes(aside), "in the way");
  EXPECT_FALSE(sysio::exists(program.file("mesh3.txt")));
}

// The generator runs in the kit's busy wait: the windows repaint, input made meanwhile is dropped, and
// the failure's box comes after the wait.
TEST_F(GenerateBlockMesh, TheGeneratorRunsInTheBusyWait) {
  // The generator waits for a file named go in its current folder. The callback creates it on the
  // first tick, so the run lasts at least one tick.
  install_generator("while [ ! -f go ]; do sleep 0.01; done");
  int ticks_seen = 0;
  bool busy = true;
  const meshgen::GenerateStatus st = meshgen::generate_block_mesh(object, fixtures::cube_set(), [&] {
    // Stays true only if the main window was busy on every tick.
    busy = busy && kit::model::main_window().busy;
    // A key is posted on every tick. The empty queue afterwards shows that these keys were
    // dropped.
    kit::headless::key(104);  // a key pressed meanwhile
    if (++ticks_seen == 1) {
      ASSERT_TRUE(sysio::write_file_atomically(program.file("go"), ""));
    }
  });
  EXPECT_GE(ticks_seen, 1);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(kit::model::main_window().busy);
  // The window counts at least as many ticks of its own as the callback saw.
  EXPECT_GE(kit::model::main_window().busy_ticks, ticks_seen);
  EXPECT_TRUE(kit::model::queue().empty());
  EXPECT_EQ(st, meshgen::GenerateStatus::no_mesh);  // it wrote nothing
  // Exactly one box, shown after the wait, for the generator that wrote no mesh.
  EXPECT_EQ(kit::headless::boxes().size(), 1u);
}

}  // namespace
