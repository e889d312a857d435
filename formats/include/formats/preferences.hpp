#pragma once
// prefs.dbs: the program-wide defaults of new cases and simulations, 25 direct-access records of 8
// bytes (record 1 the data version, records 2 to 25 the fields in the order of the record below).

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/outcome.hpp"

namespace formats {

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

// The file in a program folder: program folder + "/prefs.dbs".
std::string preferences_file(const std::string& program_directory);

// Reads records 1 to 25 in order into `p`. A record that cannot be read ends the reading there: the
// fields read so far keep their new values (the settings are independent of each other), and the
// outcome is damaged with the offset of that record. missing: no regular file, or one that cannot be
// opened; `p` as it was. `records_read`, when given, receives the number of records read (-1 when
// missing).
Outcome read_preferences(const std::filesystem::path& path, Preferences& p, int* records_read = nullptr);

// The 200 bytes of the file: record 1 the data version, records 2 to 25 the fields.
std::vector<std::byte> encode_preferences(const Preferences& p, double data_version);

// Replaces the file atomically; write_failed (detail: why) leaves the old file as it was.
Outcome write_preferences(const std::filesystem::path& path, const Preferences& p, double data_version);

}  // namespace formats
