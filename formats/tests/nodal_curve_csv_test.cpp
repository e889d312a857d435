// The nodal result curve CSV: the bytes against fixtures (with and without absolute values, a title of
// exactly 28 characters, numbers too wide for their fields), the file written in place, and the file
// read back by Python's csv module and numpy.genfromtxt.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "formats/nodal_curve_csv.hpp"
#include "sysio/process.hpp"

namespace {

namespace fs = std::filesystem;
namespace csv = formats::nodal_curve_csv;

// Reads a fixture whole and in binary mode, so CR LF line ends take part in the comparison as
// bytes. If the file cannot be opened, the result is an empty string, and the comparison then
// fails instead of the test stopping.
std::string fixture(const char* name) {
  std::ifstream in(fs::path(KALVEN_FORMATS_TEST_DATA) / name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// These are four points per column, and the content spans take a prefix of them. Steps 13.75 and
// -2.5 are not whole, and the values ±1234567890 are wider than their fields.
const std::vector<float> steps{0.0f, 12.0f, 13.75f, -2.5f};
const std::vector<float> times{0.0f, 35.5f, 40.0f, -1.0f};
const std::vector<float> values{20.0f, -0.25f, 1234567890.0f, -1234567890.0f};

// The spans view the file-scope vectors, so those vectors must outlive the Content. The points
// argument must be at most 4.
csv::Content content(bool absolute, std::size_t points) {
  csv::Content c;
  c.chosen_step = 12;
  c.object = 2;
  c.node_index = 37;
  c.x = 1.5f;
  c.y = -2.25f;
  c.z = 0.125f;
  c.r = 2.5f;
  c.s = 300.5f;
  // The plain title has exactly 28 characters, the length at which a longer title is cut.
  c.y_title = absolute ? "Temperature [C]" : "Volumetric strain rate [1/s]";
  c.absolute = absolute;
  c.steps = std::span<const float>(steps.data(), points);
  c.times = std::span<const float>(times.data(), points);
  c.values = std::span<const float>(values.data(), points);
  return c;
}

TEST(NodalCurveCsv, BytesMatchTheFixtures) {
  // The absolute fixture has all four points; the plain fixture uses only the first two.
  EXPECT_EQ(csv::encode(content(true, 4)), fixture("nodal_curve_absolute.csv"));
  EXPECT_EQ(csv::encode(content(false, 2)), fixture("nodal_curve_plain.csv"));
  // A longer title is cut at 28 characters.
  csv::Content c = content(false, 0);
  c.y_title = "Volumetric strain rate [1/s] and more";
  EXPECT_NE(csv::encode(c).find("Step,Time [ms],Volumetric strain rate [1/s]\r\n"), std::string::npos);
}

TEST(NodalCurveCsv, WrittenInPlaceOverAnOldFile) {
  format_fixtures::ProgramFolder folder("nodal_curve_csv");
  const fs::path file = folder.path / "curve.csv";
  // The old file is filled with 5000 bytes, so any of them left behind by the write would show up
  // in the byte comparison below.
  std::ofstream(file) << std::string(5000, 'x');
  ASSERT_TRUE(csv::write(file, content(true, 4)));
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), fixture("nodal_curve_absolute.csv"));
  // A folder in place of the file: the failure is reported.
  fs::create_directories(folder.path / "dir.csv");
  // A directory at the target path makes the write fail, and the failure is reported as
  // write_failed.
  EXPECT_EQ(csv::write(folder.path / "dir.csv", content(true, 4)).status, formats::Status::write_failed);
}

TEST(NodalCurveCsv, PythonReadsTheColumns) {
  const fs::path python = "/usr/bin/python3";
  if (!fs::exists(python)) GTEST_SKIP() << "no Debian python3";
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute);
    format_fixtures::ProgramFolder folder("nodal_curve_csv_py");
    const fs::path file = folder.path / "curve.csv", dump = folder.path / "dump.txt";
    const csv::Content c = content(absolute, 4);
    ASSERT_TRUE(csv::write(file, c));
    const fs::path script = fs::path(KALVEN_FORMATS_TEST_DATA) / "nodal_curve_csv_read.py";
    const sysio::ProcessResult r =
        sysio::run_and_wait({python, {script.string(), file.string(), dump.string()}, {}, {}});
    ASSERT_EQ(r.kind, sysio::ProcessResult::Kind::Exited);
    // The script exits with 77 when numpy is missing; the test is then skipped rather than failed.
    if (r.code == 77) GTEST_SKIP() << "python3-numpy is not installed";
    ASSERT_EQ(r.code, 0);
    std::ifstream in(dump);
    // The dump holds four header numbers, then the field count of each row, then the values of
    // each row in order.
    int first = 0, third = 0, rows = 0, columns = 0;
    in >> first >> third >> rows >> columns;
    EXPECT_EQ(first, 8);
    EXPECT_EQ(third, 10);
    ASSERT_EQ(rows, 4);
    const int fields = absolute ? 4 : 3;
    EXPECT_EQ(columns, fields);
    for (int k = 0; k < rows; ++k) {
      int n = 0;
      in >> n;
      EXPECT_EQ(n, fields);
    }
    for (int k = 0; k < rows; ++k) {
      double step = 0, time = 0, value = 0, magnitude = 0;
      in >> step >> time >> value;
      // The step is compared with the float truncated to an integer, so 13.75 must read back as 13
      // and -2.5 as -2.
      EXPECT_EQ(step, static_cast<double>(static_cast<int>(steps[std::size_t(k)])));
      // Narrowing the parsed double back to float must give the original exactly, so the written
      // digits must round-trip the float.
      EXPECT_EQ(static_cast<float>(time), times[std::size_t(k)]);
      EXPECT_EQ(static_cast<float>(value), values[std::size_t(k)]);
      if (absolute) {
        in >> magnitude;
        // The fourth column is the magnitude: -1234567890 must read back as fabs of the same
        // float.
        EXPECT_EQ(static_cast<float>(magnitude), std::fabs(values[std::size_t(k)]));
      }
    }
  }
}

}  // namespace
