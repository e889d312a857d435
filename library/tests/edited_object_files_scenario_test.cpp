// A building-block object of the library and its mesh file stay a pair however the block editor is
// left: headless, with the sample objects and the real block mesh generator. The editor's generator
// runs (its view, "Update mesh", "Delete selected block") leave both files as they were; only "Save and
// close" writes them, and then together.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>

#include "block_fixtures.hpp"
#include "core/building_block_set.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/headless.hpp"
#include "kit/scene.hpp"
#include "library/sample_objects.hpp"
#include "meshgen/meshgen.hpp"
#include "scenario/program.hpp"

namespace {

namespace fs = std::filesystem;
namespace hl = kit::headless;
namespace gm = formats::generated_mesh;

constexpr const char* caps = "Libraries/Electrodes/ISO caps";

std::string in_caps(const std::string& name) { return std::string(caps) + "/" + name; }

struct Pair {
  std::string mob, gen;
};

// Byte for byte, told without the bytes (a mesh file has thousands of lines).
::testing::AssertionResult same_bytes(const std::string& a, const std::string& b) {
  if (a == b) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the bytes differ (" << a.size() << " and " << b.size() << " bytes)";
}

Pair read_pair(const scenario::Program& p, const std::string& stem) {
  return {p.read_file(in_caps(stem + ".mob")), p.read_file(in_caps(stem + ".gen"))};
}

// What a mesh file holds: its highest block number, its nodes and its elements.
struct MeshCounts {
  int blocks = 0, nodes = 0, elements = 0;
  bool operator==(const MeshCounts&) const = default;
};

std::ostream& operator<<(std::ostream& o, const MeshCounts& c) {
  return o << c.blocks << " blocks, " << c.nodes << " nodes, " << c.elements << " elements";
}

MeshCounts counts_of(const std::string& gen_path) {
  gm::GeneratedMesh m;
  if (!gm::read(gen_path, m)) return {};
  MeshCounts c{0, m.node_count(), m.element_count()};
  for (int e = 1; e <= m.element_count(); ++e) c.blocks = std::max(c.blocks, int(m.object_ids(e)));
  return c;
}

// The blocks of an object file meshed afresh under another name: what its own mesh file must hold.
MeshCounts counts_for_object(const scenario::Program& p, const std::string& stem, int& block_count) {
  core::BuildingBlockSet set;
  if (!meshgen::read_building_block_object(p.path(in_caps(stem + ".mob")), set)) return {};
  block_count = set.block_count;
  const fs::path fresh = p.folder() / "fresh";
  fs::create_directories(fresh);
  if (meshgen::generate_block_mesh((fresh / "Check.mob").string(), set) != meshgen::GenerateStatus::ok) return {};
  return counts_of((fresh / "Check.gen").string());
}

// The files of the category: the two sample caps, and whatever the test made.
std::set<std::string> files_in_caps(const scenario::Program& p) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(p.folder() / caps)) names.insert(e.path().filename().string());
  return names;
}

const std::set<std::string> samples_and_copy{"A0_16x20.mob", "A0_16x20.gen", "F1_16x20.mob",
                                             "F1_16x20.gen", "A0_16x20_1.mob", "A0_16x20_1.gen"};

// A program folder with the sample objects and the real generator; the electrode library open on them.
void start_with_samples(scenario::Program& p) {
  fs::create_symlink(fixtures::grovik3_path(), p.folder() / "grovik3");
  ASSERT_TRUE(library::write_sample_objects(p.folder()));
  p.start();
  p.menu(40060);
  ASSERT_TRUE(p.shown(1658));
  ASSERT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"A0_16x20", "F1_16x20"}));
}

