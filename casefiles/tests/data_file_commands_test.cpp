// New, Open, Save as and Edit's first part on the headless kit: the files they look for, delete and
// copy, the questions, the words they hand back and the window title.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "casefiles/data_file_commands.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"

namespace {

namespace fs = std::filesystem;
namespace h = kit::headless;
using casefiles::CaseWords;

// Reads the file in binary mode so that contents can be compared byte for byte, including CR LF
// line ends.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test runs in a fresh folder under the temp directory, with a prog subfolder that serves as
// the program folder where latestfilepath.lfp is written. SetUp starts the headless kit, whose
// records and queued answers the tests read back. TearDown stops the kit and restores the working
// folder before deleting the test folder, because Open makes the chosen file's folder current.
class Commands : public ::testing::Test {
 protected:
  fs::path dir, previous;
  void SetUp() override {
    previous = fs::current_path();
    // The process id keeps separate test processes apart. The remove_all call clears anything left
    // behind by an earlier run that had the same id.
    dir = fs::temp_directory_path() / ("kalven_cmds_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "prog");
    kit::start_headless();
  }
  void TearDown() override {
    kit::stop();
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  void touch(const std::string& name, const std::string& bytes = "x") const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  bool exists(const std::string& name) const { return fs::exists(dir / name); }
  // Builds the words of an open case that is showing results, with old.i3d as its data file. The
  // nonzero view mode and step values let a test see which fields a command resets to zero and
  // which it keeps.
  CaseWords words(const std::string& data = "old.i3d") const {
    CaseWords w;
    w.data_file = path(data);
    w.model_file = casefiles::model_file_of(w.data_file);
    w.case_open = 1;
    w.result_loaded = 1;
    w.result_shown = 1;
    w.view_mode = 5;
    w.selected_step = 7;
    w.restart_step = 7;
    return w;
  }
  std::string program() const { return (dir / "prog").string(); }
  std::string title() const { return kit::model::main_window().title; }
};

// Only the all-lowercase and all-uppercase extensions are accepted, and trailing spaces are
// ignored. The model file always gets a lowercase .dat, and the title trims spaces on both sides
// of the path.
TEST(Names, ExtensionModelFileAndTitle) {
  for (const char* ok : {"a.i3d", "dir/B.I3D", "c.i3d   "}) EXPECT_TRUE(casefiles::has_data_file_extension(ok)) << ok;
  for (const char* bad : {"a.I3d", "a.i3D", "a.txt", "i3d", ""})
    EXPECT_FALSE(casefiles::has_data_file_extension(bad)) << bad;
  EXPECT_EQ(casefiles::model_file_of("work/weld1.i3d"), "work/weld1.dat");
  EXPECT_EQ(casefiles::model_file_of("work/X.I3D"), "work/X.dat");
  EXPECT_EQ(casefiles::window_title("  work/a.i3d  "), "KALVEN(R) 3D - work/a.i3d");
}

// Of the 11 members, index 4 is process with steps 1 to 9 and indices 5 to 8 have no upper bound.
// The argument moves fem_restart's first step between 0 and 1.
TEST(Names, ResultOrderRangesAndOrder) {
  using sysio::Member;
  const auto nw = casefiles::result_order(1);
  ASSERT_EQ(nw.size(), 11u);
  EXPECT_EQ(nw[0].kind, Member::elc);
  EXPECT_EQ(nw[4].kind, Member::process);
  EXPECT_EQ(nw[4].first, 1);
  EXPECT_EQ(nw[4].last, 9);
  // Every step a run can reach: no upper bound short of the widest number a name carries.
  for (std::size_t i = 5; i < 9; ++i) EXPECT_EQ(nw[i].last, sysio::any_number) << i;
  EXPECT_EQ(nw[5].kind, Member::step);
  EXPECT_EQ(nw[5].first, 0);
  EXPECT_EQ(nw[7].kind, Member::fem_restart);
  EXPECT_EQ(nw[7].first, 1);
  EXPECT_EQ(nw.back().kind, Member::tool_input);
  EXPECT_EQ(casefiles::result_order(0)[7].first, 0);
}

// A cancelled chooser returns 0 and leaves the data file as it was. The proposed name is
// Untitled.i3d inside the current data file's folder.
TEST_F(Commands, NewProposesUntitledInTheCurrentFolder) {
  CaseWords w = words();
  h::answer_file(std::nullopt);
  EXPECT_EQ(casefiles::start_new_data_file(w), 0);
  ASSERT_EQ(h::choosers().size(), 1u);
  EXPECT_EQ(h::choosers()[0].initial, path("Untitled.i3d"));
  EXPECT_EQ(h::choosers()[0].title, "New data file...");
  EXPECT_EQ(w.result_loaded, 0);  // cleared even when cancelled
  EXPECT_EQ(w.data_file, path("old.i3d"));

  // A data file with no folder part makes the proposal the bare name.
  w.data_file = "nofolder.i3d";
  h::answer_file(std::nullopt);
  casefiles::start_new_data_file(w);
  EXPECT_EQ(h::choosers()[1].initial, "Untitled.i3d");
}

// Each mixed-case name is refused with one box and leaves the data file unchanged. The
// all-uppercase name afterwards is accepted and maps to a lowercase .dat.
TEST_F(Commands, NewRefusesOtherExtensions) {
  for (const char* name : {"weld1.txt", "weld1.I3d"}) {
    // Clears the records so that boxes()[0] belongs to this round only.
    h::clear_records();
    CaseWords w = words();
    h::answer_file(path(name));
    EXPECT_EQ(casefiles::start_new_data_file(w), 0) << name;
    ASSERT_EQ(h::boxes().size(), 1u);
    EXPECT_EQ(h::boxes()[0].text, "File type must be *.i3d");
    EXPECT_EQ(h::boxes()[0].title, "New data file...");
    EXPECT_EQ(w.data_file, path("old.i3d"));
  }
  CaseWords w = words();
  h::answer_file(path("weld1.I3D"));
  EXPECT_EQ(casefiles::start_new_data_file(w), 1);
  EXPECT_EQ(w.model_file, path("weld1.dat"));
}

// Neither touched file matches a result member, so there is no question and nothing is deleted.
// Accepting the name sets the title, view mode and shown flag, marks the case loaded and splits
// the window.
TEST_F(Commands, NewWithoutResultsPreparesTheWindow) {
  touch("weld1_fem010.r3d");  // no member: the family writes no leading zeros
  touch("weld1_10.tfc");
  CaseWords w = words();
  h::answer_file(path("weld1.i3d"));
  EXPECT_EQ(casefiles::start_new_data_file(w), 1);
  EXPECT_TRUE(h::boxes().empty());
  EXPECT_EQ(w.data_file, path("weld1.i3d"));
  EXPECT_EQ(w.model_file, path("weld1.dat"));
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + path("weld1.i3d"));
  EXPECT_EQ(w.view_mode, 0);
  EXPECT_EQ(w.result_shown, 0);
  EXPECT_EQ(w.case_loaded, 1);
  EXPECT_NE(w.window_pair[0], 0);
  EXPECT_TRUE(exists("weld1_fem010.r3d"));
  // Already split: no new split.
  const auto pair = w.window_pair;
  h::answer_file(path("weld2.i3d"));
  casefiles::start_new_data_file(w);
  EXPECT_EQ(w.window_pair, pair);
}

// A queued box answer of 2 keeps everything and returns 0 with the old data file. In the second
// round, answer 1 deletes every result member, including numbers up to five digits such as
// fem10000 and tool_54321. The data file itself, _last.r3d, _initial.r3d and the .dat survive.
TEST_F(Commands, NewAsksBeforeDeletingResults) {
  touch("weld1_fem_37.rst");
  touch("weld1.i3d", "kept");
  CaseWords w = words();
  h::answer_file(path("weld1.i3d"));
  h::answer_box(2);
  EXPECT_EQ(casefiles::start_new_data_file(w), 0);
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].text,
            "Result files already exist for the selected file name\n\nDo you want the exising result files to be "
            "deleted?");
  EXPECT_EQ(h::boxes()[0].buttons, kit::bb_yes_no);
  EXPECT_TRUE(exists("weld1_fem_37.rst"));
  EXPECT_EQ(w.data_file, path("old.i3d"));

