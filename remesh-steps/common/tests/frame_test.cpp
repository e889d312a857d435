// The frame every step program runs in: what it keeps, when it refuses, how outputs and the control
// file are written; the file-name and version rules; the status messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "remesh_steps/frame.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/bytes.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace rc = formats::remesh_control;
using remesh_steps::Program;

// Fixture that gives each test an empty folder of its own; run() passes that folder twice, so the
// step works in it and reads and writes its control file there.
class Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the process id and the test's name, so separate runs of the suite and
    // separate tests never share files.
    dir = fs::temp_directory_path() / ("frame_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removing first clears anything left by an earlier run that stopped with the same process id
    // and test name.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Write faults are reset first, so a fault left set by a test that stopped early cannot reach
    // the next test.
    sysio::test_hooks::reset_write_faults();
    fs::remove_all(dir);
  }
  std::string read(const fs::path& p) {
    std::string s;
    // Reads at most 1 << 30 bytes; a failed read is recorded with its path, and the text read so
    // far is returned.
    EXPECT_TRUE(sysio::read_file(p, s, std::int64_t{1} << 30).ok()) << p;
    return s;
  }
  // A control file as the main program writes it, every item with a value of its own.
  rc::Control written() {
    rc::Control c;
    c.target_path = "fem3.rst";
    c.reserved_3 = 4;
    c.reserved_6a = 6;
    c.refinement_on = 1;
    c.refinement_shape = 2;
    c.reserved_16d = 3;
    c.reserved_17 = 1.5;
    c.box_rotation_x = -12.5;
    c.refinement_centre_1_y = 2.25;
    c.refinement_centre_2_z = -7.125;
    c.object_list_1 = "2-5";
    c.remeshed_objects = "1";
    c.status_remesh = 6;
    c.status_boundary = 2;
    return c;
  }
  // An ASSERT in a void helper ends only this helper, and the calling test goes on.
  void put(const rc::Control& c) { ASSERT_TRUE(rc::write(dir / rc::file_name, c)); }
  rc::Control back() {
    // Starting from start_values means items the reader never reaches keep their start values,
    // which the damaged-file test relies on.
    rc::Control c = rc::start_values();
    EXPECT_TRUE(rc::read(dir / rc::file_name, c));
    return c;
  }
  remesh_steps::FrameResult run(Program p, const remesh_steps::StepWork& work) {
    return remesh_steps::run_step_frame(p, work, {dir, dir});
  }
  fs::path dir;
};

// A work that counts its calls when given a counter, sets object_count to 9 and answers the given
// status; the tests read object_count afterwards to see whether the frame kept the work's changes.
remesh_steps::StepWork does(int status, int* calls = nullptr) {
  return [status, calls](remesh_steps::StepRun& r) {
    if (calls) ++*calls;
    r.control.object_count = 9;  // a change of the work, kept only on success
    return status;
  };
}

TEST_F(Frame, KeepsEveryItemItDoesNotOwn) {
  put(written());
  remesh_steps::FrameResult r = run(Program::pelimo3, does(0));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.exit_code(), 0);
  rc::Control expected = written();
  expected.object_count = 9;
  std::string a, b;
  // Comparing the encoded text with the file checks every item at once, so a change to any item
  // the work did not touch shows up.
  ASSERT_TRUE(rc::encode(expected, a));
  EXPECT_EQ(read(dir / rc::file_name), a);
}

