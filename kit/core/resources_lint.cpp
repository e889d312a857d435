// Checks over a whole resource set beyond what parsing finds.
#include <map>
#include <set>
#include <string>

#include "kit/model.hpp"
#include "kit/resources.hpp"

namespace kit {

namespace {

// Holds what one walk over a dialog's controls gathers. It keeps the ids seen, the counts of
// default and cancel flags, and the buttons that lint() later compares across dialogs. It refers
// to the output list and the set rather than owning them, so lint() builds one for each dialog and
// drops it before moving on.
struct DialogWalk {
  const DialogDef& d;
  std::vector<ResourceError>& out;
  const ResourceSet& set;
  // Only positive ids are entered, so controls without an id (left at 0) never clash with one
  // another.
  std::map<int, int> ids;  // id -> line
  // A report is made only when a count reaches exactly 2. Three default buttons therefore give one
  // error, on the second.
  int defaults = 0;
  int cancels = 0;
  // These point into the dialog definitions of the set, so they stay valid only while lint() runs
  // over that set.
  std::vector<const ControlDef*> buttons;

  void err(int line, std::string reason) {
    out.push_back({d.file, line, "dialog " + std::to_string(d.id) + ": " + std::move(reason)});
  }

  // Only a real field may carry fmt. For a fixed or exponent format, each bound present is written
  // in that format and measured against the width w. A bound whose text takes 7 characters under a
  // width of 5 is reported, because the range could not be shown in the field.
  void check_format(const ControlDef& c) {
    if (c.fmt.empty()) return;
    if (c.kind != ControlKind::real_edit) {
      err(c.line, std::string("fmt on a ") + kind_name(c.kind) + " control " + std::to_string(c.id));
      return;
    }
    auto f = parse_display_format(c.fmt);
    if (!f) {
      err(c.line, "bad format \"" + c.fmt + "\" of " + std::to_string(c.id));
      return;
    }
    // The free format parses with width 0, so measuring against it would report every bound.
    if (f->kind == 'g') return;
    for (const auto& bound : {c.lo, c.hi}) {
      if (!bound) continue;
      std::string t = format_real_for_display(*bound, f);
      if (static_cast<int>(t.size()) > f->w)
        err(c.line, "format " + c.fmt + " of " + std::to_string(c.id) + " too narrow for its range (" + t + ")");
    }
  }

  // A typed number that is refused is named in its message: by the caption, or else by its name (a field
  // that takes any text is never refused).
  void check_name(const ControlDef& c) {
    const bool number = c.kind == ControlKind::int_edit || c.kind == ControlKind::spin || c.kind == ControlKind::real_edit;
    if (!number) {
      if (!c.name.empty()) err(c.line, std::string("name on a ") + kind_name(c.kind) + " control " + std::to_string(c.id));
      if (c.any_text) err(c.line, std::string("any_text on a ") + kind_name(c.kind) + " control " + std::to_string(c.id));
      return;
    }
    // A caption made only of spaces and colons, or an empty one, counts as no caption.
    if (c.caption.find_first_not_of(" :") == std::string::npos && c.name.empty() && !c.any_text)
      err(c.line, "number field " + std::to_string(c.id) + " has neither a caption nor a name");
  }

