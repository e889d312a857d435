// The automatic layout of dialogs in dialog units.
#include <gtest/gtest.h>

#include <map>

#include "kit/layout.hpp"
#include "sysio/test_paths.hpp"

namespace {

using kit::LayoutRect;

// Controls with id 0, such as unnamed labels, are left out; if an id repeats, the last control
// wins.
std::map<int, kit::ControlLayout> by_id(const kit::DialogLayout& l) {
  std::map<int, kit::ControlLayout> m;
  for (const auto& c : l.controls)
    if (c.def->id) m[c.def->id] = c;
  return m;
}

kit::DialogDef parse_one(const char* text) {
  kit::ResourceSet s;
  kit::parse_resources(text, "t", s);
  EXPECT_TRUE(s.errors.empty());
  // Takes the dialog with the lowest id, so the text must define at least one dialog.
  return s.dialogs.begin()->second;
}

TEST(Layout, FormsStackWithOneCaptionColumn) {
  auto d = parse_one(R"(dialog 1 "Form"
  int 10 "Count:"
  real 11 "Squeeze time:" fmt f8.2
  label 12 "ms"
  check 13 "Pulsed"
end
)");
  auto l = kit::layout_dialog(d);
  auto m = by_id(l);
  // Captions share one column as wide as the longest ("Squeeze time:", 13 characters) plus a gap.
  EXPECT_EQ(m[10].caption, (LayoutRect{7, 7, 52, 8}));
  // Boxes start at 7 + 52 + 4 = 63. Rows step by their height plus 4 (7, 23, 39, 51), and the
  // natural size adds the margin of 7: 63 + 50 + 7 = 120 wide and 51 + 10 + 7 = 68 high.
  EXPECT_EQ(m[10].box, (LayoutRect{63, 7, 50, 12}));
  EXPECT_EQ(m[11].box, (LayoutRect{63, 23, 40, 12}));  // f8.2: 8 characters
  EXPECT_EQ(m[12].box, (LayoutRect{7, 39, 8, 8}));
  EXPECT_EQ(m[13].box, (LayoutRect{7, 51, 36, 10}));
  EXPECT_EQ(l.natural, (kit::Size2{120, 68}));
}

TEST(Layout, ColumnsSitSideBySideAndRowsAlignRight) {
  auto d = parse_one(R"(dialog 2 "Cols" width 300
  column 100
    button 20 "A"
  end
  column 200
    picture 21 size 150 40
  end
  row right
    button 22 "OK"
  end
end
)");
  auto l = kit::layout_dialog(d);
  auto m = by_id(l);
  EXPECT_EQ(m[20].box.x, 7);
  // The second column starts after the first column's width: 7 + 100 = 107.
  EXPECT_EQ(m[21].box, (LayoutRect{107, 7, 150, 40}));
  // The right-aligned row sits below the taller column at 7 + 40 + 4 = 51, so the natural height
  // is 51 + 14 + 7 = 72.
  EXPECT_EQ(m[22].box, (LayoutRect{300 - 7 - 50, 51, 50, 14}));
  EXPECT_EQ(l.natural, (kit::Size2{300, 72}));
}

TEST(Layout, GroupsAndGrids) {
  auto d = parse_one(R"(dialog 3 "Grid"
  group 30 "Points"
    grid 2
      label "x"
      real 31 fmt f9.4
      -
      real 32 fmt f9.4
    end
  end
end
)");
  auto l = kit::layout_dialog(d);
  auto m = by_id(l);
  // Grid columns as wide as their widest cell: "x" (4) and f9.4 (44).
  EXPECT_EQ(m[31].box, (LayoutRect{7 + 6 + 4 + 4, 7 + 11, 44, 12}));
  // The "-" leaves the first cell of row two empty, so 32 lines up with 31 at x 21, one row down:
  // 18 + 12 + 4 = 34.
  EXPECT_EQ(m[32].box, (LayoutRect{21, 34, 44, 12}));
  // The group pads its inside by 6 at the sides, 11 on top and 6 below: its width is 6 + (4 + 4 +
  // 44) + 6 and its height is 11 + (12 + 4 + 12) + 6.
  EXPECT_EQ(m[30].box, (LayoutRect{7, 7, 6 + 52 + 6, 11 + 28 + 6}));
}

}  // namespace

namespace {

TEST(Layout, EveryProgramDialogLaysOut) {
  auto set = kit::ResourceSet::from_folder(test_paths::resources());
  // Skips when the program's resource folder yields no dialogs.
  if (set.dialogs.empty()) GTEST_SKIP() << "no program resources";
  for (const auto& [id, d] : set.dialogs) {
    auto l = kit::layout_dialog(d);
    EXPECT_GT(l.natural.w, 0) << id;
    EXPECT_GT(l.natural.h, 0) << id;
    for (const auto& c : l.controls) {
      EXPECT_GE(c.box.x, 0) << id << " " << c.def->id;
      EXPECT_GE(c.box.y, 0) << id << " " << c.def->id;
      // Only the bottom edge is checked against the natural size; right edges are not.
      EXPECT_LE(c.box.y + c.box.h, l.natural.h) << id << " " << c.def->id;
    }
  }
}

}  // namespace
