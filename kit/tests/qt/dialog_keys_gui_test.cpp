// Keyboard and screen rules of the Qt dialogs: Enter and Escape, the focus after message boxes and
// choosers, read-only fields, dialogs taller than the screen, the file chooser's columns, and input made
// while the program waits for an outside program.

#include "qt_test_support.hpp"
#include "sysio/process.hpp"
#include "sysio/test_paths.hpp"

#include "kit/box.hpp"
#include "kit/dialog.hpp"

#include <QAbstractButton>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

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
    for (int id : {901, 904, 905, 906, 907, 908}) kit::load_dialog(id);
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

// A dialog that opens starts on its first field, also when it was left on its Cancel button; a dialog it
// opens gives the focus back to it when it closes; arrows in a radio group check as they move.
TEST_F(QtKeys, FocusOnOpeningOnClosingAndInARadioGroup) {
  // Without a window manager the display may not make a shown window active again; the window's own
  // focus widget is what it gets the focus on whenever it is active.
  QWidget* win = show(906);
  EXPECT_EQ(win->focusWidget(), field_widget(906, 9071));
  QTest::mouseClick(field_widget(906, 9076), Qt::LeftButton);  // Cancel
  drain();
  EXPECT_EQ(focus(906), 9076);
  EXPECT_EQ(win->focusWidget(), field_widget(906, 9076));
  kit::DialogRef{906}.hide();
  win = show(906);
  EXPECT_EQ(win->focusWidget(), field_widget(906, 9071)) << "not on the first field";
  EXPECT_EQ(focus(906), 9071);

  // "More..." opens another dialog; when that one closes, the first one is made active again, its focus
  // where it was.
  QTest::mouseClick(field_widget(906, 9077), Qt::LeftButton);
  drain();
  activate(win);
  QWidget* sub = show(904);
  EXPECT_EQ(sub->focusWidget(), field_widget(904, 9051));
  const bool sub_active = QApplication::activeWindow() == sub;
  kit::DialogRef{904}.hide();
  kit::qt::process_pending_events();
  EXPECT_FALSE(sub->isVisible());
  if (sub_active) QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), win, 5000);
  EXPECT_EQ(win->focusWidget(), field_widget(906, 9077));
  drain();

  // Down and Up in the radio group: the next button is checked and has the focus; the greyed one is passed.
  QTest::mouseClick(field_widget(906, 9073), Qt::LeftButton, {}, QPoint(6, 6));
  drain();
  QTest::keyClick(field_widget(906, 9073), Qt::Key_Down);
  std::vector<Message> got = drain();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().id, 9074);
  EXPECT_EQ(got.back().entered, 9074);
  EXPECT_EQ(kit::DialogRef{906}.get_radio(9073), 2);
  EXPECT_EQ(win->focusWidget(), field_widget(906, 9074));
  QTest::keyClick(field_widget(906, 9074), Qt::Key_Down);  // past the greyed third, round to the first
  drain();
  EXPECT_EQ(kit::DialogRef{906}.get_radio(9073), 1);
  QTest::keyClick(field_widget(906, 9073), Qt::Key_Up);
  drain();
  EXPECT_EQ(kit::DialogRef{906}.get_radio(9073), 2);
  EXPECT_EQ(focus(906), 9074);
}

// Answers every message box and file chooser as a user does, once it holds the keyboard: Enter in a box,
// Escape in a chooser. After a minute a modal window still up is rejected, so that a failing test ends.
class Hands {
 public:
  Hands() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* w = QApplication::activeModalWidget();
      if (!w || !w->isVisible()) return;
      if (w->isActiveWindow()) {
        ++answered;
        QTest::keyClick(w, qobject_cast<QMessageBox*>(w) ? Qt::Key_Return : Qt::Key_Escape);
      } else if (clock_.elapsed() > 60000) {
        ADD_FAILURE() << "a modal window never held the keyboard";
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      }
    });
    timer_.start(20);
  }
  int answered = 0;

 private:
  QTimer timer_;
  QElapsedTimer clock_;
};

