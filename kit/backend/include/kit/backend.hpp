#pragma once
// The one backend interface, and the backend-side functions that feed user events into the core.
//
// Division of labour:
// - The core (kit_core) holds every model (kit/model.hpp): dialogs and fields, menus, the main window, the message
//   queue. The API calls in namespace kit change the models and then tell the backend through the hooks below,
//   so that the backend can mirror the change (Qt: widgets). The headless backend keeps only its script and
//   records.
// - A backend turns the user's actions into calls of the functions in kit::user (bottom of this file). Those apply
//   the field-change rules (dirty marks, focus moves with leave messages, ranges, default button), change the
//   models and queue the messages with the enable flags and coalescing of kit/message.hpp. They tell the backend
//   only about changes the user did not make himself (a reverted out-of-range text, the other radios of a group
//   unchecked, the new value after a spin step); puts never produce messages, hooks never queue any.
// - One thread: hooks are called on the program's thread, and a backend calls kit::user functions from the
//   same thread (Qt: from its event handlers while the kit waits in wait_for_messages or process_events).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/message.hpp"
#include "kit/window.hpp"

namespace kit {

enum class WindowChange { opened, closed, title, status, cursor, split, unsplit };
enum class MenuChange {
  enabled,   // item or popup enabled/greyed
  checked,   // check mark
  text,      // item text
  inserted,  // item `item_id` inserted (its place: find it in the menu model)
  deleted,   // item or popup removed (the model no longer holds it)
};
enum class DialogChange {
  loaded,  // model built from the resource (Qt: build the widgets now, hidden)
  shown,   // shown (or brought to the front) at x, y / mode of the model
  hidden,
  width,  // visible width changed
  title,
};
enum class FieldChange {
  value,  // text, check, radio, selection, trackbar position, picture or blank mark
  items,  // combo/list items (and selection/flags)
  state,  // enabled/disabled/read-only/hidden
  caption,
  range,     // trackbar range
  progress,  // progress value: repaint now, without taking user input
};

struct BoxRequest {
  int buttons = bb_ok;
  int icon = bi_none;
  std::string text;  // CR LF already turned into LF
  std::string title;
  int default_button = 1;
};

enum class ChooserKind { open_file, save_file, folder };
struct ChooserRequest {
  ChooserKind kind = ChooserKind::open_file;
  std::string filter;  // as given ("Desc|*.ext|Desc2|*.a;*.b|")
  std::string title;
  std::string initial;  // initial file (open/save) or start folder
  int filter_index = 1;
  FolderRule rule = FolderRule::keep;
};
// The filter split into (description, patterns) pairs, patterns without the "*." ("i3d", "neu").
std::vector<std::pair<std::string, std::vector<std::string>>> split_filter(std::string_view filter);

struct Backend {
  virtual ~Backend() = default;
  virtual const char* name() const = 0;

  // Main window. The model (kit::model::main_window()) already holds the new state.
  virtual void window_changed(WindowChange) {}
  virtual Size2 client_size() = 0;  // main client area in pixels
  // Pixels per dialog unit (x, y): headless 1.5 and 1.625; Qt from the dialog font.
  virtual std::array<double, 2> dialog_unit_pixels() { return {1.5, 1.625}; }

  // Menus: the model (kit::model::menus()) holds the new state. menu_id is the menu holding the item.
  virtual void menu_changed(int /*menu_id*/, int /*item_id*/, MenuChange) {}
  virtual void popup_menu(int menu_id, int window, int x, int y) = 0;  // the choice arrives via user::menu

  // Dialogs and fields: the model (kit::model::find_dialog / find_field) holds the new state.
  virtual void dialog_changed(int /*dialog*/, DialogChange) {}
  virtual void field_changed(int /*dialog*/, int /*field*/, FieldChange) {}

