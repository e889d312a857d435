// Event translation of the Qt backend: user actions on real widgets give the message sequences
// of the kit's field-change rules (the same the headless backend scripts), puts give none.

#include "qt_test_support.hpp"
#include "sysio/test_paths.hpp"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <fstream>

using namespace kit_qt_test;
using kit::Message;
using kit::qt::field_widget;

namespace {

constexpr int D = 901;

class QtEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    start(test_paths::source("kit/tests/qt/data"));
    kit::open_main_window("Test window", 30001);
    kit::enable_messages(kit::msg_field, true);
    kit::load_dialog(901);
    kit::load_dialog(902);
    kit::load_dialog(903);
    kit::select_dialog(D);
    kit::show_dialog(15, 70);
    dlg = kit::qt::dialog_widget(D);
    ASSERT_NE(dlg, nullptr);
    activate(dlg);  // other programs on the display may take it back: clicks move the focus anyway
    drain();
  }
  void TearDown() override { kit::stop(); }

  template <class W>
  W* w(int id, int dialog = D) {
    auto* p = qobject_cast<W*>(field_widget(dialog, id));
    EXPECT_NE(p, nullptr) << "field " << id;
    return p;
  }
  // Check boxes and radios take clicks on their indicator and text, at the left.
  void click(int id, int dialog = D) {
    QWidget* f = field_widget(dialog, id);
    ASSERT_NE(f, nullptr);
    QPoint at = qobject_cast<QAbstractButton*>(f) && !qobject_cast<QPushButton*>(f) ? QPoint(6, f->height() / 2)
                                                                                    : f->rect().center();
    QTest::mouseClick(f, Qt::LeftButton, {}, at);
  }

  QWidget* dlg = nullptr;
};

TEST_F(QtEvents, TypingGivesNothingUntilTheFocusLeaves) {
  auto* count = w<QLineEdit>(9011);
  click(9011);
  drain();
  count->selectAll();
  QTest::keyClicks(count, "7");
  EXPECT_TRUE(drain().empty());
  EXPECT_TRUE(kit::model::find_field(D, 9011)->dirty);
  // A click on a push button: the leave message first, then the button.
  click(9023);
  EXPECT_EQ(drain(), (std::vector<Message>{field(D, 9011, 9023), button(D, 9023)}));
  EXPECT_EQ(kit::DialogRef{D}.get_integer(9011), 7);
  // Leaving a clean field says nothing.
  click(9011);
  click(9023);
  EXPECT_EQ(drain(), (std::vector<Message>{button(D, 9023)}));
}

TEST_F(QtEvents, OutOfRangeValueIsRefusedWithOneMessageAndNoClick) {
  auto* count = w<QLineEdit>(9011);
  click(9011);
  count->selectAll();
  QTest::keyClicks(count, "50");
  auto shown = std::make_shared<QString>();
  on_modal([shown](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    if (!box) return false;
    *shown = box->windowTitle() + "|" + box->text();
    box->button(QMessageBox::Ok)->click();
    return true;
  });
  click(9022);  // leaves the refused value: neither the leave nor the click reaches the program
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(shown->toStdString(),
            "Value out of range|The value typed for \"Count\" is out of range: enter a number from 1 to 10.\n"
            "The field keeps its previous value.");
  EXPECT_EQ(count->text(), "5");
  EXPECT_EQ(kit::DialogRef{D}.get_integer(9011), 5);
  click(9022);  // the button works again
  EXPECT_EQ(drain(), (std::vector<Message>{button(D, 9022)}));
}