  for (const char* n : {"weld1.elc", "weld1_9.tfc", "weld1_fem10000.neu", "weld1_tool.dat", "weld1_last.r3d",
                        "weld1_initial.r3d", "weld1.dat", "weld1_fem99999.r3d", "weld1_tool_54321.rst"})
    touch(n);
  h::answer_file(path("weld1.i3d"));
  h::answer_box(1);
  EXPECT_EQ(casefiles::start_new_data_file(w), 1);
  for (const char* n : {"weld1_fem_37.rst", "weld1.elc", "weld1_9.tfc", "weld1_fem10000.neu", "weld1_tool.dat",
                        "weld1_fem99999.r3d", "weld1_tool_54321.rst"})
    EXPECT_FALSE(exists(n)) << n;
  for (const char* n : {"weld1.i3d", "weld1_last.r3d", "weld1_initial.r3d", "weld1.dat"}) EXPECT_TRUE(exists(n)) << n;
}

// The .wst file is deleted even though the whole command fails on the folder. The folder is then
// named in a second box, and the data file stays old.i3d.
TEST_F(Commands, ResultsThatCannotBeDeletedStopTheCommand) {
  fs::create_directories(dir / "weld1.log" / "inner");  // a folder is never deleted as a result file
  touch("weld1.wst");
  CaseWords w = words();
  h::answer_file(path("weld1.i3d"));
  h::answer_box(1);
  EXPECT_EQ(casefiles::start_new_data_file(w), 0);
  ASSERT_EQ(h::boxes().size(), 2u);
  EXPECT_EQ(h::boxes()[1].text, "These result files could not be deleted:\nweld1.log");
  EXPECT_FALSE(exists("weld1.wst"));
  EXPECT_EQ(w.data_file, path("old.i3d"));
}

