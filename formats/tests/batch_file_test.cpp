// Batch files: the exact bytes of the writer, files from elsewhere, damage, and a failed write that
// keeps the old file.
#include "formats/batch_file.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sysio/atomic_file.hpp"

namespace fs = std::filesystem;
namespace bf = formats::batch_file;

namespace {

// The fixture folder comes to the build as the KALVEN_FORMATS_TEST_DATA macro.
const fs::path data_dir = KALVEN_FORMATS_TEST_DATA;

// Binary mode keeps CR LF line ends exact; a missing file gives an empty string.
std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BatchFile, EncodesTheFixturesByteForByte) {
  bf::Content empty;
  std::string out;
  // ASSERT_TRUE accepts the outcome because it tests true on success.
  ASSERT_TRUE(bf::encode(empty, out));
  EXPECT_EQ(out, bytes(data_dir / "batch_empty.fil"));

  bf::Content three;
  three.active = 2;
  three.entries = {"case1.i3d", "Sub/my case.i3d", "Sub/deeper/case 3.I3D"};
  ASSERT_TRUE(bf::encode(three, out));
  EXPECT_EQ(out, bytes(data_dir / "batch_three.fil"));

  // Read back whole: blanks inside an entry survive, the padding does not.
  bf::Content back;
  ASSERT_TRUE(bf::read(data_dir / "batch_three.fil", back));
  EXPECT_EQ(back.entries, three.entries);
  EXPECT_EQ(back.active, 2);
  EXPECT_EQ(back.mode, 0);
}

TEST(BatchFile, ReadsAFileFromElsewhere) {
  bf::Content c;
  ASSERT_TRUE(bf::read(data_dir / "batch_windows.fil", c));
  EXPECT_FLOAT_EQ(c.revision, 3.5f);  // read, never checked
  EXPECT_EQ(c.active, 1);
  EXPECT_EQ(c.mode, 1);
  EXPECT_EQ(c.entries, (std::vector<std::string>{"case1.i3d", "Tests/case2.i3d"}));
  // Written back in this program's form.
  std::string out;
  ASSERT_TRUE(bf::encode(c, out));
  // The revision is rewritten as 4.00, with active 1, two entries and mode 1. Each entry is padded
  // to 256 bytes plus CR LF, so 28 header bytes and two 258-byte entries.
  EXPECT_EQ(out.substr(0, 28), "  4.00\r\n     1     2     1\r\n");
  EXPECT_EQ(out.size(), 28u + 2 * 258);
}

TEST(BatchFile, DamagedFilesLeaveTheContentAlone) {
  // A well-formed entry: 256 bytes of name and padding, then CR LF.
  const std::string entry = "case.i3d" + std::string(248, ' ') + "\r\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"revision not a number", "four\r\n     0     0     0\r\n"},
      {"values missing", "  4.00\r\n     1     1\r\n"},
      {"a value not a number", "  4.00\r\n     1     x     0\r\n" + entry},
      {"more entries announced than present", "  4.00\r\n     1     2     0\r\n" + entry},
      {"a negative count", "  4.00\r\n     0    -1     0\r\n"},
      {"an entry over 256 characters", "  4.00\r\n     1     1     0\r\n" + std::string(257, 'a') + "\r\n"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    bf::Content c;
    // A sentinel entry that shows a failed parse leaves the content untouched.
    c.entries = {"kept"};
    const formats::Outcome o = bf::parse(k.text, c);
    EXPECT_EQ(o.status, formats::Status::damaged);
    EXPECT_EQ(c.entries, std::vector<std::string>{"kept"});
  }
  // Blanks beyond column 256 are padding, not a longer name.
  bf::Content c;
  // The numbers need not sit in their columns, and trailing blanks past 256 are dropped.
  ASSERT_TRUE(bf::parse("  4.00\r\n 1 1 0\r\ncase.i3d" + std::string(300, ' ') + "\r\n", c));
  EXPECT_EQ(c.entries, std::vector<std::string>{"case.i3d"});
  EXPECT_EQ(bf::read(data_dir / "no_such.fil", c).status, formats::Status::missing);
}

TEST(BatchFile, RefusesWhatDoesNotFitAndKeepsTheOldFileOnAFailedWrite) {
  bf::Content c;
  c.entries = {std::string(257, 'a')};
  // out starts non-empty to show that a refused encode empties it.
  std::string out = "x";
  EXPECT_EQ(bf::encode(c, out).status, formats::Status::too_large);
  EXPECT_TRUE(out.empty());
  c.entries = {std::string(256, 'a')};  // 256 bytes fit exactly
  EXPECT_TRUE(bf::encode(c, out));
  // An active index too wide for its field is refused like an overlong entry.
  c.active = 100000;
  EXPECT_EQ(bf::encode(c, out).status, formats::Status::too_large);

  // A folder named after the process id keeps concurrent test runs apart.
  const fs::path dir = fs::temp_directory_path() / ("kalven_fil_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path file = dir / "runs.fil";
  bf::Content three;
  three.active = 1;
  three.entries = {"a.i3d"};
  ASSERT_TRUE(bf::write(file, three));
  const std::string before = bytes(file);
  // The write fails after 10 bytes, and the old file's bytes must stay as they were.
  sysio::test_hooks::set_write_faults({.fail_after_bytes = 10});
  EXPECT_EQ(bf::write(file, bf::Content{}).status, formats::Status::write_failed);
  // Reset at once so the fault does not reach later writes or tests.
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(bytes(file), before);
  fs::remove_all(dir);
}

}  // namespace
