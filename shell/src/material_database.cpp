// The material database loader: binary form first, then the text form, into a scratch copy that
// replaces the table only after a read without error.
#include "shell/material_database.hpp"

#include <algorithm>
#include <string_view>

#include "shell/library_paths.hpp"
#include "record_reader.hpp"
#include "sysio/fields.hpp"
#include "sysio/fixed_text.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/unformatted.hpp"

namespace shell {

namespace {

constexpr int G = material_group_capacity, M = material_capacity, P = material_curve_points;
// Room for every material at full capacity in the text form, with generous spacing.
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

enum class Outcome { loaded, not_binary, failed };

Outcome read_binary(const std::filesystem::path& path, MaterialTable& t) {
  RecordReader b;
  if (!sysio::UnfReader::open(path, b.in, max_file_bytes)) return Outcome::not_binary;
  double version = 0;
  if (b.next() != Got::ok || !b.f64(version)) return Outcome::not_binary;
  int groups = 0, materials = 0, third = 0;
  if (b.next() != Got::ok || !b.i32(groups) || !b.i32(materials) || !b.i32(third)) return Outcome::not_binary;
  // Counts the table cannot hold are refused before anything is stored.
  if (groups < 0 || groups > G || materials < 0 || materials > M) return Outcome::failed;
  t.group_count = groups;
  int read = 0;
  for (int g = 1; g <= groups; ++g) {
    const Got s = b.next();
    if (s == Got::eof) {
      finish(t, 0);
      return Outcome::loaded;
    }
    int n = 0;
    if (s == Got::error || !b.i32(n) || !b.text(t.group_names(g), material_name_width)) return Outcome::failed;
    if (n < 0) return Outcome::failed;
    t.group_last_material(g) = g == 1 ? n : t.group_last_material(g - 1) + n;
  }
  for (int i = 1; i <= materials; ++i) {
    const Got s = read_binary_material(b, t, i);
    if (s == Got::eof) break;
    if (s == Got::error) return Outcome::failed;
    read = i;
  }
  finish(t, read);
  return Outcome::loaded;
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

bool read_text(const std::filesystem::path& path, MaterialTable& t) {
  Text x;
  if (!sysio::ListReader::open(path, x.in, max_file_bytes)) return false;
  double version = 0;
  Got g = x.reals(&version, 1);
  if (g == Got::error) return false;
  int header[3] = {0, 0, 0};
  if (g == Got::ok) g = x.ints(header, 3);
  if (g == Got::error) return false;
  if (g == Got::eof) {  // ended before the header: nothing at all
    t.group_count = 0;
    finish(t, 0);
    return true;
  }
  // The header's material count is not used by this form: materials run to the end of the file.
  if (header[0] < 0 || header[0] > G) return false;
  t.group_count = header[0];
  for (int gr = 1; gr <= t.group_count; ++gr) {
    int n = 0;
    g = x.fixed(n, t.group_names(gr));
    if (g == Got::eof) {
      finish(t, 0);
      return true;
    }
    if (g == Got::error || n < 0) return false;
    t.group_last_material(gr) = gr == 1 ? n : t.group_last_material(gr - 1) + n;
  }
  int read = 0;
  for (int i = 1; i <= M; ++i) {
    g = read_text_material(x, t, i);
    if (g == Got::eof) break;
    if (g == Got::error) return false;
    read = i;
  }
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

bool read_material_database_file(const std::filesystem::path& path, MaterialTable& table) {
  // The scratch copy is made once and reused, so a load allocates nothing after the first.
  static MaterialTable scratch;
  scratch = table;
  clear_for_load(scratch);
  Outcome o = read_binary(path, scratch);
  if (o == Outcome::not_binary) {
    // A file that is not in the binary form is read again from its start as text.
    scratch = table;
    clear_for_load(scratch);
    o = read_text(path, scratch) ? Outcome::loaded : Outcome::failed;
  }
  if (o != Outcome::loaded) return false;
  std::swap(table, scratch);
  return true;
}

void load_material_database(int& status, const std::string& program_directory, MaterialTable& table) {
  const std::string path = library_path(program_directory, 3);
  if (!read_material_database_file(path, table)) status = -1;
}

}  // namespace shell
