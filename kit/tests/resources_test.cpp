// Resource files: parsing into trees, error reports with file and line, lint, folders.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/model.hpp"
#include "kit/resources.hpp"
#include "sysio/test_paths.hpp"

namespace {

// Each call parses into a fresh ResourceSet, so cases never share state. Problems are collected in
// s.errors rather than thrown, and each error carries the file name given here ("t.dlg" unless a
// test names another).
kit::ResourceSet parse(std::string_view text, std::string_view file = "t.dlg") {
  kit::ResourceSet s;
  kit::parse_resources(text, file, s);
  return s;
}

// True when some error is on exactly this line and its reason contains `part` as a substring, so
// the tests only need a fragment of each message.
bool has_error(const std::vector<kit::ResourceError>& errs, int line, std::string_view part) {
  return std::any_of(errs.begin(), errs.end(), [&](const kit::ResourceError& e) {
    return e.line == line && e.reason.find(part) != std::string::npos;
  });
}

// Formats every error as "file:line: reason", one per line. It is used only as the failure text,
// so a failing check shows everything that was reported.
std::string all_errors(const std::vector<kit::ResourceError>& errs) {
  std::string out;
  for (const auto& e : errs) out += e.file + ":" + std::to_string(e.line) + ": " + e.reason + "\n";
  return out;
}

// Covers nested popups closed by end, a `#` comment after a statement, escaped quotes inside
// strings, and greyed and checked flags after the text.
TEST(Resources, MenuTreeWithPopupsStatesAndComments) {
  auto s = parse(R"(menu 30001
  popup 40006 "&File"
    item 6149 "New data file..."
    item 40019 "Save \"as\"..." greyed   # comment after a statement
    popup 6478 "Export" greyed checked
      item 6479 "Process curves..."
    end
    separator
  end
  popup 40016 "&Help"
  end
end
)",
                 "menus/30001.menu");
  ASSERT_TRUE(s.errors.empty()) << all_errors(s.errors);
  // at() throws when menu 30001 is absent, so a missing menu fails the test instead of reading
  // past the map.
  const kit::MenuDef& m = s.menus.at(30001);
  ASSERT_EQ(m.entries.size(), 2u);
  const auto& file = m.entries[0];
  EXPECT_EQ(file.kind, kit::MenuEntryKind::popup);
  EXPECT_EQ(file.id, 40006);
  EXPECT_EQ(file.text, "&File");
  // The four children are two items, the nested "Export" popup and the separator. The nested
  // popup's own item is counted under it, not here.
  ASSERT_EQ(file.children.size(), 4u);
  EXPECT_EQ(file.children[1].text, "Save \"as\"...");
  EXPECT_TRUE(file.children[1].greyed);
  EXPECT_FALSE(file.children[0].greyed);
  EXPECT_TRUE(file.children[2].greyed);
  EXPECT_TRUE(file.children[2].checked);
  EXPECT_EQ(file.children[2].children.at(0).id, 6479);
  EXPECT_EQ(file.children[3].kind, kit::MenuEntryKind::separator);
  // A popup closed on the next line ("&Help") is kept with no children.
  EXPECT_TRUE(m.entries[1].children.empty());
}

