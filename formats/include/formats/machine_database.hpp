#pragma once
// The machine database (Machine.dbs): the table of welding machines, its reader and, for the database
// editor stand-in and tests, its writer.

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats {

constexpr int machine_name_width = 128;

// One table per user (the wizard's case holds one, the Preferences dialog its own). Reals are the
// file's doubles rounded to single precision.
struct MachineTable {
  int count = 0;
  int max_rows = 1;
  core::OneBased<std::string, 1> labels;           // count: "007 - [AC] - name"
  core::OneBased<int, 1> types;                    // count: 0 DC, 2 CD, other AC
  core::OneBased<int, 1> row_counts;               // count
  core::OneBased<float, 3> table;                  // (2, max_rows, count): RMS current kA, angle percent
  core::OneBased<float, 1> fourth_closing_values;  // count
  core::OneBased<float, 1> fifth_closing_values;   // count
};

// The one-entry table the callers fall back to after a failed load.
void set_missing_machine_table(MachineTable& t);

// The version check, then both reading passes into `t`: ok; unsupported for a version this program
// does not read; missing or damaged for a file that cannot be read. Only ok changes the table.
Outcome read_machine_database(const std::filesystem::path& path, MachineTable& t);

// Both reading passes over one file into `t` (replaced only when the file reads without error),
// whatever its version.
Outcome read_machine_records(const std::filesystem::path& path, MachineTable& t);

// Whether a database version is one this program reads.
bool machine_database_version_accepted(double v);

// The list label of machine i.
std::string machine_label(int i, int type, const std::string& name);

// --- Writing (the editor stand-in and test fixtures) -------------------------------------------------------

struct MachineRecord {
  std::string name;
  std::array<double, 5> first_values{};
  std::array<double, 3> second_values{};
  int angle_unit = 1;  // 2: degrees, otherwise percent
  int type = 1;        // 0 DC, 2 CD, other AC
  int fourth_header = 0;
  std::vector<std::pair<double, double>> rows;  // RMS current kA, conduction angle
  std::array<double, 6> closing_values{0, 0, 0, 1100.0, 137500.0, 0};
};

struct MachineDatabaseContent {
  double version = 9.9;
  std::vector<MachineRecord> machines;
};

std::string encode_machine_database(const MachineDatabaseContent& c);
// Replaces the file atomically; write_failed (detail: why) leaves the old file as it was.
Outcome write_machine_database(const std::filesystem::path& path, const MachineDatabaseContent& c);

}  // namespace formats