// A value the program refuses on its leave message. The click whose press left the field may be queued
// before the program pulls the leave, and is dropped with the value; or its release comes while the
// program's refusal box is up, and then never becomes a message. Events go through the window system's
// path, where a modal box blocks the dialog.
TEST_F(QtEvents, TheClickOfAGestureWhoseValueTheProgramRefusesReachesNothing) {
  auto* length = w<QLineEdit>(9012);
  QWidget* ok = field_widget(D, 9023);
  QWindow* window = dlg->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPoint at = window->mapFromGlobal(ok->mapToGlobal(ok->rect().center()));
  auto type_length = [&] {
    click(9012);
    drain();
    length->selectAll();
    QTest::keyClicks(length, "-3");
  };
  auto refuse = [](const std::function<void()>& under_the_box) {
    on_modal([under_the_box](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return false;
      under_the_box();
      box->button(QMessageBox::Ok)->click();
      return true;
    });
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "refused", "Value out of range");
  };

  // Pressed and released before the program pulls the leave: both are queued.
  type_length();
  QTest::mouseClick(window, Qt::LeftButton, {}, at);
  kit::qt::process_pending_events();
  ASSERT_EQ(kit::poll_message(), field(D, 9012, 9023));
  refuse([] {});
  kit::drop_gesture_clicks(D);
  EXPECT_TRUE(drain().empty());

  // Released under the box: the dialog is blocked, and its button lost the press with the focus.
  type_length();
  QTest::mousePress(window, Qt::LeftButton, {}, at);
  kit::qt::process_pending_events();
  ASSERT_EQ(kit::poll_message(), field(D, 9012, 9023));
  refuse([window, at] { QTest::mouseRelease(window, Qt::LeftButton, {}, at); });
  EXPECT_TRUE(drain().empty());

  QTest::mouseClick(window, Qt::LeftButton, {}, at);  // the button works again
  EXPECT_EQ(drain(), (std::vector<Message>{button(D, 9023)}));
}

TEST_F(QtEvents, ChangesInsideFieldsGiveOneMessageEach) {
  // Check box: inside message; it stays dirty, so moving on gives a leave message too.
  click(9014);
  EXPECT_EQ(drain(), (std::vector<Message>{field(D, 9014, 9014)}));
  EXPECT_EQ(kit::DialogRef{D}.get_check(9014), 1);
  click(9011);
  EXPECT_EQ(drain(), (std::vector<Message>{field(D, 9014, 9011)}));

  // Radio: the clicked one, the other of its group unchecked.
  click(9016);
  auto msgs = drain();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), field(D, 9016, 9016));
  EXPECT_EQ(kit::DialogRef{D}.get_radio(9015), 2);
  EXPECT_FALSE(w<QRadioButton>(9015)->isChecked());
  EXPECT_TRUE(w<QRadioButton>(9016)->isChecked());
  click(9016);  // clicking the checked one keeps it checked
  EXPECT_TRUE(w<QRadioButton>(9016)->isChecked());
  drain();

  // Combo by keyboard, list by mouse, multi-selection list, track bar.
  auto* combo = w<QComboBox>(9017);
  combo->setFocus();
  drain();
  QTest::keyClick(combo, Qt::Key_Down);
  msgs = drain();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), field(D, 9017, 9017));
  EXPECT_EQ(kit::DialogRef{D}.get_list(9017), 3);

  auto* list = w<QListWidget>(9018);
  QRect r = list->visualItemRect(list->item(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
  msgs = drain();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), field(D, 9018, 9018));
  EXPECT_EQ(kit::DialogRef{D}.get_list(9018), 2);

  auto* multi = w<QListWidget>(9026);
  r = multi->visualItemRect(multi->item(2));
  QTest::mouseClick(multi->viewport(), Qt::LeftButton, {}, r.center());
  msgs = drain();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), field(D, 9026, 9026));
  EXPECT_EQ(kit::DialogRef{D}.get_list_flags(9026), (std::vector<int>{0, 0, 1}));

  auto* slider = w<QSlider>(9019);
  slider->setFocus();
  drain();
  QTest::keyClick(slider, Qt::Key_Right);
  QTest::keyClick(slider, Qt::Key_Right);
  msgs = drain();
  // Track-bar moves at the tail of the queue are merged.
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.back(), field(D, 9019, 9019));
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), field(D, 9019, 9019)), 1);
  EXPECT_EQ(kit::DialogRef{D}.get_trackbar(9019), 2);
}

