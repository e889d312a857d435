// The message queue: enable flags, coalescing, blocking and polling pulls.
#include <cmath>
#include <cstdio>

#include "core_state.hpp"
#include "kit/box.hpp"

namespace kit::core {

namespace {

// A message of the kit's own: a refused value, shown as a box when the program pulls it.
constexpr int msg_refusal = -100;

// A limit as the user would type it; spin limits at the ends of the int range are no limits.
std::string limit_text(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.10g", v);
  return buf;
}

bool is_limit(const std::optional<double>& v) { return v && std::fabs(*v) < 2147483647.0; }

}  // namespace

std::string refusal_text(const FieldModel& field, std::optional<double> limit) {
  const FieldModel f = held_to(field, limit);
  const bool lo = is_limit(f.lo), hi = is_limit(f.hi);
  if (!lo && !hi) return {};
  const std::string name = field_name(f);
  std::string text = "The value typed";
  if (!name.empty()) text += " for \"" + name + "\"";
  text += " is out of range: ";
  if (lo && hi)
    text += "enter a number from " + limit_text(*f.lo) + " to " + limit_text(*f.hi) + ".";
  else if (lo)
    text += "enter a number of at least " + limit_text(*f.lo) + ".";
  else
    text += "enter a number of at most " + limit_text(*f.hi) + ".";
  return text + "\nThe field keeps its previous value.";
}

std::string not_a_number_text(const FieldModel& field, std::string_view typed, std::optional<double> limit) {
  const FieldModel f = held_to(field, limit);
  const bool whole = f.kind == ControlKind::int_edit || f.kind == ControlKind::spin;
  const std::string name = field_name(f);
  const std::string_view what = whole ? "a whole number" : "a number";
  std::string shown = strip_trailing(typed);
  while (!shown.empty() && (shown.front() == ' ' || shown.front() == '\t')) shown.erase(0, 1);
  if (shown.size() > 40) {  // a long text is cut, never inside a UTF-8 character
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  std::string text;
  if (shown.empty())
    text = "The field" + (name.empty() ? std::string() : " \"" + name + "\"") + " was left empty";
  else
    text = "The text \"" + shown + "\" typed" + (name.empty() ? std::string() : " for \"" + name + "\"") +
           " is not " + std::string(what);
  text += ": enter " + std::string(what);
  const bool lo = is_limit(f.lo), hi = is_limit(f.hi);
  if (lo && hi)
    text += " from " + limit_text(*f.lo) + " to " + limit_text(*f.hi);
  else if (lo)
    text += " of at least " + limit_text(*f.lo);
  else if (hi)
    text += " of at most " + limit_text(*f.hi);
  return text + ".\nThe field keeps its previous value.";
}

void refuse_typed_value(int dialog, int field, Typed why, std::string_view typed, std::optional<double> limit) {
  State& s = st();
  if (s.refused_dialog != 0) return;  // one message per leave
  s.refused_dialog = dialog;
  s.refused_not_a_number = why == Typed::not_a_number;
  s.refused_hi = limit;
  s.refused_text = s.refused_not_a_number ? std::string(typed) : std::string();
  Message m;
  m.type = msg_refusal;
  m.dialog = dialog;
  m.id = field;
  s.queue.push_back(m);
}

bool is_user_input(int type) {
  switch (type) {
    case msg_key:
    case msg_menu:
    case msg_button:
    case msg_mouse_down:
    case msg_mouse_up:
    case msg_mouse_move:
    case msg_close:
    case msg_field:
    case msg_double_click:
      return true;
    default:
      return false;
  }
}

void push(Message m) {
  State& s = st();
  auto en = s.enabled.find(m.type);
  if (en == s.enabled.end() || !en->second) return;  // dropped where it arises
  // Input made while the program waits for an outside program is thrown away, never replayed later.
  if (s.window.busy && is_user_input(m.type)) return;
  // The click (or Enter) of the gesture that left a refused value does not act on the old value.
  if (s.refused_dialog != 0 && m.dialog == s.refused_dialog && m.type == msg_button) return;
  auto& q = s.queue;
  if (m.type == msg_mouse_move && !q.empty() && q.back().type == msg_mouse_move) {
    q.back() = m;
    return;
  }
  if (m.type == msg_resize) {
    for (auto& queued : q) {
      if (queued.type == msg_resize) {
        queued = m;
        return;
      }
    }
  }
  if (m.type == msg_field && m.id == m.entered && !q.empty()) {
    const Message& t = q.back();
    FieldModel* f = model::find_field(m.dialog, m.id);
    if (f && f->kind == ControlKind::trackbar && t.type == msg_field && t.dialog == m.dialog && t.id == m.id &&
        t.entered == m.entered) {
      q.back() = m;
      return;
    }
  }
  q.push_back(m);
}

namespace {

// Shows the message of a refused value.
void show_refusal(const Message& m) {
  State& s = st();
  s.refused_dialog = 0;
  const bool not_a_number = s.refused_not_a_number;
  const std::string typed = std::move(s.refused_text);
  s.refused_text.clear();
  s.refused_not_a_number = false;
  const std::optional<double> limit = s.refused_hi;
  s.refused_hi.reset();
  const FieldModel* f = model::find_field(m.dialog, m.id);
  if (!f) return;
  if (not_a_number) {
    message_box(bb_ok, bi_exclamation, not_a_number_text(*f, typed, limit), "Not a number");
    return;
  }
  const std::string text = refusal_text(*f, limit);
  if (text.empty()) return;
  message_box(bb_ok, bi_exclamation, text, "Value out of range");
}

// The next message for the program, or msg_none when the queue is empty; refusals are shown on the way.
Message pop() {
  State& s = st();
  while (!s.queue.empty() && s.queue.front().type == msg_refusal) {
    const Message r = s.queue.front();
    s.queue.pop_front();
    show_refusal(r);
  }
  if (s.queue.empty()) return Message{};
  Message m = s.queue.front();
  s.queue.pop_front();
  if ((m.type == msg_button || m.type == msg_field) && dialog(m.dialog)) s.current = m.dialog;
  if (be()) be()->delivered(m);
  return m;
}

}  // namespace

}  // namespace kit::core

namespace kit {

Message next_message() {
  core::State& s = core::st();
  while (s.queue.empty()) {
    if (!core::be()) return Message{};
    core::be()->wait_for_messages();
  }
  return core::pop();  // msg_none when only a refused value's message was queued
}

Message poll_message() {
  core::State& s = core::st();
  if (core::be()) core::be()->process_events();
  if (s.queue.empty()) return Message{};
  return core::pop();
}

void enable_messages(int type, bool on) { core::st().enabled[type] = on; }

void drop_gesture_clicks(int dialog) {
  std::erase_if(core::st().queue, [dialog](const Message& m) { return m.type == msg_button && m.dialog == dialog; });
}

bool messages_enabled(int type) {
  auto& e = core::st().enabled;
  auto it = e.find(type);
  return it != e.end() && it->second;
}

}  // namespace kit
