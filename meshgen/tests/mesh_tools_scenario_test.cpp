// The refinement and deletion tools in the whole program, driven as the object library drives them: a
// stand-in for the library's handler opens each tool with the selected object, passes the tool
// dialogs' events on with their action codes, and on "Save" names the new object beside the old one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/generated_mesh_file.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "mesh_checker.hpp"
#include "meshgen/mesh_tools.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"
#include "shell/routing.hpp"
#include "tool_objects.hpp"

namespace {

namespace rd = meshgen::refine_dialog;
namespace dd = meshgen::delete_dialog;
namespace gm = formats::generated_mesh;

// What the library holds for the tools: the selected object, its mesh type and the tools' states.
struct Library {
  std::string object_path;
  std::int32_t mesh_type = 0;
  meshgen::RefineToolState refine;
  meshgen::DeleteToolState remove;
  int failed_saves = 0;
};
Library* library = nullptr;

// The new object's path: the selected object's name with "_1", in its folder.
std::string new_object_path(const std::string& path) { return path.substr(0, path.size() - 4) + "_1.mob"; }

int library_handler(shell::AppState& app, int operation, int) {
  Library& l = *library;
  using RA = meshgen::RefineMeshAction;
  using DA = meshgen::DeleteElementsAction;
  auto refine = [&](RA a, const std::string& out = "") {
    return meshgen::refine_object_mesh(l.refine, app.program, out, l.object_path, l.mesh_type, a);
  };
  auto remove = [&](DA a, const std::string& out = "") {
    return meshgen::run_delete_elements_dialog(l.remove, app.program, out, l.object_path, l.mesh_type, a);
  };
  switch (operation) {
    case 43:
      kit::DialogRef{rd::id}.show(15, 70);
      refine(RA::open);
      break;
    case 44:
      refine(RA::refine);
      break;
    case 45:
      refine(RA::close);
      kit::DialogRef{rd::id}.hide();
      break;
    case 46: {
      const std::string out = new_object_path(l.object_path);
      if (!refine(RA::save, out)) {
        ++l.failed_saves;
        break;  // the library stops after a failed save
      }
      refine(RA::close);
      kit::DialogRef{rd::id}.hide();
      l.object_path = out;
      break;
    }
    case 47:
      refine(RA::region_changed);
      break;
    case 52:
      kit::DialogRef{dd::id}.show(15, 70);
      remove(DA::open);
      break;
    case 53:
      remove(DA::remove);
      break;
    case 54:
      remove(DA::close);
      kit::DialogRef{dd::id}.hide();
      break;
    case 55: {
      const std::string out = new_object_path(l.object_path);
      if (!remove(DA::save, out)) {
        ++l.failed_saves;
        break;
      }
      remove(DA::close);
      kit::DialogRef{dd::id}.hide();
      l.object_path = out;
      break;
    }
    case 56:
    case 57:
      remove(DA::region_changed);
      break;
    default:
      break;
  }
  return 0;
}

class MeshToolsScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    library = &lib;
    shell::register_handler(p.app(), shell::Handler::object_library, &library_handler);
    p.start();
    std::filesystem::create_directories(p.folder() / "Libraries" / "Workpieces" / "Test");
  }
  void TearDown() override { library = nullptr; }
  std::string object(const std::string& name) { return p.path("Libraries/Workpieces/Test/" + name); }
  void open(int operation, const std::string& path, std::int32_t mesh_type) {
    lib.object_path = path;
    lib.mesh_type = mesh_type;
    shell::route_call(p.app(), shell::Handler::object_library, operation, 2);
    p.run();
  }
  int state(int dialog, int field) { return *kit::DialogRef{dialog}.field_state(field); }
  float radius(int dialog) const { return dialog == rd::id ? lib.refine.region.radius : lib.remove.region.radius; }
  meshgen::MeshToolStage stage(int dialog) const { return dialog == rd::id ? lib.refine.stage : lib.remove.stage; }
  int material_facets(int material) {
    int n = 0;
    for (int m : p.scene().facet_material) n += m == material;
    return n;
  }

  Library lib;
  scenario::Program p;
};

