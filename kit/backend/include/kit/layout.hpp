#pragma once
// The automatic layout of a dialog resource, in dialog units (nobody places pixels).
//
// A dialog or group body is a vertical stack. Consecutive value controls with captions form a two-column form
// (captions right-aligned in one column, the controls in the next). `row` lays its children left to right
// (`row right` against the right edge of the space it is given); `grid N` fills N columns row by row; top-level
// `column W` blocks sit side by side at x = 0, W1, W1 + W2, ... Edits size from their format (f8.2: 8 characters)
// or `width`. A character is 4 units wide and a line 8 units high. The dialog's `width` is its initial visible
// width; content beyond it is clipped.
//
// Backends may build their own layout from the same rules (the Qt backend uses layout managers); this one gives
// every backend and test the same geometry: the headless backend uses it to refuse clicks on clipped controls.
#include <vector>

#include "kit/resources.hpp"
#include "kit/window.hpp"

namespace kit {

struct LayoutRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct ControlLayout {
  const ControlDef* def = nullptr;  // into the DialogDef passed to layout_dialog
  LayoutRect box;                   // the control itself (for a group: its frame)
  LayoutRect caption;               // its caption in a form (w == 0: none)
};

struct DialogLayout {
  Size2 natural;                        // the size the content needs, margins included
  std::vector<ControlLayout> controls;  // every control and group in file order (layout blocks left out)
};

DialogLayout layout_dialog(const DialogDef&);

// Sizes the rules use (dialog units).
namespace layout_units {
constexpr int char_w = 4, line_h = 8, margin = 7, gap = 4;
constexpr int edit_h = 12, button_h = 14, button_min_w = 50, check_h = 10;
constexpr int group_top = 11, group_pad = 6;
}  // namespace layout_units

}  // namespace kit
