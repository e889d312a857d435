// Kit-wide state, start and stop, and the read access of the backends and tests.
#include "core_state.hpp"

#include "kit/draw2d.hpp"
#include "kit/target_backend.hpp"
#include "kit/kit.hpp"
#include "sysio/fields.hpp"

namespace kit::core {

// A function-local static, built on first use, so every caller in the kit shares one State.
State& st() {
  static State s;
  return s;
}

Backend* be() { return st().be.get(); }

namespace {

// Copies a menu resource entry, and all its children, into a live node. A greyed entry starts
// disabled, and any kind other than item or popup becomes a separator.
MenuNode instantiate(const MenuEntryDef& e) {
  MenuNode n;
  n.kind = e.kind == MenuEntryKind::item    ? MenuNodeKind::item
           : e.kind == MenuEntryKind::popup ? MenuNodeKind::popup
                                            : MenuNodeKind::separator;
  n.id = e.id;
  n.text = e.text;
  n.enabled = !e.greyed;
  n.checked = e.checked;
  for (const auto& c : e.children) n.children.push_back(instantiate(c));
  return n;
}

}  // namespace

// Leaves the backend in place. Afterwards key, menu, button, mouse-down, expose, resize and close
// messages are enabled, and mouse-up, mouse-move, field and double-click messages are disabled.
// Any pending refusal and the typed limit are cleared.
void reset_models() {
  State& s = st();
  s.resources = ResourceSet{};
  s.dialogs.clear();
  s.menus.clear();
  s.window = MainWindowModel{};
  s.queue.clear();
  s.enabled.clear();
  for (int t : {msg_key, msg_menu, msg_button, msg_mouse_down, msg_expose, msg_resize, msg_close}) s.enabled[t] = true;
  for (int t : {msg_mouse_up, msg_mouse_move, msg_field, msg_double_click}) s.enabled[t] = false;
  s.misses.clear();
  s.current = 0;
  s.folder_changes.clear();
  s.held_menus.clear();
  s.refused_dialog = 0;
  s.refused_text.clear();
  s.refused_not_a_number = false;
  s.refused_hi.reset();
  s.typed_limit = nullptr;
}

DialogModel* dialog(int id) {
  auto& d = st().dialogs;
  auto it = d.find(id);
  return it == d.end() ? nullptr : &it->second;
}

// Unlike model::find_field, a failed lookup logs a miss under `op`. The dialog is recorded as 0
// when the dialog itself is not loaded, and as its id when only the field is missing.
FieldModel* field(int dialog_id, int id, const char* op) {
  DialogModel* d = dialog(dialog_id);
  if (d) {
    auto it = d->index.find(id);
    if (it != d->index.end()) return &d->fields[it->second];
  }
  log_miss(op, d ? dialog_id : 0, id);
  return nullptr;
}

namespace {
// Histories are for tests and diagnosis; a long run (an animation putting a value per frame) must not let
// them grow without bound, so the older half goes when one gets long.
template <class T>
void append_bounded(std::vector<T>& v, T item) {
  // Once the log holds 8192 entries, the oldest 4096 are erased before appending. The length
  // therefore never exceeds 8192.
  constexpr std::size_t limit = 8192;
  if (v.size() >= limit) v.erase(v.begin(), v.begin() + limit / 2);
  v.push_back(std::move(item));
}
}  // namespace

void log_miss(std::string op, int dialog_id, int field_id) {
  append_bounded(st().misses, FieldMiss{std::move(op), dialog_id, field_id});
}

void record_put(FieldModel& f, std::string text) { append_bounded(f.puts, std::move(text)); }

std::string strip_trailing(std::string_view s) { return std::string(sysio::trim_right(s)); }

// These forwarders do nothing before start or after stop, so the core can change models without a
// backend.
void notify_field(int dialog_id, int field_id, FieldChange c) {
  if (be()) be()->field_changed(dialog_id, field_id, c);
}
void notify_dialog(int dialog_id, DialogChange c) {
  if (be()) be()->dialog_changed(dialog_id, c);
}
void notify_window(WindowChange c) {
  if (be()) be()->window_changed(c);
}
void notify_menu(int menu, int item, MenuChange c) {
  if (be()) be()->menu_changed(menu, item, c);
}

}  // namespace kit::core

