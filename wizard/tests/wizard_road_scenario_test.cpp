// The wizard's whole road on the program, headless, with the real model editor and library objects
// in a temporary program folder with the sample databases: a new case of welding and weld strength
// testing typed through the six steps and finished; the data file compared byte for byte with a
// fixture (the case's folder stands as "@CASE@"), the model file's step count and the initial
// result file checked. Opened again, every step shows what was typed (every object, tool,
// programme, weld and movement), and Finish writes the same three files. Edited once more, an
// object added in step 2 keeps the movements of step 5, and Cancel writes nothing. A cut data file
// is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "core/object_table.hpp"
#include "core/program_wide.hpp"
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

std::string last_box(const scenario::Program& p) { return p.boxes().empty() ? "" : p.boxes().back().text; }

// What a dialog shows, field by field: state, caption, text, value, items and list flags. Hidden
// fields show nothing; a real field's text counts by its number ("-1.5" typed, "-1.500" shown).
using Shown = std::map<int, std::string>;

Shown shown(int dialog) {
  Shown s;
  const kit::DialogModel* d = kit::model::find_dialog(dialog);
  if (!d) return s;
  s[0] = d->title + ", width " + std::to_string(d->width);
  for (const kit::FieldModel& f : d->fields) {
    if (f.id == 0 || f.state == kit::fs_hidden) continue;
    std::string text = f.text;
    if (f.kind == kit::ControlKind::real_edit && !f.blank && !text.empty()) {
      char b[32];
      std::snprintf(b, sizeof b, "%.6g", std::strtod(text.c_str(), nullptr));
      text = b;
    }
    std::string v = "state " + std::to_string(f.state) + ", \"" + f.caption + "\", \"" + text + "\", " +
                    std::to_string(f.value) + (f.blank ? ", blank" : "");
    for (const std::string& i : f.items) v += " [" + i + "]";
    for (int x : f.flags) {
      v += ' ';
      v += std::to_string(x);
    }
    s[f.id] = v;
  }
  return s;
}

// The fields that differ, one line each; "" when the dialog shows all as recorded.
std::string differences(const Shown& typed, const Shown& now) {
  std::string out;
  for (const auto& [id, v] : typed) {
    const auto it = now.find(id);
    const std::string n = it == now.end() ? "(hidden)" : it->second;
    if (n != v) out += "\n  field " + std::to_string(id) + ": typed " + v + "; shown " + n;
  }
  for (const auto& [id, v] : now)
    if (!typed.count(id)) out += "\n  field " + std::to_string(id) + ": shown " + v + " (hidden before)";
  return out;
}

class WizardRoad : public ::testing::Test {
 protected:
  scenario::Program p;
  std::string data;

  void SetUp() override {
    // Sheets of 4 x 4 x 1 mm stacked from z = 0 to 2; 2 x 2 x 2 mm caps over the middle, below the
    // sheets and 0.5 mm above the upper one (room for its layer); a washer beside them.
    const auto libraries = p.folder() / "Libraries";
    write_object(libraries / "Workpieces" / "Sheets", "Lower", mob_text(3), box_mesh(4, 4, 1, 0, 0, 0));
    write_object(libraries / "Workpieces" / "Sheets", "Upper", mob_text(3), box_mesh(4, 4, 1, 0, 0, 1));
    write_object(libraries / "Workpieces" / "Sheets", "Washer", mob_text(3), box_mesh(2, 2, 1, 8, 0, 0));
    write_object(libraries / "Electrodes" / "Caps", "Bottom", mob_text(3, {1, 2, 3, 4}, 27),
                 box_mesh(2, 2, 2, 1, 1, -2));
    write_object(libraries / "Electrodes" / "Caps", "Top", mob_text(3, {1, 2, 3, 4}, 27),
                 box_mesh(2, 2, 2, 1, 1, 2.5f));
    p.start();
    data = p.path("Work/weld.i3d");
  }

  core::CaseData& c() { return p.app().case_data; }

  // The `item`-th object of a library (6181 electrodes, 6182 workpieces) where its mesh stands.
  void add_object(int library, int item) {
    p.click(111, 1343);
    ASSERT_TRUE(p.shown(1661));
    p.click(1661, library);
    p.select(1661, 6178, item);
    kit::DialogRef{1661}.put_radio_index(6184, 4);
    p.click(1661, 6180);
  }

