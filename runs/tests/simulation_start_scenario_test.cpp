// The simulation start from the Simulation menu, headless, with a launcher that records what it was
// asked to start: a new run on a clean case, the clean-up questions of new and continued runs, the
// older revision, and the refusals that leave results, case files and window as they were.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/result_step_layout.hpp"
#include "formats/start_file.hpp"
#include "kit/headless.hpp"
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

// The writer's data file of the full case (simulation type 2, revision 4.00) under `path`.
std::string data_file_bytes(const std::string& path, const std::string& revision = "  4.00") {
  std::string s = runs_test::slurp(casefiles_data + "/full_case.i3d");
  const std::size_t at = s.find("@DIR@/full.i3d");
  std::string line = path;
  line.resize(256, ' ');
  s.replace(at, s.find("\r\n", at) - at, line);
  s.replace(0, 6, revision);
  return s;
}

// A result step file of no nodes whose record 2 names `step`, as long as its header asks.
void write_step_file(const std::string& path, int step) {
  core::ResultStepHeader h;
  const core::ResultStepLayout l = core::result_step_layout(h);
  sysio::DirectWriter w;
  w.set_real(1, 4.0);
  w.set_integer(2, step);
  w.set_real(l.start_of(core::StepBlock::room_temperature), 293.0);
  ASSERT_TRUE(w.commit(path).ok());
}

class StartScenario : public ::testing::Test {
 protected:
  scenario::Program p;
  RecordingLauncher launcher;
  std::string data;
  void SetUp() override {
    ::setenv(runs::terminal_variable, "", 1);
    p.start();
    p.app().calculation_launcher = &launcher;
    runs_test::put_module(p.folder());
    data = p.path("Work/weld 1.i3d");
    p.write_file("Work/weld 1.i3d", data_file_bytes(data));
    p.write_file("Work/weld 1.dat", runs_test::small_model());
    // Open the case: the Simulation commands are offered from then on.
    p.answer_file(data);
    p.menu(6150);
    kit::headless::clear_records();
  }
  void TearDown() override { ::unsetenv(runs::terminal_variable); }
  // A Simulation command: with the case open it runs the case; with none, `file` is chosen.
  void start(int command, const std::string& file) {
    if (p.app().loop.case_open != 1) p.answer_file(file);
    p.menu(command);
  }
  // File > Open, cancelled: no case is open, the Simulation commands stay offered.
  void no_case_open() {
    p.answer_file(std::nullopt);
    p.menu(6150);
    ASSERT_EQ(p.app().loop.case_open, 0);
  }
  // Nothing of a run happened: no solver files, no start file, nothing started, the program runs.
  void expect_nothing_written() {
    EXPECT_FALSE(p.exists("Work/weld 1_fem.dat"));
    EXPECT_FALSE(p.exists("Work/weld 1_tool.dat"));
    EXPECT_FALSE(p.exists(formats::start_file::file_name));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
  }
};

TEST_F(StartScenario, NewRunOnACleanCase) {
  const std::string before = p.read_file("Work/weld 1.i3d");
  start(40020, data);
  EXPECT_TRUE(p.boxes().empty());
  ASSERT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(launcher.started[0].program, p.folder() / "tamrek3");
  EXPECT_TRUE(launcher.started[0].args.empty());
  EXPECT_EQ(launcher.started[0].folder, p.folder());
  EXPECT_EQ(p.read_file("Work/weld 1_fem.dat").substr(0, 22), " cases/stored-path.dat");
  EXPECT_EQ(p.read_file("Work/weld 1_tool.dat").substr(0, 8), "     1\r\n");
  // The data file needed no change: a writer's file of step 0 stays as it was.
  EXPECT_EQ(p.read_file("Work/weld 1.i3d"), before);
  std::string record = data;
  for (char& c : record)
    if (c == ' ') c = '*';
  record.resize(256, '*');
  EXPECT_EQ(p.read_file(formats::start_file::file_name), record + "\r\n");
  EXPECT_FALSE(p.running());  // ended through the close path
}