TEST_F(QtEvents, SpinArrowsStepInsideTheRangeTypingWaits) {
  auto* spin = field_widget(D, 9013);
  ASSERT_NE(spin, nullptr);
  spin->setFocus();
  drain();
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);
  QTest::keyClick(spin, Qt::Key_Up);  // stops at the upper limit 3: no message
  EXPECT_EQ(drain(), (std::vector<Message>{field(D, 9013, 9013), field(D, 9013, 9013)}));
  EXPECT_EQ(kit::DialogRef{D}.get_integer(9013), 3);
  auto* edit = spin->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "3");
  // Typing in the spin gives nothing until the focus leaves it (it is dirty from the arrows too).
  edit->selectAll();
  QTest::keyClicks(edit, "2");
  EXPECT_TRUE(drain().empty());
  click(9023);
  EXPECT_EQ(drain(), (std::vector<Message>{field(D, 9013, 9023), button(D, 9023)}));
  EXPECT_EQ(kit::DialogRef{D}.get_integer(9013), 2);
}

TEST_F(QtEvents, EnterFiresTheDefaultButtonWithoutLeaveMessage) {
  auto* count = w<QLineEdit>(9011);
  click(9011);
  count->selectAll();
  QTest::keyClicks(count, "3");
  QTest::keyClick(count, Qt::Key_Return);
  // The off-screen default button of this dialog.
  EXPECT_EQ(drain(), (std::vector<Message>{button(D, 9024)}));
  QTest::keyClick(count, Qt::Key_Escape);  // the dialog's Cancel button; the dialog stays until the program hides it
  EXPECT_EQ(drain(), (std::vector<Message>{button(D, 9022)}));
  EXPECT_TRUE(dlg->isVisible());

  kit::DialogRef d3{903};
  d3.show(15, 70);
  QWidget* win = kit::qt::dialog_widget(903);
  activate(win);
  auto* value = w<QLineEdit>(9041, 903);
  value->setFocus();
  drain();
  QTest::keyClick(value, Qt::Key_Enter);
  EXPECT_EQ(drain(), (std::vector<Message>{button(903, 9042)}));
  d3.set_field_state(9042, kit::fs_disabled);
  QTest::keyClick(value, Qt::Key_Return);
  EXPECT_TRUE(drain().empty());
}

TEST_F(QtEvents, PutsShowValuesAndProduceNoMessages) {
  kit::DialogRef d{D};
  d.put_integer(9011, 8);
  d.put_real(9012, 12.5);
  d.put_check(9014, 1);
  d.put_radio(9016);
  std::vector<std::string> items = {"p   ", "q"};
  d.put_list(9018, items, 2);
  d.put_choice(9017, 3);
  d.put_trackbar(9019, 7);
  d.put_progress(9020, 64);
  d.put_string(9027, "kA   ");
  d.put_string(9023, "Done");
  EXPECT_TRUE(drain().empty());
  EXPECT_EQ(w<QLineEdit>(9011)->text(), "8");
  EXPECT_EQ(w<QLineEdit>(9012)->text(), "12.50");
  EXPECT_TRUE(w<QCheckBox>(9014)->isChecked());
  EXPECT_TRUE(w<QRadioButton>(9016)->isChecked());
  EXPECT_FALSE(w<QRadioButton>(9015)->isChecked());
  ASSERT_EQ(w<QListWidget>(9018)->count(), 2);
  EXPECT_EQ(w<QListWidget>(9018)->item(0)->text(), "p");  // trailing blanks trimmed
  EXPECT_EQ(w<QListWidget>(9018)->currentRow(), 1);
  EXPECT_EQ(w<QComboBox>(9017)->currentIndex(), 2);
  EXPECT_EQ(w<QSlider>(9019)->value(), 7);
  EXPECT_EQ(w<QProgressBar>(9020)->value(), 64);
  EXPECT_EQ(w<QPushButton>(9023)->text(), "Done");

  // States: read-only keeps the value, hidden hides, any other state shows again.
  d.set_field_state(9011, kit::fs_read_only);
  EXPECT_TRUE(w<QLineEdit>(9011)->isReadOnly());
  d.set_field_state(9011, kit::fs_hidden);
  EXPECT_FALSE(w<QLineEdit>(9011)->isVisible());
  d.set_field_state(9011, kit::fs_disabled);
  EXPECT_TRUE(w<QLineEdit>(9011)->isVisible());
  EXPECT_FALSE(w<QLineEdit>(9011)->isEnabled());
  EXPECT_EQ(w<QLineEdit>(9011)->text(), "8");
  d.set_field_state(9011, kit::fs_enabled);
  d.clear_field(9011);
  EXPECT_EQ(w<QLineEdit>(9011)->text(), "");
  EXPECT_EQ(d.get_integer(9011), std::nullopt);
  // A group's state is its frame's: the controls inside keep theirs.
  d.set_field_state(9001, kit::fs_disabled);
  EXPECT_TRUE(w<QLineEdit>(9012)->isEnabled());
  d.set_field_state(9001, kit::fs_hidden);
  EXPECT_TRUE(w<QLineEdit>(9012)->isVisible());
  EXPECT_EQ(w<QGroupBox>(9001)->title(), "");
  d.set_field_state(9001, kit::fs_enabled);
  EXPECT_EQ(w<QGroupBox>(9001)->title(), "Values");
  // The off-screen button is never drawn, whatever its state.
  d.set_field_state(9024, kit::fs_enabled);
  EXPECT_FALSE(field_widget(D, 9024)->isVisible());
  EXPECT_TRUE(drain().empty());
}