TEST_F(MeshToolsScenario, RefineAColumnOfABlockWithACylinderAndSaveIt) {
  const std::string path = object("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(4, 4, 4));
  open(43, path, 3);
  ASSERT_TRUE(p.shown(rd::id));
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  // The user picks "Cylinder", then types the axis through the middle of the block and a radius.
  p.click(rd::id, rd::cylinder);
  for (int id : rd::centre2) EXPECT_EQ(state(rd::id, id), kit::fs_enabled);
  p.enter(rd::id, 6503, "2", 6504);
  p.enter(rd::id, 6504, "2", 6505);
  p.enter(rd::id, 6505, "-1", 6506);
  p.enter(rd::id, 6506, "2", 6507);
  p.enter(rd::id, 6507, "2", 6508);
  p.enter(rd::id, 6508, "5", 6509);
  p.enter(rd::id, 6509, "1.5", 6503);
  EXPECT_EQ(lib.refine.region.kind, 2);
  EXPECT_FLOAT_EQ(lib.refine.region.radius, 1.5f);
  // The 2 x 2 x 4 column is selected and every other element touches it: all 96 faces stand out.
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_enabled);
  EXPECT_EQ(kit::vertex_count(p.scene()), 125 + 80);
  EXPECT_EQ(material_facets(2), 96);
  EXPECT_EQ(material_facets(3), 42);
  EXPECT_EQ(p.app().program.scene_capacity, 6 * 64 + 42);

  p.click(rd::id, rd::run);
  EXPECT_TRUE(p.boxes().empty());
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_enabled);
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  const int elements = lib.refine.refined.element_count, nodes = lib.refine.refined.node_count;
  EXPECT_EQ(kit::vertex_count(p.scene()), nodes);

  p.click(rd::id, rd::save);
  EXPECT_EQ(lib.failed_saves, 0);
  EXPECT_FALSE(p.shown(rd::id));
  EXPECT_EQ(lib.mesh_type, 5);
  const std::string out = object("Block_1.mob");
  EXPECT_EQ(lib.object_path, out);
  EXPECT_EQ(p.read_file("Libraries/Workpieces/Test/Block_1.mob"), "  4.00\r\n   5\r\n   0\r\n");
  gm::GeneratedMesh saved;
  ASSERT_TRUE(gm::read(object("Block_1.gen"), saved));
  EXPECT_EQ(saved.title, out);
  EXPECT_EQ(saved.element_count(), elements);
  EXPECT_EQ(saved.node_count(), nodes);
  const meshcheck::Report r = meshcheck::check_mesh(saved);
  EXPECT_GT(r.min_jacobian, 0.0);
  EXPECT_EQ(r.unmatched_boundary_edges, 0);
  EXPECT_EQ(r.inner_boundary_faces, 0);
  EXPECT_NEAR(r.volume, 64.0, 1e-3);
  // The opened object stays as it was.
  gm::GeneratedMesh original;
  ASSERT_TRUE(gm::read(object("Block.gen"), original));
  EXPECT_EQ(original.element_count(), 64);
}

TEST_F(MeshToolsScenario, DeleteElementsOfATwoBlockObjectWithExpandToggled) {
  const std::string path = object("Blocks.mob");
  fixtures::write_old_block_object(path);
  open(52, path, 1);
  ASSERT_TRUE(p.shown(dd::id));
  EXPECT_EQ(lib.remove.opened.node_count, 45) << "placed in the blocks' frames and merged";
  EXPECT_EQ(*kit::DialogRef{dd::id}.get_check(dd::expand), 1);
  // A ball around the node (1, 1, 1) taking the eight elements around it: all of block 1.
  p.enter(dd::id, 6900, "1", 6901);
  p.enter(dd::id, 6901, "1", 6902);
  p.enter(dd::id, 6902, "1", 6906);
  p.enter(dd::id, 6906, "1.8", 6900);
  EXPECT_EQ(state(dd::id, dd::run), kit::fs_enabled);
  const int highlighted_expanded = material_facets(2);
  // Unchecked, only the elements wholly inside are highlighted.
  p.click(dd::id, dd::expand);
  EXPECT_EQ(lib.remove.expand, 0);
  EXPECT_LT(material_facets(2), highlighted_expanded);
  EXPECT_EQ(kit::vertex_count(p.scene()), 45 + 114);

  p.click(dd::id, dd::run);
  EXPECT_EQ(state(dd::id, dd::save), kit::fs_enabled);
  EXPECT_EQ(lib.remove.result.element_count, 16 - 8);
  p.click(dd::id, dd::save);
  EXPECT_EQ(lib.mesh_type, 8);
  EXPECT_EQ(p.read_file("Libraries/Workpieces/Test/Blocks_1.mob"), "  4.00\r\n   8\r\n   0\r\n");
  gm::GeneratedMesh saved;
  ASSERT_TRUE(gm::read(object("Blocks_1.gen"), saved));
  EXPECT_EQ(saved.element_count(), 8);
  EXPECT_EQ(saved.node_count(), 45 - 18) << "block 1's nodes off the common face go";
  EXPECT_EQ(saved.title, object("Blocks_1.mob"));
}

