// Hexahedral bulk-data meshes imported as new library objects, headless: the way chosen in "Add
// object...", the object listed with its mesh-type line and previewed, the bytes of both files; a
// damaged file gives its box and leaves no file, cut anywhere; the writer's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "library/new_mesh_object.hpp"
#include "library_fixture.hpp"
#include "scenario/program.hpp"

namespace fs = std::filesystem;
namespace fx = library_fixture;

namespace {

constexpr const char* caps = "Libraries/Electrodes/Caps";

// Identifiers from 101, the element's corners in reverse: the object gets nodes 1..8 in file order.
const std::string bdf =
    "$ a unit cube\n"
    "GRID         101              0.      0.      0.\n"
    "GRID         102              1.      0.      0.\n"
    "GRID         103              1.      1.      0.\n"
    "GRID         104              0.      1.      0.\n"
    "GRID         105              0.      0.      1.\n"
    "GRID         106              1.      0.      1.\n"
    "GRID         107              1.      1.      1.\n"
    "GRID         108              0.      1.   2.5-1\n"
    "CHEXA          1       1     101     102     103     104     105     106+\n"
    "+            107     108\n";

std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

// The ".gen" of the cube above, titled with its object path.
std::string cube_gen(const std::string& title) {
  return padded(title, 256) + "\r\n" +
         "      8      1\r\n"
         "      1       0.0000000E+00       0.0000000E+00       0.0000000E+00\r\n"
         "      2       0.1000000E+01       0.0000000E+00       0.0000000E+00\r\n"
         "      3       0.1000000E+01       0.1000000E+01       0.0000000E+00\r\n"
         "      4       0.0000000E+00       0.1000000E+01       0.0000000E+00\r\n"
         "      5       0.0000000E+00       0.0000000E+00       0.1000000E+01\r\n"
         "      6       0.1000000E+01       0.0000000E+00       0.1000000E+01\r\n"
         "      7       0.1000000E+01       0.1000000E+01       0.1000000E+01\r\n"
         "      8       0.0000000E+00       0.1000000E+01       0.2500000E+00\r\n"
         "           1         1         1         2         3         4         5         6         7         8\r\n";
}

const char* short_object = "  4.00\r\n   6\r\n       0\r\n";

void add_imported(scenario::Program& p, const std::string& name, const std::string& file) {
  p.click(1658, 6018);
  p.type(1660, 6165, name);
  p.click(1660, 6599);
  p.answer_file(p.path(file));
  p.click(1660, 6167);
}

TEST(HexMeshImportScenario, ImportedListedAndPreviewed) {
  scenario::Program p;
  fx::write_pair(p.folder() / caps, "Cap", 6, 1.0f);
  p.start();
  p.write_file("Work/cube.bdf", bdf);
  p.menu(40060);
  add_imported(p, "cube", "Work/cube.bdf");

  EXPECT_TRUE(p.boxes().empty());
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].filter, "NASTRAN Bulk Data File|*.bdf;*.BDF|");
  EXPECT_EQ(p.choosers()[0].rule, kit::FolderRule::make_current);
  EXPECT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"Cap", "Cube"}));
  EXPECT_EQ(p.field(1658, 6068).value, 2);
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Imported external mesh (not editable)");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  EXPECT_EQ(kit::facet_count(p.scene()), 6);
  const std::string mob = p.path(std::string(caps) + "/Cube.mob");
  EXPECT_EQ(p.app().paths.object_file, mob);
  EXPECT_EQ(p.read_file(std::string(caps) + "/Cube.mob"), short_object);
  EXPECT_EQ(p.read_file(std::string(caps) + "/Cube.gen"), cube_gen(mob));
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(HexMeshImportScenario, DamagedFileGivesItsBoxAndNoFile) {
  scenario::Program p;
  fx::write_pair(p.folder() / caps, "Cap", 6, 1.0f);
  std::string bad = bdf;
  bad.replace(bad.find("+            107     108"), 24, "+            107     912");
  p.start();
  p.write_file("Work/bad.bdf", bad);
  p.menu(40060);
  p.answer_box(1);
  add_imported(p, "bad", "Work/bad.bdf");
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text,
            "File is damaged or contain inappropriate data\nline 11: CHEXA names node 912, which no GRID card defines");
  EXPECT_EQ(p.boxes()[0].title, "Select standard format hexahedral mesh file...");
  EXPECT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"Cap"}));
  EXPECT_FALSE(fs::exists(p.folder() / caps / "Bad.mob"));
  EXPECT_FALSE(fs::exists(p.folder() / caps / "Bad.gen"));
  EXPECT_EQ(p.unanswered(), 0);
}

