// The control file byte for byte, its record-by-record reading with partial results, and the
// dash-joined lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <filesystem>
#include <optional>

#include "formats/remesh_control.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace rc = formats::remesh_control;
using formats::Status;

// Pads on the right with spaces to the 256-byte width of the path and list records, so "a.rst" (5
// bytes) gains 251 spaces; callers pass at most 256 bytes.
std::string pad256(const std::string& s) { return s + std::string(256 - s.size(), ' '); }

// The file as the main program writes it after the wizard's reset, in the remesh step with the
// automatic increase of cells off (the count written negated).
rc::Control reset_values() {
  rc::Control c;
  c.target_path = "work/case_fem_5.rst";
  // A negated count is how the encoder is told the automatic increase is off; the positive 1000
  // case writes the same record without the minus sign.
  c.cell_count = -1000;
  return c;
}

// Twenty-three CR LF records: the padded path as record 1, numeric records 2 to 20, then the three
// padded list records 21 to 23, each "none" here; record 5 holds 45.0 as 0.4500000E+02 and record
// 7 holds the negated count.
const std::string reset_bytes = pad256("work/case_fem_5.rst") + "\r\n" +
                                "   0   1   0   0\r\n"
                                "   0   1\r\n"
                                "   0   0   0\r\n"
                                "   0      0.4500000E+02\r\n"
                                "   0   0   0   0\r\n"
                                "   -1000  45.0   3   3\r\n"
                                "       0       0   0   0\r\n"
                                "  60.0      0.1000000E-01\r\n"
                                "   0   0\r\n"
                                "   0   0\r\n"
                                "   0   0\r\n"
                                "   0   0\r\n"
                                "   0   0\r\n"
                                "   0   0   0   0\r\n"
                                "   0   0   0   0\r\n"
                                "   0.0   0.0   0.0   0.0\r\n"
                                "   0.0   0.0   0.0   0.0\r\n"
                                "     0.0000     0.0000     0.0000\r\n"
                                "     0.0000     0.0000     0.0000\r\n" +
                                pad256("none") + "\r\n" + pad256("none") + "\r\n" + pad256("none") + "\r\n";

// encode fills the string and returns an Outcome that tests as true on success, so the whole file
// can be compared at once.
TEST(RemeshControl, EncodesTheResetValuesByteForByte) {
  std::string out;
  ASSERT_TRUE(rc::encode(reset_values(), out));
  EXPECT_EQ(out, reset_bytes);
}

// Single records as the remesh step writes them, column for column.
TEST(RemeshControl, RecordsSevenNineAndOneByTheColumn) {
  // Finds record n by skipping n-1 CR LF pairs from the start, then returns the text up to the
  // next CR LF without it; for record 7 it skips six terminators.
  auto line = [](const std::string& bytes, int record) {
    std::size_t at = 0;
    for (int r = 1; r < record; ++r) at = bytes.find("\r\n", at) + 2;
    return bytes.substr(at, bytes.find("\r\n", at) - at);
  };
  // change is a captureless lambda stored as a function pointer, applied to a fresh copy of the
  // reset values so that only one item differs per case.
  struct Case {
    const char* name;
    void (*change)(rc::Control&);
    int record;
    std::string expected;
  } cases[] = {
      {"increase off: count negated", [](rc::Control& c) { c.cell_count = -1000; }, 7, "   -1000  45.0   3   3"},
      {"increase on", [](rc::Control& c) { c.cell_count = 1000; }, 7, "    1000  45.0   3   3"},
      {"tuning angle and tolerance", [](rc::Control&) {}, 9, "  60.0      0.1000000E-01"},
      {"a path of 256 bytes", [](rc::Control& c) { c.target_path = std::string(256, 'p'); }, 1, std::string(256, 'p')},
      {"a short path padded", [](rc::Control& c) { c.target_path = "a.rst"; }, 1, pad256("a.rst")},
  };
  for (const Case& k : cases) {
    rc::Control c = reset_values();
    k.change(c);
    std::string out;
    ASSERT_TRUE(rc::encode(c, out)) << k.name;
    EXPECT_EQ(line(out, k.record), k.expected) << k.name;
  }
}

