// Event sequences: the field-change rules, Enter, enable flags, coalescing, pointer messages, the current
// dialog and the script's own rules.
#include <algorithm>
#include <functional>
#include <optional>

#include "kit_fixture.hpp"

namespace {

namespace h = kit::headless;
using Events = HeadlessKit;
using V = std::vector<std::string>;

class DialogEvents : public HeadlessKit {
 protected:
  void SetUp() override {
    HeadlessKit::SetUp();
    kit::DialogRef{6051}.show(15, 70);
    kit::DialogRef{1669}.show(247, 130);
  }
};

TEST_F(DialogEvents, TypingThenClickingGivesTheLeaveMessageThenTheButton) {
  h::type_text(6051, 6104, "12.5");
  EXPECT_TRUE(kit::model::queue().empty());  // typing alone says nothing
  EXPECT_TRUE(f(6051, 6104).dirty);
  h::click(6051, 6111);
  EXPECT_EQ(strs(drain()), (V{"10:6104>6111@6051", "3:6111@6051"}));
  EXPECT_FALSE(f(6051, 6104).dirty);
  EXPECT_EQ(kit::current_dialog(), 6051);  // the dialog of the delivered message
  EXPECT_EQ(kit::get_real(6104), 12.5);
  h::click(6051, 6110);  // nothing dirty now: the button alone
  EXPECT_EQ(strs(drain()), (V{"3:6110@6051"}));
}

TEST_F(DialogEvents, SpinArrowsReportInsideAndStopAtTheLimits) {
  h::step_spin(6051, 6097, 1);
  h::step_spin(6051, 6097, 10);  // range 1..5
  h::step_spin(6051, 6097, 1);   // at the limit: nothing changes, nothing is said
  EXPECT_EQ(strs(drain()), (V{"10:6097>6097@6051", "10:6097>6097@6051"}));
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6097), 5);
  h::step_spin(6051, 6097, -9);
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6097), 1);
  // A spin that has been stepped is dirty: leaving it reports once more.
  h::leave(6051, 6097, 6104);
  EXPECT_EQ(strs(drain()), (V{"10:6097>6097@6051", "10:6097>6104@6051"}));
  // Typing in a spin is like typing in an edit; a typed value out of range is not taken.
  h::type_text(6051, 6097, "9");
  h::leave(6051, 6097, 6104);
  EXPECT_TRUE(strs(drain()).empty());
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6097), 1);
  ASSERT_FALSE(h::boxes().empty());
  EXPECT_EQ(h::boxes().back().text,
            "The value typed for \"Active program\" is out of range: enter a number from 1 to 5.\n"
            "The field keeps its previous value.");
  // A program put outside the range stays as given; the arrows go back inside.
  kit::DialogRef{6051}.put_integer(6097, -1);
  h::step_spin(6051, 6097, 1);
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6097), 1);
}

TEST_F(DialogEvents, CheckBoxClickThenLeave) {
  h::click(6051, 6103);
  EXPECT_EQ(kit::DialogRef{6051}.get_check(6103), 1);
  h::leave(6051, 6103, 6104);
  h::click(6051, 6111);
  EXPECT_EQ(strs(drain()), (V{"10:6103>6103@6051", "10:6103>6104@6051", "3:6111@6051"}));
}

TEST_F(DialogEvents, RadioAndComboChangesAreReportedInside) {
  h::click(6051, 6209);
  h::select(6051, 6102, 3);
  EXPECT_EQ(strs(drain()), (V{"10:6209>6209@6051", "10:6209>6102@6051", "10:6102>6102@6051"}));
  EXPECT_EQ(kit::DialogRef{6051}.get_radio(6208), 2);
  EXPECT_EQ(kit::DialogRef{6051}.get_list(6102), 3);
}

TEST_F(DialogEvents, EnterFiresTheDefaultButtonWithoutALeaveMessage) {
  h::type_text(6051, 6104, "3");
  h::press_enter(6051);
  EXPECT_EQ(strs(drain()), (V{"3:6111@6051"}));
  EXPECT_TRUE(f(6051, 6104).dirty);  // still dirty: the next focus move reports it
  h::click(6051, 6110);
  EXPECT_EQ(strs(drain()), (V{"10:6104>6110@6051", "3:6110@6051"}));
  h::type_text(6051, 6104, "5");  // the focus back in the edit
  kit::DialogRef{6051}.set_field_state(6111, kit::fs_disabled);
  h::press_enter(6051);
  EXPECT_TRUE(drain().empty());
}

TEST_F(DialogEvents, EnterFiresAnOffscreenDefaultButton) {
  kit::ResourceSet set = kit::model::resources();
  kit::parse_resources(
      "dialog 500 \"Name\"\n  text 501 \"Name:\"\n  button 502 \"OK\"\n"
      "  button 503 \"Dummy\" offscreen default\nend\n",
      "dialogs/500.dlg", set);
  kit::use_resources(set);
  kit::load_dialog(500);
  kit::DialogRef{500}.show();
  h::type_text(500, 501, "Cap");
  h::press_enter(500);
  EXPECT_EQ(strs(drain()), (V{"3:503@500"}));
  EXPECT_THROW(h::click(500, 503), h::ScriptError);  // off-screen: the user cannot click it
}

