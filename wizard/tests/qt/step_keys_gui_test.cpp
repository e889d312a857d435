// The keyboard in the wizard's steps on the Qt backend, the whole program driven through its widgets and
// real key presses (xdotool), which go wherever the display's input focus is: typing over the field a step
// opens on, "Add object..." opening on the same control each time, the keys acting in step 2 after its
// "Move object" refusal box, a tool number typed in step 3 and left with Tab, and Tab in step 6 stopping
// only at controls the user sees and can change.
// The keys go to the display's focus, so the test runs alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "kit/file_answer.hpp"
#include "kit/qt_screen.hpp"
#include "key_hands.hpp"
#include "road_hands.hpp"
#include "sysio/process.hpp"

namespace fs = std::filesystem;
using key_hands::focus;
using key_hands::keyboard_on;
using key_hands::keys;
using key_hands::wait_for;
using road_hands::Road;

namespace {

TEST(StepKeysGui, KeysActInTheStepDialogs) {
  ASSERT_TRUE(sysio::find_program("xdotool").has_value()) << "the test presses keys with xdotool";
  kit::gui_testing::start_qt_screen("step_keys_gui_test");
  const fs::path previous = fs::current_path();
  const fs::path folder = road_hands::make_program_folder("kalven_keys_gui");

  Road r;
  // Choosers get the answer prepared for them; message boxes are answered with Enter once they hold the
  // keyboard.
  QTimer hands;
  QObject::connect(&hands, &QTimer::timeout, [&r] {
    QWidget* w = QApplication::activeModalWidget();
    if (road_hands::answer_chooser(r, w)) return;
    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isActiveWindow()) {
      r.boxes.push_back(b->windowTitle().toStdString());
      QTest::keyClick(b, Qt::Key_Return);
    }
  });
  hands.start(20);
  shell::start_application(*r.app);
  r.run();
  core::CaseData& c = r.app->case_data;

  // Step 1: the name typed replaces the default name the step opens on, selected.
  r.file_answer = (folder / "Work" / "keys.i3d").string();
  r.menu(6149);
  ASSERT_TRUE(r.shown(6001));
  ASSERT_TRUE(wait_for(r, [] { return keyboard_on(6001, 6005); }));
  EXPECT_EQ(kit::DialogRef{6001}.get_string(6005), "Problem_ID_name");
  ASSERT_TRUE(keys({"type", "--delay", "20", "Cross tension"}));
  EXPECT_TRUE(wait_for(r, [] { return kit::DialogRef{6001}.get_string(6005) == "Cross tension"; }))
      << kit::DialogRef{6001}.get_string(6005).value_or("");
  r.click(6001, 6012);
  ASSERT_TRUE(r.shown(111));

  // Step 2: "Add object..." opens on the same control every time, also after the user chose an object
  // and added it with Enter.
  int first_focus = 0;
  auto add = [&](int library, int item) {
    QTest::mouseClick(kit::qt::field_widget(111, 1343), Qt::LeftButton);
    r.run();
    ASSERT_TRUE(r.shown(1661));
    ASSERT_TRUE(wait_for(r, [] { return QApplication::activeWindow() == kit::qt::dialog_widget(1661); }));
    if (first_focus == 0) first_focus = focus(1661);
    EXPECT_EQ(focus(1661), first_focus);
    EXPECT_TRUE(keyboard_on(1661, first_focus)) << "opened on " << focus(1661);
    r.click(1661, library);
    r.choose(1661, 6178, item);  // the list of the category's objects
    kit::DialogRef{1661}.put_radio_index(6184, 4);
    const int objects = c.objects.case_object_count;
    ASSERT_TRUE(keys({"key", "Return"}));  // "Add object", the default button
    ASSERT_TRUE(wait_for(r, [&] { return c.objects.case_object_count == objects + 1 && !r.shown(1661); }));
  };
  ASSERT_NO_FATAL_FAILURE(add(6182, 1));
  ASSERT_NO_FATAL_FAILURE(add(6182, 2));
  r.spin(111, 1342, 2);
  r.click(111, 1570);
  ASSERT_NO_FATAL_FAILURE(add(6181, 2));
  ASSERT_NO_FATAL_FAILURE(add(6181, 1));
  ASSERT_EQ(c.objects.case_object_count, 5);
  EXPECT_EQ(first_focus, 6181);

