// The demo program driven by a scripted user: keys, menus, the split, dialog buttons, the
// floating menu and the close box, with a picture of its window for a person to look at.

#include "qt_test_support.hpp"

#include "demo_app.hpp"
#include "sysio/test_paths.hpp"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QOpenGLWidget>
#include <QPushButton>

#include <deque>

using namespace kit_qt_test;

namespace {

// Looks up a menu action by its visible text among all of the main window's actions; returns
// nullptr when none matches.
QAction* action(const QString& text) {
  for (QAction* a : kit::qt::main_window_widget()->findChildren<QAction*>())
    if (a->text() == text) return a;
  return nullptr;
}

TEST(QtDemo, RunsAScriptedSessionAndEndsOnTheCloseBox) {
  start(test_paths::source("kit/tests/qt/data"));
  // The timer runs one step every 150 ms inside run_demo's event loop. The split comes before the
  // steps that touch view 1, and the last step's close box ends the loop.
  std::deque<std::function<void()>> steps = {
      [] { QTest::keyClick(kit::qt::view_widget(0), Qt::Key_Right); },
      [] { action("Gouraud")->trigger(); },
      [] { action("Split with legend")->trigger(); },
      [] { QTest::mouseClick(kit::qt::field_widget(9200, 9203), Qt::LeftButton, {}, QPoint(6, 8)); },
      [] { QTest::mouseClick(kit::qt::field_widget(9200, 9207), Qt::LeftButton); },
      [] {
        auto* main = kit::qt::main_window_widget();
        main->grab().save(QString::fromStdString((shots_folder() / "demo_window.png").string()));
        kit::qt::dialog_widget(9200)->grab().save(
            QString::fromStdString((shots_folder() / "demo_dialog.png").string()));
      },
      [] { QTest::mouseClick(kit::qt::view_widget(1), Qt::RightButton, {}, QPoint(50, 50)); },
      [] {
        // The floating menu from the right click is found as a child of view 1; if it has not
        // appeared, this step does nothing.
        if (auto* m = kit::qt::view_widget(1)->findChild<QMenu*>()) {
          m->actions().at(0)->trigger();  // High definition
          m->close();
        }
      },
      [] { kit::qt::main_window_widget()->close(); },
  };
  // The lambda holds steps by reference, which is valid because steps outlives run_demo. The timer
  // stops itself once every step has run.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [&steps, timer] {
    if (steps.empty()) {
      timer->stop();
      return;
    }
    auto step = steps.front();
    steps.pop_front();
    step();
  });
  timer->start(150);
  EXPECT_EQ(kit::qt::run_demo(), 0);
  EXPECT_TRUE(steps.empty());
  // The program's own state shows what the user did.
  EXPECT_TRUE(kit::model::find_menu_node(9114)->checked);
  EXPECT_FALSE(kit::model::find_menu_node(9113)->checked);
  EXPECT_TRUE(kit::model::main_window().split);
  EXPECT_EQ(kit::DialogRef{9200}.get_check(9203), 0);
  EXPECT_GT(kit::DialogRef{9200}.get_integer(9210).value_or(0), 24);
  const kit::TargetPicture* p = kit::find_picture({kit::Target::pane, 1, 0});
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->frame.has_value());
  EXPECT_TRUE(p->frame->high_definition);
  // The timer is deleted only after the loop has ended, and before kit::stop.
  delete timer;
  kit::stop();
}

}  // namespace
