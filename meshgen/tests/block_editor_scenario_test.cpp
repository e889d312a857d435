// The building-block editor in the whole program, headless, with the real block mesh generator: a new
// object as the library starts it, blocks added and shaped, mesh control set, saved and reopened; the
// repaint rule; a failing generator; and the editor's guards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "block_fixtures.hpp"
#include "formats/building_block_object_file.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/scene.hpp"
#include "mesh_checker.hpp"
#include "meshgen/block_editor.hpp"
#include "meshgen/meshgen.hpp"
#include "scenario/program.hpp"
#include "shell/handlers.hpp"

namespace {

namespace fs = std::filesystem;
using core::Handler;

constexpr std::uint32_t blue = kit::rgb(0, 187, 255), yellow = kit::rgb(255, 238, 0);

// What the library stand-in saw: the operation and the word that tells it whether the editor's save
// succeeded.
struct LibraryCall {
  int op;
  bool saved;
};
std::vector<LibraryCall> library_calls;

// Stands in for the object library's operations 11 and 12: the editor's page goes, the library's
// dialog comes back.
int library_stand_in(shell::AppState& app, int op, int) {
  library_calls.push_back({op, app.block_editor.last_save_ok});
  if (op == 11 || op == 12) {
    const int page = op == 11 ? meshgen::geometry_page : meshgen::mesh_control_page;
    kit::DialogRef{page}.hide();
    kit::select_dialog(1658);
  }
  return 0;
}

class BlockEditorScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    library_calls.clear();
    fs::create_directories(p.folder() / "Libraries/Electrodes/Caps");
    object = p.path("Libraries/Electrodes/Caps/block3.mob");
    mesh = p.path("Libraries/Electrodes/Caps/block3.gen");
    // The real generator behind a script that counts its runs.
    install_generator("echo run >> runs.log\nexec \"" + fixtures::grovik3_path() + "\"");
    shell::register_handler(p.app(), Handler::object_library, &library_stand_in);
    p.start();
  }
  void install_generator(const std::string& body) {
    p.write_file("grovik3", "#!/bin/sh\n" + body + "\n");
    ::chmod(p.path("grovik3").c_str(), 0755);
  }
  int generator_runs() const {
    const std::string log = p.read_file("runs.log");
    return int(std::count(log.begin(), log.end(), '\n'));
  }
  int block(int action, int arg = 0) { return shell::call_handler(p.app(), Handler::block_mesher, action, arg); }

  // The library's order for a new object.
  void library_new_object() {
    p.app().paths.object_file = object;
    kit::select_dialog(meshgen::geometry_page);
    block(7);
    kit::DialogRef{meshgen::geometry_page}.show(15, 70);
    block(2);
    block(4);
  }
  // The library's order for editing an existing object.
  void library_edit_object() {
    kit::DialogRef{1658}.hide();
    kit::select_dialog(meshgen::geometry_page);
    p.app().loop.view_mode = core::ViewMode::main_view;
    block(6);
    kit::DialogRef{meshgen::geometry_page}.show(15, 70);
    block(2);
    block(4);
  }
  void spin(int dialog, int field, int delta) {
    kit::headless::step_spin(dialog, field, delta);
    p.run();
  }
  int facets_in(std::uint32_t colour) const {
    const kit::SceneData& s = p.scene();
    int n = 0;
    for (int f = 1; f <= kit::facet_count(s); ++f)
      n += kit::material_colour(s, s.facet_material[std::size_t(f - 1)]) == colour;
    return n;
  }
  std::string label(int id) const { return p.field(meshgen::geometry_page, id).caption; }

  scenario::Program p;
  std::string object, mesh;
};

