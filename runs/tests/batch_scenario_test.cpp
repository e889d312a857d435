// The batch dialog and the batch runs on the whole program, headless, with a launcher that records
// what it was asked to start: making and editing batch files through dialog 1669, the titles and menus
// they leave, and the runs' checks, questions, clean-up and the batch file they rewrite.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "core/result_step_layout.hpp"
#include "formats/start_file.hpp"
#include "kit/headless.hpp"
#include "kit/menu.hpp"
#include "kit/model.hpp"
#include "model_fixture.hpp"
#include "recording_launcher.hpp"
#include "runs/simulation_start.hpp"
#include "scenario/program.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/direct_file.hpp"
#include "temp_folder.hpp"

namespace {

const std::string casefiles_data = KALVEN_CASEFILES_TEST_DATA;

using runs_test::RecordingLauncher;

// The writer's data file of the full case (simulation type 2) under `path`, with `revision` and the
// restart step `restart`.
std::string data_file_bytes(const std::string& path, const std::string& revision = "  4.00", int restart = 0) {
  std::string s = runs_test::slurp(casefiles_data + "/full_case.i3d");
  const std::size_t at = s.find("@DIR@/full.i3d");
  std::string line = path;
  line.resize(256, ' ');
  s.replace(at, s.find("\r\n", at) - at, line);
  s.replace(0, 6, revision);
  char step[6];
  std::snprintf(step, sizeof step, "%5d", restart);
  s.replace(8 + 6 + 259 + 3, 5, step);
  return s;
}

std::string entry_line(const std::string& e) { return e + std::string(256 - e.size(), ' ') + "\r\n"; }
std::string batch_bytes(int active, int mode, const std::vector<std::string>& entries) {
  char head[40];
  std::snprintf(head, sizeof head, "  4.00\r\n %5d %5d %5d\r\n", active, int(entries.size()), mode);
  std::string s = head;
  for (const std::string& e : entries) s += entry_line(e);
  return s;
}

std::string title() { return kit::model::main_window().title; }

// A result step file of no nodes whose record 2 names `step`.
void write_step_file(const std::string& path, int step) {
  core::ResultStepHeader h;
  const core::ResultStepLayout l = core::result_step_layout(h);
  sysio::DirectWriter w;
  w.set_real(1, 4.0);
  w.set_integer(2, step);
  w.set_real(l.start_of(core::StepBlock::room_temperature), 293.0);
  ASSERT_TRUE(w.commit(path).ok());
}

class Batch : public ::testing::Test {
 protected:
  scenario::Program p;
  RecordingLauncher launcher;
  std::string fil;
  void SetUp() override {
    ::setenv(runs::terminal_variable, "", 1);
    p.start();
    p.app().calculation_launcher = &launcher;
    runs_test::put_module(p.folder());
    fil = p.path("Work/runs.fil");
  }
  void TearDown() override { ::unsetenv(runs::terminal_variable); }
  // A case "Work/<name>.i3d" with its model file.
  std::string add_case(const std::string& name, const std::string& revision = "  4.00", int restart = 0) {
    const std::string path = p.path("Work/" + name + ".i3d");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    p.write_file("Work/" + name + ".i3d", data_file_bytes(path, revision, restart));
    p.write_file("Work/" + name + ".dat", runs_test::small_model());
    return path;
  }
  void new_batch() {
    p.answer_file(fil);
    p.menu(6463);
  }
  void add(const std::string& data) {
    p.answer_file(data);
    p.click(1669, 6475);
  }
  // A batch file on disk, set up as Save would leave it.
  void saved_batch(const std::string& bytes) {
    p.write_file("Work/runs.fil", bytes);
    p.app().paths.batch_file = fil;
    p.app().library_batch.shared_word = 1;
    for (int id : {6465, 6467, 6468, 6469}) kit::set_menu_enabled(id, true);
  }
  void expect_nothing_started() {
    EXPECT_FALSE(p.exists(formats::start_file::file_name));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
  }
};

TEST_F(Batch, NewFileEmptySave) {
  p.app().paths.data_file = p.path("Work/weld.i3d");
  new_batch();
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].initial, p.path("Work/Untitled.fil"));
  EXPECT_EQ(p.choosers()[0].title, "New batch file...");
  EXPECT_TRUE(p.shown(1669));
  EXPECT_FALSE(p.exists("Work/runs.fil"));  // nothing before Save
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + fil);
  for (int id : {40006, 40022, 40021, 6466, 40053, 40056, 40014, 40010, 40016}) EXPECT_FALSE(p.menu_enabled(id)) << id;
  p.click(1669, 6477);
  EXPECT_FALSE(p.shown(1669));
  EXPECT_EQ(p.read_file("Work/runs.fil"), "  4.00\r\n     0     0     0\r\n");
  EXPECT_EQ(title(), "KALVEN(R) 3D");
  for (int id : {6465, 6467, 6468, 6469}) EXPECT_FALSE(p.menu_enabled(id)) << id;
  for (int id : {40006, 40022, 40021, 6466, 40053, 40056, 40014, 40010, 40016}) EXPECT_TRUE(p.menu_enabled(id)) << id;
  EXPECT_EQ(p.app().library_batch.shared_word, 0);

  // An existing name is asked about, and No leaves the batch file path as it was.
  p.answer_file(p.path("Work/other.fil"));
  p.menu(6463);
  p.click(1669, 6476);
  p.write_file("Work/taken.fil", "x");
  kit::headless::clear_records();
  p.answer_box(2);
  p.answer_file(p.path("Work/taken.fil"));
  p.menu(6463);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text,
            "The selected batch file name already exists\n\nDo you want to overwrite the existing batch file?");
  EXPECT_EQ(p.app().paths.batch_file, p.path("Work/other.fil"));
  EXPECT_FALSE(p.shown(1669));
  EXPECT_EQ(p.read_file("Work/taken.fil"), "x");
}

