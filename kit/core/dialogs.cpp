// Dialogs and their fields: instantiation from resources and the field operations of the program.
#include <algorithm>
#include <string>

#include "core_state.hpp"
#include "kit/layout.hpp"

namespace kit::core {

namespace {

// Builds d.fields and d.index from a resource body, recursing through containers. Only controls
// with a positive id not yet in the index become fields, so a repeated id keeps its first control
// and later ones are skipped. group_first and group_pos carry a radio group's first id and running
// count down through rows and grids inside it. top is true only for the dialog body, so only its
// own columns move column_x. Each field's def points at its ControlDef inside body, which must
// therefore stay in place while the fields are used.
void add_fields(DialogModel& d, const std::vector<ControlDef>& body, int group_first, int& group_pos, int column_x,
                bool top) {
  int next_column = 0;  // columns sit side by side at x = 0, W1, W1 + W2, ...
  for (const ControlDef& c : body) {
    // A radio group makes no field of its own, even with an id. Its first radio with a positive id
    // names the group, and numbering restarts at 0. With no such radio, first stays 0 and every
    // radio inside becomes a group of one.
    if (c.kind == ControlKind::radiogroup) {
      int first = 0;
      for (const ControlDef& r : c.children)
        if (r.kind == ControlKind::radio && r.id > 0) {
          first = r.id;
          break;
        }
      int pos = 0;
      add_fields(d, c.children, first, pos, column_x, false);
      continue;
    }
    // Only top-level columns advance. For widths 40 and 60, the first column's controls get
    // column_x = margin and the second's 40 + margin. Nested columns take the container case below
    // and keep the column_x they are given.
    if (c.kind == ControlKind::column && top) {
      // Its controls start inside the column's own margin: a column placed right at the visible width
      // shows that margin and nothing of its controls.
      add_fields(d, c.children, group_first, group_pos, next_column + layout_units::margin, false);
      next_column += c.width;
      continue;
    }
    // Layout containers only pass their children through, keeping the current group and column;
    // they make no field.
    if (c.kind == ControlKind::row || c.kind == ControlKind::grid || c.kind == ControlKind::column ||
        c.kind == ControlKind::empty_cell) {
      add_fields(d, c.children, group_first, group_pos, column_x, false);
      continue;
    }
    if (c.id > 0 && !d.index.count(c.id)) {
      FieldModel f;
      f.id = c.id;
      f.kind = c.kind;
      f.def = &c;
      f.caption = c.caption;
      // A control flagged in more than one way takes the first of hidden, disabled and read-only.
      f.state = c.hidden ? fs_hidden : c.disabled ? fs_disabled : c.readonly ? fs_read_only : fs_enabled;
      f.offscreen = c.offscreen;
      f.is_default = c.is_default;
      f.is_cancel = c.is_cancel;
      f.column_x = column_x;
      f.lo = c.lo;
      f.hi = c.hi;
      switch (c.kind) {
        case ControlKind::int_edit:
        case ControlKind::spin:
        case ControlKind::real_edit:
        case ControlKind::text:
          if (c.value_text) f.text = *c.value_text;
          // accepted starts as the resource text, the same as what set_edit_text leaves after a
          // program put.
          f.accepted = f.text;
          if (c.kind == ControlKind::real_edit) {
            // An empty format means "free". A format the parser rejects falls back to
            // DisplayFormat{'g', 0, 0}, so every real edit has a format.
            f.format = parse_display_format(c.fmt.empty() ? "free" : c.fmt);
            if (!f.format) f.format = DisplayFormat{'g', 0, 0};
          }
          break;
        case ControlKind::check:
          f.value = c.checked ? 1 : 0;
          break;
        case ControlKind::radio:
          // group_pos counts every radio of the group, even one with its own value. So three
          // radios without values get 1, 2 and 3, and a valued first radio still leaves the next
          // at 2. A radio outside any group is its own group with value 1.
          ++group_pos;
          f.group_first = group_first ? group_first : c.id;
          f.radio_value = c.value_number ? static_cast<int>(*c.value_number) : (group_first ? group_pos : 1);
          f.value = c.checked ? 1 : 0;
          break;
        case ControlKind::combo:
        case ControlKind::list:
          for (const auto& it : c.items) f.items.push_back(strip_trailing(it));
          // A selection outside 1..items is stored as 0, meaning no selection.
          f.value = (c.select >= 1 && c.select <= static_cast<int>(c.items.size())) ? c.select : 0;
          break;
        case ControlKind::multilist:
          for (const auto& it : c.items) f.items.push_back(strip_trailing(it));
          f.flags.assign(c.items.size(), 0);
          // The resource can preselect only one item of a multiple-selection list.
          if (c.select >= 1 && c.select <= static_cast<int>(c.items.size())) f.flags[c.select - 1] = 1;
          break;
        case ControlKind::trackbar:
          // Missing bounds become 0..100, and a missing value starts at the lower bound; the
          // resource value is not clamped here.
          if (!f.lo) f.lo = 0;
          if (!f.hi) f.hi = 100;
          f.value = c.value_number ? static_cast<int>(*c.value_number) : static_cast<int>(*f.lo);
          break;
        case ControlKind::progress:
          f.value = c.value_number ? static_cast<int>(*c.value_number) : 0;
          break;
        case ControlKind::picture:
          f.value = c.bitmap;
          break;
        default:
          break;
      }
      // Only fields already added are reset, so when two radios of a group are checked in the
      // resource, the later one in the body wins.
      if (c.kind == ControlKind::radio) {
        // A radio checked in the resource unchecks the earlier ones of its group.
        if (f.value)
          for (auto& o : d.fields)
            if (o.kind == ControlKind::radio && o.group_first == f.group_first) o.value = 0;
      }
      // The index is taken before push_back, so it is the new field's position.
      d.index[c.id] = d.fields.size();
      d.fields.push_back(std::move(f));
    }
    // A group box gets its own field above and then its children, which share its radio group and
    // column.
    if (c.kind == ControlKind::group) add_fields(d, c.children, group_first, group_pos, column_x, false);
  }
}

}  // namespace

// Makes the text both shown and accepted, and the field is no longer blank. dirty is left to the
// caller.
void set_edit_text(FieldModel& f, std::string text) {
  f.text = std::move(text);
  f.blank = false;
  f.accepted = f.text;
}

Typed check_typed(const FieldModel& f, const std::string& text, std::optional<double> limit) {
  double v = 0;
  if (f.kind == ControlKind::int_edit || f.kind == ControlKind::spin) {
    auto n = parse_fortran_integer(text);
    if (!n) return f.def && f.def->any_text ? Typed::taken : Typed::not_a_number;
    v = static_cast<double>(*n);
  } else if (f.kind == ControlKind::real_edit) {
    // The reader takes no NaN or infinity: such a text is no number, like any other word.
    auto r = parse_fortran_real(text);
    if (!r) return f.def && f.def->any_text ? Typed::taken : Typed::not_a_number;
    v = *r;
  } else {
    return Typed::taken;
  }
  if (f.lo && v < *f.lo) return Typed::out_of_range;
  if (f.hi && v > *f.hi) return Typed::out_of_range;
  if (limit && v > *limit) return Typed::out_of_range;
  return Typed::taken;
}

// Returns a copy of the field whose upper end is the tighter of hi and limit; lo is untouched.
// Example: hi 100 and limit 50 give hi 50, no hi and limit 50 also give 50, and limit 200 leaves
// hi at 100.
FieldModel held_to(const FieldModel& f, std::optional<double> limit) {
  FieldModel held = f;
  if (limit && (!held.hi || *limit < *held.hi)) held.hi = limit;
  return held;
}

// Asks the registered callback for an extra upper bound on a numeric edit. No callback, another
// kind, no answer, or an answer not below hi all give no limit. Example: lo 10, hi 100 and answer
// 5 give 10; answer 150 gives none.
std::optional<double> typed_limit(int dialog, const FieldModel& f) {
  const TypedLimit& ask = st().typed_limit;
  if (!ask || (f.kind != ControlKind::int_edit && f.kind != ControlKind::spin && f.kind != ControlKind::real_edit))
    return std::nullopt;
  const std::optional<double> limit = ask(dialog, f.id);
  if (!limit || (f.hi && *f.hi <= *limit)) return std::nullopt;
  // Never below the range's lower end: the field keeps at least one value typing can reach.
  return f.lo ? std::max(*limit, *f.lo) : *limit;
}

std::string field_name(const FieldModel& f) {
  // Trailing colons and spaces are removed after strip_trailing, so "Width: " gives "Width". A
  // caption made only of such characters falls back to the resource name.
  std::string name = strip_trailing(f.caption);
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  if (name.empty() && f.def) name = strip_trailing(f.def->name);
  return name;
}

// Checks radio and unchecks the rest of its group. Only fields whose value changes are notified,
// so checking the radio already checked sends nothing.
void check_radio(DialogModel& d, FieldModel& radio, int dialog_id) {
  for (auto& f : d.fields) {
    if (f.kind != ControlKind::radio || f.group_first != radio.group_first) continue;
    int v = f.id == radio.id ? 1 : 0;
    if (f.value != v) {
      f.value = v;
      notify_field(dialog_id, f.id, FieldChange::value);
    }
  }
}

}  // namespace kit::core