TEST_F(BlockEditorScenario, NewObjectShapedMeshedSavedAndReopened) {
  library_new_object();
  // One Cartesian unit cube, 5 x 5 x 5, shown once with the fit used up.
  EXPECT_EQ(p.text(110, 1086), "1");
  EXPECT_EQ(p.text(110, 1087), "1");
  EXPECT_EQ(label(1162), "x:");
  EXPECT_EQ(label(1173), "y:");
  EXPECT_EQ(label(1195), "z:");
  EXPECT_EQ(label(1184), "mm");
  EXPECT_EQ(p.field(110, 1310).value, 1);
  EXPECT_EQ(kit::facet_count(p.scene()), 150);
  EXPECT_EQ(facets_in(blue), 150);
  EXPECT_FALSE(p.app().program.fit_view_request);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::block_editor);
  EXPECT_NE(p.app().window.graphics_windows[0], 0);
  EXPECT_EQ(generator_runs(), 1);

  // Repaints and resizes of an unchanged set draw again without a generator run.
  kit::headless::expose();
  kit::headless::resize(1000, 700);
  p.run();
  EXPECT_EQ(generator_runs(), 1);

  // Three blocks: two unit cubes stacked above the mesh, the last one selected and yellow.
  spin(110, 1086, 2);
  EXPECT_EQ(p.text(110, 1086), "3");
  EXPECT_EQ(p.text(110, 1087), "3");
  EXPECT_EQ(p.text(110, 1116), "4.000");  // origin z of block 3: above block 2 at 2
  EXPECT_EQ(kit::facet_count(p.scene()), 450);
  EXPECT_EQ(facets_in(yellow), 150);
  EXPECT_EQ(generator_runs(), 2);

  // Block 2 becomes cylindrical: the quarter ring, its frame kept.
  spin(110, 1087, -1);
  EXPECT_EQ(p.text(110, 1087), "2");
  EXPECT_EQ(p.text(110, 1116), "2.000");
  p.click(110, 1311);
  EXPECT_EQ(label(1162), "r:");
  EXPECT_EQ(label(1173), "s:");
  EXPECT_EQ(label(1195), "z:");
  EXPECT_EQ(label(1184), "deg.");
  EXPECT_EQ(label(1215), "mm");
  EXPECT_EQ(p.text(110, 1315), "0.500");   // corner 1 r
  EXPECT_EQ(p.text(110, 1323), "90.000");  // corner 3 s
  EXPECT_EQ(p.text(110, 1116), "2.000");   // origin kept
  p.click(110, 1336);                      // "Update mesh"

  // Mesh control of block 2: eight elements in direction 1, dense towards corner 2.
  p.click(110, 1395);
  EXPECT_FALSE(p.shown(110));
  ASSERT_TRUE(p.shown(114));
  EXPECT_EQ(p.text(114, 1406), "3");
  EXPECT_EQ(p.text(114, 1407), "2");
  EXPECT_EQ(p.text(114, 1408), "5");
  spin(114, 1408, 3);
  p.click(114, 1446);
  p.click(114, 1419);  // "Update mesh"
  EXPECT_EQ(kit::facet_count(p.scene()), 150 + 210 + 150);
  EXPECT_EQ(facets_in(yellow), 210);
  p.click(114, 1420);  // back to the geometry page, block 2 still selected
  ASSERT_TRUE(p.shown(110));
  EXPECT_EQ(p.text(110, 1087), "2");
  EXPECT_EQ(label(1162), "r:");

  const int runs_before_save = generator_runs();
  p.click(110, 1334);  // "Save and close"
  EXPECT_EQ(generator_runs(), runs_before_save + 1);
  ASSERT_EQ(library_calls.size(), 1u);
  EXPECT_EQ(library_calls[0].op, 11);
  EXPECT_TRUE(library_calls[0].saved);
  EXPECT_FALSE(p.shown(110));
  EXPECT_FALSE(p.exists("mesh3.txt"));
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_TRUE(p.boxes().empty());

  // The object file: the body of the three blocks, block 2 selected and cylindrical, its mesh control.
  const std::string mob = p.read_file("Libraries/Electrodes/Caps/block3.mob");
  EXPECT_EQ(mob.substr(0, 34), "   1\r\n   3   2\r\n   1\r\n   2\r\n   1\r\n");
  const std::string block2_control = "      8     5     5\r\n      3     1     1\r\n      2     2     2\r\n";
  EXPECT_NE(mob.find(block2_control), std::string::npos);
  std::string expected;
  ASSERT_TRUE(formats::building_block_object::encode(p.app().block_editor_state.set, expected));
  EXPECT_EQ(mob, expected);

  // The mesh, placed in the blocks' frames: sound hexahedra, the three bodies apart.
  formats::generated_mesh::GeneratedMesh m;
  ASSERT_TRUE(formats::generated_mesh::read(mesh, m));
  EXPECT_EQ(m.element_count(), 125 + 200 + 125);
  const core::BuildingBlockSet& set = p.app().block_editor_state.set;
  core::OneBased<float, 2> origins(3, 3), rotations(3, 3);
  for (int b = 1; b <= 3; ++b)
    for (int c = 1; c <= 3; ++c) {
      origins(c, b) = set.block_points(c, core::block_point_origin, b);
      rotations(c, b) = set.block_points(c, core::block_point_rotations, b);
    }
  ASSERT_TRUE(meshgen::place_block_mesh_nodes(origins, rotations, 3, m.object_ids, m.connectivity, m.coordinates));
  const meshcheck::Report r = meshcheck::check_mesh(m);
  EXPECT_GT(r.min_jacobian, 0.0);
  EXPECT_EQ(r.close_pairs, 0);
  EXPECT_EQ(r.overfull_faces, 0);
  EXPECT_EQ(r.unused_nodes, 0);
  EXPECT_NEAR(r.volume, 2.0 + 0.75 * 3.14159265 / 4.0, 0.01);

  // Reopened as the library edits an object: the saved set, block 2 on show.
  p.app().block_editor_state = meshgen::BlockEditorState{};
  library_edit_object();
  EXPECT_EQ(p.text(110, 1086), "3");
  EXPECT_EQ(p.text(110, 1087), "2");
  EXPECT_EQ(p.field(110, 1311).value, 1);
  EXPECT_EQ(label(1162), "r:");
  EXPECT_EQ(p.app().block_editor_state.set.block_mesh_control(1, 1, 2), 8);
  EXPECT_EQ(kit::facet_count(p.scene()), 510);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::block_editor);

  // A generator that writes nothing: one message per user action, the files as they were, the edits kept.
  const std::string mob_before = p.read_file("Libraries/Electrodes/Caps/block3.mob");
  const std::string gen_before = p.read_file("Libraries/Electrodes/Caps/block3.gen");
  install_generator("exit 0");
  spin(110, 1086, 1);  // four blocks: a show that fails
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "mesh3.gen...");
  EXPECT_EQ(p.app().block_editor_state.set.block_count, 4);
  kit::headless::expose();  // closing the box repaints: no generator, no second box
  p.run();
  EXPECT_EQ(p.boxes().size(), 1u);
  p.click(110, 1395);  // two generator actions in one user action: one box
  EXPECT_EQ(p.boxes().size(), 2u);
  p.click(114, 1422);  // "Save and close" from the mesh-control page
  EXPECT_EQ(p.boxes().size(), 3u);
  ASSERT_EQ(library_calls.size(), 2u);
  EXPECT_EQ(library_calls[1].op, 12);
  EXPECT_FALSE(library_calls[1].saved);
  EXPECT_EQ(p.read_file("Libraries/Electrodes/Caps/block3.mob"), mob_before);
  EXPECT_EQ(p.read_file("Libraries/Electrodes/Caps/block3.gen"), gen_before);
  EXPECT_EQ(p.app().block_editor_state.set.block_count, 4);
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::block_editor);
  for (const auto& e : fs::directory_iterator(p.folder() / "Libraries/Electrodes/Caps"))
    EXPECT_TRUE(e.path().filename() == "block3.mob" || e.path().filename() == "block3.gen") << e.path();
  EXPECT_EQ(p.unanswered(), 3);  // the three boxes took their default button
}

