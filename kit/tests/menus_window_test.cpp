// Menus by id and the main window model.
#include "kit_fixture.hpp"

namespace {

namespace h = kit::headless;
using MenusWindow = HeadlessKit;

std::vector<int> child_ids(int popup) {
  std::vector<int> out;
  for (const auto& n : kit::model::find_menu_node(popup)->children) out.push_back(n.id);
  return out;
}

TEST_F(MenusWindow, StartUpEditsInsertAndDelete) {
  kit::open_main_window("KALVEN(R) 3D", 30001);
  kit::insert_menu_item(40016, kit::MenuPlace::end_of_popup, 40018, "About KALVEN(R) 3D");
  kit::delete_menu_item(40000);
  EXPECT_TRUE(kit::menu_has_item(40018));
  EXPECT_EQ(kit::model::find_menu_node(40018)->text, "About KALVEN(R) 3D");
  EXPECT_EQ(child_ids(40016), std::vector<int>{40018});
  EXPECT_FALSE(kit::menu_has_item(40000));
  EXPECT_TRUE(kit::menu_has_item(40055));  // the floating menu keeps all its items

  // An item removed and put back after its anchor, as the result buttons do with 40084.
  kit::delete_menu_item(40084);
  EXPECT_EQ(child_ids(40014), std::vector<int>{40003});
  kit::insert_menu_item(40003, kit::MenuPlace::after_item, 40084, "Damage factor distribution");
  kit::insert_menu_item(40003, kit::MenuPlace::after_item, 40084, "twice");  // present: not inserted again
  EXPECT_EQ(child_ids(40014), (std::vector<int>{40003, 40084}));
  EXPECT_EQ(kit::model::find_menu_node(40084)->text, "Damage factor distribution");
  EXPECT_EQ(h::menu_parent(40084), 40014);
  EXPECT_EQ(h::menu_parent(40014), 30001);
  EXPECT_EQ(h::menu_parent(40043), 30002);
  EXPECT_EQ(h::menu_parent(40000), 0);
  EXPECT_EQ(h::menu_children(40006), (std::vector<int>{6149, 40019, 6478, 0, 40005}));
  EXPECT_EQ(h::menu_children(30002), (std::vector<int>{40055, 0, 40040, 40043}));

  // A popup goes with everything it holds.
  kit::delete_menu_item(6478);
  EXPECT_FALSE(kit::menu_has_item(6478));
  EXPECT_FALSE(kit::menu_has_item(6479));
  // Unknown ids are accepted silently.
  kit::delete_menu_item(40000);
  kit::set_menu_enabled(40000, true);
  kit::set_menu_checked(40000, true);
  kit::set_menu_text(40000, "x");
  kit::insert_menu_item(99999, kit::MenuPlace::end_of_popup, 5, "x");
  kit::insert_menu_item(99999, kit::MenuPlace::after_item, 5, "x");
  kit::insert_menu_item(6149, kit::MenuPlace::end_of_popup, 5, "x");  // 6149 is no popup
  EXPECT_FALSE(kit::menu_has_item(5));
}

TEST_F(MenusWindow, StatesChecksAndTexts) {
  kit::open_main_window("KALVEN(R) 3D", 30001);
  EXPECT_FALSE(kit::model::find_menu_node(40019)->enabled);
  kit::set_menu_enabled(40019, true);
  EXPECT_TRUE(kit::model::find_menu_node(40019)->enabled);
  h::menu(40019);
  kit::set_menu_enabled(6478, true);  // a whole popup
  h::menu(6479);
  kit::set_menu_enabled(40006, false);
  EXPECT_THROW(h::menu(6149), h::ScriptError);
  kit::set_menu_checked(40043, true);
  kit::set_menu_checked(40040, false);
  EXPECT_TRUE(kit::model::find_menu_node(40043)->checked);
  kit::set_menu_text(6149, "Continue from step 12   ");
  EXPECT_EQ(kit::model::find_menu_node(6149)->text, "Continue from step 12");
  EXPECT_EQ(strs(drain()), (std::vector<std::string>{"2:40019", "2:6479"}));
}

// A held item or popup stays greyed whatever the program asks meanwhile; the hold's end shows the state
// last asked for.
TEST_F(MenusWindow, HeldEntriesStayGreyedUntilReleased) {
  kit::open_main_window("KALVEN(R) 3D", 30001);
  kit::set_menu_held(6149, true);
  kit::set_menu_held(6478, true);  // a popup: its items are held with it
  EXPECT_FALSE(kit::menu_enabled(6149));
  EXPECT_TRUE(kit::menu_held(6149));
  EXPECT_TRUE(kit::menu_held(6479));
  EXPECT_FALSE(kit::menu_held(40005));
  EXPECT_THROW(h::menu(6149), h::ScriptError);
  kit::set_menu_enabled(6149, true);  // asked while held: not shown yet
  kit::set_menu_enabled(6478, true);
  EXPECT_FALSE(kit::menu_enabled(6149));
  EXPECT_FALSE(kit::menu_enabled(6478));
  kit::set_menu_held(6149, true);  // holding twice changes nothing
  kit::set_menu_held(6149, false);
  kit::set_menu_held(6478, false);
  EXPECT_TRUE(kit::menu_enabled(6149));
  EXPECT_TRUE(kit::menu_enabled(6478));  // greyed in the resource, enabled while held
  EXPECT_FALSE(kit::menu_held(6479));
  kit::set_menu_held(40019, true);
  kit::set_menu_held(40019, false);
  EXPECT_FALSE(kit::menu_enabled(40019));  // greyed before the hold, greyed after it
  kit::set_menu_held(4711, true);          // unknown: nothing
  EXPECT_FALSE(kit::menu_held(4711));
  EXPECT_FALSE(kit::menu_enabled(4711));
  h::menu(6149);
  EXPECT_EQ(strs(drain()), (std::vector<std::string>{"2:6149"}));
}

TEST_F(MenusWindow, FloatingMenuReturnsAtOnceAndTheChoiceArrivesAsAMessage) {
  kit::open_main_window("KALVEN(R) 3D", 30001);
  kit::popup_menu(30002, 0, 640, 300);
  kit::popup_menu(4711, 0, 1, 1);  // no such menu
  ASSERT_EQ(h::popups().size(), 1u);
  EXPECT_EQ(h::popups()[0].menu_id, 30002);
  EXPECT_EQ(h::popups()[0].x, 640);
  h::menu(40043);
  EXPECT_EQ(kit::next_message().id, 40043);
}

TEST_F(MenusWindow, MainWindowTitleStatusCursorAndPanes) {
  kit::open_main_window("KALVEN(R) 3D      ", 30001);
  const auto& w = kit::model::main_window();
  EXPECT_TRUE(w.open);
  EXPECT_EQ(w.title, "KALVEN(R) 3D");
  EXPECT_EQ(w.menu_id, 30001);
  kit::set_status_text("Right click:  Floating menu  -  Middle button:  Rotate");
  EXPECT_EQ(w.status, "Right click:  Floating menu  -  Middle button:  Rotate");
  kit::set_cursor(kit::cursor_up_arrow);
  EXPECT_EQ(w.cursor, 11);
  EXPECT_EQ(kit::client_size(), (kit::Size2{1200, 800}));

  auto p = kit::split_main_window(90);
  EXPECT_EQ(p, (std::array<int, 2>{1, 2}));
  EXPECT_EQ(kit::model::pane_size(1), (kit::Size2{1080, 800}));
  EXPECT_EQ(kit::model::pane_size(2), (kit::Size2{120, 800}));
  kit::close_pane(77);
  EXPECT_TRUE(w.split);
  kit::close_pane(2);  // either handle removes the split
  EXPECT_FALSE(w.split);
  EXPECT_EQ(kit::model::pane_size(1), (kit::Size2{0, 0}));
  p = kit::split_main_window(90);
  EXPECT_EQ(p, (std::array<int, 2>{3, 4}));  // handles are never reused
  kit::close_pane(3);
  h::set_client_size(1001, 500);
  p = kit::split_main_window(90);
  EXPECT_EQ(kit::model::pane_size(p[0]), (kit::Size2{901, 500}));  // 900.9 rounds to 901
  EXPECT_EQ(kit::model::pane_size(p[1]), (kit::Size2{100, 500}));
  kit::close_main_window();
  EXPECT_FALSE(w.open);
}

}  // namespace
