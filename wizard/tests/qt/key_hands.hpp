// Real key presses for the whole-program tests on the Qt backend: xdotool types on the display, where
// its input focus is, as a user's keys would go. Tests that use these run alone.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "../../../kit/qt/qt_access.hpp"
#include "kit/model.hpp"
#include "road_hands.hpp"
#include "sysio/process.hpp"

namespace key_hands {

// Keys pressed on the display, as a user's; false when xdotool is missing or fails.
inline bool keys(const std::vector<std::string>& args) {
  const auto tool = sysio::find_program("xdotool");
  if (!tool) return false;
  sysio::SpawnRequest r;
  r.program = *tool;
  r.args = args;
  const sysio::ProcessResult res = sysio::run_and_wait(r, {}, std::chrono::milliseconds(20000));
  return res.kind == sysio::ProcessResult::Kind::Exited && res.code == 0;
}

// Runs the program until `done` holds; false after a generous deadline.
inline bool wait_for(road_hands::Road& r, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 30000) return false;
    QTest::qWait(20);
    r.run();
  }
  return true;
}

inline int focus(int dialog) { return kit::model::find_dialog(dialog)->focus; }

// The control holding the keyboard: the focus widget of the active window, as a field of a dialog.
inline bool keyboard_on(int dialog, int field) {
  QWidget* win = kit::qt::dialog_widget(dialog);
  QWidget* w = kit::qt::field_widget(dialog, field);
  QWidget* at = QApplication::focusWidget();
  return win && w && QApplication::activeWindow() == win && (at == w || (at && w->isAncestorOf(at)));
}

// The title of the window holding the keyboard, for a failure's message.
inline std::string keyboard_holder() {
  const QWidget* w = QApplication::activeWindow();
  return w ? w->windowTitle().toStdString() : "no window";
}

}  // namespace key_hands
