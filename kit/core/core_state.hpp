// Kit-wide state of the windows, menus, dialogs and the message queue (one program thread).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.hpp"
#include "kit/model.hpp"

namespace kit::core {

struct state {
  std::unique_ptr<backend> be;
  resource_set resources;
  std::map<int, dialog_model> dialogs;
  std::map<int, menu_model> menus;
  main_window_model window;
  std::deque<message> queue;
  std::map<int, bool> enabled;
  std::vector<field_miss> misses;
  int current = 0;                          // current dialog, 0: none
  std::vector<std::string> folder_changes;  // current folders set by open choosers
};

state& st();
void reset_models();  // everything but the backend
backend* be();        // nullptr before start

// Logs a put/get/state on a missing field (the log keeps its latest entries only).
void log_miss(std::string op, int dialog, int field);
// Appends to a field's put history (the latest entries only).
void record_put(field_model&, std::string text);

// Loaded dialog / field, or nullptr. The field lookup logs a miss under `op` when it fails.
dialog_model* dialog(int id);
field_model* field(int dialog, int id, const char* op);

// Notifications to the backend (no-ops without one).
void notify_field(int dialog, int field, field_change);
void notify_dialog(int dialog, dialog_change);
void notify_window(window_change);
void notify_menu(int menu, int item, menu_change);

// Field helpers shared by the API and the backend side.
void set_edit_text(field_model&, std::string text);  // edit text, not blank; becomes the accepted text
bool text_in_range(const field_model&, const std::string& text);
void check_radio(dialog_model&, field_model& radio, int dialog_id);  // unchecks the rest of its group
void push(message m);                                                // with enable flags and coalescing
// Texts as the kit keeps them (captions, items, titles, menu entries): trailing blanks removed.
std::string strip_trailing(std::string_view s);

}  // namespace kit::core