// Covers every control kind with its attributes, the column, grid and row layout, lowercased
// formats, and attributes given in any order.
TEST(Resources, DialogTreeKeepsKindsAttributesAndLayout) {
  auto s = parse(R"(dialog 6051 "Input Wizard Step 4:  Define Weld Programs" width 730
  column 232
    group 6039 "Weld program selection"
      int 6099 "Number of programs:" readonly
      spin 6097 "Active program:" range 1 2147483647 value 1
    end
    group 6230 "Welding machine"
      combo 6231
      radiogroup
        radio 6208 "Milliseconds [ms]" checked
        radio 6209 "Cycles" value 2
      end
    end
    group 6048 "Process time"
      real 6104 "Squeeze:" fmt F8.2 range 0 99999
      real 6100 "Weld:" max 5.5 fmt e12.4 min -1 disabled
      label 6080 "ms"
      label "no id"
    end
    combo 6102 "Input:" items "Voltage [V]" "Current [kA]" "Power [kW]" select 2
  end
  column 496
    picture 6205 size 490 200 bitmap 7
    grid 2
      -
      text 6300 lines 3 width 80 value "a \\ b"
    end
    row right
      button 6347 "Dummy" offscreen default hidden
    end
  end
end
)");
  ASSERT_TRUE(s.errors.empty()) << all_errors(s.errors);
  const kit::DialogDef& d = s.dialogs.at(6051);
  EXPECT_EQ(d.title, "Input Wizard Step 4:  Define Weld Programs");
  EXPECT_EQ(d.width, 730);
  ASSERT_EQ(d.body.size(), 2u);
  const auto& col1 = d.body[0];
  EXPECT_EQ(col1.kind, kit::ControlKind::column);
  EXPECT_EQ(col1.width, 232);
  const auto& g1 = col1.children[0];
  EXPECT_EQ(g1.kind, kit::ControlKind::group);
  EXPECT_EQ(g1.id, 6039);
  EXPECT_EQ(g1.caption, "Weld program selection");
  EXPECT_TRUE(g1.children[0].readonly);
  const auto& spin = g1.children[1];
  EXPECT_EQ(spin.kind, kit::ControlKind::spin);
  EXPECT_EQ(*spin.lo, 1);
  EXPECT_EQ(*spin.hi, 2147483647.0);
  EXPECT_EQ(*spin.value_number, 1);
  // col1.children[1] is the "Welding machine" group; inside it, index 1 is the radiogroup that
  // follows combo 6231.
  const auto& rg = col1.children[1].children[1];
  EXPECT_EQ(rg.kind, kit::ControlKind::radiogroup);
  EXPECT_TRUE(rg.children[0].checked);
  EXPECT_EQ(*rg.children[1].value_number, 2);
  const auto& squeeze = col1.children[2].children[0];
  EXPECT_EQ(squeeze.fmt, "f8.2");  // keywords and formats are case-insensitive
  const auto& weld = col1.children[2].children[1];
  // The weld field gives max before fmt and min after it; min -1 still lands in lo and max 5.5 in
  // hi.
  EXPECT_EQ(*weld.lo, -1);
  EXPECT_EQ(*weld.hi, 5.5);
  EXPECT_TRUE(weld.disabled);
  // A label may omit its id, which then reads as 0, unlike int, which reports "missing id" in the
  // error cases below.
  EXPECT_EQ(col1.children[2].children[3].id, 0);
  EXPECT_EQ(col1.children[2].children[3].caption, "no id");
  const auto& combo = col1.children[3];
  EXPECT_EQ(combo.items, (std::vector<std::string>{"Voltage [V]", "Current [kA]", "Power [kW]"}));
  EXPECT_EQ(combo.select, 2);
  const auto& col2 = d.body[1];
  EXPECT_EQ(col2.children[0].size_w, 490);
  EXPECT_EQ(col2.children[0].size_h, 200);
  EXPECT_EQ(col2.children[0].bitmap, 7);
  const auto& grid = col2.children[1];
  EXPECT_EQ(grid.grid_columns, 2);
  // A `-` inside a grid takes one cell as an empty_cell, so the text control is the grid's second
  // child.
  EXPECT_EQ(grid.children[0].kind, kit::ControlKind::empty_cell);
  EXPECT_EQ(grid.children[1].lines, 3);
  EXPECT_EQ(grid.children[1].width, 80);
  // The resource text holds two backslashes, and the C++ literal here is a single one: `\\` in a
  // string decodes to one backslash.
  EXPECT_EQ(*grid.children[1].value_text, "a \\ b");
  const auto& dummy = col2.children[2].children[0];
  EXPECT_TRUE(col2.children[2].right);
  // The keyword default sets the field is_default.
  EXPECT_TRUE(dummy.offscreen && dummy.is_default && dummy.hidden);
}