float origin_z(const core::BuildingBlockSet& s, int b) { return s.block_points(3, core::block_point_origin, b); }

TEST_F(BlockEditorScenario, BlockCountSelectorsAndDeletion) {
  library_new_object();
  core::BuildingBlockSet& set = p.app().block_editor_state.set;
  spin(110, 1086, 3);  // four blocks, origins z 0, 2, 4, 6
  ASSERT_EQ(set.block_count, 4);
  EXPECT_EQ(origin_z(set, 4), 6.0f);

  // A smaller count is put back, and the last block is selected.
  spin(110, 1087, -2);
  EXPECT_EQ(p.text(110, 1087), "2");
  spin(110, 1086, -3);
  EXPECT_EQ(p.text(110, 1086), "4");
  EXPECT_EQ(p.text(110, 1087), "4");
  EXPECT_EQ(set.block_count, 4);

  // Leaving block 2 for block 3 stores the page into block 2 first, its coordinates checked on leaving:
  // 12000 becomes 9999, an emptied field 0.
  spin(110, 1087, -2);
  set.block_points(2, core::block_point_origin, 2) = 5.0f;  // what an emptied field must not keep
  p.type(110, 1122, "12000");
  p.leave(110, 1122, 1121);
  p.type(110, 1121, "");
  spin(110, 1087, 1);
  EXPECT_EQ(set.selected_block, 3);
  EXPECT_EQ(set.block_points(1, core::block_point_origin, 2), 9999.0f);
  EXPECT_EQ(set.block_points(2, core::block_point_origin, 2), 0.0f);
  EXPECT_EQ(p.text(110, 1122), "0.000");
  // A typed text that is no number is the page's to judge: 0 goes in, and no message is shown.
  const std::size_t boxes_before = p.boxes().size();
  for (const char* typed : {"abc", "NaN", "-Infinity", "1e400"}) {
    p.type(110, 1398, "5");
    p.leave(110, 1398, 1116);
    EXPECT_EQ(p.text(110, 1398), "5");
    p.type(110, 1398, typed);
    p.leave(110, 1398, 1116);
    EXPECT_EQ(p.text(110, 1398), "0.000") << typed;
  }
  EXPECT_EQ(p.boxes().size(), boxes_before);

  // Deleting block 2 of 4: the later blocks move down, the last one is selected.
  spin(110, 1087, -1);
  p.click(110, 1394);
  EXPECT_EQ(set.block_count, 3);
  EXPECT_EQ(set.selected_block, 3);
  EXPECT_EQ(p.text(110, 1086), "3");
  EXPECT_EQ(p.text(110, 1087), "3");
  EXPECT_EQ(origin_z(set, 2), 4.0f);
  EXPECT_EQ(origin_z(set, 3), 6.0f);
  EXPECT_EQ(set.block_system.count(), 3);

  // Deleting the last of 3.
  p.click(110, 1394);
  EXPECT_EQ(set.block_count, 2);
  EXPECT_EQ(set.selected_block, 2);
  EXPECT_EQ(origin_z(set, 2), 4.0f);
  p.click(110, 1394);
  EXPECT_EQ(set.block_count, 1);

  // The only block stays, with a message.
  p.answer_box(1);
  p.click(110, 1394);
  EXPECT_EQ(set.block_count, 1);
  EXPECT_EQ(p.text(110, 1086), "1");
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Delete selected block");
  EXPECT_EQ(p.boxes()[0].text, "The object must keep at least one block.");
  EXPECT_EQ(kit::facet_count(p.scene()), 150);
}

