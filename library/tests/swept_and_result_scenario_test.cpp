// New library objects from a 2D mesh and from a result, headless, from "Add object..." to the listed
// object: a ring revolved and saved, an extrusion with its refusal of a revolution, a damaged 2D mesh;
// object 2 of a binary step saved, a damaged result, a wrong extension; the bytes of the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "formats/initial_result_file.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "library/result_object_mesh.hpp"
#include "library/swept_object.hpp"
#include "library_fixture.hpp"
#include "scenario/program.hpp"

namespace fs = std::filesystem;
namespace fx = library_fixture;

namespace {

constexpr const char* caps = "Libraries/Electrodes/Caps";
const char* damaged_text = "File is damaged or contain inappropriate data";

// Object 1: one quadrilateral from radius 5 to 10, 2 high; object 2: a square further out.
const std::string ring_msh =
    "8\n"
    "1 5 0\n2 10 0\n3 10 2\n4 5 2\n5 12 0\n6 14 0\n7 14 2\n8 12 2\n"
    "2\n"
    "1 1 2 3 4 1 0.0\n"
    "2 5 6 7 8 2 0.0\n";

std::string padded(const std::string& s, std::size_t width) { return s + std::string(width - s.size(), ' '); }

void add_object(scenario::Program& p, const std::string& name, int way, const std::string& file) {
  p.click(1658, 6018);
  p.type(1660, 6165, name);
  p.click(1660, way);
  p.answer_file(p.path(file));
  p.click(1660, 6167);
}

std::vector<std::string> listed(const scenario::Program& p) { return p.field(1658, 6068).items; }

TEST(SweptAndResultScenario, RingRevolvedAndSaved) {
  scenario::Program p;
  fx::write_pair(p.folder() / caps, "Cap", 6, 1.0f);
  p.start();
  p.write_file("Work/ring.msh", ring_msh);
  p.menu(40060);
  add_object(p, "ring", 6083, "Work/ring.msh");
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].filter, "Mesh files|*.msh;*.MSH|");
  EXPECT_EQ(p.choosers()[0].title, "Select KALVEN 2D mesh file");
  EXPECT_EQ(p.choosers()[0].rule, kit::FolderRule::make_current);

  // Extruded by default: 5 layers of the one quadrilateral, object 2 flat beside it.
  EXPECT_TRUE(p.shown(1663));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::swept_object);
  EXPECT_EQ(p.field(1663, 6236).caption, "Specify width:");
  EXPECT_EQ(p.field(1663, 6248).value, 40085);
  EXPECT_EQ(kit::facet_count(p.scene()), 1 + 22);

  // Revolve: a full ring, its labels and angle; two divisions become three.
  p.click(1663, 6646);
  EXPECT_EQ(p.field(1663, 6236).caption, "Specify angle:");
  EXPECT_EQ(p.field(1663, 6238).caption, "deg.");
  EXPECT_EQ(p.text(1663, 6237), "360.0000");
  p.enter(1663, 6245, "2", 6247);
  EXPECT_EQ(p.text(1663, 6245), "3");
  // Three elements in a closed ring: 3 x 4 faces remain, and the flat square.
  EXPECT_EQ(kit::facet_count(p.scene()), 1 + 12);
  const std::uint32_t highlight = kit::rgb(255, 238, 0);
  EXPECT_EQ(kit::material_colour(p.scene(), 1), highlight);

  p.click(1663, 6234);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_FALSE(p.shown(1663));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(listed(p), (std::vector<std::string>{"Cap", "Ring"}));
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Extruded from KALVEN 2D mesh (not editable)");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  // The angles are turned with pi as 3.1415925 in single precision: 120 and 240 degrees land a little
  // off the exact values.
  const std::string mob = p.path(std::string(caps) + "/Ring.mob");
  EXPECT_EQ(p.app().paths.object_file, mob);
  EXPECT_EQ(p.read_file(std::string(caps) + "/Ring.mob"), "  4.00\r\n   4\r\n       0\r\n");
  EXPECT_EQ(
      p.read_file(std::string(caps) + "/Ring.gen"),
      padded(mob, 256) + "\r\n" +
          "     12      3\r\n"
          "      1       0.5000000E+01       0.0000000E+00       0.0000000E+00\r\n"
          "      2       0.1000000E+02       0.0000000E+00       0.0000000E+00\r\n"
          "      3       0.1000000E+02       0.0000000E+00       0.2000000E+01\r\n"
          "      4       0.5000000E+01       0.0000000E+00       0.2000000E+01\r\n"
          "      5      -0.2499999E+01       0.4330128E+01       0.0000000E+00\r\n"
          "      6      -0.4999999E+01       0.8660255E+01       0.0000000E+00\r\n"
          "      7      -0.4999999E+01       0.8660255E+01       0.2000000E+01\r\n"
          "      8      -0.2499999E+01       0.4330128E+01       0.2000000E+01\r\n"
          "      9      -0.2500001E+01      -0.4330126E+01       0.0000000E+00\r\n"
          "     10      -0.5000003E+01      -0.8660252E+01       0.0000000E+00\r\n"
          "     11      -0.5000003E+01      -0.8660252E+01       0.2000000E+01\r\n"
          "     12      -0.2500001E+01      -0.4330126E+01       0.2000000E+01\r\n"
          "           1         1         4         3         2         1         8         7         6         5\r\n"
          "           2         1         8         7         6         5        12        11        10         9\r\n"
          "           3         1        12        11        10         9         4         3         2         1\r\n");
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(SweptAndResultScenario, RevolutionRefusedAndDamagedMesh) {
  scenario::Program p;
  fx::write_pair(p.folder() / caps, "Cap", 6, 1.0f);
  p.start();
  // Object 2 reaches from 12 to 14: 0.05 x 14 < 12 and 2 > 0.42, so it turns; a strip from 0.4 to 10
  // does not.
  p.write_file("Work/strip.MSH", "4\n1 0.4 0\n2 10 0\n3 10 1\n4 0.4 1\n1\n1 1 2 3 4 1 0\n");
  p.menu(40060);
  add_object(p, "strip", 6083, "Work/strip.MSH");
  ASSERT_TRUE(p.shown(1663));
  // The only object of its mesh is drawn in object 1's colour.
  EXPECT_EQ(kit::material_colour(p.scene(), 1), kit::rgb(0, 187, 255));
  p.answer_box(1);
  p.click(1663, 6646);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "The inner radius (minimum x-value) is too small. Extrusion is selected");
  EXPECT_EQ(p.boxes()[0].title, "Revolve -> Extrude");
  EXPECT_EQ(p.field(1663, 6645).value, 1);
  EXPECT_EQ(p.field(1663, 6238).caption, "mm");

  // Another mesh file that is damaged: its box, the library with its preview, no file.
  p.write_file("Work/bad.msh", "4\n1 0 0\n2 1 0\n3 1 1\n4 0 1\n1\n1 1 2 3 9 1 0\n");
  p.answer_file(p.path("Work/bad.msh"));
  p.answer_box(1);
  p.click(1663, 6232);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, damaged_text);
  EXPECT_EQ(p.boxes()[1].title, "Select KALVEN 2D mesh file...");
  EXPECT_FALSE(p.shown(1663));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  EXPECT_EQ(listed(p), (std::vector<std::string>{"Cap"}));
  EXPECT_FALSE(p.exists(std::string(caps) + "/Strip.mob"));

  // A wrong spelling of the extension is refused before anything is read.
  p.write_file("Work/ring.Msh", ring_msh);
  p.answer_box(1);
  add_object(p, "other", 6083, "Work/ring.Msh");
  ASSERT_EQ(p.boxes().size(), 3u);
  EXPECT_EQ(p.boxes()[2].text, "File type must be *.msh");
  EXPECT_FALSE(p.shown(1663));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.unanswered(), 0);
}