// The main program holds the reals in single precision, the step programs in double; a file
// read either way is written back with the same bytes.
TEST(RemeshControl, BothPrecisionsGiveTheSameBytes) {
  // Rounds through float, so each value is one that single precision can hold exactly; a read in
  // either precision must then print the same digits.
  auto f = [](double v) { return double(float(v)); };  // what the main program holds
  rc::Control c = reset_values();
  c.symmetry_angle = f(22.5);
  c.edge_angle = f(30.1);
  c.tuning_angle = f(12.3);
  c.reprojection_tolerance = f(0.0123456);
  c.box_centre_x = f(-12.3);
  c.box_rotation_z = f(33.3);
  c.refinement_radius = f(4.7);
  c.refinement_centre_1_x = f(-123.4567);
  c.refinement_centre_2_z = f(9876.5432);
  std::string bytes;
  ASSERT_TRUE(rc::encode(c, bytes));
  // Precision::dual is the double-precision read; the message names it "double".
  for (rc::Precision p : {rc::Precision::single, rc::Precision::dual}) {
    rc::Control back = rc::start_values();
    ASSERT_TRUE(rc::read_text(bytes, back, p));
    std::string again;
    ASSERT_TRUE(rc::encode(back, again));
    EXPECT_EQ(again, bytes) << (p == rc::Precision::single ? "single" : "double");
  }
  // Files with LF ends read the same and are written with CR LF.
  std::string lf = bytes;
  // Erases only the CR of each CR LF; find restarts from the beginning each time, which is enough
  // because every erased pair is gone.
  for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
  rc::Control back = rc::start_values();
  ASSERT_TRUE(rc::read_text(lf, back, rc::Precision::single));
  std::string again;
  ASSERT_TRUE(rc::encode(back, again));
  EXPECT_EQ(again, bytes);
}

// Items are changed in several records, including the reserved item and all three lists, so a
// round trip that loses any of them shows up as changed bytes.
TEST(RemeshControl, ReadsBackEveryItem) {
  rc::Control c = reset_values();
  c.object_count = 3;
  c.symmetry_angle = 22.5;
  c.box_centre_x = -12.5;
  c.refinement_centre_2_z = 123.4567;
  c.object_list_1 = "2-5-7";
  c.object_list_2 = "1840-2312-2312";
  c.remeshed_objects = "1-3";
  c.status_boundary = 5;
  c.reserved_16c = 9;
  std::string bytes;
  ASSERT_TRUE(rc::encode(c, bytes));
  rc::Control back = rc::start_values();
  ASSERT_TRUE(rc::read_text(bytes, back));
  std::string again;
  ASSERT_TRUE(rc::encode(back, again));
  EXPECT_EQ(again, bytes);
  EXPECT_EQ(back.target_path, "work/case_fem_5.rst");
  EXPECT_EQ(back.object_list_2, "1840-2312-2312");
  EXPECT_EQ(back.reserved_16c, 9);
  EXPECT_DOUBLE_EQ(back.refinement_centre_2_z, 123.4567);
}

// The single read parses 0.1000000E-01 as a float and widens it, giving double(0.01f) rather than
// 0.01; the same Control is reused, so the second read must overwrite that value.
TEST(RemeshControl, SinglePrecisionReadsRealsAsFloats) {
  rc::Control back;
  ASSERT_TRUE(rc::read_text(reset_bytes, back, rc::Precision::single));
  EXPECT_EQ(back.reprojection_tolerance, double(0.01f));
  ASSERT_TRUE(rc::read_text(reset_bytes, back, rc::Precision::dual));
  EXPECT_EQ(back.reprojection_tolerance, 0.01);
}

