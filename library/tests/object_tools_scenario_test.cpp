// The library's tools driven through the dialogs, headless: electrode cooling found, shown, saved and
// previewed; scaling with the aspect ratio locked; a damaged object refused; refinement and element
// deletion saved as new objects with generated names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/view_state.hpp"
#include "electrode_meshes.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "kit/scene.hpp"
#include "library_fixture.hpp"
#include "scenario/program.hpp"
#include "sysio/atomic_file.hpp"

namespace fx = library_fixture;
namespace em = electrode_meshes;
namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;

namespace {

constexpr const char* caps = "Libraries/Electrodes/Caps";

std::string in_caps(const std::string& name) { return std::string(caps) + "/" + name; }
std::vector<std::string> items(const scenario::Program& p) { return p.field(1658, 6068).items; }
int state(const scenario::Program& p, int dialog, int field) { return p.field(dialog, field).state; }

// An electrode of mesh type 6, radius 8 and height 20, with a bore from z = 10 up.
const em::Electrode cap{8, 4, false, 8.0f, 20.0f, {{2, 5, 2, 5, 2}}};

void write_cap(const scenario::Program& p, const std::string& stem) {
  fx::write_object(p.folder() / caps / (stem + ".mob"), fx::other_type(6));
  ASSERT_TRUE(gm::write(p.folder() / caps / (stem + ".gen"), em::make(cap)).ok());
}

int facets_of_material(const kit::SceneData& s, int m) {
  return int(std::count(s.facet_material.begin(), s.facet_material.end(), m));
}

float scene_top(const scenario::Program& p) {
  const auto& z = p.scene().z;
  return z.empty() ? 0.0f : *std::max_element(z.begin(), z.end());
}

TEST(ObjectToolsScenario, CoolingFoundSavedAndPreviewed) {
  scenario::Program p;
  write_cap(p, "Cap");
  p.start();
  p.menu(40060);
  ASSERT_EQ(items(p), std::vector<std::string>{"Cap"});
  const std::string gen_before = p.read_file(in_caps("Cap.gen"));

  p.click(1658, 6389);  // Cooling...
  EXPECT_TRUE(p.shown(1667));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(kit::model::find_dialog(1667)->x, 15);
  for (int id : {6390, 6392, 6394, 6393}) EXPECT_EQ(state(p, 1667, id), kit::fs_enabled) << id;

  p.click(1667, 6390);  // Add electrode cooling
  // The bore's bottom (16 faces) and its walls (4 x 4 x 2 faces) in the cooling colour.
  EXPECT_EQ(facets_of_material(p.scene(), 2), 16 + 32);
  EXPECT_EQ(kit::material_colour(p.scene(), 2), kit::rgb(150, 255, 255));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);

  EXPECT_EQ(state(p, 1667, 6391), kit::fs_disabled);  // the manual way is not offered

  // A repaint before the marks are saved shows them as they stand.
  kit::headless::expose();
  p.run();
  EXPECT_EQ(facets_of_material(p.scene(), 2), 16 + 32);
  EXPECT_TRUE(p.shown(1667));

  p.click(1667, 6394);  // Save
  EXPECT_FALSE(p.shown(1667));
  EXPECT_TRUE(p.shown(1658));
  lob::LibraryObject saved;
  ASSERT_TRUE(lob::read(p.path(in_caps("Cap.mob")), saved).ok());
  EXPECT_FLOAT_EQ(saved.revision, 4.0f);
  EXPECT_EQ(saved.mesh_type, 6);
  EXPECT_EQ(saved.cooling_count(), 5 * 5 + 4 * 4 * 2);  // bottom nodes, then the wall rings above it
  EXPECT_EQ(saved.cooling_size, em::make(cap).node_count());
  EXPECT_TRUE(std::is_sorted(saved.cooling_nodes.begin(), saved.cooling_nodes.end()));
  EXPECT_EQ(p.read_file(in_caps("Cap.gen")), gen_before);

