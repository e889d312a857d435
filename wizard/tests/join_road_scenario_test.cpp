// A case of weld strength testing only built from New on the whole program, headless, with the real
// model editor: three stacked sheets from the library, an upper layer on the top one and an
// electrode above them. Step 6 gets a connection on top with a velocity, a duration and a time
// step; back in step 2 the electrode made a workpiece asks about the connection (No keeps it, Yes
// leaves none), the top sheet is deleted with its layer, and the other two sheets are joined as two
// objects. Step 6 again, a new connection, Finish: the data file and the model file are compared
// byte for byte with fixtures (the case's folder stands as "@CASE@" in them).
#include <gtest/gtest.h>

#include <string>

#include "core/object_table.hpp"
#include "kit/dialog.hpp"
#include "kit/headless.hpp"
#include "kit/model.hpp"
#include "library_fixtures.hpp"
#include "road_files.hpp"
#include "scenario/program.hpp"

namespace {

using library_fixtures::box_mesh;
using library_fixtures::mob_text;
using library_fixtures::write_object;

const std::string wizard_data = KALVEN_WIZARD_TEST_DATA;
const kit::DialogRef d111{111};
const kit::DialogRef d1664{1664};
const kit::DialogRef d6112{6112};

const std::string kind_question =
    "This action may conflict with the specified tool connections for weld strength testing.\n\n"
    "Would you like to reset these tool connections and continue changing the object type?";

std::string last_box(const scenario::Program& p) { return p.boxes().empty() ? "" : p.boxes().back().text; }

// The `item`-th object of a library (6181 electrodes, 6182 workpieces) where its mesh stands.
void add_object(scenario::Program& p, int library, int item) {
  p.click(111, 1343);
  ASSERT_TRUE(p.shown(1661));
  p.click(1661, library);
  p.select(1661, 6178, item);
  kit::DialogRef{1661}.put_radio_index(6184, 4);
  p.click(1661, 6180);
}

void spin_to(scenario::Program& p, int object) {
  const int now = d111.get_integer(1342).value_or(1);
  kit::headless::step_spin(111, 1342, object - now);
  p.leave(111, 1342, 1357);
}

TEST(JoinRoad, StackWithLayerJoinedAsTwoObjectsWritesTheGoldenCaseFiles) {
  scenario::Program p;
  // Sheets of 4 x 4 x 1 mm stacked from z = 0 to 3; a 2 x 2 x 2 mm cap from z = 4 to 6 over the
  // middle, clear of the layer that will lie on the upper sheet.
  const auto libraries = p.folder() / "Libraries";
  write_object(libraries / "Workpieces" / "Sheets", "Lower", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
  write_object(libraries / "Workpieces" / "Sheets", "Middle", mob_text(3), box_mesh(4, 4, 1, 0, 0, 1));
  write_object(libraries / "Workpieces" / "Sheets", "Upper", mob_text(3), box_mesh(4, 4, 1, 0, 0, 2));
  write_object(libraries / "Electrodes" / "Caps", "Top", mob_text(3, {1, 2, 3, 4}, 27), box_mesh(2, 2, 2, 1, 1, 4));
  p.start();
  shell::AppState& a = p.app();
  core::CaseData& c = a.case_data;
  const core::ObjectTable& o = c.objects;
  p.answer_file(p.path("Work/stack.i3d"));
  p.menu(6149);
  p.click(6001, 6602);  // weld strength testing only
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111)) << last_box(p);

  // Step 2: the sheets, a layer on the upper one, the electrode.
  add_object(p, 6182, 1);
  add_object(p, 6182, 2);
  add_object(p, 6182, 3);
  spin_to(p, 3);
  p.click(111, 1570);
  add_object(p, 6181, 1);
  ASSERT_EQ(o.case_object_count, 5) << last_box(p);
  EXPECT_EQ(o.object_kind(4), core::object_kind_interface);
  EXPECT_EQ(o.interface_objects(4, 1), 3);
  EXPECT_EQ(o.object_kind(5), core::object_kind_electrode);

