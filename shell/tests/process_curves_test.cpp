// The "Process curves" dialog: marker and range buttons, the result of the selected step, and the field
// logic that keeps curve kind, step range, weld, letter and marker consistent.
#include <gtest/gtest.h>

#include <functional>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "recording.hpp"
#include "shell/application.hpp"
#include "shell/routing.hpp"

using shell::Handler;
using shell_test::C;
using shell_test::Call;
using shell_test::calls;

namespace {

// DLG and UPD keep the expected call lists short; each recorded call compares only handler, action
// and arg, so C(DLG, 2, 103) means the dialog handler with action 2 and argument 103.
constexpr Handler DLG = Handler::process_curves_dialog, UPD = Handler::process_curves_update;

class ProcessCurves : public ::testing::Test {
 protected:
  shell::AppState app;
  shell::MainLoopState& L = app.loop;
  core::ProcessCurveSet& P = app.process_curves;
  // Refers to dialog 103, the same id that event() stamps on every message it builds.
  const kit::DialogRef d{103};
  // The kit and its dialogs must exist before the recorders replace every handler and the dialog
  // is shown; clearing the record last makes each test's expectations start from an empty list.
  void SetUp() override {
    shell_test::start_kit();
    shell::load_all_dialogs();
    shell_test::register_recorders(app);
    d.show();
    calls().clear();
  }
  void TearDown() override { kit::stop(); }
  // Makes 103 the kit's current dialog before the message is routed, so reads and writes through
  // the kit during routing land on this dialog.
  kit::Message event(int type, int id, int entered = 0) {
    kit::Message m;
    m.type = type;
    m.id = id;
    m.entered = entered;
    m.dialog = 103;
    kit::select_dialog(103);
    return m;
  }
  void button(int id) { shell::route_push_button(app, event(kit::msg_button, id)); }
  // The entered id decides the kind of change: equal to the field's id means the user is still
  // inside it, and id + 1 (in leaving) means the focus moved on.
  void inside(int id) { shell::route_field_change(app, event(kit::msg_field, id, id)); }
  void leaving(int id) { shell::route_field_change(app, event(kit::msg_field, id, id + 1)); }
};

// Button 6348 steps the marker back and 6350 forward, clamped to 1..point_count: 1 stays 1, 12
// with 12 points stays 12, and 12 steps back to 11. Each press routes to DLG action 2 on 103, then
// UPD 0.
TEST_F(ProcessCurves, MarkerButtonsStayWithinTheSteps) {
  P.marker_index = 1;
  button(6348);
  EXPECT_EQ(P.marker_index, 1);
  EXPECT_EQ(calls(), (std::vector<Call>{C(DLG, 2, 103), C(UPD, 0)}));
  P.point_count = 12;
  P.marker_index = 12;
  button(6350);
  EXPECT_EQ(P.marker_index, 12);
  button(6348);
  EXPECT_EQ(P.marker_index, 11);
}

// Button 6349 flips the marker's sign: negative hides it, relabels the button "Show" and disables
// the five marker controls; a second press restores 7, "Hide" and the enabled states.
TEST_F(ProcessCurves, HideAndShowTheMarker) {
  P.marker_index = 7;
  button(6349);
  EXPECT_EQ(P.marker_index, -7);
  EXPECT_EQ(d.get_string(6349), "Show");
  for (int f : {6348, 6350, 6353, 6354, 6351}) EXPECT_EQ(d.field_state(f), kit::fs_disabled) << f;
  button(6349);
  EXPECT_EQ(P.marker_index, 7);
  EXPECT_EQ(d.get_string(6349), "Hide");
  for (int f : {6348, 6350, 6353, 6354, 6351}) EXPECT_EQ(d.field_state(f), kit::fs_enabled) << f;
}

TEST_F(ProcessCurves, SavedStepAndRangeResetPassTheirReason) {
  std::vector<int> reasons;
  // A recorder that also notes the reason the curve routine saw.
  shell::register_handler(app, UPD, [](shell::AppState& a, int, int) {
    calls().push_back({UPD, a.process_curves.call_mode, 0});
    return 0;
  });
  // Buttons 6353 and 6354 hand reasons 2 and 3 to the curve routine through call_mode, which is
  // back at 0 once each call returns.
  button(6353);
  button(6354);
  EXPECT_EQ(calls(), (std::vector<Call>{C(UPD, 2), C(UPD, 3)}));
  EXPECT_EQ(P.call_mode, 0);

  calls().clear();
  P.marker_index = -4;
  P.first_step = 3;
  P.last_step = 50;
  // The range reset restores automatic range, steps 1..10000 and origin 1 from 3..50. It calls UPD
  // with action -1, then DLG action 1 on 103, and sets scene_content to -1.
  button(6355);
  EXPECT_EQ(calls(), (std::vector<Call>{C(UPD, -1), C(DLG, 1, 103)}));
  EXPECT_EQ(L.scene_content, -1);
  EXPECT_EQ(P.automatic_range, 1);
  EXPECT_EQ(P.first_step, 1);
  EXPECT_EQ(P.last_step, 10000);
  EXPECT_EQ(P.origin_point, 1);
  EXPECT_EQ(P.call_mode, 0);
}

// Not a fixture test: it builds its own AppState, so it starts and stops the kit itself. Traced
// cases: 12.5 gives 13, 12.49 gives 12, -2.5 gives -3, 0 gives 0. Menu item 40025 must carry the
// text built from the rounded step.
TEST(SelectedStep, RoundsHalvesAwayFromZeroIntoTheMenuText) {
  shell_test::start_kit();
  shell::AppState app;
  struct Case {
    float value;
    int step;
  };
  for (const Case& c : std::vector<Case>{{12.5f, 13}, {12.49f, 12}, {-2.5f, -3}, {0.0f, 0}}) {
    app.process_curves.marker_step = c.value;
    shell::take_over_selected_step(app);
    EXPECT_EQ(app.loop.selected_step, c.step);
    EXPECT_EQ(kit::model::find_menu_node(40025)->text, shell::selected_step_menu_text(c.step));
  }
  EXPECT_EQ(shell::selected_step_menu_text(25), "Continue from selected step (25)...");
  kit::stop();
}

// Button 1052 hides the dialog and copies step 8 into selected_step and the menu text. The only
// calls are DLG 2 and UPD 0, with no open_result_file.
TEST_F(ProcessCurves, CloseTakesTheStepOverWithoutLoading) {
  P.marker_step = 8.0f;
  button(1052);
  EXPECT_FALSE(d.shown());
  EXPECT_EQ(L.selected_step, 8);
  EXPECT_EQ(kit::model::find_menu_node(40025)->text, "Continue from selected step (8)...");
  EXPECT_EQ(calls(), (std::vector<Call>{C(DLG, 2, 103), C(UPD, 0)}));
}

// For kind 14 the first press opens the result file with action 2, clears curve_selection, sets
// result_mode 2 and adds menu item 40084.
TEST_F(ProcessCurves, ShowResultOpensNewThenFurtherSteps) {
  L.curve_selection = 1;
  P.curve_kind = 14;
  P.marker_step = 3.0f;
  button(6352);
  EXPECT_EQ(calls(), std::vector<Call>{C(Handler::open_result_file, 2)});
  EXPECT_EQ(L.curve_selection, 0);
  EXPECT_EQ(L.result_mode, 2);
  EXPECT_TRUE(kit::menu_has_item(40084));

  // A further step keeps the distribution on show with the colour limits in force; 40084 stays single.
  calls().clear();
  // With command 40069 in force, the second press opens with action 3, follows with
  // result_field_view 0 and sets colour_scale_mode 2.
  app.result_field.command = 40069;
  d.show();
  button(6352);
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::open_result_file, 3), C(Handler::result_field_view, 0)}));
  EXPECT_EQ(L.colour_scale_mode, 2);
  int count = 0;
  // Walks every menu tree recursively, so a duplicate 40084 anywhere, even in a submenu, would
  // raise the count above 1.
  std::function<void(const std::vector<kit::MenuNode>&)> walk = [&](const std::vector<kit::MenuNode>& nodes) {
    for (const auto& n : nodes) {
      if (n.id == 40084) ++count;
      walk(n.children);
    }
  };
  for (const auto& [id, m] : kit::model::menus()) walk(m.entries);
  EXPECT_EQ(count, 1);

  // Another curve kind removes the item, whether or not a result was shown.
  P.curve_kind = 5;
  d.show();
  button(6352);
  EXPECT_FALSE(kit::menu_has_item(40084));
  EXPECT_EQ(app.program.damage_item_present, 0);
  EXPECT_EQ(L.result_mode, 1);

  // The nodal "Show result" takes the step over and shows it, the Results menu unchanged.
  calls().clear();
  P.curve_kind = 14;
  P.marker_step = 6.5f;
  // The press comes from button 6869 of dialog 1665, not from dialog 103. nodal_curves 28 is
  // called before the result is opened, and step 6.5 rounds to 7.
  shell::route_push_button(app, [] {
    kit::Message m;
    m.type = kit::msg_button;
    m.id = 6869;
    m.dialog = 1665;
    return m;
  }());
  EXPECT_EQ(calls(), (std::vector<Call>{C(Handler::nodal_curves, 28), C(Handler::open_result_file, 3),
                                        C(Handler::result_field_view, 0)}));
  EXPECT_EQ(L.selected_step, 7);
  EXPECT_FALSE(kit::menu_has_item(40084));
}

