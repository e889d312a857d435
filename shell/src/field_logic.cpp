// The field logic the main routine performs itself: dependent field states, exclusive check boxes, the
// range check of the building-block coordinates, the surface-condition slider, the programme count of
// wizard step 5 and the widths and titles of the wizard and surface dialogs.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "kit/dialog.hpp"
#include "locals.hpp"
#include "shell/routing.hpp"

namespace shell {

namespace {

// The fields that follow the Cut box (1035): they are enabled when it is ticked and disabled
// otherwise.
constexpr int cut_controls[] = {1046, 1047, 1048, 1056, 1057, 1058, 1069, 1070, 1071, 1032};
constexpr kit::DialogRef options_dialog{101};

void set_cut_controls(int state) {
  for (int f : cut_controls) options_dialog.set_field_state(f, state);
}

// "Cut" and the mirrors exclude each other at once, in the boxes and in the stored flags, so that even a
// "Cancel" never leaves both on.
void options_cut_changed(AppState& app) {
  // A check that cannot be read counts as off. Every change of Cut clears all three mirror flags
  // and boxes, whether Cut went on or off.
  const int on = options_dialog.get_check(1035).value_or(0);
  set_cut_controls(on == 1 ? kit::fs_enabled : kit::fs_disabled);
  app.display.mirror_xy = app.display.mirror_yz = app.display.mirror_zx = false;
  for (int f : {1060, 1061, 1062}) options_dialog.put_check(f, 0);
}

// A box that cannot be read keeps its flag. Any mirror that ends up on switches Cut off; turning
// every mirror off does not turn Cut back on.
void options_mirror_changed(AppState& app) {
  DisplayOptions& L = app.display;
  L.mirror_xy = options_dialog.get_check(1060).value_or(L.mirror_xy) != 0;
  L.mirror_yz = options_dialog.get_check(1061).value_or(L.mirror_yz) != 0;
  L.mirror_zx = options_dialog.get_check(1062).value_or(L.mirror_zx) != 0;
  if (L.mirror_xy || L.mirror_yz || L.mirror_zx) {
    L.cut_plane_on = false;
    options_dialog.put_check(1035, 0);
    set_cut_controls(kit::fs_disabled);
  }
}

// When box 1655 is ticked, the colour maximum (1025) is locked at the full range maximum.
// Unticking it only unlocks the field and keeps the value it holds.
void options_max_melting_changed(AppState& app) {
  if (options_dialog.get_check(1655).value_or(0) == 1) {
    options_dialog.set_field_state(1025, kit::fs_disabled);
    options_dialog.put_real(1025, app.result_field.full_range_max);
  } else {
    options_dialog.set_field_state(1025, kit::fs_enabled);
  }
}

// Works on the current dialog. A check that cannot be read disables the fields.
void state_follows_check(int check, std::initializer_list<int> fields) {
  const int on = kit::get_check(check).value_or(0);
  for (int f : fields) kit::set_field_state(f, on == 1 ? kit::fs_enabled : kit::fs_disabled);
}

// The fit-view request holds only during these calls. The count is read back with action 2, and
// the last block (1086) is made the edited one (1087) before actions 1, 2 and 4 refill and redraw.
void take_block_count(AppState& app) {
  app.program.fit_view_request = true;
  route_call(app, Handler::block_mesher, 2);
  // The newest block becomes the one edited.
  const kit::DialogRef page{110};
  if (const auto n = page.get_integer(1086)) page.put_integer(1087, *n);
  route_call(app, Handler::block_mesher, 1);
  route_call(app, Handler::block_mesher, 2);
  route_call(app, Handler::block_mesher, 4);
  app.program.fit_view_request = false;
}

// Action 2 reads the page before the radio is taken. An unreadable radio sends 0 as the system to
// action 1.
void take_block_coordinate_system(AppState& app) {
  route_call(app, Handler::block_mesher, 2);
  const int system = kit::DialogRef{110}.get_radio(1310).value_or(0);
  route_call(app, Handler::block_mesher, 1, system);
}

// An unreadable entry is set to 0. Beyond ±9999.99 the field is set to ±9999.0; for example, 12345
// becomes 9999.0 and -10000 becomes -9999.0.
void check_block_coordinate(int field) {
  const auto v = kit::get_real(field);
  if (!v) {
    kit::put_real(field, 0.0);
    return;
  }
  // Read as a 32-bit real; compared with the 32-bit value of 9999.99, widened.
  const double x = static_cast<double>(static_cast<float>(*v));
  const double limit = static_cast<double>(9999.99f);
  if (x > limit)
    kit::put_real(field, 9999.0);
  else if (x < -limit)
    kit::put_real(field, -9999.0);
}

// Only fields 6382 and 6383 are paired; any other id is treated as 6383's partner. Unticking a box
// leaves the other one as it is.
void untick_other_cooling(int clicked) {
  const int other = clicked == 6382 ? 6383 : 6382;
  if (kit::get_check(clicked).value_or(0) == 1) kit::put_check(other, 0);
}

// Items 1 to 3 set the unit V, kA or kW; any other item leaves the unit label as it is.
void show_electrical_input_unit() {
  const int item = kit::get_list(6102).value_or(0);
  if (item == 1) kit::put_string(6217, "V");
  if (item == 2) kit::put_string(6217, "kA");
  if (item == 3) kit::put_string(6217, "kW");
}

// The programme count of wizard step 5: from the case when its owner knows it, else from the label
// "(n available)", read up to the first blank after its first character. A label that does not parse
// skips the limit.
void limit_available_programs(AppState& app) {
  // A negative count from the handler falls back to the label. Example: "(3 available)" has its
  // blank at 2, so "3" is read and the count is 3; "(3)" gives "3)", and the trailing ')' makes
  // sscanf return 2, so no limit is applied.
  std::optional<int> count;
  if (handler_registered(app, Handler::case_count)) {
    const int n = call_handler(app, Handler::case_count, 6318, kit::current_dialog());
    if (n >= 0) count = n;
  }
  if (!count) {
    const std::string label = kit::get_string(6318).value_or("");
    if (label.size() > 1) {
      std::size_t end = label.find(' ', 1);
      const std::string digits = label.substr(1, end == std::string::npos ? std::string::npos : end - 1);
      int n = 0;
      char tail = 0;
      if (std::sscanf(digits.c_str(), "%d%c", &n, &tail) == 1) count = n;
    }
  }
  if (!count) return;
  const auto value = kit::get_integer(6294);
  if (!value) return;
  // The field is kept within 1..max(count, 1): with a count of 3, 5 becomes 3 and 0 becomes 1.
  // With a count of 0 only the value 1 remains.
  if (*value < 1)
    kit::put_integer(6294, 1);
  else if (*value > std::max(*count, 1))
    kit::put_integer(6294, std::max(*count, 1));
}

// When the manual box is ticked, the coordinates become editable and false is returned. When it is
// not, they are read-only and true is returned. The handler passes this result on unchanged.
bool manual_reference_off() {
  if (kit::get_check(6736).value_or(0) == 1) {
    for (int f : {6632, 6633, 6731}) kit::set_field_state(f, kit::fs_enabled);
    return false;
  }
  for (int f : {6632, 6633, 6731}) kit::set_field_state(f, kit::fs_read_only);
  return true;
}

// Copies the interval in 6132 into fields 6131 and 6133–6135. If it does not read as a real, its
// text is copied as it stands, or empty text if the text cannot be read either.
void copy_save_interval() {
  const auto v = kit::get_real(6132);
  for (int f : {6131, 6133, 6134, 6135}) {
    if (v)
      kit::put_real(f, *v);
    else
      kit::put_string(f, kit::get_string(6132).value_or(""));
  }
}

// The flag and the dialog's layout change together: 376 wide with the extended title when testing
// is on, 232 wide with the plain title otherwise.
void take_weld_strength_testing(AppState& app) {
  const int on = kit::get_check(6462).value_or(0);
  app.loop.weld_strength_testing_on = on == 1;
  if (on == 1) {
    kit::set_dialog_width(376);
    kit::set_dialog_title("Input Wizard Step 6:  Define Simulation Parameters - and Weld Strength Testing");
  } else {
    kit::set_dialog_width(232);
    kit::set_dialog_title("Input Wizard Step 6:  Define Simulation Parameters");
  }
}

// A radio that cannot be read counts as 1 (rectangular), which gives false. Only a non-rectangular
// choice with 6084 ticked gives true.
bool symmetric_box_shown() {
  const bool rectangular = kit::get_radio(1545).value_or(1) == 1;
  return !rectangular && kit::get_check(6084).value_or(0) == 1;
}

void widen_for_refine_box() { kit::set_dialog_width(kit::get_check(6511).value_or(0) == 1 ? 376 : 232); }

}  // namespace

// Maps a slider position onto a piecewise-linear scale. Below 250 it is 0.1 + 0.0036t with two
// decimals: t=100 gives "0.46" and t=249 gives "1.00". From 250 on it is 0.036t − 8 with one
// decimal: t=250 gives " 1.0", shown as "1.0", and t=500 gives "10.0". Results wider than 4
// characters, such as "100.0", become "****".
std::string slider_text(int t) {
  char buf[32];
  if (t < 250) {
    const float v = static_cast<float>(static_cast<double>(0.1f) + static_cast<double>(0.0036f) * t);
    std::snprintf(buf, sizeof buf, "%4.2f", static_cast<double>(v));
  } else {
    const float v = static_cast<float>(static_cast<double>(0.036f) * t - 8.0);
    std::snprintf(buf, sizeof buf, "%4.1f", static_cast<double>(v));
  }
  std::string s = buf;
  if (s.size() > 4) s = "****";  // the value does not fit its 4 characters
  // Leading blanks of the right-aligned format are dropped, and the text is cut at the first inner
  // blank; an all-blank result gives empty text.
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  s = s.substr(first);
  const std::size_t blank = s.find(' ');
  return blank == std::string::npos ? s : s.substr(0, blank);
}

bool options_cut(AppState& app, int, const kit::Message&) {
  options_cut_changed(app);
  return true;
}

bool options_mirror(AppState& app, int, const kit::Message&) {
  options_mirror_changed(app);
  return true;
}

bool options_max_melting(AppState& app, int, const kit::Message&) {
  options_max_melting_changed(app);
  return true;
}

bool options_contact_points(AppState&, int, const kit::Message&) {
  const int on = options_dialog.get_check(6321).value_or(0);
  options_dialog.set_field_state(6323, on == 1 ? kit::fs_enabled : kit::fs_disabled);
  return true;
}

bool block_count_changed(AppState& app, int, const kit::Message&) {
  take_block_count(app);
  return true;
}

bool block_coordinate_system(AppState& app, int, const kit::Message&) {
  take_block_coordinate_system(app);
  return true;
}

// The message's id is the coordinate field that changed, so one handler serves every block
// coordinate.
bool block_range_check(AppState&, int, const kit::Message& m) {
  check_block_coordinate(m.id);
  return true;
}

bool slider_value(AppState&, int, const kit::Message&) {
  kit::put_string(6050, slider_text(kit::get_trackbar(6051).value_or(0)));
  return true;
}

bool cooling_exclusive(AppState&, int, const kit::Message& m) {
  untick_other_cooling(m.id);
  return true;
}

// The check that sent the message controls the two fields that start at the bound number b (b and
// b + 1).
bool layer_interval(AppState&, int b, const kit::Message& m) {
  state_follows_check(m.id, {b, b + 1});
  return true;
}

bool electrical_input_unit(AppState&, int, const kit::Message&) {
  show_electrical_input_unit();
  return true;
}

bool available_programs(AppState& app, int, const kit::Message&) {
  limit_available_programs(app);
  return true;
}

bool save_interval_copy(AppState&, int, const kit::Message&) {
  copy_save_interval();
  return true;
}

bool weld_strength_testing(AppState& app, int, const kit::Message&) {
  take_weld_strength_testing(app);
  return true;
}

// Field 6255 is disabled on every change of the join kind, whatever the choice.
bool join_kind(AppState&, int, const kit::Message&) {
  kit::set_field_state(6255, kit::fs_disabled);
  return true;
}

bool cad_refine_box(AppState&, int, const kit::Message&) {
  widen_for_refine_box();
  return true;
}

bool remesh_angular_symmetry(AppState&, int, const kit::Message&) {
  state_follows_check(1520, {1494});
  return true;
}

bool reference_manual(AppState&, int, const kit::Message&) { return manual_reference_off(); }

bool cad_symmetry(AppState&, int, const kit::Message&) { return symmetric_box_shown(); }

// The handler's result is whether box 6084 is ticked; an unreadable box gives false.
bool cad_box_field(AppState&, int, const kit::Message&) { return kit::get_check(6084).value_or(0) == 1; }

}  // namespace shell
