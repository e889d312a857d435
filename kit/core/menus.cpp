// Menus by id: states, texts, check marks, inserted and deleted items, floating menus.
#include <algorithm>

#include "core_state.hpp"
#include "kit/menu.hpp"

namespace kit {

namespace {

struct place {
  std::vector<menu_node>* list = nullptr;
  std::size_t index = 0;
  int menu = 0;
};

bool locate_in(std::vector<menu_node>& nodes, int id, place& out) {
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].kind != menu_node_kind::separator && nodes[i].id == id) {
      out.list = &nodes;
      out.index = i;
      return true;
    }
    if (locate_in(nodes[i].children, id, out)) return true;
  }
  return false;
}

bool locate(int id, place& out) {
  if (id == 0) return false;
  int menu = 0;
  if (!model::find_menu_node(id, &menu)) return false;  // the same search order as every other call
  out.menu = menu;
  return locate_in(core::st().menus[menu].entries, id, out);
}

// Changes the entry `id` (an unknown id changes nothing) and tells the backend what changed.
template <class Change>
void change_menu_node(int id, menu_change what, Change change) {
  int menu = 0;
  menu_node* n = model::find_menu_node(id, &menu);
  if (!n) return;
  change(*n);
  core::notify_menu(menu, id, what);
}

}  // namespace

void set_menu_enabled(int id, bool on) {
  change_menu_node(id, menu_change::enabled, [&](menu_node& n) { n.enabled = on; });
}

void set_menu_checked(int id, bool on) {
  change_menu_node(id, menu_change::checked, [&](menu_node& n) { n.checked = on; });
}

void set_menu_text(int id, std::string_view text) {
  change_menu_node(id, menu_change::text, [&](menu_node& n) { n.text = core::strip_trailing(text); });
}

void insert_menu_item(int anchor, menu_place where, int id, std::string_view text) {
  if (id == 0 || model::find_menu_node(id)) return;  // ids stay unique: a present id is not inserted twice
  menu_node n;
  n.kind = menu_node_kind::item;
  n.id = id;
  n.text = core::strip_trailing(text);
  int menu = 0;
  if (where == menu_place::end_of_popup) {
    menu_node* popup = model::find_menu_node(anchor, &menu);
    if (!popup || popup->kind != menu_node_kind::popup) return;
    popup->children.push_back(std::move(n));
  } else {
    place p;
    if (!locate(anchor, p)) return;
    menu = p.menu;
    p.list->insert(p.list->begin() + static_cast<std::ptrdiff_t>(p.index) + 1, std::move(n));
  }
  core::notify_menu(menu, id, menu_change::inserted);
}

void delete_menu_item(int id) {
  place p;
  if (!locate(id, p)) return;
  p.list->erase(p.list->begin() + static_cast<std::ptrdiff_t>(p.index));
  core::notify_menu(p.menu, id, menu_change::deleted);
}

bool menu_has_item(int id) { return model::find_menu_node(id) != nullptr; }

void popup_menu(int menu_id, int window, int x, int y) {
  if (!core::st().menus.count(menu_id)) return;
  if (core::be()) core::be()->popup_menu(menu_id, window, x, y);
}

}  // namespace kit
