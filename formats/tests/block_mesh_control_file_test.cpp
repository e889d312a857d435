// The block mesh control file: exact bytes of a one-block file, long lists, reading it back.
#include <gtest/gtest.h>

#include "formats/block_mesh_control_file.hpp"
#include "fixtures.hpp"

namespace {

namespace bmc = formats::block_mesh_control;

// Counts {1, 20, 0, 0} describe one block of 20 points. Only the eight corners get coordinates;
// points 9 to 20 keep the defaults.
bmc::BlockMeshControl default_cube() {
  bmc::BlockMeshControl c;
  c.mesh_path = "/lib/cube.gen";
  c.counts = {1, 20, 0, 0};
  std::array<std::int32_t, 22> rec{};
  // The record starts with two 1s and then holds the point numbers 1 to 20 in slots 2 to 21.
  rec[0] = rec[1] = 1;
  for (int j = 1; j <= 20; ++j) rec[std::size_t(j + 1)] = j;
  c.blocks.push_back(rec);
  const float cube[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (int j = 1; j <= 20; ++j) {
    bmc::PointRecord p;
    p.number = j;
    if (j <= 8) p.xyz = {cube[j - 1][0], cube[j - 1][1], cube[j - 1][2]};
    c.points.push_back(p);
  }
  bmc::BlockLists l;
  l.block = 1;
  l.divisions = {5, 5, 5};
  // Five lengths of 1 per direction, matching the five divisions.
  for (auto& v : l.lengths) v.assign(5, 1);
  c.lists.push_back(l);
  return c;
}

TEST(BlockMeshControlFile, OneDefaultCubeByteForByteAndBack) {
  std::string text;
  ASSERT_TRUE(bmc::encode(default_cube(), text));
  EXPECT_EQ(text, format_fixtures::data_bytes("default_cube_mesh3.txt"));
  bmc::BlockMeshControl back;
  ASSERT_TRUE(bmc::read(format_fixtures::data_path("default_cube_mesh3.txt"), back));
  EXPECT_EQ(back.mesh_path, "/lib/cube.gen");
  EXPECT_EQ(back.counts, default_cube().counts);
  EXPECT_EQ(back.blocks, default_cube().blocks);
  EXPECT_EQ(back.points.size(), 20u);
  // Point 7 is the cube corner (1, 1, 1).
  EXPECT_EQ(back.points[6].xyz, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(back.lists[0].lengths[2], std::vector<std::int32_t>(5, 1));
}

TEST(BlockMeshControlFile, SystemRecordsAndLongListsKeepTheirColumns) {
  bmc::BlockMeshControl c = default_cube();
  c.counts[2] = 2;
  // counts[2] is raised to 2 to match the two system records.
  c.systems = {{1, {}}, {-1, {}}};
  c.points[0].system = -1;
  c.lists[0].divisions = {150, 5, 5};
  c.lists[0].lengths[0].assign(150, 7);
  std::string text;
  ASSERT_TRUE(bmc::encode(c, text));
  EXPECT_NE(text.find("\r\n   1  0.000000000E+00  0.000000000E+00  0.000000000E+00\r\n"
                      "  -1  0.000000000E+00  0.000000000E+00  0.000000000E+00\r\n"
                      "   -1    1  0.000000000E+00"),
            std::string::npos);
  // 150 lengths in four-character fields come out as a line of 100 and a line of 50.
  std::string seven;
  for (int k = 0; k < 100; ++k) seven += "   7";
  std::string fifty;
  for (int k = 0; k < 50; ++k) fifty += "   7";
  // The divisions line is followed by the split length lines and then the next direction's five
  // lengths.
  EXPECT_NE(text.find("\r\n   1 150   5   5\r\n" + seven + "\r\n" + fifty + "\r\n   1   1   1   1   1\r\n"),
            std::string::npos);
  bmc::BlockMeshControl back;
  ASSERT_TRUE(bmc::parse(text, back));
  EXPECT_EQ(back.lists[0].lengths[0], std::vector<std::int32_t>(150, 7));
  EXPECT_EQ(back.systems[1].k, -1);
}

// Each case starts from a fresh cube and makes a single field too large for the writer.
TEST(BlockMeshControlFile, FieldLimitsAreRefused) {
  std::string text;
  bmc::BlockMeshControl c = default_cube();
  c.mesh_path = std::string(257, 'p');
  EXPECT_EQ(bmc::encode(c, text).status, formats::Status::too_large);
  c = default_cube();
  c.points[3].number = 10000;
  EXPECT_EQ(bmc::encode(c, text).status, formats::Status::too_large);
  c = default_cube();
  c.systems = {{-100, {}}};
  EXPECT_EQ(bmc::encode(c, text).status, formats::Status::too_large);
  c = default_cube();
  c.lists[0].lengths[1][0] = 1000;
  EXPECT_EQ(bmc::encode(c, text).status, formats::Status::too_large);
}

// Each case must fail as damaged and leave the sentinel mesh path in place.
TEST(BlockMeshControlFile, ShortOrBadFilesAreDamaged) {
  const std::string good = format_fixtures::data_bytes("default_cube_mesh3.txt");
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"cut in the lists", good.substr(0, good.size() - 30)},
      {"counts beyond the file", std::string(256, ' ') + "\r\n 9 180 0 0\r\n"},
      {"divisions 0", good.substr(0, good.rfind("   1   5   5   5")) + "   1   0   5   5\r\n"},
      {"text for a number", good.substr(0, good.find(" 0.100000000E+01")) + " x"},
  };
  for (const auto& c : cases) {
    bmc::BlockMeshControl back = default_cube();
    back.mesh_path = "kept";
    EXPECT_EQ(bmc::parse(c.text, back).status, formats::Status::damaged) << c.what;
    EXPECT_EQ(back.mesh_path, "kept");
  }
}

}  // namespace
