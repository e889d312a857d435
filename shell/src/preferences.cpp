// prefs.dbs and the "Preferences" dialog: a working copy edited in the dialog, written on OK and then
// loaded into the shared record.
#include "shell/preferences.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "shell/material_database.hpp"
#include "shell/state.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/process.hpp"

namespace shell {

namespace {

// Every entry point selects this dialog first, and all field ids in this file belong to it.
constexpr int dialog_id = 1674;
constexpr int dialog_x = 15, dialog_y = 70;

// The three default materials: number field, group combo, material combo, field of the record.
struct MaterialSlot {
  // These are the three control ids of one default material, plus a pointer to the Preferences
  // member that holds its material number.
  int number_field, group_combo, material_combo;
  int Preferences::*number;
};
// The slot order is fixed by the event codes. Codes 4 to 12 map to a slot through (code - 4) / 3,
// (code - 5) / 3 or (code - 6) / 3, so code 7 gives slot 1, the coating.
constexpr std::array<MaterialSlot, 3> slots{{
    {6672, 6665, 6666, &Preferences::workpiece_material},
    {6673, 6667, 6668, &Preferences::coating_material},
    {6674, 6669, 6670, &Preferences::electrode_material},
}};

// phase_fields and phase_times are paired by index: field k shows the member at phase_times[k].
constexpr std::array<int, 5> phase_fields{6708, 6709, 6710, 6711, 6712};
constexpr std::array<float Preferences::*, 5> phase_times{&Preferences::squeeze_time, &Preferences::weld_time,
                                                          &Preferences::hold_time, &Preferences::off_time,
                                                          &Preferences::idle_time};
// All five fields show the same interval. Only 6677 is read back, by read_value_fields and by
// event code 15.
constexpr std::array<int, 5> saving_fields{6676, 6677, 6678, 6679, 6680};

// The dialog's fields of one value each, in the order they are shown on opening and taken on OK.
// The saving interval is shown in all of saving_fields and taken from the second of them.
enum class Shown { real, integer, check, saving_interval };
// Only one member pointer is used per entry. The real kind uses f, while integer, check and
// saving_interval use i.
struct ValueField {
  int id;
  Shown kind;
  int Preferences::*i = nullptr;
  float Preferences::*f = nullptr;
};
// show_value_fields and read_value_fields both walk this array in order. Adding a field here adds
// it to both opening and OK.
constexpr std::array<ValueField, 12> value_fields{{
    {6713, Shown::real, nullptr, &Preferences::frequency},
    {6675, Shown::integer, &Preferences::processors},
    {6714, Shown::real, nullptr, &Preferences::squeeze_time_step},
    {6715, Shown::real, nullptr, &Preferences::weld_time_step},
    {6716, Shown::real, nullptr, &Preferences::hold_time_step},
    {6718, Shown::real, nullptr, &Preferences::off_time_step},
    {6719, Shown::real, nullptr, &Preferences::idle_time_step},
    {6677, Shown::saving_interval, &Preferences::saving_interval},
    {6632, Shown::real, nullptr, &Preferences::test_duration},
    {6633, Shown::real, nullptr, &Preferences::test_time_step},
    {6720, Shown::check, &Preferences::damage_criterion},
    {6851, Shown::real, nullptr, &Preferences::pick_radius},
}};

const kit::DialogRef dlg{dialog_id};

// Where material number m stands in the table (an absent number shows group 1 and its first
// material, so nothing is read past the table).
struct Lookup {
  // The defaults describe group 1, holding no materials until group_range fills them in.
  int group = 1;
  int first = 1, last = 0;  // the group's materials, limited to the materials held
  int position = 1;         // within the group
};

bool have_materials(const MaterialTable& t) { return t.group_count >= 1 && t.material_count >= 1; }

// A group's first material is one past the previous group's last, and its last is clipped to
// material_count. For example, with group ends 3 and 7 and six materials, group 2 spans 4 to 6. If
// a group lies wholly beyond the materials held, first ends up above last.
Lookup group_range(const MaterialTable& t, int g) {
  Lookup l;
  l.group = g;
  l.first = g == 1 ? 1 : t.group_last_material(g - 1) + 1;
  l.last = std::min(t.group_last_material(g), t.material_count);
  return l;
}

// find_material gives a 1-based position, with 0 meaning absent. The material's group is the first
// whose last index reaches that position. For example, with ends 3 and 7, position 5 is group 2,
// first 4, position 2. An absent or unplaced number falls back to group 1, position 1.
Lookup lookup(const MaterialTable& t, int m) {
  const int k = find_material(t, m);
  if (k > 0)
    for (int g = 1; g <= t.group_count; ++g)
      if (t.group_last_material(g) >= k) {
        Lookup l = group_range(t, g);
        l.position = k - (l.first - 1);
        return l;
      }
  Lookup l = group_range(t, 1);
  l.position = 1;
  return l;
}

std::vector<std::string> group_names(const MaterialTable& t) {
  std::vector<std::string> v;
  for (int g = 1; g <= t.group_count; ++g) v.push_back(t.group_names(g));
  return v;
}

std::vector<std::string> material_names(const MaterialTable& t, const Lookup& l) {
  std::vector<std::string> v;
  // Starting at no less than 1 keeps the loop inside the table. A group with first above last
  // yields an empty list.
  for (int i = std::max(l.first, 1); i <= l.last; ++i) v.push_back(t.material_names(i));
  return v;
}

// A selection outside the list is passed as 0 rather than as an index past the end.
void fill_material_combo(const MaterialTable& t, const MaterialSlot& s, const Lookup& l, int selected) {
  const auto names = material_names(t, l);
  dlg.put_list(s.material_combo, names, selected >= 1 && selected <= int(names.size()) ? selected : 0);
}

void fill_slot(const MaterialTable& t, const MaterialSlot& s, int number) {
  // With no database, both combos show a single placeholder entry and select it, so the lookup
  // code is never reached with an empty table.
  if (!have_materials(t)) {
    const std::vector<std::string> missing{"Missing material database"};
    dlg.put_list(s.group_combo, missing, 1);
    dlg.put_list(s.material_combo, missing, 1);
    return;
  }
  const Lookup l = lookup(t, number);
  dlg.put_list(s.group_combo, group_names(t), l.group);
  fill_material_combo(t, s, l, l.position);
}

// The working copy's frequency, or the one in force when the copy has none.
float conversion_frequency(const AppState& app, const Preferences& w) {
  // Any working frequency of 0.001 or less counts as unset, and the record in force supplies the
  // frequency instead.
  return w.frequency > 0.001f ? w.frequency : app.settings.preferences.frequency;
}

void show_phase_times(const AppState& app, const Preferences& w) {
  const float f = conversion_frequency(app, w);
  // Values are stored in ms and converted for display by shown_time at the frequency chosen above.
  for (int k = 0; k < 5; ++k) dlg.put_real(phase_fields[k], shown_time(w.*phase_times[k], w.time_unit, f));
}

void read_phase_times(const AppState& app, Preferences& w) {
  const float f = conversion_frequency(app, w);
  for (int k = 0; k < 5; ++k)
    if (auto v = dlg.get_real(phase_fields[k])) w.*phase_times[k] = stored_time(static_cast<float>(*v), w.time_unit, f);
}

void show_saving_interval(int n) {
  for (int id : saving_fields) dlg.put_integer(id, n);
}

// An empty optional leaves out untouched, and a value that is present is cast to int.
template <class T>
void take(std::optional<T> v, int& out) {
  if (v) out = static_cast<int>(*v);
}
void take(std::optional<double> v, float& out) {
  if (v) out = static_cast<float>(*v);
}
// A list selection: none (0) keeps the value.
void take_choice(std::optional<int> v, int& out) {
  // Selections of 0 or below are ignored, so a list with nothing selected keeps the old value.
  if (v && *v >= 1) out = *v;
}

void show_value_fields(const Preferences& w) {
  for (const ValueField& v : value_fields) {
    switch (v.kind) {
      case Shown::real:
        dlg.put_real(v.id, w.*v.f);
        break;
      case Shown::integer:
        dlg.put_integer(v.id, w.*v.i);
        break;
      case Shown::check:
        dlg.put_check(v.id, w.*v.i);
        break;
      case Shown::saving_interval:
        show_saving_interval(w.*v.i);
        break;
    }
  }
}

void read_value_fields(Preferences& w) {
  for (const ValueField& v : value_fields) {
    switch (v.kind) {
      case Shown::real:
        take(dlg.get_real(v.id), w.*v.f);
        break;
      case Shown::integer:
      case Shown::saving_interval:
        take(dlg.get_integer(v.id), w.*v.i);
        break;
      case Shown::check:
        take(dlg.get_check(v.id), w.*v.i);
        break;
    }
  }
}

// --- the codes ---------------------------------------------------------------------------------------------

void load(AppState& app) {
  const std::string& dir = app.program.program_directory;
  const std::string path = preferences_file(dir);
  if (!sysio::is_file(path)) return;
  Preferences& p = app.settings.preferences;
  if (!formats::read_preferences(path, p)) return;
  int status = 0;
  load_material_database(status, dir, app.settings.materials);
  // Material numbers are reset to 1 only when the database loaded. With a failed load, the numbers
  // are kept as read.
  if (status == 0) {
    const MaterialTable& t = app.settings.materials;
    for (const auto& s : slots)
      if (find_material(t, p.*s.number) == 0) p.*s.number = 1;
  }
  MachineTable machines;
  // The machine index is checked against the table only when load_machine_database returns 0.
  // After the checks, the frequency is raised to at least 1.
  if (load_machine_database(dir, machines) == 0 && p.machine > machines.count) p.machine = 1;
  p.frequency = std::max(p.frequency, 1.0f);
}

// The working copy starts from the shared record and is then overwritten from prefs.dbs when that
// file exists; the read's result is ignored. The dialog is filled entirely from this copy.
void open(AppState& app) {
  const std::string& dir = app.program.program_directory;
  PreferencesDialogState& st = app.settings.preferences_dialog;
  Preferences& w = st.working;
  w = app.settings.preferences;
  const std::string path = preferences_file(dir);
  if (sysio::is_file(path)) formats::read_preferences(path, w);

  MaterialTable& t = app.settings.materials;
  int status = 0;
  load_material_database(status, dir, t);
  if (status != 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "Wrong version or damaged material database, MATERIAL.DBS",
                     "Error when loading database");
    // Zeroing the counts makes have_materials false, so each slot shows the placeholder entries
    // and the change handlers return early.
    t.group_count = 0;
    t.material_count = 0;
  }
  const int machine_status = load_machine_database(dir, st.machines);
  if (machine_status != 0) {
    // A status of 1 reports a wrong version, and any other nonzero status reports damage.
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     machine_status == 1 ? "Wrong version of the machine database, MACHINE.DBS"
                                         : "Required machine database, MACHINE.DBS, was damaged.",
                     "Error when loading database");
  }
  // With no usable machine table, a placeholder table is installed and machine 1 is chosen, so the
  // list below always has an entry to select.
  if (machine_status != 0 || st.machines.count < 1) {
    set_missing_machine_table(st.machines);
    w.machine = 1;
  }