TEST(Resources, ErrorsNameFileAndLineAndParsingGoesOn) {
  struct BadCase {
    const char* text;
    int line;
    const char* reason;
  };
  const BadCase cases[] = {
      {"dialog 1 \"x\"\n  frobnicate 5\nend\n", 2, "unknown control kind"},
      {"dialog 1 \"x\"\n  int \"no id\"\nend\n", 2, "missing id"},
      {"dialog 1 \"x\"\n  int 5 colour red\nend\n", 2, "unknown attribute"},
      {"dialog 1 \"x\"\n  real 5 fmt f8\nend\n", 2, "bad format"},
      {"dialog 1 \"x\"\n  real 5 range 1\nend\n", 2, "expected a number"},
      {"dialog 1 \"x\n", 1, "unterminated string"},
      {"dialog 1 \"x\"\n  group 4 \"g\"\n    int 5\nend\n", 1, "dialog without end"},
      {"dialog 1 \"x\"\n  row\n    column 20\n    end\n  end\nend\n", 3, "column outside"},
      {"dialog 1 \"x\"\n  -\nend\n", 2, "outside a grid"},
      {"menu 3\n  item \"x\"\nend\n", 2, "expected an integer"},
      {"menu 3\n  item 4 \"x\" bold\nend\n", 2, "unknown menu attribute"},
      {"menu 3\n  popup 4 \"x\"\n", 2, "popup without end"},
      {"window 3\n", 1, "expected menu or dialog"},
      {"dialog 1 \"x\"\nend\ndialog 1 \"y\"\nend\n", 3, "defined twice"},
  };
  for (const auto& c : cases) {
    auto s = parse(c.text, "dialogs/1.dlg");
    EXPECT_TRUE(has_error(s.errors, c.line, c.reason)) << c.text << "\n--- got:\n" << all_errors(s.errors);
    // Every error, not just the matching one, must carry the file name passed to parse.
    for (const auto& e : s.errors) EXPECT_EQ(e.file, "dialogs/1.dlg");
  }
  // The statements around an error are still read.
  auto s = parse("dialog 1 \"x\"\n  int 5 colour red\n  int 6\nend\n");
  ASSERT_EQ(s.dialogs.at(1).body.size(), 2u);
  EXPECT_EQ(s.dialogs.at(1).body[1].id, 6);
}

TEST(Resources, LintFindsWhatParsingCannot) {
  struct LintCase {
    const char* text;
    const char* reason;  // nullptr: clean
  };
  // Cases with nullptr must lint with no error at all. For the width rule, f8.2 fits range 0 99999
  // ("99999.00" is 8 characters) and -9999 ("-9999.00" is 8), but not -99999 ("-99999.00" is 9).
  // With f5.2, 99999 is too narrow.
  const LintCase cases[] = {
      {"dialog 1 \"a\"\n  int 5\n  real 5\nend\n", "used twice"},
      {"dialog 1 \"a\"\n  button 5 \"x\"\nend\ndialog 2 \"b\"\n  button 5 \"y\"\nend\n", "also in dialog"},
      {"dialog 1 \"a\"\n  radio 5 \"x\"\nend\n", "outside a radiogroup"},
      {"dialog 1 \"a\"\n  radiogroup\n    check 5\n  end\nend\n", "inside a radiogroup"},
      {"dialog 1 \"a\"\n  button 5 \"x\" default\n  button 6 \"y\" default\nend\n", "more than one default"},
      {"dialog 1 \"a\"\n  button 5 \"x\" cancel\n  button 6 \"y\" cancel\nend\n", "more than one cancel"},
      {"dialog 1 \"a\"\n  check 5 \"x\" cancel\nend\n", "cancel on a control that is not a button"},
      {"dialog 1 \"a\"\n  button 5 \"OK\" default cancel\nend\n", nullptr},
      {"dialog 1 \"a\"\n  real 5 fmt f5.2 range 0 99999\nend\n", "too narrow"},
      {"dialog 1 \"a\"\n  real 5 \"v\" fmt f8.2 range 0 99999\nend\n", nullptr},
      {"dialog 1 \"a\"\n  real 5 name \"v\" fmt f8.2 range -9999 0\nend\n", nullptr},
      {"dialog 1 \"a\"\n  real 5 fmt f8.2 range -99999 0\nend\n", "too narrow"},
      {"dialog 1 \"a\"\n  int 5 fmt f8.2\nend\n", "fmt on a int"},
      // A number field is named in the messages of refused input: by its caption, else by its name.
      {"dialog 1 \"a\"\n  real 5 fmt f8.2\nend\n", "neither a caption nor a name"},
      {"dialog 1 \"a\"\n  spin 5 \":\"\nend\n", "neither a caption nor a name"},
      {"dialog 1 \"a\"\n  int 5 any_text\nend\n", nullptr},
      {"dialog 1 \"a\"\n  text 5 name \"v\"\nend\n", "name on a text"},
      {"dialog 1 \"a\"\n  text 5 any_text\nend\n", "any_text on a text"},
      {"dialog 1 \"a\"\n  real 5 name\nend\n", "expected a string after name"},
      {"dialog 1 \"a\"\n  combo 5 items \"a\" \"b\" select 3\nend\n", "beyond the items"},
      {"dialog 1 \"a\"\n  int 5 range 4 2\nend\n", "range of 5 is empty"},
      {"dialog 1 \"a\"\n  picture 5 size 10 10 bitmap 99\nend\n", "bitmap 99 has no file"},
      {"menu 1\n  item 5 \"a\"\nend\nmenu 2\n  item 5 \"b\"\nend\n", "menu id 5 used twice"},
      {"menu 1\n  popup 5 \"a\"\n    item 5 \"b\"\n  end\nend\n", "menu id 5 used twice"},
      {"dialog 1 \"a\"\n  button 5 \"x\"\nend\nmenu 2\n  separator\n  separator\nend\n", nullptr},
  };
  for (const auto& c : cases) {
    // Lint takes a whole parsed set. Here only the reason fragment is checked, not the line.
    auto errs = kit::lint(parse(c.text));
    if (!c.reason) {
      EXPECT_TRUE(errs.empty()) << c.text << "\n--- got:\n" << all_errors(errs);
      continue;
    }
    bool found = std::any_of(errs.begin(), errs.end(),
                             [&](const kit::ResourceError& e) { return e.reason.find(c.reason) != std::string::npos; });
    EXPECT_TRUE(found) << c.text << "\n--- got:\n" << all_errors(errs);
  }
}