// A dialog of every kind of tab stop: an edit, a read-only and a disabled edit, a hidden check box,
// an off-screen button, a label, then Cancel, Help and the default OK.
void use_keyboard_dialog() {
  kit::ResourceSet set = kit::model::resources();
  kit::parse_resources(
      "dialog 510 \"Keys\"\n  text 511 \"Name:\"\n  int 512 \"Count:\" readonly\n  real 516 \"Size:\" disabled\n"
      "  check 517 \"Hidden\" hidden\n  button 518 \"Dummy\" offscreen\n  label 519 \"Note\"\n"
      "  row right\n    button 513 \"Cancel\"\n    button 514 \"Help\"\n    button 515 \"OK\" default\n  end\nend\n",
      "dialogs/510.dlg", set);
  kit::use_resources(set);
  kit::load_dialog(510);
  kit::DialogRef{510}.show();
}

TEST_F(DialogEvents, EnterPressesTheFocusedButtonElseTheDefault) {
  use_keyboard_dialog();
  h::type_text(510, 511, "Cap");
  h::press_enter(510);  // the edit has the focus: the default button
  EXPECT_EQ(strs(drain()), (V{"3:515@510"}));
  h::tab(510);  // past the read-only, disabled, hidden and off-screen controls to Cancel
  h::press_enter(510);
  EXPECT_EQ(strs(drain()), (V{"10:511>513@510", "3:513@510"}));
  h::tab(510);
  h::press_enter(510);
  EXPECT_EQ(strs(drain()), (V{"3:514@510"}));
  // A focused button the program has greyed meanwhile is not pressed: Enter goes to the default.
  kit::DialogRef{510}.set_field_state(514, kit::fs_disabled);
  h::press_enter(510);
  EXPECT_EQ(strs(drain()), (V{"3:515@510"}));
}

TEST_F(DialogEvents, EnterNeverHandsTheProgramAValueOutsideTheRange) {
  kit::DialogRef d{6051};
  d.put_real(6104, 12.5);
  h::type_text(6051, 6104, "123456");  // range 0..99999
  h::press_enter(6051);
  EXPECT_TRUE(strs(drain()).empty());  // refused: no button acts on the old value
  EXPECT_EQ(d.get_string(6104), "12.50");
  EXPECT_EQ(h::boxes().size(), 1u);
  // A range the program sets while running counts the same way, on leave and on Enter.
  d.set_edit_range(6104, 1.0, 8.0);
  h::type_text(6051, 6104, "9");
  h::press_enter(6051);
  EXPECT_EQ(d.get_real(6104), 12.5);
  h::type_text(6051, 6104, "8");
  h::press_enter(6051);
  h::leave(6051, 6104, 6101);
  EXPECT_EQ(d.get_real(6104), 8.0);
  h::type_text(6051, 6104, "0.5");
  h::leave(6051, 6104, 6101);
  EXPECT_EQ(d.get_real(6104), 8.0);
  drain();
}

TEST_F(DialogEvents, TabStopsOnlyWhereTheUserCanChangeSomething) {
  use_keyboard_dialog();
  EXPECT_EQ(kit::model::find_dialog(510)->focus, 511);  // a dialog opens on its first tab stop
  std::vector<int> forward, backward;
  for (int i = 0; i < 5; ++i) {
    h::tab(510);
    forward.push_back(kit::model::find_dialog(510)->focus);
  }
  EXPECT_EQ(forward, (std::vector<int>{513, 514, 515, 511, 513}));  // round the dialog
  for (int i = 0; i < 3; ++i) {
    h::tab(510, true);
    backward.push_back(kit::model::find_dialog(510)->focus);
  }
  EXPECT_EQ(backward, (std::vector<int>{511, 515, 514}));
  // States the program sets count as the resource's do.
  kit::DialogRef{510}.set_field_state(512, kit::fs_enabled);
  kit::DialogRef{510}.set_field_state(511, kit::fs_read_only);
  kit::DialogRef{510}.set_field_state(513, kit::fs_hidden);
  h::tab(510);
  h::tab(510);
  EXPECT_EQ(kit::model::find_dialog(510)->focus, 512);
}

