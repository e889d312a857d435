// Step 5 of the wizard on the headless kit with the fake editor: the fill and read-back of dialog
// 1666, the movement events with the actions that carry them, and adding and deleting welds.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/headless.hpp"
#include "wizard/welds_and_movements.hpp"
#include "wizard_harness.hpp"

namespace {

using I1 = core::OneBased<std::int32_t, 1>;

// Fields that the fill closes while the active weld has no movements. Once the weld has movements,
// the tests expect every one of them open except 6732.
constexpr int all_movement_fields[] = {6299, 6314, 6315, 6316, 6317, 6634, 6635, 6636, 6283, 6301,
                                       6302, 6303, 6319, 6732, 6733, 6735, 6311, 6312, 6313};

// A case of objects of the given kinds (1 electrode, 2 workpiece, 3 coating, -1 interface) with
// reference points (10 j, 0.5 - j), `tools` tools, and one weld per entry of `movements` with that
// many movements, every weld on programme 1 (squeeze 40, weld 100, hold 60 ms). Programme 2, when
// asked for, takes 50 + 150 + 100 ms.
struct Step5 : wizard_test::Harness {
  // Handle on dialog 1666. Every test in this file fills it, reads it back or acts on it.
  kit::DialogRef d{1666};
  // Alias of the harness's case data, so tests seed and inspect c.welds, c.movements and c.objects
  // in the same case the dialog exchanges with.
  core::CaseData& c = case_data;
  // Counts kept for slot arithmetic. Flags 1..n belong to objects, n+1..n+tools to tools, and h()
  // is the slot after them.
  int n = 0, tools = 0;

  // The defaults give electrode, workpiece, workpiece, electrode, with two tools and a single weld
  // that has no movements. A programme count above 1 makes programme 2 exist before programme 1's
  // times are written.
  explicit Step5(std::vector<int> kinds = {1, 2, 2, 1}, int tool_count = 2, std::vector<int> movements = {0},
                 int programmes = 1)
      : Harness("kalven_step5") {
    n = static_cast<int>(kinds.size());
    tools = tool_count;
    c.objects.case_object_count = n;
    // Kinds are copied one to one. Join partners and layer links keep the state they are
    // constructed with, and tests that need a join or a layer set single entries afterwards.
    c.objects.object_kind = I1(n);
    for (int j = 1; j <= n; ++j) c.objects.object_kind(j) = kinds[static_cast<std::size_t>(j - 1)];
    c.objects.join_partner = I1(n);
    // Five link rows per object. ReadBackAlwaysMakesLayersFollow sets rows 4 and 5 of object 1 to
    // describe what lies above it.
    c.objects.layer_links = core::OneBased<std::int32_t, 2>(5, n);
    c.tool_count = tools;
    if (programmes > 1) {
      c.programs.program_count = programmes;
      // The arrays are resized first so that index 2 exists for the writes below. Programme 2 then
      // totals 50 + 150 + 100 = 300 ms, against programme 1's 40 + 100 + 60 = 200 ms. These are
      // the after-hold times the event tests expect.
      core::resize_weld_program_arrays(programmes, 1, c.programs, c.pulses, c.tool_steps);
      c.programs.squeeze_time(2) = 50.0f;
      c.programs.weld_time(2) = 150.0f;
      c.programs.hold_time(2) = 100.0f;
    }
    c.programs.squeeze_time(1) = 40.0f;
    c.programs.weld_time(1) = 100.0f;
    c.programs.hold_time(1) = 60.0f;
    // Nine rows per object, and at least one column so a case without objects still has a table.
    // Rows 7 and 8 hold the listed point: object 5 gets (50, -4.5) and is listed as "5  -
    // (50.000,-4.500)".
    reference_boxes = core::OneBased<float, 2>(9, std::max(n, 1));
    for (int j = 1; j <= n; ++j) {
      reference_boxes(7, j) = 10.0f * static_cast<float>(j);
      reference_boxes(8, j) = 0.5f - static_cast<float>(j);
    }
    // Runs last because it sizes moved_object_flags by n, which must already be set.
    set_welds(movements);
  }

  // Replaces every weld and movement array. Weld k gets counts[k-1] movements, programme 1 and no
  // room flag, and the movement tables are sized by the longest weld.
  void set_welds(const std::vector<int>& counts) {
    const int w = static_cast<int>(counts.size());
    // Never below one slot. Counts {0} still give a second extent of 1, so movement 1 of a weld
    // without movements can be indexed.
    const int m = std::max(1, *std::max_element(counts.begin(), counts.end()));
    c.welds.weld_count = w;
    c.welds.max_movements = m;
    c.welds.weld_program = I1::filled({w}, 1);
    c.welds.room_temperature_start = I1(w);
    c.welds.movement_count = I1(w);
    for (int k = 1; k <= w; ++k) c.welds.movement_count(k) = counts[static_cast<std::size_t>(k - 1)];
    c.movements.movement_time = core::OneBased<float, 2>(w, m);
    // Eleven values per movement. The tests use 1 to 3 for the translation, 4 and 6 as angles, and
    // 7 and 9 for the point fields 6632 and 6731. Value 10 is the reference code and value 11 the
    // manual flag.
    c.movements.movement_parameters = core::OneBased<float, 3>(w, m, 11);
    // One flag per object, plus movement_extra_slots more for the tools and the after-hold flag at
    // h().
    c.movements.moved_object_flags = core::OneBased<std::int32_t, 3>(w, m, n + core::movement_extra_slots);
    // Both active indices restart at 1. The fill pulls the movement back to 1 when a weld has
    // none.
    c.welds.active_weld = 1;
    c.movements.active_movement = 1;
  }