// A hidden marker keeps its sign, a marker shifted below 1 is clamped to 1, and origin_point
// becomes 1 only in the case where the minimum drops to 1 from 3. Traced: minimum 1 to 3 moves
// marker 8 to 5, and 3 to 1 moves 5 to 8. Marker 2 with minimum 1 to 4 gives 1, and -8 with 1 to 3
// gives -5.
TEST(MarkerShift, KeepsPointingAtTheSameStep) {
  struct Case {
    int value, previous, marker, expected, at_one;
  };
  for (const Case& c : std::vector<Case>{
           {3, 1, 8, 5, 0}, {1, 3, 5, 8, 1}, {4, 3, 5, 4, 0}, {4, 1, 2, 1, 0}, {1, 1, 6, 6, 0}, {3, 1, -8, -5, 0}}) {
    core::ProcessCurveSet P;
    P.origin_point = 0;
    P.marker_index = c.marker;
    EXPECT_EQ(shell::shifted_marker_step(P, c.value, c.previous), c.expected) << c.value << " " << c.previous;
    EXPECT_EQ(P.origin_point, c.at_one);
  }
}

TEST_F(ProcessCurves, MinimumStepShiftsTheMarkerThenRefreshes) {
  P.first_step = 1;
  P.marker_index = 8;
  d.put_integer(1042, 3);
  // Minimum 1 to 3 shifts marker 8 to 5, as in MarkerShift, before the dialog and curves are
  // refreshed.
  leaving(1042);
  EXPECT_EQ(P.marker_index, 5);
  EXPECT_EQ(calls(), (std::vector<Call>{C(DLG, 2, 103), C(UPD, 0)}));
  // The maximum step and the value range leave a hidden marker as it is.
  P.marker_index = -5;
  leaving(1044);
  leaving(6357);
  EXPECT_EQ(P.marker_index, -5);
}