// The table shows the rule: an own slot of 0 lets the work run, and its answer becomes the slot;
// other entry values skip the work and give 3, as with pelimo3 entering with 2; ulmeta3 entering
// with 5 still runs.
TEST_F(Frame, SlotsDecideWhetherTheWorkRuns) {
  struct Case {
    Program program;
    int slot;      // own slot on entry
    int work;      // what the work answers
    int expected;  // slot afterwards
    bool worked;
  } cases[] = {
      {Program::pelimo3, 0, 0, 0, true}, {Program::pelimo3, 2, 0, 3, false},  {Program::pelimo3, 3, 0, 3, false},
      {Program::ulmeta3, 5, 0, 0, true}, {Program::ulmeta3, 6, 0, 3, false},  {Program::ulmeta3, 0, 5, 5, true},
      {Program::pelimo3, 0, 2, 2, true}, {Program::kestrun3, 0, 4, 4, true},  {Program::dorvax3, 1, 0, 3, false},
      {Program::fendor3, 0, 0, 0, true}, {Program::sarnix3, -1, 0, 3, false}, {Program::wobrin3, 0, 8, 8, true},
  };
  // Each case writes a fresh control file, so no case inherits the slot left by the one before.
  for (const Case& k : cases) {
    rc::Control c = written();
    // own_slot returns a reference, so this assignment sets the program's own status item in c.
    remesh_steps::own_slot(c, k.program) = k.slot;
    put(c);
    int calls = 0;
    remesh_steps::FrameResult r = run(k.program, does(k.work, &calls));
    rc::Control after = back();
    EXPECT_EQ(r.status, k.expected) << remesh_steps::program_name(k.program) << " " << k.slot;
    EXPECT_EQ(remesh_steps::own_slot(after, k.program), k.expected);
    EXPECT_EQ(calls, k.worked ? 1 : 0);
    // Only a completed work keeps its changes; every other slot is passed on.
    EXPECT_EQ(after.object_count, k.expected == 0 || (k.program == Program::ulmeta3 && k.expected == 5) ? 9 : 0);
    // Putting the entry slot and object_count back on a copy and comparing encodings proves that
    // the frame changed no other item.
    rc::Control other = after;
    remesh_steps::own_slot(other, k.program) = remesh_steps::own_slot(c, k.program);
    other.object_count = c.object_count;
    std::string x, y;
    ASSERT_TRUE(rc::encode(other, x));
    ASSERT_TRUE(rc::encode(c, y));
    EXPECT_EQ(x, y) << remesh_steps::program_name(k.program);
  }
}

// The failure leaves 2 in the slot, so the next run answers 3 without calling the work; after
// status_surface is set to 0, the work runs again, which shows it is pelimo3's slot.
TEST_F(Frame, SecondRunAfterAFailureAnswers3UntilTheSlotIsCleared) {
  put(written());
  EXPECT_EQ(run(Program::pelimo3, does(2)).status, 2);
  int calls = 0;
  EXPECT_EQ(run(Program::pelimo3, does(0, &calls)).status, 3);
  EXPECT_EQ(calls, 0);
  rc::Control c = back();
  c.status_surface = 0;
  put(c);
  EXPECT_EQ(run(Program::pelimo3, does(0, &calls)).status, 0);
  EXPECT_EQ(calls, 1);
}

// Status 1 comes with exit code 0 because the frame can still write a control file, filled with
// the error markers checked below.
TEST_F(Frame, AMissingOrDamagedControlFileGetsStatus1) {
  remesh_steps::FrameResult r = run(Program::pelimo3, does(0));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.exit_code(), 0);
  rc::Control c = back();
  EXPECT_EQ(c.target_path, "error");
  EXPECT_EQ(c.status_surface, 1);
  EXPECT_EQ(c.input_kind, -1);
  EXPECT_EQ(c.status_remesh, -1);
  EXPECT_EQ(c.reprojection_tolerance, -1.0);
  EXPECT_EQ(c.remeshed_objects, "error");

  // Records read before the damage are kept; the rest hold the start values.
  std::string text;
  ASSERT_TRUE(rc::encode(written(), text));
  text.resize(text.find("\r\n", 260) + 2);  // records 1 and 2 only
  ASSERT_TRUE(sysio::write_file_atomically(dir / rc::file_name, std::string_view(text)).ok());
  // sarnix3 leaves 1 in status_contact, its own slot.
  EXPECT_EQ(run(Program::sarnix3, does(0)).status, 1);
  c = back();
  EXPECT_EQ(c.target_path, "fem3.rst");
  EXPECT_EQ(c.input_kind, 1);
  // reserved_3 lies beyond the kept records, so it holds -1 and not the 4 from written().
  EXPECT_EQ(c.reserved_3, -1);
  EXPECT_EQ(c.status_contact, 1);
}