// With a case open, each Simulation command runs it without a chooser. With none open the chooser
// comes; cancelled, it starts nothing and says nothing; a chosen file runs.
TEST_F(StartScenario, TheOpenCaseRunsWithoutAChooser) {
  for (int command : {40020, 40012, 40025}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(p.app().loop.case_open, 1);
    p.menu(command);
    EXPECT_TRUE(p.choosers().empty());
    EXPECT_TRUE(p.boxes().empty());
    ASSERT_EQ(launcher.started.size(), 1u);
    std::string named = data;
    std::replace(named.begin(), named.end(), ' ', '*');
    EXPECT_EQ(p.read_file(formats::start_file::file_name).substr(0, named.size() + 1), named + "*");
    EXPECT_FALSE(p.running());
    p.restart();
    p.app().calculation_launcher = &launcher;
    launcher.started.clear();
    p.answer_file(data);
    p.menu(6150);
    kit::headless::clear_records();
  }
  no_case_open();
  for (int command : {40020, 40012, 40025}) {
    SCOPED_TRACE(command);
    kit::headless::clear_records();
    p.answer_file(std::nullopt);
    p.menu(command);
    ASSERT_EQ(p.choosers().size(), 1u);
    EXPECT_EQ(p.choosers()[0].title, "Run input file");
    EXPECT_TRUE(p.boxes().empty());
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
  }
  kit::headless::clear_records();
  p.answer_file(data);
  p.menu(40020);
  EXPECT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(StartScenario, NewRunAsksBeforeDeleting) {
  for (const char* n : {"Work/weld 1_fem0.r3d", "Work/weld 1.wst", "Work/weld 1_tool_4.rst", "Work/weld 1_initial.r3d"})
    p.write_file(n, "old");
  p.answer_box(2);
  start(40020, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "New simulation...");
  EXPECT_EQ(p.boxes()[0].text, "Result files exist\n\nDo you want the exising result files to be deleted?");
  EXPECT_TRUE(p.exists("Work/weld 1_fem0.r3d"));
  expect_nothing_written();

  // Members of any step the module can reach go with the rest, one listing of the folder.
  for (const char* n : {"Work/weld 1_fem99999.r3d", "Work/weld 1_fem12345.neu", "Work/weld 1_tool_54321.rst",
                        "Work/weld 1_fem_10001.rst"})
    p.write_file(n, "old");
  p.answer_box(1);
  start(40020, data);
  EXPECT_FALSE(p.exists("Work/weld 1_fem0.r3d"));
  EXPECT_FALSE(p.exists("Work/weld 1.wst"));
  EXPECT_FALSE(p.exists("Work/weld 1_tool_4.rst"));
  for (const char* n : {"Work/weld 1_fem99999.r3d", "Work/weld 1_fem12345.neu", "Work/weld 1_tool_54321.rst",
                        "Work/weld 1_fem_10001.rst"})
    EXPECT_FALSE(p.exists(n)) << n;
  EXPECT_TRUE(p.exists("Work/weld 1_initial.r3d"));
  EXPECT_EQ(launcher.started.size(), 1u);
}

// Results only beyond step 10000 are found and, with Yes, deleted; a continued run from step 12
// deletes the later ones whatever their number.
TEST_F(StartScenario, ResultsOfHighStepsAreFoundAndDeleted) {
  p.write_file("Work/weld 1_fem20000.r3d", "old");
  p.answer_box(1);
  start(40020, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "New simulation...");
  EXPECT_FALSE(p.exists("Work/weld 1_fem20000.r3d"));
  ASSERT_EQ(launcher.started.size(), 1u);

  p.restart();
  p.app().calculation_launcher = &launcher;
  p.answer_file(data);
  p.menu(6150);
  kit::headless::clear_records();
  write_step_file(p.path("Work/weld 1_fem12.r3d"), 12);
  p.write_file("Work/weld 1_fem_99999.rst", "old");
  p.app().loop.selected_step = 12;
  p.answer_box(1);
  start(40025, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Continue simulation...");
  EXPECT_TRUE(p.exists("Work/weld 1_fem12.r3d"));
  EXPECT_FALSE(p.exists("Work/weld 1_fem_99999.rst"));
}

TEST_F(StartScenario, OnlyTheLastStepFileAsksNothing) {
  write_step_file(p.path("Work/weld 1_last.r3d"), 25);
  start(40020, data);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_TRUE(p.exists("Work/weld 1_last.r3d"));
  EXPECT_EQ(launcher.started.size(), 1u);
}

TEST_F(StartScenario, ContinueFromTheLastStepFile) {
  write_step_file(p.path("Work/weld 1_last.r3d"), 25);
  write_step_file(p.path("Work/weld 1_fem30.r3d"), 30);
  p.write_file("Work/weld 1_fem10.r3d", "kept");
  p.answer_box(1);
  start(40012, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Continue simulation...");
  EXPECT_EQ(p.boxes()[0].text, "Result files of later steps exist\n\nDo you want these result files to be deleted?");
  EXPECT_TRUE(p.exists("Work/weld 1_fem25.r3d"));  // the copy of the last step file under its step
  EXPECT_FALSE(p.exists("Work/weld 1_fem30.r3d"));
  EXPECT_FALSE(p.exists("Work/weld 1_last.r3d"));
  EXPECT_TRUE(p.exists("Work/weld 1_fem10.r3d"));
  EXPECT_EQ(p.read_file("Work/weld 1.i3d").substr(8 + 6 + 259, 8), " 0    25");
  EXPECT_EQ(launcher.started.size(), 1u);
}

// The step a continued run starts from, seen in the data file it prepares.
TEST_F(StartScenario, ContinuedRunsRestartStep) {
  struct Case {
    const char* name;
    int last;  // record 2 of "_last.r3d"; -2: no such file
    std::vector<std::string> files;
    int step;
    const char* question;  // the title of the clean-up question; "" when none
  };
  const Case cases[] = {
      {"step files 10 and 20", -2, {"_fem10.r3d", "_fem20.r3d"}, 20, ""},
      {"restart pairs need both files", -2, {"_fem_5.rst", "_fem_7.rst", "_tool_5.rst"}, 5, "Continue simulation..."},
      {"nothing saved: a new run", -2, {"_1.tfc"}, 0, "New simulation..."},
      {"a last step of -1 is not taken", -1, {"_fem20.r3d"}, 20, ""},
      {"a last step of 10001 is not taken", 10001, {"_fem20.r3d"}, 20, ""},
      {"the last step's file exists already", 20, {"_fem20.r3d"}, 20, ""},
      // Past step 10000, from one listing of the folder: the newest step is found, not deleted.
      {"step files around 10000", -2, {"_fem9999.r3d", "_fem10000.r3d", "_fem10001.r3d"}, 10001, ""},
      {"step 99999", -2, {"_fem10000.r3d", "_fem99999.r3d"}, 99999, ""},
      {"a step past the restart field is a later file", -2, {"_fem12000.r3d", "_fem100000.r3d"}, 12000,
       "Continue simulation..."},
      {"restart pairs past 10000", -2, {"_fem_25000.rst", "_tool_25000.rst", "_fem_30000.rst"}, 25000,
       "Continue simulation..."},
      {"a last step past 10000 leaves the newest step file", 25000, {"_fem24995.r3d"}, 24995, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (const auto& e : std::filesystem::directory_iterator(p.path("Work")))
      if (e.path().filename().string().rfind("weld 1_", 0) == 0) std::filesystem::remove_all(e.path());
    if (k.last != -2) write_step_file(p.path("Work/weld 1_last.r3d"), k.last);
    for (const std::string& f : k.files) {
      if (f.find(".r3d") != std::string::npos)
        write_step_file(p.path("Work/weld 1" + f), 0);
      else
        p.write_file("Work/weld 1" + f, "x");
    }
    kit::headless::clear_records();
    launcher.started.clear();
    p.answer_box(1);
    start(40012, data);
    EXPECT_EQ(p.boxes().empty() ? std::string() : p.boxes()[0].title, k.question);
    char field[9];
    std::snprintf(field, sizeof field, " 0 %5d", k.step);
    EXPECT_EQ(p.read_file("Work/weld 1.i3d").substr(8 + 6 + 259, 8), field);
    EXPECT_EQ(launcher.started.size(), 1u);
    if (k.last != -2) {
      EXPECT_TRUE(p.exists("Work/weld 1_continue.r3d"));  // not renamed
    }
    p.restart();
    p.app().calculation_launcher = &launcher;
    p.answer_file(data);
    p.menu(6150);
  }
}

TEST_F(StartScenario, SelectedStepWithALaterStrengthTest) {
  p.write_file("Work/weld 1.wst", "1.5\r\n3\r\n30 0.5 0.25\r\n");
  p.app().loop.selected_step = 12;
  p.answer_box(1);
  start(40025, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Continue simulation...");
  EXPECT_FALSE(p.exists("Work/weld 1.wst"));
  EXPECT_EQ(p.read_file("Work/weld 1.i3d").substr(8 + 6 + 259, 8), " 0    12");
}

TEST_F(StartScenario, OlderRevisionAsksToUpdate) {
  p.write_file("Work/weld 1.i3d", data_file_bytes(data, "  3.50"));
  p.answer_box(2);
  p.answer_box(1);
  start(40020, data);
  ASSERT_GE(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Start simulation...");
  EXPECT_NE(p.boxes()[0].text.find("earlier version of KALVEN(R) 3D."), std::string::npos);
  expect_nothing_written();
  // No went on to "Edit data file...", which reads the case (this file's body is not of revision 3.50).
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "Data file is damaged and cannot be opened");

  p.write_file("Work/weld 1.i3d", data_file_bytes(data, "  3.50"));
  p.answer_box(1);
  start(40020, data);
  EXPECT_EQ(p.read_file("Work/weld 1.i3d").substr(0, 8), "  4.00\r\n");
  EXPECT_EQ(launcher.started.size(), 1u);
}

// The head: the revision question below 3.999, and the simulation type read only above 3.129 (type 3
// runs without tools, type 1 does not).
TEST_F(StartScenario, RevisionAndSimulationTypeOfTheHead) {
  struct Case {
    const char* revision;
    bool asked;
    bool type_read;
  };
  const Case cases[] = {
      {" 3.129", true, false}, {" 3.13", true, true}, {" 3.998", true, true}, {"  4.00", false, true}};
  std::string body = data_file_bytes(data);
  body.replace(body.find("\r\n") + 2, 4, "   3");  // the simulation type line: testing only
  for (const Case& k : cases) {
    SCOPED_TRACE(k.revision);
    std::string bytes = body;
    bytes.replace(0, 6, k.revision);
    p.write_file("Work/weld 1.i3d", bytes);
    p.write_file("Work/weld 1.dat", runs_test::small_model(runs_test::ModelCut::none, 0));
    kit::headless::clear_records();
    if (k.asked) p.answer_box(1);
    p.answer_box(1);
    start(40020, data);
    const bool asked = !p.boxes().empty() && p.boxes()[0].title == "Start simulation...";
    EXPECT_EQ(asked, k.asked);
    const bool refused_for_tools = std::any_of(p.boxes().begin(), p.boxes().end(),
                                               [](const auto& b) { return b.text == "Model does not contain tools"; });
    EXPECT_EQ(refused_for_tools, !k.type_read);
    if (!p.running()) {
      p.restart();
      p.app().calculation_launcher = &launcher;
      p.answer_file(data);
      p.menu(6150);
    }
  }
}

TEST_F(StartScenario, RefusedRunsChangeNothing) {
  p.write_file("Work/weld 1_fem3.r3d", "old");
  const std::string case_bytes = p.read_file("Work/weld 1.i3d");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string file, text, title;
  };
  const std::string bad_star = p.path("Work/a*b.i3d");
  const std::vector<Case> cases = {
      {"no model file", [&] { std::filesystem::remove(p.path("Work/weld 1.dat")); }, data,
       "Model file *.dat was not found", "Start simulation..."},
      {"no tools", [&] { p.write_file("Work/weld 1.dat", runs_test::small_model(runs_test::ModelCut::none, 0)); }, data,
       "Model does not contain tools", "Run input file..."},
      {"damaged model", [&] { p.write_file("Work/weld 1.dat", runs_test::small_model(runs_test::ModelCut::in_nodes)); },
       data, "File is damaged or contain inappropriate data", "Run simulation..."},
      {"more time steps than a run takes",
       [&] {
         std::string model = runs_test::small_model();
         model.replace(model.find(" 1 100 0.001 0.0"), 16, " 1 100000 0.000001 0.0");
         p.write_file("Work/weld 1.dat", model);
       },
       data,
       "The model cannot be handed to the calculation module: more than 99999 time steps (the weld time step of "
       "0.001 ms gives 100000)",
       "Run input file..."},
      {"damaged data file", [&] { p.write_file("Work/weld 1.i3d", case_bytes.substr(0, 2000)); }, data,
       "Error detected in calculation module", "KALVEN(R) 3D"},
      {"unreadable head", [&] { p.write_file("Work/weld 1.i3d", "x\r\n"); }, data,
       "File is damaged or contain inappropriate data", "Run input file..."},
      {"a star in the path",
       [&] {
         p.write_file("Work/a*b.i3d", data_file_bytes(bad_star));
         p.write_file("Work/a*b.dat", runs_test::small_model());
       },
       bad_star, "The path cannot be handed to the calculation module (at most 256 characters, no \"*\"):\n" + bad_star,
       "Run input file..."},
      {"wrong extension", [&] { p.write_file("Work/weld 1.txt", case_bytes); }, p.path("Work/weld 1.txt"),
       "File type must be *.i3d", "Run input file..."},
  };
  no_case_open();  // the chooser gives the other files
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    p.write_file("Work/weld 1.i3d", case_bytes);
    p.write_file("Work/weld 1.dat", runs_test::small_model());
    k.arrange();
    const std::size_t boxes = p.boxes().size();
    const auto title = kit::model::main_window().title;
    start(40020, k.file);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().text, k.text);
    EXPECT_EQ(p.boxes().back().title, k.title);
    EXPECT_TRUE(p.exists("Work/weld 1_fem3.r3d"));
    EXPECT_EQ(kit::model::main_window().title, title);
    expect_nothing_written();
  }
}

// Whatever can still refuse the run is checked before the clean-up question: results stay, nothing
// is written or started, and the one box says why.
TEST_F(StartScenario, ARunThatCannotStartDeletesNothing) {
  namespace fs = std::filesystem;
  p.write_file("Work/weld 1_fem0.r3d", "old");
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string text, title;
  };
  const std::string start_file = (p.folder() / formats::start_file::file_name).string();
  const std::vector<Case> cases = {
      {"no module", [&] { fs::remove(p.folder() / "tamrek3"); }, "Error detected in calculation module",
       "KALVEN(R) 3D"},
      {"a module that cannot be executed",
       [&] { fs::permissions(p.folder() / "tamrek3", fs::perms::owner_read | fs::perms::owner_write); },
       "Error detected in calculation module", "KALVEN(R) 3D"},
      {"a module that is a folder",
       [&] {
         fs::remove(p.folder() / "tamrek3");
         fs::create_directories(p.folder() / "tamrek3");
       },
       "Error detected in calculation module", "KALVEN(R) 3D"},
      {"a terminal that is not there",
       [&] { ::setenv(runs::terminal_variable, (p.folder() / "no-terminal").c_str(), 1); },
       "Error detected in calculation module", "KALVEN(R) 3D"},
      {"a start file that cannot be written",
       [&] {
         p.write_file(formats::start_file::file_name, "old");
         fs::permissions(start_file, fs::perms::owner_read);
       },
       "The file could not be written:\n" + start_file + "\nThe file is read-only", "KALVEN(R) 3D"},
      {"a solver input file that cannot be written",
       [&] {
         p.write_file("Work/weld 1_tool.dat", "old");
         fs::permissions(p.path("Work/weld 1_tool.dat"), fs::perms::owner_read);
       },
       "The file could not be written:\n" + p.path("Work/weld 1_tool.dat") + "\nThe file is read-only",
       "Run input file..."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kit::headless::clear_records();
    k.arrange();
    start(40020, data);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, k.text);
    EXPECT_EQ(p.boxes()[0].title, k.title);
    EXPECT_TRUE(p.exists("Work/weld 1_fem0.r3d"));
    EXPECT_FALSE(p.exists("Work/weld 1_fem.dat"));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
    // Back to a program folder that can run.
    ::setenv(runs::terminal_variable, "", 1);
    fs::remove_all(p.folder() / "tamrek3");
    runs_test::put_module(p.folder());
    if (fs::exists(start_file)) fs::permissions(start_file, fs::perms::owner_all);
    fs::remove(start_file);
    if (fs::exists(p.path("Work/weld 1_tool.dat"))) fs::permissions(p.path("Work/weld 1_tool.dat"), fs::perms::owner_all);
    fs::remove(p.path("Work/weld 1_tool.dat"));
  }
  p.answer_box(1);
  start(40020, data);
  EXPECT_FALSE(p.exists("Work/weld 1_fem0.r3d"));
  EXPECT_EQ(launcher.started.size(), 1u);
}

// Case "weld 1" writes "weld 1_fem.dat" and "weld 1_tool.dat": a case named "weld 1_fem" (its data
// file beside its model file), or a model file under the other name (its path line names it), is
// another case's file. The run is refused before anything is deleted, and that file stays.
TEST_F(StartScenario, AnotherCasesFilesAreNeverOverwritten) {
  p.write_file("Work/weld 1_fem0.r3d", "old");
  std::string own_model = runs_test::small_model();
  const std::string own_path = p.path("Work/weld 1_tool.dat");
  own_model.replace(0, own_model.find("\r\n"), " " + own_path);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a case named weld 1_fem",
       {{"Work/weld 1_fem.i3d", data_file_bytes(p.path("Work/weld 1_fem.i3d"))},
        {"Work/weld 1_fem.dat", runs_test::small_model()}},
       p.path("Work/weld 1_fem.dat")},
      {"its data file alone", {{"Work/weld 1_tool.I3D", data_file_bytes(p.path("Work/weld 1_tool.I3D"))}},
       p.path("Work/weld 1_tool.I3D")},
      {"a model file under the tool input's name", {{"Work/weld 1_tool.dat", own_model}},
       p.path("Work/weld 1_tool.dat")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    kit::headless::clear_records();
    for (const auto& [name, bytes] : k.files) p.write_file(name, bytes);
    start(40020, data);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "The calculation input would overwrite a file of another case:\n" + k.named);
    EXPECT_EQ(p.boxes()[0].title, "Run input file...");
    for (const auto& [name, bytes] : k.files) EXPECT_EQ(p.read_file(name), bytes) << name;
    EXPECT_TRUE(p.exists("Work/weld 1_fem0.r3d"));
    EXPECT_TRUE(launcher.started.empty());
    for (const auto& [name, bytes] : k.files) std::filesystem::remove(p.path(name));
  }
  // The case's own solver input of an earlier run is replaced.
  p.write_file("Work/weld 1_tool.dat", p.read_file("Work/weld 1.dat"));
  p.answer_box(1);
  start(40020, data);
  EXPECT_EQ(launcher.started.size(), 1u);
  EXPECT_EQ(p.read_file("Work/weld 1_tool.dat").substr(0, 8), "     1\r\n");
}