namespace kit {

// Models and pictures are reset before the new backend takes over. Resources given to
// use_resources before this call are lost and must be given again.
void install_backend(std::unique_ptr<Backend> b) {
  core::reset_models();
  reset_pictures();
  core::st().be = std::move(b);
}

Backend* current_backend() { return core::be(); }

// Rebuilds every menu from the new set and forgets the held menu states. Loaded dialogs keep their
// own copy of their resource.
void use_resources(const ResourceSet& set) {
  core::State& s = core::st();
  s.resources = set;
  s.menus.clear();
  s.held_menus.clear();
  for (const auto& [id, def] : set.menus) {
    MenuModel m;
    m.id = id;
    for (const auto& e : def.entries) m.entries.push_back(core::instantiate(e));
    s.menus[id] = std::move(m);
  }
}

void stop() {
  core::st().be.reset();
  core::reset_models();
  // Hooks are cleared after the backend is released, because they belong to that backend.
  set_target_hooks(TargetHooks{});  // they belong to the backend just removed
  reset_pictures();
}

namespace model {

const ResourceSet& resources() { return core::st().resources; }
std::map<int, DialogModel>& dialogs() { return core::st().dialogs; }
DialogModel* find_dialog(int id) { return core::dialog(id); }
// Same lookup as core::field, but it logs no miss, so backends and tests can probe for a field.
FieldModel* find_field(int dialog_id, int id) {
  DialogModel* d = core::dialog(dialog_id);
  if (!d) return nullptr;
  auto it = d->index.find(id);
  return it == d->index.end() ? nullptr : &d->fields[it->second];
}
std::map<int, MenuModel>& menus() { return core::st().menus; }

namespace {
// Searches depth-first in entry order and returns the first match. Separators never match by id,
// but their children are still searched.
MenuNode* find_in(std::vector<MenuNode>& nodes, int id) {
  for (auto& n : nodes) {
    if (n.kind != MenuNodeKind::separator && n.id == id) return &n;
    if (MenuNode* m = find_in(n.children, id)) return m;
  }
  return nullptr;
}
}  // namespace

// Id 0 never matches. The main window's menu is searched first, then the other menus in ascending
// id order; *menu_id is set only on a match.
MenuNode* find_menu_node(int id, int* menu_id) {
  if (id == 0) return nullptr;
  auto& menus = core::st().menus;
  // The main window's menu first: ids are unique over all menus in a clean resource set.
  int main = core::st().window.menu_id;
  if (auto it = menus.find(main); it != menus.end()) {
    if (MenuNode* n = find_in(it->second.entries, id)) {
      if (menu_id) *menu_id = main;
      return n;
    }
  }
  for (auto& [mid, m] : menus) {
    if (mid == main) continue;
    if (MenuNode* n = find_in(m.entries, id)) {
      if (menu_id) *menu_id = mid;
      return n;
    }
  }
  return nullptr;
}

MainWindowModel& main_window() { return core::st().window; }
std::deque<Message>& queue() { return core::st().queue; }
const std::map<int, bool>& enabled_types() { return core::st().enabled; }
std::vector<FieldMiss>& misses() { return core::st().misses; }
int current_dialog_id() { return core::st().current; }
std::vector<std::string>& folder_changes() { return core::st().folder_changes; }

// Without a backend the client size is {0, 0}. The first pane's width is rounded from the share: a
// client 800 wide at 37 percent gives (800*37+50)/100 = 296, leaving 504 for the second pane. The
// product is taken in long long to avoid overflow.
Size2 pane_size(int pane) {
  Size2 c = core::be() ? core::be()->client_size() : Size2{0, 0};
  const MainWindowModel& w = core::st().window;
  if (pane == 0) return c;
  if (!w.split) return {0, 0};
  int first = static_cast<int>((static_cast<long long>(c.w) * w.share_percent + 50) / 100);
  // The clamp keeps both widths within 0..c.w even when share_percent is outside 0..100.
  if (first < 0) first = 0;
  if (first > c.w) first = c.w;
  if (pane == w.panes[0]) return {first, c.h};
  if (pane == w.panes[1]) return {c.w - first, c.h};
  return {0, 0};
}

}  // namespace model

}  // namespace kit
