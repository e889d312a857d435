// Outside programs: run_program's statuses, and the database editor started from the Libraries menu
// with its argument vector, recorded by a stand-in program that writes what it was given.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "settings_test_support.hpp"
#include "shell/outside_program.hpp"

namespace {

using settings_test::ProgramFolder;
namespace hl = kit::headless;
namespace fs = std::filesystem;

void write_program(const fs::path& p, const std::string& body) {
  settings_test::write_bytes(p, "#!/bin/sh\n" + body);
  fs::permissions(p, fs::perms::owner_all);
}

// Writes each argument on a line of argv.txt and its working folder into cwd.txt, beside itself.
const char* const recorder =
    "d=$(dirname \"$0\")\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.txt\"\n"
    "pwd > \"$d/cwd.txt\"\n";

class DatabaseEditor : public ::testing::Test {
 protected:
  ProgramFolder folder{"kalven_editor"};
  shell::AppState app;
  fs::path previous = fs::current_path();
  void SetUp() override {
    settings_test::start_kit(app, folder.dir());
    write_program(folder.path / "vestorin", recorder);
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(previous);
  }
  std::string argv() const { return settings_test::read_bytes(folder.path / "argv.txt"); }
  void menu(int id) {
    hl::menu(id);
    settings_test::pump(app);
  }
};

TEST_F(DatabaseEditor, StartsOnTheDefaultDatabasesInTheProgramFolder) {
  menu(40059);
  EXPECT_EQ(argv(), "dummy\n1\n" + folder.dir() + "/Material.dbs\n");
  EXPECT_EQ(settings_test::read_bytes(folder.path / "cwd.txt"), folder.dir() + "\n");
  EXPECT_EQ(fs::current_path(), folder.path);  // stays the current folder afterwards
  menu(40011);
  EXPECT_EQ(argv(), "dummy\n2\n" + folder.dir() + "/Machine.dbs\n");
  EXPECT_TRUE(hl::boxes().empty());
}

TEST_F(DatabaseEditor, TakesTheDatabasesFromTheLibraryPathFile) {
  settings_test::write_bytes(folder.path / "libpath.lps",
                             "/e\r\n/w\r\n/other place/My Material.dbs  \r\n/m/Machine.dbs\r\n");
  menu(40059);
  // The path is one argument, blanks and all: nothing is split or cut.
  EXPECT_EQ(argv(), "dummy\n1\n/other place/My Material.dbs\n");
  menu(40011);
  EXPECT_EQ(argv(), "dummy\n2\n/m/Machine.dbs\n");
  settings_test::write_bytes(folder.path / "libpath.lps", "/e\r\n/w\r\n/x/Material.dbs\r\n");
  menu(40011);
  EXPECT_EQ(argv(), "dummy\n2\n" + folder.dir() + "/Machine.dbs\n");
}

TEST_F(DatabaseEditor, AnEditorThatCannotStartOrDiesIsReported) {
  fs::remove(folder.path / "vestorin");
  menu(40059);
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].title, "Material database...");
  EXPECT_NE(hl::boxes()[0].text.find(folder.dir() + "/vestorin"), std::string::npos);
  write_program(folder.path / "vestorin", "kill -9 $$\n");
  menu(40011);
  ASSERT_EQ(hl::boxes().size(), 2u);
  EXPECT_EQ(hl::boxes()[1].title, "Machine database...");
}

TEST_F(DatabaseEditor, ClicksMadeWhileTheEditorRunsAreNotActedOnAfterwards) {
  write_program(folder.path / "vestorin", std::string("sleep 0.3\n") + recorder);
  bool busy = false;
  hl::during_busy_wait([&] {
    busy = kit::model::main_window().busy;
    hl::menu(40011);  // the machine database: it must not start once the material editor ends
    hl::close_request();
  });
  menu(40059);
  EXPECT_TRUE(busy);
  EXPECT_FALSE(kit::model::main_window().busy);
  EXPECT_GT(kit::model::main_window().busy_ticks, 0);
  EXPECT_TRUE(kit::model::queue().empty());
  EXPECT_EQ(argv(), "dummy\n1\n" + folder.dir() + "/Material.dbs\n");
}

TEST(RunProgram, Statuses) {
  ProgramFolder f{"kalven_run"};
  write_program(f.path / "rec", recorder);
  EXPECT_EQ(shell::run_program(-1, f.file("rec"), {"a b", "\"q\""}), 1);
  EXPECT_EQ(settings_test::read_bytes(f.path / "argv.txt"), "a b\n\"q\"\n");
  EXPECT_EQ(shell::run_program(5000, f.file("rec"), {}), 1);
  EXPECT_EQ(shell::run_program(-1, f.file("missing"), {}), -1);
  EXPECT_EQ(shell::run_program(0, f.file("missing"), {}), -1);
  // Not waited for: status 0 at once.
  EXPECT_EQ(shell::run_program(0, f.file("rec"), {"later"}), 0);
  const auto written_by = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (settings_test::read_bytes(f.path / "argv.txt") != "later\n" && std::chrono::steady_clock::now() < written_by)
    ::usleep(10000);
  EXPECT_EQ(settings_test::read_bytes(f.path / "argv.txt"), "later\n");
}

}  // namespace
