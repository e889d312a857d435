// Objects defined by their dimensions, driven from the menus headless with the real block mesh
// generator in the program folder: an ISO cap through dialog 1675 (type changes, a refused check, a
// size that cannot be meshed, the saved object listed and previewed) and both standard sheets through
// dialog 1676.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_fixtures.hpp"
#include "core/view_state.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "kit/scene.hpp"
#include "library/parametric_objects.hpp"
#include "meshgen/meshgen.hpp"
#include "scenario/program.hpp"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void put_generator(const scenario::Program& p) { fs::create_symlink(fixtures::grovik3_path(), p.folder() / "grovik3"); }

// "Add new..." with the parametric way and the typed name.
void add_parametric(scenario::Program& p, const std::string& name) {
  p.click(1658, 6018);
  p.type(1660, 6165, name);
  p.click(1660, 6740);
  p.click(1660, 6167);
}

const int iso_fields[9] = {6753, 6754, 6755, 6756, 6757, 6758, 6759, 6760, 6761};

bool shown_field(const scenario::Program& p, int dialog, int id) { return p.field(dialog, id).state != kit::fs_hidden; }

// The values typed into the fields the chosen type shows, in the order d1 .. a.
void type_dimensions(scenario::Program& p, const std::vector<std::string>& values) {
  for (std::size_t k = 0; k < values.size(); ++k)
    if (shown_field(p, 1675, iso_fields[k])) p.type(1675, iso_fields[k], values[k]);
}

