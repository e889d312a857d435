#pragma once
// The main window: title, menu bar, one-part status bar, a main graphics area that can be split into two panes.
#include <array>
#include <string>
#include <string_view>

namespace kit {

struct Size2 {
  int w = 0, h = 0;
  friend bool operator==(const Size2&, const Size2&) = default;
};

void open_main_window(std::string_view title, int menu_id);  // maximised, menu bar, one-part status bar
void close_main_window();
void set_title(std::string_view);
void set_status_text(std::string_view);
Size2 client_size();  // main client area in pixels

// Splits the main area into two panes side by side, the first taking first_share_percent of the width.
// Handles are positive and unique for the run (1, 2, then 3, 4 after a re-split); window 0 is the unsplit area.
std::array<int, 2> split_main_window(int first_share_percent);
void close_pane(int pane);  // either handle: removes the split, both handles become invalid
enum CursorShape : int { cursor_arrow = 0, cursor_up_arrow = 11 };
void set_cursor(int shape);  // 0 arrow, 11 up-arrow (pending pick)

// Waiting for an outside program: between begin and end the windows keep repainting (call busy_wait_tick
// every few tens of milliseconds) and show the busy cursor, the program's own logic does not run, and
// keyboard and mouse input made meanwhile is discarded, not delivered afterwards. The one input the wait
// listens for is a cancel (the Cancel of the small window the wait shows, or Escape): the caller ends
// the program it waits for when busy_wait_cancelled() turns true.
void begin_busy_wait();
void busy_wait_tick();
bool busy_wait_cancelled();
void end_busy_wait();

}  // namespace kit