// The dialogs of a case hidden; the display's focus has left them (without a window manager it goes to no
// window a moment later), so that showing one again makes it active anew.
void hide_dialogs() {
  for (int d : {904, 906}) kit::DialogRef{d}.hide();
  drain();
  EXPECT_TRUE(wait_until([] {
    const QWindow* at = QGuiApplication::focusWindow();
    return !at || at->isVisible();
  }));
}

// The title of the window holding the keyboard, for a failure's message.
std::string keyboard_holder() {
  const QWidget* w = QApplication::activeWindow();
  return w ? w->windowTitle().toStdString() : "no window";
}

void box(const char* text) { kit::message_box(kit::bb_ok, kit::bi_exclamation, text, "Remesh"); }

// What a handler raises: one box or chooser; several one after another, each opening as the one before
// closes, before the window system has made the raising window active again; or one right after the Cancel
// window of a long wait closed.
struct Sequence {
  const char* what;
  int windows;
  std::function<void()> raise;
};
const Sequence sequences[] = {
    {"one box", 1, [] { box("Refused."); }},
    {"one question", 1, [] { EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Go on?", "Ask"), 1); }},
    {"one file chooser", 1, [] { EXPECT_FALSE(kit::choose_open_file("All|*.*|", "Open", "").has_value()); }},
    {"two boxes from one handler", 2,
     [] {
       box("Remeshing has completed.");
       box("All edges were not reproduced by element sides.");
     }},
    {"three boxes from one handler", 3,
     [] {
       box("First.");
       EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Second?", "Ask"), 1);
       box("Third.");
     }},
    {"box, file chooser, box", 3,
     [] {
       box("Choose a file.");
       EXPECT_FALSE(kit::choose_open_file("All|*.*|", "Open", "").has_value());
       box("Nothing chosen.");
     }},
    {"a box after a long wait's Cancel window", 1,
     [] {
       kit::begin_busy_wait();
       for (int k = 0; k < 25; ++k) kit::busy_wait_tick();
       QWidget* cancel = nullptr;
       for (QWidget* w : QApplication::topLevelWidgets())
         if (w->isVisible() && w->windowTitle() == "Waiting") cancel = w;
       EXPECT_NE(cancel, nullptr);
       if (cancel) activate(cancel);  // as a window manager does with a window that shows
       kit::end_busy_wait();
       box("Remeshing has completed.");
     }},
    {"a box from the handler of a message the first box's handler queued", 2,
     [] {
       box("First.");
       kit::Message m;
       m.type = kit::msg_menu;
       m.id = 1;
       kit::user::queue(m);
       EXPECT_EQ(kit::next_message().type, kit::msg_menu);  // the program's loop: no wait, the next handler
       box("Second.");
     }},
};

// A message box or a file chooser belongs to the main window; once the last of them closes, the keyboard is
// back in the window that raised the first, on the control that raised it: Tab, Shift+Tab, Enter and Escape
// act there (in the main window, keys reach the program from its main area).
TEST_F(QtKeys, AfterABoxOrAChooserTheFocusIsBackOnTheControlThatRaisedIt) {
  struct Raiser {
    const char* what;
    int dialog, control, next, cancel;  // dialog 0: the main window's main area
  };
  const Raiser raisers[] = {
      {"a dialog", 906, 9077, 9071, 9076},
      {"a dialog opened from another", 904, 9054, 9055, 9053},
      {"the main window", 0, 0, 0, 0},
  };
  QWidget* main = kit::qt::main_window_widget();
  QWidget* view = kit::qt::view_widget(0);
  ASSERT_TRUE(main && view);
  for (const Raiser& r : raisers)
    for (const Sequence& s : sequences) {
      SCOPED_TRACE(std::string(r.what) + ", " + s.what);
      QWidget* win = main;
      QWidget* control = view;
      if (r.dialog == 0) {
        activate(main);
        view->setFocus(Qt::OtherFocusReason);
      } else {
        if (r.dialog != 906) {
          show(906);
          QTest::mouseClick(field_widget(906, 9077), Qt::LeftButton);
        }
        win = show(r.dialog);
        control = field_widget(r.dialog, r.control);
        QTest::mouseClick(control, Qt::LeftButton);
        ASSERT_EQ(drain().back(), button(r.dialog, r.control));
      }
      ASSERT_TRUE(wait_until([control] { return QApplication::focusWidget() == control; }));
      {
        Hands hands;
        s.raise();
        EXPECT_EQ(hands.answered, s.windows);
      }
      if (!wait_until([win, control] {
            return QApplication::activeWindow() == win && QApplication::focusWidget() == control;
          })) {
        ADD_FAILURE() << "the keyboard is in " << keyboard_holder();
        hide_dialogs();
        continue;
      }
      if (r.dialog == 0) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H);
        EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_key, 'h')}));
        continue;
      }
      EXPECT_EQ(focus(r.dialog), r.control);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(QApplication::focusWidget(), field_widget(r.dialog, r.next));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      EXPECT_EQ(QApplication::focusWidget(), control);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      EXPECT_EQ(drain(), (std::vector<Message>{button(r.dialog, r.control), button(r.dialog, r.cancel)}));
      hide_dialogs();
    }
}

