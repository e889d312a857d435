// The user's actions, reported by a backend: field-change rules, focus moves and the messages they queue.
#include <algorithm>

#include "core_state.hpp"

namespace kit::user {

namespace {

field_model* find(int dialog, int id) { return model::find_field(dialog, id); }

message field_msg(int dialog, int left, int entered) {
  message m;
  m.type = msg_field;
  m.id = left;
  m.entered = entered;
  m.dialog = dialog;
  return m;
}

bool usable(const field_model& f) { return f.state == fs_enabled; }

// A change inside a field: focus moves there first, then the change, the dirty mark and one message.
void inside(int dialog, field_model& f) {
  f.dirty = true;
  core::push(field_msg(dialog, f.id, f.id));
}

}  // namespace

void queue(const message& m) { core::push(m); }

void menu(int id) {
  message m;
  m.type = msg_menu;
  m.id = id;
  core::push(m);
}

void focus(int dialog, int field) {
  dialog_model* d = core::dialog(dialog);
  if (!d || field == d->focus) return;
  int old = d->focus;
  d->focus = field;
  field_model* f = find(dialog, old);
  if (!f || !f->dirty) return;
  if (kind_is_edit(f->kind)) {
    if (core::text_in_range(*f, f->text)) {
      f->accepted = f->text;
    } else {
      f->text = f->accepted;  // out of range: not accepted, the last accepted text comes back
      core::notify_field(dialog, old, field_change::value);
    }
  }
  f->dirty = false;
  core::push(field_msg(dialog, old, field));
}

void type_text(int dialog, int field, std::string_view text) {
  field_model* f = find(dialog, field);
  if (!f || !kind_is_edit(f->kind) || !usable(*f)) return;
  focus(dialog, field);
  f->text = std::string(text);
  f->blank = false;
  f->dirty = true;
}

void click_button(int dialog, int button) {
  field_model* f = find(dialog, button);
  if (!f || f->kind != control_kind::button || !usable(*f)) return;
  focus(dialog, button);
  message m;
  m.type = msg_button;
  m.id = button;
  m.dialog = dialog;
  core::push(m);
}

void set_check(int dialog, int field, int on) {
  field_model* f = find(dialog, field);
  if (!f || f->kind != control_kind::check || !usable(*f)) return;
  focus(dialog, field);
  f->value = on ? 1 : 0;
  inside(dialog, *f);
}

void set_radio(int dialog, int button) {
  field_model* f = find(dialog, button);
  if (!f || f->kind != control_kind::radio || !usable(*f)) return;
  focus(dialog, button);
  core::check_radio(*core::dialog(dialog), *f, dialog);
  inside(dialog, *f);
}

void select(int dialog, int field, int index) {
  field_model* f = find(dialog, field);
  if (!f || (f->kind != control_kind::combo && f->kind != control_kind::list) || !usable(*f)) return;
  if (index < 0 || index > static_cast<int>(f->items.size())) return;
  focus(dialog, field);
  f->value = index;
  inside(dialog, *f);
}

void set_flags(int dialog, int field, const std::vector<int>& flags) {
  field_model* f = find(dialog, field);
  if (!f || f->kind != control_kind::multilist || !usable(*f)) return;
  focus(dialog, field);
  f->flags.assign(f->items.size(), 0);
  for (std::size_t i = 0; i < f->flags.size() && i < flags.size(); ++i) f->flags[i] = flags[i] ? 1 : 0;
  inside(dialog, *f);
}

void step_spin(int dialog, int field, int delta) {
  field_model* f = find(dialog, field);
  if (!f || f->kind != control_kind::spin || !usable(*f)) return;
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
  core::notify_field(dialog, field, field_change::value);
  inside(dialog, *f);
}

void move_trackbar(int dialog, int field, int pos) {
  field_model* f = find(dialog, field);
  if (!f || f->kind != control_kind::trackbar || !usable(*f)) return;
  focus(dialog, field);
  int v = std::clamp(pos, static_cast<int>(f->lo.value_or(0)), static_cast<int>(f->hi.value_or(100)));
  if (v == f->value) return;
  f->value = v;
  inside(dialog, *f);
}

void press_enter(int dialog) {
  dialog_model* d = core::dialog(dialog);
  if (!d) return;
  for (const auto& f : d->fields) {
    if (f.kind == control_kind::button && f.is_default) {
      if (f.state != fs_enabled) return;
      message m;
      m.type = msg_button;
      m.id = f.id;
      m.dialog = dialog;
      core::push(m);
      return;
    }
  }
}

}  // namespace kit::user