// The block count and both block selectors take a typed number on leaving as their arrows take it: the
// same blocks, the block on show selected, so that "Delete selected block" deletes the one shown; a block
// number beyond the count is refused with one box naming it.
TEST_F(BlockEditorScenario, TypedBlockNumbersAreTakenAsTheArrowsTakeThem) {
  library_new_object();
  core::BuildingBlockSet& set = p.app().block_editor_state.set;
  p.type(110, 1086, "4");
  kit::headless::tab(110);
  p.run();
  ASSERT_EQ(set.block_count, 4);  // origins z 0, 2, 4, 6; the newest block edited
  EXPECT_EQ(origin_z(set, 4), 6.0f);
  EXPECT_EQ(set.selected_block, 4);
  EXPECT_EQ(p.text(110, 1087), "4");

  p.type(110, 1087, "2");
  kit::headless::tab(110);
  p.run();
  EXPECT_EQ(set.selected_block, 2);
  EXPECT_EQ(p.text(110, 1116), "2.000");

  p.type(110, 1087, "9");
  kit::headless::tab(110);
  p.run();
  EXPECT_EQ(set.selected_block, 2);
  EXPECT_EQ(p.text(110, 1087), "2");
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text,
            "The value typed for \"Enter block number to modify\" is out of range: enter a number from 1 to 4.\n"
            "The field keeps its previous value.");

  // 3 typed, then "Delete selected block": block 3 (z 4) is shown, then deleted.
  p.type(110, 1087, "3");
  p.click(110, 1394);
  EXPECT_EQ(set.block_count, 3);
  EXPECT_EQ(origin_z(set, 2), 2.0f);
  EXPECT_EQ(origin_z(set, 3), 6.0f);

  // The mesh-control page's selector: block 1's divisions on show after 1 typed and left.
  p.click(110, 1395);
  ASSERT_TRUE(p.shown(114));
  set.block_mesh_control(2, core::block_divisions, 1) = 7;
  p.type(114, 1407, "1");
  kit::headless::tab(114);
  p.run();
  EXPECT_EQ(p.text(114, 1407), "1");
  EXPECT_EQ(p.text(114, 1409), "7");
  p.type(114, 1407, "4");
  kit::headless::tab(114);
  p.run();
  EXPECT_EQ(p.text(114, 1407), "1");
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_NE(p.boxes()[1].text.find("from 1 to 3."), std::string::npos) << p.boxes()[1].text;
}