TEST(ParametricScenario, IsoElectrodeFromDefinitionToListedObject) {
  scenario::Program p;
  fs::create_directories(p.folder() / "Libraries/Electrodes/Caps");
  put_generator(p);
  p.start();
  p.menu(40060);
  add_parametric(p, "a16");

  // Dialog 1675 with the A0 defaults: the A0 fields shown, the others replaced by their "-".
  ASSERT_TRUE(p.shown(1675));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.field(1675, 6741).value, 6764);
  EXPECT_EQ(p.field(1675, 6742).value, 1);
  EXPECT_EQ(p.text(1675, 6753), "16.000");
  EXPECT_EQ(p.text(1675, 6759), "10.500");
  for (int k = 0; k < 9; ++k) {
    const bool a0 = k == 0 || k == 2 || k == 3 || k == 5 || k == 6;
    EXPECT_EQ(shown_field(p, 1675, iso_fields[k]), a0) << k;
    EXPECT_EQ(shown_field(p, 1675, 6770 + k), !a0) << k;
  }

  // B0 shows d2 and a; back to A0, the values typed into fields that were hidden meanwhile stay.
  p.select(1675, 6742, 2);
  EXPECT_EQ(p.field(1675, 6741).value, 6765);
  EXPECT_TRUE(shown_field(p, 1675, 6754));
  EXPECT_TRUE(shown_field(p, 1675, 6761));
  EXPECT_FALSE(shown_field(p, 1675, 6757));
  p.type(1675, 6754, "7");
  p.select(1675, 6742, 1);
  EXPECT_FALSE(shown_field(p, 1675, 6754));
  EXPECT_EQ(p.field(1675, 6741).value, 6764);
  p.select(1675, 6742, 5);
  EXPECT_EQ(p.text(1675, 6754), "7");
  EXPECT_TRUE(shown_field(p, 1675, 6757));

  // D0 is not built.
  p.select(1675, 6742, 4);
  p.answer_box(1);
  p.click(1675, 6763);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes().back().text, "This function is not yet available for type D0");
  EXPECT_EQ(p.boxes().back().title, "Save to library...");

  // A refused check: its message, the dialog open with what was typed, nothing written.
  p.select(1675, 6742, 1);
  p.type(1675, 6753, "3");
  p.answer_box(1);
  p.click(1675, 6763);
  EXPECT_EQ(p.boxes().back().text, "Geometric parameter d1 has to be greater than 4mm.");
  EXPECT_TRUE(p.shown(1675));
  EXPECT_EQ(p.text(1675, 6753), "3");

  // An F1 cap that passes the checks but whose flank sphere cannot reach the face edge.
  p.select(1675, 6742, 5);
  type_dimensions(p, {"10", "8", "6", "40", "1", "20", "10"});
  p.answer_box(1);
  p.click(1675, 6763);
  EXPECT_EQ(p.boxes().back().text, "The dimensions cannot be meshed; please change them.");
  EXPECT_EQ(p.boxes().back().title, "Save to library...");
  EXPECT_TRUE(p.shown(1675));
  EXPECT_TRUE(files_in(p.folder() / "Libraries/Electrodes/Caps").empty());
  EXPECT_FALSE(p.exists("mesh3.txt"));

  // The A0 defaults again: the object and its mesh are written, listed, selected and previewed.
  p.select(1675, 6742, 1);
  type_dimensions(p, {"16", "6", "12", "40", "8", "20", "10.5", "3", "30"});
  const std::size_t boxes_before = p.boxes().size();
  p.click(1675, 6763);
  EXPECT_EQ(p.boxes().size(), boxes_before);
  EXPECT_FALSE(p.shown(1675));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(files_in(p.folder() / "Libraries/Electrodes/Caps"), (std::vector<std::string>{"A16.gen", "A16.mob"}));
  EXPECT_FALSE(p.exists("mesh3.txt"));
  EXPECT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"A16"}));
  EXPECT_EQ(p.field(1658, 6068).value, 1);
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Created by 6-face building blocks (editable)");
  EXPECT_EQ(p.app().object_library.mesh_type, 1);
  EXPECT_EQ(p.app().paths.object_file, p.path("Libraries/Electrodes/Caps/A16.mob"));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);

  // The object file: no revision line, mesh type 1 and the 20 blocks as laid out.
  const std::string mob = p.read_file("Libraries/Electrodes/Caps/A16.mob");
  EXPECT_EQ(mob.substr(0, mob.find('\n') + 1), "   1\r\n");
  core::BuildingBlockSet stored;
  ASSERT_TRUE(meshgen::read_building_block_object(p.path("Libraries/Electrodes/Caps/A16.mob"), stored));
  EXPECT_EQ(stored.block_count, 20);
  EXPECT_EQ(stored.block_points, library::lay_out_iso_electrode(library::iso_a0, {}).block_points);
  formats::generated_mesh::GeneratedMesh mesh;
  ASSERT_TRUE(formats::generated_mesh::read(p.path("Libraries/Electrodes/Caps/A16.gen"), mesh));
  // The preview is the generated mesh: its outer faces reach the cap's radius and length.
  EXPECT_GT(kit::facet_count(p.scene()), 0);
  float xmax = 0, zmax = 0;
  for (float x : p.scene().x) xmax = std::max(xmax, x);
  for (float z : p.scene().z) zmax = std::max(zmax, z);
  EXPECT_NEAR(xmax, 8.0f, 1e-3f);
  EXPECT_NEAR(zmax, 20.0f, 1e-3f);
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(ParametricScenario, StandardSheetsAndTheCancel) {
  scenario::Program p;
  fs::create_directories(p.folder() / "Libraries/Workpieces/Sheets");
  put_generator(p);
  p.start();
  p.menu(40002);

  // A refused size leaves the dialog open; the squared sheet then has 30 blocks.
  add_parametric(p, "plate");
  ASSERT_TRUE(p.shown(1676));
  p.type(1676, 6790, "5");
  p.answer_box(1);
  p.click(1676, 6795);
  EXPECT_EQ(p.boxes().back().text, "Geometric parameter l1 is too small compared to geometric parameter R.");
  EXPECT_EQ(p.boxes().back().title, "Save to library...");
  EXPECT_TRUE(p.shown(1676));
  EXPECT_EQ(p.app().object_library.shape_parameters[0], 5.0f);
  // A round mesh too large for the generator's division counts: its message, nothing written.
  p.type(1676, 6790, "9999");
  p.type(1676, 6793, "400");
  p.answer_box(1);
  p.click(1676, 6795);
  EXPECT_NE(p.boxes().back().text.find("element divisions outside 1 to 999"), std::string::npos);
  EXPECT_TRUE(p.shown(1676));
  EXPECT_TRUE(files_in(p.folder() / "Libraries/Workpieces/Sheets").empty());
  p.type(1676, 6793, "4.5");
  p.type(1676, 6790, "12");
  p.click(1676, 6795);
  EXPECT_FALSE(p.shown(1676));
  core::BuildingBlockSet stored;
  ASSERT_TRUE(meshgen::read_building_block_object(p.path("Libraries/Workpieces/Sheets/Plate.mob"), stored));
  EXPECT_EQ(stored.block_count, 30);
  EXPECT_TRUE(p.exists("Libraries/Workpieces/Sheets/Plate.gen"));
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Created by 6-face building blocks (editable)");

  // The rectangular sheet shows l2 and has 32 blocks.
  add_parametric(p, "strip");
  p.select(1676, 6780, 2);
  EXPECT_EQ(p.field(1676, 6779).value, 6797);
  for (int id = 6790; id <= 6793; ++id) EXPECT_TRUE(shown_field(p, 1676, id)) << id;
  for (int id = 6786; id <= 6789; ++id) EXPECT_FALSE(shown_field(p, 1676, id)) << id;
  p.click(1676, 6795);
  ASSERT_TRUE(meshgen::read_building_block_object(p.path("Libraries/Workpieces/Sheets/Strip.mob"), stored));
  EXPECT_EQ(stored.block_count, 32);
  EXPECT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"Plate", "Strip"}));
  EXPECT_EQ(p.field(1658, 6068).value, 2);

  // Squared again hides l2 and shows its "-"; "Cancel" goes back with the selected object.
  add_parametric(p, "other");
  p.select(1676, 6780, 2);
  p.select(1676, 6780, 1);
  EXPECT_EQ(p.field(1676, 6779).value, 6796);
  EXPECT_FALSE(shown_field(p, 1676, 6791));
  EXPECT_TRUE(shown_field(p, 1676, 6787));
  p.click(1676, 6794);
  EXPECT_TRUE(p.shown(1658));
  EXPECT_FALSE(p.exists("Libraries/Workpieces/Sheets/Other.mob"));
  EXPECT_EQ(p.app().object_library.mesh_type, 1);
  EXPECT_EQ(p.unanswered(), 0);
}

// A generator that cannot be run: its message, the dialog open, no object listed.
TEST(ParametricScenario, GeneratorFailureKeepsTheDialogOpen) {
  scenario::Program p;
  fs::create_directories(p.folder() / "Libraries/Workpieces/Sheets");
  p.start();
  p.menu(40002);
  add_parametric(p, "plate");
  p.answer_box(1);
  p.click(1676, 6795);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_TRUE(p.shown(1676));
  EXPECT_FALSE(p.exists("Libraries/Workpieces/Sheets/Plate.mob"));
  EXPECT_FALSE(p.exists("Libraries/Workpieces/Sheets/Plate.gen"));
  EXPECT_TRUE(p.field(1658, 6068).items.empty());
}

}  // namespace