// A column that starts right at the visible width shows only its margin: Tab passes over its controls and
// a click cannot reach them, until the program widens the dialog.
TEST_F(DialogEvents, TabPassesOverAColumnBeyondTheVisibleWidth) {
  kit::ResourceSet set = kit::model::resources();
  kit::parse_resources(
      "dialog 520 \"Cols\" width 60\n  column 53\n    text 521 \"A:\"\n    row right\n"
      "      button 522 \"Cancel\"\n      button 523 \"OK\" default\n    end\n  end\n"
      "  column 80\n    check 524 \"Wide\"\n    button 525 \"Far\"\n  end\nend\n",
      "dialogs/520.dlg", set);
  ASSERT_TRUE(set.errors.empty());
  kit::use_resources(set);
  kit::load_dialog(520);
  kit::DialogRef d{520};
  d.show();
  std::vector<int> order;
  for (int i = 0; i < 4; ++i) {
    h::tab(520);
    order.push_back(kit::model::find_dialog(520)->focus);
  }
  EXPECT_EQ(order, (std::vector<int>{522, 523, 521, 522}));
  EXPECT_THROW(h::click(520, 525), h::ScriptError);
  kit::select_dialog(520);
  kit::set_dialog_width(140);
  order.clear();
  for (int i = 0; i < 4; ++i) {
    h::tab(520);
    order.push_back(kit::model::find_dialog(520)->focus);
  }
  EXPECT_EQ(order, (std::vector<int>{523, 524, 525, 521}));
  drain();
}

