// The message queue: enable flags, coalescing, blocking and polling pulls.
#include "core_state.hpp"

namespace kit::core {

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

Message pop() {
  State& s = st();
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
  return core::pop();
}

Message poll_message() {
  core::State& s = core::st();
  if (core::be()) core::be()->process_events();
  if (s.queue.empty()) return Message{};
  return core::pop();
}

void enable_messages(int type, bool on) { core::st().enabled[type] = on; }

bool messages_enabled(int type) {
  auto& e = core::st().enabled;
  auto it = e.find(type);
  return it != e.end() && it->second;
}

}  // namespace kit