TEST_F(BlockEditorScenario, MeshControlPageSelectorAndPassingOnToNeighbours) {
  library_new_object();
  core::BuildingBlockSet& set = p.app().block_editor_state.set;
  spin(110, 1086, 1);  // block 2 selected; put it right on top of block 1
  p.type(110, 1116, "1");
  p.click(110, 1336);
  ASSERT_EQ(origin_z(set, 2), 1.0f);
  // Each block comes in its own frame and nodes are not merged: both sides of the shared face are drawn.
  EXPECT_EQ(kit::facet_count(p.scene()), 300);

  // "Update mesh" of the geometry page passes no mesh control on.
  set.block_mesh_control(2, core::block_divisions, 2) = 9;
  p.click(110, 1336);
  EXPECT_EQ(set.block_mesh_control(2, core::block_divisions, 1), 5);

  // On the mesh-control page: block 1 chosen there, its direction 2 raised, "Update mesh" passes it on.
  p.click(110, 1395);
  EXPECT_EQ(set.block_mesh_control(2, core::block_divisions, 1), 9);  // going there updates from block 2
  spin(114, 1407, -1);
  EXPECT_EQ(p.text(114, 1407), "1");
  EXPECT_EQ(p.text(114, 1409), "9");
  spin(114, 1409, -2);
  p.click(114, 1443);  // direction 2 dense towards corner 1
  p.click(114, 1419);
  EXPECT_EQ(set.block_mesh_control(2, core::block_divisions, 2), 7);
  EXPECT_EQ(set.block_mesh_control(2, core::block_concentration, 2), 2);
  EXPECT_EQ(set.block_mesh_control(3, core::block_divisions, 2), 5);  // across the shared face: its own

  // Back to the geometry page: block 2, still named by its selector, is on show and selected again.
  p.click(114, 1420);
  EXPECT_EQ(p.text(110, 1087), "2");
  EXPECT_EQ(set.selected_block, 2);
  EXPECT_EQ(p.text(110, 1116), "1.000");

  // Saved from the mesh-control page with block 1 chosen there: the save reads no field of the
  // geometry page, whose selector still names block 2.
  p.click(110, 1395);
  spin(114, 1407, -1);
  p.click(114, 1422);
  EXPECT_EQ(p.text(110, 1087), "2");
  EXPECT_EQ(p.read_file("Libraries/Electrodes/Caps/block3.mob").substr(0, 16), "   1\r\n   2   1\r\n");
  ASSERT_EQ(library_calls.size(), 1u);
  EXPECT_EQ(library_calls[0].op, 12);
  EXPECT_TRUE(library_calls[0].saved);
}