// Between two boxes the user or the program may put the keyboard elsewhere: after the second box it is
// there, never back in a window the first box's return was meant for.
TEST_F(QtKeys, BetweenBoxesTheFocusGoesWhereTheUserOrTheProgramPutIt) {
  QWidget* main = kit::qt::main_window_widget();
  QWidget* view = kit::qt::view_widget(0);
  ASSERT_TRUE(main && view);
  struct Case {
    const char* what;
    int dialog, control;            // the window and control that raise the first box
    std::function<void()> between;  // what happens once it closed
    std::function<QWidget*()> end_window;
    std::function<QWidget*()> end_control;
  };
  const Case cases[] = {
      {"the program hides the raising dialog: the dialog that opened it", 904, 9054, [] { kit::DialogRef{904}.hide(); },
       [] { return kit::qt::dialog_widget(906); }, [] { return field_widget(906, 9077); }},
      {"the program opens another dialog: that one", 906, 9077, [] { kit::DialogRef{904}.show(15, 70); },
       [] { return kit::qt::dialog_widget(904); }, [] { return field_widget(904, 9051); }},
      {"the user clicks the main window before the dialog is active again: the main window", 906, 9077,
       [view] { QTest::mouseClick(view, Qt::LeftButton); }, [main] { return static_cast<QWidget*>(main); },
       [view] { return view; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    show(906);
    if (c.dialog != 906) {
      QTest::mouseClick(field_widget(906, 9077), Qt::LeftButton);
      show(c.dialog);
    }
    QWidget* control = field_widget(c.dialog, c.control);
    QTest::mouseClick(control, Qt::LeftButton);
    ASSERT_TRUE(wait_until([control] { return QApplication::focusWidget() == control; }));
    {
      Hands hands;
      box("First.");
      c.between();
      box("Second.");
      EXPECT_EQ(hands.answered, 2);
    }
    QWidget* win = c.end_window();
    QWidget* at = c.end_control();
    EXPECT_TRUE(wait_until([win, at] {
      return QApplication::activeWindow() == win && QApplication::focusWidget() == at;
    })) << "the keyboard is in "
        << keyboard_holder();
    hide_dialogs();
  }
}

// Tab and Shift+Tab stop only where the user sees a control to change: past hidden, greyed and read-only
// controls and past a column that lies beyond the visible width until the program widens the dialog; the
// order is the kit's.
TEST_F(QtKeys, TabStopsOnlyAtControlsTheUserCanSeeAndChange) {
  QWidget* win = show(908);
  const auto round = [win](Qt::Key key, int presses) {
    std::vector<int> stops;
    for (int i = 0; i < presses; ++i) {
      QWidget* at = QApplication::focusWidget();
      if (!at || at->window() != win) break;
      QTest::keyClick(at, key);
      drain();
      stops.push_back(focus(908));
      EXPECT_EQ(win->focusWidget() ? win->focusWidget()->window() : nullptr, win);
    }
    return stops;
  };
  ASSERT_EQ(win->focusWidget(), field_widget(908, 9091));
  EXPECT_EQ(round(Qt::Key_Tab, 5), (std::vector<int>{9095, 9096, 9097, 9098, 9091}));
  EXPECT_EQ(round(Qt::Key_Backtab, 2), (std::vector<int>{9098, 9097}));
  kit::DialogRef d{908};
  d.set_width(240);
  kit::qt::process_pending_events();
  EXPECT_EQ(round(Qt::Key_Tab, 3), (std::vector<int>{9098, 9101, 9102}));
  // Narrowed again with the focus beyond the new width: Tab goes on to the controls that show.
  d.set_width(120);
  kit::qt::process_pending_events();
  EXPECT_EQ(round(Qt::Key_Tab, 5), (std::vector<int>{9091, 9095, 9096, 9097, 9098}));
  // The focused control greyed by the program hands the focus on to a tab stop, not to the unseen column.
  d.set_field_state(9098, kit::fs_disabled);
  kit::qt::process_pending_events();
  drain();
  EXPECT_EQ(focus(908), 9091);
  EXPECT_EQ(win->focusWidget(), field_widget(908, 9091));
}

// The edit a dialog opens on has its text selected, as Tab selects it: typing replaces the text.
TEST_F(QtKeys, TheEditADialogOpensOnHasItsTextSelected) {
  kit::DialogRef{908}.put_string(9091, "Problem_ID_name");
  QWidget* win = show(908);
  auto* name = qobject_cast<QLineEdit*>(field_widget(908, 9091));
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(win->focusWidget(), name);
  EXPECT_EQ(name->selectedText(), QString("Problem_ID_name"));
  QTest::keyClicks(name, "Keys");
  EXPECT_EQ(name->text(), QString("Keys"));
  drain();
  EXPECT_EQ(kit::DialogRef{908}.get_string(9091), "Keys");
}

// A dialog is wide enough for its title, and a combo for its longest entry, also for entries put later.
TEST_F(QtKeys, DialogsAreWideEnoughForTitleAndCombos) {
  QWidget* win = show(907);
  auto* combo = qobject_cast<QComboBox*>(field_widget(907, 9081));
  ASSERT_NE(combo, nullptr);
  const QFontMetrics title(QApplication::font());
  EXPECT_GE(win->width(), title.horizontalAdvance(win->windowTitle()));
  const QFontMetrics fm(combo->font());
  EXPECT_GT(combo->width(), fm.horizontalAdvance("Power [kW] of the whole programme"));
  EXPECT_LE(combo->mapTo(win, QPoint(combo->width(), 0)).x(), win->width());
  const std::vector<std::string> later{"A", "An entry put later that is longer than every other one"};
  kit::DialogRef{907}.put_list(9081, later, 1);
  kit::qt::process_pending_events();
  EXPECT_GT(combo->width(), fm.horizontalAdvance("An entry put later that is longer than every other one"));
  EXPECT_LE(combo->mapTo(win, QPoint(combo->width(), 0)).x(), win->width());
  win->grab().save(QString::fromStdString((kit_qt_test::shots_folder() / "dialog_widths.png").string()), "PNG");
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

// A long wait shows its small window; its Cancel (or Escape anywhere) asks to end the program waited
// for, while every other input is still thrown away.
TEST_F(QtKeys, ALongBusyWaitOffersACancel) {
  QWidget* win = show(901);
  kit::begin_busy_wait();
  kit::busy_wait_tick();
  auto cancel_button = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible())
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->text() == "Cancel" && w->windowTitle() == "Waiting") return b;
    return static_cast<QPushButton*>(nullptr);
  };
  EXPECT_EQ(cancel_button(), nullptr);  // not for a short wait
  for (int k = 0; k < 25; ++k) kit::busy_wait_tick();
  QPushButton* cancel = cancel_button();
  ASSERT_NE(cancel, nullptr);
  QTest::mouseClick(field_widget(901, 9023), Qt::LeftButton);
  kit::busy_wait_tick();
  EXPECT_FALSE(kit::busy_wait_cancelled());
  QTest::mouseClick(cancel, Qt::LeftButton);
  kit::busy_wait_tick();
  EXPECT_TRUE(kit::busy_wait_cancelled());
  kit::end_busy_wait();
  EXPECT_EQ(cancel_button(), nullptr);
  EXPECT_TRUE(drain().empty());

  kit::begin_busy_wait();
  EXPECT_FALSE(kit::busy_wait_cancelled());
  QTest::keyClick(win, Qt::Key_Escape);
  kit::busy_wait_tick();
  EXPECT_TRUE(kit::busy_wait_cancelled());
  kit::end_busy_wait();
  EXPECT_TRUE(drain().empty());
}