TEST(Resources, WindowsLineEndsAndAByteOrderMarkAreRead) {
  // The text starts with the UTF-8 byte order mark and uses CRLF endings. Neither may leak into
  // the first keyword or into the item text.
  auto s = parse("\xEF\xBB\xBFmenu 5\r\n  item 6 \"Six\"\r\nend\r\n");
  EXPECT_TRUE(s.errors.empty()) << all_errors(s.errors);
  EXPECT_EQ(s.menus.at(5).entries.at(0).text, "Six");
}

TEST(Resources, DisplayFormats) {
  // A format is a kind letter, a width w and decimals d; "free" maps to kind 'g'.
  EXPECT_EQ(kit::parse_display_format("f8.2")->w, 8);
  EXPECT_EQ(kit::parse_display_format("f8.2")->d, 2);
  EXPECT_EQ(kit::parse_display_format("e12.4")->kind, 'e');
  EXPECT_EQ(kit::parse_display_format("free")->kind, 'g');
  // Each of these is refused: missing width or decimals, unknown letter, trailing characters,
  // decimals not below the width (f8.8), and e with zero decimals.
  for (const char* bad : {"", "f8", "f.2", "f8.", "x8.2", "f8.8", "e8.0", "f8.2x", "free2"})
    EXPECT_FALSE(kit::parse_display_format(bad)) << bad;
  // Only formats the writer can write pass: E takes at most 40 decimals. Above that the lint refused
  // nothing and showing the field threw.
  EXPECT_EQ(kit::parse_display_format("e60.40")->d, 40);
  EXPECT_FALSE(kit::parse_display_format("e60.41"));
  EXPECT_FALSE(kit::parse_display_format("e64.50"));
  auto errs = kit::lint(parse("dialog 1 \"a\"\n  real 5 fmt e60.41\nend\n"));
  EXPECT_TRUE(has_error(errs, 2, "bad format")) << all_errors(errs);
  // A format that never went through the parser still shows the value.
  for (kit::DisplayFormat f : {kit::DisplayFormat{'e', 64, 50}, kit::DisplayFormat{'e', 8, 0},
                               kit::DisplayFormat{'f', 4, 9}, kit::DisplayFormat{'x', 8, 2}})
    EXPECT_EQ(kit::format_real_for_display(1.5, f), "1.5") << f.kind << f.w << "." << f.d;
}

