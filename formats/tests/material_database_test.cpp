// The material database reader: binary and text forms, truncated and damaged files, capacities, the
// library path file, and the table kept as it was after a failure.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "formats/library_paths.hpp"
#include "formats/material_database.hpp"

namespace {

using format_fixtures::fixture_materials;
using format_fixtures::ProgramFolder;
using formats::MaterialDatabaseForm;
using formats::MaterialTable;

// A load as the program does it: the database libpath.lps names; 0 read, -1 failed.
int load(const ProgramFolder& f, MaterialTable& t) {
  return formats::read_material_database(formats::library_path(f.dir(), 3), t) ? 0 : -1;
}

// Every value of fixture material i stands in entry e of the table.
void expect_material(const MaterialTable& t, int e, int i) {
  SCOPED_TRACE("material " + std::to_string(i));
  EXPECT_EQ(t.material_numbers(e), 100 + i);
  EXPECT_EQ(t.material_names(e), "Material " + std::to_string(i));
  EXPECT_EQ(t.property_record_1(1, e), i + 0.5);
  EXPECT_EQ(t.property_record_1(4, e), i + 0.0625);
  for (int k = 1; k <= 10; ++k) {
    // Curve 2 is empty, and the others hold 1 + k % 3 points: curve 1 has 2, curve 3 has 1, and
    // curve 4 has 2.
    const int n = k == 2 ? 0 : 1 + k % 3;
    ASSERT_EQ(t.curve_point_counts(k, e), n) << "curve " << k;
    for (int p = 1; p <= n; ++p) {
      // x is k * 10 + p and y is i * 1000 + k * 10 + p + 0.5; for material 2, curve 3, point 1
      // this gives 31 and 2031.5.
      EXPECT_EQ(t.curves(1, p, k, e), k * 10.0 + p);
      EXPECT_EQ(t.curves(2, p, k, e), i * 1000.0 + k * 10 + p + 0.5);
    }
  }
  // Curve 11 always holds two rows in the fixture.
  ASSERT_EQ(t.curve_point_counts(11, e), 2);
  EXPECT_EQ(t.curve_11(1, 2, e), i + 0.2);
  EXPECT_EQ(t.curve_11(5, 2, e), 9.0);
  EXPECT_EQ(t.property_record_2(3, e), i * 4.0);
  EXPECT_EQ(t.property_record_2_int(e), 7 * i);
  EXPECT_EQ(t.property_record_3(4, e), i);
  EXPECT_EQ(t.property_record_4(3, e), i);
  EXPECT_EQ(t.property_record_5(6, e), i);
  EXPECT_EQ(t.property_record_6(1, e), i);
  EXPECT_EQ(t.property_record_7(3, e), i);
  EXPECT_EQ(t.property_record_8(7, e), i);
}

class MaterialDatabase : public ::testing::TestWithParam<MaterialDatabaseForm> {
 protected:
  ProgramFolder folder{"kalven_materials"};
  MaterialTable table;
  std::string path() const { return folder.file("Material.dbs"); }
  void write(const formats::MaterialDatabaseContent& c) {
    // An ASSERT inside a void helper ends only the helper, not the test body.
    ASSERT_TRUE(formats::write_material_database(path(), c, GetParam()));
  }
};

TEST_P(MaterialDatabase, TwoGroupsLoadInGroupOrder) {
  // Groups of 3 and 2 materials; materials[4] is the fifth, so expect_material stops at 4.
  auto c = fixture_materials({3, 2});
  c.groups[1].name = "   Indented group";
  c.materials[4].name = "  Indented material";
  write(c);
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.group_count, 2);
  EXPECT_EQ(table.material_count, 5);
  // Last-material indexes are running totals: 3, then 3 + 2.
  EXPECT_EQ(table.group_last_material(1), 3);
  EXPECT_EQ(table.group_last_material(2), 5);
  EXPECT_EQ(table.group_names(1), "Group 1");
  EXPECT_EQ(table.group_names(2), "Indented group");  // held left-aligned
  EXPECT_EQ(table.material_names(5), "Indented material");
  for (int i = 1; i <= 4; ++i) expect_material(table, i, i);
  // Lookup is by material number (100 + i) and returns the entry; an unknown number gives 0.
  EXPECT_EQ(formats::find_material(table, 103), 3);
  EXPECT_EQ(formats::find_material(table, 99), 0);
}