// Opening a damaged object: the reader's message, the editor's object and its page as they were.
TEST_F(BlockEditorScenario, DamagedObjectIsNotOpened) {
  library_new_object();
  spin(110, 1086, 1);
  const core::BuildingBlockSet before = p.app().block_editor_state.set;
  p.write_file("Libraries/Electrodes/Caps/block3.mob", "   1\r\n   2   1\r\n   1\r\n");  // ends early
  kit::select_dialog(meshgen::geometry_page);
  p.answer_box(1);
  block(6);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Open...");
  EXPECT_EQ(p.boxes()[0].text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(p.app().block_editor_state.set.block_count, 2);
  EXPECT_EQ(p.app().block_editor_state.set.block_points, before.block_points);
  EXPECT_EQ(p.text(110, 1086), "2");
}

// The store into the previous block keeps the guard of the other geometry actions: a smaller count
// is put back and nothing is stored.
TEST_F(BlockEditorScenario, StoreIntoThePreviousBlockKeepsTheCountGuard) {
  library_new_object();
  spin(110, 1086, 2);
  const kit::DialogRef page{meshgen::geometry_page};
  kit::select_dialog(page.id);
  page.put_integer(1086, 1);
  page.put_real(1122, 7.0);
  block(5);
  EXPECT_EQ(p.text(110, 1086), "3");
  EXPECT_EQ(p.app().block_editor_state.set.block_count, 3);
  EXPECT_EQ(p.app().block_editor_state.set.block_points(1, core::block_point_origin, 3), 0.0f);
}

// The saved flag the library reads after "Save and close" belongs to the last save alone.
TEST_F(BlockEditorScenario, SaveEndedByTheCountGuardHasNotSaved) {
  library_new_object();
  kit::select_dialog(meshgen::geometry_page);
  EXPECT_EQ(block(3), 1);
  EXPECT_TRUE(p.app().block_editor_state.save_succeeded);
  EXPECT_TRUE(p.app().block_editor.last_save_ok);
  spin(110, 1086, 1);
  kit::DialogRef{meshgen::geometry_page}.put_integer(1086, 1);
  EXPECT_EQ(block(3), 0);
  EXPECT_FALSE(p.app().block_editor_state.save_succeeded);
  EXPECT_FALSE(p.app().block_editor.last_save_ok);
  EXPECT_EQ(p.text(110, 1086), "2");
}

// A block pressed flat (corners 2, 3, 6 and 7 moved onto x = 0): the generator refuses it, and the
// box says why below its own text, for "Update mesh" and for "Save and close"; the object's files keep
// their bytes and nothing is left beside them.
TEST_F(BlockEditorScenario, AFlatBlockIsRefusedWithTheGeneratorsReason) {
  library_new_object();
  kit::select_dialog(meshgen::geometry_page);
  ASSERT_EQ(block(3), 1);  // saved as a sound cube
  const std::string mob = p.read_file("Libraries/Electrodes/Caps/block3.mob");
  const std::string gen = p.read_file("Libraries/Electrodes/Caps/block3.gen");
  ASSERT_FALSE(gen.empty());
  const std::string text =
      "File is damaged or contain inappropriate data\ngrovik3: block 1 folds over: an element is turned inside out";
  for (const int corner_x : {1316, 1317, 1320, 1085}) p.type(110, corner_x, "0");
  p.click(110, 1336);  // "Update mesh"
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].text, text);
  EXPECT_EQ(p.boxes()[0].title, "mesh3.gen...");
  p.click(110, 1334);  // "Save and close"
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, text);
  EXPECT_EQ(p.boxes()[1].title, "mesh3.gen...");
  EXPECT_FALSE(p.app().block_editor.last_save_ok);
  EXPECT_EQ(p.read_file("Libraries/Electrodes/Caps/block3.mob"), mob);
  EXPECT_EQ(p.read_file("Libraries/Electrodes/Caps/block3.gen"), gen);
  for (const auto& e : fs::directory_iterator(p.folder() / "Libraries/Electrodes/Caps"))
    EXPECT_TRUE(e.path().filename() == "block3.mob" || e.path().filename() == "block3.gen") << e.path();
  EXPECT_FALSE(p.exists("mesh3.txt"));
}