// The sample cap A0_16x20 duplicated, the copy opened in the block editor and its selected block
// deleted: the view shows the mesh of the 19 blocks left, the copy's files are still the sample's.
void delete_a_block_of_a_copy(scenario::Program& p, Pair& before) {
  start_with_samples(p);
  p.click(1658, 6198);  // "Duplicate..."
  ASSERT_EQ(p.field(1658, 6068).items, (std::vector<std::string>{"A0_16x20", "A0_16x20_1", "F1_16x20"}));
  before = read_pair(p, "A0_16x20_1");
  ASSERT_TRUE(same_bytes(before.mob, p.read_file(in_caps("A0_16x20.mob"))));
  ASSERT_TRUE(same_bytes(before.gen, p.read_file(in_caps("A0_16x20.gen"))));
  EXPECT_EQ(counts_of(p.path(in_caps("A0_16x20_1.gen"))), (MeshCounts{20, 1116, 828}));

  p.click(1658, 6159);  // "Edit..."
  ASSERT_TRUE(p.shown(110));
  ASSERT_EQ(p.app().block_editor_state.set.block_count, 20);
  EXPECT_EQ(p.scene().x.size(), 1116u);  // the scene has a vertex for each node of the mesh
  p.click(110, 1394);  // "Delete selected block"
  ASSERT_EQ(p.app().block_editor_state.set.block_count, 19);
  EXPECT_TRUE(p.boxes().empty());
  // The editor shows the mesh of the 19 blocks; the files on disk are untouched.
  EXPECT_EQ(p.scene().x.size(), 1089u);
  const Pair now = read_pair(p, "A0_16x20_1");
  EXPECT_TRUE(same_bytes(now.mob, before.mob));
  EXPECT_TRUE(same_bytes(now.gen, before.gen));
}

// To the mesh-control page, a division changed there and its "Update mesh" pressed.
void update_on_mesh_control_page(scenario::Program& p) {
  p.click(110, 1395);  // "Go to mesh control ->"
  hl::step_spin(114, 1408, 2);
  p.run();
  p.click(114, 1419);  // "Update mesh"
}

// Every way the editor can be left, or not left, without "Save and close": the object file and its
// mesh keep their bytes, and nothing else is left beside them. Dialogs 110 and 114 have no Cancel, so
// Escape (and the window manager's close request on them, which gives what Escape gives) does nothing:
// the editor stays open on its edits.
TEST(EditedObjectFiles, EveryWayOutButSaveKeepsThePair) {
  struct Way {
    const char* name;
    std::function<void(scenario::Program&)> steps;
    bool program_ends;
  };
  const Way ways[] = {
      {"the main window's close box",
       [](scenario::Program& p) {
         hl::close_request();
         p.run();
       },
       true},
      {"Exit", [](scenario::Program& p) { p.menu(40005); }, true},
      {"Escape and the window's close box on the geometry page",
       [](scenario::Program& p) {
         p.click(110, 1336);  // "Update mesh"
         hl::press_escape(110);
         hl::dialog_close_request(110);  // the window manager's close box
         p.run();
         EXPECT_TRUE(p.shown(110));
       },
       false},
      {"Escape and the close box on the mesh-control page after its \"Update mesh\"",
       [](scenario::Program& p) {
         update_on_mesh_control_page(p);
         ASSERT_TRUE(p.shown(114));
         hl::press_escape(114);
         hl::dialog_close_request(114);  // the window manager's close box
         p.run();
         EXPECT_TRUE(p.shown(114));
       },
       false},
      {"the close box with the mesh-control page open",
       [](scenario::Program& p) {
         update_on_mesh_control_page(p);
         hl::close_request();
         p.run();
       },
       true},
      {"the electrode library opened again from the menu",
       [](scenario::Program& p) {
         p.menu(40060);
         EXPECT_TRUE(p.shown(1658));
       },
       false},
      {"the close box after going back to the geometry page",
       [](scenario::Program& p) {
         p.click(110, 1395);
         p.click(114, 1420);  // "<- Go to geometry control"
         ASSERT_TRUE(p.shown(110));
         hl::close_request();
         p.run();
       },
       true},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    scenario::Program p;
    Pair before;
    delete_a_block_of_a_copy(p, before);
    way.steps(p);
    EXPECT_EQ(p.running(), !way.program_ends);
    const Pair after = read_pair(p, "A0_16x20_1");
    EXPECT_TRUE(same_bytes(after.mob, before.mob));
    EXPECT_TRUE(same_bytes(after.gen, before.gen));
    EXPECT_EQ(files_in_caps(p), samples_and_copy);
    EXPECT_TRUE(p.boxes().empty());
  }
}