// A radius not above 0 is refused with one box naming the field: the radius, the selection and the
// picture stay those of the radius before.
TEST_F(MeshToolsScenario, DeletionRefusesARadiusNotAboveZero) {
  const std::string path = object("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(4, 4, 4));
  open(52, path, 3);
  ASSERT_TRUE(p.shown(dd::id));
  p.enter(dd::id, 6906, "1.8", 6900);
  ASSERT_FLOAT_EQ(lib.remove.region.radius, 1.8f);
  ASSERT_EQ(state(dd::id, dd::run), kit::fs_enabled);
  const auto codes = lib.remove.codes;
  const int highlighted = material_facets(2);
  const auto vertices = kit::vertex_count(p.scene());

  for (const char* typed : {"0", "-3", "-0", "1E-50" /* 0 in single precision */}) {
    SCOPED_TRACE(typed);
    const std::size_t boxes = p.boxes().size();
    p.answer_box(1);
    p.enter(dd::id, 6906, typed, 6900);
    ASSERT_EQ(p.boxes().size(), boxes + 1);
    EXPECT_EQ(p.boxes().back().title, "Value out of range");
    EXPECT_EQ(p.boxes().back().text,
              "The value typed for \"Radius\" is out of range: enter a number above 0.\n"
              "The field keeps its previous value.");
    EXPECT_EQ(p.text(dd::id, 6906), "1.800");
    EXPECT_FLOAT_EQ(lib.remove.region.radius, 1.8f);
    EXPECT_EQ(lib.remove.codes, codes);
    EXPECT_EQ(state(dd::id, dd::run), kit::fs_enabled);
    EXPECT_EQ(material_facets(2), highlighted);
    EXPECT_EQ(kit::vertex_count(p.scene()), vertices);
  }
  // A small radius above 0 is taken.
  p.enter(dd::id, 6906, "0.01", 6900);
  EXPECT_FLOAT_EQ(lib.remove.region.radius, 0.01f);
  EXPECT_EQ(p.unanswered(), 0);
}

// Both tools refuse a radius not above 0 alike, whether the field is left for another field, by a click
// on the tool's button in the same gesture or by Enter (which presses the button without leaving it): one box naming the field; the radius, the selection and the
// picture stay those of the radius before; and the click is dropped with the value, so nothing is refined
// or deleted with the radius kept. A later click on the button works.
TEST_F(MeshToolsScenario, BothToolsRefuseARadiusNotAboveZeroAndTheClickThatLeftIt) {
  struct Tool {
    const char* name;
    int open_operation, dialog, radius, centre1_x, run, save, cancel;
  };
  const Tool tools[] = {{"refine", 43, rd::id, rd::radius, rd::centre1[0], rd::run, rd::save, rd::cancel},
                        {"delete", 52, dd::id, dd::radius, dd::centre1[0], dd::run, dd::save, dd::cancel}};
  const std::string path = object("Block.mob");
  fixtures::write_mesh_object(path, 3, fixtures::unit_block(4, 4, 4));
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    open(t.open_operation, path, 3);
    ASSERT_TRUE(p.shown(t.dialog));
    p.enter(t.dialog, t.radius, "1.8", t.centre1_x);
    ASSERT_EQ(state(t.dialog, t.run), kit::fs_enabled);
    const auto codes = t.dialog == rd::id ? lib.refine.codes : lib.remove.codes;
    const int highlighted = material_facets(2);
    const auto vertices = kit::vertex_count(p.scene());

    enum How { left_for_a_field, left_by_a_click_on_the_button, enter_pressed };
    for (const How how : {left_for_a_field, left_by_a_click_on_the_button, enter_pressed}) {
      for (const char* typed : {"0", "-3", "-0", "1E-50" /* 0 in single precision */}) {
        SCOPED_TRACE(std::string(typed) + " " + std::to_string(how));
        const std::size_t boxes = p.boxes().size();
        p.answer_box(1);
        p.type(t.dialog, t.radius, typed);
        if (how == left_by_a_click_on_the_button)
          p.click(t.dialog, t.run);
        else if (how == enter_pressed) {
          kit::headless::press_enter(t.dialog);
          p.run();
        } else
          p.leave(t.dialog, t.radius, t.centre1_x);
        ASSERT_EQ(p.boxes().size(), boxes + 1);
        EXPECT_EQ(p.boxes().back().title, "Value out of range");
        EXPECT_EQ(p.boxes().back().text,
                  "The value typed for \"Radius\" is out of range: enter a number above 0.\n"
                  "The field keeps its previous value.");
        EXPECT_EQ(p.text(t.dialog, t.radius), "1.800");
        EXPECT_FLOAT_EQ(radius(t.dialog), 1.8f);
        EXPECT_EQ(t.dialog == rd::id ? lib.refine.codes : lib.remove.codes, codes);
        EXPECT_EQ(stage(t.dialog), meshgen::MeshToolStage::opened) << "nothing refined or deleted";
        EXPECT_EQ(state(t.dialog, t.save), kit::fs_disabled);
        EXPECT_EQ(state(t.dialog, t.run), kit::fs_enabled);
        EXPECT_EQ(material_facets(2), highlighted);
        EXPECT_EQ(kit::vertex_count(p.scene()), vertices);
      }
    }
    const std::size_t boxes = p.boxes().size();
    // Enter with a radius typed acts on that radius, as a click after leaving the field would.
    p.type(t.dialog, t.radius, "2.5");
    kit::headless::press_enter(t.dialog);
    p.run();
    EXPECT_FLOAT_EQ(radius(t.dialog), 2.5f);
    EXPECT_NE(t.dialog == rd::id ? lib.refine.codes : lib.remove.codes, codes) << "the larger ball selects more";
    EXPECT_EQ(stage(t.dialog), meshgen::MeshToolStage::done);
    p.enter(t.dialog, t.radius, "1.8", t.centre1_x);
    ASSERT_EQ(stage(t.dialog), meshgen::MeshToolStage::opened);
    p.click(t.dialog, t.run);
    EXPECT_EQ(stage(t.dialog), meshgen::MeshToolStage::done);
    EXPECT_EQ(state(t.dialog, t.save), kit::fs_enabled);
    EXPECT_EQ(p.boxes().size(), boxes);
    // A small radius above 0 is taken.
    p.enter(t.dialog, t.radius, "0.01", t.centre1_x);
    EXPECT_FLOAT_EQ(radius(t.dialog), 0.01f);
    p.click(t.dialog, t.cancel);
    ASSERT_FALSE(p.shown(t.dialog));
  }
  EXPECT_EQ(p.unanswered(), 0);
}

TEST_F(MeshToolsScenario, ADamagedObjectIsReportedAndLeavesTheToolDisabled) {
  const std::string path = object("Broken.mob");
  p.write_file("Libraries/Workpieces/Test/Broken.mob", "  4.00\r\n   3\r\n   0\r\n");
  p.write_file("Libraries/Workpieces/Test/Broken.gen", "Broken\r\n     8     1\r\n");
  open(43, path, 3);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Refine mesh...");
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(state(rd::id, rd::run), kit::fs_disabled);
  EXPECT_EQ(state(rd::id, rd::save), kit::fs_disabled);
  EXPECT_THROW(p.click(rd::id, rd::run), kit::headless::ScriptError) << "Refine stays disabled";
}

}  // namespace
