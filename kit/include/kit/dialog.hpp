#pragma once
// Dialogs built from resources and their fields, addressed by id. Dialog and control ids are scoped per dialog.
//
// Every field operation exists twice: as a member of DialogRef{id} (names its dialog; what new code uses) and as
// a free function acting on the current dialog (for routing that works on "the dialog the user works in").
//
// Rules:
// - Missing control or no such dialog: put and state calls do nothing; get returns nullopt, so the caller's
//   variable keeps its value. The miss is logged (kit::model::misses(), kit/model.hpp).
// - Not a number: get_integer/get_real return nullopt when the text (trimmed) is empty or not a number.
//   Accepted: Fortran free-format numbers (12, -1.5, 1.5E3, 1.5D3, .5) with blanks around.
// - put_real writes the value with the field's display format (fmt f8.2 -> "12.50", e12.4 -> "0.1235E+02",
//   free -> the shortest text that reads back to the same 32-bit value), leading blanks trimmed; a value too wide
//   for its format keeps the format's decimals with no width limit (never asterisks).
// - Ranges apply to user input only; programmatic puts are stored as given.
// - States: 0 disabled, 1 enabled, 2 read-only (other kinds than edits treat it as disabled), 3 hidden.
// - put_string strips trailing blanks.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit {

enum FieldState : int { fs_disabled = 0, fs_enabled = 1, fs_read_only = 2, fs_hidden = 3 };
enum class ShowMode { modeless, semi_modeless };
constexpr int default_position = -1;  // centred over the main window

void load_dialog(int id);    // once per dialog at start-up; values persist for the run; unknown id: nothing
void select_dialog(int id);  // unknown (not loaded) id: no dialog is current, field calls do nothing
int current_dialog();        // 0 when none

struct DialogRef {
  int id = 0;

  bool exists() const;  // loaded
  void show(int x = default_position, int y = default_position, ShowMode = ShowMode::modeless) const;
  void hide() const;
  bool shown() const;
  void set_width(int dlu) const;  // width only (232/376/730): content beyond it is clipped
  void set_title(std::string_view) const;
  bool has_field(int field) const;

  void set_field_state(int field, int state) const;
  std::optional<int> field_state(int field) const;
  void clear_field(int field) const;                       // shown blank; get_integer/get_real -> nullopt
  void put_string(int field, std::string_view) const;      // edits, labels, group/button/radio/check captions
  std::optional<std::string> get_string(int field) const;  // any control with text
  void put_integer(int field, int) const;
  std::optional<int> get_integer(int field) const;  // int and spin (any edit)
  void put_real(int field, double) const;
  std::optional<double> get_real(int field) const;
  void put_check(int field, int on) const;
  std::optional<int> get_check(int field) const;     // 0/1
  void put_radio(int button) const;                  // checks it, unchecks the rest of its group
  void put_radio_index(int first, int index) const;  // 0 or out of range: no button checked
  std::optional<int> get_radio(int first) const;     // 1-based value in the group of `first`, 0 = none
  void put_list(int field, std::span<const std::string> items, int selected) const;  // combo/list; 0 = none
  void put_choice(int field, int index) const;   // select an item (1-based, 0 none), items unchanged
  std::optional<int> get_list(int field) const;  // 1-based, 0 = none
  void put_list_flags(int field, std::span<const std::string> items, std::span<const int> flags) const;
  std::optional<std::vector<int>> get_list_flags(int field) const;  // multilist: 1 selected, 0 not
  void set_trackbar_range(int field, int lo, int hi) const;
  // The range the user's typing must meet in an int, spin or real field (inclusive; the text shown stays).
  void set_edit_range(int field, std::optional<double> lo, std::optional<double> hi) const;
  void put_trackbar(int field, int pos) const;
  std::optional<int> get_trackbar(int field) const;
  void put_progress(int field, int percent) const;   // 0..100, painted at once
  void put_picture(int field, int bitmap_id) const;  // bitmap resource into a picture field
};

// The program's own upper limit for a number typed into a field, tighter than its range: a spin that
// chooses one of a count of items takes at most the count. Asked whenever a typed value is checked (on
// leaving the field, on Enter); nullopt leaves the range alone. A value beyond it is refused as one beyond
// the range is, its box naming the limit. Programmatic puts and the arrows are not affected. Cleared by stop.
using TypedLimit = std::function<std::optional<double>(int dialog, int field)>;
void set_typed_limit(TypedLimit);

// The same on the current dialog.
void show_dialog(int x = default_position, int y = default_position, ShowMode = ShowMode::modeless);
void hide_dialog();
void set_dialog_width(int dlu);
void set_dialog_title(std::string_view);
void set_field_state(int field, int state);
void clear_field(int field);
void put_string(int field, std::string_view);
std::optional<std::string> get_string(int field);
void put_integer(int field, int);
std::optional<int> get_integer(int field);
void put_real(int field, double);
std::optional<double> get_real(int field);
void put_check(int field, int on);
std::optional<int> get_check(int field);
void put_radio(int button);
void put_radio_index(int first, int index);
std::optional<int> get_radio(int first);
void put_list(int field, std::span<const std::string> items, int selected);
void put_choice(int field, int index);
std::optional<int> get_list(int field);
void put_list_flags(int field, std::span<const std::string> items, std::span<const int> flags);
std::optional<std::vector<int>> get_list_flags(int field);
void set_trackbar_range(int field, int lo, int hi);
void put_trackbar(int field, int pos);
std::optional<int> get_trackbar(int field);
void put_progress(int field, int percent);
void put_picture(int field, int bitmap_id);

}  // namespace kit