TEST_F(Batch, AddingRemovingAndSaving) {
  const std::string one = add_case("one"), two = add_case("Sub/two"), three = add_case("three");
  p.write_file("outside.i3d", "x");
  new_batch();
  struct Add {
    std::string file;
    const char* refusal;  // "" when added
  };
  const Add adds[] = {
      {one, ""},
      {p.path("Work/one.txt"), "File type must be *.i3d"},
      {p.path("outside.i3d"),
       "The selected data file must belong to the directory of the batch file or its subdirectories"},
      {two, ""},
      {one, "The selected data file is already included"},
      {three, ""},
  };
  for (const Add& a : adds) {
    SCOPED_TRACE(a.file);
    kit::headless::clear_records();
    const std::string name = a.file.substr(p.folder().string().size() + 1);
    if (!p.exists(name)) p.write_file(name, "x");
    if (*a.refusal) p.answer_box(1);
    add(a.file);
    if (*a.refusal) {
      ASSERT_EQ(p.boxes().size(), 1u);
      EXPECT_EQ(p.boxes()[0].text, a.refusal);
      EXPECT_EQ(p.boxes()[0].title, "Add data file...");
    } else {
      EXPECT_TRUE(p.boxes().empty());
    }
  }
  const std::vector<std::string> entries{"one.i3d", "Sub/two.i3d", "three.i3d"};
  EXPECT_EQ(p.field(1669, 6472).items, entries);
  EXPECT_EQ(p.field(1669, 6472).value, 1);  // the first entry added is the active one
  EXPECT_EQ(p.field(1669, 6473).items, std::vector<std::string>{"one.i3d"});
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + fil + " - (one.i3d)");

  // Letter case counts in the folder test.
  std::filesystem::create_directories(p.folder() / "work");
  p.write_file("work/one.i3d", "x");
  kit::headless::clear_records();
  p.answer_box(1);
  add(p.path("work/one.i3d"));
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text.substr(0, 30), "The selected data file must be");

  p.select(1669, 6472, 2);
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + fil + " - (Sub/two.i3d)");
  EXPECT_EQ(p.field(1669, 6473).items, std::vector<std::string>{"Sub/two.i3d"});
  p.click(1669, 6477);
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(2, 0, entries));
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + fil + " - (Sub/two.i3d)");  // Save keeps the title
  EXPECT_EQ(p.app().paths.data_file, two);
  EXPECT_EQ(p.app().library_batch.shared_word, 1);
  for (int id : {6013, 6465, 6467, 6468, 6469, 40020, 40012, 40025}) EXPECT_TRUE(p.menu_enabled(id)) << id;
  EXPECT_FALSE(p.menu_enabled(40086));  // no "<case>_1.tfc" beside the active data file

  // Edit: removing the active entry when it is the last of three makes the second one active.
  p.write_file("Work/Sub/two_1.tfc", "x");
  p.menu(6465);
  p.select(1669, 6472, 3);
  p.click(1669, 6474);
  EXPECT_EQ(p.field(1669, 6472).items, (std::vector<std::string>{"one.i3d", "Sub/two.i3d"}));
  EXPECT_EQ(p.field(1669, 6472).value, 2);
  // Cancel writes nothing but makes the edited list's active entry current.
  p.click(1669, 6476);
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(2, 0, entries));
  EXPECT_EQ(p.app().paths.data_file, two);
  EXPECT_TRUE(p.menu_enabled(40086));  // its "<case>_1.tfc" exists
  EXPECT_EQ(p.unanswered(), 0);
}

