// "Remesh object" in Remesh Model of the whole program on the Qt backend, driven by real key presses
// (xdotool), which go wherever the display's input focus is. On the calculation module's sample case the
// remesher, with the bounding box turned 30 degrees about z, reports two boxes one right after the other
// ("...remeshing has completed..." and "All edges were not reproduced by element sides."); each is answered
// with Enter, and then the keys act in Remesh Model again, from the button that raised the first: Tab moves
// inside it, Shift+Tab comes back, and Escape is its Cancel. The keys go to the display's focus, so the test
// runs alone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/qt_screen.hpp"
#include "key_hands.hpp"
#include "road_hands.hpp"
#include "sample_cases.hpp"
#include "sysio/process.hpp"
#include "sysio/test_programs.hpp"

namespace fs = std::filesystem;
using key_hands::focus;
using key_hands::keyboard_holder;
using key_hands::keyboard_on;
using key_hands::keys;
using key_hands::wait_for;
using road_hands::Road;

namespace {

constexpr int remesh_model = 113;

TEST(RemeshKeysGui, AfterTheRemeshersTwoBoxesTheKeysActInRemeshModel) {
  ASSERT_TRUE(sysio::find_program("xdotool").has_value()) << "the test presses keys with xdotool";
  kit::gui_testing::start_qt_screen("remesh_keys_gui_test");
  const fs::path previous = fs::current_path();
  const fs::path folder = road_hands::make_program_folder("kalven_remesh_keys_gui");
  for (const char* program : {"pelimo3", "dorvax3"})
    fs::create_symlink(fs::path(KALVEN_PROGRAM_DIR) / program, folder / program);
  tamrek3_testing::SampleSpec spec;
  spec.divisions = 4;
  spec.separate_objects = true;
  const fs::path data = tamrek3_testing::write_sample_case(folder / "Work", "weld", spec);
  tamrek3_testing::write_start_file(folder, data);
  ASSERT_EQ(test_programs::run_calculation_module(TAMREK3_PROGRAM, folder.string()), 0);
  fs::path restart;
  for (int n = 1; n <= 100 && restart.empty(); ++n)
    if (const fs::path p = folder / "Work" / ("weld_fem_" + std::to_string(n) + ".rst"); fs::exists(p)) restart = p;
  ASSERT_FALSE(restart.empty());
  fs::current_path(folder);

  Road r;
  // Choosers get the answer prepared for them; each message box is answered with Enter on the display once
  // it holds the keyboard.
  const QMessageBox* answered = nullptr;
  QString answered_text;
  QTimer hands;
  QObject::connect(&hands, &QTimer::timeout, [&] {
    QWidget* w = QApplication::activeModalWidget();
    if (road_hands::answer_chooser(r, w)) return;
    auto* b = qobject_cast<QMessageBox*>(w);
    if (!b || !b->isActiveWindow() || (b == answered && b->text() == answered_text)) return;
    answered = b;
    answered_text = b->text();
    r.boxes.push_back(b->windowTitle().toStdString() + ": " + b->text().toStdString());
    EXPECT_TRUE(keys({"key", "Return"}));
  });
  hands.start(20);
  shell::start_application(*r.app);
  r.run();

  r.file_answer = data.string();
  r.menu(6150);
  ASSERT_EQ(r.app->loop.case_open, 1);
  r.boxes.clear();
  r.menu(40054);  // Remesh > "Remesh..."
  ASSERT_TRUE(r.shown(remesh_model));
  r.file_answer = restart.string();
  QTest::mouseClick(kit::qt::field_widget(remesh_model, 1452), Qt::LeftButton);
  r.run();
  ASSERT_EQ(r.boxes.size(), 1u);
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(remesh_model, 1452); })) << keyboard_holder();

  // Object 2 by the arrows in its spin, the next stop after the button; the bounding box turned.
  ASSERT_TRUE(keys({"key", "Tab"}));
  ASSERT_TRUE(wait_for(r, [] { return keyboard_on(remesh_model, 1531); })) << focus(remesh_model);
  ASSERT_TRUE(keys({"key", "Up", "Up"}));
  ASSERT_TRUE(wait_for(r, [&] { return r.app->remesh_wizard.control.selected_object == 2; }))
      << kit::DialogRef{remesh_model}.get_integer(1531).value_or(-1);
  r.enter(remesh_model, 1462, "30", 1463);

  // "Remesh object": both boxes, each answered with Enter.
  r.boxes.clear();
  QTest::mouseClick(kit::qt::field_widget(remesh_model, 1456), Qt::LeftButton);
  r.run();
  ASSERT_EQ(r.boxes, (std::vector<std::string>{
                         "Remesh: All-hexahedral remeshing has completed. Evaluate the new mesh before proceeding.",
                         "Remesh: All edges were not reproduced by element sides."}));
  EXPECT_EQ(kit::DialogRef{remesh_model}.get_check(1461), 1);

  // The keyboard is Remesh Model's again, on "Remesh object": Tab leaves it for another control of the
  // page, Shift+Tab comes back, Escape is the page's Cancel.
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(remesh_model, 1456); }))
      << "the keyboard is in " << keyboard_holder();
  ASSERT_TRUE(keys({"key", "Tab"}));
  EXPECT_TRUE(wait_for(r, [] { return focus(remesh_model) != 1456 && keyboard_on(remesh_model, focus(remesh_model)); }))
      << "the keyboard is in " << keyboard_holder();
  ASSERT_TRUE(keys({"key", "shift+Tab"}));
  EXPECT_TRUE(wait_for(r, [] { return keyboard_on(remesh_model, 1456); }))
      << "the keyboard is in " << keyboard_holder();
  ASSERT_TRUE(keys({"key", "Escape"}));
  EXPECT_TRUE(wait_for(r, [&] { return !r.shown(remesh_model); })) << "the keyboard is in " << keyboard_holder();
  EXPECT_EQ(r.boxes.size(), 2u);

  hands.stop();
  r.app.reset();
  kit::stop();
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