TEST_F(StartScenario, AnUndeletableResultStopsTheRun) {
  p.write_file("Work/weld 1_fem0.r3d", "old");
  std::filesystem::create_directories(p.path("Work/weld 1_fem5.r3d/inside"));
  p.answer_box(1);
  p.answer_box(1);
  start(40020, data);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, "These result files could not be deleted:\n" + p.path("Work/weld 1_fem5.r3d"));
  EXPECT_FALSE(p.exists("Work/weld 1_fem0.r3d"));
  expect_nothing_written();
}

// The start file cannot be written (a folder holds its name): one box naming it, and the module is
// not started; the program runs on.
TEST_F(StartScenario, AFailedStartFileWriteStartsNothing) {
  std::filesystem::create_directories(p.folder() / formats::start_file::file_name);
  start(40020, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "The file could not be written:\n" +
                                   (p.folder() / formats::start_file::file_name).string() +
                                   "\nThe name is that of a folder");
  EXPECT_EQ(p.boxes()[0].title, "KALVEN(R) 3D");
  EXPECT_TRUE(launcher.started.empty());
  EXPECT_TRUE(std::filesystem::is_directory(p.folder() / formats::start_file::file_name));
  EXPECT_TRUE(p.running());
}

// The start file's box names the file and, on a line of its own, why it could not be written, in the
// words of the image export: the program folder gone, a read-only start file (kept as it was), a folder
// that takes no new files. The superuser writes into any folder: that case is then left out.
TEST_F(StartScenario, AStartFileThatCannotBeWrittenNamesTheCause) {
  namespace fs = std::filesystem;
  const fs::path gone = p.folder() / "gone", locked = p.folder() / "locked", closed = p.folder() / "closed";
  fs::create_directories(locked);
  fs::create_directories(closed);
  p.write_file("locked/simulation.run", "old");
  fs::permissions(locked / formats::start_file::file_name,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec);
  const bool closed_refuses = ::access(closed.c_str(), W_OK) != 0;
  struct Case {
    fs::path folder;
    std::string cause;
  };
  const Case cases[] = {
      {gone, "The folder does not exist: " + gone.string()},
      {locked, "The file is read-only"},
      {closed, "The folder takes no new files (permission denied): " + closed.string()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.folder.filename().string());
    if (k.folder == closed && !closed_refuses) continue;
    kit::headless::clear_records();
    bool written = true;
    EXPECT_FALSE(runs::launch_module(k.folder.string(), data, launcher, &written));
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "The file could not be written:\n" +
                                     (k.folder / formats::start_file::file_name).string() + "\n" + k.cause);
    EXPECT_EQ(p.boxes()[0].title, "KALVEN(R) 3D");
    EXPECT_FALSE(written);
    EXPECT_TRUE(launcher.started.empty());
  }
  EXPECT_EQ(p.read_file("locked/simulation.run"), "old");
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_FALSE(fs::exists(closed / formats::start_file::file_name));
  fs::permissions(closed, fs::perms::owner_all);
}