  // Next leads to step 6: testing on and fixed, a new run.
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112)) << last_box(p);
  EXPECT_EQ(c.include_strength_testing, 1);
  EXPECT_EQ(d6112.get_check(6462), 1);
  EXPECT_EQ(d6112.field_state(6462), kit::fs_disabled);
  EXPECT_EQ(d6112.get_radio(6155), 1);
  EXPECT_EQ(kit::model::find_dialog(6112)->width, 376);
  EXPECT_EQ(p.text(6112, 6445), "0");
  EXPECT_EQ(d6112.field_state(6458), kit::fs_disabled);

  // A connection on top of the electrode, moving down; the test's duration and time step.
  p.click(6112, 6425);
  ASSERT_EQ(c.connections.tool_connection_count, 1) << last_box(p);
  EXPECT_EQ(p.text(6112, 6445), "1");
  EXPECT_EQ(d6112.field_state(6458), kit::fs_enabled);
  EXPECT_FLOAT_EQ(c.connections.tool_connections(core::tool_connection_nx + 2, 1), 1.0f);
  p.enter(6112, 6458, "-1", 6459);
  p.enter(6112, 6459, "40", 6460);
  p.enter(6112, 6460, "20", 6487);
  EXPECT_FLOAT_EQ(c.test_time_step, 0.02f);

  // Back: the read-back groups the connection along its velocity.
  p.click(6112, 6114);
  ASSERT_TRUE(p.shown(111)) << last_box(p);
  EXPECT_EQ(c.test_option, 1);
  EXPECT_EQ(c.test_vector, (std::array<float, 3>{0.0f, 0.0f, -1.0f}));
  EXPECT_EQ(c.connections.tool_connection_codes(1), 1);

  // The electrode made a workpiece: No keeps the kind and the connection, Yes leaves none and
  // keeps testing on (the case is a test).
  spin_to(p, 5);
  p.answer_box(2);
  p.click(111, 6024);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Change object type");
  EXPECT_EQ(p.boxes()[0].text, kind_question);
  EXPECT_EQ(d111.get_radio(6023), 1);
  EXPECT_EQ(o.object_kind(5), core::object_kind_electrode);
  EXPECT_EQ(c.connections.tool_connection_count, 1);
  p.answer_box(1);
  p.click(111, 6024);
  ASSERT_EQ(p.boxes().size(), 2u);
  EXPECT_EQ(p.boxes()[1].text, kind_question);
  EXPECT_EQ(o.object_kind(5), core::object_kind_workpiece);
  EXPECT_EQ(c.connections.tool_connection_count, 0);
  EXPECT_EQ(c.include_strength_testing, 1);

  // Deleting the upper sheet takes its layer along and asks nothing more.
  spin_to(p, 3);
  p.click(111, 1548);
  EXPECT_EQ(p.boxes().size(), 2u) << last_box(p);
  ASSERT_EQ(o.case_object_count, 3);
  EXPECT_EQ(o.object_name(1), "Lower");
  EXPECT_EQ(o.object_name(2), "Middle");
  EXPECT_EQ(o.object_name(3), "Top");
  EXPECT_EQ(p.text(111, 1356), "3");

  // The two sheets joined as two objects: the middle one offers the lower one.
  const core::ModelMesh& m = a.model_editor.mesh;
  const int nodes = m.node_count;
  spin_to(p, 2);
  p.click(111, 6252);
  ASSERT_TRUE(p.shown(1664));
  EXPECT_EQ(d1664.get_integer(6259), 2);
  EXPECT_EQ(d1664.get_integer(6260), 1);
  p.click(1664, 6482);
  p.click(1664, 6253);
  EXPECT_EQ(p.boxes().size(), 2u) << last_box(p);
  EXPECT_EQ(d1664.field_state(6255), kit::fs_enabled);
  p.click(1664, 6255);
  EXPECT_FALSE(p.shown(1664));
  EXPECT_EQ(o.case_object_count, 3);
  EXPECT_EQ(o.join_partner(2), 1);
  EXPECT_EQ(o.join_partner(1), 0);
  EXPECT_EQ(m.node_count, nodes - 25);  // the 5 x 5 nodes the sheets share
  EXPECT_EQ(m.node_count, 50 + 25 + 27);
  EXPECT_EQ(m.element_count, 16 + 16 + 8);

  // Step 6 again: no connection until a new one on top of the former electrode; then Finish.
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(6112)) << last_box(p);
  EXPECT_EQ(d6112.get_check(6462), 1);
  EXPECT_EQ(p.text(6112, 6445), "0");
  EXPECT_EQ(p.text(6112, 6459), "40.00");
  p.click(6112, 6425);
  ASSERT_EQ(c.connections.tool_connection_count, 1) << last_box(p);
  p.enter(6112, 6458, "-2", 6459);
  p.click(6112, 6115);
  EXPECT_FALSE(p.shown(6112));
  EXPECT_EQ(p.boxes().size(), 2u) << last_box(p);
  EXPECT_EQ(p.unanswered(), 0);
  EXPECT_EQ(c.objects.case_object_count, 0);  // a new case in memory

  // The step-6 records of the data file: testing on with one connection, 40 ms and 0.02 s, the
  // fastest connection's group and direction; its velocity; the object groups, the joined sheets
  // one group.
  const std::string data = p.read_file("Work/stack.i3d");
  EXPECT_NE(data.find("\r\n   1   1  0.400000000E+02  0.199999996E-01   1   1\r\n"
                      "  0.000000000E+00  0.000000000E+00 -0.100000000E+01\r\n"
                      "   1\r\n"
                      "  0.000000000E+00  0.000000000E+00 -0.200000000E+01\r\n"),
            std::string::npos);
  EXPECT_NE(data.find("\r\n     1\r\n     1\r\n     2\r\n     2\r\n"), std::string::npos);
  const std::string folder = p.path("Work");
  EXPECT_EQ(road_files::compare_with_fixture(data, folder, wizard_data, "stack.i3d"), "");
  EXPECT_EQ(road_files::compare_with_fixture(p.read_file("Work/stack.dat"), folder, wizard_data, "stack.dat"), "");
}

}  // namespace