TEST_F(Frame, OutputsAreReplacedOnlyWhenTheStepSucceeds) {
  const fs::path out1 = dir / "a.txt", out2 = dir / "b.txt";
  ASSERT_TRUE(sysio::write_file_atomically(out1, std::string_view("old a")).ok());
  // Builds a work that stages new texts for both files and then answers the given status.
  auto stage_two = [&](int status) {
    return [=](remesh_steps::StepRun& r) {
      EXPECT_TRUE(r.outputs.stage(out1, "new a"));
      EXPECT_TRUE(r.outputs.stage(out2, "new b"));
      return status;
    };
  };
  put(written());
  // On status 2 the staged texts are dropped: a.txt keeps its old text and b.txt is never created.
  EXPECT_EQ(run(Program::pelimo3, stage_two(2)).status, 2);
  EXPECT_EQ(read(out1), "old a");
  EXPECT_FALSE(fs::exists(out2));

  // The work set a value the control file cannot hold: nothing is replaced, status 21.
  rc::Control c = written();
  put(c);
  auto too_many = [&](remesh_steps::StepRun& r) {
    r.outputs.stage(out1, "new a");
    r.control.object_count = 1000;
    return 0;
  };
  // Status 21 also drops the staged a.txt, and the work's object_count is not kept.
  EXPECT_EQ(run(Program::pelimo3, too_many).status, 21);
  EXPECT_EQ(read(out1), "old a");
  EXPECT_EQ(back().object_count, 0);

  put(written());
  EXPECT_EQ(run(Program::pelimo3, stage_two(0)).status, 0);
  EXPECT_EQ(read(out1), "new a");
  EXPECT_EQ(read(out2), "new b");

  // A write that fails while staging: the work answers 20 and the old files stay.
  put(written());
  auto failing = [&](remesh_steps::StepRun& r) {
    // The fault is set only around this one stage call and reset at once, so the frame's own later
    // writes are unaffected.
    sysio::test_hooks::set_write_faults({3, false, 28});
    bool ok = r.outputs.stage(out1, "newer a");
    sysio::test_hooks::reset_write_faults();
    EXPECT_FALSE(r.outputs.failure().empty());
    // status_output_failed equals 20, as the check below shows.
    return ok ? 0 : remesh_steps::status_output_failed;
  };
  EXPECT_EQ(run(Program::pelimo3, failing).status, 20);
  EXPECT_EQ(read(out1), "new a");
  // The listing shows that the failed staging leaves no extra file in the folder, only the two
  // outputs and the control file.
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "dorvax3.dat"}));
}

TEST_F(Frame, AControlFileThatCannotBeWrittenEndsWithExitCode1) {
  // Unlike a missing file, the error file cannot be written here either, so the exit code is 1 as
  // well.
  fs::create_directory(dir / rc::file_name);  // neither readable nor writable as a file
  remesh_steps::FrameResult r = run(Program::pelimo3, does(0));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.exit_code(), 1);
}

TEST_F(Frame, ThreadsComeFromThePreferencesWithinTheMachine) {
  const int machine = sysio::processor_count();
  EXPECT_EQ(remesh_steps::step_thread_count(dir), machine);  // no prefs.dbs
  for (int n : {1, machine, machine + 1, 0, -3}) {
    // 200 zero bytes with the test value stored as a 32-bit integer at byte 13 * 8; a value
    // outside 1 .. machine, such as 0, -3 or machine + 1, gives the machine's count.
    std::string prefs(25 * 8, '\0');
    sysio::store_i32(reinterpret_cast<std::byte*>(prefs.data()) + 13 * 8, n);
    ASSERT_TRUE(sysio::write_file_atomically(dir / "prefs.dbs", std::string_view(prefs)).ok());
    EXPECT_EQ(remesh_steps::step_thread_count(dir), n >= 1 && n <= machine ? n : machine) << n;
  }
}

// Per the table, a version is read after leading spaces as digits, a point and exactly two
// decimals followed by '_'; any other form gives 0, while ".18_x" gives 0.18 and is then
// unsupported.
TEST(FrameRules, FormatVersion) {
  struct Case {
    const char* title;
    double version;
  } cases[] = {
      {"1.18_fem3", 1.18},   {" 1.18_fem3", 1.18}, {"  1.18_x", 1.18}, {"1.17_fem3", 1.17},
      {"12.05_case", 12.05}, {"a1.18_x", 0},       {"1.179_x", 0},     {"1.18 no bar", 0},
      {"_1.18", 0},          {"1.1_x", 0},         {".18_x", 0.18},    {"", 0},
      {"x.yz_", 0},
  };
  for (const Case& k : cases) {
    // EXPECT_EQ on doubles is exact, so the parse must give the same double as the literal.
    EXPECT_EQ(remesh_steps::parse_format_version(k.title), k.version) << k.title;
    EXPECT_EQ(remesh_steps::format_version_supported(k.version), k.version >= 1.18) << k.title;
  }
}