  // A spin field's arrows up to `to`.
  void spin(int dialog, int field, int to) {
    const int now = kit::DialogRef{dialog}.get_integer(field).value_or(1);
    if (now == to) return;
    kit::headless::step_spin(dialog, field, to - now);
    p.run();
  }

  // What steps 2, 3 and 5 show for every object, tool, weld and movement; what step 4 shows for
  // every programme.
  std::map<int, Shown> per_object() {
    std::map<int, Shown> s;
    for (int i = 1; i <= c().objects.case_object_count; ++i) {
      spin(111, 1342, i);
      s[i] = shown(111);
    }
    return s;
  }
  std::map<int, Shown> per_tool() {
    std::map<int, Shown> s;
    for (int i = 1; i <= c().tool_count; ++i) {
      spin(120, 1600, i);
      s[i] = shown(120);
    }
    return s;
  }
  std::map<int, Shown> per_programme() {
    std::map<int, Shown> s;
    for (int i = 1; i <= c().programs.program_count; ++i) {
      spin(6051, 6097, i);
      s[i] = shown(6051);
    }
    return s;
  }
  std::map<int, Shown> per_movement() {
    std::map<int, Shown> s;
    for (int w = 1; w <= c().welds.weld_count; ++w) {
      spin(1666, 6293, w);
      for (int m = 1; m <= std::max(c().welds.movement_count(w), 1); ++m) {
        spin(1666, 6299, m);
        s[10 * w + m] = shown(1666);
      }
    }
    return s;
  }
};

void expect_same(const std::map<int, Shown>& typed, const std::map<int, Shown>& now, const std::string& what) {
  ASSERT_EQ(typed.size(), now.size()) << what;
  for (const auto& [k, v] : typed) EXPECT_EQ(differences(v, now.at(k)), "") << what << " " << k;
}

