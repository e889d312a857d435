#pragma once
// The material database (Material.dbs): the table of fixed capacity a load fills, its reader (binary
// form first, then the text form) and the writers of both forms (used by the database editor stand-in
// and by tests; the program itself only reads the file).

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace formats {

constexpr int material_group_capacity = 50;
constexpr int material_capacity = 400;
constexpr int material_curve_points = 50;  // points of curves 1 to 10, rows of curve 11
constexpr int material_name_width = 128;

// The loaded database. Materials are stored group after group: group g holds the materials from
// group_last_material(g-1) + 1 to group_last_material(g) (0 before group 1). Names are kept
// left-aligned without their trailing blanks.
struct MaterialTable {
  int group_count = 0;
  int material_count = 0;
  core::OneBased<std::string, 1> group_names;     // 50
  core::OneBased<int, 1> group_last_material;     // 50
  core::OneBased<int, 1> material_numbers;        // 400
  core::OneBased<std::string, 1> material_names;  // 400
  core::OneBased<double, 2> property_record_1;    // (4, 400): a, b, c, d
  core::OneBased<int, 2> curve_point_counts;      // (11, 400)
  core::OneBased<double, 4> curves;               // (2, 50, 10, 400): x/y, point, curve, material
  core::OneBased<double, 3> curve_11;             // (5, 50, 400): value, row, material
  core::OneBased<double, 2> property_record_2;    // (3, 400)
  core::OneBased<int, 1> property_record_2_int;   // 400
  core::OneBased<double, 2> property_record_3;    // (4, 400)
  core::OneBased<double, 2> property_record_4;    // (3, 400)
  core::OneBased<int, 2> property_record_5;       // (6, 400)
  core::OneBased<double, 2> property_record_6;    // (4, 400)
  core::OneBased<double, 2> property_record_7;    // (3, 400)
  core::OneBased<double, 2> property_record_8;    // (7, 400)

  MaterialTable();  // every array at its capacity, counts 0
};

// Reads one database file (binary form, else text form) into `table`. The read goes into a scratch
// copy that replaces the table only when the file was read without error; after a failure (missing,
// damaged) the table is as it was. A read exchanges the table's arrays with the scratch copy: keep no
// pointers into them across a read.
// The end of the file inside a material drops that material. Damaged: a read error, counts beyond the
// table (groups, group sizes summed in 64 bits, materials, curve points), the end of the file inside
// the group records, and a file that announced materials but holds none whole. An empty file, or one
// that ends before its header, is an empty database.
Outcome read_material_database(const std::filesystem::path& path, MaterialTable& table);

// Position (1-based) of material number `m` among entries 1..material_count, or 0.
int find_material(const MaterialTable& table, int m);

// --- Writing (the editor stand-in and test fixtures) -------------------------------------------------------

// One material as it stands in the file.
struct MaterialRecord {
  int number = 0;
  std::string name;
  std::array<double, 4> record_1{};
  std::array<std::vector<std::pair<double, double>>, 10> curves;  // curves 1 to 10
  std::vector<std::array<double, 5>> curve_11;
  std::array<double, 3> record_2{};
  int record_2_int = 0;
  std::array<double, 4> record_3{};
  std::array<double, 3> record_4{};
  std::array<int, 6> record_5{};
  std::array<double, 4> record_6{};
  std::array<double, 3> record_7{};
  std::array<double, 7> record_8{};
};

struct MaterialGroupRecord {
  int count = 0;  // materials of the group, as written
  std::string name;
};

struct MaterialDatabaseContent {
  double version = 1.0;
  int header_third = 0;
  int header_material_count = -1;  // -1: the number of materials given
  std::vector<MaterialGroupRecord> groups;
  std::vector<MaterialRecord> materials;
};

// The file's bytes in the binary form (unformatted sequential records) or the text form (CR LF lines).
enum class MaterialDatabaseForm { binary, text };
std::string encode_material_database_binary(const MaterialDatabaseContent& c);
std::string encode_material_database_text(const MaterialDatabaseContent& c);
std::string encode_material_database(const MaterialDatabaseContent& c, MaterialDatabaseForm form);
// Whether the content can be written in the form without losing anything: too_large (detail: which
// entry and why) for a name longer than 128 characters, and in the text form for a group count or
// material number wider than its six columns or a name holding a line break. The encoders write
// such content cut or as asterisks, which the reader then refuses.
Outcome check_material_database(const MaterialDatabaseContent& c, MaterialDatabaseForm form);
// Checks, then replaces the file atomically: too_large or write_failed leave the old file as it was.
Outcome write_material_database(const std::filesystem::path& path, const MaterialDatabaseContent& c,
                                MaterialDatabaseForm form = MaterialDatabaseForm::binary);

}  // namespace formats
