// The settings on the main road: the application starts headless in a program folder holding the
// sample databases, the user opens Preferences..., changes the defaults and presses OK; prefs.dbs holds
// them byte for byte and the next start loads them. Then the library paths are restored and saved.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sample_databases.hpp"
#include "settings_test_support.hpp"
#include "shell/library_paths.hpp"
#include "shell/preferences.hpp"

namespace {

using settings_test::field;
namespace hl = kit::headless;
namespace fs = std::filesystem;

class SettingsScenario : public ::testing::Test {
 protected:
  settings_test::ProgramFolder folder{"kalven_settings"};
  fs::path previous = fs::current_path();
  fs::path resources = fs::absolute("resources");
  std::unique_ptr<shell::AppState> app;

  void SetUp() override {
    ASSERT_TRUE(vestorin::write_sample_databases(folder.path));
    fs::current_path(folder.path);  // the program folder is the folder the program starts in
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(previous);
  }
  void start() {
    kit::start_headless();
    kit::use_resources(kit::ResourceSet::from_folder(resources));
    shell::reset_settings();
    app = std::make_unique<shell::AppState>();
    shell::register_settings_handlers(*app);
    shell::start_application(*app);
  }
  void stop() { kit::stop(); }
  void drain() {
    while (!kit::model::queue().empty())
      if (!shell::loop_once(*app)) break;
  }
};

TEST_F(SettingsScenario, PreferencesChangedAndSaved) {
  start();
  EXPECT_EQ(app->program.program_directory, folder.dir());
  // No prefs.dbs yet: the built-in values.
  EXPECT_EQ(shell::preferences().weld_time, 200.0f);

  hl::menu(6717);
  drain();
  constexpr int D = 1674;
  ASSERT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(hl::unscripted_count(), 0);
  EXPECT_TRUE(hl::boxes().empty());
  EXPECT_EQ(field(D, 6665).items, (std::vector<std::string>{"Steels", "Coatings", "Electrode alloys"}));
  EXPECT_EQ(field(D, 6666).items[field(D, 6666).value - 1], "DC04 mild steel for cold forming (EN 10130)");
  EXPECT_EQ(field(D, 6668).items, std::vector<std::string>{"Zinc, hot-dip coating Z140 (about 10 um)"});
  EXPECT_EQ(field(D, 6670).items, std::vector<std::string>{"CuCrZr (CW106C), electrode alloy class 2"});
  EXPECT_EQ(field(D, 6671).items, (std::vector<std::string>{"001 - [DC] - MFDC inverter 1000 Hz, 170 kVA",
                                                            "002 - [AC] - AC single-phase 50 Hz, 100 kVA"}));

  // The workpiece becomes the structural steel, the AC machine, cycles with a 12-cycle weld, a saving
  // interval of 10 and a wider pick radius.
  hl::select(D, 6666, 1);
  hl::select(D, 6671, 2);
  hl::click(D, 6682);
  drain();
  EXPECT_EQ(field(D, 6672).text, "1");
  EXPECT_EQ(field(D, 6709).text, "10.00");
  hl::type_text(D, 6709, "12");
  hl::leave(D, 6709, 6710);
  hl::type_text(D, 6677, "10");
  hl::leave(D, 6677, 6714);
  hl::type_text(D, 6851, "2.5");
  hl::click(D, 6656);
  drain();
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_TRUE(hl::boxes().empty());

  shell::Preferences expected;
  expected.workpiece_material = 1;
  expected.machine = 2;
  expected.time_unit = 2;
  expected.weld_time = 240.0f;
  expected.saving_interval = 10;
  expected.pick_radius = 2.5f;
  const auto bytes = shell::encode_preferences(expected, 4.0);
  EXPECT_EQ(settings_test::read_bytes(folder.path / "prefs.dbs"),
            std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_EQ(shell::preferences().weld_time, 240.0f);  // loaded right after OK
  EXPECT_EQ(shell::preferences().machine, 2);

  // The next start reads them.
  stop();
  start();
  EXPECT_EQ(shell::preferences().workpiece_material, 1);
  EXPECT_EQ(shell::preferences().weld_time, 240.0f);
  EXPECT_EQ(shell::preferences().pick_radius, 2.5f);
  EXPECT_EQ(shell::material_table().material_count, 4);
}

TEST_F(SettingsScenario, LibraryPathsRestoredAndSaved) {
  start();
  hl::menu(6911);
  drain();
  constexpr int D = 1679;
  ASSERT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(field(D, 6925).text, folder.dir() + "/Material.dbs");
  const std::string other = folder.dir() + "/Libraries/Electrodes";
  hl::answer_folder(other);
  hl::click(D, 6912);
  hl::click(D, 6917);
  drain();
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(settings_test::read_bytes(folder.path / "libpath.lps").size(), 4u * 258u);
  EXPECT_EQ(shell::library_path(folder.dir(), 1), other);
  EXPECT_EQ(shell::library_path(folder.dir(), 4), folder.dir() + "/Machine.dbs");
}

// Under a file-size limit (ulimit -f) the save used to end the program by SIGXFSZ and leave its
// temporary file; now the write fails, the failure is shown and the folder holds no temporary file.
TEST_F(SettingsScenario, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    start();
    rlimit lim{100, 100};  // prefs.dbs needs 200 bytes
    ::setrlimit(RLIMIT_FSIZE, &lim);
    hl::menu(6717);
    drain();
    hl::click(1674, 6656);
    drain();
    bool shown = false;
    for (const auto& b : hl::boxes()) shown |= b.text.rfind("The preferences could not be saved in", 0) == 0;
    bool clean = !fs::exists(folder.path / "prefs.dbs");
    for (const auto& e : fs::directory_iterator(folder.path)) clean &= e.path().extension() != ".tmp";
    ::_exit(shown && clean ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Named pipes where the settings files belong (or named by libpath.lps) held the start-up for ever;
// now each reads as missing or damaged and the program starts with its defaults.
TEST_F(SettingsScenario, PipesForSettingsFilesDoNotHoldTheStart) {
  auto fifo = [&](const std::string& name) {
    fs::remove(folder.path / name);
    ASSERT_EQ(::mkfifo((folder.path / name).c_str(), 0600), 0) << name;
  };
  for (const char* name : {"latestfilepath.lfp", "Material.dbs", "Machine.dbs", "KALVEN3D.dll"}) fifo(name);
  for (bool named_by_libpath : {false, true}) {
    if (named_by_libpath) {
      fs::remove(folder.path / "libpath.lps");
      fifo("pipe.dbs");
      const std::string pipe = folder.dir() + "/pipe.dbs";
      settings_test::write_bytes(folder.path / "libpath.lps", " /e\r\n /w\r\n" + pipe + "\r\n" + pipe + "\r\n");
    } else {
      fifo("libpath.lps");
    }
    ::alarm(60);  // a hang ends the test program instead of the whole run
    start();
    EXPECT_EQ(app->paths.data_file, folder.dir() + "/Work/Untitled.i3d");
    hl::menu(6717);
    drain();
    ::alarm(0);
    EXPECT_TRUE(kit::model::find_dialog(1674)->shown);
    // Both databases read as damaged, with the messages of a damaged file.
    std::vector<std::string> texts;
    for (const auto& b : hl::boxes()) texts.push_back(b.title + ": " + b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Error when loading database: Wrong version or damaged material database, MATERIAL.DBS",
                         "Error when loading database: Required machine database, MACHINE.DBS, was damaged."}))
        << named_by_libpath;
    stop();
  }
}

}  // namespace
