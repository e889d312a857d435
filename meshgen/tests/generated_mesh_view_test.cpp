// The view of a generated mesh file: which file it reads, the faces it draws and their colours, and
// the files it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "block_fixtures.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/scene.hpp"
#include "meshgen/block_editor.hpp"
#include "sysio/atomic_file.hpp"

namespace {

namespace fs = std::filesystem;

// Two hexahedra sharing the face x = 1; element objects as given.
std::string two_hexes(int object1, int object2) {
  return "two\n  12  2\n"
         "  1 0 0 0\n  2 1 0 0\n  3 1 1 0\n  4 0 1 0\n  5 0 0 1\n  6 1 0 1\n  7 1 1 1\n  8 0 1 1\n"
         "  9 2 0 0\n  10 2 1 0\n  11 2 1 1\n  12 2 0 1\n"
         "  1  " +
         std::to_string(object1) +
         "  1 2 3 4 5 6 7 8\n"
         "  2  " +
         std::to_string(object2) + "  2 9 10 3 6 12 11 7\n";
}

// Three hexahedra in a row, of objects 1, 2, 3.
constexpr const char* three_objects =
    "three\n  16  3\n"
    "  1 0 0 0\n  2 0 1 0\n  3 0 1 1\n  4 0 0 1\n  5 1 0 0\n  6 1 1 0\n  7 1 1 1\n  8 1 0 1\n"
    "  9 2 0 0\n  10 2 1 0\n  11 2 1 1\n  12 2 0 1\n  13 3 0 0\n  14 3 1 0\n  15 3 1 1\n  16 3 0 1\n"
    "  1  1  1 5 6 2 4 8 7 3\n"
    "  2  2  5 9 10 6 8 12 11 7\n"
    "  3  3  9 13 14 10 12 16 15 11\n";

constexpr const char* one_hex =
    "one\n  8  1\n  1 0 0 0\n  2 1 0 0\n  3 1 1 0\n  4 0 1 0\n  5 0 0 1\n  6 1 0 1\n  7 1 1 1\n  8 0 1 1\n"
    "  1  1  1 2 3 4 5 6 7 8\n";

// Each test gets a headless kit started before it and stopped after it, plus a fresh temporary
// folder for its files. capacity starts at -1 so a test can tell it was written, since an empty
// mesh sets it to 0.
class GeneratedMeshView : public ::testing::Test {
 protected:
  void SetUp() override { kit::start_headless(); }
  void TearDown() override { kit::stop(); }
  void put(const std::string& name, const std::string& text) {
    // A failed ASSERT here only returns from put, not from the test, so the next statement of the
    // calling test still runs.
    ASSERT_TRUE(sysio::write_file_atomically(folder.file(name), text));
  }
  // Runs the view on folder/<name>; returns the completed flag, which starts at 0.
  int show(const std::string& name, int object, int materials, int mode = 0) {
    int completed = 0;
    // The call writes both completed and capacity, and the tests read both afterwards. The file
    // read is folder/<companion or obj<N>.gen>, derived from name, object and mode.
    meshgen::show_generated_mesh(folder.file(name), completed, object, materials, mode, capacity);
    return completed;
  }
  const kit::SceneData& scene() { return *kit::current_scene(); }
  // Facet numbers are 1-based, so facet f reads facet_material[f - 1], and that material is looked
  // up in the current scene's colour table.
  std::uint32_t facet_colour(int f) {
    return kit::material_colour(scene(), scene().facet_material[std::size_t(f - 1)]);
  }
  fixtures::TempFolder folder;
  // -1 cannot be produced by the view; successful cases overwrite it with the facet capacity, for
  // example 6 per hexahedron.
  int capacity = -1;
};

// The table pins several naming rules. Trailing blanks in the path are ignored. Naming mode 1 with
// a nonzero object gives obj<object>.gen in the path's folder. Object 0 or mode 0 gives the path
// with its extension replaced by gen.
TEST(GeneratedMeshName, ByNamingModeAndObjectNumber) {
  const struct {
    const char* path;
    int object, mode;
    const char* name;
  } cases[] = {
      {"work/case/fem.rst", 12, 1, "work/case/obj12.gen"},
      {"work/case/fem.rst", 12, 0, "work/case/fem.gen"},
      {"work/case/fem.rst", 0, 1, "work/case/fem.gen"},
      {"work/case/fem.rst   ", 999999, 1, "work/case/obj999999.gen"},
      {"fem.rst", 3, 1, "obj3.gen"},  // no folder: the current one
      {"/run/part.mob", 0, 0, "/run/part.gen"},
      {"ab", 0, 0, "gen"},
  };
  // Streaming c.path labels a failing case, because the loop otherwise reports every case at the
  // same line.
  for (const auto& c : cases) EXPECT_EQ(meshgen::generated_mesh_name(c.path, c.object, c.mode), c.name) << c.path;
}

TEST_F(GeneratedMeshView, OneHexahedronGivesEightVerticesAndSixFacets) {
  put("part.gen", one_hex);
  // part.mob is shown through its companion part.gen, written just above.
  EXPECT_EQ(show("part.mob", 0, 1), 1);
  EXPECT_EQ(kit::vertex_count(scene()), 8);
  EXPECT_EQ(kit::facet_count(scene()), 6);
  // Capacity is six faces per element, so one hexahedron gives 6, all of them drawn.
  EXPECT_EQ(capacity, 6);
  EXPECT_EQ(scene().requested_materials, 1);
}

TEST_F(GeneratedMeshView, SharedFaceIsDrawnByNeither) {
  put("part.gen", two_hexes(1, 1));
  EXPECT_EQ(show("part.mob", 0, 1), 1);
  // Two elements give a capacity of 2 × 6 = 12. The face at x = 1 appears in both and is dropped
  // from each, leaving 12 - 2 = 10 facets.
  EXPECT_EQ(kit::facet_count(scene()), 10);
  EXPECT_EQ(capacity, 12);
}

TEST_F(GeneratedMeshView, FacesTakeTheColourOfTheirObjectOrOfTheObjectShown) {
  put("fem.gen", three_objects);
  ASSERT_EQ(show("fem.rst", 0, 3), 1);
  // Three elements in a row give 3 × 6 = 18 faces. There are two shared faces, and each removes
  // two facets, so 18 - 4 = 14.
  ASSERT_EQ(kit::facet_count(scene()), 14);
  for (int f = 1; f <= 14; ++f) {
    const int object = scene().facet_material[std::size_t(f - 1)];
    // The colours of materials 1, 2 and 3, indexed by a facet's object minus one.
    const std::uint32_t expected[] = {kit::rgb(0, 187, 255), kit::rgb(255, 238, 0), kit::rgb(0, 255, 187)};
    EXPECT_EQ(facet_colour(f), expected[object - 1]);
  }
  // Naming mode 1 and object 2: obj2.gen, every facet in material 2.
  put("obj2.gen", three_objects);
  // With mode 1 and object 2 the view reads obj2.gen, and every facet takes material 2 whatever
  // object it belongs to in the file.
  ASSERT_EQ(show("fem.rst", 2, 3, 1), 1);
  for (int f = 1; f <= 14; ++f) EXPECT_EQ(facet_colour(f), kit::rgb(255, 238, 0));
}

TEST_F(GeneratedMeshView, MaterialsAboveElevenAreRed) {
  put("part.gen", one_hex);
  ASSERT_EQ(show("part.mob", 0, 14), 1);
  // The material count follows the requested 14 even though the mesh uses only object 1.
  EXPECT_EQ(kit::material_count(), 14);
  EXPECT_EQ(kit::material_colour(scene(), 11), kit::rgb(163, 231, 214));
  for (int m = 12; m <= 14; ++m) EXPECT_EQ(kit::material_colour(scene(), m), kit::rgb(255, 0, 0));
}

TEST_F(GeneratedMeshView, EmptyMeshCompletes) {
  // Header only: zero nodes and zero elements, with no records after it.
  put("part.gen", "empty\n  0  0\n");
  EXPECT_EQ(show("part.mob", 0, 2), 1);
  EXPECT_EQ(kit::facet_count(scene()), 0);
  EXPECT_EQ(capacity, 0);
}

TEST_F(GeneratedMeshView, UpperCaseCompanionIsTakenWhenTheLowerCaseOneIsMissing) {
  put("part.GEN", one_hex);
  EXPECT_EQ(show("part.mob", 0, 1), 1);
  EXPECT_EQ(kit::facet_count(scene()), 6);
  // Only for the companion: obj<N>.gen is exact.
  put("obj4.GEN", one_hex);
  // obj4.GEN is not taken in place of obj4.gen, so nothing is shown and completed stays 0.
  EXPECT_EQ(show("fem.rst", 4, 4, 1), 0);
}

TEST_F(GeneratedMeshView, RefusedFilesShowTheMessageAndChangeNothing) {
  const struct {
    const char* name;
    std::optional<std::string> text;
    int object, materials;
  } cases[] = {
      {"missing", std::nullopt, 0, 3},
      {"element records stop early", std::string(three_objects).substr(0, std::string(three_objects).rfind("  3  3")),
       0, 3},
      {"an object number above the material count", three_objects, 0, 2},
      {"object 0 in the file", two_hexes(0, 1), 0, 3},
      {"the object shown above the material count", one_hex, 4, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clearing the records leaves boxes() holding only what this case produced.
    kit::headless::clear_records();
    std::error_code ec;
    // The error_code overload keeps a missing file from throwing, since the first case has none.
    fs::remove(folder.file("part.gen"), ec);
    if (c.text) put("part.gen", *c.text);
    // 55 is a marker that a refused file must leave untouched.
    capacity = 55;
    // Refusal must keep the very same scene object, compared by pointer.
    const auto before = kit::current_scene();
    int completed = 0;
    meshgen::show_generated_mesh(folder.file("part.mob"), completed, c.object, c.materials, 0, capacity);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(capacity, 55);
    EXPECT_EQ(kit::current_scene(), before);
    // Each refusal raises exactly one message box, with the same title and text whatever the
    // reason.
    ASSERT_EQ(kit::headless::boxes().size(), 1u);
    EXPECT_EQ(kit::headless::boxes()[0].title, "mesh3.gen...");
    EXPECT_EQ(kit::headless::boxes()[0].text, "File is damaged or contain inappropriate data");
  }
}

}  // namespace
