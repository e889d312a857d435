#pragma once
// The backend-independent models behind the API: what every backend mirrors (Qt) or is (headless).
// Backends and tests read them; only the kit core and the backend-side functions of kit/backend.hpp change them.
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kit/dialog.hpp"
#include "kit/message.hpp"
#include "kit/resources.hpp"
#include "kit/window.hpp"

namespace kit {

// One control of a loaded dialog (layout blocks are not fields; groups and labels are).
struct FieldModel {
  int id = 0;
  ControlKind kind = ControlKind::label;
  const ControlDef* def = nullptr;  // its resource entry (owned by the DialogModel)
  int state = fs_enabled;
  std::string caption;                  // label/group/button/check/radio text, caption of a value control
  std::string text;                     // edits: the shown text; combo: the selected item's text is in items
  bool blank = false;                   // cleared: shown empty, integer and real gets give nullopt
  int value = 0;                        // check/radio 0|1; combo/list selection 1-based (0 none); trackbar
                                        // position; progress percent; picture bitmap id
  std::vector<std::string> items;       // combo, list, multilist
  std::vector<int> flags;               // multilist: 1 selected, 0 not (one per item)
  std::optional<double> lo, hi;         // user-input range (trackbar: its range, default 0..100)
  std::optional<DisplayFormat> format;  // real fields
  int group_first = 0;                  // radio: id of the first radio of its group
  int radio_value = 0;                  // radio: its 1-based value in the group
  bool offscreen = false;
  bool is_default = false;
  bool is_cancel = false;         // marked `cancel` in its resource
  int column_x = 0;               // left edge (dialog units) of the controls of its top-level column (the
                                  // column's margin inside): clipped when it lies at or beyond the dialog's
                                  // visible width
  bool dirty = false;             // changed by the user since the focus came to it
  bool typed = false;             // edits: typed into since the field was last reported
  std::string accepted;           // edits: last accepted text (a typed value out of range reverts to it)
  std::vector<std::string> puts;  // history of programmatic puts, as text ("12.50", "64", "<clear>", ...)
};

struct DialogModel {
  // The fields point into `def`: a dialog model is moved, never copied.
  DialogModel() = default;
  DialogModel(const DialogModel&) = delete;
  DialogModel& operator=(const DialogModel&) = delete;
  DialogModel(DialogModel&&) = default;
  DialogModel& operator=(DialogModel&&) = default;

  int id = 0;
  DialogDef def;  // copy of its resource
  std::string title;
  int width = 0;  // visible width in dialog units
  bool width_set = false;  // the program chose the width: what lies beyond it is clipped on purpose
  bool shown = false;
  ShowMode mode = ShowMode::modeless;
  int x = default_position, y = default_position;
  int show_count = 0;
  int focus = 0;                     // control holding the focus in this dialog (0: none yet)
  std::vector<FieldModel> fields;    // file order (= tab order for the focusable ones)
  std::map<int, std::size_t> index;  // id -> position in fields
};

enum class MenuNodeKind { item, popup, separator };
struct MenuNode {
  MenuNodeKind kind = MenuNodeKind::item;
  int id = 0;
  std::string text;
  bool enabled = true;
  bool checked = false;
  std::vector<MenuNode> children;
};
struct MenuModel {
  int id = 0;
  std::vector<MenuNode> entries;
};

struct MainWindowModel {
  bool open = false;
  std::string title;
  int menu_id = 0;
  std::string status;
  int cursor = cursor_arrow;
  bool busy = false;   // waiting for an outside program: busy cursor, input discarded
  int busy_ticks = 0;  // ticks of the current or last busy wait
  bool busy_cancel = false;  // the user asked to end the program waited for
  bool split = false;
  std::array<int, 2> panes{0, 0};
  int share_percent = 0;
  int next_pane = 1;
};

// A put/get/state call on a field the dialog lacks, or with no current dialog.
struct FieldMiss {
  std::string op;  // "put_real", "get_integer", "set_field_state", ...
  int dialog = 0;  // 0: no dialog
  int field = 0;
};

namespace model {

const ResourceSet& resources();
std::map<int, DialogModel>& dialogs();
DialogModel* find_dialog(int id);  // loaded dialogs only
FieldModel* find_field(int dialog, int field);
std::map<int, MenuModel>& menus();  // every menu of the resources, instantiated by use_resources
MenuNode* find_menu_node(int id, int* menu_id = nullptr);
MainWindowModel& main_window();
std::deque<Message>& queue();
const std::map<int, bool>& enabled_types();
std::vector<FieldMiss>& misses();
int current_dialog_id();
std::vector<std::string>& folder_changes();  // current folders set by open choosers (make_current)

// Pixel sizes: the main client area comes from the backend; panes divide its width by the share.
Size2 pane_size(int pane);  // 0: the main area; unknown pane: {0, 0}

}  // namespace model

// The control's column lies at or beyond the dialog's visible width: it is on no screen.
inline bool beyond_visible_width(const DialogModel& d, const FieldModel& f) {
  return d.width > 0 && f.column_x >= d.width;
}
// A control Tab stops at: one that takes the focus and that the user can change now (not disabled,
// read-only, hidden or off-screen, and within the dialog's visible width).
bool takes_tab_stop(const DialogModel&, const FieldModel&);

// Display of reals and parsing of typed numbers, as the dialog fields use them.
std::string format_real_for_display(double v, const std::optional<DisplayFormat>& fmt);
std::optional<double> parse_fortran_real(std::string_view text);  // trimmed; Fortran free format
std::optional<long long> parse_fortran_integer(std::string_view text);

}  // namespace kit