  // A move beyond the model space is refused in a box; afterwards the keys act in the step again, from
  // the "Move +" button that raised it: Tab leaves it, Shift+Tab comes back, Enter presses it once more.
  r.enter(111, 1359, "5e9", 1357);
  QTest::mouseClick(kit::qt::field_widget(111, 1584), Qt::LeftButton);
  r.run();
  ASSERT_EQ(r.boxes, (std::vector<std::string>{"Move object"}));
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(111, 1584); }));
  ASSERT_TRUE(keys({"key", "Tab"}));
  EXPECT_TRUE(wait_for(r, [] { return focus(111) != 1584 && keyboard_on(111, focus(111)); })) << focus(111);
  ASSERT_TRUE(keys({"key", "shift+Tab"}));
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(111, 1584); })) << focus(111);
  // The refused dz is not kept: the field shows the one taken before it. Put back without the keys, so
  // that the focus stays on the button, the same dz is refused once more.
  EXPECT_NE(kit::DialogRef{111}.get_string(1359).value_or(""), "5e9");
  kit::DialogRef{111}.put_string(1359, "5e9");
  ASSERT_TRUE(keys({"key", "Return"}));
  EXPECT_TRUE(wait_for(r, [&] { return r.boxes.size() == 2; }));
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(111, 1584); }));
  r.boxes.clear();
  r.enter(111, 1359, "0", 1357);

  // On to step 6 as the road goes.
  r.spin(111, 1342, 2);
  r.choose(111, 6038, 1);
  r.click(111, 6252);
  ASSERT_TRUE(r.shown(1664));
  r.click(1664, 6482);
  r.click(1664, 6253);
  r.click(1664, 6255);
  r.click(111, 1585);
  ASSERT_TRUE(r.shown(120));
  r.click(120, 1598);
  r.click(120, 6878);

  // Step 3: a tool number typed with the keys and left with Tab is taken as the arrows take it, the panel
  // with it; "Delete tool" then deletes the tool the panel shows. Tools on top, at the bottom and on the
  // right, tool 2 shown, 3 typed: the right one goes.
  r.click(120, 6874);
  ASSERT_EQ(c.tool_count, 3);
  r.spin(120, 1600, 2);
  core::ModelMesh& mesh = r.app->model_editor.mesh;
  ASSERT_EQ(mesh.active_tool, 2);
  const float bottom_z = mesh.tool_surface_nodes(2, 1, 3);
  QWidget* spin = kit::qt::field_widget(120, 1600);
  ASSERT_NE(spin, nullptr);
  spin->activateWindow();
  QTest::mouseClick(spin->findChild<QLineEdit*>(), Qt::LeftButton);
  r.run();
  ASSERT_TRUE(wait_for(r, [] { return keyboard_on(120, 1600); })) << key_hands::keyboard_holder();
  ASSERT_TRUE(keys({"key", "ctrl+a"}));
  ASSERT_TRUE(keys({"type", "3"}));
  ASSERT_TRUE(wait_for(r, [] { return kit::DialogRef{120}.get_string(1600) == "3"; }));
  ASSERT_TRUE(keys({"key", "Tab"}));
  EXPECT_TRUE(wait_for(r, [&] { return mesh.active_tool == 3; }));
  EXPECT_NEAR(kit::DialogRef{120}.get_real(1626).value_or(0), mesh.tool_widths(1, 3), 1e-4);
  QTest::mouseClick(kit::qt::field_widget(120, 1601), Qt::LeftButton);  // "Delete tool"
  r.run();
  EXPECT_TRUE(wait_for(r, [&] { return c.tool_count == 2; }));
  EXPECT_FLOAT_EQ(mesh.tool_surface_nodes(2, 1, 3), bottom_z);  // the bottom tool stays tool 2
  EXPECT_TRUE(r.boxes.empty());

  r.spin(120, 1600, 2);
  r.click(120, 6346);
  r.click(120, 1636);
  ASSERT_TRUE(r.shown(6051));
  r.click(6051, 6054);
  ASSERT_TRUE(r.shown(1666));
  r.click(1666, 6286);
  r.pick_items(1666, 6312, {1});
  r.pick_items(1666, 6313, {1});
  r.enter(1666, 6317, "1.5", 6315);
  r.click(1666, 6041);
  r.click(1666, 6282);
  ASSERT_TRUE(r.shown(6112));

  // Step 6: Tab goes round the step through the controls the user sees (shown, within the window's width,
  // not greyed) and can change (not read-only), and only those: it reaches "Start simulation..." after
  // as many presses as there are such controls before it, and comes back to where it started.
  QWidget* step6 = kit::qt::dialog_widget(6112);
  ASSERT_TRUE(wait_for(r, [&] { return QApplication::activeWindow() == step6; }));
  const kit::DialogModel& d6 = *kit::model::find_dialog(6112);
  const int start = d6.focus;
  EXPECT_TRUE(keyboard_on(6112, start));
  auto seen = [step6](QWidget* w) {
    return w && w->isVisible() && w->isEnabled() && w->mapTo(step6, QPoint(0, 0)).x() < step6->width();
  };
  std::vector<int> stops;  // the controls Tab should stop at, in the file's order
  for (const kit::FieldModel& f : d6.fields)
    if (kit::kind_takes_focus(f.kind) && f.state == kit::fs_enabled && seen(kit::qt::field_widget(6112, f.id)))
      stops.push_back(f.id);
  const auto at = [&stops](int id) { return int(std::find(stops.begin(), stops.end(), id) - stops.begin()); };
  ASSERT_LT(at(start), int(stops.size()));
  ASSERT_LT(at(6199), int(stops.size()));
  int presses = 0, to_start_simulation = 0;
  do {
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "no control has the keyboard";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    r.run();
    ++presses;
    EXPECT_TRUE(seen(QApplication::focusWidget())) << "Tab stopped at " << focus(6112);
    if (focus(6112) == 6199 && to_start_simulation == 0) to_start_simulation = presses;
  } while (focus(6112) != start && presses < 100);
  EXPECT_EQ(to_start_simulation, at(6199) - at(start));
  EXPECT_EQ(presses, int(stops.size()));
  EXPECT_EQ(stops.size(), 24u);  // 20 before "Start simulation...", it and the three buttons beside it
  EXPECT_TRUE(r.boxes.empty());

  hands.stop();
  r.app.reset();
  kit::stop();
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