TEST_F(QtEvents, DialogWidthClipsAndPositionIsInDialogUnits) {
  kit::DialogRef d{902};
  d.show(15, 70);
  QWidget* win = kit::qt::dialog_widget(902);
  kit::qt::process_pending_events();
  auto dlu = kit::current_backend()->dialog_unit_pixels();
  EXPECT_EQ(win->width(), int(std::lround(60 * dlu[0])));
  // The second column is laid out, just outside the visible width.
  QWidget* right = field_widget(902, 9033);
  QPoint at = right->mapTo(win, QPoint(0, 0));
  EXPECT_GE(at.x(), win->width() - 2);
  d.set_width(160);
  kit::qt::process_pending_events();
  EXPECT_EQ(win->width(), int(std::lround(160 * dlu[0])));
  EXPECT_LT(right->mapTo(win, QPoint(0, 0)).x(), win->width());
  // The picture field has its size in dialog units.
  EXPECT_EQ(kit::target_size(kit::Target{kit::Target::picture, 9032, 902}),
            (kit::Size2{int(std::lround(90 * dlu[0])), int(std::lround(40 * dlu[1]))}));

  // Position: dialog units from the top-left of the main client area (window managers may
  // ignore it, so only where the kit asked for it is checked).
  QWidget* central = kit::qt::main_window_widget()->centralWidget();
  QPoint want = central->mapToGlobal(QPoint(int(std::lround(15 * dlu[0])), int(std::lround(70 * dlu[1]))));
  EXPECT_LE((win->pos() - want).manhattanLength(), 40);
}

