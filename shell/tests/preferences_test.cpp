// The load of prefs.dbs at start-up against the databases, and dialog 1674 driven through
// the headless kit (material lookups, ms/cycles, saving interval, OK and Cancel, missing databases).
#include <gtest/gtest.h>

#include "preferences_fixture.hpp"
#include "settings_test_support.hpp"
#include "shell/preferences.hpp"
#include "sysio/atomic_file.hpp"

namespace {

using preferences_fixture::default_file;
using preferences_fixture::record_int;
using preferences_fixture::record_real;
using settings_test::field;
using settings_test::ProgramFolder;
namespace hl = kit::headless;

// Dialog id for every click, field lookup and find_dialog call below; menu 6717 opens it.
constexpr int D = 1674;

TEST(PreferencesTimes, CyclesAtFiftyHertz) {
  // Mode 2 shows cycles: 200 ms at 50 Hz is 200 * 50 / 1000 = 10 cycles, and 12 cycles back is 12
  // * 1000 / 50 = 240 ms. Mode 1 passes the value through.
  EXPECT_EQ(shell::shown_time(200.0f, 2, 50.0f), 10.0f);
  EXPECT_EQ(shell::stored_time(12.0f, 2, 50.0f), 240.0f);
  EXPECT_EQ(shell::shown_time(200.0f, 1, 50.0f), 200.0f);
  EXPECT_EQ(shell::stored_time(12.0f, 1, 50.0f), 12.0f);
}

// Databases for the dialog: Steels {1, 313}, Coatings {24}, Electrodes {2, 5}; two machines.
void write_databases(const ProgramFolder& f) {
  shell::MaterialDatabaseContent c;
  // Each group is a count and a name; the materials below fill the groups in order by those
  // counts, so 2 + 1 + 2 takes all five.
  c.groups = {{2, "Steels"}, {1, "Coatings"}, {2, "Electrodes"}};
  const std::pair<int, const char*> m[] = {{1, "S235"}, {313, "DC04"}, {24, "Zinc"}, {2, "CuCrZr"}, {5, "CuZr"}};
  int i = 0;
  for (const auto& [number, name] : m) {
    // Distinct fixture records 1 to 5, then given the numbers and names the dialog tests look for.
    auto r = settings_test::fixture_material(++i);
    r.number = number;
    r.name = name;
    c.materials.push_back(r);
  }
  ASSERT_TRUE(formats::write_material_database(f.file("Material.dbs"), c));
  shell::MachineDatabaseContent k;
  k.machines = {settings_test::fixture_machine("Inverter", 0, 1, {{1, 2}}),
                settings_test::fixture_machine("Transformer", 1, 1, {{1, 2}})};
  ASSERT_TRUE(formats::write_machine_database(f.file("Machine.dbs"), k));
}

// Each test gets a fresh program folder with the kit started on it, so prefs.dbs and the databases
// exist only if a test writes them.
class PreferencesDialog : public ::testing::Test {
 protected:
  ProgramFolder folder{"kalven_prefs"};
  shell::AppState app;
  void SetUp() override { settings_test::start_kit(app, folder.dir()); }
  void TearDown() override { kit::stop(); }
  std::string prefs() const { return folder.file("prefs.dbs"); }
  void open() {
    hl::menu(6717);
    settings_test::pump(app);
  }
  void click(int id) {
    hl::click(D, id);
    settings_test::pump(app);
  }
  void select(int id, int index) {
    hl::select(D, id, index);
    settings_test::pump(app);
  }
  // Typing alone is not checked; leaving to the field next runs the field's check, which the
  // press_enter tests reach without leaving.
  void type_and_leave(int id, const std::string& text, int next) {
    hl::type_text(D, id, text);
    hl::leave(D, id, next);
    settings_test::pump(app);
  }
  const std::string& text(int id) const { return field(D, id).text; }
  const std::vector<std::string>& items(int id) const { return field(D, id).items; }
  // List selections are 1-based: selected(6666) == 2 with items S235, DC04 means DC04.
  int selected(int id) const { return field(D, id).value; }
  void write_prefs(const shell::Preferences& p) { ASSERT_TRUE(formats::write_preferences(prefs(), p, 4.0)); }
};

TEST_F(PreferencesDialog, LoadWithoutAFileKeepsTheDefaults) {
  app.settings.preferences.frequency = 33.0f;
  // This call reads prefs.dbs into app.settings without showing the dialog; with no file the
  // preset 33 stays and no file is written.
  shell::run_preferences_dialog(app, 16);
  EXPECT_EQ(app.settings.preferences.frequency, 33.0f);
  EXPECT_FALSE(std::filesystem::exists(prefs()));
}

TEST_F(PreferencesDialog, LoadChecksTheFileAgainstTheDatabases) {
  write_databases(folder);
  shell::Preferences p;
  p.workpiece_material = 999;  // not in the database
  p.coating_material = 24;
  p.electrode_material = 5;
  p.machine = 3;  // two machines
  p.frequency = 0.0f;
  p.weld_time = 250.0f;
  write_prefs(p);
  // Worked case: 999 is not in the database and becomes 1, machine 3 of two becomes 1, frequency 0
  // becomes 1; the valid coating 24, electrode 5 and weld time 250 pass as they are.
  shell::run_preferences_dialog(app, 16);
  const shell::Preferences& q = app.settings.preferences;
  EXPECT_EQ(q.workpiece_material, 1);
  EXPECT_EQ(q.coating_material, 24);
  EXPECT_EQ(q.electrode_material, 5);
  EXPECT_EQ(q.machine, 1);
  EXPECT_EQ(q.frequency, 1.0f);
  EXPECT_EQ(q.weld_time, 250.0f);
  EXPECT_EQ(app.settings.materials.material_count, 5);
  EXPECT_TRUE(hl::boxes().empty());  // a load shows nothing

  // A file cut inside its records: the fields read so far, no database checks.
  app.settings.preferences = shell::Preferences{};
  // 60 bytes end inside the records: the workpiece number 999 is read and kept unchecked, while
  // the frequency lies past the cut and keeps the default 50.
  settings_test::write_bytes(prefs(), settings_test::read_bytes(prefs()).substr(0, 60));
  shell::run_preferences_dialog(app, 16);
  EXPECT_EQ(app.settings.preferences.workpiece_material, 999);
  EXPECT_EQ(app.settings.preferences.frequency, 50.0f);
}

TEST_F(PreferencesDialog, LoadKeepsTheNumbersWhenADatabaseIsDamaged) {
  write_databases(folder);
  shell::Preferences p;
  p.workpiece_material = 999;
  p.machine = 3;
  write_prefs(p);
  // Material.dbs cut right after its group records; Machine.dbs whose only machine counts more rows
  // than the file holds. Read as empty databases these would reset both numbers to 1.
  const std::string materials = settings_test::read_bytes(folder.file("Material.dbs"));
  settings_test::write_bytes(folder.file("Material.dbs"), materials.substr(0, 16 + 20 + 3 * 140));
  formats::MachineDatabaseContent k;
  k.machines = {settings_test::fixture_machine("Inverter", 0, 1, {{1, 2}})};
  std::string machines = formats::encode_machine_database(k);
  machines[16 + 136 + 48 + 32 + 4] = '\x70';  // 112 rows
  settings_test::write_bytes(folder.file("Machine.dbs"), machines);
  shell::run_preferences_dialog(app, 16);
  // The damaged databases are not treated as empty, so the out-of-range 999 and 3 survive.
  EXPECT_EQ(app.settings.preferences.workpiece_material, 999);
  EXPECT_EQ(app.settings.preferences.machine, 3);
  EXPECT_TRUE(hl::boxes().empty());
}

TEST_F(PreferencesDialog, OpensWithTheDatabasesAndTheFile) {
  write_databases(folder);
  shell::Preferences p;
  p.electrode_material = 5;
  p.machine = 2;
  p.processors = 4;
  write_prefs(p);
  open();
  // Expected: workpiece 313 is DC04 in Steels (group 1, entry 2), coating 24 is Zinc in Coatings,
  // electrode 5 is CuZr, entry 2 of Electrodes; machine 2 is the second list entry.
  const auto* d = kit::model::find_dialog(D);
  ASSERT_TRUE(d->shown);
  EXPECT_EQ(d->x, 15);
  EXPECT_EQ(d->y, 70);
  EXPECT_TRUE(hl::boxes().empty());
  EXPECT_EQ(text(6672), "313");
  EXPECT_EQ(items(6665), (std::vector<std::string>{"Steels", "Coatings", "Electrodes"}));
  EXPECT_EQ(selected(6665), 1);
  EXPECT_EQ(items(6666), (std::vector<std::string>{"S235", "DC04"}));
  EXPECT_EQ(selected(6666), 2);
  EXPECT_EQ(selected(6667), 2);
  EXPECT_EQ(items(6668), (std::vector<std::string>{"Zinc"}));
  EXPECT_EQ(text(6674), "5");
  EXPECT_EQ(selected(6669), 3);
  EXPECT_EQ(selected(6670), 2);
  EXPECT_EQ(items(6671), (std::vector<std::string>{"001 - [DC] - Inverter", "002 - [AC] - Transformer"}));
  EXPECT_EQ(selected(6671), 2);
  EXPECT_EQ(text(6675), "4");
  EXPECT_EQ(field(D, 6693).caption, "out of 8");
  EXPECT_EQ(field(D, 6689).caption, "ms");
  EXPECT_EQ(text(6709), "200.00");
  EXPECT_EQ(selected(6683), 2);
  EXPECT_EQ(text(6713), "50.00");
  for (int id : {6676, 6677, 6678, 6679, 6680}) EXPECT_EQ(text(id), "5") << id;
  EXPECT_EQ(text(6718), "10.00");
  EXPECT_EQ(text(6632), "3000.00");
  EXPECT_EQ(field(D, 6720).value, 1);
  EXPECT_EQ(text(6851), "1.00");
}

TEST_F(PreferencesDialog, MaterialGroupsListsAndNumbers) {
  write_databases(folder);
  open();
  // Another group: its first material.
  select(6665, 3);
  EXPECT_EQ(text(6672), "2");
  EXPECT_EQ(items(6666), (std::vector<std::string>{"CuCrZr", "CuZr"}));
  EXPECT_EQ(selected(6666), 1);
  // The same group again changes nothing.
  select(6666, 2);
  EXPECT_EQ(text(6672), "5");
  select(6665, 3);
  EXPECT_EQ(text(6672), "5");
  EXPECT_EQ(selected(6666), 2);
  // A number the database does not hold is refused and the previous one put back.
  type_and_leave(6672, "777", 6673);
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].text, "Material does not exist.");
  EXPECT_EQ(hl::boxes()[0].title, "Material database...");
  EXPECT_EQ(text(6672), "5");
  // A number it holds selects its group and entry.
  type_and_leave(6672, "24", 6673);
  EXPECT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(selected(6665), 2);
  EXPECT_EQ(items(6666), (std::vector<std::string>{"Zinc"}));
  // The electrode slot works on its own lists.
  select(6670, 2);
  EXPECT_EQ(text(6674), "5");
  EXPECT_EQ(text(6672), "24");
}

