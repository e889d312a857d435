#pragma once
// The program-wide defaults of new cases and simulations (prefs.dbs) and the "Preferences" dialog 1674.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/machine_database.hpp"
#include "sysio/io_status.hpp"

namespace shell {

struct AppState;

// Times in milliseconds; the time unit only changes how the dialog shows the five phase times.
struct Preferences {
  int workpiece_material = 313;
  int coating_material = 24;
  int electrode_material = 2;
  int machine = 1;    // entry number in the machine list, from 1
  int time_unit = 1;  // 1 milliseconds, 2 cycles
  float squeeze_time = 40.0f;
  float weld_time = 200.0f;
  float hold_time = 60.0f;
  float off_time = 0.0f;
  float idle_time = 0.0f;
  int input_kind = 2;       // 1 voltage, 2 current, 3 power
  float frequency = 50.0f;  // Hz
  int processors = 1;
  float initial_time_step = 1.0f;
  int saving_interval = 5;
  float test_duration = 3000.0f;
  float test_time_step = 10.0f;
  int damage_criterion = 1;
  float hold_time_step = 1.0f;
  float idle_time_step = 10.0f;
  float off_time_step = 10.0f;
  float squeeze_time_step = 1.0f;
  float weld_time_step = 1.0f;
  float pick_radius = 1.0f;  // % of the view width
};

constexpr int preferences_records = 25;
std::string preferences_file(const std::string& program_directory);

// Reads records 1 to 25 in order into `p`; a record that cannot be read ends the reading there (the
// fields read so far keep their new values). Returns the number of records read; -1 when the file
// cannot be opened.
int read_preferences_file(const std::filesystem::path& path, Preferences& p);
// The 200 bytes of the file: record 1 the data version, records 2 to 25 the fields.
std::vector<std::byte> encode_preferences(const Preferences& p, double data_version);
// Replaces the file atomically.
sysio::IoStatus write_preferences_file(const std::filesystem::path& path, const Preferences& p, double data_version);

// The dialog's own state (AppState::settings): its working copy and machine list.
struct PreferencesDialogState {
  Preferences working;
  MachineTable machines;
};

// Dialog 1674 and the preferences file, on the settings of `app` (the preferences in force, the material
// table, the dialog's state). Codes: 1 open, 2 OK, 3 Cancel, 4/7/10 material number field
// left, 5/8/11 group combo, 6/9/12 material combo (workpiece, coating, electrode), 13 time unit,
// 15 saving interval, 16 load at start-up and after OK, 17 frequency, 18 a phase time.
void run_preferences_dialog(AppState& app, int code);

// The machine's processor count (at least 1).
void get_processor_count(int& count);

// Phase times as the dialog shows them in `unit` (1 ms, 2 cycles) for a frequency.
float shown_time(float ms, int unit, float frequency);
float stored_time(float shown, int unit, float frequency);

}  // namespace shell