TEST_F(WizardRoad, SixStepsFinishedThenOpenedShowWhatWasTypedAndSaveTheSameFiles) {
  core::CaseData& case_data = c();
  const core::ObjectTable& o = case_data.objects;

  // 1. New data file; step 1 typed.
  p.answer_file(data);
  p.menu(6149);
  ASSERT_TRUE(p.shown(6001));
  p.type(6001, 6005, "Cross tension");
  p.type(6001, 6006, "two sheets, two welds");
  p.click(6001, 6601);  // welding and weld strength testing
  const Shown step_1 = shown(6001);
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111)) << last_box(p);

  // 2. The sheets, a layer on the upper one, the caps above and below; the upper sheet of the
  // second material of its group; the sheets joined as two objects.
  add_object(6182, 1);
  add_object(6182, 2);
  spin(111, 1342, 2);
  p.click(111, 1570);
  add_object(6181, 2);
  add_object(6181, 1);
  ASSERT_EQ(o.case_object_count, 5) << last_box(p);
  spin(111, 1342, 2);
  // The focus reaches the list before the choice, as a click on it brings it: the spin it leaves
  // refills the page first.
  p.leave(111, 1342, 6038);
  p.select(111, 6038, 1);
  EXPECT_EQ(p.text(111, 6116), "1");
  p.click(111, 6252);
  ASSERT_TRUE(p.shown(1664));
  EXPECT_EQ(kit::DialogRef{1664}.get_integer(6260), 1);
  p.click(1664, 6482);
  p.click(1664, 6253);
  ASSERT_EQ(kit::DialogRef{1664}.field_state(6255), kit::fs_enabled) << last_box(p) << " " << o.material_number(2);
  p.click(1664, 6255);
  EXPECT_EQ(o.join_partner(2), 1);
  const std::map<int, Shown> step_2 = per_object();
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120)) << last_box(p);
  EXPECT_EQ(o.object_kind(3), core::object_kind_interface);
  EXPECT_EQ(o.object_name(4), "Top");
  EXPECT_EQ(o.material_number(1), 313);
  EXPECT_EQ(o.material_number(2), 1);

  // 3. Tool plates on top and below, connected from tool 1 to tool 2; the lower one stationary.
  p.click(120, 1598);
  p.click(120, 6878);
  ASSERT_EQ(case_data.tool_count, 2) << last_box(p);
  spin(120, 1600, 2);
  p.click(120, 6346);
  EXPECT_EQ(p.field(120, 6056).caption, "Assigned connection: From tool 1 to tool 2");
  const std::map<int, Shown> step_3 = per_tool();
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051)) << last_box(p);

  // 4. Programme 1 on the AC machine with two pulses and two force steps of the moving tool;
  // programme 2 on the DC machine in cycles.
  EXPECT_EQ(p.field(6051, 6231).items[1].substr(0, 12), "002 - [AC] -");
  p.select(6051, 6231, 2);
  p.enter(6051, 6094, "2", 6207);
  p.enter(6051, 6329, "2", 6330);
  p.click(6051, 6096);
  p.select(6051, 6231, 1);
  p.click(6051, 6209);
  ASSERT_EQ(case_data.programs.program_count, 2);
  const std::map<int, Shown> step_4 = per_programme();
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << last_box(p);

  // 5. Weld 1: an "After hold time" movement of the top cap and tool 1, 1.5 mm up, referred to the
  // node at the cap's top centre (a double click with a node pick pending, the pick "Node >>"
  // would start). Weld 2, added as a copy of weld 1, on programme 2 from room temperature: a second
  // movement of both sheets 0.5 mm along x, referred to the lower sheet by an object pick, its
  // point typed ("Manual").
  p.click(1666, 6286);
  EXPECT_EQ(p.field(1666, 6283).value, 1);
  kit::headless::set_flags(1666, 6312, {1, 0});
  p.run();
  kit::headless::set_flags(1666, 6313, {1, 0});
  p.run();
  p.enter(1666, 6317, "1.5", 6315);
  p.app().program.pick_state = core::PickState::reference_node;
  ASSERT_TRUE(p.double_click_at({2.0f, 2.0f, 4.5f}));
  EXPECT_EQ(p.text(1666, 6731), "4.5000");
  EXPECT_NE(p.text(1666, 6734), "0");
  p.click(1666, 6041);
  spin(1666, 6293, 2);
  spin(1666, 6294, 2);
  p.click(1666, 6485);
  p.click(1666, 6286);
  kit::headless::set_flags(1666, 6311, {1, 1});
  p.run();
  p.enter(1666, 6315, "0.5", 6316);
  p.click(1666, 6735);
  ASSERT_TRUE(p.double_click_at({0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(p.text(1666, 6734), "1");
  p.click(1666, 6736);
  p.enter(1666, 6632, "2", 6633);
  const std::map<int, Shown> step_5 = per_movement();
  EXPECT_EQ(step_5.size(), 3u);  // weld 2 began as a copy of weld 1, its movement included
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112)) << last_box(p);
  ASSERT_EQ(case_data.welds.weld_count, 2);
  EXPECT_EQ(case_data.welds.weld_program(2), 2);
  const int after_hold = o.case_object_count + case_data.tool_count + 1;
  EXPECT_EQ(case_data.movements.moved_object_flags(1, 1, 4), 1);
  EXPECT_EQ(case_data.movements.moved_object_flags(1, 1, o.case_object_count + 1), 1);
  EXPECT_EQ(case_data.movements.moved_object_flags(1, 1, after_hold), 1);

  // 6. Time steps, sticking with separation prevented, temperatures, processors, a continued run,
  // weld strength testing with a connection on top moving up.
  EXPECT_EQ(case_data.include_strength_testing, 1);
  p.enter(6112, 6124, "2", 6125);
  p.enter(6112, 6125, "0.5", 6126);
  p.enter(6112, 6126, "2.5", 6128);
  p.enter(6112, 6128, "5", 6127);
  p.enter(6112, 6127, "10", 6110);
  p.click(6112, 6281);
  p.click(6112, 6381);
  p.enter(6112, 6110, "22.5", 6111);
  p.enter(6112, 6111, "25", 6142);
  p.enter(6112, 6142, "2", 6156);
  p.click(6112, 6156);
  p.enter(6112, 6141, "12", 6425);
  p.click(6112, 6425);
  ASSERT_EQ(case_data.connections.tool_connection_count, 1) << last_box(p);
  p.enter(6112, 6458, "1.5", 6459);
  const Shown step_6 = shown(6112);
  // The step count of the model file: per weld its programme's phases at the weld time step of
  // 0.5 ms, the idle time of the last weld left out.
  const core::WeldProgramTable& g = case_data.programs;
  auto phases = [&](int q, bool idle) {
    return g.squeeze_time(q) + g.weld_time(q) + g.hold_time(q) + g.off_time(q) + (idle ? g.idle_time(q) : 0.0f);
  };
  const int steps = static_cast<int>(std::lround(phases(1, true) / 0.5f) + std::lround(phases(2, false) / 0.5f));
  p.click(6112, 6115);
  EXPECT_TRUE(p.boxes().empty()) << last_box(p);
  EXPECT_EQ(p.unanswered(), 0);

  // 7. The files; the menu offers the continued run; the case in memory is a new one.
  const std::string i3d = p.read_file("Work/weld.i3d"), dat = p.read_file("Work/weld.dat"),
                    r3d = p.read_file("Work/weld_initial.r3d");
  const std::string folder = p.path("Work");
  EXPECT_EQ(road_files::compare_with_fixture(i3d, folder, wizard_data, "weld.i3d"), "");
  char header[64];
  std::snprintf(header, sizeof header, "\r\n     0%7d       0.5000000D-03", steps);
  EXPECT_EQ(dat.find(header), dat.find("\r\n")) << dat.substr(0, 120);
  EXPECT_FALSE(r3d.empty());
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (12)...");
  EXPECT_EQ(o.case_object_count, 0);
  EXPECT_EQ(case_data.header.problem_name, "Problem_ID_name");

  // 8. Open: the queued Edit shows step 1; every step shows what was typed; Finish writes the
  // same files. The one field that differs is a Part's own: the existing connection's
  // temperature (disabled, no connection) is the room temperature when a case is read.
  p.answer_file(data);
  p.menu(6150);
  ASSERT_TRUE(p.shown(6001)) << last_box(p);
  EXPECT_EQ(differences(step_1, shown(6001)), "");
  p.click(6001, 6012);
  ASSERT_TRUE(p.shown(111)) << last_box(p);
  std::map<int, Shown> step_2_again = per_object();
  for (auto& [k, s] : step_2_again) {
    EXPECT_EQ(s[6604].substr(0, 33), "state 0, \"Cylinder temperature [C") << k;
    EXPECT_NE(s[6604].find("\"22.5\""), std::string::npos) << s[6604];
    s[6604] = step_2.at(k).at(6604);
  }
  expect_same(step_2, step_2_again, "step 2, object");
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120)) << last_box(p);
  expect_same(step_3, per_tool(), "step 3, tool");
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051)) << last_box(p);
  expect_same(step_4, per_programme(), "step 4, programme");
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << last_box(p);
  expect_same(step_5, per_movement(), "step 5, weld and movement");
  p.click(1666, 6282);
  ASSERT_TRUE(p.shown(6112)) << last_box(p);
  EXPECT_EQ(differences(step_6, shown(6112)), "");
  p.click(6112, 6115);
  EXPECT_EQ(road_files::first_difference(p.read_file("Work/weld.i3d"), i3d), "");
  EXPECT_EQ(road_files::first_difference(p.read_file("Work/weld.dat"), dat), "");
  EXPECT_TRUE(p.read_file("Work/weld_initial.r3d") == r3d);
  EXPECT_TRUE(p.boxes().empty()) << last_box(p);

  // 9. Edit again: from step 5 back to step 2, a washer added beside the model (Yes to leaving the
  // test's connection), forward to step 5: the moved objects and tools and the after-hold flags
  // stay with their objects and tools. Cancel then writes nothing.
  p.answer_file(data);
  p.menu(6150);
  p.click(6001, 6012);
  p.click(111, 1585);
  p.click(120, 1636);
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << last_box(p);
  p.click(1666, 6285);
  p.click(6051, 6053);
  p.click(120, 1634);
  ASSERT_TRUE(p.shown(111)) << last_box(p);
  p.answer_box(1);
  add_object(6182, 3);
  ASSERT_EQ(o.case_object_count, 6) << last_box(p);
  ASSERT_EQ(p.boxes().size(), 1u);
  EXPECT_EQ(p.boxes()[0].title, "Add object");
  p.click(111, 1585);
  p.click(120, 1636);
  p.click(6051, 6054);
  ASSERT_TRUE(p.shown(1666)) << last_box(p);
  const core::OneBased<std::int32_t, 3>& f = case_data.movements.moved_object_flags;
  const int objects = 6, tools = 2;
  EXPECT_EQ(f(1, 1, 4), 1);                    // the top cap
  EXPECT_EQ(f(1, 1, objects + 1), 1);          // tool 1
  EXPECT_EQ(f(1, 1, objects + tools + 1), 1);  // after hold time
  EXPECT_EQ(f(2, 1, 4), 1);                    // weld 2's copy of that movement
  EXPECT_EQ(f(2, 1, objects + tools + 1), 1);
  EXPECT_EQ(f(2, 2, 1), 1);  // the sheets
  EXPECT_EQ(f(2, 2, 2), 1);
  EXPECT_EQ(f(2, 2, 4), 0);
  EXPECT_EQ(f(2, 2, 6), 0);  // the washer
  EXPECT_EQ(f(2, 2, objects + tools + 1), 1);
  const std::string i3d_now = p.read_file("Work/weld.i3d"), dat_now = p.read_file("Work/weld.dat");
  p.click(1666, 6284);
  EXPECT_FALSE(p.shown(1666));
  EXPECT_TRUE(p.read_file("Work/weld.i3d") == i3d_now);
  EXPECT_TRUE(p.read_file("Work/weld.dat") == dat_now);
  EXPECT_EQ(p.unanswered(), 0);
}

