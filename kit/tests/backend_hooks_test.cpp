// What a backend is told: every model change reaches its hooks, user changes only where the kit changed
// something the user did not (what the Qt backend relies on to keep its widgets in step).
#include <gtest/gtest.h>

#include "kit/backend.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"

namespace {

struct Recorder final : kit::Backend {
  std::vector<std::string>* log;
  explicit Recorder(std::vector<std::string>* l) : log(l) {}
  const char* name() const override { return "recorder"; }
  kit::Size2 client_size() override { return {640, 480}; }
  void window_changed(kit::WindowChange c) override { log->push_back("window " + std::to_string(int(c))); }
  void menu_changed(int menu, int item, kit::MenuChange c) override {
    log->push_back("menu " + std::to_string(menu) + " " + std::to_string(item) + " " + std::to_string(int(c)));
  }
  void popup_menu(int menu, int, int, int) override { log->push_back("popup " + std::to_string(menu)); }
  void dialog_changed(int d, kit::DialogChange c) override {
    log->push_back("dialog " + std::to_string(d) + " " + std::to_string(int(c)));
  }
  void field_changed(int d, int f, kit::FieldChange c) override {
    log->push_back("field " + std::to_string(d) + " " + std::to_string(f) + " " + std::to_string(int(c)));
  }
  void wait_for_messages() override { kit::user::menu(1); }
  int message_box(const kit::BoxRequest& r) override {
    log->push_back("box " + r.text);
    return 1;
  }
  std::optional<std::string> choose(const kit::ChooserRequest&) override { return std::nullopt; }
};

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::install_backend(std::make_unique<Recorder>(&log));
    kit::ResourceSet set;
    kit::parse_resources(R"(menu 10
  popup 11 "File"
    item 12 "Open"
  end
end
dialog 20 "D"
  real 21 "x" fmt f8.2 range 0 10
  spin 22 range 1 3
  radiogroup
    radio 23 "a" checked
    radio 24 "b"
  end
  progress 25
  button 26 "OK" default
end
)",
                         "t", set);
    ASSERT_TRUE(set.errors.empty());
    kit::use_resources(set);
    kit::enable_messages(kit::msg_field, true);
  }
  void TearDown() override { kit::stop(); }
  std::vector<std::string> take() { return std::exchange(log, {}); }
  std::vector<std::string> log;
};

using V = std::vector<std::string>;

TEST_F(Hooks, ProgramChangesReachTheBackend) {
  kit::open_main_window("T", 10);
  kit::set_menu_enabled(12, false);
  kit::insert_menu_item(11, kit::MenuPlace::end_of_popup, 13, "Close");
  kit::delete_menu_item(12);
  kit::popup_menu(10, 0, 1, 1);
  EXPECT_EQ(take(), (V{"window 0", "menu 10 12 0", "menu 10 13 3", "menu 10 12 4", "popup 10"}));
  kit::load_dialog(20);
  kit::DialogRef d{20};
  d.show();
  d.put_real(21, 2);
  d.set_field_state(21, kit::fs_disabled);
  d.put_radio(24);  // both radios of the group change
  d.put_progress(25, 50);
  d.set_title("E");
  d.hide();
  EXPECT_EQ(take(), (V{"dialog 20 0", "dialog 20 1", "field 20 21 0", "field 20 21 2", "field 20 23 0", "field 20 24 0",
                       "field 20 25 5", "dialog 20 4", "dialog 20 2"}));
  EXPECT_EQ(kit::message_box(kit::bb_ok, 0, "a\r\nb", "t"), 1);
  EXPECT_EQ(take(), V{"box a\nb"});
  EXPECT_EQ(kit::next_message().id, 1);  // the backend's wait queued a menu choice
}

TEST_F(Hooks, UserChangesAreEchoedOnlyWhereTheKitChangedThem) {
  kit::load_dialog(20);
  kit::DialogRef{20}.show();
  take();
  kit::user::type_text(20, 21, "5");  // the widget shows it already
  kit::user::focus(20, 22);           // accepted: nothing to echo
  EXPECT_EQ(take(), V{});
  kit::user::type_text(20, 21, "50");  // out of range
  kit::user::focus(20, 22);
  EXPECT_EQ(take(), V{"field 20 21 0"});  // reverted to "5"
  kit::user::step_spin(20, 22, 1);        // the kit computes the new value
  EXPECT_EQ(take(), V{"field 20 22 0"});
  kit::user::set_radio(20, 24);  // the other radio is unchecked by the kit
  EXPECT_EQ(take(), (V{"field 20 23 0", "field 20 24 0"}));
  EXPECT_EQ(kit::model::find_field(20, 21)->text, "5");
  // Unknown dialogs and controls are ignored.
  kit::user::type_text(99, 1, "x");
  kit::user::click_button(20, 99);
  kit::user::press_enter(99);
  std::vector<std::string> seq;
  while (!kit::model::queue().empty()) {
    auto m = kit::next_message();
    seq.push_back(std::to_string(m.type) + ":" + std::to_string(m.id) + ">" + std::to_string(m.entered));
  }
  // The refused "50" leaves no message of its own; its box comes on the way.
  EXPECT_EQ(seq, (V{"10:21>22", "10:22>22", "10:22>24", "10:24>24"}));
}

}  // namespace