  // Slot of the after-hold flag, directly after the objects and the tools. The fill ticks 6283
  // from it and closes the time field 6314 while it is set.
  int h() const { return n + tools + 1; }
  // These three return references, so tests can write seeds and read results in place.
  int& flag(int w, int m, int k) { return c.movements.moved_object_flags(w, m, k); }
  float& value(int w, int m, int i) { return c.movements.movement_parameters(w, m, i); }
  float& time(int w, int m) { return c.movements.movement_time(w, m); }
  // Only object slots 1..n are collected; the tool and after-hold slots are left out.
  std::vector<int> object_flags(int w, int m) {
    std::vector<int> r;
    for (int j = 1; j <= n; ++j) r.push_back(flag(w, m, j));
    return r;
  }
  // Movement m of weld w marked by its values: translation (100 w + m, 0, 0), time 10 m, object
  // `moved` (0: none) and tool 1 moving.
  void mark(int w, int m, int moved) {
    // The x translation encodes weld and movement, so moved or copied movements can be traced.
    // Movement 3 of weld 2 carries 203.
    value(w, m, 1) = static_cast<float>(100 * w + m);
    time(w, m) = static_cast<float>(10 * m);
    if (moved > 0) flag(w, m, moved) = 1;
    // Slot n+1 is tool 1.
    flag(w, m, n + 1) = 1;
  }

