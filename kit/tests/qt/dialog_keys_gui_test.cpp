// Keyboard and screen rules of the Qt dialogs: Enter and Escape, read-only fields, dialogs taller
// than the screen, the file chooser's columns, and input made while the program waits for an
// outside program.

#include "qt_test_support.hpp"
#include "sysio/test_paths.hpp"

#include <QAbstractButton>
#include <QCursor>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>

using namespace kit_qt_test;
using kit::Message;
using kit::qt::field_widget;

namespace {

class QtKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    start(test_paths::source("kit/tests/qt/data"));
    kit::open_main_window("Test window", 30001);
    kit::enable_messages(kit::msg_field, true);
    for (int id : {901, 904, 905}) kit::load_dialog(id);
    drain();
  }
  void TearDown() override { kit::stop(); }

  QWidget* show(int dialog) {
    kit::DialogRef{dialog}.show(15, 70);
    QWidget* win = kit::qt::dialog_widget(dialog);
    EXPECT_NE(win, nullptr);
    activate(win);
    drain();
    return win;
  }
  static int focus(int dialog) { return kit::model::find_dialog(dialog)->focus; }
};

TEST_F(QtKeys, EnterPressesTheFocusedButtonEscapeTheCancelButton) {
  show(904);
  auto* name = qobject_cast<QLineEdit*>(field_widget(904, 9051));
  ASSERT_NE(name, nullptr);
  QTest::mouseClick(name, Qt::LeftButton);
  QTest::keyClicks(name, "Cap");
  QTest::keyClick(name, Qt::Key_Return);  // in an edit: the default button
  EXPECT_EQ(drain(), (std::vector<Message>{button(904, 9055)}));

  // Tab passes the read-only count and lands on Cancel; Enter there presses Cancel, not OK.
  QTest::keyClick(name, Qt::Key_Tab);
  drain();
  ASSERT_EQ(focus(904), 9053) << "Qt focus on " << (QApplication::focusWidget() ? "a widget" : "nothing");
  QWidget* cancel = field_widget(904, 9053);
  QTest::keyClick(cancel, Qt::Key_Return);
  EXPECT_EQ(drain(), (std::vector<Message>{button(904, 9053)}));
  QTest::keyClick(cancel, Qt::Key_Tab);
  drain();
  EXPECT_EQ(focus(904), 9054);
  QTest::keyClick(field_widget(904, 9054), Qt::Key_Enter);
  EXPECT_EQ(drain(), (std::vector<Message>{button(904, 9054)}));

  // Escape is the Cancel button wherever the focus is; a dialog whose only button is OK ignores it.
  QTest::keyClick(field_widget(904, 9054), Qt::Key_Escape);
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_EQ(drain(), (std::vector<Message>{button(904, 9053), button(904, 9053)}));
  QWidget* tall = show(905);
  QTest::keyClick(field_widget(905, 9062), Qt::Key_Escape);
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(tall->isVisible());
}