TEST_P(MaterialDatabase, EmptyFileLoadsNothingSuccessfully) {
  // Counts preset to nonzero values, so the test shows that the empty file resets them.
  table.group_count = 4;
  table.material_count = 9;
  format_fixtures::write_bytes(path(), "");
  EXPECT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.group_count, 0);
  EXPECT_EQ(table.material_count, 0);
}

TEST_P(MaterialDatabase, MissingFileFailsAndKeepsTheTable) {
  write(fixture_materials({2}));
  ASSERT_EQ(load(folder, table), 0);
  std::filesystem::remove(path());
  // The file is gone, so the load fails and material 2 is still held.
  EXPECT_EQ(load(folder, table), -1);
  EXPECT_EQ(table.material_count, 2);
  expect_material(table, 2, 2);
  write(fixture_materials({1}));
  EXPECT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 1);
}

TEST_P(MaterialDatabase, CountsBeyondTheCapacitiesAreRefused) {
  write(fixture_materials({1, 1}));
  ASSERT_EQ(load(folder, table), 0);
  struct Case {
    const char* what;
    void (*change)(formats::MaterialDatabaseContent&);
  };
  const Case cases[] = {
      {"51 groups",
       [](formats::MaterialDatabaseContent& c) {
         // Pads to 51 groups with empty ones.
         c.groups.resize(51, {0, "Empty"});
       }},
      {"51 points",
       [](formats::MaterialDatabaseContent& c) {
         c.materials[0].curves[4].resize(51, {1.0, 2.0});
       }},
      {"51 rows of curve 11", [](formats::MaterialDatabaseContent& c) { c.materials[1].curve_11.resize(51); }},
      {"a negative group count", [](formats::MaterialDatabaseContent& c) { c.groups[0].count = -1; }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto c = fixture_materials({1, 1});
    // A marker number: if a refused load stored anything, entry 1 would read 555 instead of 101.
    c.materials[0].number = 555;
    k.change(c);
    write(c);
    EXPECT_EQ(load(folder, table), -1);
    EXPECT_EQ(table.material_count, 2);
    EXPECT_EQ(table.material_numbers(1), 101);  // the table of the last good load
  }
}

TEST_P(MaterialDatabase, GroupsAnnouncingNoMaterialsAreAnEmptyDatabase) {
  formats::MaterialDatabaseContent c;
  // Two groups that each announce zero materials.
  c.groups = {{0, "Empty"}, {0, "Also empty"}};
  write(c);
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.group_count, 2);
  EXPECT_EQ(table.material_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, MaterialDatabase,
                         ::testing::Values(MaterialDatabaseForm::binary, MaterialDatabaseForm::text),
                         [](const auto& info) {
                           // Names the two instances binary and text.
                           return info.param == MaterialDatabaseForm::binary ? "binary" : "text";
                         });

class MaterialFile : public ::testing::Test {
 protected:
  ProgramFolder folder{"kalven_materials"};
  MaterialTable table;
  std::string path() const { return folder.file("Material.dbs"); }
};

// Offsets of the record starts of a binary file.
std::vector<std::size_t> record_starts(const std::string& bytes) {
  // Each record is a 4-byte little-endian length n, n data bytes, and a 4-byte closing marker, so
  // the next one starts 8 + n further on.
  std::vector<std::size_t> v;
  std::size_t at = 0;
  // Stops when fewer than four bytes remain, so a trailing fragment yields no start.
  while (at + 4 <= bytes.size()) {
    v.push_back(at);
    std::uint32_t n = 0;
    // Builds n from byte 3 down to byte 0, a little-endian read.
    for (int k = 3; k >= 0; --k) n = n * 256 + static_cast<unsigned char>(bytes[at + k]);
    at += 8 + n;
  }
  return v;
}

TEST_F(MaterialFile, BinaryFileEndingInsideTheSixthMaterialKeepsFive) {
  const std::string full = formats::encode_material_database_binary(fixture_materials({4, 4}));
  // Records: version, header, 2 groups, then 42 per material of fixture (curve 11 has two rows).
  const auto starts = record_starts(full);
  // 32 records for each material in this fixture.
  const std::size_t per_material = 1 + 1 + 20 + 1 + 2 + 7;
  // 4 leading records (version, header, two groups) plus 8 materials times 32 gives 260.
  ASSERT_EQ(starts.size(), 4 + 8 * per_material);
  // starts[4 + 160 + 10] = starts[174], the start of material 6's eleventh record. The cut falls
  // between records, so the five complete materials stand.
  const std::size_t cut = starts[4 + 5 * per_material + 10];  // inside material 6, at a record start
  format_fixtures::write_bytes(path(), full.substr(0, cut));
  EXPECT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 5);
  EXPECT_EQ(table.group_last_material(1), 4);
  EXPECT_EQ(table.group_last_material(2), 5);  // the last group ends at the count, whatever it said
  expect_material(table, 5, 5);
}

