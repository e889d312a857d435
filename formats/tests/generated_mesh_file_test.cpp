// Generated mesh files: exact bytes against a fixture, both column layouts, limits and damage.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "formats/generated_mesh_file.hpp"
#include "sysio/atomic_file.hpp"
#include "fixtures.hpp"

namespace {

namespace fs = std::filesystem;
namespace gm = formats::generated_mesh;

// Reads the whole file with a cap of 1 GiB (1 << 30 bytes); a failed read is a non-fatal test
// failure that names the path, and the test goes on with whatever the string holds.
std::string slurp(const std::string& p) {
  std::string s;
  EXPECT_TRUE(sysio::read_file(p, s, std::int64_t{1} << 30).ok()) << p;
  return s;
}

gm::GeneratedMesh two_hexahedra() {
  const float xyz[12][3] = {{0, 0, 0},      {1, 0, 0},      {1, 1, 0}, {0, 1, 0}, {0, 0, -12.5f}, {1, 0, -12.5f},
                            {1, 1, -12.5f}, {0, 1, -12.5f}, {2, 0, 0}, {2, 1, 0}, {2, 0, 0.25f},  {2, 1, 1000}};
  const int conn[2][8] = {{1, 2, 3, 4, 5, 6, 7, 8}, {2, 9, 10, 3, 6, 11, 12, 7}};
  gm::GeneratedMesh m;
  m.title = "fixture: two hexahedra";
  // Arrays are indexed (component, node) from 1, so xyz[i - 1][c - 1] lands at coordinates(c, i).
  m.coordinates.create(3, 12, 0.0f);
  for (int i = 1; i <= 12; ++i)
    for (int c = 1; c <= 3; ++c) m.coordinates(c, i) = xyz[i - 1][c - 1];
  m.connectivity.create(8, 2, 0);
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= 8; ++j) m.connectivity(j, e) = conn[e - 1][j - 1];
  return m;
}

// The same string is reused for both layouts, so the second comparison passes only if encode
// replaces the text rather than appending to it.
TEST(GeneratedMeshFile, EncodesTheFixtureByteForByteInBothLayouts) {
  std::string text;
  ASSERT_TRUE(gm::encode(two_hexahedra(), text));
  EXPECT_EQ(text, format_fixtures::data_bytes("two_hexahedra.gen"));
  ASSERT_TRUE(gm::encode(two_hexahedra(), text, gm::Layout::step_programs));
  EXPECT_EQ(text, format_fixtures::data_bytes("two_hexahedra_steps.gen"));
}

// The fixture mesh sets no object numbers, so want.object_ids is never compared; both files must
// still read back with object 1 for each of the two elements.
TEST(GeneratedMeshFile, BothLayoutsReadToTheSameMesh) {
  gm::GeneratedMesh a, b;
  ASSERT_TRUE(gm::read(format_fixtures::data_path("two_hexahedra.gen"), a));
  ASSERT_TRUE(gm::read(format_fixtures::data_path("two_hexahedra_steps.gen"), b));
  const gm::GeneratedMesh want = two_hexahedra();
  EXPECT_EQ(a.title, want.title);
  EXPECT_EQ(b.title, "  " + want.title);  // the step layout's title only gains its two blanks
  for (const gm::GeneratedMesh* m : {&a, &b}) {
    EXPECT_EQ(m->coordinates, want.coordinates);
    EXPECT_EQ(m->connectivity, want.connectivity);
    EXPECT_EQ(m->object_ids(1), 1);
    EXPECT_EQ(m->object_ids(2), 1);
  }
}

TEST(GeneratedMeshFile, SmallCasesOfTheLayout) {
  gm::GeneratedMesh empty;
  std::string text;
  // An empty mesh is a 256-blank title line and a count line of two seven-wide zeros.
  ASSERT_TRUE(gm::encode(empty, text));
  EXPECT_EQ(text, std::string(256, ' ') + "\r\n      0      0\r\n");
  gm::GeneratedMesh back = two_hexahedra();
  // The target already holds two hexahedra, so zero counts afterwards show that parse replaces the
  // mesh rather than adding to it.
  ASSERT_TRUE(gm::parse(text, back));
  EXPECT_EQ(back.node_count(), 0);
  EXPECT_EQ(back.element_count(), 0);

  // Node (0, 0, -12.5): three E18.7 fields, right-justified.
  gm::GeneratedMesh one;
  one.coordinates.create(3, 1, 0.0f);
  one.coordinates(3, 1) = -12.5f;
  ASSERT_TRUE(gm::encode(one, text));
  // The offset skips the 256-character title and its CRLF (258), then the count line "      1
  // 0\r\n" (7 + 7 + 2 = 16). What remains is the node record: a seven-wide number, then three
  // E18.7 fields.
  EXPECT_EQ(text.substr(258 + 16), "      1       0.0000000E+00       0.0000000E+00      -0.1250000E+02\r\n");

  // Object numbers are written when the mesh carries them.
  gm::GeneratedMesh m = two_hexahedra();
  m.object_ids.create(2, 7);
  ASSERT_TRUE(gm::encode(m, text));
  // The second element's record holds its number, object 7, and then its first node references, 2
  // and 9.
  EXPECT_NE(text.find("\r\n           2         7         2         9"), std::string::npos);
}

TEST(GeneratedMeshFile, TitleIsPaddedOrCutToItsField) {
  gm::GeneratedMesh m;
  m.title = std::string(300, 'x');
  std::string text;
  EXPECT_EQ(gm::encode(m, text).status, formats::Status::too_large);
  // A longer first line in a file is cut at 256 characters; the rest of it is ignored.
  gm::GeneratedMesh back;
  // The text after column 256 (" 12 34") is dropped, so the counts come from the next line, " 0
  // 0".
  ASSERT_TRUE(gm::parse(std::string(256, 't') + " 12 34\r\n 0 0\r\n", back));
  EXPECT_EQ(back.title, std::string(256, 't'));
  EXPECT_EQ(back.node_count(), 0);
}