  // The library preview shows the saved cooling faces.
  p.select(1658, 6068, 1);
  EXPECT_EQ(facets_of_material(p.scene(), 2), 16 + 32);

  // Removed and saved: the count 0 and nothing after it.
  p.click(1658, 6389);
  p.click(1667, 6392);
  EXPECT_EQ(facets_of_material(p.scene(), 2), 0);
  p.click(1667, 6394);
  EXPECT_EQ(p.read_file(in_caps("Cap.mob")), "  4.00\r\n   6\r\n       0\r\n");
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(ObjectToolsScenario, BuildingBlockCapKeepsItsMeshInTheObjectFile) {
  scenario::Program p;
  lob::LibraryObject o = fx::block_with_mesh(1.0f);
  const gm::GeneratedMesh g = em::make(cap);
  o.coordinates = g.coordinates;
  o.connectivity = g.connectivity;
  o.object_ids = g.object_ids;
  fx::write_object(p.folder() / caps / "Block.mob", o);
  p.start();
  p.menu(40060);
  p.click(1658, 6389);
  p.click(1667, 6390);
  p.click(1667, 6394);
  lob::LibraryObject saved;
  ASSERT_TRUE(lob::read(p.path(in_caps("Block.mob")), saved).ok());
  EXPECT_EQ(saved.mesh_type, 1);
  ASSERT_TRUE(saved.has_mesh);
  EXPECT_EQ(saved.node_count(), g.node_count());
  EXPECT_EQ(saved.cooling_count(), 5 * 5 + 4 * 4 * 2);
  EXPECT_FALSE(p.exists(in_caps("Block.gen")));
  p.select(1658, 6068, 1);
  EXPECT_EQ(facets_of_material(p.scene(), 2), 16 + 32);
}

TEST(ObjectToolsScenario, CancelAndDamagedObjects) {
  scenario::Program p;
  write_cap(p, "Cap");
  p.write_file(in_caps("Bad.mob"), "  4.00\r\n   6\r\n       1\r\n       9\r\n       3\r\n");
  p.write_file(in_caps("Bad.gen"), p.read_file(in_caps("Cap.gen")));
  p.write_file(in_caps("Para.mob"), "  4.00\r\n   7\r\n");
  p.start();
  p.menu(40060);
  ASSERT_EQ(items(p), (std::vector<std::string>{"Bad", "Cap", "Para"}));

  // Cancel leaves the file as it was.
  p.select(1658, 6068, 2);
  const std::string mob = p.read_file(in_caps("Cap.mob"));
  p.click(1658, 6389);
  p.click(1667, 6390);
  p.click(1667, 6393);
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.read_file(in_caps("Cap.mob")), mob);
  EXPECT_EQ(facets_of_material(p.scene(), 2), 0);

  // A damaged object: the message under the tool's title, and only Cancel works.
  p.select(1658, 6068, 1);
  p.answer_box(1);
  p.click(1658, 6389);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(p.boxes()[0].title, "Edit electrode cooling...");
  for (int id : {6390, 6392, 6394}) EXPECT_EQ(state(p, 1667, id), kit::fs_disabled) << id;
  EXPECT_EQ(state(p, 1667, 6393), kit::fs_enabled);
  p.click(1667, 6393);
  EXPECT_TRUE(p.shown(1658));

  // Scaling is not offered for a parametric object.
  p.select(1658, 6068, 3);
  EXPECT_EQ(state(p, 1658, 6388), kit::fs_disabled);
  p.select(1658, 6068, 2);
  EXPECT_EQ(state(p, 1658, 6388), kit::fs_enabled);
}