// The check before anything is written names, below the file, why it could not be written, in the
// words the writers give: read-only files, a pipe or a folder at a file's name and, where this user is
// refused what the permission bits refuse (the superuser is not), a program or case folder that takes
// no new files. Nothing is written or started; what held the name stays as it was.
TEST_F(StartScenario, ThePreCheckNamesTheCause) {
  namespace fs = std::filesystem;
  const fs::path start_file = p.folder() / formats::start_file::file_name, work = p.folder() / "Work";
  const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms closed = fs::perms::owner_read | fs::perms::owner_exec;
  struct Case {
    const char* name;
    fs::path held;  // what the case puts at a name (or closes), and the test then gives back
    std::function<void()> arrange;
    std::string text, title;
    bool applies = true;
  };
  const std::string fem = p.path("Work/weld 1_fem.dat"), tool = p.path("Work/weld 1_tool.dat");
  const std::vector<Case> cases = {
      {"a read-only start file", start_file,
       [&] {
         p.write_file(formats::start_file::file_name, "old");
         fs::permissions(start_file, read_only);
       },
       "The file could not be written:\n" + start_file.string() + "\nThe file is read-only", "KALVEN(R) 3D"},
      {"a pipe at the start file's name", start_file, [&] { ASSERT_EQ(::mkfifo(start_file.c_str(), 0600), 0); },
       "The file could not be written:\n" + start_file.string() + "\nThe name is not that of a regular file",
       "KALVEN(R) 3D"},
      {"a read-only solver input file", tool,
       [&] {
         p.write_file("Work/weld 1_tool.dat", "old");
         fs::permissions(tool, read_only);
       },
       "The file could not be written:\n" + tool + "\nThe file is read-only", "Run input file..."},
      {"a folder at a solver input file's name", fem, [&] { fs::create_directories(fem); },
       "The file could not be written:\n" + fem + "\nThe name is that of a folder", "Run input file..."},
      {"a program folder that takes no new files", p.folder(), [&] { fs::permissions(p.folder(), closed); },
       "The file could not be written:\n" + start_file.string() +
           "\nThe folder takes no new files (permission denied): " + p.folder().string(),
       "KALVEN(R) 3D", ::geteuid() != 0},
      {"a case folder that takes no new files", work, [&] { fs::permissions(work, closed); },
       "The file could not be written:\n" + fem +
           "\nThe folder takes no new files (permission denied): " + work.string(),
       "Run input file...", ::geteuid() != 0},
  };
  p.write_file("Work/weld 1_fem0.r3d", "old");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (!k.applies) continue;
    kit::headless::clear_records();
    k.arrange();
    const fs::file_status held = fs::symlink_status(k.held);
    start(40020, data);
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, k.text);
    EXPECT_EQ(p.boxes()[0].title, k.title);
    EXPECT_EQ(fs::symlink_status(k.held).type(), held.type());
    EXPECT_EQ(fs::symlink_status(k.held).permissions(), held.permissions());
    if (fs::is_regular_file(k.held)) {
      EXPECT_EQ(runs_test::slurp(k.held.string()), "old");
    }
    for (const fs::path& f : {start_file, fs::path(fem), fs::path(tool)}) {
      if (f != k.held) {
        EXPECT_FALSE(fs::exists(f)) << f;
      }
    }
    EXPECT_TRUE(p.exists("Work/weld 1_fem0.r3d"));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
    fs::permissions(k.held, fs::perms::owner_all);
    if (k.held != p.folder() && k.held != work) fs::remove(k.held);
  }
}

