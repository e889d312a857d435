// The settings on the main road: the application starts headless in a program folder holding the
// sample databases, the user opens Preferences..., changes the defaults and presses OK; prefs.dbs holds
// them byte for byte and the next start loads them. Then the library paths are restored and saved.
#include <gtest/gtest.h>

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
  const auto bytes = formats::encode_preferences(expected, 4.0);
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

}  // namespace