TEST_F(MaterialFile, ARecordCutInTheMiddleIsAReadErrorAndTheTableStays) {
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(fixture_materials({2})));
  ASSERT_EQ(load(folder, table), 0);
  const std::string full = formats::encode_material_database_binary(fixture_materials({3, 3}));
  const auto starts = record_starts(full);
  // starts[40] is the fifth record of material 2; 9 bytes in is past its length field and inside
  // its data, which gives a read error rather than an early end.
  format_fixtures::write_bytes(path(), full.substr(0, starts[40] + 9));
  EXPECT_EQ(load(folder, table), -1);
  EXPECT_EQ(table.group_count, 1);
  EXPECT_EQ(table.material_count, 2);
  expect_material(table, 2, 2);
}

TEST_F(MaterialFile, BinaryHeaderAboveCapacityIsRefused) {
  auto c = fixture_materials({1});
  // The binary header's material count is checked against the 400-material capacity.
  c.header_material_count = 401;
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(c));
  EXPECT_EQ(load(folder, table), -1);
}

TEST_F(MaterialFile, TextFormIgnoresTheHeaderCountAndStopsAt400) {
  auto c = fixture_materials({2});
  // A header count of 0 does not stop the text reader from taking both materials.
  c.header_material_count = 0;
  format_fixtures::write_bytes(path(), formats::encode_material_database_text(c));
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 2);

  formats::MaterialDatabaseContent big;
  // 401 materials under a group of 400: the reader keeps the first 400.
  big.groups = {{400, "All"}};
  for (int i = 1; i <= 401; ++i) big.materials.push_back(format_fixtures::fixture_material(i));
  format_fixtures::write_bytes(path(), formats::encode_material_database_text(big));
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 400);
  EXPECT_EQ(table.group_last_material(1), 400);
  expect_material(table, 400, 400);
}

TEST_F(MaterialFile, TextLayoutReadsFixedColumnsAndFreeFormatValues) {
  // Written by hand: name columns 11-138, values spread and continued over lines, a zero-point curve
  // as one ignored line.
  std::string text = "9.9\r\n1, 5, 0\r\n     1    Steels\r\n   313xxxxDC04 mild steel\r\n1 2\r\n3 4 trailing\r\n";
  // Curve 1 has two points, with its last value, 45.25, alone on a continuation line. Curves 2 to
  // 10 have zero points.
  for (int k = 1; k <= 10; ++k) text += k == 1 ? "2\r\n1 20.0 50.5\r\n2 400\r\n45.25\r\n" : "0\r\nignored\r\n";
  text += "1\r\n1 1 2 3 4 5\r\n";
  // Property records 2 to 8 with 4, 4, 3, 6, 4, 3 and 7 values; the last line sets
  // property_record_8(7, 1) to 7.
  text += "1 2 3 4\r\n1 2 3 4\r\n1 2 3\r\n1 2 3 4 5 6\r\n1 2 3 4\r\n1 2 3\r\n1 2 3 4 5 6 7\r\n";
  format_fixtures::write_bytes(path(), text);
  ASSERT_EQ(load(folder, table), 0);
  ASSERT_EQ(table.material_count, 1);
  EXPECT_EQ(table.group_names(1), "Steels");
  EXPECT_EQ(table.material_numbers(1), 313);
  EXPECT_EQ(table.material_names(1), "DC04 mild steel");
  EXPECT_EQ(table.property_record_1(4, 1), 4.0);
  EXPECT_EQ(table.curve_point_counts(1, 1), 2);
  EXPECT_EQ(table.curves(2, 2, 1, 1), 45.25);
  EXPECT_EQ(table.curve_point_counts(2, 1), 0);
  EXPECT_EQ(table.curve_11(5, 1, 1), 5.0);
  EXPECT_EQ(table.property_record_8(7, 1), 7.0);
}