// A dialog opens on its first tab stop whatever the user last changed in it before Enter or Escape closed
// it; only an edit whose typed value has not been reported yet keeps the focus.
TEST_F(DialogEvents, ADialogOpensOnItsFirstTabStopAfterAChangeClosedByEnterOrEscape) {
  kit::ResourceSet set = kit::model::resources();
  kit::parse_resources(
      "dialog 530 \"Add\"\n  radiogroup\n    radio 531 \"One\"\n    radio 532 \"Two\" checked\n  end\n"
      "  combo 533 items \"a\" \"b\"\n  check 534 \"Flip\"\n  text 535 \"Name:\"\n"
      "  row right\n    button 536 \"Cancel\"\n    button 537 \"Add\" default\n  end\nend\n",
      "dialogs/530.dlg", set);
  ASSERT_TRUE(set.errors.empty());
  kit::use_resources(set);
  kit::load_dialog(530);
  kit::DialogRef d{530};
  const auto focus = [] { return kit::model::find_dialog(530)->focus; };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool enter;
  };
  const Case cases[] = {
      {"combo, Enter", [] { h::select(530, 533, 2); }, true},
      {"check, Escape", [] { h::click(530, 534); }, false},
      {"radio, Enter", [] { h::click(530, 531); }, true},
      {"radio then combo, Escape", [] { h::click(530, 532); h::select(530, 533, 1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    d.show();
    EXPECT_EQ(focus(), 531);
    c.change();
    if (c.enter)
      h::press_enter(530);
    else
      h::press_escape(530);
    d.hide();
    d.show();
    EXPECT_EQ(focus(), 531);
    d.hide();
    drain();
  }
  // A typed name not yet reported keeps the focus; its leave comes when the user moves on.
  d.show();
  h::type_text(530, 535, "x");
  h::press_escape(530);
  d.hide();
  drain();
  d.show();
  EXPECT_EQ(focus(), 535);
  h::tab(530);
  EXPECT_EQ(strs(drain()), (V{"10:535>536@530"}));
}

TEST_F(DialogEvents, EscapeActsAsTheCancelButtonAndNeverAsAnotherOne) {
  struct Case {
    const char* buttons;
    const char* expected;  // message, or "" for none
  };
  const Case cases[] = {
      {"button 602 \"Save\" default\n  button 603 \"Cancel\"\n", "3:603@600"},
      {"button 602 \"OK\" default\n  button 603 \"&Cancel\"\n", "3:603@600"},
      {"button 602 \"Close\" cancel\n  button 603 \"Show\" default\n", "3:602@600"},  // marked in the resource
      {"button 602 \"Back\" cancel\n  button 603 \"Cancel\"\n", "3:602@600"},         // the mark wins
      {"button 602 \"OK\" default\n", ""},                                            // OK may save: not pressed
      {"button 602 \"Apply\" default\n  button 603 \"Cancel\" disabled\n", ""},       // greyed: nothing
      {"button 602 \"Apply\" default\n  button 603 \"Cancel\" offscreen\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons);
    kit::stop();
    kit::start_headless();
    kit::ResourceSet set;
    kit::parse_resources(std::string("dialog 600 \"E\"\n  text 601 \"Name:\"\n  ") + c.buttons + "end\n",
                         "dialogs/600.dlg", set);
    ASSERT_TRUE(set.errors.empty());
    kit::use_resources(set);
    kit::enable_messages(kit::msg_field, true);
    kit::load_dialog(600);
    kit::DialogRef{600}.show();
    h::type_text(600, 601, "x");
    h::press_escape(600);
    auto got = strs(drain());
    EXPECT_EQ(got, c.expected[0] ? V{c.expected} : V{});
    EXPECT_TRUE(f(600, 601).dirty);  // Escape reports no leave of the edit
  }
}

TEST_F(DialogEvents, InputDuringABusyWaitIsDiscardedNotReplayed) {
  kit::open_main_window("T", 30001);
  kit::enable_messages(kit::msg_mouse_move, true);
  kit::DialogRef{6051}.put_real(6104, 1.5);
  bool busy_seen = false;
  h::during_busy_wait([&] {
    busy_seen = kit::model::main_window().busy;
    h::menu(6149);
    h::click(6051, 6111);
    h::click(6051, 6103);
    h::type_text(6051, 6104, "7");
    h::select(6051, 6102, 3);
    h::press_enter(6051);
    h::tab(6051);
    h::mouse_down(1, 5, 5);
    h::mouse_move(6, 6);
    h::double_click(5, 5);
    h::wheel(4);
    h::key(72);
    h::close_request();
    h::expose();  // the window system's own messages are kept
    h::resize(900, 700);
  });
  const int focus_before = kit::model::find_dialog(6051)->focus;
  kit::begin_busy_wait();
  kit::busy_wait_tick();
  kit::busy_wait_tick();
  kit::end_busy_wait();
  EXPECT_TRUE(busy_seen);
  EXPECT_FALSE(kit::model::main_window().busy);
  EXPECT_EQ(kit::model::main_window().busy_ticks, 2);
  EXPECT_EQ(strs(drain()), (V{"7:0", "8:0"}));
  EXPECT_EQ(kit::DialogRef{6051}.get_real(6104), 1.5);
  EXPECT_EQ(kit::DialogRef{6051}.get_check(6103), 0);
  EXPECT_EQ(kit::DialogRef{6051}.get_list(6102), 2);
  EXPECT_EQ(kit::model::find_dialog(6051)->focus, focus_before);
  EXPECT_FALSE(f(6051, 6104).dirty);
  // After the wait, input counts again.
  h::menu(6149);
  EXPECT_EQ(strs(drain()), (V{"2:6149"}));
}

// The one input a busy wait listens for: its cancel, which only asks; it counts for that wait alone.
TEST_F(DialogEvents, ABusyWaitListensForItsCancel) {
  kit::open_main_window("T", 30001);
  h::cancel_busy_wait();  // no wait: nothing to cancel
  kit::begin_busy_wait();
  EXPECT_FALSE(kit::busy_wait_cancelled());
  h::during_busy_wait([] {
    h::menu(6149);
    h::cancel_busy_wait();
  });
  kit::busy_wait_tick();
  EXPECT_TRUE(kit::busy_wait_cancelled());
  EXPECT_TRUE(kit::model::main_window().busy);  // the caller ends the wait
  kit::end_busy_wait();
  EXPECT_FALSE(kit::busy_wait_cancelled());
  EXPECT_TRUE(drain().empty());
  kit::begin_busy_wait();
  EXPECT_FALSE(kit::busy_wait_cancelled());
  kit::end_busy_wait();
}

TEST_F(DialogEvents, OutOfRangeInputIsRefusedWithOneMessageNamingTheRange) {
  kit::DialogRef{6051}.put_real(6104, 12.5);
  h::type_text(6051, 6104, "123456");  // range 0..99999
  h::leave(6051, 6104, 6101);
  EXPECT_EQ(kit::DialogRef{6051}.get_string(6104), "12.50");  // back at once
  EXPECT_TRUE(strs(drain()).empty());                          // no leave: nothing acts on the old value
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].title, "Value out of range");
  EXPECT_EQ(h::boxes()[0].text,
            "The value typed for \"Squeeze\" is out of range: enter a number from 0 to 99999.\n"
            "The field keeps its previous value.");
  EXPECT_EQ(h::boxes()[0].icon, kit::bi_exclamation);

  // The click that left the field is dropped with it, and the box comes once per leave.
  h::type_text(6051, 6104, "-5");
  h::click(6051, 6111);
  h::click(6051, 6111);  // a second gesture before the program pulls: still part of the refusal
  EXPECT_TRUE(strs(drain()).empty());
  EXPECT_EQ(h::boxes().size(), 2u);
  h::click(6051, 6111);  // after the message the button works again
  EXPECT_EQ(strs(drain()), (V{"3:6111@6051"}));

  // A value in range is taken and reported as ever, and becomes the text a refusal brings back.
  h::type_text(6051, 6104, "7");
  h::leave(6051, 6104, 6101);
  EXPECT_EQ(strs(drain()), (V{"10:6104>6101@6051"}));
  h::type_text(6051, 6104, "-1");
  h::leave(6051, 6104, 6101);
  drain();
  EXPECT_EQ(kit::DialogRef{6051}.get_string(6104), "7");  // the last accepted text

  // One-sided ranges are named as such; a field without a range takes anything.
  kit::DialogRef{6051}.set_edit_range(6104, 2.5, std::nullopt);
  h::type_text(6051, 6104, "1");
  h::leave(6051, 6104, 6101);
  drain();
  EXPECT_NE(h::boxes().back().text.find("enter a number of at least 2.5."), std::string::npos);
  EXPECT_EQ(h::boxes().size(), 4u);
}

// A value the program refuses on its leave message: the program drops the dialog's queued clicks, the one
// that left the field and any other not pulled yet. Other messages stay in their order, and a click made
// afterwards comes through.
TEST_F(DialogEvents, TheProgramDropsTheClicksOfAGestureWhoseValueItRefuses) {
  h::type_text(6051, 6101, "-3");
  h::click(6051, 6111);  // one gesture: the leave, then the click
  h::click(1669, 6476);  // another dialog's click
  h::click(6051, 6103);  // a check box: its change inside stays
  h::menu(6149);
  h::press_enter(6051);  // a further gesture on the same dialog before the program pulled
  const kit::Message leave = kit::next_message();
  ASSERT_EQ(str(leave), "10:6101>6111@6051");
  kit::drop_gesture_clicks(leave.dialog);
  EXPECT_EQ(strs(drain()), (V{"3:6476@1669", "10:6103>6103@6051", "2:6149"}));
  h::click(6051, 6110);  // the check box still holds its change: reported as it is left
  EXPECT_EQ(strs(drain()), (V{"10:6103>6110@6051", "3:6110@6051"}));
  kit::drop_gesture_clicks(6051);  // nothing queued: nothing happens
  EXPECT_TRUE(kit::model::queue().empty());
  EXPECT_TRUE(h::boxes().empty());  // the box is the program's own
}

// A number typed into a spin chooses what its dialog shows: Enter reports it before the button it presses,
// as a click on that button would. With no button to press nothing is said and the spin stays dirty.
TEST_F(DialogEvents, EnterInATypedSpinReportsItBeforeTheButton) {
  h::type_text(6051, 6097, "3");
  h::press_enter(6051);
  EXPECT_EQ(strs(drain()), (V{"10:6097>6111@6051", "3:6111@6051"}));
  EXPECT_FALSE(f(6051, 6097).dirty);
  EXPECT_EQ(kit::DialogRef{6051}.get_integer(6097), 3);
  kit::DialogRef{6051}.set_field_state(6111, kit::fs_disabled);
  h::type_text(6051, 6097, "4");
  h::press_enter(6051);
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(f(6051, 6097).dirty);
  h::leave(6051, 6097, 6104);
  EXPECT_EQ(strs(drain()), (V{"10:6097>6104@6051"}));
}

// The program's typed limit holds a typed number as the range does, below the range's end: refused on
// leaving and on Enter with one box naming the limit; the arrows and the program's puts are not held to it.
TEST_F(DialogEvents, TheProgramsTypedLimitIsHeldAsTheRangeIs) {
  const kit::DialogRef d{6051};
  std::optional<double> limit = 2;
  std::vector<int> asked;
  kit::set_typed_limit([&](int dialog, int field) -> std::optional<double> {
    asked.push_back(field);
    return dialog == 6051 && field == 6097 ? limit : std::nullopt;
  });
  const std::string beyond =
      "The value typed for \"Active program\" is out of range: enter a number from 1 to 2.\n"
      "The field keeps its previous value.";
  h::type_text(6051, 6097, "3");
  h::click(6051, 6111);
  EXPECT_TRUE(strs(drain()).empty());  // neither the leave nor the click
  EXPECT_EQ(d.get_integer(6097), 1);
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].title, "Value out of range");
  EXPECT_EQ(h::boxes()[0].text, beyond);
  h::type_text(6051, 6097, "5");
  h::press_enter(6051);
  EXPECT_TRUE(strs(drain()).empty());
  ASSERT_EQ(h::boxes().size(), 2u);
  EXPECT_EQ(h::boxes()[1].text, beyond);
  h::type_text(6051, 6097, "x");
  h::leave(6051, 6097, 6104);
  drain();
  ASSERT_EQ(h::boxes().size(), 3u);
  EXPECT_NE(h::boxes()[2].text.find("enter a whole number from 1 to 2."), std::string::npos) << h::boxes()[2].text;
  // Within the limit: taken and reported.
  h::type_text(6051, 6097, "2");
  h::leave(6051, 6097, 6104);
  EXPECT_EQ(strs(drain()), (V{"10:6097>6104@6051"}));
  // The arrows go on to the range's end, and the program puts what it likes.
  h::step_spin(6051, 6097, 3);
  EXPECT_EQ(d.get_integer(6097), 5);
  d.put_integer(6097, 4);
  EXPECT_EQ(d.get_integer(6097), 4);
  drain();
  // A limit beyond the range leaves the range as it is; fields without a limit take their range.
  limit = 9;
  h::type_text(6051, 6097, "7");
  h::leave(6051, 6097, 6104);
  drain();
  ASSERT_EQ(h::boxes().size(), 4u);
  EXPECT_NE(h::boxes()[3].text.find("from 1 to 5."), std::string::npos) << h::boxes()[3].text;
  h::type_text(6051, 6104, "50");
  h::leave(6051, 6104, 6101);
  EXPECT_EQ(strs(drain()), (V{"10:6104>6101@6051"}));
  EXPECT_NE(std::find(asked.begin(), asked.end(), 6104), asked.end());
}