TEST_F(Commands, OpenGivesTheResultsState) {
  // The .wst is read as a regular file only: a named pipe (which would hold the open for ever) and a
  // link to an endless device count as a file that cannot be opened.
  enum class Wst { as_written, pipe, endless_device };
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;
    int state;
    Wst wst = Wst::as_written;
  };
  const std::vector<Case> cases{
      {{{"c.wst", "1\n2\n3"}}, 4},
      {{{"c.wst", "1\r\n2\r\n\r\n"}}, 4},
      {{{"c.wst", "1\n2"}}, 3},
      {{{"c_fem0.r3d", "x"}}, 3, Wst::pipe},
      {{{"c_fem0.r3d", "x"}, {"c.elc", "x"}}, 1, Wst::endless_device},
      {{{"c_fem0.r3d", "x"}}, 3, Wst::endless_device},
      {{}, 2},
      {{{"c_2.tfc", "x"}, {"c_fem5.r3d", "x"}}, 2},
      {{{"c_fem0.r3d", "x"}}, 3},
      {{{"c_fem0.r3d", "x"}, {"c.elc", "x"}}, 1},
      {{{"c.wst", "1\n2\n"}, {"c.elc", "x"}}, 1},
      {{{"c.wst", "1\n2\n"}}, 3},
      {{{"c.wst", "1\n2\n3\n"}}, 4},
      {{{"c_1.tfc", "x"}, {"c.wst", "1\n2\n3\n4\n"}, {"c.elc", "x"}}, 4},
  };
  // Each case gets its own subfolder so that files from earlier cases cannot change later states,
  // and SCOPED_TRACE reports which case failed.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(k);
    const std::string sub = "case" + std::to_string(k++);
    fs::create_directories(dir / sub);
    touch(sub + "/c.i3d");
    for (const auto& [name, bytes] : c.files) touch(sub + "/" + name, bytes);
    if (c.wst == Wst::pipe) {
      // The pipe has no writer, so any blocking read of it would hang the test.
      ASSERT_EQ(::mkfifo((dir / sub / "c.wst").c_str(), 0600), 0);
    }
    if (c.wst == Wst::endless_device) fs::create_symlink("/dev/zero", dir / sub / "c.wst");
    CaseWords w = words();
    // Zeroed so that the value checked is the one Open writes.
    w.queued_action = 0;
    h::answer_file(path(sub + "/c.i3d"));
    casefiles::open_data_file(w, program());
    EXPECT_EQ(w.case_open, 1);
    EXPECT_EQ(w.queued_action, c.state);
    EXPECT_EQ(w.model_file, path(sub + "/c.dat"));
    EXPECT_EQ(w.view_mode, 0);
    EXPECT_EQ(w.result_loaded, 0);
    // The record is a space, then the path padded with spaces to 256 characters, then CR LF. For
    // example, a path of 40 characters is followed by 216 spaces.
    EXPECT_EQ(slurp(dir / "prog" / "latestfilepath.lfp"),
              " " + path(sub + "/c.i3d") + std::string(256 - path(sub + "/c.i3d").size(), ' ') + "\r\n");
    EXPECT_EQ(fs::current_path(), dir / sub);  // the chosen file's folder became the current folder
  }
}

