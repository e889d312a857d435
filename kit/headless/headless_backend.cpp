// The headless backend: the core models as they are, scripted user actions and records of what was shown.
#include <deque>
#include <filesystem>
#include <memory>

#include "kit/backend.hpp"
#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "kit/target_backend.hpp"

namespace kit::headless {

namespace {

// Holds all scripted state for the process: queues of steps and answers are used front first, and
// records grow in call order. start_headless replaces it whole, so a new run starts with empty
// queues and records.
struct HState {
  // The client size until set_client_size or resize changes it.
  Size2 client{1200, 800};
  // Ordinary steps run one at a time, and only when the program waits or polls while the message
  // queue is empty.
  std::deque<std::function<void()>> steps;
  std::deque<std::function<void()>> busy_steps;
  // The number of polls that still return without running a step.
  int idle = 0;
  std::deque<int> box_answers;
  std::deque<std::optional<std::string>> file_answers;
  std::deque<std::optional<std::string>> folder_answers;
  std::vector<BoxRecord> boxes;
  std::vector<ChooserRecord> choosers;
  std::vector<PopupRecord> popups;
  std::vector<Message> delivered;
};

// A function-local static, so there is one state for the process.
HState& hs() {
  static HState s;
  return s;
}

[[noreturn]] void fail(const std::string& what) { throw ScriptError(what); }

// Moves the step out and pops it before calling it, so a step that queues more steps with then()
// adds them behind the remaining ones while its own callable is held locally. Returns false when
// nothing is left.
bool run_step() {
  auto& steps = hs().steps;
  if (steps.empty()) return false;
  auto step = std::move(steps.front());
  steps.pop_front();
  step();
  return true;
}

struct HeadlessBackend final : Backend {
  const char* name() const override { return "headless"; }
  Size2 client_size() override { return hs().client; }

  void popup_menu(int menu_id, int window, int x, int y) override { hs().popups.push_back({menu_id, window, x, y}); }

  // Runs steps until one puts a message on the model queue, so several steps may run in one wait.
  // An empty script meeting an empty queue throws ScriptExhausted.
  void wait_for_messages() override {
    while (model::queue().empty()) {
      if (!run_step()) throw ScriptExhausted("the program waits for a message and the script has none left");
    }
  }

  // Runs at most one step per poll, and only when no message is waiting. Idle counts are spent
  // first: after idle(2), the first two polls return with nothing done and the third runs the next
  // step.
  void process_events() override {
    if (!model::queue().empty()) return;
    if (hs().idle > 0) {
      --hs().idle;
      return;
    }
    if (!run_step()) throw ScriptExhausted("the program polls and the script has nothing left");
  }

  void delivered(const Message& m) override { hs().delivered.push_back(m); }

  // Busy steps are a separate queue from ordinary steps; each tick runs one, and an empty queue
  // does nothing.
  void busy_tick() override {
    auto& steps = hs().busy_steps;
    if (steps.empty()) return;
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
  }

  // Takes scripted answers in order. Without one, the box's default button is returned and the
  // record is marked unscripted for unscripted_count. Every call is recorded.
  int message_box(const BoxRequest& r) override {
    BoxRecord rec;
    rec.title = r.title;
    rec.text = r.text;
    rec.buttons = r.buttons;
    rec.icon = r.icon;
    rec.default_button = r.default_button;
    if (!hs().box_answers.empty()) {
      rec.answer = hs().box_answers.front();
      hs().box_answers.pop_front();
    } else {
      rec.answer = r.default_button;
      rec.unscripted = true;
    }
    hs().boxes.push_back(rec);
    return rec.answer;
  }