TEST(RemeshControl, AFailedReadKeepsTheRecordsBeforeItAndNamesTheRecord) {
  std::string no_record_20 = reset_bytes;
  // Cut the file after record 19.
  std::size_t at = 0;
  // Each step moves past one CR LF, so after 19 steps the resize keeps records 1 to 19 with their
  // line ends and drops the rest.
  for (int r = 0; r < 19; ++r) at = no_record_20.find("\r\n", at) + 2;
  no_record_20.resize(at);
  std::string stars_17 = reset_bytes;
  // Records 17 and 18 have the same text and find returns the first, so only record 17 gets
  // asterisks in its second item; 24 is the length of the matched text.
  stars_17.replace(stars_17.find("   0.0   0.0   0.0   0.0"), 24, "   0.0 *****   0.0   0.0");
  std::string text_in_8 = reset_bytes;
  // The first item of record 8 stays a valid number (7) and only the second becomes a word.
  text_in_8.replace(text_in_8.find("       0       0   0   0"), 24, "       7       x   0   0");

  struct Case {
    const char* name;
    std::string text;
    int record;
  } cases[] = {
      {"record 20 missing", no_record_20, 20},
      {"asterisks in record 17", stars_17, 17},
      {"a word in record 8", text_in_8, 8},
      {"empty file", "", 1},
  };
  // start_values fills every item with a marker value, so an item the failed read never reached
  // still shows it; the Outcome gives the failing record both as line and inside detail.
  for (const Case& k : cases) {
    rc::Control c = rc::start_values();
    formats::Outcome o = rc::read_text(k.text, c);
    EXPECT_EQ(o.status, Status::damaged) << k.name;
    EXPECT_EQ(o.line, k.record) << k.name;
    EXPECT_NE(o.detail.find("record " + std::to_string(k.record)), std::string::npos) << k.name << ": " << o.detail;
    // Only failures after record 8 can prove earlier records were kept: record 7 then holds the
    // file's -1000, while record 21's list keeps the start marker "error".
    if (k.record > 8) {
      EXPECT_EQ(c.cell_count, -1000) << k.name;  // records before the fault keep their values
      EXPECT_EQ(c.object_list_1, "error") << k.name;
    }
  }
  // Inside the failing record, the items before the bad one are stored as a read would store them.
  rc::Control c = rc::start_values();
  // Record 8 fails on its second item, so the first item gets 7 from the file and the second keeps
  // its start value -1; return values are not needed here.
  rc::read_text(text_in_8, c);
  EXPECT_EQ(c.generated_node_count, 7);
  EXPECT_EQ(c.generated_element_count, -1);
  // The same Control is reused; record 17 fails on its second item, so reserved_17 reads 0.0 and
  // box_centre_x keeps -1.0, untouched by the earlier read that stopped at record 8.
  rc::read_text(stars_17, c);
  EXPECT_EQ(c.reserved_17, 0.0);
  EXPECT_EQ(c.box_centre_x, -1.0);
}

// The start markers are written like any value: the path "error" padded, integers as -1, and reals
// as -1 in each record's own format, for example -0.1000000E+01 in exponent form and -1.0000 in
// the ten-wide form.
TEST(RemeshControl, StartValuesAreWrittenAsTheyAre) {
  std::string out;
  ASSERT_TRUE(rc::encode(rc::start_values(), out));
  EXPECT_EQ(out.substr(0, 258), pad256("error") + "\r\n");
  EXPECT_NE(out.find("\r\n  -1  -1  -1  -1\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n  -1     -0.1000000E+01\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n  -1.0  -1.0  -1.0  -1.0\r\n"), std::string::npos);
  EXPECT_NE(out.find("\r\n    -1.0000    -1.0000    -1.0000\r\n"), std::string::npos);
}

