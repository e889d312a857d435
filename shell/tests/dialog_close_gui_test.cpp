// The window manager's close request on each of the program's dialogs, on the Qt backend: the
// WM_DELETE_WINDOW client message a close box or Alt+F4 sends. The dialog stays on screen and the
// program gets exactly what Escape gives there (its Cancel or Close), or nothing.
#include <gtest/gtest.h>

#if defined(KALVEN_QT_DIALOGS) && defined(KALVEN_WITH_X11)

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <chrono>
#include <string>
#include <vector>

#include "program_dialogs_qt.hpp"
#include "x11_windows.hpp"

namespace {

struct Seen {
  int dialog, type, id;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> drain() {
  kit::qt::process_pending_events();
  std::vector<Seen> out;
  for (kit::Message m = kit::poll_message(); m.type != kit::msg_none; m = kit::poll_message())
    out.push_back({m.dialog, m.type, m.id});
  return out;
}

std::string text(const std::vector<Seen>& v) {
  std::string s;
  for (const Seen& m : v)
    s += "{dialog " + std::to_string(m.dialog) + " type " + std::to_string(m.type) + " id " +
         std::to_string(m.id) + "} ";
  return s.empty() ? "nothing" : s;
}

// Counts the close events a window gets, so the test knows when the request has been handled.
class CloseCounter : public QObject {
 public:
  int closes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Close) ++closes;
    return false;
  }
};

class DialogClose : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_ = program_dialogs_qt::start();
    kit::enable_messages(kit::msg_field, true);
  }
  static void TearDownTestSuite() { kit::stop(); }
  static kit::ResourceSet set_;
};
kit::ResourceSet DialogClose::set_;

TEST_F(DialogClose, EveryDialogTakesTheCloseBoxAsEscape) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetErrorHandler(x11_windows::ignore_x_error);
  int answered = 0, ignored = 0;
  for (const auto& [id, d] : set_.dialogs) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    kit::DialogRef dialog{id};
    dialog.show(15, 70);
    QWidget* window = kit::qt::dialog_widget(id);
    ASSERT_NE(window, nullptr);
    drain();

    // What Escape gives in this dialog as it stands.
    QTest::keyClick(window, Qt::Key_Escape);
    const std::vector<Seen> escape = drain();
    ASSERT_LE(escape.size(), 1u) << text(escape);

    QWidget* focus = window->focusWidget();  // within the dialog: another test's window may be the active one
    CloseCounter counter;
    window->installEventFilter(&counter);
    x11_windows::request_close(display, static_cast<Window>(window->winId()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (counter.closes == 0 && std::chrono::steady_clock::now() < end) {
      kit::qt::process_pending_events();
      if (counter.closes == 0) QThread::msleep(5);
    }
    window->removeEventFilter(&counter);
    ASSERT_EQ(counter.closes, 1) << "the close request never reached the dialog";
    const std::vector<Seen> closed = drain();
    EXPECT_EQ(text(closed), text(escape));
    EXPECT_TRUE(window->isVisible()) << "the dialog hid itself";
    EXPECT_TRUE(dialog.shown());
    EXPECT_EQ(window->focusWidget(), focus) << "the focus moved";
    (escape.empty() ? ignored : answered) += 1;
    dialog.hide();
  }
  XCloseDisplay(display);
  // Most dialogs have a Cancel or Close; a few (the editors that save as they close) have none.
  EXPECT_GT(answered, 20);
  EXPECT_GT(ignored, 0);
  std::printf("%d dialogs answered the close request as Escape, %d ignored it\n", answered, ignored);
}

}  // namespace

#else

TEST(DialogClose, NeedsTheQtBackendAndX11) { GTEST_SKIP() << "built without the Qt backend or X11"; }

#endif
