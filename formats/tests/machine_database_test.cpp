// The machine database reader: version gate, the two passes, cut-off and damaged files, angle units,
// labels, and the library path file.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "formats/library_paths.hpp"
#include "formats/machine_database.hpp"

namespace {

using format_fixtures::fixture_machine;
using format_fixtures::ProgramFolder;
using formats::MachineDatabaseContent;
using formats::MachineTable;

// A load as the program does it: the database libpath.lps names; 0 read, 1 a version this program does
// not read, 2 missing or damaged.
int load_machine_database(const std::string& program_directory, MachineTable& t) {
  const formats::Outcome o = formats::read_machine_database(formats::library_path(program_directory, 4), t);
  return o ? 0 : o.status == formats::Status::unsupported ? 1 : 2;
}

class MachineDatabase : public ::testing::Test {
 protected:
  // One folder and one table per test. The table carries over between loads within a test, so a
  // failed load can be checked against the one before.
  ProgramFolder folder{"kalven_machines"};
  MachineTable table;
  std::string path() const { return folder.file("Machine.dbs"); }
  int load(const MachineDatabaseContent& c) {
    format_fixtures::write_bytes(path(), formats::encode_machine_database(c));
    return load_machine_database(folder.dir(), table);
  }
};

TEST_F(MachineDatabase, TwoMachinesFillTheTable) {
  MachineDatabaseContent c;
  // The second argument shows in the label: 0 as [DC], 1 as [AC], and 2 as [CD]. Blanks around the
  // name are dropped from the label.
  c.machines = {fixture_machine("  Inverter  ", 0, 1, {{4.0, 20.0}, {8.0, 40.0}}),
                fixture_machine("Transformer", 1, 1, {{5.5, 33.3}, {7.0, 50.0}, {9.0, 75.0}})};
  ASSERT_EQ(load(c), 0);
  EXPECT_EQ(table.count, 2);
  // The most rows any machine has: Transformer's three.
  EXPECT_EQ(table.max_rows, 3);
  EXPECT_EQ(table.labels(1), "001 - [DC] - Inverter");
  EXPECT_EQ(table.labels(2), "002 - [AC] - Transformer");
  EXPECT_EQ(table.types(1), 0);
  EXPECT_EQ(table.row_counts(1), 2);
  // Indexing is (column, row, machine); row 2 of machine 1 is {8.0, 40.0}.
  EXPECT_EQ(table.table(1, 2, 1), 8.0f);
  EXPECT_EQ(table.table(2, 2, 2), 50.0f);
  EXPECT_EQ(table.table(2, 1, 2), 33.3f);  // the double rounded to single precision
  // Rows beyond a machine's own count hold (8, 80).
  EXPECT_EQ(table.table(1, 3, 1), 8.0f);
  EXPECT_EQ(table.table(2, 3, 1), 80.0f);
  EXPECT_EQ(table.fourth_closing_values(2), 1234.5f);
  EXPECT_EQ(table.fifth_closing_values(2), 98765.0f);
}

TEST_F(MachineDatabase, VersionsOutsideTheKnownSetAreRefused) {
  MachineDatabaseContent c;
  c.machines = {fixture_machine("M", 1, 1, {{1, 2}})};
  // These versions load; the next list is refused. Each value is checked on its own.
  for (double v : {9.71, 9.87, 9.9, 12.0, 9.87005}) {
    c.version = v;
    // A sentinel count: an accepted load overwrites it, and a refused one must leave -5.
    table.count = -5;
    EXPECT_EQ(load(c), 0) << v;
    EXPECT_EQ(table.count, 1) << v;
  }
  for (double v : {9.8999, 9.7102, 8.8, 9.68, 9.0}) {
    c.version = v;
    table.count = -5;
    EXPECT_EQ(load(c), 1) << v;
    EXPECT_EQ(table.count, -5) << v;  // nothing read
  }
}

TEST_F(MachineDatabase, AVersionWrittenAsTextIsRead) {
  format_fixtures::write_bytes(path(), "9.9\r\n");
  EXPECT_EQ(load_machine_database(folder.dir(), table), 2);  // the records are not binary
  // A version below the accepted set, written as text, is still recognised and gives 1 rather than
  // 2.
  format_fixtures::write_bytes(path(), "8.0\r\n");
  EXPECT_EQ(load_machine_database(folder.dir(), table), 1);
}

TEST_F(MachineDatabase, OnlyTheVersionRecordLoadsNoMachines) {
  ASSERT_EQ(load(MachineDatabaseContent{}), 0);
  EXPECT_EQ(table.count, 0);
  // Even with no machines, the table reports at least one row.
  EXPECT_EQ(table.max_rows, 1);
}

TEST_F(MachineDatabase, ALastMachineCutOffIsNotCounted) {
  MachineDatabaseContent c;
  c.machines = {fixture_machine("A", 1, 1, {{1, 2}}), fixture_machine("B", 0, 1, {{3, 4}, {5, 6}}),
                fixture_machine("C", 1, 1, {{7, 8}, {9, 10}, {11, 12}})};
  const std::string full = formats::encode_machine_database(c);
  // Machine C: name 136, groups 48 and 32, header 24, rows 3 x 24, closing 56 bytes.
  for (std::size_t keep : {std::size_t(0), std::size_t(136 + 48 + 32 + 24 + 24)}) {
    SCOPED_TRACE(keep);
    // C takes 136 + 48 + 32 + 24 + 72 + 56 = 368 bytes from the end.
    const std::size_t c_start = full.size() - (136 + 48 + 32 + 24 + 72 + 56);
    format_fixtures::write_bytes(path(), full.substr(0, c_start + keep));
    ASSERT_EQ(load_machine_database(folder.dir(), table), 0);
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.labels(2), "002 - [DC] - B");
  }
}

