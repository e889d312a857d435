// Material.dbs: the reader (binary form first, then the text form, into a scratch copy that replaces
// the table only after a read without error) and the writers of both forms.
#include "formats/material_database.hpp"

#include <algorithm>
#include <string_view>
#include <type_traits>

#include "record_reader.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fixed_text.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "sysio/unformatted.hpp"

namespace formats {

namespace {

using detail::Got;
using detail::RecordReader;

constexpr int G = material_group_capacity, M = material_capacity, P = material_curve_points;
// Room for every material at full capacity in the text form, with generous spacing; a larger file is
// not a material database and is not read into memory.
constexpr std::int64_t max_file_bytes = std::int64_t{64} << 20;

std::string left_aligned(const std::string& s) { return std::string(sysio::trim(s)); }

// Step 1 of every load: the values the data-file writer takes are cleared, the rest keeps what an
// earlier load left until it is overwritten.
void clear_for_load(MaterialTable& t) {
  t.material_numbers.fill(0);
  for (int i = 1; i <= M; ++i) {
    for (int k : {1, 2, 3, 6, 7, 8, 9, 10}) {
      t.curve_point_counts(k, i) = 0;
      for (int p = 1; p <= P; ++p) t.curves(1, p, k, i) = t.curves(2, p, k, i) = 0.0;
    }
    t.curve_point_counts(11, i) = 0;
    for (int r = 1; r <= P; ++r)
      for (int v = 1; v <= 5; ++v) t.curve_11(v, r, i) = 0.0;
    for (int v = 2; v <= 4; ++v) t.property_record_1(v, i) = 0.0;
    t.property_record_6(1, i) = 0.0;
  }
}

// Finish: counts, the last group's end, names left-aligned.
void finish(MaterialTable& t, int materials_read) {
  t.material_count = materials_read;
  if (t.group_count >= 1) t.group_last_material(t.group_count) = t.material_count;
  for (int g = 1; g <= t.group_count; ++g) t.group_names(g) = left_aligned(t.group_names(g));
  for (int i = 1; i <= t.material_count; ++i) t.material_names(i) = left_aligned(t.material_names(i));
}

// ---------------------------------------------------------------------------------------------- binary

// Reads the material record group of entry i. eof: the file ended inside it (the material is dropped).
Got read_binary_material(RecordReader& b, MaterialTable& t, int i) {
  Got g = b.next();
  if (g != Got::ok) return g;
  if (!b.i32(t.material_numbers(i)) || !b.text(t.material_names(i), material_name_width)) return Got::error;
  if ((g = b.reals(&t.property_record_1(1, i), 4)) != Got::ok) return g;
  for (int k = 1; k <= 10; ++k) {
    if ((g = b.next()) != Got::ok) return g;
    int n = 0;
    if (!b.i32(n)) return Got::error;
    if (n > P) return Got::error;  // beyond the table's capacity: the file is refused
    t.curve_point_counts(k, i) = n;
    if ((g = b.next()) != Got::ok) return g;  // the point record, empty when n <= 0
    for (int p = 1; p <= n; ++p) {
      int row = 0;
      if (!b.i32(row) || !b.f64(t.curves(1, p, k, i)) || !b.f64(t.curves(2, p, k, i))) return Got::error;
    }
  }
  if ((g = b.next()) != Got::ok) return g;
  int n = 0;
  if (!b.i32(n)) return Got::error;
  if (n > P) return Got::error;
  t.curve_point_counts(11, i) = n;
  for (int r = 1; r <= n; ++r) {
    if ((g = b.next()) != Got::ok) return g;
    int row = 0;
    if (!b.i32(row)) return Got::error;
    for (int v = 1; v <= 5; ++v)
      if (!b.f64(t.curve_11(v, r, i))) return Got::error;
  }
  if ((g = b.next()) != Got::ok) return g;
  for (int v = 1; v <= 3; ++v)
    if (!b.f64(t.property_record_2(v, i))) return Got::error;
  if (!b.i32(t.property_record_2_int(i))) return Got::error;
  if ((g = b.reals(&t.property_record_3(1, i), 4)) != Got::ok) return g;
  if ((g = b.reals(&t.property_record_4(1, i), 3)) != Got::ok) return g;
  if ((g = b.next()) != Got::ok) return g;
  for (int v = 1; v <= 6; ++v)
    if (!b.i32(t.property_record_5(v, i))) return Got::error;
  if ((g = b.reals(&t.property_record_6(1, i), 4)) != Got::ok) return g;
  if ((g = b.reals(&t.property_record_7(1, i), 3)) != Got::ok) return g;
  return b.reals(&t.property_record_8(1, i), 7);
}

// Group g of `n` materials: its end is the running sum of the group sizes, taken in 64 bits and held
// within the table's capacity. False (why set) for a size the table cannot hold.
bool add_group(MaterialTable& t, int g, int n, std::string& why) {
  const std::int64_t end = (g == 1 ? 0 : std::int64_t(t.group_last_material(g - 1))) + n;
  if (n < 0 || end > M) {
    why = "group " + sysio::i0(g) + " holds " + sysio::i0(n) + " materials";
    return false;
  }
  t.group_last_material(g) = static_cast<int>(end);
  return true;
}

// A file that announced materials and ended before the first of them was read whole is cut off,
// not an empty database.
bool cut_before_materials(std::int64_t announced, int read, std::string& why) {
  if (announced <= 0 || read > 0) return false;
  why = "the file ends before its first material";
  return true;
}

enum class BinaryRead { loaded, not_binary, failed };

BinaryRead read_binary(const std::filesystem::path& path, MaterialTable& t, std::string& why) {
  RecordReader b;
  if (!sysio::UnfReader::open(path, b.in, max_file_bytes)) return BinaryRead::not_binary;
  double version = 0;
  if (b.next() != Got::ok || !b.f64(version)) return BinaryRead::not_binary;
  int groups = 0, materials = 0, third = 0;
  if (b.next() != Got::ok || !b.i32(groups) || !b.i32(materials) || !b.i32(third)) return BinaryRead::not_binary;
  // Counts the table cannot hold are refused before anything is stored.
  if (groups < 0 || groups > G || materials < 0 || materials > M) {
    why = "header counts beyond the table";
    return BinaryRead::failed;
  }
  t.group_count = groups;
  int read = 0;
  for (int g = 1; g <= groups; ++g) {
    const Got s = b.next();
    if (s == Got::eof) {
      why = "the file ends inside its group records";
      return BinaryRead::failed;
    }
    int n = 0;
    if (s == Got::error || !b.i32(n) || !b.text(t.group_names(g), material_name_width)) {
      why = "group record " + sysio::i0(g) + " cannot be read";
      return BinaryRead::failed;
    }
    if (!add_group(t, g, n, why)) return BinaryRead::failed;
  }
  for (int i = 1; i <= materials; ++i) {
    const Got s = read_binary_material(b, t, i);
    if (s == Got::eof) break;
    if (s == Got::error) {
      why = "material " + sysio::i0(i) + " cannot be read";
      return BinaryRead::failed;
    }
    read = i;
  }
  if (cut_before_materials(materials, read, why)) return BinaryRead::failed;
  finish(t, read);
  return BinaryRead::loaded;
}

// ------------------------------------------------------------------------------------------------ text

struct Text {
  sysio::ListReader in;
  // One free-format read of `items`; eof and error as for the binary form.
  Got read(std::vector<sysio::ListItem>& items) {
    const sysio::ReadResult r = in.read_items(items.data(), items.size());
    if (r.status == sysio::ReadStatus::Ok) return Got::ok;
    return r.status == sysio::ReadStatus::Eof ? Got::eof : Got::error;
  }
  Got reals(double* out, int n) {
    std::vector<sysio::ListItem> items{{sysio::ListItem::Double, out, std::size_t(n)}};
    return read(items);
  }
  Got ints(int* out, int n) {
    static_assert(sizeof(int) == sizeof(std::int32_t));
    std::vector<sysio::ListItem> items{{sysio::ListItem::Int32, out, std::size_t(n)}};
    return read(items);
  }
  Got skip_line() {
    if (in.at_end()) return Got::eof;
    in.skip();
    return Got::ok;
  }
  // A line of fixed columns: count (or number) in 1-6, name in 11-138.
  Got fixed(int& number, std::string& name) {
    if (in.at_end()) return Got::eof;
    const std::string line(in.raw_line());
    std::int32_t v = 0;
    const sysio::FieldStatus fs = sysio::parse_int_field(sysio::column(line, 1, 6), v);
    if (fs == sysio::FieldStatus::Bad) return Got::error;
    number = fs == sysio::FieldStatus::Ok ? v : 0;
    name = std::string(sysio::trim_right(sysio::column(line, 11, 10 + material_name_width)));
    return Got::ok;
  }
  // n points of (row, x, y) as one read; n <= 0 consumes one line.
  Got points(int n, double* xy) {
    if (n <= 0) return skip_line();
    std::vector<sysio::ListItem> items;
    items.reserve(std::size_t(2 * n));
    for (int p = 0; p < n; ++p) {
      items.push_back({sysio::ListItem::SkipReal, nullptr, 1});
      items.push_back({sysio::ListItem::Double, xy + 2 * p, 2});
    }
    return read(items);
  }
};

Got read_text_material(Text& x, MaterialTable& t, int i) {
  Got g = x.fixed(t.material_numbers(i), t.material_names(i));
  if (g != Got::ok) return g;
  if ((g = x.reals(&t.property_record_1(1, i), 4)) != Got::ok) return g;
  for (int k = 1; k <= 10; ++k) {
    int n = 0;
    if ((g = x.ints(&n, 1)) != Got::ok) return g;
    if (n > P) return Got::error;
    t.curve_point_counts(k, i) = n;
    // Points x, y of one curve lie together in the table: (2, 50) per curve.
    if ((g = x.points(n, &t.curves(1, 1, k, i))) != Got::ok) return g;
  }
  int n = 0;
  if ((g = x.ints(&n, 1)) != Got::ok) return g;
  if (n > P) return Got::error;
  t.curve_point_counts(11, i) = n;
  for (int r = 1; r <= n; ++r) {
    std::vector<sysio::ListItem> items{{sysio::ListItem::SkipReal, nullptr, 1},
                                       {sysio::ListItem::Double, &t.curve_11(1, r, i), 5}};
    if ((g = x.read(items)) != Got::ok) return g;
  }
  {
    std::vector<sysio::ListItem> items{{sysio::ListItem::Double, &t.property_record_2(1, i), 3},
                                       {sysio::ListItem::Int32, &t.property_record_2_int(i), 1}};
    if ((g = x.read(items)) != Got::ok) return g;
  }
  if ((g = x.reals(&t.property_record_3(1, i), 4)) != Got::ok) return g;
  if ((g = x.reals(&t.property_record_4(1, i), 3)) != Got::ok) return g;
  if ((g = x.ints(&t.property_record_5(1, i), 6)) != Got::ok) return g;
  if ((g = x.reals(&t.property_record_6(1, i), 4)) != Got::ok) return g;
  if ((g = x.reals(&t.property_record_7(1, i), 3)) != Got::ok) return g;
  return x.reals(&t.property_record_8(1, i), 7);
}

bool read_text(const std::filesystem::path& path, MaterialTable& t, std::string& why) {
  Text x;
  if (!sysio::ListReader::open(path, x.in, max_file_bytes)) return false;
  const auto bad = [&](const char* what) {
    why = std::string(what) + " (line " + sysio::i0(x.in.line_number()) + ")";
    return false;
  };
  double version = 0;
  Got g = x.reals(&version, 1);
  if (g == Got::error) return bad("no version");
  int header[3] = {0, 0, 0};
  if (g == Got::ok) g = x.ints(header, 3);
  if (g == Got::error) return bad("no header");
  if (g == Got::eof) {  // ended before the header: nothing at all
    t.group_count = 0;
    finish(t, 0);
    return true;
  }
  // The header's material count is not used by this form: materials run to the end of the file.
  if (header[0] < 0 || header[0] > G) return bad("a group count beyond the table");
  t.group_count = header[0];
  for (int gr = 1; gr <= t.group_count; ++gr) {
    int n = 0;
    g = x.fixed(n, t.group_names(gr));
    if (g == Got::eof) return bad("the file ends inside its group lines");
    if (g == Got::error) return bad("a group line cannot be read");
    if (!add_group(t, gr, n, why)) return false;
  }
  int read = 0;
  for (int i = 1; i <= M; ++i) {
    g = read_text_material(x, t, i);
    if (g == Got::eof) break;
    if (g == Got::error) return bad("a material cannot be read");
    read = i;
  }
  if (cut_before_materials(t.group_count >= 1 ? t.group_last_material(t.group_count) : 0, read, why)) return false;
  finish(t, read);
  return true;
}

}  // namespace

MaterialTable::MaterialTable()
    : group_names(G),
      group_last_material(G),
      material_numbers(M),
      material_names(M),
      property_record_1(4, M),
      curve_point_counts(11, M),
      curves(2, P, 10, M),
      curve_11(5, P, M),
      property_record_2(3, M),
      property_record_2_int(M),
      property_record_3(4, M),
      property_record_4(3, M),
      property_record_5(6, M),
      property_record_6(4, M),
      property_record_7(3, M),
      property_record_8(7, M) {}

int find_material(const MaterialTable& t, int m) {
  const int n = std::min(t.material_count, material_capacity);
  for (int i = 1; i <= n; ++i)
    if (t.material_numbers(i) == m) return i;
  return 0;
}

Outcome read_material_database(const std::filesystem::path& path, MaterialTable& table) {
  if (!sysio::is_file(path)) return failed(Status::missing, path.string());
  // The scratch copy is made once and reused, so a load allocates nothing after the first.
  static MaterialTable scratch;
  scratch = table;
  clear_for_load(scratch);
  std::string why = "not a readable material database";
  BinaryRead o = read_binary(path, scratch, why);
  if (o == BinaryRead::not_binary) {
    // A file that is not in the binary form is read again from its start as text.
    scratch = table;
    clear_for_load(scratch);
    o = read_text(path, scratch, why) ? BinaryRead::loaded : BinaryRead::failed;
  }
  if (o != BinaryRead::loaded) return failed(Status::damaged, why);
  std::swap(table, scratch);
  return {};
}

// ------------------------------------------------------------------------------------------- writers

namespace {

int header_count(const MaterialDatabaseContent& c) {
  return c.header_material_count >= 0 ? c.header_material_count : static_cast<int>(c.materials.size());
}

// ------------------------------------------------------------------------------------------------ text

void value(std::string& line, double v) {
  if (!line.empty()) line += ' ';
  line += sysio::list_value(v);
}
void value(std::string& line, long long v) {
  if (!line.empty()) line += ' ';
  line += sysio::i0(v);
}

void end_line(std::string& out, const std::string& line) {
  out += line;
  out += sysio::kRecordEnd;
}

template <class T, std::size_t N>
void reals_line(std::string& out, const std::array<T, N>& a) {
  std::string line;
  for (const T& v : a) value(line, v);
  end_line(out, line);
}

// Count in columns 1-6, columns 7-10 blank, name from column 11.
void fixed_line(std::string& out, int number, std::string_view name) {
  std::string line = sysio::i(number, 6) + "    ";
  sysio::put_a(line, name, -1);
  end_line(out, std::string(sysio::trim_right(line)));
}

}  // namespace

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
        value(line, static_cast<long long>(++row));
        value(line, x);
        value(line, y);
        end_line(out, line);
      }
    }
    end_line(out, sysio::i0(static_cast<long long>(m.curve_11.size())));
    int row = 0;
    for (const auto& r : m.curve_11) {
      line.clear();
      value(line, static_cast<long long>(++row));
      for (double v : r) value(line, v);
      end_line(out, line);
    }
    line.clear();
    for (double v : m.record_2) value(line, v);
    value(line, static_cast<long long>(m.record_2_int));
    end_line(out, line);
    reals_line(out, m.record_3);
    reals_line(out, m.record_4);
    line.clear();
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
  for (const T& v : a) {
    if constexpr (std::is_integral_v<T>)
      w.i32(v);
    else
      w.f64(v);
  }
  w.end_record();
}

}  // namespace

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