  void fill() {
    // The case is written into the dialog before it is shown, the same order the wizard uses.
    exchange(1666, wizard::dialog_fill);
    d.show();
  }
  // The fallbacks -1 and "?" make a field without a value fail the comparison instead of passing
  // as 0 or an empty string.
  int state(int field) const { return d.field_state(field).value_or(-1); }
  std::string text(int field) const { return d.get_string(field).value_or("?"); }
  static std::vector<int> shown_flags(int field) { return kit::headless::field(1666, field).flags; }
  static std::vector<std::string> items(int field) { return kit::headless::field(1666, field).items; }
  // Op codes of editor calls from index `from` on. Passing an earlier size isolates what a single
  // action sent.
  std::vector<int> ops_since(std::size_t from) const {
    std::vector<int> r;
    for (std::size_t i = from; i < editor.calls.size(); ++i) r.push_back(editor.calls[i].op);
    return r;
  }
};

// --- fill ---

TEST(WeldsAndMovements, LabelsKeepThreeDecimalsAndWidenInsteadOfAsterisks) {
  // Three decimals after rounding, so 2.0004 shows as 2.000. Wide numbers widen the label instead
  // of overflowing: 123456.5 appears in full.
  EXPECT_EQ(wizard::movement_list_label(3, 12.5f, -4.0f), "3  -  (12.500,-4.000)");
  EXPECT_EQ(wizard::movement_list_label(12, 0.0f, 2.0004f), "12  -  (0.000,2.000)");
  EXPECT_EQ(wizard::movement_list_label(1, 123456.5f, -99999.5f), "1  -  (123456.500,-99999.500)");
}

TEST(WeldsAndMovements, FillOfAWeldWithoutMovementsDisablesTheMovementFields) {
  // Weld 1 has no movements and weld 2 has two.
  Step5 s({1, 2}, 2, {0, 2});
  // Out of range for weld 1; the fill must pull it back to 1.
  s.c.movements.active_movement = 3;
  s.fill();
  EXPECT_EQ(s.c.movements.active_movement, 1);
  EXPECT_EQ(s.d.get_integer(6299), 1);
  EXPECT_EQ(s.d.get_integer(6298), 0);
  for (int f : all_movement_fields) EXPECT_EQ(s.state(f), kit::fs_disabled) << f;
  EXPECT_EQ(s.state(6734), kit::fs_disabled);
  // Adding a weld (6041) and adding a movement (6286) stay open without movements, which is the
  // only way to leave this state.
  EXPECT_EQ(s.state(6041), kit::fs_enabled);
  EXPECT_EQ(s.state(6286), kit::fs_enabled);

  // Weld 2 has movements: its fields are open, the reference number read-only, "Node >>" closed.
  s.c.welds.active_weld = 2;
  s.fill();
  for (int f : all_movement_fields) {
    if (f != 6732) {
      EXPECT_EQ(s.state(f), kit::fs_enabled) << f;
    }
  }
  // 6732 stays closed and the reference number 6734 is only read-only, unlike the other movement
  // fields.
  EXPECT_EQ(s.state(6732), kit::fs_disabled);
  EXPECT_EQ(s.state(6734), kit::fs_read_only);
}

TEST(WeldsAndMovements, FillOfWeldOneAgainstOtherWelds) {
  struct Case {
    std::vector<int> welds;
    int active, room, room_state, delete_state;
  };
  // A lone weld closes both the room flag and delete. Weld 1 of two shows room 0 but closed, with
  // delete open. Any later weld gets an editable room flag.
  for (const Case& k :
       {Case{{0}, 1, 0, kit::fs_disabled, kit::fs_disabled}, Case{{0, 1}, 1, 0, kit::fs_disabled, kit::fs_enabled},
        Case{{0, 1}, 2, 1, kit::fs_enabled, kit::fs_enabled},
        Case{{0, 1, 0}, 3, 0, kit::fs_enabled, kit::fs_enabled}}) {
    // One workpiece, no tools, two programmes, which makes the caption read "(2 available)".
    Step5 s({2}, 0, k.welds, 2);
    s.c.welds.active_weld = k.active;
    s.c.welds.weld_program(k.active) = 2;
    s.c.welds.room_temperature_start(k.active) = k.room;
    s.fill();
    const std::string where = "weld " + std::to_string(k.active) + " of " + std::to_string(k.welds.size());
    EXPECT_EQ(s.d.get_integer(6292), static_cast<int>(k.welds.size())) << where;
    EXPECT_EQ(s.d.get_integer(6293), k.active) << where;
    EXPECT_EQ(s.d.get_integer(6294), 2) << where;
    EXPECT_EQ(s.text(6318), "(2 available)") << where;
    EXPECT_EQ(s.d.get_check(6485), k.room) << where;
    EXPECT_EQ(s.state(6485), k.room_state) << where;
    EXPECT_EQ(s.state(6047), k.delete_state) << where;
  }
}

TEST(WeldsAndMovements, FillShowsTheReferenceKind) {
  struct Case {
    float code, manual;
    int shown, radio, object_state, point_state;
  };
  // A positive code shows itself with radio 1, zero gives radio 2, and a negative code shows its
  // magnitude with radio 3 and opens 6736 and 6849. Manual 1 turns the point fields from read-only
  // into editable.
  for (const Case& k : {Case{7.0f, 0.0f, 7, 1, kit::fs_disabled, kit::fs_read_only},
                        Case{0.0f, 0.0f, 0, 2, kit::fs_disabled, kit::fs_read_only},
                        Case{-4.0f, 0.0f, 4, 3, kit::fs_enabled, kit::fs_read_only},
                        Case{-4.0f, 1.0f, 4, 3, kit::fs_enabled, kit::fs_enabled}}) {
    Step5 s({1, 2, 2, 1}, 0, {1});
    s.value(1, 1, 10) = k.code;
    s.value(1, 1, 11) = k.manual;
    // Value 7 is shown with four decimals as 1.2500, while the radius shows with three as 0.750.
    s.value(1, 1, 7) = 1.25f;
    s.c.movements.identifier_radius = 0.75f;
    s.fill();
    const std::string where = "code " + std::to_string(k.code) + " manual " + std::to_string(k.manual);
    EXPECT_EQ(s.d.get_integer(6734), k.shown) << where;
    EXPECT_EQ(s.d.get_radio(6737), k.radio) << where;
    EXPECT_EQ(s.d.get_check(6736), k.manual == 1.0f ? 1 : 0) << where;
    EXPECT_EQ(s.state(6736), k.object_state) << where;
    EXPECT_EQ(s.state(6849), k.object_state) << where;
    for (int f : {6632, 6633, 6731}) EXPECT_EQ(s.state(f), k.point_state) << where << " field " << f;
    EXPECT_EQ(s.text(6632), "1.2500") << where;
    EXPECT_EQ(s.text(6849), "0.750") << where;
  }
}

TEST(WeldsAndMovements, FillShowsTheMovementAndItsAfterHoldFlag) {
  Step5 s({1, 2}, 2, {2});
  s.c.movements.active_movement = 2;
  s.time(1, 2) = 200.0f;
  s.value(1, 2, 1) = 1.5f;
  s.value(1, 2, 6) = -30.0f;
  // While the flag is set, the check is ticked and the time field is closed, yet it still shows
  // the stored 200.00.
  s.flag(1, 2, s.h()) = 1;
  // Zero leaves check 6079 unticked.
  s.c.welds.exclude_last_idle_time = 0;
  s.fill();
  EXPECT_EQ(s.d.get_integer(6299), 2);
  EXPECT_EQ(s.d.get_check(6283), 1);
  EXPECT_EQ(s.state(6314), kit::fs_disabled);
  EXPECT_EQ(s.text(6314), "200.00");
  EXPECT_EQ(s.text(6315), "1.5000");
  EXPECT_EQ(s.text(6636), "-30.0000");
  EXPECT_EQ(s.d.get_check(6079), 0);
  // Clearing the flag and filling again reopens the time field.
  s.flag(1, 2, s.h()) = 0;
  s.fill();
  EXPECT_EQ(s.d.get_check(6283), 0);
  EXPECT_EQ(s.state(6314), kit::fs_enabled);
}

TEST(WeldsAndMovements, ListsHoldElectrodesAndWorkpiecesMovedByEarlierWelds) {
  // Objects: 1 electrode, 2 workpiece, 3 coating, 4 interface, 5 workpiece, 6 electrode; 3 tools.
  Step5 s({1, 2, 3, -1, 2, 1}, 3, {2, 1, 1});
  // A wide x to exercise label widening.
  s.reference_boxes(7, 2) = 123456.5f;
  // Weld 1 moves workpiece 2 by (1, 2) twice; weld 2 moves it and electrode 6 by (0.25, -3);
  // weld 3's own movement, and the rotations, do not count.
  for (int m = 1; m <= 2; ++m) {
    s.flag(1, m, 2) = 1;
    s.value(1, m, 1) = 1.0f;
    s.value(1, m, 2) = 2.0f;
    // Angle values, which the position sums ignore.
    s.value(1, m, 4) = 90.0f;
  }
  s.flag(2, 1, 2) = 1;
  s.flag(2, 1, 6) = 1;
  s.value(2, 1, 1) = 0.25f;
  s.value(2, 1, 2) = -3.0f;
  s.flag(3, 1, 5) = 1;
  s.value(3, 1, 1) = 1000.0f;
  // Slot n + 2 is tool 2, moved by weld 3.
  s.flag(3, 1, s.n + 2) = 1;

  // Nothing precedes weld 1. Object 2 sits at (123456.5, 0.5 - 2), and coating 3 and interface 4
  // appear in neither list.
  s.fill();  // weld 1: plain reference points
  EXPECT_EQ(s.items(6311), (std::vector<std::string>{"2  -  (123456.500,-1.500)", "5  -  (50.000,-4.500)"}));
  EXPECT_EQ(s.items(6312), (std::vector<std::string>{"1  -  (10.000,-0.500)", "6  -  (60.000,-5.500)"}));
  EXPECT_EQ(s.items(6313), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Step5::shown_flags(6311), (std::vector<int>{1, 0}));

  s.c.welds.active_weld = 3;
  s.fill();
  // Earlier welds are summed. Object 2's x is 123456.5 + 1 + 1 + 0.25 = 123458.75 and its y is
  // -1.5 + 2 + 2 - 3 = -0.5. Electrode 6 moves to (60.25, -8.5), while object 5 ignores weld 3's
  // own 1000.
  EXPECT_EQ(s.items(6311), (std::vector<std::string>{"2  -  (123458.750,-0.500)", "5  -  (50.000,-4.500)"}));
  EXPECT_EQ(s.items(6312), (std::vector<std::string>{"1  -  (10.000,-0.500)", "6  -  (60.250,-8.500)"}));
  // The flags follow weld 3's active movement: object 5 and tool 2.
  EXPECT_EQ(Step5::shown_flags(6311), (std::vector<int>{0, 1}));
  EXPECT_EQ(Step5::shown_flags(6313), (std::vector<int>{0, 1, 0}));
}

// --- read-back ---

TEST(WeldsAndMovements, ReadBackStoresTheShownWeldAndMovement) {
  // Weld 2, which has two movements, is on show.
  Step5 s({1, 2, 2, 1}, 2, {0, 2}, 2);
  s.c.welds.active_weld = 2;
  s.fill();
  s.d.put_integer(6294, 2);
  s.d.put_check(6485, 1);
  s.d.put_integer(6299, 2);
  s.d.put_real(6314, 12.5);
  s.d.put_real(6316, -0.5);
  s.d.put_real(6634, 45.0);
  s.d.put_real(6731, 3.0);
  // Number 3 with radio 6738 is stored as code -3, and the ticked 6736 as manual 1.
  s.d.put_integer(6734, 3);
  s.d.put_radio(6738);
  s.d.put_check(6736, 1);
  s.d.put_real(6849, 0.25);
  s.d.put_check(6079, 0);
  s.exchange(1666, wizard::dialog_read_back);
  EXPECT_EQ(s.c.welds.weld_program(2), 2);
  EXPECT_EQ(s.c.welds.room_temperature_start(2), 1);
  EXPECT_EQ(s.c.movements.active_movement, 2);
  EXPECT_EQ(s.time(2, 2), 12.5f);
  EXPECT_EQ(s.value(2, 2, 2), -0.5f);
  EXPECT_EQ(s.value(2, 2, 4), 45.0f);
  EXPECT_EQ(s.value(2, 2, 9), 3.0f);
  EXPECT_EQ(s.value(2, 2, 10), -3.0f);
  EXPECT_EQ(s.value(2, 2, 11), 1.0f);
  EXPECT_EQ(s.c.movements.identifier_radius, 0.25f);
  EXPECT_EQ(s.c.welds.exclude_last_idle_time, 0);
  // Only the shown movement, 2, is written.
  EXPECT_EQ(s.time(2, 1), 0.0f);  // movement 1 untouched
}

TEST(WeldsAndMovements, ReadBackKeepsTheCountsOfTheCase) {
  Step5 s({2}, 0, {1, 3});
  s.fill();
  // The weld and movement counts typed into the dialog are ignored by the read-back.
  s.d.put_integer(6292, 5);
  s.d.put_integer(6298, 7);
  const core::CaseData before = s.c;
  s.exchange(1666, wizard::dialog_read_back);
  EXPECT_EQ(s.c.welds.weld_count, 2);
  EXPECT_EQ(s.c.welds.movement_count(1), 1);
  EXPECT_EQ(s.c.welds.movement_count(2), 3);
  // The whole case compares equal, so reading back unchanged fields writes nothing new.
  EXPECT_TRUE(s.c == before);
}

TEST(WeldsAndMovements, ReadBackSpreadsOnlyTheLastChangedObjectOverItsJoins) {
  // Four workpieces: 1 names 3 as its join partner, 2 names 4. Selecting 1 and 2 together spreads
  // only 2 (to 4); the joins of 1 are then made consistent by the propagation, which lets 1 follow
  // its partner 3, still at rest.
  Step5 s({2, 2, 2, 2}, 0, {1});
  s.c.objects.join_partner(1) = 3;
  s.c.objects.join_partner(2) = 4;
  s.fill();
  // Both 1 and 2 change from the fill's zeros at once.
  kit::headless::set_flags(1666, 6311, {1, 1, 0, 0});
  s.exchange(1666, wizard::dialog_read_back);
  // Only 2 spreads, to 4. Propagation then lets 1 follow partner 3, which is at rest, so 1 drops
  // to 0.
  EXPECT_EQ(s.object_flags(1, 1), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(Step5::shown_flags(6311), (std::vector<int>{0, 1, 0, 1}));

  // Selecting 3 alone spreads to 1, which names it.
  kit::headless::set_flags(1666, 6311, {0, 1, 1, 1});
  // Only 3 changes, so it spreads to 1, which names it as partner.
  s.exchange(1666, wizard::dialog_read_back);
  EXPECT_EQ(s.object_flags(1, 1), (std::vector<int>{1, 1, 1, 1}));
}

TEST(WeldsAndMovements, ReadBackAlwaysMakesLayersFollow) {
  // Workpiece 1 with a coating 2 above it and an interface 3 between it and workpiece 4. Workpiece
  // 1 moves already; the layer flags are stale; no list entry changes.
  Step5 s({2, 3, -1, 2}, 2, {1});
  // Row 5 of workpiece 1 names coating 2 and row 4 names nothing, so interface 3 follows nothing.
  s.c.objects.layer_links(5, 1) = 2;
  s.c.objects.layer_links(4, 1) = 0;
  s.flag(1, 1, 1) = 1;
  // Stale layer flags: coating 2 unset, interface 3 set.
  s.flag(1, 1, 3) = 1;
  s.fill();
  // Tool 2 of the two tools is set.
  kit::headless::set_flags(1666, 6313, {0, 1});
  s.exchange(1666, wizard::dialog_read_back);
  // The coating follows moving workpiece 1 and the interface is cleared, although no object entry
  // changed.
  EXPECT_EQ(s.object_flags(1, 1), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(s.flag(1, 1, s.n + 2), 1);  // the tools are copied as they stand
  EXPECT_EQ(s.flag(1, 1, s.n + 1), 0);
}

// --- events ---

TEST(WeldsAndMovements, AfterHoldTimeSetAndCleared) {
  Step5 s({2}, 1, {1});
  // Overwritten once the flag is set.
  s.time(1, 1) = 15.0f;
  s.fill();
  ASSERT_EQ(s.state(6314), kit::fs_enabled);
  kit::headless::click(1666, 6283);
  // Action 45 reads the click back.
  s.act(45);
  EXPECT_EQ(s.flag(1, 1, s.h()), 1);
  // Programme 1's 40 + 100 + 60.
  EXPECT_EQ(s.time(1, 1), 200.0f);
  EXPECT_EQ(s.text(6314), "200.00");
  EXPECT_EQ(s.state(6314), kit::fs_disabled);
  kit::headless::click(1666, 6283);
  s.act(45);
  EXPECT_EQ(s.flag(1, 1, s.h()), 0);
  // Clearing keeps the time and only reopens the field.
  EXPECT_EQ(s.time(1, 1), 200.0f);
  EXPECT_EQ(s.text(6314), "200.00");
  EXPECT_EQ(s.state(6314), kit::fs_enabled);
  // The after-hold toggle calls the editor not at all.
  EXPECT_TRUE(s.editor.calls.empty());  // no redraw
}

TEST(WeldsAndMovements, AProgrammeChangeRetimesEveryAfterHoldMovementOfTheWeld) {
  Step5 s({2}, 0, {3, 1}, 2);
  // Times 5, 10 and 15.
  for (int m = 1; m <= 3; ++m) s.time(1, m) = 5.0f * static_cast<float>(m);
  s.flag(1, 1, s.h()) = 1;
  s.flag(1, 3, s.h()) = 1;
  s.flag(2, 1, s.h()) = 1;
  s.c.movements.active_movement = 2;
  s.fill();
  s.d.put_integer(6294, 2);
  // Switching to programme 2 retimes only the after-hold movements 1 and 3, to 50 + 150 + 100.
  s.act(45);
  EXPECT_EQ(s.c.welds.weld_program(1), 2);
  EXPECT_EQ(s.time(1, 1), 300.0f);
  EXPECT_EQ(s.time(1, 2), 10.0f);
  EXPECT_EQ(s.time(1, 3), 300.0f);
  // Weld 2 is after-hold too, but only the active weld is retimed.
  EXPECT_EQ(s.time(2, 1), 0.0f);  // another weld
  EXPECT_EQ(s.state(6314), kit::fs_enabled);
}

TEST(WeldsAndMovements, AProgrammeChangeOnAWeldWithoutMovementsKeepsTheTimeFieldClosed) {
  Step5 s({2}, 0, {0}, 2);
  s.fill();
  s.d.put_integer(6294, 2);
  s.act(45);
  EXPECT_EQ(s.c.welds.weld_program(1), 2);
  EXPECT_EQ(s.state(6314), kit::fs_disabled);
}

TEST(WeldsAndMovements, AddNewMovementGrowsTheExtentOnlyPastTheLongestWeld) {
  // Weld 2 is the longest, with three movements.
  Step5 s({1, 2}, 1, {2, 3});
  // Movement 3 of weld 2 carries 203 and object 2, to show that growing keeps it.
  s.mark(2, 3, 2);
  s.fill();
  // Set before the action, so the read-back must run before the new movement exists.
  kit::headless::set_flags(1666, 6311, {1});  // typed into movement 1 before the new one
  s.act(46);
  EXPECT_EQ(s.c.welds.movement_count(1), 3);
  // Stays 3, since weld 2 already has three.
  EXPECT_EQ(s.c.welds.max_movements, 3);
  EXPECT_EQ(s.c.movements.movement_time.extent(2), 3);
  EXPECT_EQ(s.flag(1, 1, 2), 1);  // the read-back came first
  EXPECT_EQ(s.c.movements.active_movement, 3);
  EXPECT_EQ(s.d.get_integer(6298), 3);
  EXPECT_EQ(s.d.get_integer(6299), 3);
  // The new movement happens after the hold time and moves nothing.
  EXPECT_EQ(s.flag(1, 3, s.h()), 1);
  EXPECT_EQ(s.d.get_check(6283), 1);
  EXPECT_EQ(s.time(1, 3), 200.0f);
  EXPECT_EQ(s.text(6314), "200.00");
  EXPECT_EQ(s.state(6314), kit::fs_disabled);
  for (int f : {6311, 6312, 6313})
    for (int v : Step5::shown_flags(f)) EXPECT_EQ(v, 0) << f;
  for (int f : {6299, 6315, 6283, 6301, 6319, 6733, 6735, 6311}) EXPECT_EQ(s.state(f), kit::fs_enabled) << f;
  for (int f : {6734, 6632, 6633, 6731}) EXPECT_EQ(s.state(f), kit::fs_read_only) << f;
  EXPECT_EQ(s.state(6732), kit::fs_disabled);
  // Structural actions send the single editor op 52.
  EXPECT_EQ(s.ops_since(0), (std::vector<int>{52}));

  // On the weld with three: four slots for every weld, the new ones empty, weld 2's kept.
  kit::headless::step_spin(1666, 6293, 1);
  // Action 55 switches the weld after the spin.
  s.act(55);
  ASSERT_EQ(s.c.welds.active_weld, 2);
  s.act(46);
  EXPECT_EQ(s.c.welds.movement_count(2), 4);
  EXPECT_EQ(s.c.welds.max_movements, 4);
  EXPECT_EQ(s.c.movements.movement_time.extent(2), 4);
  EXPECT_EQ(s.c.movements.moved_object_flags.extent(2), 4);
  // Weld 2's marked movement survives the regrowth.
  EXPECT_EQ(s.value(2, 3, 1), 203.0f);
  EXPECT_EQ(s.flag(2, 3, 2), 1);
  EXPECT_EQ(s.time(1, 4), 0.0f);
  EXPECT_EQ(s.flag(1, 4, s.h()), 0);
  // Weld 1's new slot 4 stays empty, while weld 2's new movement is after-hold.
  EXPECT_EQ(s.flag(2, 4, s.h()), 1);
}

TEST(WeldsAndMovements, DeleteMovementMovesTheLaterOnesDown) {
  Step5 s({2, 2}, 1, {4, 2});
  // Movement m carries 100 + m and moves object m only for m ≤ 2.
  for (int m = 1; m <= 4; ++m) s.mark(1, m, m <= 2 ? m : 0);
  s.flag(1, 3, s.h()) = 1;
  s.c.movements.active_movement = 2;
  s.fill();
  // Deletes active movement 2, so 3 and 4 move down.
  s.act(47);
  EXPECT_EQ(s.c.welds.movement_count(1), 3);
  // Now 3, because weld 2 has only two.
  EXPECT_EQ(s.c.welds.max_movements, 3);
  EXPECT_EQ(s.c.movements.movement_time.extent(2), 3);
  EXPECT_EQ(s.value(1, 1, 1), 101.0f);
  EXPECT_EQ(s.value(1, 2, 1), 103.0f);
  EXPECT_EQ(s.value(1, 3, 1), 104.0f);
  EXPECT_EQ(s.flag(1, 2, s.h()), 1);
  // The former movement 3 sits at 2 with its after-hold flag and no moved object.
  EXPECT_EQ(s.flag(1, 2, 2), 0);
  EXPECT_EQ(s.c.movements.active_movement, 2);
  EXPECT_EQ(s.d.get_integer(6299), 2);  // the former movement 3 on show
  EXPECT_EQ(s.text(6315), "103.0000");
  EXPECT_EQ(s.ops_since(0), (std::vector<int>{52}));

  // The last movement of three: the one before it becomes active.
  kit::headless::step_spin(1666, 6299, 1);
  // Action 48 switches to movement 3 before the delete, so the last one goes.
  s.act(48);
  s.act(47);
  EXPECT_EQ(s.c.welds.movement_count(1), 2);
  EXPECT_EQ(s.c.welds.max_movements, 2);
  EXPECT_EQ(s.c.movements.active_movement, 2);
  EXPECT_EQ(s.value(1, 2, 1), 103.0f);

  // Down to none: the fill closes the movement fields; the extent stays at weld 2's two.
  s.act(47);
  s.act(47);
  EXPECT_EQ(s.c.welds.movement_count(1), 0);
  // Stays 2 for weld 2 even though weld 1 now has none.
  EXPECT_EQ(s.c.welds.max_movements, 2);
  EXPECT_EQ(s.c.movements.active_movement, 1);
  for (int f : all_movement_fields) EXPECT_EQ(s.state(f), kit::fs_disabled) << f;
  // The emptied slot is cleared.
  EXPECT_EQ(s.time(1, 1), 0.0f);
  EXPECT_EQ(s.flag(1, 1, s.h()), 0);
}

TEST(WeldsAndMovements, AllOnFullPartialAndEmptyLists) {
  struct Case {
    const char* name;
    int action;
    std::vector<int> before, after;  // flags of objects 1..4 (workpieces 1, 2; electrode 3; interface 4)
  };
  // A full list clears and a partial or empty one sets. Interface 4 is in no list and has no layer
  // link, so it ends up 0 in every case.
  for (const Case& k : {Case{"full workpieces", 49, {1, 1, 0, 0}, {0, 0, 0, 0}},
                        Case{"partial workpieces", 49, {0, 1, 1, 0}, {1, 1, 1, 0}},
                        Case{"unselected electrodes", 50, {0, 0, 0, 0}, {0, 0, 1, 0}},
                        Case{"full electrodes", 50, {1, 0, 1, 1}, {1, 0, 0, 0}}}) {
    Step5 s({2, 2, 1, -1}, 2, {1});
    for (int j = 1; j <= 4; ++j) s.flag(1, 1, j) = k.before[static_cast<std::size_t>(j - 1)];
    s.fill();
    s.act(k.action);
    EXPECT_EQ(s.object_flags(1, 1), k.after) << k.name;
    EXPECT_EQ(Step5::shown_flags(6311), (std::vector<int>{k.after[0], k.after[1]})) << k.name;
    EXPECT_EQ(Step5::shown_flags(6312), (std::vector<int>{k.after[2]})) << k.name;
    EXPECT_EQ(s.ops_since(0), (std::vector<int>{52})) << k.name;
  }
}

TEST(WeldsAndMovements, AllOnAnEmptyListStillMakesTheLayersFollow) {
  // A workpiece and an interface, but no electrode, so action 50 works on an empty list.
  Step5 s({2, -1}, 0, {1});
  s.flag(1, 1, 2) = 1;
  s.fill();
  // The stale interface flag is still cleared.
  s.act(50);
  EXPECT_EQ(s.object_flags(1, 1), (std::vector<int>{0, 0}));
}

TEST(WeldsAndMovements, AllSpreadsOverJoins) {
  // Workpiece 2 names electrode 1 as its join partner.
  Step5 j({1, 2}, 0, {1});
  // Workpiece 2 names electrode 1 as partner.
  j.c.objects.join_partner(2) = 1;
  j.fill();
  j.act(50);
  EXPECT_EQ(j.object_flags(1, 1), (std::vector<int>{1, 1}));
  // The electrode list shows its one entry set, and workpiece 2 follows it.
  EXPECT_EQ(Step5::shown_flags(6311), (std::vector<int>{1}));
}

TEST(WeldsAndMovements, AllToolsThenNone) {
  // With n = 1, slots 2..4 are tools and h() is 5.
  Step5 t({2}, 3, {1});
  // Tool 1 is already set, so the list is partial and action 51 sets all.
  t.flag(1, 1, 2) = 1;
  t.fill();
  t.act(51);
  EXPECT_EQ(Step5::shown_flags(6313), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(t.flag(1, 1, 4), 1);
  t.act(51);
  EXPECT_EQ(Step5::shown_flags(6313), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(t.flag(1, 1, 2) + t.flag(1, 1, 3) + t.flag(1, 1, 4), 0);
  // Toggling the tools leaves the after-hold flag alone.
  EXPECT_EQ(t.flag(1, 1, t.h()), 0);
}

TEST(WeldsAndMovements, TypedValuesSurviveASwitchOfMovementOrWeld) {
  // Welds with two and one movements, and two programmes.
  Step5 s({2, 1}, 1, {2, 1}, 2);
  s.fill();
  // Movement 1 of weld 1, then a switch to movement 2.
  kit::headless::type_text(1666, 6315, "1.5");
  kit::headless::set_flags(1666, 6312, {1});
  kit::headless::click(1666, 6283);
  kit::headless::step_spin(1666, 6299, 1);
  // Switching movement reads back what was typed for movement 1 first.
  s.act(48);
  EXPECT_EQ(s.value(1, 1, 1), 1.5f);
  EXPECT_EQ(s.flag(1, 1, 2), 1);
  EXPECT_EQ(s.flag(1, 1, s.h()), 1);
  EXPECT_EQ(s.c.movements.active_movement, 2);
  // The new movement shows its own empty value.
  EXPECT_EQ(s.text(6315), "0.0000");
  EXPECT_EQ(s.ops_since(0), (std::vector<int>{52}));

  // Movement 2 and the weld's programme, then a switch to weld 2: it has one movement.
  kit::headless::type_text(1666, 6314, "33");
  kit::headless::set_flags(1666, 6313, {1});
  s.d.put_integer(6294, 2);
  kit::headless::step_spin(1666, 6293, 1);
  // The weld switch reads back time 33, tool 1 and programme 2 before leaving weld 1.
  s.act(55);
  EXPECT_EQ(s.time(1, 2), 33.0f);
  EXPECT_EQ(s.flag(1, 2, s.n + 1), 1);
  EXPECT_EQ(s.c.welds.weld_program(1), 2);
  EXPECT_EQ(s.c.welds.active_weld, 2);
  // The active movement restarts at 1 on weld 2.
  EXPECT_EQ(s.c.movements.active_movement, 1);
  EXPECT_EQ(s.d.get_integer(6293), 2);

  // And back: weld 1 shows what was typed.
  kit::headless::step_spin(1666, 6293, -1);
  s.act(55);
  EXPECT_EQ(s.d.get_integer(6294), 2);
  // Returning to weld 1 shows the stored 1.5.
  EXPECT_EQ(s.text(6315), "1.5000");
  EXPECT_EQ(Step5::shown_flags(6312), (std::vector<int>{1}));
}

TEST(WeldsAndMovements, PicksAndListClicksReachTheEditorAndTheCase) {
  Step5 s({1, 2}, 0, {1});
  s.fill();
  // A pick puts its reference into the fields (as the editor does); the next list click stores it.
  for (int action : {86, 87, 88}) s.act(action);
  EXPECT_EQ(s.ops_since(0), (std::vector<int>{73, 74, 75}));
  s.d.put_integer(6734, 2);
  s.d.put_radio(6738);
  s.d.put_real(6632, 20.0);
  kit::headless::set_flags(1666, 6311, {1});
  // List click 53 reads the reference back: number 2 with radio 6738 becomes code -2, and 6632
  // becomes value 7.
  s.act(53);
  EXPECT_EQ(s.value(1, 1, 10), -2.0f);
  EXPECT_EQ(s.value(1, 1, 7), 20.0f);
  EXPECT_EQ(s.flag(1, 1, 2), 1);
  // After the picks, the list click sends op 52.
  EXPECT_EQ(s.ops_since(3), (std::vector<int>{52}));
}

// --- welds ---

// Weld w of `s` marked: programme, room flag, movement values and moved objects.
void mark_weld(Step5& s, int w) {
  // Programme 2 for odd welds and 1 for even ones: weld 1 → 2, 2 → 1, 3 → 2.
  s.c.welds.weld_program(w) = 1 + w % 2;
  // Only welds after the first start at room temperature.
  s.c.welds.room_temperature_start(w) = w == 1 ? 0 : 1;
  // The moved object alternates between 1 and 2 with w + m.
  for (int m = 1; m <= s.c.welds.movement_count(w); ++m) s.mark(w, m, 1 + (w + m) % 2);
}

TEST(WeldsAndMovements, AddNewWeldCopiesTheActiveOne) {
  // Weld 3 has no movements, so weld 2's two set the extent.
  Step5 s({2, 2}, 1, {1, 2, 0}, 2);
  for (int w = 1; w <= 3; ++w) mark_weld(s, w);
  s.c.welds.active_weld = 2;
  s.fill();
  // Action 54 appends a copy of active weld 2 as weld 4; the active weld does not change.
  s.act(54);
  EXPECT_EQ(s.c.welds.weld_count, 4);
  EXPECT_EQ(s.c.welds.active_weld, 2);
  EXPECT_EQ(s.c.welds.max_movements, 2);
  EXPECT_EQ(s.c.welds.weld_program(4), s.c.welds.weld_program(2));
  EXPECT_EQ(s.c.welds.room_temperature_start(4), 1);
  EXPECT_EQ(s.c.welds.movement_count(4), 2);
  for (int m = 1; m <= 2; ++m) {
    EXPECT_EQ(s.value(4, m, 1), s.value(2, m, 1));
    EXPECT_EQ(s.time(4, m), s.time(2, m));
    for (int k = 1; k <= s.n + core::movement_extra_slots; ++k) EXPECT_EQ(s.flag(4, m, k), s.flag(2, m, k));
  }
  EXPECT_EQ(s.d.get_integer(6292), 4);
  EXPECT_EQ(s.state(6047), kit::fs_enabled);
  EXPECT_EQ(s.ops_since(0), (std::vector<int>{52}));
}

TEST(WeldsAndMovements, DeleteWeld) {
  struct Case {
    const char* name;
    std::vector<int> movements;
    int active;
    std::vector<int> remaining;  // the former numbers of the welds left, in order
    int now_active, max_movements;
  };
  // The same weld number stays active unless the last weld goes, in which case the previous one
  // takes over. The maximum becomes the longest remaining weld, with a floor of 1.
  for (const Case& k :
       {Case{"weld 2 of four", {1, 2, 3, 1}, 2, {1, 3, 4}, 2, 3},
        Case{"the last weld", {1, 2, 3, 1}, 4, {1, 2, 3}, 3, 3}, Case{"weld 1", {1, 2, 3, 1}, 1, {2, 3, 4}, 1, 3},
        Case{"the longest weld", {1, 2, 3, 1}, 3, {1, 2, 4}, 3, 2}, Case{"the longest of two", {0, 4}, 2, {1}, 1, 1}}) {
    Step5 s({2, 2}, 1, k.movements, 2);
    const int before = static_cast<int>(k.movements.size());
    for (int w = 1; w <= before; ++w) mark_weld(s, w);
    const core::CaseData original = s.c;
    s.c.welds.active_weld = k.active;
    s.fill();
    s.act(56);
    ASSERT_EQ(s.c.welds.weld_count, before - 1) << k.name;
    EXPECT_EQ(s.c.welds.active_weld, k.now_active) << k.name;
    EXPECT_EQ(s.c.welds.max_movements, k.max_movements) << k.name;
    EXPECT_EQ(s.c.movements.movement_time.extent(1), before - 1) << k.name;
    EXPECT_EQ(s.c.movements.movement_time.extent(2), k.max_movements) << k.name;
    EXPECT_EQ(s.c.welds.weld_program.extent(), before - 1) << k.name;
    for (int w = 1; w < before; ++w) {
      const int was = k.remaining[static_cast<std::size_t>(w - 1)];
      EXPECT_EQ(s.c.welds.weld_program(w), original.welds.weld_program(was)) << k.name << " weld " << w;
      EXPECT_EQ(s.c.welds.movement_count(w), original.welds.movement_count(was)) << k.name << " weld " << w;
      // The new weld 1 never starts at room temperature. When weld 1 is deleted, former weld 2's
      // room flag 1 is dropped.
      EXPECT_EQ(s.c.welds.room_temperature_start(w), w == 1 ? 0 : original.welds.room_temperature_start(was))
          << k.name << " weld " << w;
      for (int m = 1; m <= original.welds.movement_count(was); ++m) {
        EXPECT_EQ(s.value(w, m, 1), original.movements.movement_parameters(was, m, 1)) << k.name << " weld " << w;
        for (int j = 1; j <= s.h(); ++j)
          EXPECT_EQ(s.flag(w, m, j), original.movements.moved_object_flags(was, m, j)) << k.name << " weld " << w;
      }
    }
    EXPECT_EQ(s.d.get_integer(6293), k.now_active) << k.name;
    EXPECT_EQ(s.ops_since(0), (std::vector<int>{52})) << k.name;
  }
}

TEST(WeldsAndMovements, TheOnlyWeldStays) {
  Step5 s({2}, 0, {2});
  s.fill();
  // A lone weld cannot be deleted.
  EXPECT_EQ(s.state(6047), kit::fs_disabled);
  const core::CaseData before = s.c;
  // Exchange 19 on a lone weld leaves the whole case unchanged.
  s.exchange(1666, 19);
  EXPECT_TRUE(s.c == before);
}

}  // namespace