TEST_F(PreferencesDialog, OpeningChecksTheFileAsStartUpDoes) {
  write_databases(folder);
  shell::Preferences p;
  p.coating_material = 4242;  // no such material
  p.machine = 7;              // two machines
  p.frequency = 0.0f;
  p.processors = 999;
  p.weld_time = 250.0f;
  write_prefs(p);
  // The open applies the start-up corrections silently: coating 4242 becomes 1, shown as S235 in
  // group 1, machine 7 becomes 1, frequency 0 becomes 1.00, processors 999 becomes the processor
  // count, at least 1.
  open();
  EXPECT_TRUE(hl::boxes().empty());
  EXPECT_EQ(text(6673), "1");  // never a number beside another material's name
  EXPECT_EQ(selected(6667), 1);
  EXPECT_EQ(items(6668), (std::vector<std::string>{"S235", "DC04"}));
  EXPECT_EQ(selected(6668), 1);
  EXPECT_EQ(selected(6671), 1);
  EXPECT_EQ(text(6713), "1.00");
  EXPECT_EQ(text(6709), "250.00");
  const int cpus = app.program.processor_count;
  EXPECT_EQ(text(6675), std::to_string(std::max(cpus, 1)));
  // OK stores what the dialog showed, never the file's impossible values.
  click(6656);
  const std::string file = settings_test::read_bytes(prefs());
  EXPECT_EQ(record_int(file, 3), 1);
  EXPECT_EQ(record_int(file, 5), 1);
  EXPECT_EQ(record_real(file, 13), 1.0);
  EXPECT_EQ(record_int(file, 14), std::max(cpus, 1));
}