// A text that is no number is refused as a value out of range is: nothing acts on the old value.
TEST_F(DialogEvents, TextThatIsNoNumberIsRefusedWithOneMessageNamingTheField) {
  const kit::DialogRef d{6051};
  struct Case {
    const char* typed;
    const char* said;  // the start of the box text
  };
  for (const Case& c : std::vector<Case>{
           {"abc", "The text \"abc\" typed for \"Squeeze\" is not a number: enter a number from 0 to 99999."},
           {"NaN", "The text \"NaN\" typed for \"Squeeze\" is not a number"},
           {"nan", "The text \"nan\""},
           {"inf", "The text \"inf\""},
           {"-Infinity", "The text \"-Infinity\""},
           {"1e999x", "The text \"1e999x\""},
           {"1.5.2", "The text \"1.5.2\""},
           // A long text is cut at a character, never inside one.
           {"0123456789012345678901234567890123456\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
            "The text \"0123456789012345678901234567890123456...\" typed for \"Squeeze\""},
           {"012345678901234567890123456789012345\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
            "The text \"012345678901234567890123456789012345...\" typed for \"Squeeze\""},
           {"", "The field \"Squeeze\" was left empty: enter a number from 0 to 99999."},
           {"   ", "The field \"Squeeze\" was left empty"}}) {
    SCOPED_TRACE(c.typed);
    h::clear_records();
    d.put_real(6104, 12.5);
    // Leaving by a click: no leave message, and the click of that gesture is dropped.
    h::type_text(6051, 6104, c.typed);
    h::click(6051, 6111);
    EXPECT_EQ(d.get_string(6104), "12.50");  // back at once
    EXPECT_TRUE(strs(drain()).empty());
    ASSERT_EQ(h::boxes().size(), 1u);
    EXPECT_EQ(h::boxes()[0].title, "Not a number");
    EXPECT_EQ(h::boxes()[0].icon, kit::bi_exclamation);
    EXPECT_EQ(h::boxes()[0].text.rfind(c.said, 0), 0u) << h::boxes()[0].text;
    EXPECT_NE(h::boxes()[0].text.find("\nThe field keeps its previous value."), std::string::npos);
    // Enter: nothing is pressed.
    h::type_text(6051, 6104, c.typed);
    h::press_enter(6051);
    EXPECT_TRUE(strs(drain()).empty());
    EXPECT_EQ(d.get_real(6104), 12.5);
    EXPECT_EQ(h::boxes().size(), 2u);
    // Afterwards the field and the button work as ever.
    h::type_text(6051, 6104, "3");
    h::click(6051, 6111);
    EXPECT_EQ(strs(drain()), (V{"10:6104>6111@6051", "3:6111@6051"}));
    EXPECT_EQ(d.get_real(6104), 3.0);
  }
  // A spin takes whole numbers only; its box says so.
  h::clear_records();
  h::type_text(6051, 6097, "1.5");
  h::leave(6051, 6097, 6104);
  EXPECT_TRUE(strs(drain()).empty());
  EXPECT_EQ(d.get_integer(6097), 1);
  ASSERT_EQ(h::boxes().size(), 1u);
  EXPECT_EQ(h::boxes()[0].text,
            "The text \"1.5\" typed for \"Active program\" is not a whole number: enter a whole number from 1 to 5.\n"
            "The field keeps its previous value.");
}

