// Building-block object bodies: exact bytes, the revision line, damage that leaves the set alone.
#include <gtest/gtest.h>

#include "formats/building_block_object_file.hpp"
#include "fixtures.hpp"

namespace {

namespace bbo = formats::building_block_object;

// The set the fixture holds: a unit cube and a cylindrical block.
core::BuildingBlockSet two_blocks() {
  // The arrays are 1-based: block_points(coordinate, point, block) has 3 x 22 x 2 values, and
  // block_mesh_control(value, line, block) has 3 x 3 x 2.
  core::BuildingBlockSet s;
  s.block_count = 2;
  s.selected_block = 2;
  s.block_system.create(2, 1);
  s.block_system(2) = 2;
  s.block_points.create(3, 22, 2, 0.0f);
  const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  const float ring[8][3] = {{0.5f, 0, 0}, {1, 0, 0}, {1, 90, 0}, {0.5f, 90, 0},
                            {0.5f, 0, 1}, {1, 0, 1}, {1, 90, 1}, {0.5f, 90, 1}};
  for (int j = 1; j <= 8; ++j)
    for (int c = 1; c <= 3; ++c) {
      s.block_points(c, j, 1) = cube[j - 1][c - 1];
      s.block_points(c, j, 2) = ring[j - 1][c - 1];
    }
  // A few of block 2's entries beyond the eight corners are set so the fixture holds more than
  // corners.
  s.block_points(1, 10, 2) = 1;
  s.block_points(2, 10, 2) = 45;
  s.block_points(3, 21, 2) = 2;
  s.block_points(3, 22, 2) = -1.5f;
  s.block_mesh_control.create(3, 3, 2, 0);
  // Row w of c1 and c2 is control line w; column d is its d-th value.
  const int c1[3][3] = {{5, 5, 5}, {1, 1, 1}, {2, 2, 2}}, c2[3][3] = {{12, 3, 150}, {2, 3, 4}, {2, 3, 10}};
  for (int w = 1; w <= 3; ++w)
    for (int d = 1; d <= 3; ++d) {
      s.block_mesh_control(d, w, 1) = c1[w - 1][d - 1];
      s.block_mesh_control(d, w, 2) = c2[w - 1][d - 1];
    }
  return s;
}

// Compares only the fields the body stores; mesh_top_z is left out.
void expect_same(const core::BuildingBlockSet& a, const core::BuildingBlockSet& b) {
  EXPECT_EQ(a.block_count, b.block_count);
  EXPECT_EQ(a.selected_block, b.selected_block);
  EXPECT_EQ(a.block_system, b.block_system);
  EXPECT_EQ(a.block_points, b.block_points);
  EXPECT_EQ(a.block_mesh_control, b.block_mesh_control);
}

TEST(BuildingBlockObjectFile, EncodesTheFixtureAndReadsItBack) {
  std::string text;
  ASSERT_TRUE(bbo::encode(two_blocks(), text));
  EXPECT_EQ(text, format_fixtures::data_bytes("two_blocks.mob"));
  core::BuildingBlockSet back;
  // Preset so the test can show that reading leaves a field outside the body untouched.
  back.mesh_top_z = 7.5f;
  ASSERT_TRUE(bbo::read(format_fixtures::data_path("two_blocks.mob"), back));
  expect_same(back, two_blocks());
  EXPECT_EQ(back.mesh_top_z, 7.5f);  // not stored in the body
}

TEST(BuildingBlockObjectFile, RevisionLineIsRecognisedByItsLength) {
  const std::string body = format_fixtures::data_bytes("two_blocks.mob");
  // Revision lines with other widths, blanks and line ends are all accepted and skipped.
  for (const std::string revision : {" 4.00\r\n", "   2.55   \n", "4.50\r\n"}) {
    core::BuildingBlockSet back;
    ASSERT_TRUE(bbo::parse(revision + body, back)) << revision;
    expect_same(back, two_blocks());
  }
  // Fewer than four characters is no revision line: "4.5" is then read as the mesh type and fails.
  core::BuildingBlockSet back;
  EXPECT_EQ(bbo::parse(" 4.5 \r\n" + body, back).status, formats::Status::damaged);
  // A mesh section after the body is not read.
  ASSERT_TRUE(bbo::parse(body + "  12 2 0\r\n1 0 0 0\r\n", back));
  expect_same(back, two_blocks());
}

TEST(BuildingBlockObjectFile, SelectedBlockIsClampedIntoTheSet) {
  const std::string body = format_fixtures::data_bytes("two_blocks.mob");
  // Selection 9 in a two-block set becomes 2, while 0 and -4 become 1.
  for (const auto& [line, want] : {std::pair{"   2   9", 2}, std::pair{"   2   0", 1}, std::pair{"   2  -4", 1}}) {
    std::string text = body;
    // "   2   2" is the block count and selection line; the replacement is also eight characters,
    // so the columns stay in place.
    text.replace(text.find("   2   2"), 8, line);
    core::BuildingBlockSet back;
    ASSERT_TRUE(bbo::parse(text, back));
    EXPECT_EQ(back.selected_block, want) << line;
  }
}

TEST(BuildingBlockObjectFile, DamageLeavesTheSetAsItWas) {
  const std::string body = format_fixtures::data_bytes("two_blocks.mob");
  const std::size_t control = body.rfind("      5     5     5");
  // Copies the body and replaces n bytes at position at with s.
  auto with = [&](std::size_t at, std::size_t n, const std::string& s) {
    std::string t = body;
    t.replace(at, n, s);
    return t;
  };
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"ends before the last control line", body.substr(0, body.size() - 22)},
      {"text for a number", with(body.find("0.100000000E+01"), 15, "one")},
      {"block count 0", with(body.find("   2   2"), 8, "   0   1")},
      {"block count 1000", with(body.find("   2   2"), 8, "1000   1")},
      {"system 4", with(body.find("\n   2\r\n") + 1, 4, "   4")},
      {"divisions 0", with(control, 19, "      0     5     5")},
      {"kind 5", with(body.find("      1     1     1"), 19, "      1     5     1")},
      {"factor 0", with(body.find("      2     2     2"), 19, "      2     0     2")},
  };
  // Each case starts from the fixture set with mesh_top_z 3, and all of it must come back
  // unchanged.
  for (const auto& c : cases) {
    core::BuildingBlockSet set = two_blocks();
    set.mesh_top_z = 3;
    EXPECT_EQ(bbo::parse(c.text, set).status, formats::Status::damaged) << c.what;
    expect_same(set, two_blocks());
    EXPECT_EQ(set.mesh_top_z, 3.0f);
  }
}

TEST(BuildingBlockObjectFile, WriterRefusesWhatItsFieldsCannotHold) {
  core::BuildingBlockSet s = two_blocks();
  std::string text;
  // A control value too wide for its field and an infinite coordinate give too_large. A block
  // count beyond the arrays' size gives damaged instead.
  s.block_mesh_control(1, 1, 2) = 100000;
  EXPECT_EQ(bbo::encode(s, text).status, formats::Status::too_large);
  s = two_blocks();
  s.block_points(1, 3, 1) = std::numeric_limits<float>::infinity();
  EXPECT_EQ(bbo::encode(s, text).status, formats::Status::too_large);
  s = two_blocks();
  s.block_count = 3;  // arrays hold two
  EXPECT_EQ(bbo::encode(s, text).status, formats::Status::damaged);
}

}  // namespace
