// Machine.dbs: version check, then two passes over the records (count, then fill); and the writer.
#include "formats/machine_database.hpp"

#include <algorithm>
#include <cmath>

#include "record_reader.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/unformatted.hpp"

namespace formats {

namespace {

using detail::Got;
using detail::RecordReader;

// Far beyond any real machine park; a larger file is treated as damaged and not read into memory.
constexpr std::int64_t max_file_bytes = std::int64_t{64} << 20;

// One machine as read_machine leaves it: `table` holds (current, angle) pairs only when rows are
// kept, and `fourth` and `fifth` are the fourth and fifth values of the closing record.
struct Machine {
  std::string name;
  int rows = 0, angle_unit = 0, type = 1;
  std::vector<std::pair<double, double>> table;
  double fourth = 0, fifth = 0;
};

// One machine's records. `keep_rows` stores the table rows. raise: called with N once the header is
// read, so a machine cut off after its header still counts for the largest row count. `file_bytes`
// bounds N: a count of rows the whole file could not hold is damage, checked before it is used.
template <class Raise>
Got read_machine(RecordReader& r, Machine& m, bool keep_rows, std::size_t file_bytes, Raise raise) {
  Got g = r.next();
  if (g != Got::ok) return g;
  if (!r.text(m.name, machine_name_width)) return Got::error;
  // Five reals and then three are passed over without being stored in the Machine.
  if ((g = r.skip_reals(5)) != Got::ok) return g;
  if ((g = r.skip_reals(3)) != Got::ok) return g;
  if ((g = r.next()) != Got::ok) return g;
  int fourth_header = 0;
  // Four integers: the row count, the angle unit, the type, and a fourth value that is read but
  // not stored in the Machine.
  if (!r.i32(m.rows) || !r.i32(m.angle_unit) || !r.i32(m.type) || !r.i32(fourth_header)) return Got::error;
  if (m.rows < 0) return Got::error;
  // The product is taken in 64 bits, so a row count near the int32 limit cannot overflow before it
  // is compared with the bytes left in the file.
  if (static_cast<std::int64_t>(m.rows) * machine_row_record_bytes > static_cast<std::int64_t>(file_bytes))
    return Got::error;
  raise(m.rows);
  m.table.clear();
  if (keep_rows) m.table.reserve(static_cast<std::size_t>(m.rows));
  // Each row record in turn: the end of the file between two records cuts the machine off, a record
  // cut inside its data is damage.
  for (int j = 1; j <= m.rows; ++j) {
    if ((g = r.next()) != Got::ok) return g;
    double current = 0, angle = 0;
    if (!r.f64(current) || !r.f64(angle)) return Got::error;
    if (keep_rows) m.table.emplace_back(current, angle);
  }
  // The closing record must hold six reals; only the values at positions 3 and 4 are kept.
  if ((g = r.next()) != Got::ok) return g;
  double closing[6];
  for (double& v : closing)
    if (!r.f64(v)) return Got::error;
  m.fourth = closing[3];
  m.fifth = closing[4];
  return Got::ok;
}

// Only opens the file as unformatted records under max_file_bytes. The version record is still
// unread, and each caller takes it with its first next().
bool open_past_version(const std::filesystem::path& path, RecordReader& r) {
  if (!sysio::UnfReader::open(path, r.in, max_file_bytes)) return false;
  return true;
}

}  // namespace

// first_ holds running sums of the row counts, with negative counts taken as 0, and values_ holds
// two floats per row, all set to 8 and 80. For example, counts {3, 0, 2} give first_ {0, 3, 3, 5}
// and 10 values.
void MachineRows::create(const std::vector<int>& row_counts, int max_rows) {
  first_.assign(1, 0);
  for (int n : row_counts) first_.push_back(first_.back() + std::max(n, 0));
  values_.assign(static_cast<std::size_t>(2 * first_.back()), 0.0f);
  for (std::size_t k = 0; k < values_.size(); k += 2) {
    values_[k] = 8.0f;
    values_[k + 1] = 80.0f;
  }
  max_rows_ = max_rows;
}

// Flat index 2*(first_[machine-1] + row - 1) + value - 1. With first_ {0, 3, 3, 5}, value 2 of row
// 2 of machine 3 is 2*(3+1)+1 = 9. The row is bounds-checked against max_rows, not against the
// machine's own count.
std::size_t MachineRows::at(int value, int row, int machine) const {
#ifdef KALVEN_BOUNDS_CHECK
  if (value < 1 || value > 2) core::one_based_index_fault(1, value, 2);
  if (row < 1 || row > max_rows_) core::one_based_index_fault(2, row, max_rows_);
  if (machine < 1 || machine > machines()) core::one_based_index_fault(3, machine, machines());
#endif
  return static_cast<std::size_t>(2 * (first_[std::size_t(machine - 1)] + row - 1) + value - 1);
}

float MachineRows::operator()(int value, int row, int machine) const {
  const std::size_t k = at(value, row, machine);
  // A row past this machine's own count but within max_rows reads as the default pair instead of
  // another machine's entries.
  if (row > first_[std::size_t(machine)] - first_[std::size_t(machine - 1)]) return value == 1 ? 8.0f : 80.0f;
  return values_[k];
}

void MachineRows::set(int value, int row, int machine, float v) {
  const std::size_t k = at(value, row, machine);
#ifdef KALVEN_BOUNDS_CHECK
  const std::int64_t own = first_[std::size_t(machine)] - first_[std::size_t(machine - 1)];
  if (row > own) core::one_based_index_fault(2, row, own);
#endif
  values_[k] = v;
}

// Points at the machine's first pair; current and angle alternate, and there are as many pairs as
// that machine's row count.
const float* MachineRows::rows(int machine) const { return values_.data() + 2 * first_[std::size_t(machine - 1)]; }

// A single placeholder machine with one default row and the default closing values.
void set_missing_machine_table(MachineTable& t) {
  t.count = 1;
  t.max_rows = 1;
  t.labels.create({1}, "Missing machine database");
  t.types.create({1}, 1);
  t.row_counts.create({1}, 1);
  t.table.create({1}, 1);  // the one row (8.0, 80.0)
  t.fourth_closing_values.create({1}, 1100.0f);
  t.fifth_closing_values.create({1}, 137500.0f);
}

// Accepts 9.71 or 9.87 within 0.0001, or any value above 9.9 as a float widened to double.
bool machine_database_version_accepted(double v) {
  return std::fabs(v - 9.71) < 0.0001 || std::fabs(v - 9.87) < 0.0001 || v > static_cast<double>(9.9f);
}

// For example, machine 7 of type 2 named " Spark " gives "007 - [CD] - Spark". Any type other than
// 0 or 2 is labelled [AC], and numbers from 1000 get no zero padding. The label is cut to
// machine_name_width and then trimmed on the right.
std::string machine_label(int i, int type, const std::string& name) {
  std::string s = i < 10 ? "00" : i < 100 ? "0" : "";
  s += sysio::i0(i);
  s += type == 2 ? " - [CD] - " : type == 0 ? " - [DC] - " : " - [AC] - ";
  s += sysio::trim(name);
  if (s.size() > static_cast<std::size_t>(machine_name_width)) s.resize(machine_name_width);
  return std::string(sysio::trim_right(s));
}

Outcome read_machine_records(const std::filesystem::path& path, MachineTable& t) {
  const auto damaged = [] { return failed(Status::damaged, "not a readable machine database"); };
  // Counting pass: the complete machines, their rows, and the largest row count.
  int count = 0, max_rows = 1;
  std::vector<int> rows;
  std::size_t file_bytes = 0;
  {
    RecordReader r;
    if (!open_past_version(path, r)) return failed(Status::missing, path.string());
    // The bytes left after opening bound every machine's row count in both passes.
    file_bytes = r.in.bytes_left();
    // The version record is read and dropped; its end of file leaves zero machines.
    Got g = r.next();  // the version record
    if (g == Got::error) return damaged();
    while (g == Got::ok) {
      Machine m;
      g = read_machine(r, m, false, file_bytes, [&](int n) { max_rows = std::max(max_rows, n); });
      // An end of file inside a machine ends the loop, and that cut-off machine is not counted.
      if (g == Got::error) return damaged();
      if (g == Got::ok) {
        ++count;
        rows.push_back(m.rows);
      }
    }
  }
  // The arrays afresh, every entry at its default.
  MachineTable s;
  s.max_rows = max_rows;
  s.labels.create({count}, "");
  s.types.create({count}, 1);
  s.row_counts.create({count}, 1);
  // max_rows is at least 1, even when no machine was counted.
  s.table.create(rows, max_rows);
  s.fourth_closing_values.create({count}, 1100.0f);
  s.fifth_closing_values.create({count}, 137500.0f);

  // Filling pass.
  RecordReader r;
  // The file is opened again from its start; the version record is skipped once more.
  if (!open_past_version(path, r) || r.next() == Got::error) return damaged();
  int read = 0;
  for (int i = 1; i <= count; ++i) {
    Machine m;
    const Got g = read_machine(r, m, true, file_bytes, [](int) {});
    if (g == Got::error) return damaged();
    // The file ended earlier than in the counting pass; the machines filled so far are kept.
    if (g == Got::eof) break;
    // The file changed between the passes: only the rows counted are kept.
    if (m.rows != rows[std::size_t(i - 1)]) return damaged();
    s.row_counts(i) = m.rows;
    s.types(i) = m.type;
    for (int j = 1; j <= m.rows; ++j) {
      double angle = m.table[j - 1].second;
      // With angle unit 2, 180 maps to 100: for example, 90 gives 50, and 270 gives 150, which is
      // clamped to 100.
      if (m.angle_unit == 2) angle = std::clamp(angle * 100.0 / 180.0, 0.0, 100.0);
      s.table.set(1, j, i, static_cast<float>(m.table[j - 1].first));
      s.table.set(2, j, i, static_cast<float>(angle));
    }
    s.fourth_closing_values(i) = static_cast<float>(m.fourth);
    s.fifth_closing_values(i) = static_cast<float>(m.fifth);
    s.labels(i) = machine_label(i, m.type, m.name);
    read = i;
  }
  s.count = read;
  // `t` is replaced only here, so any failure above leaves the caller's table as it was.
  t = std::move(s);
  return {};
}

// The version is tried first as list-directed text and then as the first unformatted record. The
// machine records themselves are always read unformatted.
Outcome read_machine_database(const std::filesystem::path& path, MachineTable& t) {
  if (!sysio::is_file(path)) return failed(Status::missing, path.string());
  double version = 0;
  bool have = false;
  {
    sysio::ListReader text;
    if (sysio::ListReader::open(path, text, max_file_bytes)) have = static_cast<bool>(text.read(version));
  }
  if (!have) {
    RecordReader r;
    if (!sysio::UnfReader::open(path, r.in, max_file_bytes) || r.next() != Got::ok || !r.f64(version))
      return failed(Status::damaged, "no version record");
  }
  if (!machine_database_version_accepted(version))
    return failed(Status::unsupported, "version " + sysio::list_value(version));
  return read_machine_records(path, t);
}

// ------------------------------------------------------------------------------------------------ writer

std::string encode_machine_database(const MachineDatabaseContent& c) {
  // Writes the records in the order read_machine expects. The row count is taken from rows.size(),
  // so it always matches the row records that follow.
  sysio::UnfWriter w;
  w.f64(c.version).end_record();
  for (const auto& m : c.machines) {
    w.text(m.name, machine_name_width).end_record();
    for (double v : m.first_values) w.f64(v);
    w.end_record();
    for (double v : m.second_values) w.f64(v);
    w.end_record();
    w.i32(static_cast<std::int32_t>(m.rows.size())).i32(m.angle_unit).i32(m.type).i32(m.fourth_header).end_record();
    for (const auto& [current, angle] : m.rows) w.f64(current).f64(angle).end_record();
    for (double v : m.closing_values) w.f64(v);
    w.end_record();
  }
  return w.bytes();
}

// Only the name widths are checked; the other values are written as given.
Outcome check_machine_database(const MachineDatabaseContent& c) {
  for (std::size_t i = 0; i < c.machines.size(); ++i)
    if (c.machines[i].name.size() > std::size_t(machine_name_width))
      return failed(Status::too_large,
                    "machine " + sysio::i0(std::int64_t(i + 1)) + ": a name longer than 128 characters");
  return {};
}

// Nothing is written when a name is too long; otherwise the encoded bytes replace the file
// atomically.
Outcome write_machine_database(const std::filesystem::path& path, const MachineDatabaseContent& c) {
  if (Outcome o = check_machine_database(c); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(path, encode_machine_database(c));
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats
