#pragma once
// Shared pieces of the file-module tests (and of the program's tests that need database files): a
// temporary program folder, database fixtures built with the writers, and file helpers.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/machine_database.hpp"
#include "formats/material_database.hpp"
#include "sysio/test_paths.hpp"

namespace format_fixtures {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed at the end.
struct ProgramFolder {
  fs::path path;
  explicit ProgramFolder(const std::string& stem) {
    static int n = 0;
    path = fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ProgramFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string dir() const { return path.string(); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

inline std::string read_bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fixture of tests/data: its path, and its bytes (a missing fixture fails the test that reads it).
inline std::string data_path(const std::string& name) {
  return test_paths::source("formats/tests/data/" + name).string();
}
inline std::string data_bytes(const std::string& name) { return test_paths::fixture_bytes("formats/tests/data/" + name); }

inline void write_bytes(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Material i (from 1) of a fixture: number 100 + i, values that name their place.
inline formats::MaterialRecord fixture_material(int i) {
  formats::MaterialRecord m;
  m.number = 100 + i;
  m.name = "Material " + std::to_string(i);
  m.record_1 = {i + 0.5, i + 0.25, i + 0.125, i + 0.0625};
  for (int k = 1; k <= 10; ++k) {
    const int n = k == 2 ? 0 : 1 + k % 3;  // curve 2 has no points
    for (int p = 1; p <= n; ++p) m.curves[k - 1].push_back({k * 10.0 + p, i * 1000.0 + k * 10 + p + 0.5});
  }
  for (int r = 1; r <= 2; ++r) m.curve_11.push_back({i + 0.1 * r, 1.5, 2.5, 3.5, 4.5 * r});
  m.record_2 = {i * 2.0, i * 3.0, i * 4.0};
  m.record_2_int = 7 * i;
  m.record_3 = {1, 2, 3, double(i)};
  m.record_4 = {4, 5, double(i)};
  m.record_5 = {1, 2, 3, 4, 5, i};
  m.record_6 = {double(i), 6, 7, 8};
  m.record_7 = {9, 10, double(i)};
  m.record_8 = {11, 12, 13, 14, 15, 16, double(i)};
  return m;
}

// Groups of the given sizes, filled with fixture materials in order.
inline formats::MaterialDatabaseContent fixture_materials(std::initializer_list<int> group_sizes) {
  formats::MaterialDatabaseContent c;
  c.version = 9.9;
  int i = 0, g = 0;
  for (int n : group_sizes) {
    c.groups.push_back({n, "Group " + std::to_string(++g)});
    for (int k = 0; k < n; ++k) c.materials.push_back(fixture_material(++i));
  }
  return c;
}

inline formats::MachineRecord fixture_machine(const std::string& name, int type, int angle_unit,
                                              std::vector<std::pair<double, double>> rows) {
  formats::MachineRecord m;
  m.name = name;
  m.type = type;
  m.angle_unit = angle_unit;
  m.rows = std::move(rows);
  m.first_values = {1, 2, 3, 4, 5};
  m.second_values = {6, 7, 8};
  m.closing_values = {1, 2, 3, 1234.5, 98765.0, 6};
  return m;
}

}  // namespace format_fixtures
