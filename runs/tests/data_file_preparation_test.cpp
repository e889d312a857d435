// The data file of a run read whole and rewritten in the current revision: the run modes and the
// restart-step search, the round trip of a writer's file, older revisions, damaged files and a
// failed rewrite.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "../../casefiles/tests/old_data_files.hpp"
#include "formats/run_data_file.hpp"
#include "runs/data_file_preparation.hpp"
#include "sysio/atomic_file.hpp"
#include "temp_folder.hpp"

namespace {

using runs::RunMode;
using runs_test::slurp;
using runs_test::spit;
using runs_test::TempFolder;

// Folder of the case-file fixtures, fixed when the tests are built; `writer_file` reads
// full_case.i3d from it.
const std::string casefiles_data = KALVEN_CASEFILES_TEST_DATA;

// Splits text at CRLF. A final CRLF adds no empty last line, and a tail without CRLF becomes the
// last line: "a\r\nb" gives {"a", "b"}, and "a\r\n" gives {"a"}.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t p = 0;
  while (p < text.size()) {
    const std::size_t e = text.find("\r\n", p);
    out.push_back(text.substr(p, e - p));
    // When no CRLF is left, `e` is npos, so the substr above took the rest of the text and `p`
    // jumps to the end.
    p = e == std::string::npos ? text.size() : e + 2;
  }
  return out;
}

// The writer's file of the full case: revision 4.00, two tabulated files (curves of 3 and 1 points,
// and one of 4), section flag `section`, restart step `step`.
std::string writer_file(const std::string& path, int section = 0, int step = 0) {
  // The fixture's third line holds a path ending in the @DIR@ mark.
  std::string s = slurp(casefiles_data + "/full_case.i3d");
  const std::string dir_mark = "@DIR@/full.i3d";
  const std::size_t at = s.find(dir_mark);
  std::string line3 = " " + path;
  line3.resize(257, ' ');
  const std::size_t eol = s.find("\r\n", at);
  // The cut starts one character before the mark. The padded `line3` brings its own leading space
  // in its place, so the line is 257 characters wide whatever the path.
  s.replace(at - 1, eol - (at - 1), line3);
  std::vector<std::string> l = lines_of(s);
  char head[16];
  // Fills the first eight columns of the fourth line: the section flag at column 1 and the step
  // right-aligned in columns 3 to 7. Section 1 and step 12 give " 1    12".
  std::snprintf(head, sizeof head, " %d %5d", section, step);
  l[3].replace(0, 8, head);
  std::string out;
  for (const std::string& x : l) out += x + "\r\n";
  return out;
}

// Modification time in nanoseconds. The stat result is not checked, so a failed stat leaves the
// zeroed struct and gives 0.
std::int64_t mtime_ns(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TEST(DataFilePreparation, WritersFileComesBackWithOnlyPathAndStepChanged) {
  TempFolder t("roundtrip");
  const std::string path = t.path("case.i3d");
  const std::string before = writer_file("elsewhere/old name.i3d", 1, 12);
  spit(path, before);
  // A new run always sets the restart step to 0, and the path line becomes the file's own path.
  const runs::Preparation p = runs::prepare_data_file_for_run(path, 0, RunMode::new_run, false);
  ASSERT_EQ(p.error_flag, 0) << p.detail;
  EXPECT_TRUE(p.written);
  const std::vector<std::string> a = lines_of(before), b = lines_of(slurp(path));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i == 2) {
      std::string expected = " " + path;
      expected.resize(257, ' ');
      EXPECT_EQ(b[i], expected);
    } else if (i == 3) {
      EXPECT_EQ(b[i].substr(0, 3), a[i].substr(0, 3));  // the section flag stays
      EXPECT_EQ(b[i].substr(3, 5), "    0");
      EXPECT_EQ(b[i].substr(8), a[i].substr(8));
    } else if (i == 18) {
      // The reading's object rule: an eighth value of 0 takes the first value of the integer pair.
      std::string expected = a[i];
      // Columns 61 to 75 hold three five-wide integers. The assertion pins the fixture's "1 2 0",
      // so the replacement below turns the third into 1.
      ASSERT_EQ(expected.substr(61, 15), "    1    2    0");
      expected.replace(71, 5, "    1");
      EXPECT_EQ(b[i], expected);
    } else {
      EXPECT_EQ(b[i], a[i]) << "line " << i + 1;
    }
  }
}