// A solver input write that fails after the check names the file and, on a line of its own, the
// write's own cause: a full disk, a file larger than the disk allows, and the case folder on a
// read-only file system (the folder's words, as for a new file). Nothing is written or started, and
// an earlier run's solver input stays as it was.
TEST_F(StartScenario, TheSolverInputWriteNamesTheCause) {
  const std::string fem = p.path("Work/weld 1_fem.dat");
  struct Case {
    int sys_errno;
    std::string cause;
  };
  const Case cases[] = {
      {ENOSPC, "No space is left on the disk"},
      {EFBIG, "The file is larger than the disk allows"},
      {EROFS, "The folder takes no new files (permission denied): " + p.path("Work")},
  };
  p.write_file("Work/weld 1_tool.dat", "old");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cause);
    kit::headless::clear_records();
    sysio::test_hooks::WriteFaults faults;
    faults.fail_commit = true;
    faults.sys_errno = k.sys_errno;
    sysio::test_hooks::set_write_faults(faults);
    start(40020, data);
    sysio::test_hooks::reset_write_faults();
    ASSERT_EQ(p.boxes().size(), 1u);
    EXPECT_EQ(p.boxes()[0].text, "The file could not be written:\n" + fem + "\n" + k.cause);
    EXPECT_EQ(p.boxes()[0].title, "Run input file...");
    EXPECT_FALSE(p.exists("Work/weld 1_fem.dat"));
    EXPECT_EQ(p.read_file("Work/weld 1_tool.dat"), "old");
    EXPECT_FALSE(p.exists(formats::start_file::file_name));
    EXPECT_TRUE(launcher.started.empty());
    EXPECT_TRUE(p.running());
  }
}

