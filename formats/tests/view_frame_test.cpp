// View frame files: the exact bytes, the round trip, partial reads of damaged files, refused paths and a
// failed write that keeps the old file.
#include "formats/view_frame.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "sysio/atomic_file.hpp"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder, emptied before the test and removed after it, so the single-entry
// count at the end of the last test sees only that test's files.
class ViewFrameFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs, and the tests of one run, from
    // sharing a folder.
    dir_ = fs::temp_directory_path() / ("kalven_vfr_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Clearing the write faults here as well keeps a fault set by one test from reaching the
    // writes of the next.
    sysio::test_hooks::reset_write_faults();
    fs::remove_all(dir_);
  }
  fs::path file(const std::string& name) const { return dir_ / name; }
  // Binary mode, so the \r\n record ends are compared byte for byte.
  static std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the next read.
  static void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  fs::path dir_;
};

// The camera of a fit of the 10 x 4 x 2 box.
formats::ViewFrame fitted(const std::string& path) {
  formats::ViewFrame f;
  f.path = path;
  f.target = {5, 2, 1};
  f.view_centre = {0, 0, 1};
  f.min_distance = 5, f.max_distance = 500, f.zoom_step = 3, f.distance = 75, f.reference_distance = 75;
  f.model_extent = 10;
  // The file lists this array four values to a record, as elements k, k+4, k+8 and k+12: the first
  // orientation record of the golden text is 0.66, 0, -0.75, 0, from elements 0, 4, 8 and 12.
  f.orientation = {0.66f, -0.75f, 0, 0, 0, 0, 1, 0, -0.75f, -0.66f, 0.2f, 0, 0, 0, 0, 1};
  f.rotation_step = 1, f.pan_factor = 0.01f;
  return f;
}

TEST_F(ViewFrameFile, GoldenBytes) {
  const std::string path = "/data/frames/side view.vfr";
  // Nine records: the version (4.00, which fitted leaves unset), a blank and the path padded to
  // 256 characters, target then view centre, the six distances and extent, four orientation
  // records, then rotation step and pan factor; each float prints its exact float value, so 0.66f
  // becomes 0.660000026.
  const std::string expected =
      std::string("  4.00\r\n") + " " + path + std::string(256 - path.size(), ' ') + "\r\n" +
      "  0.500000000D+01  0.200000000D+01  0.100000000D+01  0.000000000D+00  0.000000000D+00  0.100000000D+01\r\n"
      "  0.500000000D+01  0.500000000D+03  0.300000000D+01  0.750000000D+02  0.750000000D+02  0.100000000D+02\r\n"
      "  0.660000026D+00  0.000000000D+00 -0.750000000D+00  0.000000000D+00\r\n"
      " -0.750000000D+00  0.000000000D+00 -0.660000026D+00  0.000000000D+00\r\n"
      "  0.000000000D+00  0.100000000D+01  0.200000003D+00  0.000000000D+00\r\n"
      "  0.000000000D+00  0.000000000D+00  0.000000000D+00  0.100000000D+01\r\n"
      "  0.100000000D+01  0.999999978D-02\r\n";
  EXPECT_EQ(formats::encode_view_frame(fitted(path)), expected);
  // Writing to disk must give the same bytes as encoding.
  ASSERT_TRUE(formats::write_view_frame(file("a.vfr"), fitted(path)));
  EXPECT_EQ(bytes(file("a.vfr")), expected);
}

// D16.9 carries every float exactly, so a frame read back is the frame written, path blanks included.
TEST_F(ViewFrameFile, SavedFrameReadsBackExactly) {
  formats::ViewFrame f = fitted(file("with blank.vfr").string());
  // A version other than the default shows that the version is taken from the file.
  f.version = 3.5f;
  // Values that need all nine significant digits to come back: a third, a large and a tiny
  // magnitude, a value near the float maximum, a rounded product and the smallest normal float.
  f.target = {1.0f / 3.0f, -123456.789f, 1e-7f};
  f.view_centre = {0.1f, -0.0f, 3.4e38f};
  f.distance = 0.30000001f * 37.0f;
  // Sixteen different values, from -3.3 at 0 to about 7.2 at 15, so any element read into the
  // wrong slot fails.
  for (std::size_t i = 0; i < 16; ++i) f.orientation[i] = static_cast<float>(i) * 0.7f - 3.3f;
  f.pan_factor = 1.17549435e-38f;
  ASSERT_TRUE(formats::write_view_frame(f.path, f));
  formats::ViewFrame back;
  ASSERT_TRUE(formats::read_view_frame(f.path, back));
  EXPECT_EQ(back.version, 3.5f);
  EXPECT_EQ(back.path, f.path);
  EXPECT_EQ(back.target, f.target);
  EXPECT_EQ(back.view_centre, f.view_centre);
  EXPECT_EQ(back.distance, f.distance);
  EXPECT_EQ(back.min_distance, f.min_distance);
  EXPECT_EQ(back.model_extent, f.model_extent);
  EXPECT_EQ(back.orientation, f.orientation);
  EXPECT_EQ(back.rotation_step, f.rotation_step);
  EXPECT_EQ(back.pan_factor, f.pan_factor);
}