TEST_F(MachineDatabase, DamagedFilesAreStatusTwoAndKeepTheTable) {
  MachineDatabaseContent c;
  c.machines = {fixture_machine("Good", 1, 1, {{1, 2}})};
  ASSERT_EQ(load(c), 0);
  const std::string full = formats::encode_machine_database(c);
  // A record cut in its middle, and a header record too short for its four integers.
  std::string short_header = full;
  // 16 + 136 + 48 + 32 = 232, the offset of the first machine's header record.
  const std::size_t header_at = 16 + 136 + 48 + 32;  // after version, name and value groups
  const std::string twelve("\x0c\0\0\0", 4);
  // The header's 24 bytes become 20: a length marker of 12, 12 data bytes, and a closing 12, short
  // of four 4-byte integers.
  short_header.replace(header_at, 24, twelve + full.substr(header_at + 4, 12) + twelve);
  const std::string negative_rows = [&] {
    std::string s = full;
    // Sets the header's first integer, the row count that with_rows also patches, to all ones,
    // which is -1 as a signed 32-bit value.
    s.replace(header_at + 4, 4, std::string("\xff\xff\xff\xff", 4));
    return s;
  }();
  for (const std::string& bytes : {full.substr(0, full.size() - 20), short_header, negative_rows}) {
    format_fixtures::write_bytes(path(), bytes);
    EXPECT_EQ(load_machine_database(folder.dir(), table), 2);
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.labels(1), "001 - [AC] - Good");
  }
  // A missing file and an empty file both give 2.
  std::filesystem::remove(path());
  EXPECT_EQ(load_machine_database(folder.dir(), table), 2);
  format_fixtures::write_bytes(path(), "");
  EXPECT_EQ(load_machine_database(folder.dir(), table), 2);
}

// Machine C's records: name 136, value groups 48 and 32, header 24, rows 24 each, closing values 56.
constexpr std::size_t name_and_groups = 136 + 48 + 32;