// Refusing the mixed-case name clears case_open but keeps the data file and writes no record. The
// chooser's title and filter are still checked.
TEST_F(Commands, OpenRefusalKeepsTheCurrentFile) {
  touch("c.I3d");
  CaseWords w = words();
  h::answer_file(path("c.I3d"));
  casefiles::open_data_file(w, program());
  EXPECT_EQ(w.case_open, 0);
  EXPECT_EQ(w.data_file, path("old.i3d"));
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].title, "Open input file...");
  EXPECT_FALSE(fs::exists(dir / "prog" / "latestfilepath.lfp"));
  ASSERT_EQ(h::choosers().size(), 1u);
  EXPECT_EQ(h::choosers()[0].title, "Open input file");
  EXPECT_EQ(h::choosers()[0].filter, "Input 3D files|*.i3d;*.I3D|");
}

// Gives the current case real files with different contents so that each copy can be traced to its
// source.
class SaveAs : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    touch("old.i3d", "data bytes");
    touch("old.dat", "model bytes");
  }
};

// A fresh name is copied without any question. The words then move to the new pair and the step,
// loaded and shown fields are reset.
TEST_F(SaveAs, OntoANewNameCopiesBothFiles) {
  touch("new_fem3.r3d");  // results of a name without a data file: no question, nothing deleted
  CaseWords w = words();
  h::answer_file(path("new.i3d"));
  casefiles::save_case_as(w, program());
  EXPECT_TRUE(h::boxes().empty());
  EXPECT_EQ(slurp(dir / "new.i3d"), "data bytes");
  EXPECT_EQ(slurp(dir / "new.dat"), "model bytes");
  EXPECT_TRUE(exists("new_fem3.r3d"));
  EXPECT_EQ(w.data_file, path("new.i3d"));
  EXPECT_EQ(w.model_file, path("new.dat"));
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + path("new.i3d"));
  EXPECT_EQ(w.selected_step, 0);
  EXPECT_EQ(w.restart_step, 0);
  EXPECT_EQ(w.result_loaded, 0);
  EXPECT_EQ(w.result_shown, 0);
  EXPECT_NE(slurp(dir / "prog" / "latestfilepath.lfp").find(path("new.i3d")), std::string::npos);
}

// With result members beside the target, the question mentions results and answer 1 deletes them.
// Beside-files that are not members, such as _last, _initial and .dat, get the plain replace
// question and stay. Either way both files are copied over.
TEST_F(SaveAs, OntoAnExistingFileAsksTheRightQuestion) {
  struct Case {
    std::vector<std::string> beside;
    bool result_question;
  };
  for (const Case& c : std::vector<Case>{
           {{"t_tool_10000.rst"}, true}, {{"t_fem_0.rst"}, true}, {{"t_last.r3d", "t_initial.r3d", "t.dat"}, false}}) {
    SCOPED_TRACE(c.beside[0]);
    h::clear_records();
    touch("t.i3d", "older");
    for (const std::string& n : c.beside) touch(n);
    CaseWords w = words();
    h::answer_file(path("t.i3d"));
    h::answer_box(1);
    casefiles::save_case_as(w, program());
    ASSERT_EQ(h::boxes().size(), 1u);
    // rfind with position 0 checks only that the box text begins with the expected phrase.
    EXPECT_EQ(h::boxes()[0].text.rfind(c.result_question ? "Data file with selected name already exists, and result"
                                                         : "Data file with selected name already exists\n\nDo you want "
                                                           "to replace it?",
                                       0),
              0u);
    EXPECT_EQ(exists(c.beside[0]), !c.result_question);
    EXPECT_EQ(slurp(dir / "t.i3d"), "data bytes");
    EXPECT_EQ(slurp(dir / "t.dat"), "model bytes");
  }
}

