// The automatic layout of dialog resources in dialog units.
#include <algorithm>

#include "kit/layout.hpp"

namespace kit {

namespace {

using namespace layout_units;

// Counts string bytes at char_w units each, so "Width:" is 24 units wide.
int text_w(const std::string& s) { return static_cast<int>(s.size()) * char_w; }

bool is_form_control(const ControlDef& c) { return kind_shows_value(c.kind) && !c.caption.empty(); }

// The size of a leaf control (its caption excluded for form controls).
Size2 leaf_size(const ControlDef& c) {
  int longest = 0;
  for (const auto& it : c.items) longest = std::max(longest, text_w(it));
  switch (c.kind) {
    case ControlKind::int_edit:
    case ControlKind::text:
    case ControlKind::real_edit: {
      int w = c.width;
      if (w == 0) {
        auto f = parse_display_format(c.fmt);
        // An explicit width wins. Otherwise a non-g format gives its width times char_w plus 8
        // (f8.2 gives 40), and a g format or an unparsable one gives 50.
        w = (f && f->kind != 'g') ? f->w * char_w + 8 : 50;
      }
      // A multi-line edit of 3 lines is 28 units high; a single line is edit_h.
      int h = c.lines > 1 ? c.lines * line_h + 4 : edit_h;
      return {w, h};
    }
    case ControlKind::spin:
      return {c.width ? c.width : 50, edit_h};
    case ControlKind::label:
      return {text_w(c.caption), line_h};
    case ControlKind::check:
    case ControlKind::radio:
      return {12 + text_w(c.caption), check_h};
    case ControlKind::combo:
      return {c.width ? c.width : std::max(60, longest + 20), edit_h};
    case ControlKind::list:
    case ControlKind::multilist:
      // Without `rows`, a list shows 4 rows and is 36 units high.
      return {c.width ? c.width : std::max(60, longest + 8), (c.rows > 0 ? c.rows : 4) * line_h + 4};
    case ControlKind::trackbar:
      return {c.width ? c.width : 100, 15};
    case ControlKind::progress:
      return {c.width ? c.width : 100, 10};
    case ControlKind::picture:
      return {c.size_w, c.size_h};
    case ControlKind::button:
      return {c.width ? c.width : std::max(button_min_w, text_w(c.caption) + 10), button_h};
    case ControlKind::separator:
      return {0, 4};
    // Kinds not listed take no space.
    default:
      return {0, 0};
  }
}

// Appends one ControlLayout per control and group as it visits them, in file order. A group
// reserves its slot before its children, so the frame comes first.
struct Engine {
  std::vector<ControlLayout>& out;

  // Lays out `body` as a vertical stack at (x, y) within `avail` width; returns the size used.
  Size2 stack(const std::vector<ControlDef>& body, int x, int y, int avail) {
    int cy = y, used_w = 0;
    std::size_t i = 0;
    bool first = true;
    while (i < body.size()) {
      if (!first) cy += gap;
      first = false;
      // A form run ignores `avail`. Captions sit at x, and controls sit at x plus the longest
      // caption plus gap. For "Width:" (24) and "Height:" (28), every control starts at x + 32 and
      // each caption box is 28 wide.
      if (is_form_control(body[i])) {
        // A run of captioned value controls: one caption column for all of them.
        std::size_t j = i;
        int cap_w = 0;
        while (j < body.size() && is_form_control(body[j])) cap_w = std::max(cap_w, text_w(body[j++].caption));
        cap_w += gap;
        for (std::size_t k = i; k < j; ++k) {
          if (k > i) cy += gap;
          Size2 s = leaf_size(body[k]);
          ControlLayout cl{&body[k], {x + cap_w, cy, s.w, s.h}, {x, cy, cap_w - gap, line_h}};
          out.push_back(cl);
          cy += s.h;
          used_w = std::max(used_w, cap_w + s.w);
        }
        i = j;
        continue;
      }
      Size2 s = block(body[i], x, cy, avail);
      cy += s.h;
      used_w = std::max(used_w, s.w);
      ++i;
    }
    return {used_w, cy - y};
  }

