// Reading back the mesh of a building-block object: placement in the blocks' frames, the top, the
// camera fit, the scene coloured by block, and the files it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "block_fixtures.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "meshgen/block_editor.hpp"
#include "sysio/atomic_file.hpp"
#include "view/camera.hpp"

namespace {

constexpr std::uint32_t blue = kit::rgb(0, 187, 255), yellow = kit::rgb(255, 238, 0);

// One hexahedron, its node records in reverse order (node i takes the record numbered i), block 1,
// and a ninth node no element uses.
constexpr const char* one_block_gen =
    "one block\n"
    "  9  1\n"
    "  9  7.0 8.0 3.0\n"
    "  8  0.0 1.0 1.0\n"
    "  7  1.0 1.0 1.0\n"
    "  6  1.0 0.0 1.0\n"
    "  5  0.0 0.0 1.0\n"
    "  4  0.0 1.0 0.0\n"
    "  3  1.0 1.0 0.0\n"
    "  2  1.0 0.0 0.0\n"
    "  1  0.0 0.0 0.0\n"
    "  1  1  1 2 3 4 5 6 7 8\n";

// Three hexahedra in a row along x, element e generated from block e. Nodes 1-4 at x = 0, 5-8 at
// x = 1, 9-12 at x = 2, 13-16 at x = 3; in each plane (y, z) = (0,0) (1,0) (1,1) (0,1).
std::string three_blocks_gen(int third_block = 3) {
  std::string s = "three blocks\n  16  3\n";
  const float yz[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int x = 0; x <= 3; ++x)
    for (int k = 0; k < 4; ++k)
      s += "  " + std::to_string(4 * x + k + 1) + " " + std::to_string(x) + ".0 " + std::to_string(yz[k][0]) + " " +
           std::to_string(yz[k][1]) + "\n";
  for (int e = 1; e <= 3; ++e) {
    const int a = 4 * (e - 1);  // plane x = e - 1
    const int b = a + 4;        // plane x = e
    // Bottom face (z = 0) nodes 1-4, top 5-8: (x0,y0) (x1,y0) (x1,y1) (x0,y1).
    const int n[8] = {a + 1, b + 1, b + 2, a + 2, a + 4, b + 4, b + 3, a + 3};
    s += "  " + std::to_string(e) + "  " + std::to_string(e == 3 ? third_block : e);
    for (int v : n) s.append(" ").append(std::to_string(v));
    s += "\n";
  }
  return s;
}

class BlockMeshResult : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    object = folder.file("part.mob");
    mesh = folder.file("part.gen");
  }
  void TearDown() override { kit::stop(); }
  void put_mesh(const std::string& text) { ASSERT_TRUE(sysio::write_file_atomically(mesh, text)); }
  // Origins and rotations of n blocks, all zero.
  void frames(int n) {
    origins = core::OneBased<float, 2>(3, n);
    rotations = core::OneBased<float, 2>(3, n);
  }
  bool read(int n, int selected) {
    return meshgen::read_block_mesh_result(origins, rotations, n, selected, object, top_z,
                                           {fit_request, camera, capacity});
  }
  kit::Vec3 vertex(int v) { return kit::vertex_at(*kit::current_scene(), v); }

  fixtures::TempFolder folder;
  std::string object, mesh;
  core::OneBased<float, 2> origins, rotations;
  float top_z = 123.0f;
  bool fit_request = false;
  core::ViewCamera camera;
  int capacity = 0;
};

TEST_F(BlockMeshResult, OneBlockIsTurnedAndShiftedAndDrawnInTheBlockColour) {
  put_mesh(one_block_gen);
  frames(1);
  origins(3, 1) = 10.0f;
  rotations(3, 1) = 90.0f;
  ASSERT_TRUE(read(1, 1));
  const kit::SceneData& s = *kit::current_scene();
  ASSERT_EQ(kit::vertex_count(s), 9);
  const kit::Vec3 p2 = vertex(2);  // read as (1, 0, 0)
  EXPECT_NEAR(p2[0], 0.0f, 1e-6f);
  EXPECT_NEAR(p2[1], 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p2[2], 10.0f);
  EXPECT_EQ(vertex(9), (kit::Vec3{7.0f, 8.0f, 3.0f}));  // used by no element: as read
  EXPECT_FLOAT_EQ(top_z, 11.0f);
  EXPECT_EQ(capacity, 6);
  EXPECT_EQ(s.requested_facets, 6);
  ASSERT_EQ(kit::facet_count(s), 6);
  // A single block keeps the plain colour even though it is the selected one.
  for (int f = 1; f <= 6; ++f) EXPECT_EQ(kit::material_colour(s, s.facet_material[std::size_t(f - 1)]), blue);
  EXPECT_TRUE(kit::headless::boxes().empty());
}

