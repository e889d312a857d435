// Short answers about the 2D pictures for tests.
#include <cstdio>

#include "kit/headless_gfx.hpp"

namespace kit::headless {

namespace {

// Gives each item kind the word that describe_picture prints for it, and "?" for any value outside
// the listed kinds.
const char* kind_name(ItemKind k) {
  switch (k) {
    case ItemKind::clear:
      return "clear";
    case ItemKind::line:
      return "line";
    case ItemKind::polyline:
      return "polyline";
    case ItemKind::polygon:
      return "polygon";
    case ItemKind::text:
      return "text";
    case ItemKind::marker:
      return "marker";
    case ItemKind::picture:
      return "picture";
    case ItemKind::bitmap:
      return "bitmap";
  }
  return "?";
}

}  // namespace

// Collects pointers into the target's stored picture in drawing order, keeping only items of
// `kind` when one is given; the result is empty when nothing was drawn on the target.
std::vector<const Item2d*> items_of(const Target& t, std::optional<ItemKind> kind) {
  std::vector<const Item2d*> out;
  const TargetPicture* p = find_picture(t);
  if (!p) return out;
  for (const Item2d& it : p->items) {
    if (!kind || it.kind == *kind) out.push_back(&it);
  }
  return out;
}

// The text of each text item, in the order the items were drawn.
std::vector<std::string> texts_drawn(const Target& t) {
  std::vector<std::string> out;
  for (const Item2d* it : items_of(t, ItemKind::text)) out.push_back(it->text);
  return out;
}

std::string describe_picture(const Target& t) {
  std::string out;
  const TargetPicture* p = find_picture(t);
  // With no picture, the answer is a single line rather than an empty string.
  if (!p) return "(nothing drawn)\n";
  char buf[160];
  // The frame, when there is one, comes first as its own line.
  if (p->frame) {
    std::snprintf(buf, sizeof buf, "frame style %d revision %llu%s\n", p->frame->style,
                  static_cast<unsigned long long>(p->frame->scene_revision),
                  p->frame->high_definition ? " high definition" : "");
    out += buf;
  }
  for (const Item2d& it : p->items) {
    std::snprintf(buf, sizeof buf, "%s colour %06x width %d points %zu", kind_name(it.kind),
                  static_cast<unsigned>(it.colour), it.line_width, it.x.size());
    out += buf;
    // Only the first four points are listed, so an item with six points shows four pairs and then
    // " ...". A point with no y prints 0.
    for (std::size_t i = 0; i < it.x.size() && i < 4; ++i) {
      std::snprintf(buf, sizeof buf, " (%g, %g)", it.x[i], i < it.y.size() ? it.y[i] : 0.0);
      out += buf;
    }
    if (it.x.size() > 4) out += " ...";
    if (!it.text.empty()) out += " \"" + it.text + "\"";
    out += '\n';
  }
  return out;
}

}  // namespace kit::headless