// Deep nesting used to overflow the stack of the parser and the lint: a block beyond the limit is an
// error on its line and is passed over whole; what follows it still parses.
TEST(Resources, NestingBeyondTheLimitIsAnErrorWithItsLine) {
  // Depth 60000 is far beyond max_resource_nesting. Menus nest popups and dialogs nest rows, each
  // closed by as many ends.
  const int deep = 60000;
  for (bool menu : {true, false}) {
    std::string text = menu ? "menu 1\n" : "dialog 1 \"a\"\n";
    for (int k = 0; k < deep; ++k) text += menu ? "popup " + std::to_string(10 + k) + " \"p\"\n" : "row\n";
    for (int k = 0; k < deep; ++k) text += "end\n";
    text += menu ? "  item 7 \"after\"\nend\n" : "  button 7 \"after\"\nend\n";
    const auto set = parse(text);
    // Line 1 opens the menu or dialog; blocks 1 to the limit are lines 2 to limit + 1.
    const int first_too_deep = kit::max_resource_nesting + 2;
    EXPECT_TRUE(has_error(set.errors, first_too_deep, "nested deeper than")) << all_errors(set.errors);
    // Exactly one error: the blocks inside the passed-over one and their ends add no further
    // errors.
    EXPECT_EQ(set.errors.size(), 1u) << all_errors(set.errors);
    // The same error also appears in the lint's output for this set.
    EXPECT_TRUE(has_error(kit::lint(set), first_too_deep, "nested deeper than"));
    if (menu) {
      // Two entries: the outer popup, with everything below the limit, and item 7, read after the
      // skipped block's ends.
      ASSERT_EQ(set.menus.at(1).entries.size(), 2u);
      EXPECT_EQ(set.menus.at(1).entries.back().id, 7);
    } else {
      ASSERT_EQ(set.dialogs.at(1).body.size(), 2u);
      EXPECT_EQ(set.dialogs.at(1).body.back().id, 7);
    }
  }
  // Trees built in code go through the same limit in the lint.
  kit::ResourceSet set;
  kit::DialogDef d;
  d.id = 1;
  kit::ControlDef* at = &d.body.emplace_back();
  for (int k = 0; k < deep; ++k) {
    at->kind = kit::ControlKind::row;
    at->line = k + 2;
    at = &at->children.emplace_back();
  }
  set.dialogs[1] = std::move(d);
  EXPECT_TRUE(has_error(kit::lint(set), kit::max_resource_nesting + 3, "nested deeper than"));
}

TEST(Resources, FolderOfTestResourcesIsClean) {
  // Every file found under the folder is read, and the set must lint clean. Each dialog keeps its
  // path relative to the folder, and bitmaps keep their bytes (2001 has 73).
  auto s = kit::ResourceSet::from_folder(test_paths::source("kit/tests/data/resources"));
  auto errs = kit::lint(s);
  EXPECT_TRUE(errs.empty()) << all_errors(errs);
  EXPECT_EQ(s.menus.size(), 2u);
  EXPECT_EQ(s.dialogs.size(), 3u);
  ASSERT_TRUE(s.bitmaps.count(2001));
  EXPECT_EQ(s.bitmaps.at(2001).size(), 73u);
  EXPECT_EQ(s.dialogs.at(1669).file, "dialogs/1669.dlg");

  // A folder that does not exist yields exactly one error, not an exception and not an empty error
  // list.
  auto missing = kit::ResourceSet::from_folder(test_paths::source("kit/tests/data/no-such-folder"));
  EXPECT_EQ(missing.errors.size(), 1u);
}

TEST(Resources, EmbeddedTablesReadLikeFolders) {
  // The array includes the string's terminating NUL, hence sizeof menu - 1 below. The bitmap is
  // three plain bytes, stored as they are.
  static const unsigned char menu[] = "menu 7\n  item 8 \"Eight\"\nend\n";
  static const unsigned char png[] = {1, 2, 3};
  static const kit::EmbeddedFile files[] = {
      {"menus/7.menu", menu, sizeof menu - 1}, {"bitmaps/12.png", png, 3}, {"readme.txt", png, 3}};
  // Registration must come before embedded(), which reads the table as a folder. "bitmaps/12.png"
  // becomes bitmaps[12], and readme.txt adds no error.
  kit::register_embedded_files(files, 3);
  auto s = kit::ResourceSet::embedded();
  EXPECT_TRUE(s.errors.empty()) << all_errors(s.errors);
  EXPECT_EQ(s.menus.at(7).entries.at(0).text, "Eight");
  EXPECT_EQ(s.bitmaps.at(12).size(), 3u);
}

}  // namespace
