// The user's actions, reported by a backend: field-change rules, focus moves and the messages they queue.
#include <algorithm>
#include <string>
#include <string_view>

#include "core_state.hpp"

namespace kit {

bool takes_tab_stop(const DialogModel& d, const FieldModel& f) {
  if (!kind_takes_focus(f.kind) || f.state != fs_enabled || f.offscreen) return false;
  return !beyond_visible_width(d, f);
}

}  // namespace kit

namespace kit::user {

namespace {

FieldModel* find(int dialog, int id) { return model::find_field(dialog, id); }

Message field_msg(int dialog, int left, int entered) {
  Message m;
  m.type = msg_field;
  m.id = left;
  m.entered = entered;
  m.dialog = dialog;
  return m;
}

bool usable(const FieldModel& f) { return f.state == fs_enabled; }

// Input made during a busy wait changes nothing.
bool discarding() { return core::st().window.busy; }

Message button_msg(int dialog, int button) {
  Message m;
  m.type = msg_button;
  m.id = button;
  m.dialog = dialog;
  return m;
}

bool pressable(const DialogModel& d, const FieldModel& f) {
  return f.kind == ControlKind::button && f.state == fs_enabled && !beyond_visible_width(d, f);
}

std::string_view caption_without_mnemonic(std::string_view c, std::string& buf) {
  buf.clear();
  for (char ch : c)
    if (ch != '&') buf += ch;
  return buf;
}

// The text typed into an edit is a number within its range: taken, or refused (the last accepted text
// comes back and the program is told once, naming the field).
bool accept_typed(int dialog, FieldModel& f) {
  const std::optional<double> limit = core::typed_limit(dialog, f);
  const core::Typed t = core::check_typed(f, f.text, limit);
  if (t == core::Typed::taken) {
    f.accepted = f.text;
    return true;
  }
  const std::string typed = std::move(f.text);
  f.text = f.accepted;
  f.typed = false;
  core::notify_field(dialog, f.id, FieldChange::value);
  core::refuse_typed_value(dialog, f.id, t, typed, limit);
  return false;
}

// A change inside a field: focus moves there first, then the change, the dirty mark and one message.
void inside(int dialog, FieldModel& f) {
  f.dirty = true;
  f.typed = false;
  core::push(field_msg(dialog, f.id, f.id));
}

}  // namespace

void queue(const Message& m) { core::push(m); }

void cancel_busy_wait() {
  if (core::st().window.busy) core::st().window.busy_cancel = true;
}

void menu(int id) {
  Message m;
  m.type = msg_menu;
  m.id = id;
  core::push(m);
}

void focus(int dialog, int field) {
  if (discarding()) return;
  DialogModel* d = core::dialog(dialog);
  if (!d || field == d->focus) return;
  int old = d->focus;
  d->focus = field;
  FieldModel* f = find(dialog, old);
  if (!f || !f->dirty) return;
  f->dirty = false;
  if (kind_is_edit(f->kind) && !accept_typed(dialog, *f)) return;  // refused: nothing acts on the old value
  Message m = field_msg(dialog, old, field);
  m.typed = f->typed;
  f->typed = false;
  core::push(m);
}

void type_text(int dialog, int field, std::string_view text) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || !kind_is_edit(f->kind) || !usable(*f)) return;
  focus(dialog, field);
  f->text = std::string(text);
  f->blank = false;
  f->dirty = true;
  f->typed = true;
}

void click_button(int dialog, int button) {
  if (discarding()) return;
  FieldModel* f = find(dialog, button);
  if (!f || f->kind != ControlKind::button || !usable(*f)) return;
  focus(dialog, button);
  Message m;
  m.type = msg_button;
  m.id = button;
  m.dialog = dialog;
  core::push(m);
}

void set_check(int dialog, int field, int on) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || f->kind != ControlKind::check || !usable(*f)) return;
  focus(dialog, field);
  f->value = on ? 1 : 0;
  inside(dialog, *f);
}

void set_radio(int dialog, int button) {
  if (discarding()) return;
  FieldModel* f = find(dialog, button);
  if (!f || f->kind != ControlKind::radio || !usable(*f)) return;
  focus(dialog, button);
  core::check_radio(*core::dialog(dialog), *f, dialog);
  inside(dialog, *f);
}

void select(int dialog, int field, int index) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || (f->kind != ControlKind::combo && f->kind != ControlKind::list) || !usable(*f)) return;
  if (index < 0 || index > static_cast<int>(f->items.size())) return;
  focus(dialog, field);
  f->value = index;
  inside(dialog, *f);
}

void set_flags(int dialog, int field, const std::vector<int>& flags) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || f->kind != ControlKind::multilist || !usable(*f)) return;
  focus(dialog, field);
  f->flags.assign(f->items.size(), 0);
  for (std::size_t i = 0; i < f->flags.size() && i < flags.size(); ++i) f->flags[i] = flags[i] ? 1 : 0;
  inside(dialog, *f);
}

