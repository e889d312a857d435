// The CSV export of the nodal curve last gathered: the default name, the save chooser, the checks of
// the chosen name, and the file.
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "curves/nodal_dialog.hpp"
#include "formats/nodal_curve_csv.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/window.hpp"

namespace curves {

namespace {

// Only trailing spaces are removed, and a string of blanks or an empty string gives an empty
// string, so a chosen name padded with blanks still ends in its extension for the check below.
std::string trimmed_right(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Whether an existing file can be opened for writing; nothing is created or cut here (the export
// replaces the file whole), and a pipe without a reader does not hold the open.
bool opens_for_writing(const std::string& path) {
  // A path that does not exist yet passes, because there is nothing to block the write; only
  // existence is tested here.
  if (::access(path.c_str(), F_OK) != 0) return true;
  // Any failure to open, such as missing permission or a pipe with no reader (which fails at once
  // because of O_NONBLOCK), gives false. On success the descriptor is closed at once, because only
  // the test matters.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

// Groups 1, 2, 4 and 5 each name one quantity. The other groups pick a name by component, clamped
// into 1..n, so out-of-range components take the first or last name. For example, group 7 with
// component 9 gives "StressAv" and component 0 gives "StressX". Unknown groups give an empty tag.
std::string nodal_quantity_tag(int group, int component) {
  static constexpr const char* coord[3] = {"CoordX", "CoordY", "CoordZ"};
  static constexpr const char* vel[3] = {"VelX", "VelY", "VelZ"};
  static constexpr const char* stress[8] = {"StressX",  "StressY",  "StressZ",   "StressXY",
                                            "StressYZ", "StressZX", "StressEff", "StressAv"};
  static constexpr const char* strain[7] = {"StrainX",  "StrainY",  "StrainZ",  "StrainXY",
                                            "StrainYZ", "StrainZX", "StrainEff"};
  static constexpr const char* rate[8] = {"StrRateX",  "StrRateY",  "StrRateZ",   "StrRateXY",
                                          "StrRateYZ", "StrRateZX", "StrRateEff", "StrRateVol"};
  const auto pick = [&](const char* const* names, int n) { return names[std::clamp(component, 1, n) - 1]; };
  switch (group) {
    case 1:
      return "PeakT";
    case 2:
      return "Damage";
    case 3:
      return pick(coord, 3);
    case 4:
      return "Temp";
    case 5:
      return "CurrD";
    case 6:
      return pick(vel, 3);
    case 7:
      return pick(stress, 8);
    case 8:
      return pick(strain, 7);
    case 9:
      return pick(rate, 8);
    default:
      return {};
  }
}

// case_for_scan drops trailing blanks and the last four characters. For example, "run/case.dat",
// object 2, node 15, group 7 and component 7 give "run/case_Obj2_Node15_StressEff.csv". A data
// path shorter than five characters leaves the prefix empty.
std::string nodal_csv_default_name(const std::string& data_path, int object, int node_index, int group, int component) {
  return case_for_scan(data_path) + "_Obj" + std::to_string(object) + "_Node" + std::to_string(node_index) + "_" +
         nodal_quantity_tag(group, component) + ".csv";
}

void export_nodal_curve_csv(NodalDialogContext& ctx, NodalCurveSet& set) {
  const std::string proposed =
      nodal_csv_default_name(ctx.data_path, set.selected_object, set.node_index, set.group, set.component);
  // chosen is empty when the chooser is cancelled, and that ends the export without a message.
  const auto chosen = kit::choose_save_file("Comma-separated values|*.csv;*.CSV|", nodal_export_title, proposed, 1);
  // The lambda is invoked at once, so every early return still reaches the cursor reset and the
  // pick-state restore after it.
  [&] {
    if (!chosen) return;
    const std::string path = trimmed_right(*chosen);
    // Only the last four characters are compared, so ".Csv" is rejected, and a name shorter than
    // four characters is compared whole and always fails.
    const std::string tail = path.size() >= 4 ? path.substr(path.size() - 4) : path;
    if (tail != ".csv" && tail != ".CSV") {
      kit::message_box(kit::bb_ok, kit::bi_exclamation, "File type must be *.csv", nodal_export_title);
      return;
    }
    std::error_code ec;
    // exists reports false when the check itself errors, so such a path skips the prompt. Any
    // prompt result other than 1 leaves the file alone.
    if (std::filesystem::exists(path, ec) &&
        kit::message_box(kit::bb_yes_no, kit::bi_question,
                         "The selected file already exists. Do you want to replace it?", nodal_export_title) != 1)
      return;
    if (!opens_for_writing(path)) {
      kit::message_box(kit::bb_ok, kit::bi_exclamation, "The selected file is open. Cannot export nodal result curve.",
                       nodal_export_title);
      return;
    }
    const int n = std::min({set.history.point_count, set.history.step_numbers.count(), set.y_values.count()});
    formats::nodal_curve_csv::Content c;
    // The step is clamped to ±2e9 before rounding, so the int32 cast stays in range.
    c.chosen_step = static_cast<std::int32_t>(std::lround(std::clamp(ctx.chosen_step, -2.0e9f, 2.0e9f)));
    c.object = set.selected_object;
    c.node_index = set.node_index;
    c.x = set.x;
    c.y = set.y;
    c.z = set.z;
    c.r = set.r;
    c.s = set.s;
    c.y_title = set.y_title;
    c.absolute = set.absolute == 1;
    const std::size_t count = std::size_t(std::max(n, 0));
    // The spans borrow set's arrays without copying them, so set must stay alive until write
    // returns.
    c.steps = std::span<const float>(set.history.step_numbers.data(), count);
    c.times = std::span<const float>(set.history.times.data(), count);
    c.values = std::span<const float>(set.y_values.data(), count);
    if (!formats::nodal_curve_csv::write(path, c))
      kit::message_box(kit::bb_ok, kit::bi_exclamation, "The nodal result curve could not be written to " + path,
                       nodal_export_title);
  }();
  // This step runs whatever the outcome, including a cancel: the cursor is reset and picking
  // returns to node picking.
  kit::set_cursor(0);
  ctx.pick_state = core::PickState::point_info;
  kit::DialogRef{nodal_dialog}.put_string(6261, "Pick node >>");
}

}  // namespace curves