TEST(ObjectToolsScenario, ScaledWithTheAspectRatioLocked) {
  scenario::Program p;
  write_cap(p, "Cap");
  p.start();
  p.menu(40060);
  const std::string mob = p.read_file(in_caps("Cap.mob"));

  p.click(1658, 6388);  // Scale...
  EXPECT_TRUE(p.shown(1668));
  EXPECT_FALSE(p.shown(1658));
  EXPECT_EQ(p.text(1668, 6411), "20.0000");
  EXPECT_EQ(p.text(1668, 6412), "100.00");
  p.click(1668, 6408);  // Lock aspect ratio
  p.enter(1668, 6411, "30", 6412);
  EXPECT_EQ(p.text(1668, 6414), "150.00");
  EXPECT_EQ(p.text(1668, 6409), "24.0000");
  EXPECT_EQ(p.field(1668, 6408).value, 1);

  const core::ViewCamera camera = p.app().camera;
  p.click(1668, 6407);  // Save
  EXPECT_FALSE(p.shown(1668));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.read_file(in_caps("Cap.mob")), mob);  // a type-6 object keeps its object file
  gm::GeneratedMesh g;
  ASSERT_TRUE(gm::read(p.path(in_caps("Cap.gen")), g).ok());
  float lo = 1e9f, hi = -1e9f;
  for (int k = 1; k <= g.node_count(); ++k) {
    lo = std::min(lo, g.coordinates(1, k));
    hi = std::max(hi, g.coordinates(1, k));
  }
  EXPECT_NEAR(lo, -8.0f, 1e-4f);  // scaled about the minimum
  EXPECT_NEAR(hi, 16.0f, 1e-4f);
  // The preview shows the scaled object with the camera as it was.
  EXPECT_NEAR(scene_top(p), 30.0f, 1e-4f);
  EXPECT_EQ(p.app().camera.orientation, camera.orientation);
  EXPECT_FLOAT_EQ(p.app().camera.distance, camera.distance);
}

// A scale that would take the object beyond the model space is refused at "Save": the fields show the
// sizes and scales the object keeps (16 x 16 x 20 mm at 100 %), not the refused ones, with the lock as
// it was; the files are untouched and the dialog stays for another value.
TEST(ObjectToolsScenario, ARefusedScaleShowsTheSizesTheObjectKeeps) {
  scenario::Program p;
  write_cap(p, "Cap");
  p.start();
  p.menu(40060);
  const std::string mob = p.read_file(in_caps("Cap.mob")), gen = p.read_file(in_caps("Cap.gen"));
  p.click(1658, 6388);
  ASSERT_TRUE(p.shown(1668));

  struct Case {
    bool lock;
    int field;
    const char* typed;
    int next;
  };
  const Case cases[] = {
      {false, 6412, "1e30", 6413},  // scale x
      {false, 6409, "3e9", 6410},   // size x
      {true, 6414, "1e12", 6412},   // scale z, all three following it
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.field) + " = " + k.typed);
    if (p.field(1668, 6408).value != int(k.lock)) p.click(1668, 6408);
    const std::size_t boxes = p.boxes().size();
    p.enter(1668, k.field, k.typed, k.next);
    ASSERT_EQ(p.boxes().size(), boxes);
    p.answer_box(1);
    p.click(1668, 6407);  // Save
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().title, "Scale object...");
    EXPECT_EQ(p.boxes().back().text,
              "Coordinates are limited to -1.0E+09 to 1.0E+09 mm, and these sizes would take the object beyond "
              "them.\nThe object stays as it is.");
    EXPECT_TRUE(p.shown(1668));
    EXPECT_EQ(p.text(1668, 6409), "16.0000");
    EXPECT_EQ(p.text(1668, 6410), "16.0000");
    EXPECT_EQ(p.text(1668, 6411), "20.0000");
    for (int f : {6412, 6413, 6414}) EXPECT_EQ(p.text(1668, f), "100.00") << f;
    EXPECT_EQ(p.field(1668, 6408).value, int(k.lock));
    EXPECT_EQ(p.read_file(in_caps("Cap.mob")), mob);
    EXPECT_EQ(p.read_file(in_caps("Cap.gen")), gen);
  }

  // A size within the limit is taken from the kept values: z 30 mm with the lock, x and y follow.
  p.enter(1668, 6411, "30", 6412);
  EXPECT_EQ(p.text(1668, 6409), "24.0000");
  EXPECT_EQ(p.text(1668, 6414), "150.00");
  p.click(1668, 6407);
  EXPECT_FALSE(p.shown(1668));
  EXPECT_NEAR(scene_top(p), 30.0f, 1e-4f);
  EXPECT_EQ(p.unanswered(), 0);
}