TEST_F(StartScenario, AFailedStartKeepsTheProgramRunning) {
  launcher.fail = true;
  p.answer_box(1);
  start(40020, data);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "Error detected in calculation module");
  EXPECT_EQ(p.boxes()[0].title, "KALVEN(R) 3D");
  EXPECT_TRUE(p.exists(formats::start_file::file_name));
  EXPECT_TRUE(p.running());
}

TEST(StartPieces, ConsoleTitleAndLaunch) {
  // The length counts leading blanks, not trailing ones.
  const std::string seventy(70, 'a'), seventy_one = std::string(23, 'b') + std::string(48, 'c');
  EXPECT_EQ(runs::console_title(seventy + "   "), "KALVEN(R) 3D - " + seventy);
  const std::string sixty_nine = seventy.substr(1);
  EXPECT_EQ(runs::console_title(" " + sixty_nine), "KALVEN(R) 3D - " + sixty_nine);
  EXPECT_EQ(runs::console_title(seventy_one), "KALVEN(R) 3D - ....." + std::string(48, 'c'));
  EXPECT_EQ(runs::console_title("  " + seventy), "KALVEN(R) 3D - ....." + std::string(48, 'a'));

  ::setenv(runs::terminal_variable, "", 1);
  runs::Launch alone = runs::module_launch("/opt/kalven", "T");
  EXPECT_EQ(alone.program, "/opt/kalven/tamrek3");
  EXPECT_TRUE(alone.args.empty());
  ::setenv(runs::terminal_variable, "/usr/bin/some-terminal", 1);
  runs::Launch boxed = runs::module_launch("/opt/kalven", "KALVEN(R) 3D - a b.i3d");
  EXPECT_EQ(boxed.program, "/usr/bin/some-terminal");
  EXPECT_EQ(boxed.args, (std::vector<std::string>{"-T", "KALVEN(R) 3D - a b.i3d", "-e", "/bin/sh", "-c", "exec \"$0\"",
                                                  "/opt/kalven/tamrek3"}));
  EXPECT_EQ(boxed.folder, "/opt/kalven");
  ::unsetenv(runs::terminal_variable);
}

TEST(StartPieces, StartFileRecord) {
  std::string out;
  ASSERT_TRUE(formats::start_file::encode("cases/my weld.i3d12", out));  // 19 characters, one blank
  EXPECT_EQ(out, "cases/my*weld.i3d12" + std::string(237, '*') + "\r\n");
  EXPECT_TRUE(formats::start_file::encode(std::string(256, 'x'), out));
  EXPECT_EQ(out.size(), 258u);
  EXPECT_EQ(formats::start_file::encode(std::string(257, 'x'), out).status, formats::Status::too_large);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(formats::start_file::encode("a*b.i3d", out).status, formats::Status::too_large);
}

}  // namespace
