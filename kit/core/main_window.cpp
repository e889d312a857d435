// The main window: title, status text, client size, split into panes, cursor.
#include <algorithm>
#include <string>

#include "core_state.hpp"
#include "kit/window.hpp"

namespace kit {

// Every call notifies, even when the window is already open. The title loses trailing characters
// through strip_trailing.
void open_main_window(std::string_view title, int menu_id) {
  MainWindowModel& w = core::st().window;
  w.open = true;
  w.title = core::strip_trailing(title);
  w.menu_id = menu_id;
  core::notify_window(WindowChange::opened);
}

// Closing a window that is already closed does nothing and sends no notification.
void close_main_window() {
  MainWindowModel& w = core::st().window;
  if (!w.open) return;
  w.open = false;
  core::notify_window(WindowChange::closed);
}

void set_title(std::string_view t) {
  core::st().window.title = core::strip_trailing(t);
  core::notify_window(WindowChange::title);
}

void set_status_text(std::string_view t) {
  core::st().window.status = core::strip_trailing(t);
  core::notify_window(WindowChange::status);
}

// Without a backend the size is 0 by 0.
Size2 client_size() { return core::be() ? core::be()->client_size() : Size2{0, 0}; }

// Each split takes two new pane numbers from next_pane, so a later split never reuses earlier
// numbers. The share is clamped to 0..100.
std::array<int, 2> split_main_window(int first_share_percent) {
  MainWindowModel& w = core::st().window;
  w.split = true;
  w.share_percent = std::clamp(first_share_percent, 0, 100);
  w.panes = {w.next_pane, w.next_pane + 1};
  w.next_pane += 2;
  core::notify_window(WindowChange::split);
  return w.panes;
}

void close_pane(int pane) {
  MainWindowModel& w = core::st().window;
  // Only a pane of the current split is accepted, and closing either of its two panes unsplits the
  // whole window.
  if (!w.split || pane <= 0 || (pane != w.panes[0] && pane != w.panes[1])) return;
  w.split = false;
  w.panes = {0, 0};
  core::notify_window(WindowChange::unsplit);
}

void set_cursor(int shape) {
  core::st().window.cursor = shape;
  core::notify_window(WindowChange::cursor);
}

void begin_busy_wait() {
  MainWindowModel& w = core::st().window;
  // Nested begin calls do nothing, so the tick count and cancel flag reset only at the first one.
  if (w.busy) return;
  w.busy = true;
  w.busy_ticks = 0;
  w.busy_cancel = false;
  if (core::be()) core::be()->busy_changed();
}

void busy_wait_tick() {
  MainWindowModel& w = core::st().window;
  if (!w.busy) return;
  ++w.busy_ticks;
  if (core::be()) core::be()->busy_tick();
}

bool busy_wait_cancelled() {
  const MainWindowModel& w = core::st().window;
  // The cancel flag counts only while a wait is active.
  return w.busy && w.busy_cancel;
}

void end_busy_wait() {
  MainWindowModel& w = core::st().window;
  if (!w.busy) return;
  // Input still pending in the platform's queues belongs to the wait too: let it arrive and be dropped.
  if (core::be()) core::be()->busy_tick();
  // busy is cleared only after that last tick, so the backend still sees the wait running while
  // pending input drains.
  w.busy = false;
  if (core::be()) core::be()->busy_changed();
}

}  // namespace kit
