// The settings on the main road: the application starts headless in a program folder holding the
// sample databases, the user opens Preferences..., changes the defaults and presses OK; prefs.dbs holds
// them byte for byte and the next start loads them. Then the library paths are restored and saved.
#include <gtest/gtest.h>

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
  const auto bytes = shell::encode_preferences(expected, 4.0);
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

TEST_F(SettingsScenario, KeyboardCancelLeavesTheSettingsFilesAlone) {
  p.start();
  const std::string dir = p.folder().string();
  // Library paths: a folder chosen, then Tab to "Cancel" and Enter: nothing is written.
  constexpr int L = 1679;
  p.menu(6911);
  p.answer_folder(dir + "/Libraries/Electrodes");
  p.click(L, 6912);
  for (int k = 0; k < 5; ++k) kit::headless::tab(L);  // past the three other browse buttons and the restore button
  ASSERT_EQ(kit::model::find_dialog(L)->focus, 6916);
  kit::headless::press_enter(L);
  p.run();
  EXPECT_FALSE(p.shown(L));
  EXPECT_FALSE(p.exists("libpath.lps"));
  // Preferences: a change, then Escape: the dialog closes as by "Cancel" and prefs.dbs is not created.
  constexpr int D = 1674;
  p.menu(6717);
  p.enter(D, 6851, "2.5", 6632);
  kit::headless::press_escape(D);
  p.run();
  EXPECT_FALSE(p.shown(D));
  EXPECT_FALSE(p.exists("prefs.dbs"));
  EXPECT_EQ(app().settings.preferences.pick_radius, 1.0f);
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