TEST_F(Batch, RemoveTheOnlyEntryAndRemoveWithoutSelection) {
  const std::string one = add_case("one");
  new_batch();
  p.click(1669, 6474);  // an empty list: nothing
  add(one);
  p.click(1669, 6474);
  EXPECT_TRUE(p.field(1669, 6472).items.empty());
  EXPECT_TRUE(p.field(1669, 6473).items.empty());
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + fil);
  p.click(1669, 6476);
  // A hand-made file whose active index names no entry: Remove removes nothing, and closing keeps the
  // current data file.
  saved_batch(batch_bytes(7, 0, {"one.i3d", "two.i3d"}));
  p.app().paths.data_file = one;
  p.menu(6465);
  EXPECT_EQ(p.field(1669, 6472).value, 0);
  p.click(1669, 6474);
  EXPECT_EQ(p.field(1669, 6472).items.size(), 2u);
  p.click(1669, 6476);
  EXPECT_EQ(p.app().paths.data_file, one);
  EXPECT_EQ(p.app().library_batch.shared_word, 1);
}

TEST_F(Batch, OpenAndSaveRefusals) {
  p.write_file("Work/bad.fil", "  4.00\r\n     1     3     0\r\n" + entry_line("one.i3d"));
  p.answer_file(p.path("Work/bad.fil"));
  p.menu(6464);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(p.boxes()[0].title, "Open batch file...");
  EXPECT_FALSE(p.shown(1669));
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + p.path("Work/bad.fil"));
  EXPECT_TRUE(p.menu_enabled(6465));

  // A Save that cannot be written: one box naming the file, the dialog open, the old file intact.
  const std::string one = add_case("one");
  saved_batch(batch_bytes(1, 0, {"one.i3d"}));
  p.menu(6465);
  add(add_case("two"));
  kit::headless::clear_records();
  sysio::test_hooks::set_write_faults({0, false, 28});
  p.click(1669, 6477);
  sysio::test_hooks::reset_write_faults();
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "The file could not be written:\n" + fil + "\nNo space is left on the disk");
  EXPECT_TRUE(p.shown(1669));
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(1, 0, {"one.i3d"}));
  p.click(1669, 6477);
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(1, 0, {"one.i3d", "two.i3d"}));
}

TEST_F(Batch, RunsThatAreNotAvailable) {
  // The commands are greyed until a batch is set up; the handler refuses them all the same.
  for (int id : {6467, 6468, 6469}) kit::set_menu_enabled(id, true);
  for (int command : {6467, 6468, 6469}) {
    kit::headless::clear_records();
    p.menu(command);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "Batch file not available");
    EXPECT_EQ(p.boxes()[0].title, "Batch run...");
  }
  // An active index outside the list for the runs that start from it.
  add_case("one");
  saved_batch(batch_bytes(7, 0, {"one.i3d"}));
  for (int command : {6468, 6469}) {
    kit::headless::clear_records();
    p.menu(command);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "Batch file not available");
  }
  expect_nothing_started();
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(7, 0, {"one.i3d"}));
}