  for (const auto& s : slots) {
    dlg.put_integer(s.number_field, w.*s.number);
    fill_slot(t, s, w.*s.number);
  }
  std::vector<std::string> labels;
  for (int i = 1; i <= st.machines.count; ++i) labels.push_back(st.machines.labels(i));
  // An out-of-range machine shows entry 1 as selected, but w.machine itself keeps its value until
  // OK reads the list back.
  dlg.put_list(6671, labels, w.machine >= 1 && w.machine <= st.machines.count ? w.machine : 1);

  // A time_unit of 2 means cycles and selects radio 6682. Any other value shows ms with radio
  // 6681.
  dlg.put_radio(w.time_unit == 2 ? 6682 : 6681);
  dlg.put_string(6689, w.time_unit == 2 ? "cycles" : "ms");
  show_phase_times(app, w);
  dlg.put_choice(6683, w.input_kind);
  show_value_fields(w);
  dlg.put_string(6693, "out of " + sysio::i0(app.program.processor_count));
  dlg.show(dialog_x, dialog_y);
}

// Fields are read in the same order that open fills them. The time unit must be taken before
// read_phase_times, because the conversion back to ms depends on it. ok writes only the file and
// leaves app.settings.preferences unchanged.
void ok(AppState& app) {
  Preferences& w = app.settings.preferences_dialog.working;
  for (const auto& s : slots) take(dlg.get_integer(s.number_field), w.*s.number);
  take_choice(dlg.get_list(6671), w.machine);
  if (auto u = dlg.get_radio(6681); u && *u >= 1) w.time_unit = *u;
  read_phase_times(app, w);
  take_choice(dlg.get_list(6683), w.input_kind);
  read_value_fields(w);
  const std::string path = preferences_file(app.program.program_directory);
  if (!formats::write_preferences(path, w, static_cast<double>(app.program.data_version))) {
    // Nothing is lost: the dialog stays open and the old file is untouched.
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "The preferences could not be saved in\r\n" + path,
                     "Preferences");
    return;
  }
  dlg.hide();
}