// A damaged file: the values read before the fault are kept, those after it keep what the frame held.
TEST_F(ViewFrameFile, DamagedFilesKeepWhatWasReadBeforeTheFault) {
  const std::string good = formats::encode_view_frame(fitted("/x/y.vfr"));
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < good.size();) {
    const std::size_t end = good.find("\r\n", at);
    lines.push_back(good.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_EQ(lines.size(), 9u);
  auto join = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += lines[i] + "\r\n";
    return s;
  };
  // The flags say which fields should hold the file's value and which should keep the -1 set
  // before the read; line is the record the outcome must name.
  struct Case {
    std::string name, text;
    bool rotation_read, pan_read, target_read, orientation_read;
    std::int64_t line;
  };
  // A record 9 with only the rotation step stores that value and keeps the old pan factor; 0.1D+40
  // is beyond float range, so the pan factor is not stored; in record 3 the target's first value,
  // 5, is stored before the word stops the read.
  const std::vector<Case> cases{
      {"eight records", join(8), false, false, true, true, 9},
      {"record 9 cut short", join(8) + "  0.100000000D+01\r\n", true, false, true, true, 9},
      {"a word in record 3", join(2) + "  0.5D+01 nope 1 2 3 4\r\n" + lines[3] + "\r\n", false, false, false, false, 3},
      {"overflow in record 9", join(8) + "  0.100000000D+01  0.1D+40\r\n", true, false, true, true, 9},
      {"empty file", "", false, false, false, false, 1},
  };
  for (const Case& k : cases) {
    put(file("d.vfr"), k.text);
    formats::ViewFrame f;
    // -1 is a value fitted never uses, so each field shows whether the read reached it.
    f.rotation_step = -1, f.pan_factor = -1, f.target = {-1, -1, -1};
    f.orientation.fill(-1);
    const formats::Outcome o = formats::read_view_frame(file("d.vfr"), f);
    EXPECT_EQ(o.status, formats::Status::damaged) << k.name;
    EXPECT_EQ(o.line, k.line) << k.name;
    EXPECT_EQ(f.rotation_step, k.rotation_read ? 1.0f : -1.0f) << k.name;
    EXPECT_EQ(f.pan_factor, k.pan_read ? 0.01f : -1.0f) << k.name;
    // orientation[15] is the last value of the fourth orientation record, so it is set only when
    // the whole matrix was read.
    EXPECT_EQ(f.orientation[15], k.orientation_read ? 1.0f : -1.0f) << k.name;
    if (k.name == "a word in record 3") {
      EXPECT_EQ(f.target[0], 5.0f);  // the value before the bad token is stored
      EXPECT_EQ(f.target[1], -1.0f);
    } else {
      EXPECT_EQ(f.target[0], k.target_read ? 5.0f : -1.0f) << k.name;
    }
  }
  // A path that does not exist gives missing, not damaged.
  EXPECT_EQ(formats::read_view_frame(file("none.vfr"), *std::make_unique<formats::ViewFrame>()).status,
            formats::Status::missing);
}

// A path the 256-character field cannot hold, or a value that is not finite, is refused before anything
// is written; a write that fails keeps the old file.
TEST_F(ViewFrameFile, RefusedAndFailedWritesKeepTheOldFile) {
  const fs::path target = file("keep.vfr");
  put(target, "old");
  // One character more than the 256-character field holds.
  formats::ViewFrame long_path = fitted(std::string(257, 'a'));
  EXPECT_EQ(formats::write_view_frame(target, long_path).status, formats::Status::too_large);
  // Exactly 256 characters still passes the check.
  EXPECT_TRUE(formats::check_view_frame(fitted(std::string(256, 'a'))));
  formats::ViewFrame nan = fitted("/p.vfr");
  nan.distance = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(formats::write_view_frame(target, nan).status, formats::Status::damaged);
  // Neither refused write touched the file.
  EXPECT_EQ(bytes(target), "old");

  // One fault stops the write after 100 bytes, far short of the full file; the other fails the
  // commit.
  for (const sysio::test_hooks::WriteFaults& fault :
       {sysio::test_hooks::WriteFaults{.fail_after_bytes = 100}, sysio::test_hooks::WriteFaults{.fail_commit = true}}) {
    sysio::test_hooks::set_write_faults(fault);
    EXPECT_EQ(formats::write_view_frame(target, fitted("/p.vfr")).status, formats::Status::write_failed);
    sysio::test_hooks::reset_write_faults();
    EXPECT_EQ(bytes(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // no temporary left
  }
}

}  // namespace