TEST_F(Batch, RunModesAndTheBatchFileWritten) {
  const std::string one = add_case("one"), two = add_case("two");
  const std::string before = p.read_file("Work/one.i3d");
  struct Case {
    int command, mode;
    std::vector<std::string> solver_files;  // the cases whose solver files are written
  };
  const Case cases[] = {{6467, 0, {"one", "two"}}, {6468, 1, {"two"}}, {6469, 2, {"two"}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.command);
    for (const char* n : {"one_fem.dat", "two_fem.dat"}) std::filesystem::remove(p.path(std::string("Work/") + n));
    saved_batch(batch_bytes(2, 1, {"one.i3d", "two.i3d"}));
    kit::headless::clear_records();
    launcher.started.clear();
    p.menu(k.command);
    EXPECT_TRUE(p.boxes().empty()) << p.boxes()[0].text;
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_EQ(launcher.started[0].program, p.folder() / "tamrek3");
    EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(2, k.mode, {"one.i3d", "two.i3d"}));
    std::string record = fil;
    record.resize(256, '*');
    EXPECT_EQ(p.read_file(formats::start_file::file_name), record + "\r\n");
    for (const char* n : {"one", "two"}) {
      const bool expected = std::find(k.solver_files.begin(), k.solver_files.end(), n) != k.solver_files.end();
      EXPECT_EQ(p.exists(std::string("Work/") + n + "_fem.dat"), expected) << n;
    }
    // All of revision 4.0: no question, and the data files stay as they are.
    EXPECT_EQ(p.read_file("Work/one.i3d"), before);
    EXPECT_FALSE(p.running());
    p.restart();
    p.app().calculation_launcher = &launcher;
  }
}

TEST_F(Batch, OneOldFileAsksOnceAndEveryFileIsUpdated) {
  add_case("one", "  4.00", 12);
  add_case("two", "  3.50");
  add_case("three", "  3.50");
  saved_batch(batch_bytes(1, 0, {"one.i3d", "two.i3d", "three.i3d"}));
  p.answer_box(1);
  p.menu(6467);
  ASSERT_EQ(p.boxes().size(), 1u);
  const std::string question = p.boxes()[0].text;
  EXPECT_EQ(p.boxes()[0].title, "Start batch simulation...");
  EXPECT_EQ(question,
            "At least one set of data files is created by an earlier version of KALVEN(R) 3D.\n\nDo you want all data "
            "files to be automatically updated to the new version by default values?\n\n(The alternative is to "
            "manually update the data files by going through the input wizard).");
  EXPECT_EQ(question.size() + 4, 269u);  // as shown, with CR LF line breaks
  for (const char* n : {"Work/one.i3d", "Work/two.i3d", "Work/three.i3d"})
    EXPECT_EQ(p.read_file(n).substr(0, 6), "  4.00");
  EXPECT_EQ(p.read_file("Work/one.i3d").substr(8 + 6 + 259, 8), " 0    12");  // its restart step kept
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(Batch, ContinuedEntryBeforeAFreshOne) {
  add_case("one", "  4.00", 25);
  add_case("two");
  for (int n : {20, 25, 26, 40}) write_step_file(p.path("Work/one_fem" + std::to_string(n) + ".r3d"), n);
  write_step_file(p.path("Work/one_last.r3d"), 40);
  p.write_file("Work/two_fem0.r3d", "x");
  p.write_file("Work/two.log", "x");
  p.write_file("Work/two_initial.r3d", "x");
  saved_batch(batch_bytes(1, 0, {"one.i3d", "two.i3d"}));
  p.answer_box(2);
  p.menu(6469);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Batch simulation...");
  EXPECT_EQ(p.boxes()[0].text,
            "Result files exist for at least one of the data files\n\nDo you want the exising result files to be "
            "deleted?");
  // No: nothing deleted or written.
  EXPECT_TRUE(p.exists("Work/one_fem40.r3d"));
  EXPECT_FALSE(p.exists("Work/one_fem.dat"));
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(1, 0, {"one.i3d", "two.i3d"}));
  expect_nothing_started();

  p.answer_box(1);
  p.menu(6469);
  for (const char* kept : {"Work/one_fem20.r3d", "Work/one_fem25.r3d", "Work/two_initial.r3d"})
    EXPECT_TRUE(p.exists(kept)) << kept;
  for (const char* gone :
       {"Work/one_fem26.r3d", "Work/one_fem40.r3d", "Work/one_last.r3d", "Work/two_fem0.r3d", "Work/two.log"})
    EXPECT_FALSE(p.exists(gone)) << gone;
  EXPECT_EQ(launcher.started.size(), 1u);
}