void step_spin(int dialog, int field, int delta) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || f->kind != ControlKind::spin || !usable(*f)) return;
  focus(dialog, field);
  bool had_number = false;
  long long before = 0;
  if (!f->blank) {
    if (auto n = parse_fortran_integer(f->text)) {
      had_number = true;
      before = *n;
    }
  }
  long long v = before + delta;
  if (f->lo) v = std::max(v, static_cast<long long>(*f->lo));
  if (f->hi) v = std::min(v, static_cast<long long>(*f->hi));
  v = std::clamp(v, -2147483648LL, 2147483647LL);
  if (had_number && v == before) return;  // stopped at a limit: nothing changes
  core::set_edit_text(*f, std::to_string(v));
  core::notify_field(dialog, field, FieldChange::value);
  inside(dialog, *f);
}

void move_trackbar(int dialog, int field, int pos) {
  if (discarding()) return;
  FieldModel* f = find(dialog, field);
  if (!f || f->kind != ControlKind::trackbar || !usable(*f)) return;
  focus(dialog, field);
  int v = std::clamp(pos, static_cast<int>(f->lo.value_or(0)), static_cast<int>(f->hi.value_or(100)));
  if (v == f->value) return;
  f->value = v;
  inside(dialog, *f);
}

void press_enter(int dialog) {
  if (discarding()) return;
  DialogModel* d = core::dialog(dialog);
  if (!d) return;
  // The value being typed meets its range before any button acts on it: out of range, the last accepted
  // text comes back and nothing is pressed. A value taken keeps the field dirty, so the next focus move
  // still reports it.
  FieldModel* typing = find(dialog, d->focus);
  if (typing && !(typing->dirty && kind_is_edit(typing->kind))) typing = nullptr;
  if (typing && !accept_typed(dialog, *typing)) {
    typing->dirty = false;
    return;  // refused: no button acts on the old value
  }
  // A push button with the focus is the one the user means; otherwise the dialog's default button.
  int button = 0;
  if (const FieldModel* f = find(dialog, d->focus); f && !f->offscreen && pressable(*d, *f)) button = f->id;
  for (const auto& f : d->fields) {
    if (button != 0) break;
    if (f.kind == ControlKind::button && f.is_default) {
      if (f.state != fs_enabled) return;
      button = f.id;
    }
  }
  if (button == 0) return;
  // A number typed into a spin chooses what the dialog shows: it is reported first, as a click on the
  // button would report it, so that the button acts on what the dialog then shows.
  if (typing && typing->kind == ControlKind::spin && typing->typed) {
    typing->dirty = typing->typed = false;
    Message m = field_msg(dialog, typing->id, button);
    m.typed = true;
    core::push(m);
  }
  core::push(button_msg(dialog, button));
}

void press_escape(int dialog) {
  if (discarding()) return;
  DialogModel* d = core::dialog(dialog);
  if (!d) return;
  const FieldModel* cancel = nullptr;
  for (const auto& f : d->fields)
    if (f.kind == ControlKind::button && f.is_cancel) cancel = &f;
  std::string buf;
  for (const auto& f : d->fields) {
    if (cancel) break;
    if (f.kind == ControlKind::button && caption_without_mnemonic(f.caption, buf) == "Cancel") cancel = &f;
  }
  // Escape never stands for a button the user could not press (greyed, hidden, clipped away).
  if (cancel && !cancel->offscreen && pressable(*d, *cancel)) core::push(button_msg(dialog, cancel->id));
}

void dialog_close_request(int dialog) { press_escape(dialog); }

void radio_arrow(int dialog, int button, bool forward) {
  if (discarding()) return;
  DialogModel* d = core::dialog(dialog);
  const FieldModel* from = find(dialog, button);
  if (!d || !from || from->kind != ControlKind::radio) return;
  std::vector<const FieldModel*> group;
  int at = -1;
  for (const auto& f : d->fields) {
    if (f.kind != ControlKind::radio || f.group_first != from->group_first) continue;
    if (f.id == button) at = static_cast<int>(group.size());
    group.push_back(&f);
  }
  const int n = static_cast<int>(group.size());
  for (int step = 1; step < n; ++step) {
    const FieldModel* next = group[static_cast<std::size_t>(((at + (forward ? step : -step)) % n + n) % n)];
    if (takes_tab_stop(*d, *next)) {
      set_radio(dialog, next->id);
      return;
    }
  }
}

void tab(int dialog, bool backwards) {
  if (discarding()) return;
  DialogModel* d = core::dialog(dialog);
  if (!d || d->fields.empty()) return;
  const int n = static_cast<int>(d->fields.size());
  int at = -1;
  if (auto it = d->index.find(d->focus); it != d->index.end()) at = static_cast<int>(it->second);
  for (int step = 1; step <= n; ++step) {
    int i = at < 0 ? (backwards ? n - step : step - 1) : ((at + (backwards ? -step : step)) % n + n) % n;
    const FieldModel& f = d->fields[static_cast<std::size_t>(i)];
    if (takes_tab_stop(*d, f)) {
      focus(dialog, f.id);
      return;
    }
  }
}

}  // namespace kit::user
