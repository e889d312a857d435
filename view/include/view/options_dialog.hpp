#pragma once
// The Options dialog (101): fill it from the display options, read it back on OK, and the "All" buttons of
// its five hide lists. The dialog's other events (resets, the cut and mirror boxes, "Flip normal") act at
// once and belong to the main routine.

#include <array>
#include <span>
#include <string>
#include <vector>

#include "core/view_state.hpp"

namespace view {

inline constexpr int options_dialog_id = 101;

// List boxes of the dialog, in the order of the "All" buttons 6564-6568 (modes 3-7).
inline constexpr std::array<int, 5> options_list_boxes{6559, 6560, 6561, 6562, 6563};
enum OptionsList : int { electrodes = 0, workpieces = 1, coatings = 2, interfaces = 3, tools = 4 };

// One hide list as the last fill put it into its list box. OK reads the selection back against it, so it
// lives as long as the program.
struct OptionsListEntries {
  std::vector<std::string> texts;  // the object or tool number in decimal
  std::vector<int> numbers;        // object or tool number of each entry
  std::vector<int> selected;       // 1 = selected, which hides the object or tool
  int count = 0;
};

struct OptionsDialogData {
  std::array<OptionsListEntries, 5> lists;
  // The last OK was refused (nothing read): the dialog stays open for the entries to be put right.
  bool refused = false;
};

// The box of an OK refused because "Cut" is checked with points that span no plane.
inline constexpr const char* cut_no_plane_title = "Options";
inline constexpr const char* cut_no_plane_text =
    "The three points of the cut do not span a plane: two of them are equal, or all three lie on one line.\r\n"
    "The cut stays as it was.";

// What the dialog shows of the case: its objects (kind per object: 1 electrode, 2 workpiece, 3 coating,
// -1 interface, others in no list) and its tools.
struct OptionsCase {
  int object_count = 0;
  std::span<const int> object_kinds;  // object_count entries; missing ones count as no list
  int tool_count = 0;
};

// Words of the shown distribution the dialog depends on: availability 1 or more offers "Max melting point";
// a keep flag of 0 clears the limit at OK.
struct MeltingWords {
  int availability = 0;
  int keep = 0;
};

enum class OptionsMode : int { fill = 1, ok = 2, all_first = 3, all_last = 7 };

// Acts for dialog 101 only. Mode 1 fills the dialog, 2 reads it back (OK), 3-7 toggle all entries of one
// hide list. OK with "Cut" checked and points that span no plane reads nothing: it shows one box and
// sets `data.refused`. Every call first re-creates, all visible, a visibility array whose length is not its count.
void run_options_dialog(int dialog, int mode, core::DisplayOptions& d, OptionsDialogData& data, const OptionsCase& c,
                        const MeltingWords& melting);

}  // namespace view