// A continued entry of restart step 0 is neither tested nor cleaned up, whatever step numbers its
// results reach.
TEST_F(Batch, ContinuedEntryOfStepZeroKeepsItsResults) {
  add_case("one");
  for (int n : {12, 10000, 10001, 99999}) write_step_file(p.path("Work/one_fem" + std::to_string(n) + ".r3d"), n);
  p.write_file("Work/one_fem_20000.rst", "x");
  saved_batch(batch_bytes(1, 0, {"one.i3d"}));
  p.menu(6469);
  EXPECT_TRUE(p.boxes().empty());
  for (const char* kept : {"Work/one_fem12.r3d", "Work/one_fem10000.r3d", "Work/one_fem10001.r3d",
                           "Work/one_fem99999.r3d", "Work/one_fem_20000.rst"})
    EXPECT_TRUE(p.exists(kept)) << kept;
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(Batch, RefusalsDeleteAndWriteNothing) {
  add_case("one");
  add_case("two");
  add_case("three");
  p.write_file("Work/one.log", "old");
  struct Case {
    const char* name;
    std::string damage;  // the file changed, "" for none
    std::string bytes;
    std::string text, title;
  };
  const Case cases[] = {
      {"a damaged head", "Work/two.i3d", "  4.00\r\n x\r\n",
       "File is damaged or contain inappropriate data\n\n" + p.path("Work/two.i3d"), "Run batch file..."},
      {"a missing data file", "", "", "File is damaged or contain inappropriate data\n\n" + p.path("Work/four.i3d"),
       "Run batch file..."},
      {"entry 3 without model file", "Work/three.dat", "",
       "Model file *.dat was not found\n\n" + p.path("Work/three.i3d"), "Batch run..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string kept = k.damage.empty() ? "" : p.read_file(k.damage);
    if (!k.damage.empty()) {
      if (k.bytes.empty())
        std::filesystem::remove(p.path(k.damage));
      else
        p.write_file(k.damage, k.bytes);
    }
    const std::vector<std::string> entries = k.damage.empty()
                                                 ? std::vector<std::string>{"one.i3d", "four.i3d"}
                                                 : std::vector<std::string>{"one.i3d", "two.i3d", "three.i3d"};
    saved_batch(batch_bytes(1, 0, entries));
    kit::headless::clear_records();
    p.menu(6467);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, k.text);
    EXPECT_EQ(p.boxes()[0].title, k.title);
    EXPECT_EQ(p.read_file("Work/one.log"), "old");
    EXPECT_FALSE(p.exists("Work/one_fem.dat"));
    EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(1, 0, entries));
    expect_nothing_started();
    if (!k.damage.empty()) p.write_file(k.damage, kept);
  }
  // A damaged batch file names itself.
  p.write_file("Work/runs.fil", "  4.00\r\n     1     2     0\r\n");
  kit::headless::clear_records();
  p.menu(6467);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data\n\n" + fil);
  expect_nothing_started();
}

// A batch run goes through the same check before anything is written: its box names the file that
// could not be written and, below it, why; no solver input, batch or start file is written.
TEST_F(Batch, ThePreCheckNamesTheCause) {
  namespace fs = std::filesystem;
  add_case("one");
  add_case("two");
  const fs::path start_file = p.folder() / formats::start_file::file_name;
  const std::string tool = p.path("Work/two_tool.dat");
  struct Case {
    const char* name;
    std::string locked;  // a read-only file holding "old", in the program folder
    std::string text, title;
  };
  const Case cases[] = {
      {"a read-only start file", formats::start_file::file_name,
       "The file could not be written:\n" + start_file.string() + "\nThe file is read-only", "KALVEN(R) 3D"},
      {"a read-only solver input file of the second entry", "Work/two_tool.dat",
       "The file could not be written:\n" + tool + "\nThe file is read-only", "Batch run..."},
  };
  saved_batch(batch_bytes(1, 0, {"one.i3d", "two.i3d"}));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    p.write_file(k.locked, "old");
    fs::permissions(p.path(k.locked), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    kit::headless::clear_records();
    p.menu(6467);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, k.text);
    EXPECT_EQ(p.boxes()[0].title, k.title);
    EXPECT_EQ(p.read_file(k.locked), "old");
    for (const char* f : {"Work/one_fem.dat", "Work/one_tool.dat", "Work/two_fem.dat"}) EXPECT_FALSE(p.exists(f)) << f;
    EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(1, 0, {"one.i3d", "two.i3d"}));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
    fs::permissions(p.path(k.locked), fs::perms::owner_all);
    fs::remove(p.path(k.locked));
  }
}