// Two elements stacked in z: element 1 of object 2, element 2 of object 1.
std::string two_object_step() {
  std::vector<float> xyz;
  for (int layer = 0; layer < 3; ++layer)
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
      xyz.insert(xyz.end(), {x, y, float(layer)});
  const std::vector<std::int32_t> conn = {1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::vector<std::int32_t> objects = {2, 1};
  std::vector<std::byte> out;
  EXPECT_TRUE(formats::initial_result_file::encode({12, 2, xyz, conn, objects}, out).ok());
  return std::string(reinterpret_cast<const char*>(out.data()), out.size());
}

TEST(SweptAndResultScenario, ObjectOfAStepSaved) {
  scenario::Program p;
  fx::write_pair(p.folder() / caps, "Cap", 6, 1.0f);
  p.start();
  p.write_file("Work/case_fem2.R3D", two_object_step());
  p.menu(40060);
  add_object(p, "taken", 6171, "Work/case_fem2.R3D");
  ASSERT_EQ(p.choosers().size(), 1u);
  EXPECT_EQ(p.choosers()[0].title, "Select result file");
  EXPECT_EQ(p.choosers()[0].initial, p.path("Work"));
  EXPECT_EQ(p.choosers()[0].filter, "Result files|*.neu;*.r3d;*.NEU;*.R3D|");
  EXPECT_EQ(p.choosers()[0].rule, kit::FolderRule::make_current);
  EXPECT_TRUE(p.shown(121));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::result_object);
  // Object 1 is chosen and highlighted: 2 x 6 - 2 faces.
  EXPECT_EQ(kit::facet_count(p.scene()), 10);
  EXPECT_EQ(kit::material_colour(p.scene(), 1), kit::rgb(255, 238, 0));
  // Object 5 is lowered to the limit, 2.
  p.enter(121, 1638, "5", 1643);
  EXPECT_EQ(p.text(121, 1638), "2");
  EXPECT_EQ(kit::material_colour(p.scene(), 2), kit::rgb(255, 238, 0));

  p.click(121, 1643);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_FALSE(p.shown(121));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(listed(p), (std::vector<std::string>{"Cap", "Taken"}));
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Saved from object mesh (not editable)");
  const std::string mob = p.path(std::string(caps) + "/Taken.mob");
  EXPECT_EQ(p.read_file(std::string(caps) + "/Taken.mob"), "  4.00\r\n   3\r\n       0\r\n");
  EXPECT_EQ(
      p.read_file(std::string(caps) + "/Taken.gen"),
      padded(mob, 256) + "\r\n" +
          "      8      1\r\n"
          "      1       0.0000000E+00       0.0000000E+00       0.0000000E+00\r\n"
          "      2       0.1000000E+01       0.0000000E+00       0.0000000E+00\r\n"
          "      3       0.1000000E+01       0.1000000E+01       0.0000000E+00\r\n"
          "      4       0.0000000E+00       0.1000000E+01       0.0000000E+00\r\n"
          "      5       0.0000000E+00       0.0000000E+00       0.1000000E+01\r\n"
          "      6       0.1000000E+01       0.0000000E+00       0.1000000E+01\r\n"
          "      7       0.1000000E+01       0.1000000E+01       0.1000000E+01\r\n"
          "      8       0.0000000E+00       0.1000000E+01       0.1000000E+01\r\n"
          "           1         1         1         2         3         4         5         6         7         8\r\n");

  // The next choice starts at the last file; a cancelled change keeps the dialog and draws nothing.
  p.click(1658, 6018);
  p.type(1660, 6165, "again");
  p.click(1660, 6171);
  p.answer_file(p.path("Work/case_fem2.R3D"));
  p.click(1660, 6167);
  ASSERT_EQ(p.choosers().size(), 2u);
  EXPECT_EQ(p.choosers()[1].initial, p.path("Work/case_fem2.R3D"));
  const std::size_t scenes = kit::facet_count(p.scene());
  p.answer_file(std::nullopt);
  p.click(121, 6172);
  EXPECT_TRUE(p.shown(121));
  EXPECT_EQ(std::size_t(kit::facet_count(p.scene())), scenes);

  // A neutral file spelt ".Neu" is refused; a damaged step closes the dialog for the library.
  p.write_file("Work/case_fem2.Neu", "title\n0 0\n");
  p.answer_file(p.path("Work/case_fem2.Neu"));
  p.answer_box(1);
  p.click(121, 6172);
  EXPECT_EQ(p.boxes().back().text, "File type must be *.neu");
  EXPECT_EQ(p.boxes().back().title, "Select result file...");
  EXPECT_TRUE(p.shown(121));
  p.write_file("Work/short.r3d", two_object_step().substr(0, 8 * 80));
  p.answer_file(p.path("Work/short.r3d"));
  p.answer_box(1);
  p.click(121, 6172);
  EXPECT_EQ(p.boxes().back().text, damaged_text);
  EXPECT_EQ(p.boxes().back().title, "Open result file...");
  EXPECT_FALSE(p.shown(121));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  EXPECT_FALSE(p.exists(std::string(caps) + "/Again.mob"));
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
