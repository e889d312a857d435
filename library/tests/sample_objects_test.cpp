// The sample objects of a program folder: two caps and a sheet, each written with its mesh.
#include <gtest/gtest.h>

#include "block_fixtures.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "library/sample_objects.hpp"
#include "meshgen/meshgen.hpp"

namespace {

TEST(SampleObjects, TwoCapsAndASheetWithTheirMeshes) {
  kit::start_headless();
  const std::filesystem::path start = std::filesystem::current_path();
  fixtures::TempFolder dir;
  // The writer finds the fixture's grovik3 folder through a link inside the temporary folder.
  std::filesystem::create_symlink(fixtures::grovik3_path(), dir.path / "grovik3");
  EXPECT_TRUE(library::write_sample_objects(dir.path));
  // A successful write raises no message box.
  EXPECT_TRUE(kit::headless::boxes().empty());
  // Each sample: its path below the folder without extension, and the block count its .mob must
  // hold; ".mob" and ".gen" are appended below.
  const struct {
    const char* stem;
    int blocks;
  } objects[] = {{"Libraries/Electrodes/ISO caps/A0_16x20", 20},
                 {"Libraries/Electrodes/ISO caps/F1_16x20", 20},
                 {"Libraries/Workpieces/Sheets/Squared_12x1", 30}};
  for (const auto& o : objects) {
    core::BuildingBlockSet set;
    EXPECT_TRUE(meshgen::read_building_block_object(dir.file(std::string(o.stem) + ".mob"), set)) << o.stem;
    EXPECT_EQ(set.block_count, o.blocks) << o.stem;
    formats::generated_mesh::GeneratedMesh mesh;
    EXPECT_TRUE(formats::generated_mesh::read(dir.file(std::string(o.stem) + ".gen"), mesh)) << o.stem;
    // The mesh is only checked to hold at least one element.
    EXPECT_GT(mesh.element_count(), 0) << o.stem;
  }
  std::filesystem::current_path(start);
  // Pairs with kit::start_headless at the start of the test.
  kit::stop();
}

}  // namespace
