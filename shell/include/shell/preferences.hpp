#pragma once
// The program-wide defaults of new cases and simulations and the "Preferences" dialog 1674. The file
// prefs.dbs is read and written by formats/preferences.hpp.

#include "formats/preferences.hpp"
#include "shell/machine_database.hpp"

namespace shell {

struct AppState;

using formats::Preferences;
using formats::preferences_file;
using formats::preferences_records;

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