TEST_F(QtEvents, MainWindowMouseWheelKeysAndDoubleClick) {
  QWidget* view = kit::qt::view_widget(0);
  ASSERT_NE(view, nullptr);
  kit::enable_messages(kit::msg_mouse_up, true);
  QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(10, 20));
  auto msgs = drain();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0], pointer(kit::msg_mouse_down, 1));
  EXPECT_EQ(msgs[1], pointer(kit::msg_mouse_up, 1));
  EXPECT_EQ(msgs[0].x, 10);
  EXPECT_EQ(msgs[0].y, 20);
  EXPECT_EQ(msgs[0].width, view->width());
  EXPECT_DOUBLE_EQ(msgs[0].gx, 10.5 / view->width());
  EXPECT_DOUBLE_EQ(msgs[0].gy, 1.0 - 20.5 / view->height());

  auto wheel = [&](int delta) {
    QPointF p(30, 30);
    QWheelEvent e(p, view->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(view, &e);
  };
  wheel(120);
  wheel(-240);
  wheel(60);  // half a notch: nothing yet
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_mouse_down, 5), pointer(kit::msg_mouse_down, 4),
                                           pointer(kit::msg_mouse_down, 4)}));
  wheel(60);
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_mouse_down, 5)}));

  auto send = [&](QEvent::Type t) {
    QPointF p(40, 50);
    QMouseEvent e(t, p, view->mapToGlobal(p), Qt::LeftButton,
                  t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  };
  auto double_click = [&] {
    send(QEvent::MouseButtonPress);
    send(QEvent::MouseButtonRelease);
    send(QEvent::MouseButtonDblClick);
    send(QEvent::MouseButtonRelease);
  };
  double_click();  // type 16 off: a plain second press
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(4, 1), pointer(5, 1), pointer(4, 1), pointer(5, 1)}));
  kit::enable_messages(kit::msg_double_click, true);
  double_click();
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(4, 1), pointer(5, 1), pointer(16, 1), pointer(5, 1)}));

  view->setFocus();
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_PageDown);
  QTest::keyClick(view, 'H', Qt::ShiftModifier);
  QTest::keyClick(view, 'h');
  QTest::keyClick(view, Qt::Key_F5);  // not reported
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_key, 258), pointer(kit::msg_key, 263),
                                           pointer(kit::msg_key, 72), pointer(kit::msg_key, 104)}));
  // Keys typed into a dialog are the dialog's.
  QTest::keyClicks(w<QLineEdit>(9012), "h");
  for (const auto& m : drain()) EXPECT_NE(m.type, kit::msg_key);
}

TEST_F(QtEvents, SplitPanesCloseBoxAndMenus) {
  auto panes = kit::split_main_window(90);
  kit::qt::process_pending_events();
  QWidget* p1 = kit::qt::view_widget(panes[0]);
  QWidget* p2 = kit::qt::view_widget(panes[1]);
  ASSERT_TRUE(p1 && p2);
  int total = kit::client_size().w;
  EXPECT_NEAR(p1->width(), total * 0.9, 2);
  EXPECT_NEAR(p1->width() + p2->width(), total, 1);
  EXPECT_EQ(kit::target_size(kit::Target{kit::Target::pane, panes[0], 0}), (kit::Size2{p1->width(), p1->height()}));
  QTest::mouseClick(p2, Qt::RightButton, {}, QPoint(3, 4));
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_mouse_down, 3, panes[1])}));
  kit::close_pane(panes[1]);
  kit::qt::process_pending_events();
  EXPECT_EQ(kit::qt::view_widget(panes[0]), nullptr);
  EXPECT_TRUE(kit::qt::view_widget(0)->isVisible());
  auto again = kit::split_main_window(90);
  EXPECT_EQ(again[0], panes[1] + 1);
  kit::close_pane(again[0]);

  // The close box asks; the window stays.
  QMainWindow* mw = kit::qt::main_window_widget();
  mw->close();
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_close, 0)}));
  EXPECT_TRUE(mw->isVisible());

  // Menus: items by id, states, check marks owned by the program, edits.
  auto action = [&](const QString& text) -> QAction* {
    for (QAction* a : mw->findChildren<QAction*>())
      if (a->text() == text) return a;
    return nullptr;
  };
  ASSERT_NE(action("Open..."), nullptr);
  EXPECT_FALSE(action("Greyed")->isEnabled());
  action("Open...")->trigger();
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_menu, 101)}));
  kit::set_menu_enabled(102, true);
  EXPECT_TRUE(action("Greyed")->isEnabled());
  kit::set_menu_checked(111, true);
  EXPECT_TRUE(action("Wire")->isChecked());
  action("Wire")->trigger();  // a click does not change the mark
  EXPECT_TRUE(action("Wire")->isChecked());
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_menu, 111)}));
  kit::set_menu_enabled(110, false);
  EXPECT_FALSE(action("&View")->isEnabled());
  kit::insert_menu_item(101, kit::MenuPlace::after_item, 120, "Inserted");
  kit::set_menu_text(104, "Renamed");
  ASSERT_NE(action("Inserted"), nullptr);
  EXPECT_NE(action("Renamed"), nullptr);
  kit::delete_menu_item(103);
  kit::qt::process_pending_events();
  EXPECT_EQ(action("Renamed"), nullptr);
  action("Inserted")->trigger();
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_menu, 120)}));
  kit::set_title("Other title");
  EXPECT_EQ(mw->windowTitle(), "Other title");
}

