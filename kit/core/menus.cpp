// Menus by id: states, texts, check marks, inserted and deleted items, floating menus.
#include <algorithm>

#include "core_state.hpp"
#include "kit/menu.hpp"

namespace kit {

namespace {

// Where an entry sits: the vector that holds it, its index there, and the id of the menu whose
// tree contains it.
struct Place {
  std::vector<MenuNode>* list = nullptr;
  std::size_t index = 0;
  int menu = 0;
};

// Searches depth-first, skipping separators. out.menu is left for the caller to set.
bool locate_in(std::vector<MenuNode>& nodes, int id, Place& out) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != MenuNodeKind::separator && nodes[i].id == id) {
      out.list = &nodes;
      out.index = i;
      return true;
    }
    if (locate_in(nodes[i].children, id, out)) return true;
  }
  return false;
}

bool locate(int id, Place& out) {
  if (id == 0) return false;
  int menu = 0;
  // Id 0 never matches. find_menu_node chooses the menu, and the depth-first search then runs only
  // in that menu's tree.
  if (!model::find_menu_node(id, &menu)) return false;  // the same search order as every other call
  out.menu = menu;
  return locate_in(core::st().menus[menu].entries, id, out);
}

// Changes the entry `id` (an unknown id changes nothing) and tells the backend what changed.
template <class Change>
void change_menu_node(int id, MenuChange what, Change change) {
  int menu = 0;
  MenuNode* n = model::find_menu_node(id, &menu);
  if (!n) return;
  change(*n);
  core::notify_menu(menu, id, what);
}

}  // namespace

void set_menu_enabled(int id, bool on) {
  auto& held = core::st().held_menus;
  // While an entry is held, the new state is only stored and shows when the hold ends.
  if (auto it = held.find(id); it != held.end()) {
    it->second = on;  // shown when the hold ends
    return;
  }
  change_menu_node(id, MenuChange::enabled, [&](MenuNode& n) { n.enabled = on; });
}

void set_menu_held(int id, bool hold) {
  MenuNode* n = model::find_menu_node(id);
  if (!n) return;
  auto& held = core::st().held_menus;
  const auto it = held.find(id);
  // Holding an entry that is already held, or releasing one that is not held, does nothing.
  if (hold == (it != held.end())) return;
  if (hold) {
    // The current state is saved before greying, so releasing restores it, including any
    // set_menu_enabled calls made during the hold.
    held[id] = n->enabled;
    change_menu_node(id, MenuChange::enabled, [](MenuNode& m) { m.enabled = false; });
  } else {
    const bool on = it->second;
    held.erase(it);
    change_menu_node(id, MenuChange::enabled, [&](MenuNode& m) { m.enabled = on; });
  }
}

namespace {

// Whether `id` lies in `nodes` under a held popup (or is held itself); `found` tells whether it lies there.
bool held_in(const std::vector<MenuNode>& nodes, int id, bool above, bool& found) {
  const auto& held = core::st().held_menus;
  for (const MenuNode& n : nodes) {
    if (n.kind == MenuNodeKind::separator) continue;
    // here is true when this node or any ancestor of it is held.
    const bool here = above || held.count(n.id) != 0;
    if (n.id == id) {
      found = true;
      return here;
    }
    const bool in_children = held_in(n.children, id, here, found);
    // Once the id is found, the answer passes straight up without searching further siblings.
    if (found) return in_children;
  }
  return false;
}

}  // namespace

bool menu_held(int id) {
  if (id == 0) return false;
  // Menus are searched in key order, and the first that contains the id gives the answer. An id
  // found nowhere counts as not held.
  for (const auto& [mid, m] : core::st().menus) {
    bool found = false;
    const bool held = held_in(m.entries, id, false, found);
    if (found) return held;
  }
  return false;
}

bool menu_enabled(int id) {
  const MenuNode* n = model::find_menu_node(id);
  return n && n->enabled;
}

void set_menu_checked(int id, bool on) {
  change_menu_node(id, MenuChange::checked, [&](MenuNode& n) { n.checked = on; });
}

void set_menu_text(int id, std::string_view text) {
  change_menu_node(id, MenuChange::text, [&](MenuNode& n) { n.text = core::strip_trailing(text); });
}

void insert_menu_item(int anchor, MenuPlace where, int id, std::string_view text) {
  if (id == 0 || model::find_menu_node(id)) return;  // ids stay unique: a present id is not inserted twice
  MenuNode n;
  n.kind = MenuNodeKind::item;
  n.id = id;
  n.text = core::strip_trailing(text);
  int menu = 0;
  // end_of_popup appends to the anchor popup's children. Any other place inserts directly after
  // the anchor in the anchor's own list.
  if (where == MenuPlace::end_of_popup) {
    MenuNode* popup = model::find_menu_node(anchor, &menu);
    if (!popup || popup->kind != MenuNodeKind::popup) return;
    popup->children.push_back(std::move(n));
  } else {
    Place p;
    if (!locate(anchor, p)) return;
    menu = p.menu;
    p.list->insert(p.list->begin() + static_cast<std::ptrdiff_t>(p.index) + 1, std::move(n));
  }
  core::notify_menu(menu, id, MenuChange::inserted);
}

void delete_menu_item(int id) {
  Place p;
  if (!locate(id, p)) return;
  p.list->erase(p.list->begin() + static_cast<std::ptrdiff_t>(p.index));
  // Dropping the hold record keeps a later item that reuses this id from starting out held.
  core::st().held_menus.erase(id);
  core::notify_menu(p.menu, id, MenuChange::deleted);
}

bool menu_has_item(int id) { return model::find_menu_node(id) != nullptr; }

void popup_menu(int menu_id, int window, int x, int y) {
  // Nothing is shown for an unknown menu id or when there is no backend.
  if (!core::st().menus.count(menu_id)) return;
  if (core::be()) core::be()->popup_menu(menu_id, window, x, y);
}

}  // namespace kit
