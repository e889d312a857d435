// The machine database loader: version check, then two passes over the records (count, then fill).
#include "shell/machine_database.hpp"

#include <algorithm>
#include <cmath>

#include "shell/library_paths.hpp"
#include "record_reader.hpp"
#include "sysio/fields.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/unformatted.hpp"

namespace shell {

namespace {

// Bytes of one table row record: two markers and two reals.
constexpr std::size_t row_record_bytes = 4 + 16 + 4;
// Far beyond any real machine park; a larger file is treated as damaged.
constexpr std::int64_t max_file_bytes = std::int64_t{64} << 20;

struct Machine {
  std::string name;
  int rows = 0, angle_unit = 0, type = 1;
  std::vector<std::pair<double, double>> table;
  double fourth = 0, fifth = 0;
};

// One machine's records. `keep_rows` stores the table rows. raise: called with N once the header is read.
template <class Raise>
Got read_machine(RecordReader& r, Machine& m, bool keep_rows, Raise raise) {
  Got g = r.next();
  if (g != Got::ok) return g;
  if (!r.text(m.name, machine_name_width)) return Got::error;
  if ((g = r.skip_reals(5)) != Got::ok) return g;
  if ((g = r.skip_reals(3)) != Got::ok) return g;
  if ((g = r.next()) != Got::ok) return g;
  int fourth_header = 0;
  if (!r.i32(m.rows) || !r.i32(m.angle_unit) || !r.i32(m.type) || !r.i32(fourth_header)) return Got::error;
  if (m.rows < 0) return Got::error;
  // Rows the rest of the file cannot hold: the machine is cut off by the end of the file. Checked
  // before anything is sized by the count.
  if (static_cast<std::size_t>(m.rows) > r.in.bytes_left() / row_record_bytes) return Got::eof;
  raise(m.rows);
  m.table.clear();
  if (keep_rows) m.table.reserve(static_cast<std::size_t>(m.rows));
  for (int j = 1; j <= m.rows; ++j) {
    if ((g = r.next()) != Got::ok) return g;
    double current = 0, angle = 0;
    if (!r.f64(current) || !r.f64(angle)) return Got::error;
    if (keep_rows) m.table.emplace_back(current, angle);
  }
  if ((g = r.next()) != Got::ok) return g;
  double closing[6];
  for (double& v : closing)
    if (!r.f64(v)) return Got::error;
  m.fourth = closing[3];
  m.fifth = closing[4];
  return Got::ok;
}

bool open_past_version(const std::filesystem::path& path, RecordReader& r) {
  if (!sysio::UnfReader::open(path, r.in, max_file_bytes)) return false;
  return true;
}

}  // namespace

void set_missing_machine_table(MachineTable& t) {
  t.count = 1;
  t.max_rows = 1;
  t.labels.create({1}, "Missing machine database");
  t.types.create({1}, 1);
  t.row_counts.create({1}, 1);
  t.table.create({2, 1, 1}, 0.0f);
  t.table(1, 1, 1) = 8.0f;
  t.table(2, 1, 1) = 80.0f;
  t.fourth_closing_values.create({1}, 1100.0f);
  t.fifth_closing_values.create({1}, 137500.0f);
}

bool machine_database_version_accepted(double v) {
  return std::fabs(v - 9.71) < 0.0001 || std::fabs(v - 9.87) < 0.0001 || v > static_cast<double>(9.9f);
}

std::string machine_label(int i, int type, const std::string& name) {
  std::string s = i < 10 ? "00" : i < 100 ? "0" : "";
  s += sysio::i0(i);
  s += type == 2 ? " - [CD] - " : type == 0 ? " - [DC] - " : " - [AC] - ";
  s += sysio::trim(name);
  if (s.size() > static_cast<std::size_t>(machine_name_width)) s.resize(machine_name_width);
  return std::string(sysio::trim_right(s));
}

void read_machine_records(const std::filesystem::path& path, MachineTable& t, int& status) {
  // Counting pass.
  int count = 0, max_rows = 1;
  {
    RecordReader r;
    if (!open_past_version(path, r)) {
      status = -1;
      return;
    }
    Got g = r.next();  // the version record
    if (g == Got::error) {
      status = -1;
      return;
    }
    while (g == Got::ok) {
      Machine m;
      g = read_machine(r, m, false, [&](int n) { max_rows = std::max(max_rows, n); });
      if (g == Got::error) {
        status = -1;
        return;
      }
      if (g == Got::ok) ++count;
    }
  }
  // The arrays afresh, every entry at its default.
  MachineTable s;
  s.max_rows = max_rows;
  s.labels.create({count}, "");
  s.types.create({count}, 1);
  s.row_counts.create({count}, 1);
  s.table.create({2, max_rows, count}, 0.0f);
  for (int i = 1; i <= count; ++i)
    for (int j = 1; j <= max_rows; ++j) {
      s.table(1, j, i) = 8.0f;
      s.table(2, j, i) = 80.0f;
    }
  s.fourth_closing_values.create({count}, 1100.0f);
  s.fifth_closing_values.create({count}, 137500.0f);

  // Filling pass.
  RecordReader r;
  if (!open_past_version(path, r) || r.next() == Got::error) {
    status = -1;
    return;
  }
  int read = 0;
  for (int i = 1; i <= count; ++i) {
    Machine m;
    const Got g = read_machine(r, m, true, [](int) {});
    if (g == Got::error) {
      status = -1;
      return;
    }
    if (g == Got::eof) break;
    s.row_counts(i) = m.rows;
    s.types(i) = m.type;
    for (int j = 1; j <= m.rows && j <= max_rows; ++j) {
      double angle = m.table[j - 1].second;
      if (m.angle_unit == 2) angle = std::clamp(angle * 100.0 / 180.0, 0.0, 100.0);
      s.table(1, j, i) = static_cast<float>(m.table[j - 1].first);
      s.table(2, j, i) = static_cast<float>(angle);
    }
    s.fourth_closing_values(i) = static_cast<float>(m.fourth);
    s.fifth_closing_values(i) = static_cast<float>(m.fifth);
    s.labels(i) = machine_label(i, m.type, m.name);
    read = i;
  }
  s.count = read;
  t = std::move(s);
}

int load_machine_database(const std::string& program_directory, MachineTable& t) {
  const std::string path = library_path(program_directory, 4);
  double version = 0;
  bool have = false;
  {
    sysio::ListReader text;
    if (sysio::ListReader::open(path, text, max_file_bytes)) have = static_cast<bool>(text.read(version));
  }
  if (!have) {
    RecordReader r;
    if (!sysio::UnfReader::open(path, r.in, max_file_bytes) || r.next() != Got::ok || !r.f64(version)) return 2;
  }
  if (!machine_database_version_accepted(version)) return 1;
  int status = 0;
  read_machine_records(path, t, status);
  return status == -1 ? 2 : 0;
}

// ------------------------------------------------------------------------------------------------ writer

std::string encode_machine_database(const MachineDatabaseContent& c) {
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

sysio::IoStatus write_machine_database(const std::filesystem::path& path, const MachineDatabaseContent& c) {
  return sysio::write_file_atomically(path, encode_machine_database(c));
}

}  // namespace shell
