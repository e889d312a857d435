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

struct State {
  std::unique_ptr<Backend> be;
  ResourceSet resources;
  std::map<int, DialogModel> dialogs;
  std::map<int, MenuModel> menus;
  MainWindowModel window;
  std::deque<Message> queue;
  std::map<int, bool> enabled;
  std::vector<FieldMiss> misses;
  int current = 0;                          // current dialog, 0: none
  std::vector<std::string> folder_changes;  // current folders set by open choosers
  std::map<int, bool> held_menus;           // held menu id -> the state the program last asked for
  int refused_dialog = 0;                   // a refusal waits in the queue for this dialog (0: none)
  std::string refused_text;                 // what was typed there, when it is not a number
  bool refused_not_a_number = false;        // the refusal is of a text that is not a number (else: out of range)
  std::optional<double> refused_hi;         // the program's typed limit the refused value was held to
  TypedLimit typed_limit;                   // the program's typed limits (set_typed_limit)
};

State& st();
void reset_models();  // everything but the backend
Backend* be();        // nullptr before start

// Logs a put/get/state on a missing field (the log keeps its latest entries only).
void log_miss(std::string op, int dialog, int field);
// Appends to a field's put history (the latest entries only).
void record_put(FieldModel&, std::string text);

// Loaded dialog / field, or nullptr. The field lookup logs a miss under `op` when it fails.
DialogModel* dialog(int id);
FieldModel* field(int dialog, int id, const char* op);

// Notifications to the backend (no-ops without one).
void notify_field(int dialog, int field, FieldChange);
void notify_dialog(int dialog, DialogChange);
void notify_window(WindowChange);
void notify_menu(int menu, int item, MenuChange);

// Field helpers shared by the API and the backend side.
void set_edit_text(FieldModel&, std::string text);  // edit text, not blank; becomes the accepted text
// What a typed text is worth to its field: taken, outside the range, or no number at all (number fields
// only, unless marked `any_text`: there the program reads nullopt and applies its own rule).
enum class Typed { taken, out_of_range, not_a_number };
// `limit`: the program's typed limit, lowering the upper end of the range.
Typed check_typed(const FieldModel&, const std::string& text, std::optional<double> limit = std::nullopt);
// The program's typed limit of a field, where it asks for one below the field's range.
std::optional<double> typed_limit(int dialog, const FieldModel&);
// The field as its messages name it under such a limit: the upper end of its range lowered to it.
FieldModel held_to(const FieldModel&, std::optional<double> limit);
// How messages name a field: its caption without the closing colon, else its resource name.
std::string field_name(const FieldModel&);
void check_radio(DialogModel&, FieldModel& radio, int dialog_id);  // unchecks the rest of its group
void push(Message m);              // with enable flags and coalescing; user input is dropped during a busy wait
// A typed value the field refused (`why`: out of range, or no number at all, `typed` being the text): its
// text is back to the last accepted one, and the program will show one message naming the field (and its
// range) before it takes the next message. Until then the button messages of that dialog (the click or
// Enter that left the field) are dropped.
void refuse_typed_value(int dialog, int field, Typed why, std::string_view typed,
                        std::optional<double> limit = std::nullopt);
// The text of that message for a field, naming its range; empty when the field has none.
std::string refusal_text(const FieldModel&, std::optional<double> limit = std::nullopt);
// The text of the message for a text that is not a number.
std::string not_a_number_text(const FieldModel&, std::string_view typed,
                              std::optional<double> limit = std::nullopt);
bool is_user_input(int msg_type);  // key, menu, button, mouse, close request, field change
// Texts as the kit keeps them (captions, items, titles, menu entries): trailing blanks removed.
std::string strip_trailing(std::string_view s);

}  // namespace kit::core