// The pointer and the keys of the display, as a user's (xdotool), while the program waits: the windows are
// served at each tick as in a wait on an outside program. False when xdotool is missing or fails.
bool on_display(const std::vector<std::string>& args) {
  const auto tool = sysio::find_program("xdotool");
  if (!tool) return false;
  sysio::SpawnRequest r;
  r.program = *tool;
  r.args = args;
  const sysio::ProcessResult res = sysio::run_and_wait(
      r, [] { kit::busy_wait_tick(); }, std::chrono::seconds(20));
  return res.kind == sysio::ProcessResult::Kind::Exited && res.code == 0;
}

// A real click in the middle of the widget, where the display has it.
bool click_on(QWidget* w) {
  const QPoint at = w->mapToGlobal(w->rect().center());
  EXPECT_EQ(QApplication::widgetAt(at), w) << "another window covers it";
  return on_display({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

// A long wait's small window once it is on the display; nullptr after a generous deadline.
QPushButton* waiting_cancel() {
  QPushButton* found = nullptr;
  wait_until([&found] {
    kit::busy_wait_tick();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible() && w->windowTitle() == "Waiting" && w->windowHandle() && w->windowHandle()->isExposed())
        for (QPushButton* b : w->findChildren<QPushButton*>())
          if (b->text() == "Cancel") found = b;
    return found != nullptr;
  });
  return found;
}

// The whole road as a user takes it: the pointer moved onto the waiting window's Cancel and clicked ends the
// wait, as Escape does; a click on another window meanwhile is lost, never delivered afterwards; then the
// keyboard is back on the control that had it. Also over a dialog that keeps the others from input.
TEST_F(QtKeys, ARealClickOnTheWaitingWindowsCancelEndsTheWait) {
  ASSERT_TRUE(sysio::find_program("xdotool").has_value()) << "the test clicks and presses keys with xdotool";
  for (kit::ShowMode mode : {kit::ShowMode::semi_modeless, kit::ShowMode::modeless}) {
    SCOPED_TRACE(mode == kit::ShowMode::modeless ? "modeless dialog" : "semi-modeless dialog");
    kit::DialogRef{901}.show(15, 70, mode);
    QWidget* win = kit::qt::dialog_widget(901);
    ASSERT_NE(win, nullptr);
    activate(win);
    QWidget* control = field_widget(901, 9025);
    control->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(wait_until([win, control] {
      return QApplication::activeWindow() == win && QApplication::focusWidget() == control;
    })) << "the keyboard is in "
        << keyboard_holder();
    drain();

    for (const char* how : {"click", "Escape"}) {
      SCOPED_TRACE(how);
      kit::begin_busy_wait();
      QPushButton* cancel = waiting_cancel();
      ASSERT_NE(cancel, nullptr);
      EXPECT_TRUE(click_on(field_widget(901, 9023)));  // lost: the wait goes on
      for (int k = 0; k < 10; ++k) kit::busy_wait_tick();
      EXPECT_FALSE(kit::busy_wait_cancelled());
      if (std::string(how) == "click")
        EXPECT_TRUE(click_on(cancel));
      else
        EXPECT_TRUE(on_display({"key", "Escape"}));
      EXPECT_TRUE(wait_until([] {
        kit::busy_wait_tick();
        return kit::busy_wait_cancelled();
      }));
      kit::end_busy_wait();
      EXPECT_TRUE(drain().empty());
      EXPECT_TRUE(wait_until([win, control] {
        return QApplication::activeWindow() == win && QApplication::focusWidget() == control;
      })) << "the keyboard is in "
          << keyboard_holder();
      EXPECT_TRUE(drain().empty());
    }
    kit::DialogRef{901}.hide();
    drain();
    // Shown again only once the display's focus has left it, so that it is made active anew.
    EXPECT_TRUE(wait_until([] {
      const QWindow* at = QGuiApplication::focusWindow();
      return !at || at->isVisible();
    }));
  }
}

}  // namespace