TEST_F(QtEvents, CursorFloatingMenuModalityAndProgress) {
  kit::set_cursor(kit::cursor_up_arrow);
  EXPECT_EQ(kit::qt::view_widget(0)->cursor().shape(), Qt::UpArrowCursor);
  kit::set_cursor(kit::cursor_arrow);
  EXPECT_EQ(kit::qt::view_widget(0)->cursor().shape(), Qt::ArrowCursor);

  // The floating menu returns at once; the choice comes as a menu message.
  kit::popup_menu(30002, 0, 20, 20);
  kit::qt::process_pending_events();
  // Found as the view's child: the display may give its pointer grab to another program.
  auto* popup = kit::qt::view_widget(0)->findChild<QMenu*>();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->actions().size(), 2);
  popup->actions().at(1)->trigger();
  popup->close();
  EXPECT_EQ(drain(), (std::vector<Message>{pointer(kit::msg_menu, 202)}));

  // Semi-modeless: the rest of the program takes no input while it is shown.
  kit::DialogRef d3{903};
  d3.show(kit::default_position, kit::default_position, kit::ShowMode::semi_modeless);
  EXPECT_EQ(kit::qt::dialog_widget(903)->windowModality(), Qt::ApplicationModal);
  d3.hide();
  EXPECT_EQ(kit::qt::dialog_widget(903)->windowModality(), Qt::NonModal);
  EXPECT_FALSE(kit::qt::dialog_widget(903)->isVisible());

  // A progress bar paints its value at once, while the program is busy: the paint happens
  // inside the put, before the program goes back to wait for messages.
  auto* bar = w<QProgressBar>(9020);
  kit::DialogRef{D}.put_progress(9020, 0);
  kit::qt::process_pending_events();
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  bar->installEventFilter(&counter);
  kit::DialogRef{D}.put_progress(9020, 100);
  EXPECT_GE(counter.paints, 1);
  bar->removeEventFilter(&counter);
  EXPECT_EQ(bar->value(), 100);
  EXPECT_TRUE(drain().empty());
}

TEST(QtStart, FirstExposeCarriesTheClientSize) {
  start(test_paths::source("kit/tests/qt/data"));
  kit::open_main_window("Start", 30001);
  auto msgs = drain();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs.front().type, kit::msg_expose);
  EXPECT_EQ(msgs.front().width, kit::client_size().w);
  EXPECT_EQ(msgs.front().height, kit::client_size().h);
  EXPECT_TRUE(kit::qt::main_window_widget()->isVisible());
  EXPECT_GT(kit::client_size().w, 0);
  // A new size of the client area: one resize message (queued ones are merged) with the size.
  QMainWindow* mw = kit::qt::main_window_widget();
  mw->showNormal();
  mw->resize(700, 500);
  kit::qt::process_pending_events();
  mw->resize(800, 600);
  msgs = drain();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].type, kit::msg_resize);
  EXPECT_EQ(msgs[0].width, kit::client_size().w);
  EXPECT_EQ(msgs[0].height, kit::client_size().h);
  EXPECT_EQ(kit::client_size().w, mw->centralWidget()->width());
  // Splitting does not change the client area: no message.
  kit::split_main_window(90);
  EXPECT_TRUE(drain().empty());
  // Dialogs loaded before the window belong to it afterwards; after stop nothing is left.
  kit::stop();
  EXPECT_EQ(kit::qt::main_window_widget(), nullptr);
  start(test_paths::source("kit/tests/qt/data"));
  kit::load_dialog(903);
  kit::open_main_window("Again", 30001);
  EXPECT_EQ(kit::qt::dialog_widget(903)->parentWidget(), kit::qt::main_window_widget());
  kit::stop();
}