// Answer 2 leaves the old target, its results and the words untouched, and no record is written.
TEST_F(SaveAs, NoKeepsEverything) {
  touch("t.i3d", "older");
  touch("t.elc");
  CaseWords w = words();
  h::answer_file(path("t.i3d"));
  h::answer_box(2);
  casefiles::save_case_as(w, program());
  EXPECT_TRUE(exists("t.elc"));
  EXPECT_EQ(slurp(dir / "t.i3d"), "older");
  EXPECT_EQ(w.data_file, path("old.i3d"));
  EXPECT_FALSE(fs::exists(dir / "prog" / "latestfilepath.lfp"));
}

// The current files themselves, under any spelling that names them, are refused before any
// question, so no result is deleted for a save that cannot happen.
TEST_F(SaveAs, TheCurrentFilesAreRefusedFirst) {
  // A link, the uppercase twin, and a dot-dot spelling all reach the current data file or its
  // shared model file.
  touch("old.elc");
  fs::create_symlink(dir / "old.i3d", dir / "link.i3d");
  touch("old.I3D", "other data");  // X.I3D and X.i3d share X.dat
  for (const std::string& name :
       {std::string("old.i3d"), std::string("link.i3d"), std::string("old.I3D"), std::string("sub/../old.i3d")}) {
    SCOPED_TRACE(name);
    h::clear_records();
    CaseWords w = words();
    // Joined by hand so that sub/../ reaches the command unresolved, even though sub does not
    // exist.
    h::answer_file(dir.string() + "/" + name);
    casefiles::save_case_as(w, program());
    ASSERT_EQ(h::boxes().size(), 1u);
    EXPECT_EQ(h::boxes()[0].text, "The new filename and location cannot coincide with the actual data file");
    EXPECT_EQ(h::boxes()[0].title, "Save data file as...");
    EXPECT_TRUE(exists("old.elc"));
    EXPECT_EQ(w.data_file, path("old.i3d"));
    EXPECT_EQ(slurp(dir / "old.I3D"), "other data");
  }
}

// With old.dat gone, the model copy fails after the data file was already copied. The new data
// file is removed and every word keeps its old value.
TEST_F(SaveAs, FailedModelCopyRemovesTheNewDataFile) {
  fs::remove(dir / "old.dat");
  CaseWords w = words();
  h::answer_file(path("new.i3d"));
  casefiles::save_case_as(w, program());
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].text, "An operating system occured");
  EXPECT_FALSE(exists("new.i3d"));
  EXPECT_EQ(w.data_file, path("old.i3d"));
  EXPECT_EQ(w.model_file, path("old.dat"));
  EXPECT_EQ(w.selected_step, 7);
}

// The folder of 250 characters pushes the path past the 256-character field. It is refused before
// any file check, and that folder does not exist.
TEST_F(SaveAs, PathOverTheFieldIsRefusedFirst) {
  CaseWords w = words();
  h::answer_file(dir.string() + "/" + std::string(250, 'a') + "/b.i3d");
  casefiles::save_case_as(w, program());
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_NE(h::boxes()[0].text.find("longer than 256"), std::string::npos);
  EXPECT_EQ(w.data_file, path("old.i3d"));
}

// Starting with case_open at 0 shows that the call sets it. The model file is derived from the
// data file, and the result flags and view mode are reset.
TEST_F(Commands, EnterInputState) {
  CaseWords w = words("edit.i3d");
  w.case_open = 0;
  // result_shown goes from 1 to 0 here, while the later value of -1 is left alone.
  casefiles::enter_input_state(w);
  EXPECT_EQ(w.model_file, path("edit.dat"));
  EXPECT_EQ(w.case_open, 1);
  EXPECT_EQ(w.result_loaded, 0);
  EXPECT_EQ(w.result_shown, 0);
  EXPECT_EQ(w.view_mode, 0);
  EXPECT_EQ(title(), "KALVEN(R) 3D - " + path("edit.i3d"));
  w.result_shown = -1;  // kept
  casefiles::enter_input_state(w);
  EXPECT_EQ(w.result_shown, -1);
}

}  // namespace