// Without a generator: one box per user action, none from repaints, and no mesh file appears.
TEST_F(BlockEditorScenario, MissingGeneratorGivesOneBoxPerUserAction) {
  fs::remove(p.folder() / "grovik3");
  library_new_object();
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Generate mesh...");
  EXPECT_EQ(p.boxes()[0].text, "The block mesh generator grovik3 could not be started.");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::block_editor);
  kit::headless::expose();
  kit::headless::resize(900, 600);
  p.run();
  EXPECT_EQ(p.boxes().size(), 1u);
  p.click(110, 1336);
  EXPECT_EQ(p.boxes().size(), 2u);
  p.click(110, 1395);  // shows twice in one user action
  EXPECT_EQ(p.boxes().size(), 3u);
  EXPECT_FALSE(p.exists("Libraries/Electrodes/Caps/block3.gen"));
  EXPECT_FALSE(p.exists("Libraries/Electrodes/Caps/block3.mob"));
}

// With the object library itself: "Add new..." starts the editor on a new object; after a failed save
// the editor stays; after a save the library takes the object back.
TEST(BlockEditorWithTheLibrary, NewObjectFromTheLibraryAndBack) {
  scenario::Program p;
  fs::create_directories(p.folder() / "Libraries/Electrodes/Caps");
  p.write_file("grovik3", "#!/bin/sh\nexit 0\n");  // writes nothing at first
  ::chmod(p.path("grovik3").c_str(), 0755);
  p.start();
  p.menu(40060);
  p.click(1658, 6018);  // "Add new..."
  p.type(1660, 6165, "bb");
  p.answer_box(1);
  p.click(1660, 6167);
  ASSERT_TRUE(p.shown(110));
  const std::string object = p.app().paths.object_file;
  EXPECT_EQ(fs::path(object).filename(), "Bb.mob");
  EXPECT_EQ(p.app().block_editor_state.set.block_count, 1);
  ASSERT_EQ(p.boxes().size(), 1u);  // the first show found no mesh
  EXPECT_EQ(p.boxes()[0].title, "mesh3.gen...");

  p.answer_box(1);
  p.click(110, 1334);
  EXPECT_FALSE(p.app().block_editor.last_save_ok);
  EXPECT_TRUE(p.shown(110));
  EXPECT_FALSE(fs::exists(object));

  fs::remove(p.folder() / "grovik3");
  fs::create_symlink(fixtures::grovik3_path(), p.folder() / "grovik3");
  p.click(110, 1334);
  EXPECT_TRUE(p.app().block_editor.last_save_ok);
  EXPECT_FALSE(p.shown(110));
  EXPECT_TRUE(p.shown(1658));
  EXPECT_TRUE(fs::exists(object));
  EXPECT_TRUE(fs::exists(fs::path(object).replace_extension(".gen")));
  EXPECT_FALSE(p.exists("mesh3.txt"));
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
