// The settings on the main road: the application starts headless in a program folder holding the
// sample databases, the user opens Preferences..., changes the defaults and presses OK; prefs.dbs holds
// them byte for byte and the next start loads them. Then the library paths are restored and saved.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scenario/program.hpp"
#include "shell/library_paths.hpp"
#include "shell/preferences.hpp"

namespace {

class SettingsScenario : public ::testing::Test {
 protected:
  scenario::Program p;  // the program folder holds the sample databases
  shell::AppState& app() { return p.app(); }
  const kit::FieldModel& field(int dialog, int id) const { return p.field(dialog, id); }
};

TEST_F(SettingsScenario, PreferencesChangedAndSaved) {
  p.start();
  EXPECT_EQ(app().program.program_directory, p.folder().string());
  // No prefs.dbs yet: the built-in values.
  EXPECT_EQ(app().settings.preferences.weld_time, 200.0f);

  p.menu(6717);
  constexpr int D = 1674;
  ASSERT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(field(D, 6665).items, (std::vector<std::string>{"Steels", "Coatings", "Electrode alloys"}));
  EXPECT_EQ(field(D, 6666).items[field(D, 6666).value - 1], "DC04 mild steel for cold forming (EN 10130)");
  EXPECT_EQ(field(D, 6668).items, std::vector<std::string>{"Zinc, hot-dip coating Z140 (about 10 um)"});
  EXPECT_EQ(field(D, 6670).items, std::vector<std::string>{"CuCrZr (CW106C), electrode alloy class 2"});
  EXPECT_EQ(field(D, 6671).items, (std::vector<std::string>{"001 - [DC] - MFDC inverter 1000 Hz, 170 kVA",
                                                            "002 - [AC] - AC single-phase 50 Hz, 100 kVA"}));

  // The workpiece becomes the structural steel, the AC machine, cycles with a 12-cycle weld, a saving
  // interval of 10 and a wider pick radius.
  p.select(D, 6666, 1);
  p.select(D, 6671, 2);
  p.click(D, 6682);
  EXPECT_EQ(field(D, 6672).text, "1");
  EXPECT_EQ(field(D, 6709).text, "10.00");
  p.enter(D, 6709, "12", 6710);
  p.enter(D, 6677, "10", 6714);
  p.type(D, 6851, "2.5");
  p.click(D, 6656);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_TRUE(p.boxes().empty());

  shell::Preferences expected;
  expected.workpiece_material = 1;
  expected.machine = 2;
  expected.time_unit = 2;
  expected.weld_time = 240.0f;
  expected.saving_interval = 10;
  expected.pick_radius = 2.5f;
  const auto bytes = formats::encode_preferences(expected, 4.0);
  EXPECT_EQ(p.read_file("prefs.dbs"), std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_EQ(app().settings.preferences.weld_time, 240.0f);  // loaded right after OK
  EXPECT_EQ(app().settings.preferences.machine, 2);

  // The next start reads them.
  p.restart();
  EXPECT_EQ(app().settings.preferences.workpiece_material, 1);
  EXPECT_EQ(app().settings.preferences.weld_time, 240.0f);
  EXPECT_EQ(app().settings.preferences.pick_radius, 2.5f);
  EXPECT_EQ(app().settings.materials.material_count, 4);
}

TEST_F(SettingsScenario, LibraryPathsRestoredAndSaved) {
  p.start();
  p.menu(6911);
  constexpr int D = 1679;
  ASSERT_TRUE(kit::model::find_dialog(D)->shown);
  const std::string dir = p.folder().string();
  EXPECT_EQ(field(D, 6925).text, dir + "/Material.dbs");
  const std::string other = dir + "/Libraries/Electrodes";
  p.answer_folder(other);
  p.click(D, 6912);
  p.click(D, 6917);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(p.read_file("libpath.lps").size(), 4u * 258u);
  EXPECT_EQ(shell::library_path(dir, 1), other);
  EXPECT_EQ(shell::library_path(dir, 4), dir + "/Machine.dbs");
}

// Under a file-size limit (ulimit -f) the save used to end the program by SIGXFSZ and leave its
// temporary file; now the write fails, the failure is shown and the folder holds no temporary file.
TEST_F(SettingsScenario, AFileSizeLimitFailsTheSaveInsteadOfEndingTheProgram) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    p.start();
    rlimit lim{100, 100};  // prefs.dbs needs 200 bytes
    ::setrlimit(RLIMIT_FSIZE, &lim);
    p.menu(6717);
    p.click(1674, 6656);
    bool shown = false;
    for (const auto& b : p.boxes()) shown |= b.text.rfind("The preferences could not be saved in", 0) == 0;
    bool clean = !p.exists("prefs.dbs");
    for (const auto& e : std::filesystem::directory_iterator(p.folder())) clean &= e.path().extension() != ".tmp";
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
    std::filesystem::remove(p.folder() / name);
    ASSERT_EQ(::mkfifo((p.folder() / name).c_str(), 0600), 0) << name;
  };
  for (const char* name : {"latestfilepath.lfp", "Material.dbs", "Machine.dbs", "KALVEN3D.dll"}) fifo(name);
  for (bool named_by_libpath : {false, true}) {
    if (named_by_libpath) {
      std::filesystem::remove(p.folder() / "libpath.lps");
      fifo("pipe.dbs");
      const std::string pipe = p.path("pipe.dbs");
      p.write_file("libpath.lps", " /e\r\n /w\r\n" + pipe + "\r\n" + pipe + "\r\n");
    } else {
      fifo("libpath.lps");
    }
    ::alarm(60);  // a hang ends the test program instead of the whole run
    if (named_by_libpath)
      p.restart();
    else
      p.start();
    EXPECT_EQ(app().paths.data_file, p.path("Work/Untitled.i3d"));
    p.menu(6717);
    ::alarm(0);
    EXPECT_TRUE(p.shown(1674));
    // Both databases read as damaged, with the messages of a damaged file.
    std::vector<std::string> texts;
    for (const auto& b : p.boxes()) texts.push_back(b.title + ": " + b.text);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Error when loading database: Wrong version or damaged material database, MATERIAL.DBS",
                         "Error when loading database: Required machine database, MACHINE.DBS, was damaged."}))
        << named_by_libpath;
  }
}

}  // namespace