// "Save and close" on either page writes the object file and the mesh of its blocks together.
TEST(EditedObjectFiles, SaveAndCloseWritesBothFilesTogether) {
  for (const int page : {110, 114}) {
    SCOPED_TRACE(page);
    scenario::Program p;
    Pair before;
    delete_a_block_of_a_copy(p, before);
    if (page == 114) {
      update_on_mesh_control_page(p);
      p.click(114, 1422);  // "Save and close"
    } else {
      p.click(110, 1334);  // "Save and close"
    }
    EXPECT_FALSE(p.shown(page));
    EXPECT_TRUE(p.shown(1658));
    EXPECT_TRUE(p.app().block_editor.last_save_ok);
    EXPECT_FALSE(same_bytes(read_pair(p, "A0_16x20_1").mob, before.mob));
    int blocks = 0;
    const MeshCounts fresh = counts_for_object(p, "A0_16x20_1", blocks);
    EXPECT_EQ(blocks, 19);
    EXPECT_EQ(fresh.blocks, 19);
    EXPECT_EQ(counts_of(p.path(in_caps("A0_16x20_1.gen"))), fresh);
    if (page == 110) {
      EXPECT_EQ(fresh, (MeshCounts{19, 1089, 801}));
    }
    EXPECT_EQ(files_in_caps(p), samples_and_copy);
    EXPECT_FALSE(p.exists("mesh3.txt"));
    EXPECT_TRUE(p.boxes().empty());
  }
}

// The library opened again from the menu while the editor is open selects its first object; "Save and
// close" still writes the object being edited, never the one the library now shows.
TEST(EditedObjectFiles, SaveAfterTheLibraryReopenedWritesTheEditedObject) {
  scenario::Program p;
  Pair before;
  delete_a_block_of_a_copy(p, before);
  const Pair sample = read_pair(p, "A0_16x20");
  p.menu(40060);
  ASSERT_TRUE(p.shown(110));
  p.click(110, 1334);  // "Save and close"
  EXPECT_TRUE(p.app().block_editor.last_save_ok);
  const Pair untouched = read_pair(p, "A0_16x20");
  EXPECT_TRUE(same_bytes(untouched.mob, sample.mob));
  EXPECT_TRUE(same_bytes(untouched.gen, sample.gen));
  int blocks = 0;
  const MeshCounts fresh = counts_for_object(p, "A0_16x20_1", blocks);
  EXPECT_EQ(blocks, 19);
  EXPECT_EQ(counts_of(p.path(in_caps("A0_16x20_1.gen"))), fresh);
  EXPECT_EQ(files_in_caps(p), samples_and_copy);
}

// A new building-block object that the program's end leaves unsaved: neither of its files is made,
// though the editor has shown its mesh.
TEST(EditedObjectFiles, UnsavedNewObjectLeavesNoFiles) {
  scenario::Program p;
  start_with_samples(p);
  p.click(1658, 6018);  // "Add new..."
  p.type(1660, 6165, "bb");
  p.click(1660, 6167);
  ASSERT_TRUE(p.shown(110));
  EXPECT_EQ(kit::facet_count(p.scene()), 150);  // the unit cube of 5 x 5 x 5 elements
  p.click(110, 1336);
  hl::close_request();
  p.run();
  EXPECT_FALSE(p.running());
  EXPECT_EQ(files_in_caps(p),
            (std::set<std::string>{"A0_16x20.mob", "A0_16x20.gen", "F1_16x20.mob", "F1_16x20.gen"}));
  EXPECT_TRUE(p.boxes().empty());
}

}  // namespace