TEST_F(QtKeys, ReadOnlyFieldsLookReadOnlyAndTakeNoTabStop) {
  show(904);
  auto* name = qobject_cast<QLineEdit*>(field_widget(904, 9051));
  auto* count = qobject_cast<QLineEdit*>(field_widget(904, 9052));
  ASSERT_TRUE(name && count);
  EXPECT_TRUE(count->isReadOnly());
  EXPECT_TRUE(count->isEnabled());  // its text stays readable and selectable
  const QColor face = count->palette().color(QPalette::Active, QPalette::Window);
  EXPECT_EQ(count->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_NE(name->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_FALSE(count->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(name->focusPolicy() & Qt::TabFocus);

  // The program makes the fields change places: the look and the tab stop follow.
  kit::DialogRef d{904};
  d.set_field_state(9051, kit::fs_read_only);
  d.set_field_state(9052, kit::fs_enabled);
  kit::qt::process_pending_events();
  EXPECT_EQ(name->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_NE(count->palette().color(QPalette::Active, QPalette::Base), face);
  EXPECT_FALSE(name->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(count->focusPolicy() & Qt::TabFocus);
}

TEST_F(QtKeys, ADialogTallerThanTheScreenScrolls) {
  QWidget* win = show(905);
  QScreen* screen = win->screen() ? win->screen() : QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_LE(win->height(), screen->availableGeometry().height());
  auto* area = win->findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->verticalScrollBar()->isVisible());
  EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
  // The OK button below the picture is reached by scrolling, not cut off.
  QWidget* ok = field_widget(905, 9062);
  area->ensureWidgetVisible(ok);
  kit::qt::process_pending_events();
  QRect shown(ok->mapTo(area->viewport(), QPoint(0, 0)), ok->size());
  EXPECT_TRUE(area->viewport()->rect().contains(shown));
  // The full picture width stays visible beside the bar.
  EXPECT_GE(area->viewport()->width(), field_widget(905, 9061)->width());

  // A dialog that fits has no bar.
  QWidget* small = show(904);
  auto* plain = small->findChild<QScrollArea*>();
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->verticalScrollBar()->isVisible());
}

TEST_F(QtKeys, TheFileChooserShowsItsColumnsWhole) {
  bool looked = false;
  on_modal([&looked](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    if (!dlg) return false;
    auto* tree = dlg->findChild<QTreeView*>("treeView");
    if (!tree || !tree->isVisible()) return false;
    QHeaderView* head = tree->header();
    const QFontMetrics fm(tree->font());
    const QString date = QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 58)), QLocale::ShortFormat);
    EXPECT_GE(head->count(), 4);
    for (int c = 0; c < 4 && c < head->count(); ++c) {
      SCOPED_TRACE(c);
      EXPECT_FALSE(head->isSectionHidden(c));
      EXPECT_GE(head->sectionSize(c), head->sectionSizeHint(c));  // the caption whole
      EXPECT_LE(head->sectionViewportPosition(c) + head->sectionSize(c), tree->viewport()->width());
    }
    EXPECT_GT(head->sectionSize(3), fm.horizontalAdvance(date));
    EXPECT_GT(head->sectionSize(1), fm.horizontalAdvance("999.9 KiB"));
    looked = true;
    dlg->reject();
    return true;
  });
  EXPECT_FALSE(kit::choose_open_file("Data files|*.i3d|All|*.*|", "Open data file", "", 1).has_value());
  EXPECT_TRUE(looked);
}

TEST_F(QtKeys, InputDuringABusyWaitIsDiscardedWhileTheWindowsRepaint) {
  QWidget* win = show(901);
  QWidget* main = kit::qt::main_window_widget();
  QWidget* view = kit::qt::view_widget(0);
  ASSERT_TRUE(main && view);
  kit::begin_busy_wait();
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Clicks and keys made meanwhile, some already waiting in the queue when the tick comes.
  QTest::mouseClick(field_widget(901, 9023), Qt::LeftButton);
  QTest::mouseClick(field_widget(901, 9014), Qt::LeftButton, {}, QPoint(6, 6));
  QCoreApplication::postEvent(view, new QKeyEvent(QEvent::KeyPress, Qt::Key_H, Qt::NoModifier, "h"));
  QCoreApplication::postEvent(
      view, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), view->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
  QTest::keyClick(field_widget(901, 9011), Qt::Key_Return);
  main->close();  // the close box
  kit::busy_wait_tick();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(win->isVisible());
  kit::end_busy_wait();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(kit::DialogRef{901}.get_check(9014), 0);
  EXPECT_FALSE(qobject_cast<QAbstractButton*>(field_widget(901, 9014))->isChecked());  // the widget agrees
  // Afterwards input counts again.
  QTest::mouseClick(field_widget(901, 9023), Qt::LeftButton);
  EXPECT_EQ(drain().back(), button(901, 9023));
}

}  // namespace