// Kind 14 sets last step 10000 in both state and field 1044, x_axis 3 and marker 10000, and gives
// list 1053 three items. Going back to kind 5 resets first step 4 to 1 and x_axis to 1, and leaves
// two items.
TEST_F(ProcessCurves, KindChangeToAndFromWeldStrengthTesting) {
  P.curve_kind = 5;
  d.put_choice(1054, 14);
  inside(1054);
  EXPECT_EQ(P.last_step, 10000);
  EXPECT_EQ(d.get_integer(1044), 10000);
  EXPECT_EQ(P.x_axis, 3);
  EXPECT_EQ(P.marker_index, 10000);
  EXPECT_EQ(P.curve_kind, 14);
  EXPECT_EQ(d.get_list(1053), 3);
  EXPECT_EQ(kit::model::find_field(103, 1053)->items.size(), 3u);

  P.first_step = 4;
  d.put_choice(1054, 5);
  inside(1054);
  EXPECT_EQ(P.first_step, 1);
  EXPECT_EQ(d.get_integer(1042), 1);
  EXPECT_EQ(P.x_axis, 1);
  EXPECT_EQ(P.curve_kind, 5);
  EXPECT_EQ(kit::model::find_field(103, 1053)->items.size(), 2u);
}

TEST_F(ProcessCurves, WeldAndLetterAreKeptAcrossKinds) {
  // Kind 8 with letter 0 shows "A".
  P.curve_kind = 5;
  d.put_choice(1054, 8);
  inside(1054);
  EXPECT_EQ(d.get_integer(6872), 1);
  EXPECT_EQ(d.get_string(6873), "A");
  EXPECT_EQ(d.field_state(6404), kit::fs_enabled);
  P.curve_kind = 8;  // as the read-back sets it

  // From 12 to 3 and back restores weld and letter.
  P.curve_kind = 12;
  P.weld_row = 2;
  P.nugget = 4;
  d.put_choice(1054, 3);
  inside(1054);
  EXPECT_EQ(d.field_state(6404), kit::fs_disabled);
  P.curve_kind = 3;
  P.weld_row = 9;
  P.nugget = 0;
  d.put_choice(1054, 12);
  inside(1054);
  // Weld 2 and letter 4 come back even though the state was changed to 9 and 0 while kind 3 was
  // shown; letter 4 shows as "D".
  EXPECT_EQ(P.weld_row, 2);
  EXPECT_EQ(P.nugget, 4);
  EXPECT_EQ(d.get_integer(6404), 2);
  EXPECT_EQ(d.get_string(6873), "D");

  // The weld spin never keeps 0.
  P.weld_row = 1;
  d.put_integer(6404, 0);
  inside(6404);
  // Entering 0 moves on past it in the direction of travel: from 1 it goes to -1, and from -1 it
  // goes to 1.
  EXPECT_EQ(P.weld_row, -1);
  EXPECT_EQ(d.get_integer(6404), -1);
  d.put_integer(6404, 0);
  inside(6404);
  EXPECT_EQ(P.weld_row, 1);

  // Letter 0 is refused for kinds 8 and 9 only.
  P.curve_kind = 9;
  d.put_integer(6872, 0);
  inside(6872);
  EXPECT_EQ(P.nugget, 1);
  P.curve_kind = 10;
  d.put_integer(6872, 0);
  inside(6872);
  EXPECT_EQ(P.nugget, 0);
}

TEST_F(ProcessCurves, AutoRangeAndMarkerTrackBar) {
  P.automatic_range = 0;
  // Toggling 6228 follows automatic_range: 0 leaves 6357 disabled and 1 leaves 6358 enabled.
  inside(6228);
  EXPECT_EQ(d.field_state(6357), kit::fs_disabled);
  P.automatic_range = 1;
  inside(6228);
  EXPECT_EQ(d.field_state(6358), kit::fs_enabled);

  calls().clear();
  P.point_count = 40;
  P.call_mode = 4;
  d.put_trackbar(6351, 0);
  inside(6351);
  // Track bar positions are mapped into 1..point_count: position 0 gives 1, and position 90 of
  // 0..100 with 40 points gives 40.
  EXPECT_EQ(P.marker_index, 1);
  d.set_trackbar_range(6351, 0, 100);
  d.put_trackbar(6351, 90);
  inside(6351);
  EXPECT_EQ(P.marker_index, 40);
  // The track bar only redraws: no read-back, the reason is left.
  EXPECT_EQ(calls(), (std::vector<Call>{C(UPD, 0), C(UPD, 0)}));
  EXPECT_EQ(P.call_mode, 4);
}

}  // namespace
