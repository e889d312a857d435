// libpath.lps and the "Library path setting..." dialog driven through the headless kit.
#include <gtest/gtest.h>

#include "settings_test_support.hpp"
#include "shell/library_paths.hpp"
#include "sysio/atomic_file.hpp"

namespace {

using settings_test::field;
using settings_test::ProgramFolder;
namespace hl = kit::headless;

// Dialog id that every click, field lookup and find_dialog call in this file goes to; menu 6911
// opens it.
constexpr int D = 1679;

// Each test gets its own program folder with the kit started on it, so libpath.lps is absent
// unless a test writes it first; TearDown stops the kit so no dialog state carries into the next
// test.
class LibraryPaths : public ::testing::Test {
 protected:
  ProgramFolder folder{"kalven_paths"};
  shell::AppState app;
  void SetUp() override { settings_test::start_kit(app, folder.dir()); }
  void TearDown() override { kit::stop(); }
  std::string lps() const { return folder.file("libpath.lps"); }
  // Each kit action is followed by pump so the app handles it before the test looks at the dialog
  // or the file.
  void open() {
    hl::menu(6911);
    settings_test::pump(app);
  }
  void click(int id) {
    hl::click(D, id);
    settings_test::pump(app);
  }
  // Rows 1 to 4 are fields 6923 to 6926: the two library folders, then the material and machine
  // databases.
  std::string shown(int row) const { return field(D, 6922 + row).text; }
  // One on-disk record: the path padded with blanks to 256 characters, then CRLF, 258 bytes in
  // all; "/a/Electrodes" (13 characters) gets 243 blanks. Only called here with paths shorter than
  // 256.
  static std::string record(const std::string& path) { return path + std::string(256 - path.size(), ' ') + "\r\n"; }
};

TEST_F(LibraryPaths, OpensWithTheDefaultsShownReadOnly) {
  open();
  EXPECT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(kit::model::find_dialog(D)->x, 15);
  EXPECT_EQ(kit::model::find_dialog(D)->y, 70);
  // With no libpath.lps, each row falls back to a path inside the program folder.
  EXPECT_EQ(shown(1), folder.dir() + "/Libraries/Electrodes");
  EXPECT_EQ(shown(2), folder.dir() + "/Libraries/Workpieces");
  EXPECT_EQ(shown(3), folder.dir() + "/Material.dbs");
  EXPECT_EQ(shown(4), folder.dir() + "/Machine.dbs");
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(field(D, 6922 + row).state, kit::fs_read_only);
  // Nothing typed can reach the file.
  EXPECT_THROW(hl::type_text(D, 6923, "/typed/Electrodes"), hl::ScriptError);
}

TEST_F(LibraryPaths, AFileOfTwoLinesKeepsTheDatabaseDefaults) {
  // Only two lines, one ending in CRLF and one in LF with trailing blanks; the blanks are dropped
  // from the shown path, and rows 3 and 4, absent from the file, keep their defaults.
  settings_test::write_bytes(lps(), "/lib/Electrodes\r\n/lib with blank/Workpieces   \n");
  open();
  EXPECT_EQ(shown(1), "/lib/Electrodes");
  EXPECT_EQ(shown(2), "/lib with blank/Workpieces");
  EXPECT_EQ(shown(3), folder.dir() + "/Material.dbs");
  EXPECT_EQ(shown(4), folder.dir() + "/Machine.dbs");
}

TEST_F(LibraryPaths, BrowseAcceptsOnlyTheRowsEnding) {
  open();
  struct Case {
    int button;
    std::string answer;
    bool accepted;
    const char* refusal;
  };
  const std::string d = folder.dir();
  // Each refused answer differs from an accepted one only in its last part, such as electrodes
  // against Electrodes, so letter case counts and a near name is not enough.
  const Case cases[] = {
      {6912, d + "/data/electrodes", false, "Invalid library path"},
      {6912, d + "/data/Electrodes", true, nullptr},
      {6913, d + "/data/Workpieces2", false, "Invalid library path"},
      {6913, d + "/w/Workpieces", true, nullptr},
      {6914, d + "/db/Materials.dbs", false, "Invalid database path"},
      {6914, d + "/db/Material_txt.dbs", true, nullptr},
      {6915, d + "/db/machine.dbs", false, "Invalid database path"},
      {6915, d + "/db/Machine.dbs", true, nullptr},
  };
  for (const Case& c : cases) {
    // Buttons 6912 and 6913 choose folders, so their answers are created as folders; the database
    // buttons choose files, so an empty file is made in a created parent, and each answer exists
    // on disk when it is chosen.
    if (c.button <= 6913)
      std::filesystem::create_directories(c.answer);
    else {
      std::filesystem::create_directories(std::filesystem::path(c.answer).parent_path());
      settings_test::write_bytes(c.answer, "");
    }
  }
  const char* titles[] = {"Select electrode library", "Select workpiece library", "Select material database",
                          "Select machine database"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // 6912 gives row 1 and 6915 row 4; the row then picks the expected chooser title, its kind and
    // the field checked.
    const int row = c.button - 6911;
    const std::string before = shown(row);
    // Clearing the records makes choosers()[0] and boxes() refer to this click alone.
    hl::clear_records();
    if (row <= 2)
      hl::answer_folder(c.answer);
    else
      hl::answer_file(c.answer);
    click(c.button);
    ASSERT_EQ(hl::choosers().size(), 1u);
    const auto& ch = hl::choosers()[0];
    EXPECT_EQ(ch.title, titles[row - 1]);
    // The chooser opens on what the row shows now, which a refused answer has left unchanged.
    EXPECT_EQ(ch.initial, before);
    EXPECT_EQ(ch.kind, row <= 2 ? kit::ChooserKind::folder : kit::ChooserKind::open_file);
    if (row > 2) {
      EXPECT_EQ(ch.filter, "Database files|*.dbs|");
    }
    if (c.accepted) {
      EXPECT_TRUE(hl::boxes().empty());
      EXPECT_EQ(shown(row), c.answer);
    } else {
      ASSERT_EQ(hl::boxes().size(), 1u);
      EXPECT_EQ(hl::boxes()[0].text, c.refusal);
      EXPECT_EQ(hl::boxes()[0].title, titles[row - 1]);
      EXPECT_EQ(hl::boxes()[0].icon, kit::bi_exclamation);
      EXPECT_EQ(shown(row), before);
    }
  }
  // A cancelled chooser changes nothing.
  hl::answer_folder(std::nullopt);
  click(6912);
  EXPECT_EQ(shown(1), d + "/data/Electrodes");
  // 6917 writes all four rows as fixed records and closes; library_path then reads row 3 back from
  // that file.
  click(6917);
  EXPECT_EQ(settings_test::read_bytes(lps()), record(d + "/data/Electrodes") + record(d + "/w/Workpieces") +
                                                  record(d + "/db/Material_txt.dbs") + record(d + "/db/Machine.dbs"));
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(shell::library_path(folder.dir(), 3), d + "/db/Material_txt.dbs");
}

TEST_F(LibraryPaths, RestoreThenCancelOrSave) {
  const std::string old =
      record("/a/Electrodes") + record("/a/Workpieces") + record("/a/Material.dbs") + record("/a/Machine.dbs");
  settings_test::write_bytes(lps(), old);
  open();
  EXPECT_EQ(shown(4), "/a/Machine.dbs");
  // 6927 puts the defaults back in the fields only; 6916 closes without writing, so the file keeps
  // its old records.
  click(6927);
  EXPECT_EQ(shown(4), folder.dir() + "/Machine.dbs");
  click(6916);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(settings_test::read_bytes(lps()), old);
  open();  // the file is read again
  EXPECT_EQ(shown(1), "/a/Electrodes");
  click(6927);
  click(6917);
  const std::string d = folder.dir();
  EXPECT_EQ(settings_test::read_bytes(lps()), record(d + "/Libraries/Electrodes") +
                                                  record(d + "/Libraries/Workpieces") + record(d + "/Material.dbs") +
                                                  record(d + "/Machine.dbs"));
}

TEST_F(LibraryPaths, APathTooLongForItsRecordIsNotSaved) {
  open();
  click(6917);  // the defaults
  const std::string before = settings_test::read_bytes(lps());
  // Folder, slash, 250 x's and "/Electrodes" exceed the 256 characters a record holds, so the
  // choice is shown but the save refuses it.
  const std::string long_path = folder.dir() + "/" + std::string(250, 'x') + "/Electrodes";
  std::filesystem::create_directories(long_path);
  open();
  hl::answer_folder(long_path);
  click(6912);
  EXPECT_EQ(shown(1), long_path);
  hl::clear_records();
  click(6917);
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].title, "Library path setting...");
  EXPECT_NE(hl::boxes()[0].text.find(long_path), std::string::npos);
  EXPECT_TRUE(kit::model::find_dialog(D)->shown);  // stays open, nothing lost
  EXPECT_EQ(settings_test::read_bytes(lps()), before);
}

TEST_F(LibraryPaths, AFailedWriteKeepsTheOldFile) {
  const std::string old = record("/a/Electrodes");
  settings_test::write_bytes(lps(), old);
  open();
  click(6927);
  sysio::test_hooks::WriteFaults faults;
  // 300 bytes is past the first 258-byte record, so the write fails partway through the second;
  // the test expects the old one-record file untouched.
  faults.fail_after_bytes = 300;
  sysio::test_hooks::set_write_faults(faults);
  click(6917);
  sysio::test_hooks::reset_write_faults();
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].title, "Library path setting...");
  EXPECT_NE(hl::boxes()[0].text.find(lps()), std::string::npos);
  EXPECT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(settings_test::read_bytes(lps()), old);
  // With the faults reset the same save succeeds: four records of the restored defaults, 1032
  // bytes.
  click(6917);
  EXPECT_EQ(settings_test::read_bytes(lps()).size(), 4u * 258u);
}

}  // namespace
