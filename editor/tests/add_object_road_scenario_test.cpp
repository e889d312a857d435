// The road a user takes, on the whole program: a new case, step 2, "Add object..." with the preview,
// a workpiece and an electrode on top of it, an upper layer on the workpiece, and a damaged object that
// adds nothing. The wizard reaches the editor through the editor's slot, as the program wires it.
#include <gtest/gtest.h>

#include <string>

#include "editor/model_editor.hpp"
#include "kit/model.hpp"
#include "library_fixtures.hpp"
#include "scenario/program.hpp"

namespace {

using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

TEST(AddObjectRoad, NewCaseObjectsAndALayer) {
  scenario::Program p;
  const auto libraries = p.folder() / "Libraries";
  write_object(libraries / "Electrodes" / "Caps", "A16", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Plate", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Torn", mob_text(3, {99}, 50), box_mesh(1, 1, 1, 0, 0, 0));
  p.start();
  p.answer_file(p.path("Work/road.i3d"));
  p.menu(6149);
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111));
  const editor::ModelEditorState& s = p.app().model_editor;

  // The workpiece library comes first; its first object is previewed.
  p.click(111, 1343);
  ASSERT_TRUE(p.shown(1661));
  const kit::DialogModel* d = kit::model::find_dialog(1661);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->x, p.app().program.dialog_x + 116);  // beside the wizard's dialogs
  EXPECT_EQ(d->y, p.app().program.dialog_y + 60);
  EXPECT_EQ(p.field(1661, 6177).items, (std::vector<std::string>{"Sheets"}));
  EXPECT_EQ(p.field(1661, 6178).items, (std::vector<std::string>{"Plate", "Torn"}));
  EXPECT_EQ(p.text(1661, 6888), "16");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::object_library);
  p.click(1661, 6180);
  EXPECT_FALSE(p.shown(1661));
  core::ObjectTable& o = p.app().case_data.objects;
  ASSERT_EQ(o.case_object_count, 1);
  EXPECT_EQ(o.object_name(1), "Plate");
  EXPECT_EQ(o.category_name(1), "Workpieces\\Sheets");
  EXPECT_EQ(p.text(111, 6270), "Plate");
  EXPECT_EQ(p.app().loop.view_mode, core::ViewMode::wizard_model);

  // The electrode on top of all.
  p.click(111, 1343);
  p.click(1661, 6181);
  EXPECT_EQ(p.field(1661, 6177).items, (std::vector<std::string>{"Caps"}));
  p.click(1661, 6180);
  ASSERT_EQ(o.case_object_count, 2);
  EXPECT_EQ(o.object_kind(2), core::object_kind_electrode);
  EXPECT_EQ(o.cooling_kind(2), 2);
  EXPECT_EQ(s.mesh.ObjectBoxes(3, 1, 2), 2.0f);  // 1 mm above the plate's top
  EXPECT_EQ(p.text(111, 1356), "2");

  // A damaged object adds nothing.
  p.click(111, 1343);
  p.click(1661, 6182);
  p.select(1661, 6178, 2);
  p.answer_box(1);
  p.click(1661, 6180);
  EXPECT_EQ(o.case_object_count, 2);
  EXPECT_EQ(p.boxes().back().text, "File is damaged or contain inappropriate data");
  EXPECT_EQ(p.boxes().back().title, "Open...");

  // An upper layer on the plate, through spin 1342 and the layer button.
  p.enter(111, 1342, "1", 1357);
  EXPECT_EQ(s.mesh.active_object, 1);
  p.click(111, 1570);
  ASSERT_EQ(o.case_object_count, 3);
  EXPECT_EQ(o.object_kind(3), core::object_kind_interface);
  EXPECT_EQ(p.text(111, 6267), "Added upper layer");
  EXPECT_EQ(o.interface_objects(3, 1), 1);
  EXPECT_EQ(o.interface_objects(3, 2), 2);
  EXPECT_EQ(s.mesh.element_count, 16 + 8 + 16);
  EXPECT_EQ(p.field(111, 1570).state, kit::fs_disabled);  // an interface takes no layer
  EXPECT_EQ(p.unanswered(), 0);
}

}  // namespace