TEST_F(MachineDatabase, ALastMachineCutOffAfterItsHeaderStillRaisesMaxRows) {
  MachineDatabaseContent c;
  c.machines = {fixture_machine("A", 1, 1, {{1, 2}}), fixture_machine("B", 0, 1, {{3, 4}, {5, 6}}),
                fixture_machine("C", 1, 1, {{7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}, {19, 20}})};
  const std::string full = formats::encode_machine_database(c);
  // C takes 216 + 24 + 7 * 24 + 56 = 464 bytes from the end.
  const std::size_t c_start = full.size() - (name_and_groups + 24 + 7 * 24 + 56);
  for (std::size_t rows_kept : {0, 3}) {
    SCOPED_TRACE(rows_kept);
    format_fixtures::write_bytes(path(), full.substr(0, c_start + name_and_groups + 24 + rows_kept * 24));
    ASSERT_EQ(load_machine_database(folder.dir(), table), 0);
    EXPECT_EQ(table.count, 2);
    // C is not counted, but its header was read, so its seven rows still set max_rows.
    EXPECT_EQ(table.max_rows, 7);
    EXPECT_EQ(table.table(1, 7, 2), 8.0f);  // rows beyond B's own read (8, 80)
    EXPECT_EQ(table.table(2, 2, 2), 6.0f);
  }
}