// The writes after the check name the file and, on a line of its own, why it could not be written: the
// solver input files on a full disk (both kept as they were), and the batch file's rewrite when the
// batch file is read-only. The start file is not written and nothing is started.
TEST_F(Batch, FailedWritesNameTheCause) {
  namespace fs = std::filesystem;
  add_case("one");
  add_case("two");
  const std::string bytes = batch_bytes(1, 0, {"one.i3d", "two.i3d"});
  saved_batch(bytes);
  sysio::test_hooks::WriteFaults faults;
  faults.fail_commit = true;
  faults.sys_errno = ENOSPC;
  sysio::test_hooks::set_write_faults(faults);
  p.menu(6467);
  sysio::test_hooks::reset_write_faults();
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text,
            "The file could not be written:\n" + p.path("Work/one_fem.dat") + "\nNo space is left on the disk");
  EXPECT_EQ(p.boxes()[0].title, "Batch run...");
  for (const char* f : {"Work/one_fem.dat", "Work/one_tool.dat"}) EXPECT_FALSE(p.exists(f)) << f;
  EXPECT_EQ(p.read_file("Work/runs.fil"), bytes);
  expect_nothing_started();

  kit::headless::clear_records();
  fs::permissions(fil, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  p.menu(6467);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "The file could not be written:\n" + fil + "\nThe file is read-only");
  EXPECT_EQ(p.boxes()[0].title, "Batch run...");
  EXPECT_EQ(p.read_file("Work/runs.fil"), bytes);
  expect_nothing_started();
  fs::permissions(fil, fs::perms::owner_all);
}

// Each data file's solver input files are made with its own simulation type: weld strength testing
// alone runs without tool surfaces, welding does not.
TEST_F(Batch, ARangeMixingSimulationTypes) {
  add_case("welded");
  const std::string tested = add_case("tested");
  std::string bytes = p.read_file("Work/tested.i3d");
  bytes.replace(8, 4, "   3");
  p.write_file("Work/tested.i3d", bytes);
  p.write_file("Work/tested.dat", runs_test::small_model(runs_test::ModelCut::none, 0));
  saved_batch(batch_bytes(1, 0, {"welded.i3d", "tested.i3d"}));
  p.menu(6467);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.read_file("Work/tested_tool.dat"), "     0\r\n     0      0\r\n");
  EXPECT_EQ(p.read_file("Work/welded_tool.dat").substr(0, 8), "     1\r\n");
  EXPECT_EQ(launcher.started.size(), 1u);

  // The same model under welding is refused, naming the data file, before anything is written.
  p.restart();
  p.app().calculation_launcher = &launcher;
  launcher.started.clear();
  bytes.replace(8, 4, "   1");
  p.write_file("Work/tested.i3d", bytes);
  std::filesystem::remove(p.path("Work/welded_fem.dat"));
  std::filesystem::remove(p.path(formats::start_file::file_name));
  saved_batch(batch_bytes(1, 0, {"welded.i3d", "tested.i3d"}));
  p.menu(6467);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "Model does not contain tools\n\n" + tested);
  EXPECT_FALSE(p.exists("Work/welded_fem.dat"));
  expect_nothing_started();
}

TEST_F(Batch, AnEmptyRangeStillStarts) {
  saved_batch(batch_bytes(0, 1, {}));
  p.menu(6467);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(p.read_file("Work/runs.fil"), batch_bytes(0, 0, {}));
  EXPECT_EQ(launcher.started.size(), 1u);
}

}  // namespace