  // Events. wait_for_messages returns once the queue holds a message (it may throw in the headless backend);
  // process_events lets the platform deliver what is pending, once, without blocking.
  virtual void wait_for_messages() = 0;
  virtual void process_events() {}
  // A message is being returned to the program (headless records it).
  virtual void delivered(const Message&) {}
  // Busy wait (the model's main window says whether one is on): on / off, and a tick that lets windows
  // repaint while every user input is thrown away.
  virtual void busy_changed() {}
  virtual void busy_tick() {}

  // Modal windows. The core normalises the answer (absolute path, extension of the selected filter on a save
  // name typed without one, the change of current folder for open choosers with make_current).
  virtual int message_box(const BoxRequest&) = 0;                        // 1 OK/Yes, 2 No
  virtual std::optional<std::string> choose(const ChooserRequest&) = 0;  // nullopt: cancelled

  // Graphics targets (sizes, rendering, repaint of 2D pictures and 3D frames) are not hooks of this struct:
  // a backend installs kit::TargetHooks (kit/target_backend.hpp) at start.
};

// Installed by start_qt / start_headless; stop() removes it.
void install_backend(std::unique_ptr<Backend>);
Backend* current_backend();  // nullptr before start

// Backend side: the user's actions. Every function ignores unknown dialogs and controls.
namespace user {

void queue(const Message&);  // any message, with the enable flags and coalescing (mouse, keys, expose, resize,
                             // close, menu choices)
void menu(int id);

// Focus moves to `field` of `dialog` (0: no control). When the control that had the focus is dirty: an edit's
// typed value out of its range reverts to the last accepted text, then (dialog, left, entered) is queued and the
// dirty mark clears. A focus move to the same control does nothing.
void focus(int dialog, int field);
// Typing in an edit (int, spin, real, text): text set, field dirty, no message.
void type_text(int dialog, int field, std::string_view text);
// A push button: focus moves to it first (leave rule), then the button message (enabled buttons only).
void click_button(int dialog, int button);
// Check box set by the user: focus, value, dirty, inside message (id == entered).
void set_check(int dialog, int field, int on);
// Radio clicked: focus, checked, the others of its group unchecked, dirty, inside message.
void set_radio(int dialog, int button);
// Combo/list selection (1-based): focus, value, dirty, inside message.
void select(int dialog, int field, int index);
// Multilist flags: focus, flags, dirty, inside message.
void set_flags(int dialog, int field, const std::vector<int>& flags);
// Spin arrows: focus, value + delta stopped at the range, dirty, inside message (none when nothing changed).
void step_spin(int dialog, int field, int delta);
// Track bar moved: focus, position clamped to its range, dirty, inside message (coalesced).
void move_trackbar(int dialog, int field, int pos);
// Enter in the dialog: the range rule on the focused dirty edit (it stays dirty), then the focused push
// button's message when a usable one has the focus, otherwise the default button's message when it is
// enabled; no leave message.
void press_enter(int dialog);
// Escape in the dialog: the message of its cancel button (marked `cancel`, else captioned "Cancel") when it
// is enabled; nothing in a dialog without one. No leave message.
void press_escape(int dialog);
// The window manager's request to close a dialog (a close box, Alt+F4, a close from a task bar): exactly
// what Escape gives there. No dialog window hides itself, so the program always knows which are on screen.
void dialog_close_request(int dialog);
// Tab (Shift+Tab: backwards): the focus moves to the next control that takes a tab stop, round the dialog.
void tab(int dialog, bool backwards = false);
// An arrow key on a radio button (down or right: forward): the next button of its group that the user can
// press, round the group, is checked as a click would check it (focus, inside message).
void radio_arrow(int dialog, int button, bool forward);
// During a busy wait every function of this namespace does nothing: the input is discarded.
// The one exception: the cancel of a busy wait (its small window's Cancel, or Escape), which asks the
// caller to end the program it waits for. Outside a busy wait it does nothing.
void cancel_busy_wait();

}  // namespace user

}  // namespace kit
