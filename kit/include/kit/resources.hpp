#pragma once
// Resource files: menus (*.menu) and dialogs (*.dlg), parsed into plain trees; lint over a whole set.
//
// Syntax (both kinds): one statement per line; '#' starts a comment; strings in double quotes with \" and \\;
// ids are integers; blocks end with `end`; attributes follow in any order.
//
//   menu <id>                         item <id> "text" [greyed] [checked]
//     popup <id> "text" [greyed] ... end        separator
//   end
//
//   dialog <id> "title" [width W]
//     <kind> [id] ["caption"] [attributes]      kinds: int spin real text label check radio combo list multilist
//     group [id] "caption" ... end                     trackbar progress picture button separator
//     radiogroup ... end   row [right] ... end   grid N ... end ('-' is an empty cell)   column W ... end
//   end
//   attributes: value "text" | value N, checked, select N, items "a" "b" ..., range LO HI, min LO, max HI,
//     fmt f8.2|e12.4|free, disabled, readonly, hidden, offscreen, default, cancel, width W, lines N, rows N, size W H,
//     bitmap N
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum class ControlKind {
  int_edit,
  spin,
  real_edit,
  text,
  label,
  check,
  radiogroup,
  radio,
  combo,
  list,
  multilist,
  trackbar,
  progress,
  picture,
  button,
  group,
  separator,
  row,
  grid,
  column,
  empty_cell  // layout only
};
const char* kind_name(ControlKind);  // the resource keyword ("int", "spin", ...)
bool kind_takes_focus(ControlKind);  // edits, check, radio, combo, lists, trackbar, button
bool kind_is_edit(ControlKind);      // int, spin, real, text
bool kind_is_layout(ControlKind);    // radiogroup, group, row, grid, column, empty_cell, separator
bool kind_shows_value(ControlKind);  // edits, combo, lists, trackbar, progress: a form row when captioned

struct ControlDef {
  ControlKind kind = ControlKind::label;
  int id = 0;  // 0: none (labels, groups, separators and layout blocks may have none)
  std::string caption;
  std::string name;  // name "text": how messages name a value control whose caption stands apart
  int line = 0;      // line in its file

  std::optional<std::string> value_text;  // value "text"
  std::optional<long long> value_number;  // value N (radio: its 1-based value in the group)
  bool checked = false;
  int select = 0;  // 1-based, 0 = none
  std::vector<std::string> items;
  std::optional<double> lo, hi;  // range LO HI, min LO, max HI (inclusive)
  std::string fmt;               // "f8.2", "e12.4", "free" (lower case); empty: none given
  bool disabled = false, readonly = false, hidden = false, offscreen = false, is_default = false;
  bool is_cancel = false;            // the button Escape presses (a button captioned "Cancel" without it)
  bool any_text = false;             // int/spin/real: a typed text that is not a number is kept for the program
  bool right = false;                // row right
  int width = 0;                     // dialog units (edits, lists) or column width
  int lines = 0, rows = 0;           // text lines N, list rows N
  int size_w = 0, size_h = 0;        // picture size W H (dialog units)
  int bitmap = 0;                    // picture bitmap N
  int grid_columns = 0;              // grid N
  std::vector<ControlDef> children;  // group, radiogroup, row, grid, column
};

struct DialogDef {
  int id = 0;
  std::string title;
  int width = 0;  // initial visible width in dialog units (0: natural width)
  std::vector<ControlDef> body;
  std::string file;
  int line = 0;
};

enum class MenuEntryKind { item, popup, separator };
struct MenuEntryDef {
  MenuEntryKind kind = MenuEntryKind::item;
  int id = 0;
  std::string text;
  bool greyed = false, checked = false;
  int line = 0;
  std::vector<MenuEntryDef> children;  // popup
};
struct MenuDef {
  int id = 0;
  std::vector<MenuEntryDef> entries;
  std::string file;
  int line = 0;
};

struct ResourceError {
  std::string file;
  int line = 0;  // 0: the file as a whole
  std::string reason;
};

struct ResourceSet {
  std::map<int, MenuDef> menus;
  std::map<int, DialogDef> dialogs;
  std::map<int, std::vector<std::uint8_t>> bitmaps;  // bitmaps/<id>.png
  std::vector<std::uint8_t> splash;                  // splash.png
  std::vector<ResourceError> errors;                 // parse errors (a set with errors is still usable)

  // Reads menus/*.menu, dialogs/*.dlg, bitmaps/<id>.png and splash.png below `folder`.
  static ResourceSet from_folder(const std::filesystem::path& folder);
  // The files compiled into the program by the CMake function kit_embed_resources(<target> <dir>).
  static ResourceSet embedded();
};

// Blocks (popups, groups, rows, grids, columns, radiogroups) nest at most this deep. A deeper block is
// an error on its line and is passed over whole, so no reader of the trees recurses without bound.
constexpr int max_resource_nesting = 32;

// Parses one file's text into `into` (a file may hold several blocks). Errors go to into.errors.
void parse_resources(std::string_view text, std::string_view file_name, ResourceSet& into);
// Adds one file by its path inside a resource folder ("menus/30001.menu", "dialogs/104.dlg", "bitmaps/2001.png",
// "splash.png"); other names are ignored.
void add_resource_file(std::string_view relative_path, std::vector<std::uint8_t> bytes, ResourceSet& into);

// Checks beyond parsing: ids unique within a dialog; button ids unique across all dialogs; every radio inside a
// radiogroup; at most one default button per dialog; formats valid and wide enough for their range; select within
// items; picture bitmaps present; menu ids unique over all menus; nesting within max_resource_nesting.
// Parse errors are included.
std::vector<ResourceError> lint(const ResourceSet&);

// A display format: 'f' (Fw.d), 'e' (Ew.d) or free. Empty text or a bad one gives nullopt.
struct DisplayFormat {
  char kind = 'g';  // 'f', 'e', 'g' (free)
  int w = 0, d = 0;
};
std::optional<DisplayFormat> parse_display_format(std::string_view);

// Registration used by the generated table of kit_embed_resources.
struct EmbeddedFile {
  const char* path;
  const unsigned char* data;
  std::size_t size;
};
void register_embedded_files(const EmbeddedFile* files, std::size_t count);

}  // namespace kit
