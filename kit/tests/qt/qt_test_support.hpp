#pragma once
// Shared set-up of the Qt backend tests: one application object per test program, the backend
// started fresh for every test, messages drained into a list.

#include "../../qt/qt_access.hpp"

#include "kit/backend.hpp"
#include "kit/kit.hpp"
#include "kit/model.hpp"

#include <QApplication>
#include <QTest>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <vector>

namespace kit {
inline bool operator==(const Message& a, const Message& b) {
  return a.type == b.type && a.id == b.id && a.entered == b.entered && a.dialog == b.dialog && a.window == b.window;
}
inline std::ostream& operator<<(std::ostream& o, const Message& m) {
  return o << "{type " << m.type << ", id " << m.id << ", entered " << m.entered << ", dialog " << m.dialog
           << ", window " << m.window << "}";
}
}  // namespace kit

namespace kit_qt_test {

inline kit::Message field(int dialog, int left, int entered) {
  kit::Message m;
  m.type = kit::msg_field;
  m.id = left;
  m.entered = entered;
  m.dialog = dialog;
  return m;
}
inline kit::Message button(int dialog, int id) {
  kit::Message m;
  m.type = kit::msg_button;
  m.id = id;
  m.dialog = dialog;
  return m;
}
inline kit::Message pointer(int type, int id, int window = 0) {
  kit::Message m;
  m.type = type;
  m.id = id;
  m.window = window;
  return m;
}

// Everything queued so far, after Qt has delivered what is pending.
inline std::vector<kit::Message> drain() {
  kit::qt::process_pending_events();
  std::vector<kit::Message> out;
  for (;;) {
    kit::Message m = kit::poll_message();
    if (m.type == kit::msg_none) break;
    out.push_back(m);
  }
  return out;
}

inline void start(const std::filesystem::path& resources) {
  static int argc = 1;
  static char name[] = "kit_qt_test";
  static char* argv[] = {name, nullptr};
  kit::start_qt(argc, argv);
  kit::use_resources(kit::ResourceSet::from_folder(resources));
}

// Asks for the window to be made active (as a user's click on it would); tests running beside
// each other on one display may take the activation away again.
inline bool activate(QWidget* w) {
  w->show();
  w->raise();
  w->activateWindow();
  if (!QTest::qWaitForWindowActive(w, 2000)) QApplication::setActiveWindow(w);
  kit::qt::process_pending_events();
  return QApplication::activeWindow() == w;
}

// Lets Qt work until `done` holds; false after a generous deadline.
inline bool wait_until(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QTest::qWait(10);
  }
  return true;
}

// Acts on the next modal window once it is up (retrying while it is not); after a minute any modal
// window is rejected so that a failing test cannot hang.
inline void on_modal(std::function<bool(QWidget*)> act) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible() && act(w)) {
      timer->deleteLater();
      return;
    }
    if (clock->elapsed() > 60000) {
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      ADD_FAILURE() << "no modal window to answer";
      timer->deleteLater();
    }
  });
  timer->start(20);
}

// Folder for pictures a person can look at: gui-shots in the build tree.
inline std::filesystem::path shots_folder() {
  std::filesystem::path p =
      std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "gui-shots";
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  return p;
}

}  // namespace kit_qt_test