  // The depth check runs for each control, so an empty block one level too deep reports nothing.
  // Once the limit is passed, the rest of that body is dropped and nothing below it is walked. A
  // radio passes only when its direct parent is a radiogroup, because in_radiogroup is true just
  // for that block's own children.
  void walk(const std::vector<ControlDef>& body, bool in_radiogroup, int depth) {
    for (const ControlDef& c : body) {
      if (depth > max_resource_nesting) {
        err(c.line, "blocks nested deeper than " + std::to_string(max_resource_nesting));
        return;
      }
      if (c.id > 0) {
        // emplace keeps the first line for an id, so each later repeat points back to where it
        // first appeared.
        auto [it, fresh] = ids.emplace(c.id, c.line);
        if (!fresh)
          err(c.line, "id " + std::to_string(c.id) + " used twice (first on line " + std::to_string(it->second) + ")");
      }
      if (c.kind == ControlKind::radio && !in_radiogroup)
        err(c.line, "radio " + std::to_string(c.id) + " outside a radiogroup");
      if (c.kind == ControlKind::radiogroup) {
        // The children that are wrongly placed here are also walked by the recursive call below,
        // so they get their own checks as well.
        for (const ControlDef& r : c.children)
          if (r.kind != ControlKind::radio) err(r.line, std::string("a ") + kind_name(r.kind) + " inside a radiogroup");
        if (c.children.empty()) err(c.line, "empty radiogroup");
      }
      if (c.kind == ControlKind::button) buttons.push_back(&c);
      if (c.is_default) {
        if (c.kind != ControlKind::button) err(c.line, "default on a control that is not a button");
        if (++defaults == 2) err(c.line, "more than one default button");
      }
      if (c.is_cancel) {
        if (c.kind != ControlKind::button) err(c.line, "cancel on a control that is not a button");
        if (++cancels == 2) err(c.line, "more than one cancel button");
      }
      if (c.lo && c.hi && *c.lo > *c.hi) err(c.line, "range of " + std::to_string(c.id) + " is empty");
      check_format(c);
      check_name(c);
      // Select 0 means nothing is selected. Other values count items from 1: with 3 items, select
      // 3 passes, while 4 or -1 is reported.
      if (c.select != 0) {
        bool listy = c.kind == ControlKind::combo || c.kind == ControlKind::list || c.kind == ControlKind::multilist;
        if (!listy)
          err(c.line, "select on a control that is not a list");
        else if (c.select < 0 || c.select > static_cast<int>(c.items.size()))
          err(c.line, "select " + std::to_string(c.select) + " beyond the items of " + std::to_string(c.id));
      }
      // A bitmap must name a key of set.bitmaps, which add_resource_file fills from files named
      // bitmaps/<id>.png.
      if (c.bitmap != 0 && !set.bitmaps.count(c.bitmap))
        err(c.line, "bitmap " + std::to_string(c.bitmap) + " has no file");
      walk(c.children, c.kind == ControlKind::radiogroup, depth + 1);
    }
  }
};

// The map seen is shared by every menu of the set, so an id repeated in two different menus is
// reported as well. Separators carry no id and are skipped, but the children of every entry are
// still walked.
void menu_ids(const std::vector<MenuEntryDef>& entries, const MenuDef& m, std::map<int, std::string>& seen,
              std::vector<ResourceError>& out, int depth) {
  for (const auto& e : entries) {
    if (depth > max_resource_nesting) {
      out.push_back({m.file, e.line, "blocks nested deeper than " + std::to_string(max_resource_nesting)});
      return;
    }
    if (e.kind != MenuEntryKind::separator) {
      std::string where = "menu " + std::to_string(m.id) + " line " + std::to_string(e.line);
      auto [it, fresh] = seen.emplace(e.id, where);
      if (!fresh)
        out.push_back({m.file, e.line, "menu id " + std::to_string(e.id) + " used twice (" + it->second + ")"});
    }
    menu_ids(e.children, m, seen, out, depth + 1);
  }
}

}  // namespace

// The result starts with the errors found while parsing and adds the checks of this file after
// them.
std::vector<ResourceError> lint(const ResourceSet& set) {
  std::vector<ResourceError> out = set.errors;
  std::map<int, std::pair<int, const ControlDef*>> buttons;  // id -> dialog, control
  for (const auto& [id, d] : set.dialogs) {
    DialogWalk w{d, out, set, {}, 0, 0, {}};
    w.walk(d.body, false, 0);
    for (const ControlDef* b : w.buttons) {
      auto [it, fresh] = buttons.emplace(b->id, std::make_pair(id, b));
      // A repeat within one dialog is left to the per-dialog id check, so only a button id found
      // in two dialogs is reported here, naming the first dialog that recorded it.
      if (!fresh && it->second.first != id)
        out.push_back({d.file, b->line,
                       "button " + std::to_string(b->id) + " also in dialog " + std::to_string(it->second.first)});
    }
  }
  std::map<int, std::string> seen;
  // One seen map is shared by all menus, unlike dialog control ids, which are checked only within
  // their own dialog.
  for (const auto& [id, m] : set.menus) menu_ids(m.entries, m, seen, out, 0);
  return out;
}

}  // namespace kit
