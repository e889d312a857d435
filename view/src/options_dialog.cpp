// The Options dialog's fill, OK and "All" buttons.
#include "view/options_dialog.hpp"

#include <optional>
#include <vector>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "view/cut_plane.hpp"

namespace view {

namespace {

using core::DisplayOptions;

// The first three fields are light 1's components, the next three light 2's.
constexpr int light_fields[6] = {1018, 1019, 1020, 1021, 1022, 1023};
// Cut plane point fields, point by point, x y z each.
constexpr int cut_fields[3][3] = {{1046, 1047, 1048}, {1056, 1057, 1058}, {1069, 1070, 1071}};
constexpr int mirror_boxes[3] = {1060, 1061, 1062};

// Any change of count resets every flag to 1 (shown), so earlier choices are lost. A negative
// count is taken as 0.
void ensure_visibility(core::OneBased<int, 1>& v, int count) {
  if (count < 0) count = 0;
  if (!v.exists() || v.extent(1) != count) v = core::OneBased<int, 1>::filled({count}, 1);
}

// Maps an object kind to its list index, or -1 for a kind with no list.
int list_of_kind(int kind) {
  switch (kind) {
    case 1:
      return electrodes;
    case 2:
      return workpieces;
    case 3:
      return coatings;
    case -1:
      return interfaces;
    default:
      return -1;
  }
}

// A selected line marks a hidden entry: a visible flag of 1 gives selection 0.
void add_entry(OptionsListEntries& l, int number, int visible) {
  l.texts.push_back(std::to_string(number));
  l.numbers.push_back(number);
  l.selected.push_back(1 - visible);
  ++l.count;
}

// data.lists is indexed in step with options_list_boxes.
void put_lists(const kit::DialogRef& dlg, const OptionsDialogData& data) {
  for (std::size_t k = 0; k < options_list_boxes.size(); ++k)
    dlg.put_list_flags(options_list_boxes[k], data.lists[k].texts, data.lists[k].selected);
}

// The cut plane as stored, 3 x 3; a missing or short array is taken as the default plane.
core::OneBased<float, 2>& cut_plane(DisplayOptions& d) {
  if (!d.cut_plane.exists() || d.cut_plane.extent(1) < 3 || d.cut_plane.extent(2) < 3)
    d.cut_plane = core::default_cut_plane();
  // Returns a reference into d, so reads write the stored plane directly.
  return d.cut_plane;
}

// The target keeps its value when the dialog yields none. read_check below does the same.
void read_real(const kit::DialogRef& dlg, int field, float& into) {
  if (const std::optional<double> v = dlg.get_real(field)) into = static_cast<float>(*v);
}

void read_check(const kit::DialogRef& dlg, int field, bool& into) {
  if (const std::optional<int> v = dlg.get_check(field)) into = *v != 0;
}

void fill(const kit::DialogRef& dlg, DisplayOptions& d, OptionsDialogData& data, const OptionsCase& c,
          const MeltingWords& melting) {
  for (int i = 0; i < 3; ++i) {
    dlg.put_real(light_fields[i], d.light_1[i]);
    dlg.put_real(light_fields[3 + i], d.light_2[i]);
  }
  dlg.put_real(6649, d.deformation_scale);
  dlg.put_real(1024, d.colour_min);
  dlg.put_real(1025, d.colour_max);
  dlg.put_integer(6551, d.element_resolution);

  // Rebuilt from nothing, so the entries match exactly this fill; read_list and toggle_all depend
  // on that.
  data = {};
  for (int i = 1; i <= c.object_count; ++i) {
    // Objects past the end of object_kinds count as kind 0 and get no list entry.
    const int kind = i <= static_cast<int>(c.object_kinds.size()) ? c.object_kinds[i - 1] : 0;
    const int list = list_of_kind(kind);
    // The visibility arrays were sized to the case's counts before fill runs, so i and t are in
    // range.
    if (list >= 0) add_entry(data.lists[list], i, d.visible_objects(i));
  }
  for (int t = 1; t <= c.tool_count; ++t) add_entry(data.lists[tools], t, d.visible_tools(t));
  put_lists(dlg, data);

  dlg.put_check(1060, d.mirror_xy);
  dlg.put_check(1061, d.mirror_yz);
  dlg.put_check(1062, d.mirror_zx);
  // Schemes outside 1 to 3 show as radio index 0. read_back ignores index 0, so such a scheme is
  // kept.
  dlg.put_radio_index(1039, d.colour_scheme >= 1 && d.colour_scheme <= 3 ? d.colour_scheme : 0);

  // Without melting data, the melting box is disabled and the maximum colour field stays editable.
  if (melting.availability < 1) {
    dlg.set_field_state(1655, kit::fs_disabled);
    dlg.set_field_state(1025, kit::fs_enabled);
  } else {
    dlg.set_field_state(1655, kit::fs_enabled);
    dlg.put_check(1655, d.max_melting_point_on);
    // The maximum colour field is locked while the maximum melting point is on.
    dlg.set_field_state(1025, d.max_melting_point_on ? kit::fs_disabled : kit::fs_enabled);
  }

  // The point fields and "Flip normal" follow "Cut" as its own click sets them, so that a refill after
  // a "Cancel" leaves no enabled point fields beside an unchecked box.
  dlg.put_check(1035, d.cut_plane_on);
  // May replace a missing or short plane with the default, so fill can change d.
  const auto& p = cut_plane(d);
  const int cut_state = d.cut_plane_on ? kit::fs_enabled : kit::fs_disabled;
  for (int pt = 1; pt <= 3; ++pt)
    for (int r = 1; r <= 3; ++r) {
      // p(r, pt) stores coordinate r of point pt as row and column, while cut_fields is indexed
      // point first.
      dlg.put_real(cut_fields[pt - 1][r - 1], p(r, pt));
      dlg.set_field_state(cut_fields[pt - 1][r - 1], cut_state);
    }
  dlg.set_field_state(1032, cut_state);

  dlg.put_check(6321, d.contact_points_shown);
  dlg.put_real(6323, d.contact_point_radius);
  // The radius field is editable only while contact points are shown.
  dlg.set_field_state(6323, d.contact_points_shown ? kit::fs_enabled : kit::fs_disabled);
}

// One list's selection read back onto its visibility array. Entries of the last fill that name an object or
// tool the array no longer has (the count changed while the dialog was open) are passed over.
void read_list(const kit::DialogRef& dlg, int box, const OptionsListEntries& l, core::OneBased<int, 1>& visible) {
  const std::optional<std::vector<int>> sel = dlg.get_list_flags(box);
  for (int k = 0; k < l.count; ++k) {
    const int n = l.numbers[k];
    if (n < 1 || n > visible.extent(1)) continue;
    // When the dialog yields no flags, or fewer than the fill made, the fill's own selection is
    // used.
    const int flag = sel && k < static_cast<int>(sel->size()) ? (*sel)[k] : l.selected[k];
    // Selected (1) becomes hidden (0).
    visible(n) = 1 - flag;
  }
}

// Each field overwrites its option only when the dialog yields a value.
void read_back(const kit::DialogRef& dlg, DisplayOptions& d, const OptionsDialogData& data,
               const MeltingWords& melting) {
  for (int i = 0; i < 3; ++i) {
    read_real(dlg, light_fields[i], d.light_1[i]);
    read_real(dlg, light_fields[3 + i], d.light_2[i]);
  }
  read_real(dlg, 6649, d.deformation_scale);
  read_real(dlg, 1024, d.colour_min);
  read_real(dlg, 1025, d.colour_max);

  // The tools list writes visible_tools; every other list writes visible_objects.
  for (std::size_t k = 0; k < options_list_boxes.size(); ++k)
    read_list(dlg, options_list_boxes[k], data.lists[k], k == tools ? d.visible_tools : d.visible_objects);

  read_check(dlg, 1060, d.mirror_xy);
  read_check(dlg, 1061, d.mirror_yz);
  read_check(dlg, 1062, d.mirror_zx);
  // No button checked (a scheme the dialog has no button for): the scheme stays.
  if (const std::optional<int> s = dlg.get_radio(1039); s && *s >= 1) d.colour_scheme = *s;

  if (melting.availability >= 1) {
    read_check(dlg, 1655, d.max_melting_point_on);
    // A keep word of 0 turns the option off whatever the box says.
    if (melting.keep == 0) d.max_melting_point_on = false;
  }

  read_check(dlg, 1035, d.cut_plane_on);
  auto& p = cut_plane(d);
  for (int pt = 1; pt <= 3; ++pt)
    for (int r = 1; r <= 3; ++r) read_real(dlg, cut_fields[pt - 1][r - 1], p(r, pt));
  read_check(dlg, 6321, d.contact_points_shown);
  read_real(dlg, 6323, d.contact_point_radius);
  // element_resolution is read as an integer rather than through read_real.
  if (const std::optional<int> n = dlg.get_integer(6551)) d.element_resolution = *n;
}

// With "Cut" checked, the three points typed must span a plane, the one the cut is drawn by.
bool cut_spans_plane(const kit::DialogRef& dlg, DisplayOptions& d) {
  // When the check cannot be read, the stored cut state decides. An unchecked cut is always
  // accepted.
  if (!dlg.get_check(1035).value_or(d.cut_plane_on ? 1 : 0)) return true;
  // Works on a copy, so a refusal leaves the stored points unchanged, though cut_plane may already
  // have installed the default.
  core::OneBased<float, 2> p = cut_plane(d);
  for (int pt = 1; pt <= 3; ++pt)
    for (int r = 1; r <= 3; ++r) read_real(dlg, cut_fields[pt - 1][r - 1], p(r, pt));
  return make_cut_plane(p, true).active;
}

void toggle_all(const kit::DialogRef& dlg, OptionsListEntries& l, int box) {
  // Falls back to the fill's selection when the dialog yields no flags.
  std::vector<int> sel = dlg.get_list_flags(box).value_or(l.selected);
  // Pads missing lines as unselected, or drops extra ones.
  sel.resize(l.texts.size(), 0);
  bool any_unselected = false;
  for (int s : sel) any_unselected = any_unselected || s == 0;
  // If any line is unselected, every line becomes selected; otherwise every line is cleared.
  // {1,0,1} becomes {1,1,1}, and {1,1,1} becomes {0,0,0}.
  for (int& s : sel) s = any_unselected ? 1 : 0;
  l.selected = sel;
  dlg.put_list_flags(box, l.texts, l.selected);
}

}  // namespace

void run_options_dialog(int dialog, int mode, DisplayOptions& d, OptionsDialogData& data, const OptionsCase& c,
                        const MeltingWords& melting) {
  // Runs on every call, even for other dialogs, so the arrays always match the case's counts.
  ensure_visibility(d.visible_objects, c.object_count);
  ensure_visibility(d.visible_tools, c.tool_count);
  if (dialog != options_dialog_id) return;
  const kit::DialogRef dlg{options_dialog_id};
  if (mode == static_cast<int>(OptionsMode::fill)) {
    fill(dlg, d, data, c, melting);
  } else if (mode == static_cast<int>(OptionsMode::ok)) {
    // On refusal nothing is read back; the caller sees data.refused.
    data.refused = !cut_spans_plane(dlg, d);
    if (data.refused) {
      kit::message_box(kit::bb_ok, kit::bi_exclamation, cut_no_plane_text, cut_no_plane_title);
      return;
    }
    read_back(dlg, d, data, melting);
  } else if (mode >= static_cast<int>(OptionsMode::all_first) && mode <= static_cast<int>(OptionsMode::all_last)) {
    // The mode's offset from all_first picks the list and its box.
    const int k = mode - static_cast<int>(OptionsMode::all_first);
    toggle_all(dlg, data.lists[k], options_list_boxes[k]);
  }
}

}  // namespace view
