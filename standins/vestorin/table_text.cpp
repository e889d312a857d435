// The database as text rows, read with the main program's own readers.
#include <cstdio>

#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "table_view.hpp"

namespace vestorin {

namespace {

// Both widths go through sysio::list_value, so float and double fields format alike.
std::string real(double v) { return sysio::list_value(v); }
std::string real(float v) { return sysio::list_value(v); }

Table materials(const std::filesystem::path& path) {
  Table t;
  t.title = "Material database - " + path.string();
  // Static, so it outlives the call and every later call reads into the same object.
  static formats::MaterialTable m;
  // On failure ok stays false with no columns or rows, so both displays show only the message.
  if (!formats::read_material_database(path, m)) {
    t.message = "The material database cannot be read: " + path.string();
    return t;
  }
  t.ok = true;
  t.columns = {"Group",
               "Number",
               "Name",
               "Solidus [C]",
               "Liquidus [C]",
               "Layer [mm]",
               "Conductivity points",
               "Resistivity points",
               "Flow curve rows"};
  int g = 1;
  // g only moves forward and is capped at group_count, so materials past the last group's end fall
  // into the last group. With group ends 2, 3, 4: material 3 passes group 1 and stops in group 2;
  // material 4 reaches g = 3, where the cap stops it.
  for (int i = 1; i <= m.material_count; ++i) {
    while (g < m.group_count && m.group_last_material(g) < i) ++g;
    // Record 1 slots 3, 4 and 2 are solidus, liquidus and layer; curves 1, 3 and 11 give the three
    // point counts. With no groups the first cell is empty.
    t.rows.push_back({m.group_count >= 1 ? m.group_names(g) : "", sysio::i0(m.material_numbers(i)), m.material_names(i),
                      real(m.property_record_1(3, i)), real(m.property_record_1(4, i)), real(m.property_record_1(2, i)),
                      sysio::i0(m.curve_point_counts(1, i)), sysio::i0(m.curve_point_counts(3, i)),
                      sysio::i0(m.curve_point_counts(11, i))});
  }
  return t;
}

Table machines(const std::filesystem::path& path) {
  Table t;
  t.title = "Machine database - " + path.string();
  formats::MachineTable m;
  if (!formats::read_machine_records(path, m)) {
    t.message = "The machine database cannot be read: " + path.string();
    return t;
  }
  t.ok = true;
  t.columns = {"Machine", "Rows", "RMS current [kA] : conduction angle [%]"};
  for (int i = 1; i <= m.count; ++i) {
    std::string table;
    for (int j = 1; j <= m.row_counts(i); ++j) {
      if (!table.empty()) table += "  ";
      // Pairs are separated by two spaces, column 1 before column 2; a machine without rows gets
      // an empty cell.
      table += real(m.table(1, j, i)) + " : " + real(m.table(2, j, i));
    }
    t.rows.push_back({m.labels(i), sysio::i0(m.row_counts(i)), table});
  }
  return t;
}

}  // namespace

Table read_table(int kind, const std::filesystem::path& path) {
  if (!sysio::is_file(path)) {
    Table t;
    t.title = (kind == 1 ? "Material database - " : "Machine database - ") + path.string();
    t.message = "The database does not exist: " + path.string();
    return t;
  }
  // Any kind but 1 reads a machine database.
  return kind == 1 ? materials(path) : machines(path);
}

void print_table(const Table& t) {
  std::printf("%s\n", t.title.c_str());
  if (!t.ok) {
    std::printf("%s\n", t.message.c_str());
    return;
  }
  for (std::size_t k = 0; k < t.columns.size(); ++k) std::printf(k ? " | %s" : "%s", t.columns[k].c_str());
  std::printf("\n");
  for (const auto& r : t.rows) {
    for (std::size_t k = 0; k < r.size(); ++k) std::printf(k ? " | %s" : "%s", r[k].c_str());
    std::printf("\n");
  }
}

}  // namespace vestorin