TEST(DataFilePreparation, RunModesAndWhenTheFileIsWritten) {
  struct Case {
    const char* name;
    int stored;
    RunMode mode;
    int selected;
    bool update;
    std::vector<std::string> results;
    int step;
    bool written;
  };
  // Per case: the step stored in the file, the mode, the selected step, the update request, the
  // result files present, the expected restart step, and whether the file is rewritten. Continued
  // runs: a step file outranks a higher restart pair; a fem restart file without its tool twin is
  // skipped; and step 0, initial and last files leave the step at 0. Steps of 100000 and above are
  // never chosen: 99999 and 20001 win.
  const Case cases[] = {
      {"new run on step 0", 0, RunMode::new_run, 5, false, {}, 0, false},
      {"new run on step 12", 12, RunMode::new_run, 0, false, {}, 0, true},
      {"new run asked to update", 0, RunMode::new_run, 0, true, {}, 0, true},
      {"step files before restart pairs",
       3,
       RunMode::continue_run,
       0,
       false,
       {"c_fem35.r3d", "c_fem_40.rst", "c_tool_40.rst"},
       35,
       true},
      {"a restart pair needs both files",
       3,
       RunMode::continue_run,
       0,
       false,
       {"c_fem_40.rst", "c_fem_20.rst", "c_tool_20.rst", "c_fem0.r3d"},
       20,
       true},
      {"nothing saved", 0, RunMode::continue_run, 9, false, {"c_fem0.r3d", "c_initial.r3d", "c_last.r3d"}, 0, true},
      {"the last step", 0, RunMode::continue_run, 0, false, {"c_fem10000.r3d", "c_fem9999.r3d"}, 10000, true},
      {"the newest step past 10000",
       0,
       RunMode::continue_run,
       0,
       false,
       {"c_fem10000.r3d", "c_fem10001.r3d", "c_fem99999.r3d", "c_fem100000.r3d", "c_fem_99999.rst"},
       99999,
       true},
      {"restart pairs past 10000",
       0,
       RunMode::continue_run,
       0,
       false,
       {"c_fem_10000.rst", "c_tool_10000.rst", "c_fem_20001.rst", "c_tool_20001.rst", "c_fem_30000.rst",
        "c_tool_100000.rst", "c_fem_100000.rst"},
       20001,
       true},
      {"selected step as stored", 12, RunMode::selected_step, 12, false, {}, 12, false},
      {"selected step as stored, update", 12, RunMode::selected_step, 12, true, {}, 12, true},
      {"selected step", 12, RunMode::selected_step, 30, false, {}, 30, true},
      {"batch update keeps the step", 12, RunMode::keep_step, 30, true, {}, 12, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh folder for each case, so result files of one case cannot steer the next case's
    // search.
    TempFolder t("modes");
    const std::string path = t.path("c.i3d");
    for (const std::string& n : k.results) t.touch(n);
    const std::string before = writer_file(path, 0, k.stored);
    spit(path, before);
    // Taken before the call so that an unwritten case proves the file was not even touched, not
    // only that its bytes match.
    const std::int64_t time_before = mtime_ns(path);
    const runs::Preparation p = runs::prepare_data_file_for_run(path, k.selected, k.mode, k.update);
    ASSERT_EQ(p.error_flag, 0) << p.detail;
    EXPECT_EQ(p.restart_step, k.step);
    EXPECT_EQ(p.written, k.written);
    const std::string after = slurp(path);
    if (!k.written) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(mtime_ns(path), time_before);
    } else {
      char field[8];
      // Five wide, matching columns 3 to 7 of the line that `writer_file` fills.
      std::snprintf(field, sizeof field, "%5d", k.step);
      EXPECT_EQ(lines_of(after)[3].substr(3, 5), field);
    }
  }
}

// The path as given: an upper-case extension is read and written under that very name.
TEST(DataFilePreparation, UpperCaseExtensionAndOtherNames) {
  TempFolder t("names");
  const std::string upper = t.path("X.I3D");
  spit(upper, writer_file(upper, 0, 4));
  // Starts at -1 so that a call that never sets the flag is caught.
  int flag = -1;
  runs::prepare_data_file_for_run(upper, flag, 0, 1, 0);
  EXPECT_EQ(flag, 0);
  // The file is rewritten under its own upper-case name; no lower-case twin appears beside it.
  EXPECT_FALSE(std::filesystem::exists(t.path("X.i3d")));
  std::string expected = " " + upper;
  expected.resize(257, ' ');
  EXPECT_EQ(lines_of(slurp(upper))[2], expected);

  // A data file whose extension is not i3d, and then a missing file, each give error flag 1.
  const std::string other = t.path("X.txt");
  spit(other, writer_file(other, 0, 4));
  runs::prepare_data_file_for_run(other, flag, 0, 1, 0);
  EXPECT_EQ(flag, 1);
  runs::prepare_data_file_for_run(t.path("missing.i3d"), flag, 0, 1, 0);
  EXPECT_EQ(flag, 1);
}

// A file cut at any line boundary, or an empty one: error flag 1 and the bytes as they were.
TEST(DataFilePreparation, CutFilesStayAsTheyWere) {
  TempFolder t("cut");
  const std::string path = t.path("c.i3d");
  const std::string whole = writer_file(path, 0, 12);
  std::size_t at = 0;
  int cuts = 0;
  // Cuts the file after each CRLF, one line more each time.
  while ((at = whole.find("\r\n", at)) != std::string::npos) {
    at += 2;
    // Stops at the last CRLF, because a cut there would be the whole file.
    if (at == whole.size()) break;
    const std::string cut = whole.substr(0, at);
    spit(path, cut);
    const runs::Preparation p = runs::prepare_data_file_for_run(path, 0, RunMode::new_run, true);
    ASSERT_EQ(p.error_flag, 1) << "cut after " << at << " bytes";
    ASSERT_EQ(slurp(path), cut);
    ++cuts;
  }
  // Guards that the fixture really has more than a hundred lines, so the loop covered many
  // layouts.
  EXPECT_GT(cuts, 100);
}

TEST(DataFilePreparation, FailedRewriteKeepsTheFile) {
  TempFolder t("fault");
  const std::string path = t.path("c.i3d");
  const std::string before = writer_file(path, 0, 12);
  spit(path, before);
  sysio::test_hooks::WriteFaults faults;
  // The write fails after 300 bytes, in the middle of the rewrite.
  faults.fail_after_bytes = 300;
  sysio::test_hooks::set_write_faults(faults);
  const runs::Preparation p = runs::prepare_data_file_for_run(path, 0, RunMode::new_run, false);
  // Reset straight after the call, so the fault reaches only this rewrite and not later tests.
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(p.error_flag, 1);
  // The failed rewrite leaves the old bytes in place.
  EXPECT_EQ(slurp(path), before);
}

}  // namespace