TEST(FrameRules, FileNames) {
  // A name of two characters gives just "rs2"; otherwise trailing spaces are dropped and "rst"
  // becomes "rs2" while the folder is kept.
  EXPECT_EQ(remesh_steps::make_rs2_name("ab"), "rs2");
  EXPECT_EQ(remesh_steps::make_rs2_name("run/fem3.rst   "), "run/fem3.rs2");
  EXPECT_EQ(remesh_steps::make_rs2_name("case_fem_5.rst"), "case_fem_5.rs2");
  struct Case {
    const char* restart;
    const char* tool;  // nullptr: no name
  } cases[] = {
      {"fem3.rst", "die3.rst"},
      {"work/fem3.rs2", "work/die3.rs2"},
      {"w/case_fem_5.rst", "w/case_tool_5.rst"},
      {"case_fem_12.rs2", "case_tool_12.rs2"},
      {"fem3_step13.rst", "fem3_stdie3.rst"},  // the last 3 is the step's, not fem3's
      {"fem3_fem_.rst", "fem3die3_.rst"},      // no step number: the letter rule
      {"a_b.xyz", nullptr},                    // no f, e, m or 3
      {"fem.txt", nullptr},                    // the last one among the first three
      {"folder_fem3/abc.xyz", nullptr},        // the folder is never changed
  };
  for (const Case& k : cases) {
    // value_or lets a missing name fail the check by printing "(none)" instead of throwing.
    std::optional<std::string> t = remesh_steps::make_tool_restart_name(k.restart);
    // In the else branch, *t is evaluated only when the expectation fails, that is, only when t
    // holds a value.
    if (k.tool)
      EXPECT_EQ(t.value_or("(none)"), k.tool) << k.restart;
    else
      EXPECT_FALSE(t.has_value()) << k.restart << " gave " << *t;
  }
}

// The same code can mean different things for different programs: 8 for wobrin3 and 6 for sarnix3
// give the text that 4 gives for pelimo3.
TEST(FrameRules, StatusMessages) {
  using remesh_steps::step_status_messages;
  struct Case {
    Program program;
    int code;
    std::vector<std::string> texts;
    bool exclamation;
  } cases[] = {
      {Program::pelimo3, 0, {"Restart file has been loaded and surface has been succesfully extracted."}, false},
      {Program::pelimo3, 1, {"Control file dorvax3.dat was damaged."}, true},
      {Program::pelimo3, 2, {"Restart file *.rst is damaged or contain inappropriate data."}, true},
      {Program::pelimo3,
       3,
       {"Due to previous errors: This window needs to be closed and remeshing has to start over."},
       true},
      {Program::pelimo3, 4, {"Restart file *.rst has an unsupported format version."}, true},
      {Program::pelimo3, 9, {}, true},
      {Program::pelimo3, -1, {}, true},
      {Program::kestrun3, 20, {"Output files of this step could not be written."}, true},
      {Program::fendor3, 21, {"The model does not fit the file formats (at most 99999 nodes and elements)."}, true},
      {Program::ulmeta3, 5, {"Boundary has been defined.", "No symmetry conditions were assigned."}, false},
      {Program::wobrin3, 7, {"Transfer of field variables failed."}, true},
      {Program::wobrin3, 8, {"Restart file *.rst has an unsupported format version."}, true},
      {Program::sarnix3, 6, {"Restart file *.rst has an unsupported format version."}, true},
      {Program::dorvax3, 7, {}, true},
  };
  for (const Case& k : cases) {
    auto m = step_status_messages(k.program, k.code);
    // ASSERT ends the test on a size mismatch, so k.texts[j] below stays in range; for an empty
    // list, the exclamation flag goes unchecked.
    ASSERT_EQ(m.size(), k.texts.size()) << remesh_steps::program_name(k.program) << " " << k.code;
    for (std::size_t j = 0; j < m.size(); ++j) {
      EXPECT_EQ(m[j].text, k.texts[j]);
      EXPECT_EQ(m[j].exclamation, k.exclamation);
    }
  }
  EXPECT_STREQ(remesh_steps::step_title(Program::pelimo3), "Load and extract surface");
}

}  // namespace