TEST(GeneratedMeshFile, RecordsMaySpanLinesAndCarryExtraValues) {
  // Counts are two nodes and one element. Node 2 comes first and uses commas, with a trailing word
  // that is ignored. Node 1 runs onto the next line and uses a Fortran D exponent, giving 1.5, -20
  // and 3. The element record is number 1, object 4 and eight references that end on the following
  // line.
  const std::string text =
      "t\n2 1\n2, 5.0, 6.0, 7.0 extra\n1 1.5D0 -2E1\n3\n"
      "1 4\n1 1 2 1 2 1\n2 1 2 1\n";
  gm::GeneratedMesh m;
  ASSERT_TRUE(gm::parse(text, m));
  EXPECT_EQ(m.coordinates(1, 1), 1.5f);
  EXPECT_EQ(m.coordinates(2, 1), -20.0f);
  EXPECT_EQ(m.coordinates(3, 1), 3.0f);
  EXPECT_EQ(m.coordinates(1, 2), 5.0f);
  EXPECT_EQ(m.object_ids(1), 4);
  EXPECT_EQ(m.connectivity(8, 1), 1);
}

TEST(GeneratedMeshFile, DamageIsReportedAndLeavesTheCallersMeshAlone) {
  const std::string head = "t\n";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"no counts", head},
      {"negative count", head + "-1 0\n"},
      {"more records than lines", head + "5 0\n1 0 0 0\n"},
      {"bad number", head + "1 0\n1 0 x 0\n"},
      {"node number outside", head + "1 0\n2 0 0 0\n"},
      {"node number repeated", head + "2 0\n1 0 0 0\n1 0 0 0\n"},
      {"element number repeated", head + "1 2\n1 0 0 0\n1 1 1 1 1 1 1 1 1 1\n1 1 1 1 1 1 1 1 1 1\n"},
      {"node reference outside", head + "1 1\n1 0 0 0\n1 1 1 1 1 1 1 1 1 2\n"},
      {"cut element", head + "1 1\n1 0 0 0\n1 1 1 1 1\n"},
  };
  // Each case starts from the twelve-node fixture. A damaged parse must leave all twelve nodes, so
  // parse assigns its result only on success.
  for (const auto& c : cases) {
    gm::GeneratedMesh m = two_hexahedra();
    const formats::Outcome o = gm::parse(c.text, m);
    EXPECT_EQ(o.status, formats::Status::damaged) << c.what;
    EXPECT_EQ(m.node_count(), 12) << c.what;
  }
  gm::GeneratedMesh m;
  EXPECT_EQ(gm::read(format_fixtures::data_path("no_such_file.gen"), m).status, formats::Status::missing);
}

TEST(GeneratedMeshFile, FiveDigitLimitIsCheckedBeforeTheFileIsTouched) {
  const fs::path dir = fs::temp_directory_path() / ("gen_limit_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path target = dir / "big.gen";
  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view("old")));

  gm::GeneratedMesh big;
  big.coordinates.create(3, 99999, 0.5f);
  // 99999 nodes is the largest count the five-digit fields hold, and it round-trips.
  ASSERT_TRUE(gm::write(target, big));
  gm::GeneratedMesh back;
  ASSERT_TRUE(gm::read(target, back));
  EXPECT_EQ(back.node_count(), 99999);
  EXPECT_EQ(back.coordinates(2, 99999), 0.5f);

  ASSERT_TRUE(sysio::write_file_atomically(target, std::string_view("old")));
  big.coordinates.create(3, 100000, 0.5f);
  // Both refusals, 100000 nodes and a NaN coordinate, come before anything is written, as the
  // unchanged "old" contents below show.
  EXPECT_EQ(gm::write(target, big).status, formats::Status::too_large);
  gm::GeneratedMesh nan_mesh;
  nan_mesh.coordinates.create(3, 1, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(gm::write(target, nan_mesh).status, formats::Status::too_large);
  EXPECT_EQ(slurp(target.string()), "old");

  // A disk that fills up half-way through a large mesh: the old file stays.
  big.coordinates.create(3, 50000, 1.0f);
  sysio::test_hooks::WriteFaults faults;
  // 2 << 20 is 2,097,152 bytes. Judging by the node record checked above, each node line is 7 + 3
  // * 18 + 2 = 63 bytes, so 50000 nodes make about 3.15 MB and the fault strikes in the middle of
  // the node records.
  faults.fail_after_bytes = 2 << 20;
  sysio::test_hooks::set_write_faults(faults);
  const formats::Outcome full = gm::write(target, big);
  // Faults are reset before any expectation can stop the test, so later writes in the process are
  // not affected.
  sysio::test_hooks::reset_write_faults();
  EXPECT_EQ(full.status, formats::Status::write_failed);
  EXPECT_EQ(slurp(target.string()), "old");
  // Exactly one entry in the folder means no temporary file was left behind by the failed write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(GeneratedMeshFile, CompanionPath) {
  // Every case fits dropping the trailing blanks and then replacing the last three characters with
  // "gen", whatever their case. "ab", shorter than three characters, becomes just "gen".
  EXPECT_EQ(gm::companion_path("/lib/caps/a.mob"), "/lib/caps/a.gen");
  EXPECT_EQ(gm::companion_path("/lib/caps/a.mob   "), "/lib/caps/a.gen");
  EXPECT_EQ(gm::companion_path("ab"), "gen");
  EXPECT_EQ(gm::companion_path("X.MOB"), "X.gen");
}

}  // namespace
