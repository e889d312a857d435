#pragma once
// The headless backend: deterministic, no display, no clock. It *is* the core models (kit/model.hpp), plus the
// records below and a scripting API that drives the program as a user would.
//
// Scripting helpers act at once: they change the models and queue messages exactly as the Qt backend would (same
// enable flags, coalescing and field-change rules). Steps given to then() run later, one per wait: when the
// program asks for a message and the queue is empty, the next step runs. A poll on an empty queue first uses up
// idle(n) counts. With the queue, idle counts and steps all empty, next_message and poll_message throw
// ScriptExhausted (end a script with close_request() or the dialog's closing button).
//
// Helpers throw ScriptError on a misuse the real user could not do: acting on a dialog that is not shown, a
// control the dialog lacks, or a disabled, read-only or hidden control.
//
// An unanswered message box takes its default button and an unanswered chooser cancels; both are recorded with
// unscripted = true so tests can assert there were none.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.hpp"
#include "kit/model.hpp"

namespace kit::headless {

struct ScriptError : std::logic_error {
  using std::logic_error::logic_error;
};
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// --- set-up --------------------------------------------------------------------------------------------------
void set_client_size(int w, int h);  // main client area, 1200 x 800 unless set

// --- scripting: the user's actions ---------------------------------------------------------------------------
void menu(int id);
void key(int code, int window = 0);
void close_request();
void expose();
void resize(int w, int h);  // new client size, then a resize message
void mouse_down(int button, int x, int y, int window = 0);
void mouse_up(int button, int x, int y, int window = 0);
void mouse_move(int x, int y, int window = 0);
void wheel(int button /* 4 | 5 */, int window = 0);
void double_click(int x, int y, int window = 0);
void click(int dialog, int id);                           // button -> 3; check/radio -> value + 10 inside
void type_text(int dialog, int field, std::string_view);  // text set, field dirty, no message
void leave(int dialog, int field, int entered);           // focus moves from field to entered (range rule, 10)
void select(int dialog, int field, int index);            // list/combo (1-based) -> 10 inside
void set_flags(int dialog, int field, std::vector<int>);  // multilist -> 10 inside
void step_spin(int dialog, int field, int delta);
void move_trackbar(int dialog, int field, int pos);
void press_enter(int dialog);
void press_escape(int dialog);
void dialog_close_request(int dialog);              // the window manager's close box: as Escape
void tab(int dialog, bool backwards = false);       // focus to the next tab stop (leave rule)
void radio_arrow(int dialog, int button, bool forward);  // arrow key on a radio: the next one is checked
void idle(int n);                                   // the next n polls on an empty queue return msg_none
void then(std::function<void()> step);              // run when the program next waits on an empty queue
void during_busy_wait(std::function<void()> step);  // run at the next tick of a busy wait
void cancel_busy_wait();                            // the Cancel of the busy wait's window
void answer_box(int answer);                        // next message box
void answer_file(std::optional<std::string>);       // next file chooser (open or save); nullopt cancels
void answer_folder(std::optional<std::string>);     // next folder chooser

// --- records -------------------------------------------------------------------------------------------------
struct BoxRecord {
  std::string title, text;  // text with CR LF normalised to LF
  int buttons = 0, icon = 0, default_button = 1;
  int answer = 0;
  bool unscripted = false;
};
struct ChooserRecord {
  ChooserKind kind = ChooserKind::open_file;
  std::string filter, title, initial;
  int filter_index = 1;
  FolderRule rule = FolderRule::keep;
  std::optional<std::string> answer;  // as returned to the program
  bool unscripted = false;
};
struct PopupRecord {
  int menu_id = 0, window = 0, x = 0, y = 0;
};

const std::vector<BoxRecord>& boxes();
const std::vector<ChooserRecord>& choosers();
const std::vector<std::string>& folder_changes();  // current folders set by open choosers
const std::vector<PopupRecord>& popups();
const std::vector<Message>& delivered();  // every message returned to the program, in order
int unscripted_count();                   // boxes and choosers nobody answered
// Dialogs, fields, menus, the main window, the queue and the miss log: kit/model.hpp.
const FieldModel& field(int dialog, int id);  // throws ScriptError when missing
std::vector<int> shown_dialogs();             // ids of the dialogs now shown
int menu_parent(int id);                      // popup holding the item, or its menu's id at the top; 0: absent
std::vector<int> menu_children(int id);       // entries of a popup or a whole menu in order (separators: 0)
void clear_records();                         // boxes, choosers, folder changes, popups, delivered, misses

}  // namespace kit::headless
