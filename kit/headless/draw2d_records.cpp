// Short answers about the 2D pictures for tests.
#include <cstdio>

#include "kit/headless_gfx.hpp"

namespace kit::headless {

namespace {

const char* kind_name(item_kind k) {
  switch (k) {
    case item_kind::clear:
      return "clear";
    case item_kind::line:
      return "line";
    case item_kind::polyline:
      return "polyline";
    case item_kind::polygon:
      return "polygon";
    case item_kind::text:
      return "text";
    case item_kind::marker:
      return "marker";
    case item_kind::picture:
      return "picture";
    case item_kind::bitmap:
      return "bitmap";
  }
  return "?";
}

}  // namespace

std::vector<const item2d*> items_of(const target& t, std::optional<item_kind> kind) {
  std::vector<const item2d*> out;
  const target_picture* p = find_picture(t);
  if (!p) return out;
  for (const item2d& it : p->items) {
    if (!kind || it.kind == *kind) out.push_back(&it);
  }
  return out;
}

std::vector<std::string> texts_drawn(const target& t) {
  std::vector<std::string> out;
  for (const item2d* it : items_of(t, item_kind::text)) out.push_back(it->text);
  return out;
}

std::string describe_picture(const target& t) {
  std::string out;
  const target_picture* p = find_picture(t);
  if (!p) return "(nothing drawn)\n";
  char buf[160];
  if (p->frame) {
    std::snprintf(buf, sizeof buf, "frame style %d revision %llu%s\n", p->frame->style,
                  static_cast<unsigned long long>(p->frame->scene_revision),
                  p->frame->high_definition ? " high definition" : "");
    out += buf;
  }
  for (const item2d& it : p->items) {
    std::snprintf(buf, sizeof buf, "%s colour %06x width %d points %zu", kind_name(it.kind),
                  static_cast<unsigned>(it.colour), it.line_width, it.x.size());
    out += buf;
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