TEST_F(BlockMeshResult, SharedNodesFollowTheLowestElementAndTheSelectedBlockIsYellow) {
  put_mesh(three_blocks_gen());
  frames(3);
  origins(3, 2) = 100.0f;
  origins(3, 3) = 200.0f;
  ASSERT_TRUE(read(3, 2));
  EXPECT_FLOAT_EQ(vertex(5)[2], 0.0f);     // x = 1: elements 1 and 2, placed with block 1
  EXPECT_FLOAT_EQ(vertex(9)[2], 100.0f);   // x = 2: elements 2 and 3, block 2
  EXPECT_FLOAT_EQ(vertex(13)[2], 200.0f);  // x = 3: element 3 only
  EXPECT_FLOAT_EQ(top_z, 201.0f);
  const kit::SceneData& s = *kit::current_scene();
  ASSERT_EQ(kit::facet_count(s), 14);
  int yellow_faces = 0;
  for (int f = 1; f <= 14; ++f) {
    const int m = s.facet_material[std::size_t(f - 1)];
    EXPECT_EQ(kit::material_colour(s, m), m == 2 ? yellow : blue);
    yellow_faces += m == 2;
  }
  EXPECT_EQ(yellow_faces, 4);  // the middle element's four outer faces
}

TEST_F(BlockMeshResult, EmptyMeshGivesAnEmptySceneAndTheLowestTop) {
  put_mesh("empty\n  0  0\n");
  frames(1);
  ASSERT_TRUE(read(1, 1));
  EXPECT_EQ(top_z, -1.0e9f);
  EXPECT_EQ(kit::vertex_count(*kit::current_scene()), 0);
  EXPECT_EQ(kit::facet_count(*kit::current_scene()), 0);
}

TEST_F(BlockMeshResult, FitRequestResetsAndFitsOnceElseTheCameraStays) {
  put_mesh(one_block_gen);
  frames(1);
  camera.distance = 3.0f;
  camera.target = {9, 9, 9};
  const core::ViewCamera before = camera;
  ASSERT_TRUE(read(1, 1));
  EXPECT_EQ(camera.distance, before.distance);
  EXPECT_EQ(camera.target, before.target);

  fit_request = true;
  ASSERT_TRUE(read(1, 1));
  EXPECT_FALSE(fit_request);
  core::ViewCamera expected;
  view::reset_camera_parameters(expected);
  const std::vector<float> x{0, 1, 1, 0, 0, 1, 1, 0, 7}, y{0, 0, 1, 1, 0, 0, 1, 1, 8}, z{0, 0, 0, 0, 1, 1, 1, 1, 3};
  view::fit_view_to_nodes(expected, x, y, z);
  EXPECT_EQ(camera.target, expected.target);
  EXPECT_EQ(camera.distance, expected.distance);
}

TEST_F(BlockMeshResult, DamagedOrMissingFilesShowTheMessageAndKeepEverything) {
  const struct {
    const char* name;
    std::optional<std::string> text;  // nullopt: no file
    int blocks;
  } cases[] = {
      {"missing", std::nullopt, 3},
      {"empty", std::string(), 3},
      {"element records stop early", three_blocks_gen().substr(0, three_blocks_gen().rfind("  3  3")), 3},
      {"block number 0", three_blocks_gen(0), 3},
      {"block number above the block count", three_blocks_gen(4), 3},
      {"node reference outside the nodes", "bad\n  1  1\n  1 0 0 0\n  1  1  1 1 1 1 1 1 1 2\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kit::headless::clear_records();
    std::error_code ec;
    std::filesystem::remove(mesh, ec);
    if (c.text) put_mesh(*c.text);
    frames(c.blocks);
    top_z = 123.0f;
    fit_request = true;
    capacity = 77;
    const auto scene_before = kit::current_scene();
    EXPECT_FALSE(read(c.blocks, 1));
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(kit::headless::boxes()[0].title, "mesh3.gen...");
    EXPECT_EQ(kit::headless::boxes()[0].text, "File is damaged or contain inappropriate data");
    EXPECT_EQ(top_z, 123.0f);
    EXPECT_TRUE(fit_request);
    EXPECT_EQ(capacity, 77);
    EXPECT_EQ(kit::current_scene(), scene_before);
  }
}

}  // namespace