// Each file below is damaged: status 2, and the table of the last good load stays.
TEST_F(MachineDatabase, DamagedFileTable) {
  MachineDatabaseContent good;
  good.machines = {fixture_machine("Good", 1, 1, {{1, 2}})};
  ASSERT_EQ(load(good), 0);

  MachineDatabaseContent two;
  two.machines = {fixture_machine("A", 1, 1, {{1, 2}}), fixture_machine("B", 1, 1, {{3, 4}, {5, 6}, {7, 8}})};
  const std::string full = formats::encode_machine_database(two);
  // 16 + 216 + 24 + 24 + 56 + 216 = 552 covers the version, all of A (one row), and B's name and
  // groups, giving the offset of B's header.
  const std::size_t b_header = 16 + name_and_groups + 24 + 24 + 56 + name_and_groups;
  const auto with_rows = [&](std::uint32_t n) {
    std::string s = full;
    // Writes n little-endian into the four bytes after the header's length marker.
    for (int k = 0; k < 4; ++k) s[b_header + 4 + k] = static_cast<char>(n >> (8 * k));
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      // The last row record of B ends 10 bytes early, inside its two reals.
      {"a row record cut inside its data", full.substr(0, b_header + 24 + 2 * 24 + 14)},
      {"a row count larger than the whole file", with_rows(1000)},
      {"a row count of 2^30", with_rows(1u << 30)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    format_fixtures::write_bytes(path(), k.bytes);
    EXPECT_EQ(load_machine_database(folder.dir(), table), 2);
    EXPECT_EQ(table.count, 1);
    // A refused load does not raise max_rows, even for a count of 2^30.
    EXPECT_EQ(table.max_rows, 1);
    EXPECT_EQ(table.labels(1), "001 - [AC] - Good");
  }
}

TEST_F(MachineDatabase, TheTableHoldsOnlyTheRowsTheFileHolds) {
  // One machine of 20000 rows and 2000 without rows: about 1 MB of file. Sized as the largest row
  // count times the machines the table would take 320 MB.
  MachineDatabaseContent c;
  c.machines.push_back(fixture_machine("Big", 1, 1, std::vector<std::pair<double, double>>(20000, {1.5, 42.0})));
  for (int i = 0; i < 2000; ++i) c.machines.push_back(fixture_machine("Empty", 1, 1, {}));
  ASSERT_EQ(load(c), 0);
  EXPECT_EQ(table.count, 2001);
  EXPECT_EQ(table.max_rows, 20000);
  // Storage follows the rows actually in the file, 20000, not 20000 times the 2001 machines.
  EXPECT_EQ(table.table.stored_rows(), 20000);
  EXPECT_EQ(table.table(2, 20000, 1), 42.0f);
  // Machine 2001 has no rows, yet its row 20000 reads the padding 8.
  EXPECT_EQ(table.table(1, 20000, 2001), 8.0f);
  EXPECT_EQ(table.table(2, 1, 2), 80.0f);
  // rows(1) is machine 1's flat row store of value pairs; index 2 * 19999 + 1 is the second value
  // of row 20000.
  EXPECT_EQ(table.table.rows(1)[2 * 19999 + 1], 42.0f);
}

TEST_F(MachineDatabase, AnglesInDegreesBecomePercent) {
  MachineDatabaseContent c;
  c.machines = {fixture_machine("Degrees", 1, 2, {{1, 90}, {2, 200}, {3, -10}}),
                fixture_machine("Percent", 1, 1, {{1, 150}}), fixture_machine("Empty", 2, 2, {})};
  ASSERT_EQ(load(c), 0);
  // Results fit degrees over 180 as a percentage held to 0-100: 90 gives 50, 200 gives 100, and
  // -10 gives 0.
  EXPECT_EQ(table.table(2, 1, 1), 50.0f);
  EXPECT_EQ(table.table(2, 2, 1), 100.0f);
  EXPECT_EQ(table.table(2, 3, 1), 0.0f);
  // The machine created with 1 in that place keeps 150 unchanged, above 100.
  EXPECT_EQ(table.table(2, 1, 2), 150.0f);
  EXPECT_EQ(table.row_counts(3), 0);
  EXPECT_EQ(table.table(1, 1, 3), 8.0f);
  EXPECT_EQ(table.table(2, 3, 3), 80.0f);
  EXPECT_EQ(table.labels(3), "003 - [CD] - Empty");
}

TEST_F(MachineDatabase, LabelsCarryAtLeastThreeDigits) {
  // The number is zero-padded to three digits, blanks around the name are dropped, and the whole
  // label is cut to 128 characters.
  EXPECT_EQ(formats::machine_label(9, 2, "X"), "009 - [CD] - X");
  EXPECT_EQ(formats::machine_label(42, 0, " Y "), "042 - [DC] - Y");
  EXPECT_EQ(formats::machine_label(100, 5, "Z"), "100 - [AC] - Z");
  EXPECT_EQ(formats::machine_label(7, 1, std::string(200, 'n')).size(), 128u);
  MachineDatabaseContent c;
  for (int i = 1; i <= 100; ++i) {
    const std::string number = std::to_string(i);
    c.machines.push_back(fixture_machine("M" + number, 1, 1, {{1, 2}}));
  }
  ASSERT_EQ(load(c), 0);
  // The hundredth machine needs no padding and still reads as three digits.
  EXPECT_EQ(table.labels(100), "100 - [AC] - M100");
}

TEST_F(MachineDatabase, LibraryPathLineFourNamesTheDatabase) {
  MachineDatabaseContent one, two;
  one.machines = {fixture_machine("Default", 1, 1, {{1, 2}})};
  two.machines = {fixture_machine("Other", 1, 1, {{1, 2}}), fixture_machine("Other 2", 1, 1, {{1, 2}})};
  format_fixtures::write_bytes(path(), formats::encode_machine_database(one));
  format_fixtures::write_bytes(folder.file("elsewhere.dbs"), formats::encode_machine_database(two));
  format_fixtures::write_bytes(folder.file("libpath.lps"), "a\r\nb\r\nc\r\n");
  ASSERT_EQ(load_machine_database(folder.dir(), table), 0);
  EXPECT_EQ(table.count, 1);
  // Line 4 taken whole, blanks in the path included.
  format_fixtures::write_bytes(folder.file("libpath.lps"), "a\r\n\r\nc d\r\n" + folder.file("elsewhere.dbs") + "\r\n");
  ASSERT_EQ(load_machine_database(folder.dir(), table), 0);
  EXPECT_EQ(table.count, 2);
}

TEST(MissingMachineTable, HoldsOneFallbackEntry) {
  MachineTable t;
  // The fallback table holds one AC-typed entry with the default (8, 80) row and its own closing
  // values.
  formats::set_missing_machine_table(t);
  EXPECT_EQ(t.count, 1);
  EXPECT_EQ(t.labels(1), "Missing machine database");
  EXPECT_EQ(t.types(1), 1);
  EXPECT_EQ(t.table(1, 1, 1), 8.0f);
  EXPECT_EQ(t.table(2, 1, 1), 80.0f);
  EXPECT_EQ(t.fourth_closing_values(1), 1100.0f);
  EXPECT_EQ(t.fifth_closing_values(1), 137500.0f);
}

}  // namespace
