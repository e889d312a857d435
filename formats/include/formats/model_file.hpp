// The model file <case>.dat: a formatted text file of the case's hexahedral mesh, the header values
// for the calculation module, the per-object model data, the symmetry-plane codes and the tool plates.
// Records end with CR LF; readers take every record except the path and name lines as free-format
// values. Node and element records carry their own numbers; the reader stores each at that number.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"
#include "sysio/io_status.hpp"

namespace formats {

// Header records 2 to 6. The named ones are case values; header_r_i is item i of record r.
struct ModelFileHeader {
  std::int32_t header_2_1 = 0;
  std::int32_t time_step_count = 100;  // 2.2
  float time_step = 0.0f;              // 2.3, seconds
  float header_2_4 = 0.0f;
  float header_3_1 = 1.0e-4f;
  float header_3_2 = 1.0e6f;
  float header_3_3 = 0.0f;
  float header_3_4 = 1.0f;
  float header_3_5 = 293.0f;
  float header_4_1 = 0.01f;
  std::int32_t header_4_2 = 50;
  float header_4_3 = 0.001f;
  float header_4_4 = 0.001f;
  std::int32_t header_4_5 = 0;
  float header_4_6 = 0.001f;
  std::int32_t header_4_7 = 50;
  std::int32_t header_5_1 = 8;
  std::int32_t header_5_2 = 0;
  std::int32_t header_5_3 = 0;
  std::int32_t header_5_4 = 1;
  std::int32_t header_5_5 = 1;
  std::int32_t header_6_1 = 0;
  std::int32_t second_save_interval = 1;  // 6.2
  std::int32_t save_interval = 1;         // 6.3
};

// The whole file. Arrays hold at least their counts of entries; the writer reads entries 1..count.
// The tool arrays are indexed by tool number (room for `model_file_tool_slots`).
struct ModelFileContent {
  std::string path;  // record 1, trailing blanks removed
  ModelFileHeader header;
  std::int32_t node_count = 0;                      // N
  std::int32_t element_count = 0;                   // E
  std::int32_t surface_node_count = 0;              // L, entries of surface_nodes
  std::int32_t coded_node_count = 0;                // V: the writer counts it, the reader reports what the file says
  core::OneBased<float, 2> coordinates;             // 3 x N
  core::OneBased<std::int32_t, 1> element_objects;  // E
  core::OneBased<std::int32_t, 2> connectivity;     // 8 x E
  core::OneBased<std::int32_t, 1> surface_nodes;    // L (the reader gives room for N)
  core::OneBased<float, 1> surface_codes;           // N; written where |code| >= 0.1
  std::int32_t object_count = 0;                    // O
  std::int32_t symmetry_xy = 0, symmetry_yz = 0, symmetry_zx = 0;
  std::int32_t tool_count = 0;                                 // T
  core::OneBased<std::int32_t, 2> layer_links;                 // 5 x O
  core::OneBased<std::int32_t, 1> tool_mechanical_connection;  // tool slots: 1 sliding, 2 fixed, 3 gap
  core::OneBased<float, 2> tool_widths;                        // 2 x tool slots
  core::OneBased<float, 2> layer_settings;                     // 8 x O
  std::int32_t facet_capacity = 0;                             // F
  std::int32_t node_capacity = 0;                              // M
  core::OneBased<std::int32_t, 1> tool_facet_counts;           // tool slots
  core::OneBased<std::int32_t, 1> tool_node_counts;            // tool slots
  core::OneBased<float, 3> tool_nodes;                         // tool slots x M x 3
  core::OneBased<std::int32_t, 3> tool_facets;                 // tool slots x F x 3 tool-local node numbers
  core::OneBased<std::int32_t, 1> naming_codes;                // O
  core::OneBased<std::int32_t, 1> join_partners;               // O
  core::OneBased<float, 2> centroids;                          // 3 x O
  core::OneBased<std::string, 1> category_names;               // O, without trailing blanks
  core::OneBased<std::string, 1> object_names;                 // O
  core::OneBased<std::int32_t, 2> node_kinds;                  // 2 x N
  core::OneBased<std::int32_t, 1> node_connections;            // N
  core::OneBased<float, 3> boxes;                              // 3 x 2 x O: minimum xyz, maximum xyz
  // Read only: the seventh value of each tool plate's settings line (the writer derives it from the
  // tool's mechanical connection).
  core::OneBased<float, 1> tool_plate_values;  // tool slots
};

inline constexpr int model_file_tool_slots = 9;
inline constexpr const char* model_file_unnamed_object = "Not identified in current version";

// How far a read got. A file may stop after the object value records or anywhere in its tail; those
// reads succeed with the flags telling which tail parts were read.
struct ModelFileReadInfo {
  int failure_code = 0;             // 0 read; 1 damaged; -1 damaged in the object records
  int centroid_flag = 0;            // 1: object data and name lines read completely
  int box_flag = 0;                 // 1: box lines read completely (or no objects)
  bool tool_count_read = false;     // the tool count record was there
  bool tool_surfaces_read = false;  // the capacities record and the tool blocks were read
  bool complete = false;            // every record up to the last box line was read
  sysio::IoStatus io;               // the file could not be read at all: the system's status (ok otherwise)
};

// How a failure in the object records is taken. `whole`: the file is damaged. `solver_input`: the
// solver input needs only the mesh, the tool surfaces and the node tables, so unreadable object
// records (or a missing tool count) leave the model without tools (failure_code -1, tool count 0)
// and the reading goes on with the closing records; a closing record that cannot be read ends the
// reading there.
enum class ModelFileReadMode { whole, solver_input };

struct ModelFileWriteOptions {
  float zero_below = 0.001f;  // node coordinates of smaller magnitude are written as 0.0
};

namespace model_file {

// A coordinate as the writer puts it into the file.
inline float snapped(float v, float zero_below) { return std::fabs(v) < zero_below ? 0.0f : v; }

// Reads a whole file. Never throws; `out` changes only when the outcome is ok (then `info` tells how
// far the tail went). A missing file is Status::missing and creates nothing. Counts, record numbers
// and stored indexes are validated: a violation is damaged with failure code 1.
Outcome read(const std::filesystem::path& path, ModelFileContent& out, ModelFileReadInfo& info,
             ModelFileReadMode mode = ModelFileReadMode::whole);
Outcome parse(std::string text, ModelFileContent& out, ModelFileReadInfo& info,
              ModelFileReadMode mode = ModelFileReadMode::whole);

// Every count and value that must fit its field, every array long enough for its count, the path and
// texts within 256 bytes. Status::too_large names the limit; a short array is Status::damaged.
Outcome check_limits(const ModelFileContent& c);

// The number of record-12 lines the writer produces (codes of magnitude 0.1 or more).
std::int32_t count_coded_nodes(const ModelFileContent& c);

// The exact bytes. `c.coded_node_count` is ignored: the writer counts the lines it writes.
// Throws nothing; a value that does not fit gives Status::too_large (out unchanged).
Outcome encode(const ModelFileContent& c, const ModelFileWriteOptions& options, std::string& out);

// check_limits, encode, then an atomic replace of `path`. On failure the old file is unchanged.
Outcome write(const std::filesystem::path& path, const ModelFileContent& c, const ModelFileWriteOptions& options = {});

}  // namespace model_file
}  // namespace formats