namespace kit {

using core::notify_field;

// Instantiates dialog id from the resources. Later calls return at once, so values, focus and
// title set by the program survive. An unknown id is logged and creates nothing. add_fields runs
// on d.def.body only after d.def is set, and the loaded notice follows the fields.
void load_dialog(int id) {
  core::State& s = core::st();
  if (s.dialogs.count(id)) return;  // loaded once; values persist for the run
  auto it = s.resources.dialogs.find(id);
  if (it == s.resources.dialogs.end()) {
    core::log_miss("load_dialog", id, 0);
    return;
  }
  DialogModel& d = s.dialogs[id];
  d.id = id;
  d.def = it->second;
  d.title = d.def.title;
  d.width = d.def.width;
  int pos = 0;
  core::add_fields(d, d.def.body, 0, pos, 0, true);
  core::notify_dialog(id, DialogChange::loaded);
}

// An id with no loaded dialog selects 0, and the current-dialog calls below then act on dialog 0.
void select_dialog(int id) { core::st().current = core::dialog(id) ? id : 0; }
int current_dialog() { return core::st().current; }

namespace {

bool is_edit(const FieldModel& f) { return kind_is_edit(f.kind); }
bool is_list(const FieldModel& f) {
  return f.kind == ControlKind::combo || f.kind == ControlKind::list || f.kind == ControlKind::multilist;
}

// The field for an operation that only applies to some kinds; a wrong kind is logged like a missing field.
template <class Pred>
FieldModel* field_of(int dialog, int id, const char* op, Pred ok) {
  // core::field already reports a missing field under op; this adds the wrong-kind case.
  FieldModel* f = core::field(dialog, id, op);
  if (f && !ok(*f)) {
    core::log_miss(std::string(op) + " on " + kind_name(f->kind), dialog, id);
    return nullptr;
  }
  return f;
}

void record(FieldModel& f, std::string text) { core::record_put(f, std::move(text)); }

// The program's own text in an edit field: recorded, shown, not an edit of the user, reported.
void put_edit_text(int dialog, int id, FieldModel& f, std::string text) {
  // Recorded before set_edit_text moves the text away.
  record(f, text);
  core::set_edit_text(f, std::move(text));
  // Not the user's typing: with dirty cleared, show no longer keeps the focus on this field for an
  // unchecked value.
  f.dirty = false;
  notify_field(dialog, id, FieldChange::value);
}

}  // namespace

bool DialogRef::exists() const { return core::dialog(id) != nullptr; }

void DialogRef::show(int x, int y, ShowMode mode) const {
  DialogModel* d = core::dialog(id);
  if (!d) {
    core::log_miss("show_dialog", id, 0);
    return;
  }
  // A dialog that opens starts on its first control that takes the focus, not where it was left. Only
  // an edit left dirty keeps it: its typed value has not been checked or reported yet, and will be when
  // the focus leaves it. Any other control reported its change when it was made; it stays dirty, so a
  // later leave still reports it.
  const FieldModel* held = nullptr;
  for (const auto& f : d->fields)
    if (f.id == d->focus) held = &f;
  // Re-showing a dialog that is already shown keeps its focus. When no control takes a tab stop,
  // the old focus stays.
  if (!d->shown && !(held && held->dirty && kind_is_edit(held->kind)))
    for (const auto& f : d->fields)
      if (takes_tab_stop(*d, f)) {
        d->focus = f.id;
        break;
      }
  // Position and mode are replaced on every show, and show_count counts each call, whether or not
  // the dialog was already shown.
  d->shown = true;
  d->x = x;
  d->y = y;
  d->mode = mode;
  ++d->show_count;
  core::notify_dialog(id, DialogChange::shown);
}

void DialogRef::hide() const {
  DialogModel* d = core::dialog(id);
  if (!d) {
    core::log_miss("hide_dialog", id, 0);
    return;
  }
  // Only the shown flag changes; values and focus persist for the next show.
  d->shown = false;
  core::notify_dialog(id, DialogChange::hidden);
}

bool DialogRef::shown() const {
  DialogModel* d = core::dialog(id);
  return d && d->shown;
}

void DialogRef::set_width(int dlu) const {
  DialogModel* d = core::dialog(id);
  if (!d) return;
  d->width = dlu;
  // width_set marks that the program, not the resource, chose the width.
  d->width_set = true;
  core::notify_dialog(id, DialogChange::width);
}

void DialogRef::set_title(std::string_view t) const {
  DialogModel* d = core::dialog(id);
  if (!d) return;
  d->title = core::strip_trailing(t);
  core::notify_dialog(id, DialogChange::title);
}

bool DialogRef::has_field(int field) const { return model::find_field(id, field) != nullptr; }

void set_typed_limit(TypedLimit limit) { core::st().typed_limit = std::move(limit); }

void DialogRef::set_field_state(int field, int state) const {
  FieldModel* f = core::field(id, field, "set_field_state");
  // A state outside fs_disabled..fs_hidden is dropped without a log or notice.
  if (!f || state < fs_disabled || state > fs_hidden) return;
  f->state = state;
  notify_field(id, field, FieldChange::state);
}

std::optional<int> DialogRef::field_state(int field) const {
  FieldModel* f = model::find_field(id, field);
  if (!f) return std::nullopt;
  return f->state;
}

// Resets a field by kind. An edit becomes blank, so numeric reads give nothing rather than a parse
// of empty text. A list loses its items and selection, and a label or group box loses its caption.
// Lists are notified as a change of items, every other kind as a change of value.
void DialogRef::clear_field(int field) const {
  FieldModel* f = core::field(id, field, "clear_field");
  if (!f) return;
  if (is_edit(*f)) {
    f->text.clear();
    f->blank = true;
    f->accepted.clear();
    f->dirty = false;
  } else if (is_list(*f)) {
    f->items.clear();
    f->flags.clear();
    f->value = 0;
  } else if (f->kind == ControlKind::check || f->kind == ControlKind::radio) {
    f->value = 0;
  } else if (f->kind == ControlKind::label || f->kind == ControlKind::group) {
    f->caption.clear();
  } else {
    f->value = 0;
  }
  record(*f, "<clear>");
  notify_field(id, field, is_list(*f) ? FieldChange::items : FieldChange::value);
}

void DialogRef::put_string(int field, std::string_view s) const {
  FieldModel* f = core::field(id, field, "put_string");
  if (!f) return;
  std::string t = core::strip_trailing(s);
  // Edits take the text as their value; every other kind, lists included, takes it as its caption.
  if (is_edit(*f)) {
    put_edit_text(id, field, *f, std::move(t));
  } else {
    record(*f, t);
    f->caption = std::move(t);
    notify_field(id, field, FieldChange::caption);
  }
}

std::optional<std::string> DialogRef::get_string(int field) const {
  FieldModel* f = core::field(id, field, "get_string");
  if (!f) return std::nullopt;
  // A blank edit reads as empty text. A combo or list gives its selected item, or empty text when
  // none is selected. Any other kind, a multiple-selection list included, gives its caption.
  if (is_edit(*f)) return f->blank ? std::string() : f->text;
  if (f->kind == ControlKind::combo || f->kind == ControlKind::list) {
    if (f->value >= 1 && f->value <= static_cast<int>(f->items.size())) return f->items[f->value - 1];
    return std::string();
  }
  return f->caption;
}

void DialogRef::put_integer(int field, int v) const {
  FieldModel* f = field_of(id, field, "put_integer", is_edit);
  if (!f) return;
  put_edit_text(id, field, *f, std::to_string(v));
}

// Gives no value for a blank field or for text that does not parse.
std::optional<int> DialogRef::get_integer(int field) const {
  FieldModel* f = field_of(id, field, "get_integer", is_edit);
  if (!f || f->blank) return std::nullopt;
  auto v = parse_fortran_integer(f->text);
  if (!v) return std::nullopt;
  return static_cast<int>(*v);
}

void DialogRef::put_real(int field, double v) const {
  FieldModel* f = field_of(id, field, "put_real", is_edit);
  if (!f) return;
  // Formatted with the field's display format, as set up for a real edit at load.
  put_edit_text(id, field, *f, format_real_for_display(v, f->format));
}

std::optional<double> DialogRef::get_real(int field) const {
  FieldModel* f = field_of(id, field, "get_real", is_edit);
  if (!f || f->blank) return std::nullopt;
  return parse_fortran_real(f->text);
}

void DialogRef::put_check(int field, int on) const {
  FieldModel* f = field_of(id, field, "put_check", [](const FieldModel& m) { return m.kind == ControlKind::check; });
  if (!f) return;
  // Any nonzero on is stored as 1.
  f->value = on ? 1 : 0;
  record(*f, std::to_string(f->value));
  notify_field(id, field, FieldChange::value);
}

std::optional<int> DialogRef::get_check(int field) const {
  FieldModel* f = field_of(id, field, "get_check", [](const FieldModel& m) { return m.kind == ControlKind::check; });
  if (!f) return std::nullopt;
  return f->value;
}

void DialogRef::put_radio(int button) const {
  FieldModel* f = field_of(id, button, "put_radio", [](const FieldModel& m) { return m.kind == ControlKind::radio; });
  if (!f) return;
  record(*f, "1");
  // The dialog exists here, since the field was found in it.
  core::check_radio(*core::dialog(id), *f, id);
}

// Checks each radio of first's group whose radio_value equals index and unchecks the rest. An
// index of 0 or below, or a value no radio has, leaves the group empty. Example: values 1, 2, 3
// with index 2 check the second radio.
void DialogRef::put_radio_index(int first, int index) const {
  FieldModel* f =
      field_of(id, first, "put_radio_index", [](const FieldModel& m) { return m.kind == ControlKind::radio; });
  if (!f) return;
  record(*f, "index " + std::to_string(index));
  int group = f->group_first;
  for (auto& o : core::dialog(id)->fields) {
    if (o.kind != ControlKind::radio || o.group_first != group) continue;
    int v = (index > 0 && o.radio_value == index) ? 1 : 0;
    if (o.value != v) {
      o.value = v;
      notify_field(id, o.id, FieldChange::value);
    }
  }
}

std::optional<int> DialogRef::get_radio(int first) const {
  FieldModel* f = field_of(id, first, "get_radio", [](const FieldModel& m) { return m.kind == ControlKind::radio; });
  if (!f) return std::nullopt;
  // The first checked radio of the group gives its value; with none checked the result is 0, not
  // nothing.
  for (const auto& o : core::dialog(id)->fields)
    if (o.kind == ControlKind::radio && o.group_first == f->group_first && o.value) return o.radio_value;
  return 0;
}

void DialogRef::put_list(int field, std::span<const std::string> items, int selected) const {
  FieldModel* f = field_of(id, field, "put_list", is_list);
  if (!f) return;
  f->items.clear();
  for (const auto& s : items) f->items.push_back(core::strip_trailing(s));
  int n = static_cast<int>(f->items.size());
  // A multiple-selection list keeps selected as one flag and value 0; a single list keeps it as
  // its value. An out-of-range selected selects nothing either way.
  if (f->kind == ControlKind::multilist) {
    f->flags.assign(f->items.size(), 0);
    if (selected >= 1 && selected <= n) f->flags[selected - 1] = 1;
    f->value = 0;
  } else {
    f->value = (selected >= 1 && selected <= n) ? selected : 0;
  }
  // The record shows the stored selection, which is 0 for a multiple-selection list.
  record(*f, "items " + std::to_string(n) + " select " + std::to_string(f->value));
  notify_field(id, field, FieldChange::items);
}

void DialogRef::put_choice(int field, int index) const {
  FieldModel* f = field_of(id, field, "put_choice", [](const FieldModel& m) {
    return m.kind == ControlKind::combo || m.kind == ControlKind::list;
  });
  if (!f) return;
  // Items are unchanged; an index outside 1..items clears the selection.
  f->value = (index >= 1 && index <= static_cast<int>(f->items.size())) ? index : 0;
  record(*f, "select " + std::to_string(f->value));
  notify_field(id, field, FieldChange::value);
}

std::optional<int> DialogRef::get_list(int field) const {
  FieldModel* f = field_of(id, field, "get_list", [](const FieldModel& m) {
    return m.kind == ControlKind::combo || m.kind == ControlKind::list;
  });
  if (!f) return std::nullopt;
  return f->value;
}

void DialogRef::put_list_flags(int field, std::span<const std::string> items, std::span<const int> flags) const {
  FieldModel* f = field_of(id, field, "put_list_flags", is_list);
  if (!f) return;
  f->items.clear();
  for (const auto& s : items) f->items.push_back(core::strip_trailing(s));
  f->flags.assign(f->items.size(), 0);
  // Missing flags count as 0, extra ones are ignored, and any nonzero flag becomes 1. The flags
  // are stored for single lists too.
  for (std::size_t i = 0; i < f->flags.size() && i < flags.size(); ++i) f->flags[i] = flags[i] ? 1 : 0;
  if (f->kind != ControlKind::multilist) {
    // A single-selection list takes the first flagged item.
    f->value = 0;
    // Example: flags 0, 1, 1 give value 2.
    for (std::size_t i = 0; i < f->flags.size(); ++i)
      if (f->flags[i]) {
        f->value = static_cast<int>(i) + 1;
        break;
      }
  }
  std::string t = "flags";
  for (int v : f->flags) t += ' ' + std::to_string(v);
  record(*f, t);
  notify_field(id, field, FieldChange::items);
}

std::optional<std::vector<int>> DialogRef::get_list_flags(int field) const {
  FieldModel* f = field_of(id, field, "get_list_flags", is_list);
  if (!f) return std::nullopt;
  // A single list gets a vector built from its value, holding at most one 1; its stored flags are
  // not read.
  if (f->kind != ControlKind::multilist) {
    std::vector<int> v(f->items.size(), 0);
    if (f->value >= 1 && f->value <= static_cast<int>(v.size())) v[f->value - 1] = 1;
    return v;
  }
  return f->flags;
}

namespace {
bool is_trackbar(const FieldModel& m) { return m.kind == ControlKind::trackbar; }
}  // namespace

void DialogRef::set_trackbar_range(int field, int lo, int hi) const {
  FieldModel* f = field_of(id, field, "set_trackbar_range", is_trackbar);
  if (!f) return;
  // Reversed bounds are swapped, and the current value is pulled inside the range: with 0..50, a
  // value of 80 becomes 50.
  if (hi < lo) std::swap(lo, hi);
  f->lo = lo;
  f->hi = hi;
  f->value = std::clamp(f->value, lo, hi);
  notify_field(id, field, FieldChange::range);
}

void DialogRef::set_edit_range(int field, std::optional<double> lo, std::optional<double> hi) const {
  FieldModel* f = field_of(id, field, "set_edit_range", [](const FieldModel& m) {
    return m.kind == ControlKind::int_edit || m.kind == ControlKind::spin || m.kind == ControlKind::real_edit;
  });
  if (!f) return;
  // An absent bound removes that end, and the bounds are swapped only when both are given. The
  // field's text is neither rechecked nor reported.
  if (lo && hi && *hi < *lo) std::swap(lo, hi);
  f->lo = lo;
  f->hi = hi;
}

void DialogRef::put_trackbar(int field, int pos) const {
  FieldModel* f = field_of(id, field, "put_trackbar", is_trackbar);
  if (!f) return;
  // Clamped into the range: with 0..100, 150 becomes 100 and -5 becomes 0.
  f->value = std::clamp(pos, static_cast<int>(*f->lo), static_cast<int>(*f->hi));
  record(*f, std::to_string(f->value));
  notify_field(id, field, FieldChange::value);
}

std::optional<int> DialogRef::get_trackbar(int field) const {
  FieldModel* f = field_of(id, field, "get_trackbar", is_trackbar);
  if (!f) return std::nullopt;
  return f->value;
}

void DialogRef::put_progress(int field, int percent) const {
  FieldModel* f =
      field_of(id, field, "put_progress", [](const FieldModel& m) { return m.kind == ControlKind::progress; });
  if (!f) return;
  f->value = std::clamp(percent, 0, 100);
  record(*f, std::to_string(f->value));
  notify_field(id, field, FieldChange::progress);
}

void DialogRef::put_picture(int field, int bitmap_id) const {
  FieldModel* f =
      field_of(id, field, "put_picture", [](const FieldModel& m) { return m.kind == ControlKind::picture; });
  if (!f) return;
  // The bitmap id is stored unchecked.
  f->value = bitmap_id;
  record(*f, "bitmap " + std::to_string(bitmap_id));
  notify_field(id, field, FieldChange::value);
}

// ---- the current dialog ----
namespace {
// Gives a reference to the current dialog. Every wrapper below forwards to it, so they act on
// whatever select_dialog last chose.
DialogRef cur() { return DialogRef{core::st().current}; }
}  // namespace

void show_dialog(int x, int y, ShowMode m) { cur().show(x, y, m); }
void hide_dialog() { cur().hide(); }
void set_dialog_width(int dlu) { cur().set_width(dlu); }
void set_dialog_title(std::string_view t) { cur().set_title(t); }
void set_field_state(int field, int state) { cur().set_field_state(field, state); }
void clear_field(int field) { cur().clear_field(field); }
void put_string(int field, std::string_view s) { cur().put_string(field, s); }
std::optional<std::string> get_string(int field) { return cur().get_string(field); }
void put_integer(int field, int v) { cur().put_integer(field, v); }
std::optional<int> get_integer(int field) { return cur().get_integer(field); }
void put_real(int field, double v) { cur().put_real(field, v); }
std::optional<double> get_real(int field) { return cur().get_real(field); }
void put_check(int field, int on) { cur().put_check(field, on); }
std::optional<int> get_check(int field) { return cur().get_check(field); }
void put_radio(int button) { cur().put_radio(button); }
void put_radio_index(int first, int index) { cur().put_radio_index(first, index); }
std::optional<int> get_radio(int first) { return cur().get_radio(first); }
void put_list(int field, std::span<const std::string> items, int selected) { cur().put_list(field, items, selected); }
void put_choice(int field, int index) { cur().put_choice(field, index); }
std::optional<int> get_list(int field) { return cur().get_list(field); }
void put_list_flags(int field, std::span<const std::string> items, std::span<const int> flags) {
  cur().put_list_flags(field, items, flags);
}
std::optional<std::vector<int>> get_list_flags(int field) { return cur().get_list_flags(field); }
void set_trackbar_range(int field, int lo, int hi) { cur().set_trackbar_range(field, lo, hi); }
void put_trackbar(int field, int pos) { cur().put_trackbar(field, pos); }
std::optional<int> get_trackbar(int field) { return cur().get_trackbar(field); }
void put_progress(int field, int percent) { cur().put_progress(field, percent); }
void put_picture(int field, int bitmap_id) { cur().put_picture(field, bitmap_id); }

}  // namespace kit