TEST_F(QtEvents, NextMessageWaitsOnANestedLoop) {
  QTimer::singleShot(50, [] { QTest::mouseClick(field_widget(D, 9022), Qt::LeftButton); });
  Message m = kit::next_message();
  EXPECT_EQ(m, button(D, 9022));
  EXPECT_EQ(kit::current_dialog(), D);
  EXPECT_EQ(kit::poll_message().type, kit::msg_none);
}

TEST_F(QtEvents, MessageBoxesAndChoosers) {
  auto answer_box = [](QString which) {
    on_modal([which](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box) return false;
      for (auto* b : box->buttons())
        if (b->text().remove('&') == which) {
          b->click();
          return true;
        }
      return false;
    });
  };
  answer_box("No");
  EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Delete?\r\nReally", "Ask"), 2);
  answer_box("Yes");
  EXPECT_EQ(kit::message_box(kit::bb_yes_no, kit::bi_question, "Delete?", "Ask", 2), 1);
  answer_box("OK");
  EXPECT_EQ(kit::message_box(kit::bb_ok, kit::bi_exclamation, "Note", "Info"), 1);

  // The open chooser makes the chosen file's folder the current folder; save keeps it.
  namespace fs = std::filesystem;
  fs::path before = fs::current_path();
  fs::path dir = fs::temp_directory_path() / ("kit_qt_chooser_" + std::to_string(::getpid()));
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "case.i3d") << "x";
  auto pick = [](fs::path file) {
    on_modal([file](QWidget* w) {
      auto* dlg = qobject_cast<QFileDialog*>(w);
      if (!dlg) return false;
      dlg->setDirectory(QString::fromStdString(file.parent_path().string()));
      // Typed into the name field, as a user would.
      auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
      if (!name) return false;
      name->setText(QString::fromStdString(file.filename().string()));
      static_cast<QDialog*>(dlg)->accept();
      return true;
    });
  };
  pick(dir / "sub" / "case.i3d");
  auto chosen = kit::choose_open_file("Data files|*.i3d|All|*.*|", "Open data file", "", 1);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(fs::path(*chosen), dir / "sub" / "case.i3d");
  EXPECT_EQ(fs::current_path(), dir / "sub");

  fs::current_path(dir);
  pick(dir / "sub" / "new");
  auto saved = kit::choose_save_file("Pictures|*.png|", "Save as", "sub/old.png", 1);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(fs::path(*saved), dir / "sub" / "new.png");
  EXPECT_EQ(fs::current_path(), dir);

  // A typed name with quotes is the one name it is, in both kinds of chooser; a missing suffix is added.
  pick(dir / "sub" / "spot \"2\".i3d");
  saved = kit::choose_save_file("Data files|*.i3d|", "Save data file as", "sub/old.i3d", 1);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(fs::path(*saved), dir / "sub" / "spot \"2\".i3d");
  pick(dir / "sub" / "spot \"3\"");
  saved = kit::choose_save_file("Data files|*.i3d|", "Save data file as", "sub/old.i3d", 1);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(fs::path(*saved), dir / "sub" / "spot \"3\".i3d");
  std::ofstream(dir / "sub" / "spot \"2\".i3d") << "x";
  pick(dir / "sub" / "spot \"2\".i3d");
  chosen = kit::choose_open_file("Data files|*.i3d|", "Open data file", "", 1);
  ASSERT_TRUE(chosen.has_value());
  EXPECT_EQ(fs::path(*chosen), dir / "sub" / "spot \"2\".i3d");
  fs::current_path(dir);

  // The folder chooser returns the folder and keeps the current one.
  on_modal([dir](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    if (!dlg) return false;
    dlg->setDirectory(QString::fromStdString((dir / "sub").string()));
    static_cast<QDialog*>(dlg)->accept();
    return true;
  });
  auto folder = kit::choose_folder("Library folder", dir.string());
  ASSERT_TRUE(folder.has_value());
  EXPECT_EQ(fs::path(*folder), dir / "sub");
  EXPECT_EQ(fs::current_path(), dir);

  on_modal([](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    if (dlg) dlg->reject();
    return dlg != nullptr;
  });
  EXPECT_FALSE(kit::choose_open_file("Data files|*.i3d|", "Open", "", 1).has_value());
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