  Size2 block(const ControlDef& c, int x, int y, int avail) {
    switch (c.kind) {
      case ControlKind::group: {
        // The slot is reserved now and the frame is filled in once the children have been
        // measured. The width covers both the content and the caption, and the height adds
        // group_top above and group_pad below.
        std::size_t at = out.size();
        out.push_back({&c, {}, {}});
        Size2 in = stack(c.children, x + group_pad, y + group_top, std::max(0, avail - 2 * group_pad));
        int w = std::max(in.w + 2 * group_pad, text_w(c.caption) + 2 * group_pad);
        int h = in.h + group_top + group_pad;
        out[at].box = {x, y, w, h};
        return {w, h};
      }
      // These blocks are transparent stacks with no entry of their own, which is why layout blocks
      // are absent from the result.
      case ControlKind::radiogroup:
      case ControlKind::column:
        return stack(c.children, x, y, avail);
      case ControlKind::row: {
        // Measure first (children laid out at 0), then shift into place.
        std::size_t at = out.size();
        int cx = 0, h = 0;
        for (std::size_t k = 0; k < c.children.size(); ++k) {
          if (k) cx += gap;
          Size2 s = block(c.children[k], x + cx, y, avail);
          cx += s.w;
          h = std::max(h, s.h);
        }
        // Only entries appended for this row are shifted, by the space left over: 200 available
        // and 104 used moves them 96 to the right. A caption is shifted only when it exists (w !=
        // 0).
        if (c.right && cx < avail) {
          int shift = avail - cx;
          for (std::size_t k = at; k < out.size(); ++k) {
            out[k].box.x += shift;
            if (out[k].caption.w) out[k].caption.x += shift;
          }
          return {avail, h};
        }
        return {cx, h};
      }
      case ControlKind::grid: {
        int n = std::max(1, c.grid_columns);
        std::vector<Size2> sizes;
        for (const auto& cell : c.children) {
          // The first pass measures each cell into a scratch list, so nothing is emitted twice;
          // the second pass lays the cells out for real.
          std::vector<ControlLayout> scratch;
          Engine e{scratch};
          sizes.push_back(e.block(cell, 0, 0, avail));
        }
        std::vector<int> col_w(static_cast<std::size_t>(n), 0);
        // Rows are rounded up, so 5 cells in 2 columns give 3 rows and cell 4 starts row 2.
        std::vector<int> row_h((c.children.size() + n - 1) / n, 0);
        for (std::size_t k = 0; k < sizes.size(); ++k) {
          col_w[k % n] = std::max(col_w[k % n], sizes[k].w);
          row_h[k / n] = std::max(row_h[k / n], sizes[k].h);
        }
        int cy = y;
        for (std::size_t r = 0; r < row_h.size(); ++r) {
          int cx = x;
          for (std::size_t col = 0; col < static_cast<std::size_t>(n); ++col) {
            std::size_t k = r * n + col;
            // Each cell gets its column's width as `avail`, so a right-aligned row inside it ends
            // at the column edge.
            if (k < c.children.size()) block(c.children[k], cx, cy, col_w[col]);
            cx += col_w[col] + gap;
          }
          cy += row_h[r] + (r + 1 < row_h.size() ? gap : 0);
        }
        int w = 0;
        for (int cw : col_w) w += cw;
        w += gap * (n - 1);
        return {w, cy - y};
      }
      case ControlKind::empty_cell:
        return {0, 0};
      default: {
        Size2 s = leaf_size(c);
        // A separator stretches across all the width it is given.
        if (c.kind == ControlKind::separator) s.w = avail;
        out.push_back({&c, {x, y, s.w, s.h}, {}});
        return s;
      }
    }
  }
};

}  // namespace

namespace {

DialogLayout layout_with(const DialogDef& d, int inner) {
  DialogLayout result;
  Engine e{result.controls};
  bool columns =
      std::any_of(d.body.begin(), d.body.end(), [](const ControlDef& c) { return c.kind == ControlKind::column; });
  // Without top-level columns, the body is one stack inside the margins, and the natural size is
  // the used size plus both margins.
  if (!columns) {
    Size2 s = e.stack(d.body, margin, margin, inner);
    result.natural = {s.w + 2 * margin, s.h + 2 * margin};
    return result;
  }
  // Top-level columns side by side, each with its own margins; other top-level statements stack below them
  // across the whole width.
  int cx = 0, h = 0;
  for (const auto& c : d.body) {
    if (c.kind != ControlKind::column) continue;
    // Each column's own `width` fixes its offset: widths 120 and 150 put the content at x = 7 and
    // x = 127. The content never widens its column.
    Size2 s = e.stack(c.children, cx + margin, margin, std::max(0, c.width - 2 * margin));
    h = std::max(h, s.h);
    cx += c.width;
  }
  int cy = margin + h, w = cx;
  for (const auto& c : d.body) {
    if (c.kind == ControlKind::column) continue;
    cy += gap;
    // Blocks below the columns may use the wider of the dialog's inner width and the columns' span
    // inside the margins.
    Size2 s = e.block(c, margin, cy, std::max(inner, cx - 2 * margin));
    cy += s.h;
    w = std::max(w, s.w + 2 * margin);
  }
  result.natural = {w, cy + margin};
  return result;
}

}  // namespace

DialogLayout layout_dialog(const DialogDef& d) {
  // Without a width, a first pass finds the natural width, so that right-aligned rows have an edge to go to.
  int inner = d.width > 0 ? d.width - 2 * margin : layout_with(d, 0).natural.w - 2 * margin;
  return layout_with(d, std::max(0, inner));
}

}  // namespace kit