// An unreadable or unknown number is rejected: the field is put back to the working value and the
// combos are left as they were.
void number_changed(AppState& app, int slot) {
  const MaterialSlot& s = slots[slot];
  Preferences& w = app.settings.preferences_dialog.working;
  const MaterialTable& t = app.settings.materials;
  const std::optional<int> n = dlg.get_integer(s.number_field);
  if (!n || find_material(t, *n) == 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "Material does not exist.", "Material database...");
    dlg.put_integer(s.number_field, w.*s.number);
    return;
  }
  w.*s.number = *n;
  fill_slot(t, s, *n);
}

void group_changed(AppState& app, int slot) {
  const MaterialSlot& s = slots[slot];
  Preferences& w = app.settings.preferences_dialog.working;
  const MaterialTable& t = app.settings.materials;
  if (!have_materials(t)) return;
  const std::optional<int> g = dlg.get_list(s.group_combo);
  if (!g || *g < 1 || *g > t.group_count) return;
  // Choosing the group already shown changes nothing. Otherwise the first material of the new
  // group becomes the number.
  if (*g == lookup(t, w.*s.number).group) return;
  const Lookup l = group_range(t, *g);
  // An empty group leaves the number unchanged but still shows an empty material combo.
  if (l.first <= l.last) {
    w.*s.number = t.material_numbers(l.first);
    dlg.put_integer(s.number_field, w.*s.number);
  }
  fill_material_combo(t, s, l, 1);
}