// A field whose caption stands apart is named by its resource name; a field marked any_text hands a text
// that is no number to the program, which applies its own rule.
TEST_F(DialogEvents, NumberFieldsAreNamedAndAnyTextFieldsKeepTheirText) {
  kit::ResourceSet set = kit::ResourceSet::from_folder(test_paths::source("kit/tests/data/resources"));
  kit::parse_resources(
      "dialog 7001 \"Numbers\"\n"
      "  real 7002 \"Free:\" fmt f8.2 any_text\n"
      "  grid 2\n"
      "    label \"Length [mm]:\"\n"
      "    real 7003 fmt f8.2 range 1 50 name \"Length [mm]\"\n"
      "  end\n"
      "  int 7004 \"Count:\"\n"
      "  button 7005 \"OK\" default\n"
      "end\n",
      "dialogs/7001.dlg", set);
  ASSERT_TRUE(kit::lint(set).empty());
  kit::use_resources(set);
  kit::load_dialog(7001);
  kit::enable_messages(kit::msg_field, true);
  const kit::DialogRef d{7001};
  d.show(15, 70);

  h::type_text(7001, 7003, "99");
  h::leave(7001, 7003, 7004);
  EXPECT_TRUE(strs(drain()).empty());
  h::type_text(7001, 7004, "x");
  h::leave(7001, 7004, 7003);
  EXPECT_TRUE(strs(drain()).empty());
  ASSERT_EQ(h::boxes().size(), 2u);
  EXPECT_EQ(h::boxes()[0].text,
            "The value typed for \"Length [mm]\" is out of range: enter a number from 1 to 50.\n"
            "The field keeps its previous value.");
  EXPECT_EQ(h::boxes()[1].text,
            "The text \"x\" typed for \"Count\" is not a whole number: enter a whole number.\n"
            "The field keeps its previous value.");

  for (const char* typed : {"abc", "NaN", ""}) {
    d.put_real(7002, 4.0);
    h::type_text(7001, 7002, typed);
    h::click(7001, 7005);
    EXPECT_EQ(strs(drain()), (V{"10:7002>7005@7001", "3:7005@7001"})) << typed;
    EXPECT_EQ(d.get_string(7002), typed);
    EXPECT_EQ(d.get_real(7002), std::nullopt);
  }
  EXPECT_EQ(h::boxes().size(), 2u);
}