std::string encode_material_database(const MaterialDatabaseContent& c, MaterialDatabaseForm form) {
  return form == MaterialDatabaseForm::binary ? encode_material_database_binary(c) : encode_material_database_text(c);
}

namespace {

// What one name or number of a group or material line cannot carry in the given form, or empty.
std::string unfit(int number, const std::string& name, MaterialDatabaseForm form) {
  if (name.size() > std::size_t(material_name_width)) return "a name longer than 128 characters";
  if (form == MaterialDatabaseForm::text) {
    std::string probe;
    if (!sysio::put_i(probe, number, 6)) return "the number " + sysio::i0(number) + " is wider than columns 1-6";
    if (!sysio::put_a(probe, name, -1)) return "a name holding a line break";
  }
  return {};
}

}  // namespace

Outcome check_material_database(const MaterialDatabaseContent& c, MaterialDatabaseForm form) {
  for (std::size_t g = 0; g < c.groups.size(); ++g)
    if (const std::string why = unfit(c.groups[g].count, c.groups[g].name, form); !why.empty())
      return failed(Status::too_large, "group " + sysio::i0(std::int64_t(g + 1)) + ": " + why);
  for (std::size_t i = 0; i < c.materials.size(); ++i)
    if (const std::string why = unfit(c.materials[i].number, c.materials[i].name, form); !why.empty())
      return failed(Status::too_large, "material " + sysio::i0(std::int64_t(i + 1)) + ": " + why);
  return {};
}

Outcome write_material_database(const std::filesystem::path& path, const MaterialDatabaseContent& c,
                                MaterialDatabaseForm form) {
  if (Outcome o = check_material_database(c, form); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(path, encode_material_database(c, form));
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats
