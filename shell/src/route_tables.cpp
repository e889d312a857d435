// The program's route table: the wiring files' fragments merged, and the look-ups of the route executor.
#include "shell/route_tables.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "shell/wiring.hpp"

namespace shell {

// Appends one row per listed field, each with the same inside route, leaving route and dialog
// restriction; a restriction of 0 lets find_field_route match the row in any dialog.
void field_rows(RouteTable& t, std::initializer_list<int> fields, const Route& inside, const Route& leaving,
                int only_dialog) {
  for (int f : fields) t.fields.push_back({f, only_dialog, inside, leaving});
}

// The range is inclusive and its rows are never restricted to a dialog: 10 to 12 adds three rows,
// and a first above last adds none.
void field_range_rows(RouteTable& t, int first, int last, const Route& inside, const Route& leaving) {
  for (int f = first; f <= last; ++f) t.fields.push_back({f, 0, inside, leaving});
}

// A menu or button id seen twice counts as a duplicate, and so does a field seen twice with the
// same dialog restriction; field 7 routed for dialog 0 and again for dialog 103 is not. All three
// kinds report into one duplicate list.
RouteTable merge_routes(std::span<const RouteTable> fragments) {
  RouteTable m;
  std::set<int> menus, buttons, duplicates;
  std::set<std::pair<int, int>> fields;
  for (const RouteTable& f : fragments) {
    for (const MenuRoute& r : f.menus) {
      if (!menus.insert(r.id).second) duplicates.insert(r.id);
      m.menus.push_back(r);
    }
    for (const ButtonRoute& r : f.buttons) {
      if (!buttons.insert(r.id).second) duplicates.insert(r.id);
      m.buttons.push_back(r);
    }
    for (const FieldRoute& r : f.fields) {
      if (!fields.insert({r.field, r.only_dialog}).second) duplicates.insert(r.field);
      m.fields.push_back(r);
    }
  }
  // The sorts are stable, so rows with equal keys keep their fragment order, which decides the
  // first match in find_field_route.
  std::stable_sort(m.menus.begin(), m.menus.end(), [](const MenuRoute& a, const MenuRoute& b) { return a.id < b.id; });
  std::stable_sort(m.buttons.begin(), m.buttons.end(),
                   [](const ButtonRoute& a, const ButtonRoute& b) { return a.id < b.id; });
  std::stable_sort(m.fields.begin(), m.fields.end(),
                   [](const FieldRoute& a, const FieldRoute& b) { return a.field < b.field; });
  // The set yields each duplicate id once, in ascending order.
  m.duplicates.assign(duplicates.begin(), duplicates.end());
  return m;
}

// The routes are constant once the program is built: merged once, shared by every AppState. An identifier
// routed twice is a fault of the build, which must not start with one of the two routes silently lost.
const RouteTable& routes() {
  // The static is built on the first call only, so every later call returns the same table.
  static const RouteTable t = [] {
    std::vector<RouteTable> fragments;
    for (const Wiring& w : wirings()) fragments.push_back(w.routes());
    RouteTable m = merge_routes(fragments);
    for (int id : m.duplicates) std::fprintf(stderr, "KALVEN3D: identifier %d has more than one route\n", id);
    // Every duplicate is reported before the program ends, not just the first.
    if (!m.duplicates.empty()) std::abort();
    return m;
  }();
  return t;
}

std::span<const MenuRoute> menu_routes() { return routes().menus; }
std::span<const ButtonRoute> button_routes() { return routes().buttons; }
std::span<const FieldRoute> field_routes() { return routes().fields; }

const MenuRoute* find_menu_route(int id) {
  const auto& t = routes().menus;
  // The binary search depends on the id order that merge_routes leaves.
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const MenuRoute& r, int v) { return r.id < v; });
  return it != t.end() && it->id == id ? &*it : nullptr;
}

const ButtonRoute* find_button_route(int id) {
  const auto& t = routes().buttons;
  auto it = std::lower_bound(t.begin(), t.end(), id, [](const ButtonRoute& r, int v) { return r.id < v; });
  return it != t.end() && it->id == id ? &*it : nullptr;
}

const FieldRoute* find_field_route(int field, int dialog) {
  const auto& t = routes().fields;
  auto it = std::lower_bound(t.begin(), t.end(), field, [](const FieldRoute& r, int v) { return r.field < v; });
  // Rows of one field are tried in merged order, and the first one that is unrestricted or matches
  // the dialog wins. With rows (7,0) and then (7,103), dialog 103 gets the (7,0) row.
  for (; it != t.end() && it->field == field; ++it)
    if (it->only_dialog == 0 || it->only_dialog == dialog) return &*it;
  return nullptr;
}

}  // namespace shell