TEST(ObjectToolsScenario, RefinedAndThinnedObjectsGetGeneratedNames) {
  scenario::Program p;
  write_cap(p, "Cap");
  p.start();
  p.menu(40060);

  auto refine_and_save = [&] {
    p.click(1658, 6488);  // Refine...
    EXPECT_TRUE(p.shown(1670));
    EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::mesh_refinement);
    p.click(1670, 6492);  // Refine mesh >>
    p.click(1670, 6490);  // Save
    EXPECT_FALSE(p.shown(1670));
    EXPECT_TRUE(p.shown(1658));
  };
  // A save that cannot be written says so and changes neither the list nor the selection.
  p.click(1658, 6488);
  p.click(1670, 6492);
  sysio::test_hooks::WriteFaults full_disk;
  full_disk.fail_after_bytes = 0;
  sysio::test_hooks::set_write_faults(full_disk);
  p.answer_box(1);
  p.click(1670, 6490);
  sysio::test_hooks::reset_write_faults();
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Refine mesh...");
  EXPECT_TRUE(p.shown(1670));
  EXPECT_EQ(items(p), std::vector<std::string>{"Cap"});
  EXPECT_EQ(p.app().paths.object_file, p.path(in_caps("Cap.mob")));
  EXPECT_FALSE(p.exists(in_caps("Cap_1.mob")));
  p.click(1670, 6489);  // Cancel

  refine_and_save();
  EXPECT_EQ(items(p), (std::vector<std::string>{"Cap", "Cap_1"}));
  EXPECT_EQ(p.field(1658, 6068).value, 2);
  EXPECT_EQ(p.app().paths.object_file, p.path(in_caps("Cap_1.mob")));
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Refined mesh (not editable)");
  EXPECT_TRUE(p.exists(in_caps("Cap_1.gen")));
  refine_and_save();
  EXPECT_EQ(items(p), (std::vector<std::string>{"Cap", "Cap_1", "Cap_1_1"}));
  p.select(1658, 6068, 1);
  refine_and_save();
  EXPECT_EQ(items(p), (std::vector<std::string>{"Cap", "Cap_1", "Cap_1_1", "Cap_2"}));
  EXPECT_EQ(p.field(1658, 6068).value, 4);

  // Deletion the same way, with its own view mode and mesh type; Cancel keeps the selection.
  p.select(1658, 6068, 1);
  p.click(1658, 6890);
  EXPECT_TRUE(p.shown(1678));
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::element_deletion);
  p.click(1678, 6908);
  EXPECT_TRUE(p.shown(1658));
  EXPECT_EQ(p.app().paths.object_file, p.path(in_caps("Cap.mob")));
  p.click(1658, 6890);
  p.click(1678, 6907);
  p.click(1678, 6909);
  EXPECT_EQ(items(p), (std::vector<std::string>{"Cap", "Cap_1", "Cap_1_1", "Cap_2", "Cap_3"}));
  EXPECT_EQ(p.text(1658, 6029), "Mesh type: Mesh with deleted elements (not editable)");
  lob::LibraryObject head;
  ASSERT_TRUE(lob::read(p.path(in_caps("Cap_3.mob")), head).ok());
  EXPECT_EQ(head.mesh_type, 8);
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
