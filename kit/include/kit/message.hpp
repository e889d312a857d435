#pragma once
// Events: one queue of messages, pulled by the program (next_message / poll_message).
//
// Rules the core enforces for every backend:
// - Enabled at start: key, menu, button, mouse down, expose, resize, close. Off at start: mouse up, mouse move,
//   field change and double click. A disabled type is dropped where it arises (never queued).
// - Coalescing: a mouse move replaces a mouse move at the tail of the queue; a resize replaces a queued resize;
//   a track-bar change replaces the same (dialog, field) change at the tail. Nothing else is merged or reordered.
// - Programmatic changes (puts, states, show/hide, menu edits) never produce messages.
// - When next_message/poll_message returns a button or field message, its dialog becomes the current dialog.
// - A value typed outside its field's range is refused: the field shows its last accepted text again, no
//   leave message is queued, and the button messages of that dialog that follow in the same gesture (the
//   click that left the field, Enter) are dropped. The next pull shows one message box naming
//   the range ("Value out of range") before it returns; it returns msg_none when nothing else is queued.
//   A text typed into a number field that is not a number (blank, NaN and infinities too) is refused the same
//   way, its box ("Not a number") naming the field; a field marked `any_text` keeps such a text for the program.
// - A value the program refuses itself, on the leave message that brought it, is refused the same way: the
//   program calls drop_gesture_clicks for that message's dialog, so that the click that left the field does
//   not act on the value the program keeps.

namespace kit {

enum MsgType : int {
  msg_none = -1,
  msg_key = 1,
  msg_menu = 2,
  msg_button = 3,
  msg_mouse_down = 4,
  msg_mouse_up = 5,
  msg_mouse_move = 6,
  msg_expose = 7,
  msg_resize = 8,
  msg_close = 9,
  msg_field = 10,
  msg_double_click = 16,
};

// Key codes reported for the main window and its panes (never for typing in dialogs); printable characters
// arrive as their ASCII code.
enum KeyCode : int {
  key_up = 258,
  key_down = 259,
  key_right = 260,
  key_left = 261,
  key_page_up = 262,
  key_page_down = 263
};

// Mouse buttons: 1 left, 2 middle, 3 right, 4 one wheel notch towards the user, 5 one notch away.
enum MouseButton : int { mb_left = 1, mb_middle = 2, mb_right = 3, mb_wheel_towards = 4, mb_wheel_away = 5 };

struct Message {
  int type = msg_none;
  int id = 0;  // key code | menu id | button id | mouse button 1..5 | changed field (the field LEFT on a focus move)
  int entered = 0;        // msg_field: field holding the focus after the event (== id for a change inside the field)
  int dialog = 0;         // msg_button, msg_field: dialog holding the control
  int window = 0;         // mouse/key/double click: 0 = main area, else pane handle
  int x = 0, y = 0;       // pointer in pixels from the top-left of that window
  double gx = 0, gy = 0;  // pointer normalised 0..1 in that window, y up, pixel centre (+0.5)
  int width = 0, height = 0;  // pixel size of that window; for expose and resize the main client area
  bool typed = false;  // msg_field on a focus move: the user typed the text of the field left since it was
                       // last reported (not an arrow step, a click or a selection)
};

Message next_message();                   // blocks until a message is queued (see the refusal rule)
Message poll_message();                   // never blocks; type msg_none when nothing is queued
void enable_messages(int type, bool on);  // disabled types are dropped where they arise
bool messages_enabled(int type);

// Removes the button messages of `dialog` that are queued: the click (or Enter) of the gesture whose leave
// message the program refuses, and any further click on that dialog not pulled yet. Other messages stay
// queued, and clicks made afterwards are queued as ever. Called after the program's refusal box has closed,
// it also catches a click that reached the queue while the box was up.
void drop_gesture_clicks(int dialog);

}  // namespace kit