// Step 4's view marks the tool of the mechanical control that the dialog shows: with tool 1
// stationary and tool 2 moving, tool 2, never the editor's own tool 1.
TEST_F(WizardRoad, StepFourMarksTheToolOfTheMechanicalControl) {
  constexpr std::uint32_t yellow = kit::rgb(255, 238, 0);
  p.answer_file(data);
  p.menu(6149);
  p.click(6001, 6012);
  add_object(6182, 1);
  add_object(6182, 2);
  add_object(6181, 2);
  add_object(6181, 1);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120)) << last_box(p);
  p.click(120, 1598);
  p.click(120, 6878);
  ASSERT_EQ(c().tool_count, 2) << last_box(p);
  spin(120, 1600, 1);
  p.click(120, 6346);  // tool 1 stationary
  spin(120, 1600, 2);
  p.click(120, 6345);  // tool 2 moving
  spin(120, 1600, 1);  // the editor's own active tool is 1 again
  p.click(120, 1636);
  ASSERT_TRUE(p.shown(6051)) << last_box(p);
  ASSERT_EQ(c().tool_mechanical_action(1), core::tool_stationary);
  ASSERT_EQ(c().tool_mechanical_action(2), core::tool_moving);
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6328), 2);
  const int objects = c().objects.case_object_count;
  EXPECT_EQ(kit::material_colour(p.scene(), objects + 2), yellow);
  EXPECT_NE(kit::material_colour(p.scene(), objects + 1), yellow);
}

TEST_F(WizardRoad, ACutDataFileIsRefusedWithoutADialog) {
  // A case written by New and the first step, then cut in the middle of its records.
  p.answer_file(data);
  p.menu(6149);
  p.click(6001, 6012);
  add_object(6182, 1);
  p.click(111, 1585);
  ASSERT_TRUE(p.shown(120)) << last_box(p);
  p.click(120, 6055);
  const std::string whole = p.read_file("Work/weld.i3d");
  ASSERT_GT(whole.size(), 1000u);
  p.write_file("Work/weld.i3d", whole.substr(0, whole.size() / 2));
  p.answer_file(data);
  p.menu(6150);
  ASSERT_FALSE(p.boxes().empty());
  EXPECT_EQ(p.boxes().back().text, "Data file is damaged and cannot be opened");
  EXPECT_EQ(p.boxes().back().title, "Open data file...");
  for (int d : {6001, 111, 120, 6051, 1666, 6112}) EXPECT_FALSE(p.shown(d)) << d;
}

}  // namespace