// The file cut at every byte: the object is written whole, or a box is shown (unscripted: the test
// reads the box records only) and no file is left.
TEST(HexMeshImportScenario, EveryCutImportsOrFailsCleanly) {
  scenario::Program p;
  p.start();
  const fs::path folder = p.folder() / caps;
  fs::create_directories(folder);
  const std::string mob = (folder / "Cut.mob").string(), gen = (folder / "Cut.gen").string();
  for (std::size_t n = 0; n <= bdf.size(); ++n) {
    p.write_file("Work/cut.bdf", bdf.substr(0, n));
    const std::size_t boxes = p.boxes().size();
    const int status = library::import_nastran_hex_mesh(mob, p.path("Work/cut.bdf"));
    if (status == 0) {
      EXPECT_EQ(p.boxes().size(), boxes) << n;
      EXPECT_TRUE(fs::exists(mob) && fs::exists(gen)) << n;
    } else {
      EXPECT_EQ(p.boxes().size(), boxes + 1) << n;
      EXPECT_FALSE(fs::exists(mob) || fs::exists(gen)) << n;
    }
    fs::remove(mob);
    fs::remove(gen);
  }
}

// The writer refuses before anything is written, and takes the ".gen" back when the object file fails.
TEST(HexMeshImportScenario, WriterRefusalsLeaveNoFile) {
  scenario::Program p;
  const fs::path folder = p.folder() / caps;
  fs::create_directories(folder);
  auto big = [](int nodes) {
    formats::generated_mesh::GeneratedMesh g = fx::one_element(1.0f);
    g.coordinates.create(3, nodes, 0.0f);
    return g;
  };
  const std::string long_name = std::string(300, 'a') + ".mob";
  struct Refusal {
    std::string path;
    formats::generated_mesh::GeneratedMesh mesh;
    std::string detail;
  };
  const std::vector<Refusal> refusals = {
      {(folder / "Big.mob").string(), big(100000), "The mesh has more than 99999 nodes or elements."},
      {(folder / long_name).string(), fx::one_element(1.0f), "The path is longer than 256 characters."},
      {(folder / "Odd.txt").string(), fx::one_element(1.0f), "File type must be *.mob"},
  };
  for (const Refusal& r : refusals) {
    const formats::Outcome o = meshgen::write_new_mesh_object(r.path, 6, r.mesh);
    EXPECT_FALSE(o.ok()) << r.path;
    EXPECT_EQ(o.detail, r.detail);
  }
  EXPECT_TRUE(fs::is_empty(folder));

  // An object file that cannot be replaced (a folder stands in its place): the new ".gen" goes again.
  fs::create_directories(folder / "Held.mob");
  EXPECT_EQ(meshgen::write_new_mesh_object((folder / "Held.mob").string(), 3, fx::one_element(1.0f)).status,
            formats::Status::write_failed);
  EXPECT_FALSE(fs::exists(folder / "Held.gen"));

  // Written: the short object file of each type.
  for (int type : {3, 4, 6}) {
    const fs::path mob = folder / ("T" + std::to_string(type) + ".mob");
    ASSERT_TRUE(meshgen::write_new_mesh_object(mob.string(), type, fx::one_element(1.0f)).ok());
    EXPECT_EQ(p.read_file(std::string(caps) + "/T" + std::to_string(type) + ".mob"),
              "  4.00\r\n   " + std::to_string(type) + "\r\n       0\r\n");
    EXPECT_TRUE(fs::exists(folder / ("T" + std::to_string(type) + ".gen")));
  }
}

}  // namespace