TEST_F(DialogEvents, FocusLeavingTheDialogSaysNothingUntilItComesBack) {
  h::type_text(6051, 6104, "4");
  h::click(1669, 6476);  // another dialog's button
  EXPECT_EQ(strs(drain()), (V{"3:6476@1669"}));
  EXPECT_EQ(kit::current_dialog(), 1669);
  h::click(6051, 6111);
  EXPECT_EQ(strs(drain()), (V{"10:6104>6111@6051", "3:6111@6051"}));
}

TEST_F(DialogEvents, FieldMessagesCanBeSwitchedOff) {
  kit::enable_messages(kit::msg_field, false);
  h::type_text(6051, 6104, "4");
  h::click(6051, 6103);
  h::click(6051, 6111);
  EXPECT_EQ(strs(drain()), (V{"3:6111@6051"}));
}

TEST_F(DialogEvents, TrackBarMovesAreCoalescedAtTheTail) {
  h::move_trackbar(6051, 6105, 4);
  h::move_trackbar(6051, 6105, 5);
  h::move_trackbar(6051, 6105, 6);
  EXPECT_EQ(kit::model::queue().size(), 1u);
  h::click(6051, 6103);  // check box: its leave of the track bar, then its own change
  h::move_trackbar(6051, 6105, 7);
  h::move_trackbar(6051, 6105, 8);
  EXPECT_EQ(strs(drain()), (V{"10:6105>6105@6051", "10:6105>6103@6051", "10:6103>6103@6051", "10:6103>6105@6051",
                              "10:6105>6105@6051"}));
  EXPECT_EQ(kit::DialogRef{6051}.get_trackbar(6105), 8);
}

TEST_F(DialogEvents, ScriptRefusesWhatAUserCannotDo) {
  EXPECT_THROW(h::click(6051, 6100), h::ScriptError);           // a disabled real field
  EXPECT_THROW(h::type_text(6051, 6099, "1"), h::ScriptError);  // read-only
  EXPECT_THROW(h::type_text(6051, 9999, "1"), h::ScriptError);  // no such control
  EXPECT_THROW(h::click(6051, 6104), h::ScriptError);           // an edit is not clicked
  EXPECT_THROW(h::select(6051, 6102, 4), h::ScriptError);       // three items
  EXPECT_THROW(h::click(101, 1031), h::ScriptError);            // dialog not shown
  EXPECT_THROW(h::press_enter(4242), h::ScriptError);
  kit::DialogRef{1669}.set_field_state(6474, kit::fs_hidden);
  EXPECT_THROW(h::click(1669, 6474), h::ScriptError);
  EXPECT_THROW(h::menu(40019), h::ScriptError);  // greyed
  EXPECT_THROW(h::menu(6479), h::ScriptError);   // inside a greyed popup
  EXPECT_THROW(h::menu(40006), h::ScriptError);  // a popup is not a command
  EXPECT_THROW(h::menu(12345), h::ScriptError);
  EXPECT_TRUE(kit::model::queue().empty());
}

TEST_F(DialogEvents, ClippedColumnsAndSemiModelessDialogsTakeNoInput) {
  kit::DialogRef{6051}.set_width(232);  // only the first column is visible
  EXPECT_THROW(h::click(6051, 6207), h::ScriptError);
  kit::DialogRef{6051}.set_width(730);
  h::click(6051, 6207);
  EXPECT_EQ(strs(drain()), (V{"3:6207@6051"}));

  kit::open_main_window("T", 30001);
  kit::DialogRef{1669}.show(247, 130, kit::ShowMode::semi_modeless);
  EXPECT_THROW(h::click(6051, 6111), h::ScriptError);
  EXPECT_THROW(h::menu(6149), h::ScriptError);
  EXPECT_THROW(h::mouse_down(1, 5, 5), h::ScriptError);
  EXPECT_THROW(h::close_request(), h::ScriptError);
  h::click(1669, 6476);  // its own controls work
  kit::DialogRef{1669}.hide();
  h::click(6051, 6111);
  h::menu(6149);
  EXPECT_EQ(strs(drain()), (V{"3:6476@1669", "3:6111@6051", "2:6149"}));
}