TEST_F(MaterialFile, DamagedTextIsAReadError) {
  // A non-numeric value inside property record 1.
  format_fixtures::write_bytes(path(), "9.9\r\n1 1 0\r\n     1    G\r\n   313    M\r\n1 2 x 4\r\n");
  EXPECT_EQ(load(folder, table), -1);
}

// The first n lines of a text file.
std::string first_lines(const std::string& text, int n) {
  std::size_t at = 0;
  // Moves past each CR LF in turn; the text must hold at least n of them.
  for (int k = 0; k < n; ++k) at = text.find("\r\n", at) + 2;
  return text.substr(0, at);
}

TEST_F(MaterialFile, DamagedFilesAreRefusedAndTheTableStays) {
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(fixture_materials({2})));
  ASSERT_EQ(load(folder, table), 0);

  // Two groups of 2 and 1 materials: records version, header, two groups, then 32 per material.
  const std::string binary = formats::encode_material_database_binary(fixture_materials({2, 1}));
  const auto starts = record_starts(binary);
  const std::string text = formats::encode_material_database_text(fixture_materials({2, 1}));
  // One material, but with the given group records, so the group sizes disagree with what follows.
  const auto groups_of = [](std::vector<formats::MaterialGroupRecord> groups) {
    auto c = fixture_materials({1});
    c.groups = std::move(groups);
    return c;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Binary cuts at starts[3], starts[4] and starts[9]: after group 1, after group 2, and after
  // five records of material 1. 1 + 2147483647 is 2^31, past a signed 32-bit sum, and 300 + 101 =
  // 401. Text cuts after 3 and 4 lines end inside and right after the group lines.
  const Case cases[] = {
      {"binary, cut right after the first group record", binary.substr(0, starts[3])},
      {"binary, cut right after the last group record", binary.substr(0, starts[4])},
      {"binary, cut between two records of the first material", binary.substr(0, starts[4 + 5])},
      {"binary, group sizes whose sum overflows 32 bits",
       formats::encode_material_database_binary(groups_of({{1, "A"}, {2147483647, "B"}}))},
      {"binary, groups holding more than 400 materials",
       formats::encode_material_database_binary(groups_of({{300, "A"}, {101, "B"}}))},
      {"text, cut inside the group lines", first_lines(text, 3)},
      {"text, cut right after the group lines", first_lines(text, 4)},
      {"text, groups holding more than 400 materials",
       formats::encode_material_database_text(groups_of({{1, "A"}, {999999, "B"}}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    format_fixtures::write_bytes(path(), c.bytes);
    const formats::Outcome o = formats::read_material_database(path(), table);
    EXPECT_EQ(o.status, formats::Status::damaged);
    // A damaged outcome always carries a reason in its detail.
    EXPECT_FALSE(o.detail.empty());
    EXPECT_EQ(table.group_count, 1);
    EXPECT_EQ(table.material_count, 2);
    expect_material(table, 2, 2);
  }
}

TEST_F(MaterialFile, TheWriterRefusesWhatAFormCannotCarryAndKeepsTheOldFile) {
  using Change = void (*)(formats::MaterialDatabaseContent&);
  struct Case {
    MaterialDatabaseForm form;
    Change change;
    const char* message;  // in the outcome's detail
  };
  // 1000000 and -100000 are seven characters wide. A name may not contain CR LF or exceed 128
  // characters; the binary form checks only names.
  const Case refused[] = {
      {MaterialDatabaseForm::text, [](formats::MaterialDatabaseContent& c) { c.materials[1].number = 1000000; },
       "material 2: the number 1000000 is wider than columns 1-6"},
      {MaterialDatabaseForm::text, [](formats::MaterialDatabaseContent& c) { c.groups[0].count = -100000; },
       "group 1: the number -100000 is wider than columns 1-6"},
      {MaterialDatabaseForm::text, [](formats::MaterialDatabaseContent& c) { c.materials[0].name = "Two\r\nlines"; },
       "material 1: a name holding a line break"},
      {MaterialDatabaseForm::text,
       [](formats::MaterialDatabaseContent& c) { c.materials[0].name = std::string(129, 'm'); },
       "material 1: a name longer than 128 characters"},
      {MaterialDatabaseForm::binary,
       [](formats::MaterialDatabaseContent& c) { c.materials[1].name = std::string(129, 'm'); },
       "material 2: a name longer than 128 characters"},
      {MaterialDatabaseForm::binary,
       [](formats::MaterialDatabaseContent& c) { c.groups[0].name = std::string(129, 'g'); },
       "group 1: a name longer than 128 characters"},
  };
  for (const Case& k : refused) {
    SCOPED_TRACE(k.message);
    // A sentinel that a refused write must not touch.
    format_fixtures::write_bytes(path(), "old");
    auto c = fixture_materials({2});
    k.change(c);
    const formats::Outcome o = formats::write_material_database(path(), c, k.form);
    EXPECT_EQ(o.status, formats::Status::too_large);
    EXPECT_EQ(o.detail, k.message);
    EXPECT_EQ(format_fixtures::read_bytes(path()), "old");
  }
  // The widest values each form carries are written and read back whole.
  for (MaterialDatabaseForm form : {MaterialDatabaseForm::binary, MaterialDatabaseForm::text}) {
    auto c = fixture_materials({2});
    c.groups[0].name = std::string(128, 'g');
    // 999999 and -99999 fill all six columns, the widest numbers the text form accepts.
    c.materials[0].number = 999999;
    c.materials[1].number = -99999;
    c.materials[1].name = std::string(128, 'm');
    ASSERT_TRUE(formats::write_material_database(path(), c, form));
    ASSERT_EQ(load(folder, table), 0);
    EXPECT_EQ(table.group_names(1), std::string(128, 'g'));
    EXPECT_EQ(table.material_numbers(1), 999999);
    EXPECT_EQ(table.material_numbers(2), -99999);
    EXPECT_EQ(table.material_names(2), std::string(128, 'm'));
  }
}

TEST_F(MaterialFile, LibraryPathFileNamesTheDatabase) {
  const std::string other = folder.file("other.dbs");
  format_fixtures::write_bytes(other, formats::encode_material_database_binary(fixture_materials({1})));
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(fixture_materials({3})));
  // Two lines only: the default file.
  format_fixtures::write_bytes(folder.file("libpath.lps"), "/a/Electrodes\r\n/a/Workpieces\r\n");
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 3);
  // Line 3 names another file; an empty line 1 does not shift the lines.
  format_fixtures::write_bytes(folder.file("libpath.lps"),
                               "\r\n/a/Workpieces\r\n" + other + "   \r\n/a/Machine.dbs\r\n");
  ASSERT_EQ(load(folder, table), 0);
  EXPECT_EQ(table.material_count, 1);
}

TEST_F(MaterialFile, ALoadClearsTheValuesTheDataFileTakes) {
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(fixture_materials({3})));
  ASSERT_EQ(load(folder, table), 0);
  format_fixtures::write_bytes(path(), formats::encode_material_database_binary(fixture_materials({1})));
  ASSERT_EQ(load(folder, table), 0);
  // Entry 2 is past the one material now loaded: its number, curve counts and curve values read
  // zero.
  EXPECT_EQ(table.material_numbers(2), 0);
  EXPECT_EQ(table.curve_point_counts(1, 2), 0);
  EXPECT_EQ(table.curves(2, 1, 1, 2), 0.0);
  EXPECT_EQ(table.property_record_1(2, 3), 0.0);
  EXPECT_EQ(table.property_record_1(1, 3), 3.5);  // value a is kept from the earlier load
  // The name of entry 2 still holds the earlier load's value.
  EXPECT_EQ(table.material_names(2), "Material 2");
}

}  // namespace
