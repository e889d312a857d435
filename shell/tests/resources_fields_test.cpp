// The program's dialogs on the headless backend: every control of every resource is there, and the radio
// values, display formats, input ranges and default buttons that the handlers rely on work as they expect.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"
#include "sysio/test_paths.hpp"

namespace {

// Each test gets a fresh headless kit with the resource folder, the main window with menu 30001
// and every dialog loaded. set_ is kept so tests can walk each dialog's control definitions.
class ProgramDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::start_headless();
    set_ = kit::ResourceSet::from_folder(test_paths::resources());
    kit::use_resources(set_);
    kit::open_main_window("KALVEN(R) 3D", 30001);
    for (const auto& [id, d] : set_.dialogs) kit::load_dialog(id);
  }
  void TearDown() override { kit::stop(); }
  kit::ResourceSet set_;
};

// Controls with id 0 are not passed to f, but their children are still visited, so controls nested
// in unnamed containers are checked.
void for_each_control(const std::vector<kit::ControlDef>& body, const std::function<void(const kit::ControlDef&)>& f) {
  for (const auto& c : body) {
    if (c.id != 0) f(c);
    for_each_control(c.children, f);
  }
}

// Besides each control existing, the kit model must report no misses after all the lookups.
TEST_F(ProgramDialogs, EveryControlOfEveryDialogIsThere) {
  ASSERT_EQ(set_.dialogs.size(), 38u);
  for (const auto& [id, d] : set_.dialogs) {
    kit::DialogRef dialog{id};
    ASSERT_TRUE(dialog.exists()) << "dialog " << id;
    for_each_control(d.body, [&](const kit::ControlDef& c) {
      EXPECT_TRUE(dialog.has_field(c.id)) << "dialog " << id << " control " << c.id;
    });
  }
  EXPECT_TRUE(kit::model::misses().empty());
}

// A radio group is read by its first button's id and yields the pressed button's position. In
// dialog 120, 1632, 1633 and 6799 give 1, 2 and 3, and the resource starts it at 2.
TEST_F(ProgramDialogs, RadioValuesAsTheHandlersReadThem) {
  const kit::DialogRef machine{120};
  EXPECT_EQ(machine.get_radio(1632), 2) << "\"Fix to tool\" is set in the resource";
  const std::pair<int, int> connection[] = {{1632, 1}, {1633, 2}, {6799, 3}};
  for (const auto& [button, value] : connection) {
    machine.put_radio(button);
    EXPECT_EQ(machine.get_radio(1632), value) << button;
  }
  const kit::DialogRef add_object{1660};
  add_object.put_radio(6740);
  EXPECT_EQ(add_object.get_radio(6169), 6);
  add_object.put_radio(6083);
  EXPECT_EQ(add_object.get_radio(6169), 4);
  const kit::DialogRef step5{1666};
  EXPECT_EQ(step5.get_radio(6737), 2) << "no reference at start";
  step5.put_radio(6738);
  EXPECT_EQ(step5.get_radio(6737), 3);
}

// Each value goes in as a real and comes back as text in the field's resource format. For example,
// 12.345 shows as "0.1235E+02" in field 1025 and 1.5 as "1.5000" in 6409.
TEST_F(ProgramDialogs, DisplayFormatsAndResourceTexts) {
  struct row {
    int dialog, field;
    double value;
    const char* shown;
  };
  const row table[] = {
      {6051, 6104, 12.5, "12.50"},  {6051, 6223, 8.25, "8.250"},   {101, 1025, 12.345, "0.1235E+02"},
      {1675, 6753, 16.0, "16.000"}, {1668, 6409, 1.5, "1.5000"},   {1674, 6708, 40.0, "40.00"},
      {120, 1609, -2.5, "-2.5000"}, {1663, 6237, 10.0, "10.0000"}, {1671, 6544, 0.0, "0.0000E+00"},
  };
  for (const auto& r : table) {
    kit::DialogRef{r.dialog}.put_real(r.field, r.value);
    EXPECT_EQ(kit::DialogRef{r.dialog}.get_string(r.field).value_or("?"), r.shown) << r.dialog << "/" << r.field;
  }
  // Texts that stand until the handlers first put a value.
  EXPECT_EQ(kit::DialogRef{1677}.get_string(6846).value_or("?"), "0.150");
  EXPECT_EQ(kit::DialogRef{1666}.get_string(6849).value_or("?"), "0.150");
  EXPECT_EQ(kit::DialogRef{1665}.get_string(6367).value_or("?"), "0.050");
  EXPECT_EQ(kit::DialogRef{1666}.get_string(6318).value_or("?"), "(1 available)");
  EXPECT_EQ(kit::DialogRef{6051}.get_list(6102).value_or(0), 2);
  EXPECT_EQ(kit::DialogRef{103}.get_list(1054).value_or(0), 5);
  EXPECT_EQ(kit::DialogRef{111}.get_trackbar(6051).value_or(-1), 250);
}

// Input is held to the resource limits. A spin at 64 stepped up stays 64, the letter spin stepped
// below 0 stays 0, and typed 100000 is refused so 40.0 remains, while 250 is taken.
TEST_F(ProgramDialogs, UserInputStaysInTheResourceRanges) {
  kit::DialogRef{101}.show();
  kit::DialogRef{101}.put_integer(6551, 64);
  kit::headless::step_spin(101, 6551, 1);
  EXPECT_EQ(kit::DialogRef{101}.get_integer(6551), 64) << "element resolution stops at 64";

  kit::DialogRef{103}.show();
  kit::headless::step_spin(103, 6872, -1);
  EXPECT_EQ(kit::DialogRef{103}.get_integer(6872), 0) << "nugget letter stops at 0";

  kit::DialogRef{6051}.show();
  kit::DialogRef{6051}.put_real(6104, 40.0);
  kit::headless::type_text(6051, 6104, "100000");
  kit::headless::leave(6051, 6104, 6105);
  EXPECT_EQ(kit::DialogRef{6051}.get_real(6104), 40.0) << "a squeeze time above 99999 is not taken";
  kit::headless::type_text(6051, 6105, "250");
  kit::headless::leave(6051, 6105, 6104);
  EXPECT_EQ(kit::DialogRef{6051}.get_real(6105), 250.0);
}

// Enter in dialogs 103 and 1665 queues a button message from their hidden apply buttons 6347 and
// 6373, read back with poll_message.
TEST_F(ProgramDialogs, EnterFiresTheHiddenApplyButtons) {
  for (auto [dialog, button] : {std::pair{103, 6347}, std::pair{1665, 6373}}) {
    kit::DialogRef{dialog}.show();
    kit::headless::press_enter(dialog);
    kit::Message m = kit::poll_message();
    EXPECT_EQ(m.type, kit::msg_button) << dialog;
    EXPECT_EQ(m.id, button) << dialog;
    EXPECT_EQ(m.dialog, dialog);
  }
}

}  // namespace
