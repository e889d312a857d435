// Writers of the material database in its two forms. The program only reads the database; these
// serve the database editor stand-in and the test fixtures.
#include <array>
#include <string_view>
#include <type_traits>

#include "shell/material_database.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/text_file.hpp"
#include "sysio/unformatted.hpp"

namespace shell {

namespace {

// A negative header_material_count means the header carries the real number of materials. A count
// of zero or more is written as it stands, even when it disagrees with the records that follow.
// For example, -1 with four materials writes 4, and 6 with four materials writes 6.
int header_count(const MaterialDatabaseContent& c) {
  return c.header_material_count >= 0 ? c.header_material_count : static_cast<int>(c.materials.size());
}

// ------------------------------------------------------------------------------------------------ text

void value(std::string& line, double v) {
  // A single space separates each value from the one before it, so the first value on a line has
  // no leading blank.
  if (!line.empty()) line += ' ';
  line += sysio::list_value(v);
}
void value(std::string& line, long long v) {
  if (!line.empty()) line += ' ';
  line += sysio::i0(v);
}

// Every record in the text form ends with sysio::kRecordEnd, including records that are empty.
void end_line(std::string& out, const std::string& line) {
  out += line;
  out += sysio::kRecordEnd;
}

// Writes every element of the array on one line, passing each element through the value overload
// that matches its type.
template <class T, std::size_t N>
void reals_line(std::string& out, const std::array<T, N>& a) {
  std::string line;
  for (const T& v : a) value(line, v);
  end_line(out, line);
}

// Count in columns 1-6, columns 7-10 blank, name from column 11.
void fixed_line(std::string& out, int number, std::string_view name) {
  // Trailing blanks are trimmed before the record end, so a short name leaves no padding at the
  // end of its line.
  std::string line = sysio::i(number, 6) + "    ";
  sysio::put_a(line, name, -1);
  end_line(out, std::string(sysio::trim_right(line)));
}

}  // namespace

// The records go in a fixed order: the version, then the group count with the header count and
// header_third, then one line per group. Then, for each material, come the name line, record_1,
// each curve as a count line plus its points, curve_11, record_2 with its integer, and records 3
// to 8. The binary encoder writes the same sequence, one record for one line.
std::string encode_material_database_text(const MaterialDatabaseContent& c) {
  std::string out;
  std::string line;
  value(line, c.version);
  end_line(out, line);
  line.clear();
  value(line, static_cast<long long>(c.groups.size()));
  value(line, static_cast<long long>(header_count(c)));
  value(line, static_cast<long long>(c.header_third));
  end_line(out, line);
  for (const auto& g : c.groups) fixed_line(out, g.count, g.name);
  for (const auto& m : c.materials) {
    fixed_line(out, m.number, m.name);
    reals_line(out, m.record_1);
    for (const auto& curve : m.curves) {
      end_line(out, sysio::i0(static_cast<long long>(curve.size())));
      if (curve.empty()) end_line(out, "");  // a read of no values still takes one line
      int row = 0;
      for (const auto& [x, y] : curve) {
        line.clear();
        // Row numbers start at 1 and restart with each curve. Each point line holds the row
        // number, then x, then y.
        value(line, static_cast<long long>(++row));
        value(line, x);
        value(line, y);
        end_line(out, line);
      }
    }
    // curve_11 has a count line of its own. Each of its rows is one line: the row number followed
    // by every value in that row.
    end_line(out, sysio::i0(static_cast<long long>(m.curve_11.size())));
    int row = 0;
    for (const auto& r : m.curve_11) {
      line.clear();
      value(line, static_cast<long long>(++row));
      for (double v : r) value(line, v);
      end_line(out, line);
    }
    // The reals of record_2 and its integer record_2_int share a single line, with the integer
    // last.
    line.clear();
    for (double v : m.record_2) value(line, v);
    value(line, static_cast<long long>(m.record_2_int));
    end_line(out, line);
    reals_line(out, m.record_3);
    reals_line(out, m.record_4);
    line.clear();
    // record_5 holds integers, so each value is widened to long long and written in integer form.
    for (int v : m.record_5) value(line, static_cast<long long>(v));
    end_line(out, line);
    reals_line(out, m.record_6);
    reals_line(out, m.record_7);
    reals_line(out, m.record_8);
  }
  return out;
}

// ------------------------------------------------------------------------------------------------ binary

namespace {

// One record of the values of `a`: reals as binary64, integers as int32.
template <class T, std::size_t N>
void values_record(sysio::UnfWriter& w, const std::array<T, N>& a) {
  // The element type picks the encoding at compile time. Integral arrays are written as int32 and
  // all others as binary64, and the whole array ends as one record.
  for (const T& v : a) {
    if constexpr (std::is_integral_v<T>)
      w.i32(v);
    else
      w.f64(v);
  }
  w.end_record();
}

}  // namespace

// The binary form mirrors the text form record for record. Names in the group and material records
// are written with the fixed width material_name_width. There is one difference: an empty curve
// here yields one empty record after its count, where the text form writes one empty line.
std::string encode_material_database_binary(const MaterialDatabaseContent& c) {
  sysio::UnfWriter w;
  w.f64(c.version).end_record();
  w.i32(static_cast<std::int32_t>(c.groups.size())).i32(header_count(c)).i32(c.header_third).end_record();
  for (const auto& g : c.groups) w.i32(g.count).text(g.name, material_name_width).end_record();
  for (const auto& m : c.materials) {
    w.i32(m.number).text(m.name, material_name_width).end_record();
    values_record(w, m.record_1);
    for (const auto& curve : m.curves) {
      w.i32(static_cast<std::int32_t>(curve.size())).end_record();
      int row = 0;
      // All points of a curve go into one record as repeated row, x, y groups. For example, 3
      // points give one record of three int32 plus six binary64 values.
      for (const auto& [x, y] : curve) w.i32(++row).f64(x).f64(y);
      w.end_record();  // empty when the curve has no points
    }
    w.i32(static_cast<std::int32_t>(m.curve_11.size())).end_record();
    int row = 0;
    for (const auto& r : m.curve_11) {
      w.i32(++row);
      for (double v : r) w.f64(v);
      w.end_record();
    }
    for (double v : m.record_2) w.f64(v);
    w.i32(m.record_2_int).end_record();
    values_record(w, m.record_3);
    values_record(w, m.record_4);
    values_record(w, m.record_5);
    values_record(w, m.record_6);
    values_record(w, m.record_7);
    values_record(w, m.record_8);
  }
  return w.bytes();
}

// Any form other than binary falls back to the text encoding. The whole encoded buffer is handed
// to write_file_atomically, and its status is returned unchanged.
sysio::IoStatus write_material_database(const std::filesystem::path& path, const MaterialDatabaseContent& c,
                                        MaterialDatabaseForm form) {
  const std::string bytes =
      form == MaterialDatabaseForm::binary ? encode_material_database_binary(c) : encode_material_database_text(c);
  return sysio::write_file_atomically(path, bytes);
}

}  // namespace shell
