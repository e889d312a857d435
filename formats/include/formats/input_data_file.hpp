// The input data file "<case>.i3d" of revision 4.00: the whole case except the mesh, as 35 kinds of
// fixed-format text records (CR LF ends). The calculation module reads it; so do the program's own
// readers of every revision. The content is the case, the values derived from it just before the
// write, the material data copied out of the material database and the tabulated material data
// files copied in, so that the file stands on its own.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/case_data.hpp"
#include "formats/outcome.hpp"

namespace formats::input_data_file {

inline constexpr std::size_t text_width = 256;
inline constexpr int max_table_rows = 50;  // rows of one material table

// One material of the material block, in the order and units the block writes (64-bit values).
struct Material {
  std::array<double, 4> group_a{};  // 0.0, then three constants
  // The eight (x, y) tables in the order they are written, then the table of five values.
  std::array<std::vector<std::array<double, 2>>, 8> pair_tables;
  std::vector<std::array<double, 5>> five_table;
  std::array<double, 3> group_b{};
  std::array<double, 4> group_c{};
  std::array<double, 3> group_d{};
  std::array<double, 7> group_e{};
  // The derived-limit record: estimate S, limit L, rate r and exponent m.
  float estimate = 0.0f, limit = 0.0f, rate = 1.0f, exponent = 0.0f;
};

// The inputs of a material's derived limits, as the material database holds them.
struct LimitSources {
  double k = 0, e0 = 0, n = 0;  // hardening record
  double rate = 0, exponent = 0, stress = 0, lower_stress = 0, given_upper = 0;
};
// Fills estimate, limit, rate and exponent: r below 0.1 counts as 1.0; S0 = K (e0 + 0.002)^n;
// S1 = 3 s (0.2 / r)^m, at least Smin; S = max(S0, S1); L = 1.2 S when Lgiven < S, else Lgiven.
void set_derived_limits(const LimitSources& in, Material& m);

// A tabulated material data file as read: its declared largest point count and its curves.
struct TabulatedCurve {
  float parameter = 0.0f;
  std::vector<std::array<float, 2>> points;  // x, y
};
struct TabulatedFile {
  std::int32_t declared_points = 0;  // Kmax of the file's first item
  std::vector<TabulatedCurve> curves;
};

struct Content {
  std::string path;  // record 3: the data file's own path
  core::CaseData case_data;
  core::SimulationTables tables;
  std::vector<Material> materials;          // one per entry of tables.materials, same order
  std::vector<std::int32_t> machine_types;  // per programme: the type of its welding machine
  std::vector<TabulatedFile> tabulated;     // one per tabulated file, in file-number order
};

// The exact bytes of records 1 to 35. A value that does not fit its field, a path or text over 256
// bytes, or a table over 50 rows is refused (Status::too_large, the line named) and `out` is left
// empty; so is an inconsistent content (counts beyond their arrays: Status::damaged).
Outcome encode(const Content& c, std::string& out);

// Replaces the file atomically; on any failure the old file stays as it was.
Outcome write(const std::filesystem::path& path, const Content& c);

// --- Tabulated material data files (read only) ----------------------------------------------------------
// Free-format text: N and Kmax; per curve its point count K and parameter, then K points x, y.

// The first item alone (N, Kmax). Negative counts or counts that do not fit a five-digit field are
// damaged.
Outcome read_tabulated_header(const std::filesystem::path& path, std::int32_t& curves, std::int32_t& points);
// The whole file into `out` (replaced only on success). A curve of more than `max_points` points,
// a negative or oversized count, a value that is not a number or an early end is damaged.
Outcome read_tabulated(const std::filesystem::path& path, std::int32_t max_points, TabulatedFile& out);

// --- The last-file record "latestfilepath.lfp" ----------------------------------------------------------
inline constexpr const char* latest_file_name = "latestfilepath.lfp";
// One (1X,A256) record; a path over 256 bytes is refused.
Outcome encode_latest_file(const std::string& data_file, std::string& out);
Outcome write_latest_file(const std::filesystem::path& path, const std::string& data_file);
// The path the record names: the 256 characters after the leading blank, trailing blanks removed;
// "" when the file is missing or empty.
std::string read_latest_file(const std::filesystem::path& path);

}  // namespace formats::input_data_file