  // Folder requests take folder answers, while open and save requests share the file answers. With
  // no answer queued, the result is empty and the record is marked unscripted.
  std::optional<std::string> choose(const ChooserRequest& r) override {
    ChooserRecord rec;
    rec.kind = r.kind;
    rec.filter = r.filter;
    rec.title = r.title;
    rec.initial = r.initial;
    rec.filter_index = r.filter_index;
    rec.rule = r.rule;
    auto& answers = r.kind == ChooserKind::folder ? hs().folder_answers : hs().file_answers;
    if (!answers.empty()) {
      rec.answer = answers.front();
      answers.pop_front();
    } else {
      rec.unscripted = true;
    }
    // The request is recorded before the ScriptError so that tests still see it. Open answers must
    // be an existing regular file and folder answers an existing directory; save answers are not
    // checked.
    if (rec.answer && r.kind == ChooserKind::open_file && !std::filesystem::is_regular_file(*rec.answer)) {
      hs().choosers.push_back(rec);
      fail("the open chooser only takes an existing file: " + *rec.answer);
    }
    if (rec.answer && r.kind == ChooserKind::folder && !std::filesystem::is_directory(*rec.answer)) {
      hs().choosers.push_back(rec);
      fail("the folder chooser only takes an existing folder: " + *rec.answer);
    }
    hs().choosers.push_back(rec);
    return rec.answer;
  }
};

// --- checks of what a real user could do ---

// While a semi-modeless dialog is shown, the program's other windows take no input.
void need_input_allowed(int dialog, const char* action) {
  // Any other shown semi-modeless dialog blocks the action. Main-window actions pass 0 here.
  for (const auto& [id, d] : model::dialogs())
    if (d.shown && d.mode == ShowMode::semi_modeless && id != dialog)
      fail(std::string(action) + ": dialog " + std::to_string(id) + " is shown semi-modeless");
}

// Checks, in this order, that the dialog is loaded, that it is shown and that no other
// semi-modeless dialog blocks it. The first check that fails throws.
DialogModel& shown_dialog(int dialog) {
  DialogModel* d = model::find_dialog(dialog);
  if (!d) fail("dialog " + std::to_string(dialog) + " is not loaded");
  if (!d->shown) fail("dialog " + std::to_string(dialog) + " is not shown");
  need_input_allowed(dialog, "dialog input");
  return *d;
}

// Refuses controls a user could not reach: disabled, read-only, hidden, off-screen or clipped by
// the dialog's width. The lookup at the end cannot return null because shown_dialog already found
// the dialog.
FieldModel& usable_field(int dialog, int id, const char* action) {
  shown_dialog(dialog);
  FieldModel* f = model::find_field(dialog, id);
  if (!f) fail(std::string(action) + ": dialog " + std::to_string(dialog) + " has no control " + std::to_string(id));
  std::string where = std::string(action) + ": control " + std::to_string(id) + " of dialog " + std::to_string(dialog);
  if (f->state == fs_disabled) fail(where + " is disabled");
  if (f->state == fs_read_only) fail(where + " is read-only");
  if (f->state == fs_hidden) fail(where + " is hidden");
  if (f->offscreen) fail(where + " is off-screen");
  const DialogModel* d = model::find_dialog(dialog);
  if (beyond_visible_width(*d, *f)) fail(where + " lies beyond the dialog's visible width");
  return *f;
}

// Passes on the first matching kind; otherwise the error names the control's actual kind.
void need_kind(const FieldModel& f, std::initializer_list<ControlKind> kinds, const char* action) {
  for (ControlKind k : kinds)
    if (f.kind == k) return;
  fail(std::string(action) + ": control " + std::to_string(f.id) + " is a " + kind_name(f.kind));
}

// Window 0 is the main area, and any other window must be one of the two panes of a split main
// window. gx and gy give the pixel centre as fractions with y up: x=0 on a width of 100 gives
// 0.005, and y=0 on a height of 100 gives 0.995. A zero size gives 0.
Message pointer_message(int type, int id, int x, int y, int window) {
  need_input_allowed(0, "main window input");
  MainWindowModel& w = model::main_window();
  if (window != 0 && (!w.split || (window != w.panes[0] && window != w.panes[1])))
    fail("window " + std::to_string(window) + " does not exist");
  Size2 s = model::pane_size(window);
  Message m;
  m.type = type;
  m.id = id;
  m.window = window;
  m.x = x;
  m.y = y;
  m.width = s.w;
  m.height = s.h;
  m.gx = s.w > 0 ? (x + 0.5) / s.w : 0;
  m.gy = s.h > 0 ? 1 - (y + 0.5) / s.h : 0;
  return m;
}

// Searches depth first and skips separators. A match returns true, and enabled is set only when
// the node is an enabled item and every ancestor on its path is enabled. A match under a disabled
// parent is found but reported as not enabled.
bool menu_choosable(const std::vector<MenuNode>& nodes, int id, bool& enabled) {
  for (const auto& n : nodes) {
    if (n.kind == MenuNodeKind::separator) continue;
    if (n.id == id) {
      enabled = n.enabled && n.kind == MenuNodeKind::item;
      return true;
    }
    if (n.enabled && menu_choosable(n.children, id, enabled)) return true;
    bool dummy = false;
    if (!n.enabled && menu_choosable(n.children, id, dummy)) {
      enabled = false;
      return true;
    }
  }
  return false;
}

}  // namespace

void set_client_size(int w, int h) { hs().client = {w, h}; }

// Checks that the item exists first, then that no semi-modeless dialog blocks it, then that it is
// enabled, so the error names the first of these that fails.
void menu(int id) {
  bool enabled = false;
  bool found = false;
  for (auto& [mid, m] : model::menus()) {
    if (menu_choosable(m.entries, id, enabled)) {
      found = true;
      break;
    }
  }
  if (!found) fail("menu item " + std::to_string(id) + " does not exist");
  need_input_allowed(0, "menu");
  if (!enabled) fail("menu item " + std::to_string(id) + " is greyed or not an item");
  user::menu(id);
}

// Uses pointer_message for its window and blocking checks, then clears the position fields. The
// key code travels in id.
void key(int code, int window) {
  Message m = pointer_message(msg_key, code, 0, 0, window);
  m.x = m.y = 0;
  m.gx = m.gy = 0;
  user::queue(m);
}

void close_request() {
  need_input_allowed(0, "close request");
  Message m;
  m.type = msg_close;
  user::queue(m);
}

// Unlike input, an expose is not checked against semi-modeless dialogs; it reports the stored
// client size.
void expose() {
  Message m;
  m.type = msg_expose;
  m.width = hs().client.w;
  m.height = hs().client.h;
  user::queue(m);
}

// The size is stored before the message is queued, so client_size already returns the new size
// when the message is handled.
void resize(int w, int h) {
  hs().client = {w, h};
  Message m;
  m.type = msg_resize;
  m.width = w;
  m.height = h;
  user::queue(m);
}

void mouse_down(int button, int x, int y, int window) {
  user::queue(pointer_message(msg_mouse_down, button, x, y, window));
}
void mouse_up(int button, int x, int y, int window) {
  user::queue(pointer_message(msg_mouse_up, button, x, y, window));
}
void mouse_move(int x, int y, int window) { user::queue(pointer_message(msg_mouse_move, 0, x, y, window)); }

// A notch is queued as a mouse-down of button 4 or 5 at the pane centre; for example, 1200x800
// gives (600, 400).
void wheel(int button, int window) {
  if (button != mb_wheel_towards && button != mb_wheel_away) fail("a wheel notch is button 4 or 5");
  Size2 s = model::pane_size(window);
  user::queue(pointer_message(msg_mouse_down, button, s.w / 2, s.h / 2, window));
}

// Queues four messages: down and up, then a double-click message if the program enabled them,
// otherwise a second down, and then a final up.
void double_click(int x, int y, int window) {
  user::queue(pointer_message(msg_mouse_down, mb_left, x, y, window));
  user::queue(pointer_message(msg_mouse_up, mb_left, x, y, window));
  if (messages_enabled(msg_double_click))
    user::queue(pointer_message(msg_double_click, mb_left, x, y, window));
  else
    user::queue(pointer_message(msg_mouse_down, mb_left, x, y, window));
  user::queue(pointer_message(msg_mouse_up, mb_left, x, y, window));
}

// A check is toggled from its current value, a radio button is set and a button is clicked.
void click(int dialog, int id) {
  FieldModel& f = usable_field(dialog, id, "click");
  need_kind(f, {ControlKind::button, ControlKind::check, ControlKind::radio}, "click");
  if (f.kind == ControlKind::button)
    user::click_button(dialog, id);
  else if (f.kind == ControlKind::check)
    user::set_check(dialog, id, f.value ? 0 : 1);
  else
    user::set_radio(dialog, id);
}

void type_text(int dialog, int field, std::string_view text) {
  FieldModel& f = usable_field(dialog, field, "type_text");
  if (!kind_is_edit(f.kind)) fail("type_text: control " + std::to_string(field) + " is a " + kind_name(f.kind));
  user::type_text(dialog, field, text);
}

// Both controls must be usable. Focus goes first to the field being left and then to the entered
// one, so the program sees a move from one to the other.
void leave(int dialog, int field, int entered) {
  usable_field(dialog, field, "leave");
  FieldModel& to = usable_field(dialog, entered, "leave to");
  if (!kind_takes_focus(to.kind)) fail("leave: control " + std::to_string(entered) + " takes no focus");
  user::focus(dialog, field);
  user::focus(dialog, entered);
}

// The index is 1-based and must name an existing item.
void select(int dialog, int field, int index) {
  FieldModel& f = usable_field(dialog, field, "select");
  need_kind(f, {ControlKind::combo, ControlKind::list}, "select");
  if (index < 1 || index > static_cast<int>(f.items.size()))
    fail("select: item " + std::to_string(index) + " of control " + std::to_string(field) + " does not exist");
  user::select(dialog, field, index);
}

// Needs exactly one flag per item.
void set_flags(int dialog, int field, std::vector<int> flags) {
  FieldModel& f = usable_field(dialog, field, "set_flags");
  need_kind(f, {ControlKind::multilist}, "set_flags");
  if (flags.size() != f.items.size()) fail("set_flags: one flag per item");
  user::set_flags(dialog, field, flags);
}

void step_spin(int dialog, int field, int delta) {
  FieldModel& f = usable_field(dialog, field, "step_spin");
  need_kind(f, {ControlKind::spin}, "step_spin");
  user::step_spin(dialog, field, delta);
}

void move_trackbar(int dialog, int field, int pos) {
  FieldModel& f = usable_field(dialog, field, "move_trackbar");
  need_kind(f, {ControlKind::trackbar}, "move_trackbar");
  user::move_trackbar(dialog, field, pos);
}

// Only needs the dialog to be shown and not blocked; no control is checked.
void press_enter(int dialog) {
  shown_dialog(dialog);
  user::press_enter(dialog);
}

void press_escape(int dialog) {
  shown_dialog(dialog);
  user::press_escape(dialog);
}

void dialog_close_request(int dialog) {
  shown_dialog(dialog);
  user::dialog_close_request(dialog);
}

void tab(int dialog, bool backwards) {
  shown_dialog(dialog);
  user::tab(dialog, backwards);
}

void radio_arrow(int dialog, int button, bool forward) {
  shown_dialog(dialog);
  user::radio_arrow(dialog, button, forward);
}

// Zero or negative counts add nothing, and counts add up across calls.
void idle(int n) { hs().idle += n > 0 ? n : 0; }
// Appended at the back, so steps run in the order they were scripted.
void then(std::function<void()> step) { hs().steps.push_back(std::move(step)); }
void during_busy_wait(std::function<void()> step) { hs().busy_steps.push_back(std::move(step)); }
void cancel_busy_wait() { kit::user::cancel_busy_wait(); }
void answer_box(int answer) { hs().box_answers.push_back(answer); }
void answer_file(std::optional<std::string> path) { hs().file_answers.push_back(std::move(path)); }
void answer_folder(std::optional<std::string> path) { hs().folder_answers.push_back(std::move(path)); }

const std::vector<BoxRecord>& boxes() { return hs().boxes; }
const std::vector<ChooserRecord>& choosers() { return hs().choosers; }
const std::vector<std::string>& folder_changes() { return model::folder_changes(); }
const std::vector<PopupRecord>& popups() { return hs().popups; }
const std::vector<Message>& delivered() { return hs().delivered; }

// Each unscripted flag counts as 0 or 1.
int unscripted_count() {
  int n = 0;
  for (const auto& b : hs().boxes) n += b.unscripted;
  for (const auto& c : hs().choosers) n += c.unscripted;
  return n;
}

// Unlike usable_field, this ignores state and whether the dialog is shown; only a missing control
// fails.
const FieldModel& field(int dialog, int id) {
  FieldModel* f = model::find_field(dialog, id);
  if (!f) fail("dialog " + std::to_string(dialog) + " has no control " + std::to_string(id));
  return *f;
}

std::vector<int> shown_dialogs() {
  std::vector<int> out;
  for (const auto& [id, d] : model::dialogs())
    if (d.shown) out.push_back(id);
  return out;
}

namespace {
// Returns the id of the node that holds id, or the given parent at top level. Returns 0 when id is
// not found.
int parent_in(const std::vector<MenuNode>& nodes, int id, int parent) {
  for (const auto& n : nodes) {
    if (n.kind != MenuNodeKind::separator && n.id == id) return parent;
    if (int p = parent_in(n.children, id, n.id)) return p;
  }
  return 0;
}
}  // namespace

// Finds the menu holding the node, then walks it, so a top-level item's parent is that menu's id.
// An unknown id gives 0.
int menu_parent(int id) {
  int menu = 0;
  if (!model::find_menu_node(id, &menu)) return 0;
  return parent_in(model::menus()[menu].entries, id, menu);
}

// The id is tried as a menu first, then as a node. Separators appear as 0, and an unknown id gives
// an empty list.
std::vector<int> menu_children(int id) {
  const std::vector<MenuNode>* nodes = nullptr;
  auto& menus = model::menus();
  if (auto it = menus.find(id); it != menus.end())
    nodes = &it->second.entries;
  else if (MenuNode* n = model::find_menu_node(id))
    nodes = &n->children;
  std::vector<int> out;
  if (nodes)
    for (const auto& n : *nodes) out.push_back(n.kind == MenuNodeKind::separator ? 0 : n.id);
  return out;
}

// Empties the records and the model's logs but leaves queued steps and answers in place.
void clear_records() {
  HState& s = hs();
  s.boxes.clear();
  s.choosers.clear();
  s.popups.clear();
  s.delivered.clear();
  model::misses().clear();
  model::folder_changes().clear();
}

}  // namespace kit::headless

namespace kit {

void start_headless() {
  // Drops any steps, answers and records left by an earlier run before the backend is installed.
  headless::hs() = headless::HState{};
  set_target_hooks(TargetHooks{});  // targets sized from the models, pictures kept as data
  install_backend(std::make_unique<headless::HeadlessBackend>());
}

}  // namespace kit