TEST_F(PreferencesDialog, ADamagedFileIsNamedOnceAndTheDefaultsShown) {
  write_databases(folder);
  shell::Preferences p;
  p.workpiece_material = 1;
  p.weld_time = 250.0f;
  write_prefs(p);
  // Cut to 60 bytes, the file is damaged; unlike the start-up load, the open reports it once and
  // shows every default rather than the fields read.
  settings_test::write_bytes(prefs(), settings_test::read_bytes(prefs()).substr(0, 60));
  open();
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].title, "Preferences");
  EXPECT_NE(hl::boxes()[0].text.find(prefs()), std::string::npos);
  EXPECT_TRUE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(text(6672), "313");  // the default, not the file's 1
  EXPECT_EQ(text(6709), "200.00");
  EXPECT_EQ(text(6673), "24");
}

TEST_F(PreferencesDialog, EnterInTheMaterialNumberChecksItAsOkDoes) {
  write_databases(folder);
  open();
  // Enter without leaving 6672 runs OK, which checks the typed number first; 4242 is refused, the
  // field goes back to 313 and nothing is saved.
  hl::type_text(D, 6672, "4242");
  hl::press_enter(D);  // OK without leaving the field
  settings_test::pump(app);
  ASSERT_EQ(hl::boxes().size(), 1u);
  EXPECT_EQ(hl::boxes()[0].text, "Material does not exist.");
  EXPECT_EQ(hl::boxes()[0].title, "Material database...");
  EXPECT_TRUE(kit::model::find_dialog(D)->shown);  // left open for the correction
  EXPECT_FALSE(std::filesystem::exists(prefs()));
  EXPECT_EQ(text(6672), "313");
  // 1 is S235, so the second Enter saves record 2 as 1, closes and loads it into app.settings; the
  // box count staying at 1 means no new message.
  hl::type_text(D, 6672, "1");
  hl::press_enter(D);
  settings_test::pump(app);
  EXPECT_EQ(hl::boxes().size(), 1u);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(record_int(settings_test::read_bytes(prefs()), 2), 1);
  EXPECT_EQ(app.settings.preferences.workpiece_material, 1);
}