void material_changed(AppState& app, int slot) {
  const MaterialSlot& s = slots[slot];
  Preferences& w = app.settings.preferences_dialog.working;
  const MaterialTable& t = app.settings.materials;
  if (!have_materials(t)) return;
  const std::optional<int> j = dlg.get_list(s.material_combo);
  // The combo index is 1-based within the group of the current number. For example, with the group
  // starting at material 4, selection 2 picks index 5.
  const Lookup l = lookup(t, w.*s.number);
  if (!j || *j < 1 || l.first + *j - 1 > l.last) return;
  w.*s.number = t.material_numbers(l.first + *j - 1);
  dlg.put_integer(s.number_field, w.*s.number);
}

}  // namespace

// For example, 200 ms at 50 Hz shows as 10 cycles, and stored_time turns 10 cycles back into 200
// ms. Any unit other than 2 passes the value through unchanged.
float shown_time(float ms, int unit, float frequency) { return unit == 2 ? ms * frequency / 1000.0f : ms; }

float stored_time(float shown, int unit, float frequency) { return unit == 2 ? shown * 1000.0f / frequency : shown; }

void get_processor_count(int& count) { count = sysio::processor_count(); }

// The codes are: 1 opens, 2 is OK, 3 cancels without writing, 4 to 12 are the three material
// slots, 13 is the time unit, 15 the saving interval, 16 reloads the shared record, 17 the
// frequency and 18 the phase times. Any other code is ignored.
void run_preferences_dialog(AppState& app, int code) {
  kit::select_dialog(dialog_id);
  Preferences& w = app.settings.preferences_dialog.working;
  switch (code) {
    case 1:
      open(app);
      break;
    case 2:
      ok(app);
      break;
    case 3:
      dlg.hide();
      break;
    case 4:
    case 7:
    case 10:
      // For example, code 10 gives (10 - 4) / 3 = 2, which is the electrode slot.
      number_changed(app, (code - 4) / 3);
      break;
    case 5:
    case 8:
    case 11:
      group_changed(app, (code - 5) / 3);
      break;
    case 6:
    case 9:
    case 12:
      material_changed(app, (code - 6) / 3);
      break;
    case 13:
      // Only the display changes here. The stored phase times stay in ms and are re-shown in the
      // new unit.
      if (auto u = dlg.get_radio(6681); u && *u >= 1) w.time_unit = *u;
      dlg.put_string(6689, w.time_unit == 2 ? "cycles" : "ms");
      show_phase_times(app, w);
      break;
    case 15: {
      int n = w.saving_interval;
      take(dlg.get_integer(6677), n);
      // An interval below 1 becomes 1, and all five fields then show it. For example, entering 0
      // shows 1 everywhere.
      w.saving_interval = std::max(n, 1);
      show_saving_interval(w.saving_interval);
      break;
    }
    case 16:
      load(app);
      break;
    case 17:
      take(dlg.get_real(6713), w.frequency);
      // The ms display does not depend on the frequency, so phase times are re-shown only when the
      // unit is cycles.
      if (w.time_unit == 2) show_phase_times(app, w);
      break;
    case 18:
      read_phase_times(app, w);
      break;
    default:
      break;
  }
}

}  // namespace shell