TEST_F(Events, EnableFlagsDropMessagesWhereTheyArise) {
  EXPECT_TRUE(kit::messages_enabled(kit::msg_mouse_down));
  EXPECT_FALSE(kit::messages_enabled(kit::msg_mouse_up));
  EXPECT_FALSE(kit::messages_enabled(kit::msg_mouse_move));
  EXPECT_FALSE(kit::messages_enabled(kit::msg_double_click));
  h::mouse_up(1, 5, 5);
  h::mouse_move(5, 6);
  EXPECT_TRUE(kit::model::queue().empty());
  kit::enable_messages(kit::msg_mouse_up, true);
  h::mouse_up(1, 5, 5);
  kit::enable_messages(kit::msg_mouse_up, false);  // switching off later does not remove what is queued
  EXPECT_EQ(strs(drain()), (V{"5:1"}));
}

TEST_F(Events, MouseMovesAndResizesAreCoalesced) {
  kit::enable_messages(kit::msg_mouse_move, true);
  h::mouse_move(1, 1);
  h::mouse_move(2, 2);
  h::mouse_down(2, 2, 2);
  h::mouse_move(3, 3);
  h::resize(1000, 700);
  h::key('h');
  h::resize(900, 600);
  auto ms = drain();
  ASSERT_EQ(strs(ms), (V{"6:0", "4:2", "6:0", "8:0", "1:104"}));
  EXPECT_EQ(ms[0].x, 2);
  EXPECT_EQ(ms[3].width, 900);  // the queued resize took the new size in its place
  EXPECT_EQ(kit::client_size(), (kit::Size2{900, 600}));
}

TEST_F(Events, PointerMessagesCarryPixelsNormalisedPositionAndWindowSize) {
  h::mouse_down(3, 599, 399);
  auto m = drain().at(0);
  EXPECT_EQ(m.window, 0);
  EXPECT_EQ(m.width, 1200);
  EXPECT_EQ(m.height, 800);
  EXPECT_DOUBLE_EQ(m.gx, 599.5 / 1200);
  EXPECT_DOUBLE_EQ(m.gy, 1 - 399.5 / 800);
  auto panes = kit::split_main_window(90);
  h::wheel(4, panes[0]);
  h::key(kit::key_up, panes[1]);
  auto ms = drain();
  EXPECT_EQ(ms[0].type, kit::msg_mouse_down);
  EXPECT_EQ(ms[0].id, 4);
  EXPECT_EQ(ms[0].width, 1080);
  EXPECT_EQ(ms[1].window, panes[1]);
  EXPECT_EQ(ms[1].width, 120);
  EXPECT_THROW(h::mouse_down(1, 0, 0, 77), h::ScriptError);
  EXPECT_THROW(h::wheel(3), h::ScriptError);
}

TEST_F(Events, DoubleClickSequences) {
  struct DcCase {
    bool up, dbl;
    V want;
  };
  const DcCase cases[] = {
      {true, true, {"4:1", "5:1", "16:1", "5:1"}},
      {true, false, {"4:1", "5:1", "4:1", "5:1"}},
      {false, true, {"4:1", "16:1"}},
      {false, false, {"4:1", "4:1"}},
  };
  for (const auto& c : cases) {
    kit::enable_messages(kit::msg_mouse_up, c.up);
    kit::enable_messages(kit::msg_double_click, c.dbl);
    h::double_click(10, 10);
    EXPECT_EQ(strs(drain()), c.want) << c.up << c.dbl;
  }
}

TEST_F(Events, WaitingRunsScriptStepsAndPollingUsesIdleCounts) {
  h::then([] { h::menu(6149); });
  h::then([] { h::close_request(); });
  EXPECT_EQ(kit::next_message().id, 6149);
  h::idle(2);
  EXPECT_EQ(kit::poll_message().type, kit::msg_none);
  EXPECT_EQ(kit::poll_message().type, kit::msg_none);
  EXPECT_EQ(kit::poll_message().type, kit::msg_close);  // idle counts used up: the next step runs
  EXPECT_THROW(kit::next_message(), h::ScriptExhausted);
  EXPECT_THROW(kit::poll_message(), h::ScriptExhausted);
  EXPECT_EQ(strs(h::delivered()), (V{"2:6149", "9:0"}));
}

TEST_F(Events, ExposeAndCloseRequest) {
  h::expose();
  h::close_request();
  auto ms = drain();
  ASSERT_EQ(strs(ms), (V{"7:0", "9:0"}));
  EXPECT_EQ(ms[0].width, 1200);
  EXPECT_EQ(ms[0].height, 800);
}

}  // namespace