TEST_F(PreferencesDialog, ValuesThatCannotBeRightNeverReachTheFile) {
  write_databases(folder);
  // Typed, then Enter at once. Out of the field's range: refused with one message, the field keeps
  // its value and nothing is pressed; the next Enter saves the kept value. The saving interval takes
  // any number and is raised as on leaving.
  struct Case {
    int field;
    const char* typed;
    int record;
    double stored;
    bool refused;
  };
  // stored is what the file holds after the case: a refused value leaves the default of a fresh
  // open, which the second Enter saves; saving-interval values below 1 are raised to 1 without a
  // message.
  const Case cases[] = {
      {6675, "999", 14, 1, true},  // processors: 8 on this machine
      {6675, "0", 14, 1, true},      {6675, "8", 14, 8, false}, {6713, "0", 13, 50.0, true},
      {6713, "60", 13, 60.0, false}, {6677, "0", 16, 1, false}, {6677, "-2", 16, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in " + std::to_string(c.field));
    // Removing the file each time makes every case open on the defaults, so a refusal leaves a
    // known value.
    std::filesystem::remove(prefs());
    hl::clear_records();
    open();
    hl::type_text(D, c.field, c.typed);
    hl::press_enter(D);
    settings_test::pump(app);
    if (c.refused) {
      ASSERT_TRUE(kit::model::find_dialog(D)->shown);
      EXPECT_FALSE(std::filesystem::exists(prefs()));
      ASSERT_EQ(hl::boxes().size(), 1u);
      EXPECT_EQ(hl::boxes()[0].title, "Value out of range");
      hl::press_enter(D);
      settings_test::pump(app);
    } else {
      EXPECT_TRUE(hl::boxes().empty());
    }
    ASSERT_FALSE(kit::model::find_dialog(D)->shown);
    const std::string file = settings_test::read_bytes(prefs());
    // Record 13, the frequency, is a real; the others are compared as ints.
    if (c.record == 13)
      EXPECT_EQ(record_real(file, c.record), c.stored);
    else
      EXPECT_EQ(record_int(file, c.record), static_cast<int>(c.stored));
  }
}

TEST_F(PreferencesDialog, MillisecondsAndCycles) {
  open();
  // 6682 switches to cycles: 200 ms at 50 Hz shows as 10.00, and 12 cycles typed is stored as 240
  // ms in the working copy.
  click(6682);
  EXPECT_EQ(field(D, 6689).caption, "cycles");
  EXPECT_EQ(text(6709), "10.00");  // 200 ms at 50 Hz
  EXPECT_EQ(text(6708), "2.00");
  type_and_leave(6709, "12", 6710);
  EXPECT_EQ(app.settings.preferences_dialog.working.weld_time, 240.0f);
  // A frequency of 0 is refused by the field with one message: the times stay converted at 50 Hz.
  const std::string frequency = text(6713);
  const std::size_t boxes = hl::boxes().size();
  // The refused 0 leaves the frequency and the working weld time alone; 6709 keeps the typed "12"
  // unformatted, since no conversion ran.
  type_and_leave(6713, "0", 6708);
  ASSERT_EQ(hl::boxes().size(), boxes + 1);
  EXPECT_EQ(hl::boxes().back().title, "Value out of range");
  EXPECT_EQ(text(6713), frequency);
  EXPECT_EQ(text(6709), "12");
  EXPECT_EQ(app.settings.preferences_dialog.working.weld_time, 240.0f);
  // At 100 Hz the stored 240 ms show as 240 * 100 / 1000 = 24 cycles; switching back with 6681
  // shows 240.00 ms.
  type_and_leave(6713, "100", 6708);
  EXPECT_EQ(text(6709), "24.00");
  click(6681);
  EXPECT_EQ(field(D, 6689).caption, "ms");
  EXPECT_EQ(text(6709), "240.00");
  click(6682);
  // OK in cycles mode: record 6 holds the mode 2, record 8 the weld time in ms, 240, and record 13
  // the frequency 100.
  click(6656);
  const std::string file = settings_test::read_bytes(prefs());
  EXPECT_EQ(record_int(file, 6), 2);
  EXPECT_EQ(record_real(file, 8), 240.0);
  EXPECT_EQ(record_real(file, 13), 100.0);
  EXPECT_EQ(app.settings.preferences.weld_time, 240.0f);  // loaded after OK
}

TEST_F(PreferencesDialog, SavingIntervalIsRaisedToOneAndCopied) {
  open();
  // The field takes any number; one below 1 becomes 1 in all five fields.
  const std::pair<const char*, const char*> cases[] = {{"0", "1"}, {"12", "12"}, {"-3", "1"}, {"7", "7"}};
  for (const auto& [typed, shown] : cases) {
    type_and_leave(6677, typed, 6714);
    for (int id : {6676, 6677, 6678, 6679, 6680}) EXPECT_EQ(text(id), shown) << typed << " in " << id;
  }
}

TEST_F(PreferencesDialog, CancelWritesNothingAndTheNextOpeningStartsAfresh) {
  open();
  type_and_leave(6851, "5", 6632);
  // 6361 closes without saving; the next open shows 1.00 again, so the edited working values were
  // dropped.
  click(6361);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_FALSE(std::filesystem::exists(prefs()));
  open();
  EXPECT_EQ(text(6851), "1.00");
}

TEST_F(PreferencesDialog, FirstOkCreatesTheFileOfTheDefaults) {
  write_databases(folder);
  open();
  // With no prefs.dbs the first OK writes exactly the bytes of default_file.
  click(6656);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(settings_test::read_bytes(prefs()), default_file);
}

TEST_F(PreferencesDialog, MissingDatabasesAreReportedAndLeaveTheDialogUsable) {
  open();
  // No databases exist in this folder: one message each for materials and machines, then each list
  // holds a single placeholder and the material count is 0.
  ASSERT_EQ(hl::boxes().size(), 2u);
  EXPECT_EQ(hl::boxes()[0].text, "Wrong version or damaged material database, MATERIAL.DBS");
  EXPECT_EQ(hl::boxes()[0].title, "Error when loading database");
  EXPECT_EQ(hl::boxes()[1].text, "Required machine database, MACHINE.DBS, was damaged.");
  EXPECT_EQ(hl::boxes()[1].title, "Error when loading database");
  for (int id : {6665, 6666, 6667, 6668, 6669, 6670})
    EXPECT_EQ(items(id), std::vector<std::string>{"Missing material database"}) << id;
  EXPECT_EQ(items(6671), std::vector<std::string>{"Missing machine database"});
  EXPECT_EQ(app.settings.materials.material_count, 0);
  // The lists do nothing; numbers are refused.
  select(6665, 1);
  EXPECT_EQ(text(6672), "313");
  type_and_leave(6672, "2", 6673);
  EXPECT_EQ(hl::boxes().back().text, "Material does not exist.");
  EXPECT_EQ(text(6672), "313");

  // A machine database of an unknown version.
  shell::MachineDatabaseContent k;
  // Version 8.8 is not one the reader takes, giving the version message as the second box; OK
  // still stores machine 1.
  k.version = 8.8;
  ASSERT_TRUE(formats::write_machine_database(folder.file("Machine.dbs"), k));
  hl::clear_records();
  open();
  ASSERT_EQ(hl::boxes().size(), 2u);
  EXPECT_EQ(hl::boxes()[1].text, "Wrong version of the machine database, MACHINE.DBS");
  click(6656);
  EXPECT_EQ(record_int(settings_test::read_bytes(prefs()), 5), 1);
}

TEST(ProcessorCount, AtLeastOne) {
  int n = 0;
  // The count is written into n; the test only requires at least 1.
  shell::get_processor_count(n);
  EXPECT_GE(n, 1);
}

}  // namespace