// Every case must be refused with too_large, the record number in line, the item name in detail
// and the output emptied.
TEST(RemeshControl, RefusesWhatItsFieldsCannotHold) {
  struct Case {
    const char* name;
    void (*change)(rc::Control&);
    int record;
    const char* item;
  } cases[] = {
      {"object count 1000 in I3", [](rc::Control& c) { c.object_count = 1000; }, 2, "object_count"},
      {"selected object -100 in I3", [](rc::Control& c) { c.selected_object = -100; }, 2, "selected_object"},
      {"cell count in I7", [](rc::Control& c) { c.cell_count = 12345678; }, 7, "cell_count"},
      {"cell count -1000000 in I7", [](rc::Control& c) { c.cell_count = -1000000; }, 7, "cell_count"},
      {"edge angle 1000 in F5.1", [](rc::Control& c) { c.edge_angle = 1000.0; }, 7, "edge_angle"},
      {"box centre 1000 in F5.1", [](rc::Control& c) { c.box_centre_y = 1000.0; }, 17, "box_centre_y"},
      {"rotation -100 in F5.1", [](rc::Control& c) { c.box_rotation_y = -100.0; }, 18, "box_rotation_y"},
      {"rotation -99.96 rounds out of F5.1", [](rc::Control& c) { c.box_rotation_x = -99.96; }, 18, "box_rotation_x"},
      {"centre 100000 in F10.4", [](rc::Control& c) { c.refinement_centre_1_y = 100000.0; }, 19,
       "refinement_centre_1_y"},
      {"angle not finite", [](rc::Control& c) { c.symmetry_angle = 1.0 / 0.0; }, 5, "symmetry_angle"},
      {"path of 257 bytes", [](rc::Control& c) { c.target_path = std::string(257, 'p'); }, 1, "target_path"},
      {"list of 257 bytes", [](rc::Control& c) { c.object_list_2 = std::string(257, '1'); }, 22, "object_list_2"},
      {"list with a line break", [](rc::Control& c) { c.remeshed_objects = "1\n2"; }, 23, "remeshed_objects"},
      {"path after a byte-order mark",
       [](rc::Control& c) {
         // The path is only 8 bytes, so this refusal does not come from length.
         c.target_path =
             "\xEF\xBB\xBF"
             "a.rst";
       },
       1, "target_path"},
  };
  for (const Case& k : cases) {
    rc::Control c = reset_values();
    k.change(c);
    // out starts non-empty so that the test proves a refusal clears it rather than leaving it
    // alone.
    std::string out = "old";
    formats::Outcome o = rc::encode(c, out);
    EXPECT_EQ(o.status, Status::too_large) << k.name;
    EXPECT_EQ(o.line, k.record) << k.name;
    EXPECT_NE(o.detail.find(k.item), std::string::npos) << k.name << ": " << o.detail;
    EXPECT_TRUE(out.empty()) << k.name;
  }
  // The ends of the ranges still fit.
  rc::Control c = reset_values();
  // These are the widest values that still fit: 999.9 and -99.9 take five characters at one
  // decimal, -999999 takes seven, and 999 takes three; -99.96 fails only because it rounds to
  // -100.0.
  c.box_centre_y = 999.9;
  c.box_rotation_z = -99.9;
  c.cell_count = -999999;
  c.object_count = 999;
  std::string out;
  EXPECT_TRUE(rc::encode(c, out));
}

