#pragma once
// The machine database (Machine.dbs): the table of welding machines, its reader and, for the database
// editor stand-in and tests, its writer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats {

constexpr int machine_name_width = 128;

// Bytes one table row takes in the file: two length markers and two reals.
constexpr std::int64_t machine_row_record_bytes = 4 + 16 + 4;

// The conduction tables of all machines, read as (value, row, machine) with value 1 the RMS current
// in kA and value 2 the conduction angle in percent, rows 1 to the table's max rows. Only each
// machine's own rows are stored, machine after machine, so the memory follows the rows the file
// holds rather than the largest row count times the number of machines; a row beyond a machine's
// own count reads (8.0, 80.0).
class MachineRows {
 public:
  // One machine per entry of `row_counts`, every row (8.0, 80.0); `max_rows` is the largest row
  // index that may be read.
  void create(const std::vector<int>& row_counts, int max_rows);
  float operator()(int value, int row, int machine) const;
  void set(int value, int row, int machine, float v);  // a row the machine holds
  // Machine i's own rows as (current, angle) pairs, one after another.
  const float* rows(int machine) const;
  int machines() const { return static_cast<int>(first_.size()) - 1; }
  std::int64_t stored_rows() const { return first_.back(); }

 private:
  std::size_t at(int value, int row, int machine) const;
  std::vector<float> values_;
  std::vector<std::int64_t> first_{0};  // first row of each machine, and one past the last
  int max_rows_ = 0;
};

// One table per user (the wizard's case holds one, the Preferences dialog its own). Reals are the
// file's doubles rounded to single precision.
struct MachineTable {
  int count = 0;
  int max_rows = 1;                                // the largest row count in the file, at least 1
  core::OneBased<std::string, 1> labels;           // count: "007 - [AC] - name"
  core::OneBased<int, 1> types;                    // count: 0 DC, 2 CD, other AC
  core::OneBased<int, 1> row_counts;               // count
  MachineRows table;                               // (2, max_rows, count)
  core::OneBased<float, 1> fourth_closing_values;  // count
  core::OneBased<float, 1> fifth_closing_values;   // count
};

// The one-entry table the callers fall back to after a failed load.
void set_missing_machine_table(MachineTable& t);

// The version check, then both reading passes into `t`: ok; unsupported for a version this program
// does not read; missing or damaged for a file that cannot be read. Only ok changes the table.
// The file ending at a record boundary cuts the machine being read off, which is then not counted
// (its row count still raises max rows); a record cut inside its data is damage, and so is a row
// count that more than the whole file would be needed to hold.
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
// too_large (detail: which machine) for a name longer than 128 characters, which the encoder cuts.
Outcome check_machine_database(const MachineDatabaseContent& c);
// Checks, then replaces the file atomically: too_large or write_failed leave the old file as it was.
Outcome write_machine_database(const std::filesystem::path& path, const MachineDatabaseContent& c);

}  // namespace formats