namespace {

TEST_F(PreferencesDialog, AFailedWriteKeepsTheOldFileAndTheDialogOpen) {
  shell::Preferences p;
  p.weld_time = 111.0f;
  write_prefs(p);
  const std::string old = settings_test::read_bytes(prefs());
  open();
  type_and_leave(6851, "7", 6632);
  // Two failures, one 100 bytes into the write and one at the commit; each leaves one box titled
  // Preferences naming the file, the dialog open, the old file, and app.settings unchanged with
  // pick_radius still 1.
  for (bool at_commit : {false, true}) {
    SCOPED_TRACE(at_commit);
    sysio::test_hooks::WriteFaults faults;
    if (at_commit)
      faults.fail_commit = true;
    else
      faults.fail_after_bytes = 100;
    sysio::test_hooks::set_write_faults(faults);
    hl::clear_records();
    click(6656);
    // Reset at once so the later fault-free click and other tests write normally.
    sysio::test_hooks::reset_write_faults();
    ASSERT_EQ(hl::boxes().size(), 1u);
    EXPECT_EQ(hl::boxes()[0].title, "Preferences");
    EXPECT_NE(hl::boxes()[0].text.find(prefs()), std::string::npos);
    EXPECT_TRUE(kit::model::find_dialog(D)->shown);
    EXPECT_EQ(settings_test::read_bytes(prefs()), old);
    EXPECT_EQ(app.settings.preferences.pick_radius, 1.0f);
  }
  // A clean OK then saves the typed 7 into pick_radius while keeping the 111 read from the file,
  // so the failed attempts lost neither.
  click(6656);
  EXPECT_FALSE(kit::model::find_dialog(D)->shown);
  EXPECT_EQ(app.settings.preferences.pick_radius, 7.0f);
  EXPECT_EQ(app.settings.preferences.weld_time, 111.0f);
}

}  // namespace