TEST(RemeshControl, WriteIsInPlaceAndRefusalLeavesTheOldFile) {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps parallel test runs apart.
  fs::path dir = fs::temp_directory_path() / ("rc_write_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / rc::file_name;
  ASSERT_TRUE(rc::write(file, reset_values()));
  std::string text;
  ASSERT_TRUE(sysio::read_file(file, text, std::int64_t{1} << 30).ok());
  EXPECT_EQ(text, reset_bytes);
  // -1000 is too wide for the selected-object item, so write must refuse before the file is
  // touched, and the bytes read back are still the reset bytes.
  rc::Control bad = reset_values();
  bad.selected_object = -1000;
  EXPECT_EQ(rc::write(file, bad).status, Status::too_large);
  ASSERT_TRUE(sysio::read_file(file, text, std::int64_t{1} << 30).ok());
  EXPECT_EQ(text, reset_bytes);
  rc::Control c;
  EXPECT_EQ(rc::read(dir / "missing.dat", c).status, Status::missing);
  fs::remove_all(dir);
}

// A control file name that is a named pipe (nobody reading it) fails the write at once with the
// reason, instead of holding the program for ever. On a regression the test fails: after a generous
// deadline a reader is opened so that the waiting write ends.
TEST(RemeshControl, WriteToAPipeFailsAtOnce) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("rc_pipe_" + std::to_string(::getpid()));
  // Clears a folder left by an earlier run with the same process id, since mkfifo fails when the
  // name already exists.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / rc::file_name;
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // The promise and future let the main thread wait for the write with a deadline while the write
  // runs on its own thread.
  std::promise<formats::Outcome> done;
  std::future<formats::Outcome> result = done.get_future();
  std::thread writer([&] { done.set_value(rc::write(file, reset_values())); });
  int reader = -1;
  if (result.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << "the write waited on the pipe";
    // O_NONBLOCK makes this open return at once even with no writer on the pipe yet.
    reader = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  // The reader is closed only after the join, so a blocked write has a reader until it returns.
  writer.join();
  if (reader >= 0) ::close(reader);
  const formats::Outcome o = result.get();
  EXPECT_EQ(o.status, Status::write_failed);
  EXPECT_NE(o.detail.find("not a regular file"), std::string::npos) << o.detail;
  fs::remove_all(dir);
}

// A count of -1 reads every entry, so "none" gives an empty vector; a fixed count fails on fewer
// entries, on a word, or on "none", and leading spaces are skipped.
TEST(DashLists, ReadAndWriteAsTheWizardDoes) {
  std::vector<int> v;
  ASSERT_TRUE(rc::read_dash_list("1840-2312-2312", 3, v));
  EXPECT_EQ(v, (std::vector<int>{1840, 2312, 2312}));
  ASSERT_TRUE(rc::read_dash_list("  7-8-9", 2, v));  // entries beyond the count are not read
  EXPECT_EQ(v, (std::vector<int>{7, 8}));
  EXPECT_FALSE(rc::read_dash_list("7-8", 3, v));
  EXPECT_FALSE(rc::read_dash_list("7-x-9", 3, v));
  EXPECT_FALSE(rc::read_dash_list("none", 1, v));
  ASSERT_TRUE(rc::read_dash_list("none", -1, v));
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(rc::join_dash_list({}), "none");
  EXPECT_EQ(rc::join_dash_list({2, 5}), "2-5");

  // The remeshed-objects set: read into flags, written ascending.
  struct Case {
    const char* list;
    int add, remove;
    const char* expected;
  } cases[] = {
      {"none", 4, 0, "4"},  {"1-3", 2, 0, "1-2-3"}, {"12-3", 0, 0, "3-12"}, {"5", 0, 5, "none"},    {"3-13", 0, 0, "3"},
      {"x-2-0", 0, 0, "2"}, {"-4", 0, 0, "4"},      {"2--7", 0, 0, "2-7"},  {"4-4-1", 0, 0, "1-4"},
  };
  for (const Case& k : cases) {
    // The vector has 13 flags for objects 1 to 12 plus index 0; by the cases, 0, 13, words and
    // repeats set no extra flag, a leading or doubled dash is skipped, and join writes set indices
    // ascending or "none" when none is set.
    std::vector<bool> flags = rc::read_flag_list(k.list, 12);
    ASSERT_EQ(flags.size(), 13u);
    // An add or remove of 0 means the case changes nothing.
    if (k.add) flags[std::size_t(k.add)] = true;
    if (k.remove) flags[std::size_t(k.remove)] = false;
    EXPECT_EQ(rc::join_flag_list(flags), k.expected) << k.list;
  }
  // The list as written: padded to its 256-character field.
  rc::Control c = reset_values();
  // "12-3" comes back ascending as "3-12" and is written padded in its own list record.
  c.remeshed_objects = rc::join_flag_list(rc::read_flag_list("12-3", 12));
  std::string bytes;
  ASSERT_TRUE(rc::encode(c, bytes));
  EXPECT_NE(bytes.find("\r\n" + pad256("3-12") + "\r\n"), std::string::npos);

  // Entry k of the per-object cell counts; one that is not a whole number counts as missing.
  struct Entry {
    const char* list;
    int k;
    std::optional<int> expected;
  } entries[] = {
      {"1840-2312-999", 1, 1840},
      {"1840-2312-999", 3, 999},
      {"  7-8", 2, 8},
      {"7-8", 3, std::nullopt},
      {"none", 1, std::nullopt},
      {"7-x-9", 2, std::nullopt},
      {"7-x-9", 3, 9},
      {"7--9", 2, std::nullopt},
      {"7-8 9", 2, 8},
      {"7-8 9", 3, std::nullopt},
      {"7-8", 0, std::nullopt},
      {"", 1, std::nullopt},
  };
  // Entries count from 1, so entry 0 is missing; a word or an empty entry is missing without
  // hiding later ones ("7-x-9" entry 3 is 9), and in "7-8 9" entry 2 reads as 8 while entry 3 is
  // missing.
  for (const Entry& e : entries)
    EXPECT_EQ(rc::object_list_entry(e.list, e.k), e.expected) << e.list << " entry " << e.k;

  // A long list is read in one linear pass.
  std::string long_list;
  // Builds "1-2-...-20000"; with count -1 every one of the 20000 entries must be read.
  for (int k = 1; k <= 20000; ++k) {
    if (k > 1) long_list += '-';
    long_list += std::to_string(k);
  }
  ASSERT_TRUE(rc::read_dash_list(long_list, -1, v));
  EXPECT_EQ(v.size(), 20000u);
}

}  // namespace
