// The model file as the boundary-code step reads and rewrites it: the records it shares with a
// restart (title, seven header records, nodes, elements, boundary list and codes, node vectors) in
// double precision, then two optional sections, the objects and the tool surfaces, each kept only
// when it was read in full. Whatever follows the last section read in full (the object names,
// boxes and node kinds of the main program's model file, or a section that did not read) is kept
// as bytes and written back unchanged, so a rewrite loses nothing of the file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"
#include "formats/restart_file.hpp"

namespace formats::model_file {

struct BoundaryStepSurface {
  int facet_count = 0, node_count = 0;
  int kind = 1;                     // 1 when the seventh setting is below 0.5, else 2
  core::OneBased<double, 2> nodes;  // 3 x node_count
  core::OneBased<int, 2> facets;    // 3 x facet_count, node numbers within the surface
};

struct BoundaryStepModel {
  std::string title;                        // record 1, 256 characters, blank-padded
  restart_file::Header header;              // node and element counts in record 6; list and coded counts in 7
  core::OneBased<double, 2> nodes;          // 3 x node_count
  core::OneBased<int, 1> element_objects;   // element_count
  core::OneBased<int, 2> elements;          // 8 x element_count
  core::OneBased<double, 2> node_vectors;   // 3 x node_count, as read
  core::OneBased<int, 1> surface_nodes;     // the boundary list written (the one read is dropped)
  core::OneBased<double, 1> boundary_code;  // node_count or empty: the codes written

  bool objects_record_read = false;  // the record with the three symmetry flags was read
  bool objects_complete = false;
  int object_count = 0, tool_count = 0;
  int symmetry_xy = 0, symmetry_yz = 0, symmetry_zx = 0;  // planes z = 0, x = 0, y = 0
  core::OneBased<int, 2> object_links;                    // 5 x object_count
  core::OneBased<int, 1> tool_connections;                // tool_count: the integer of each tool record
  core::OneBased<double, 2> tool_widths;                  // 2 x tool_count
  core::OneBased<double, 2> object_settings;              // 8 x object_count

  bool surfaces_complete = false;  // only ever true when the objects section is complete
  int facet_max = 0, node_max = 0;
  std::vector<BoundaryStepSurface> surfaces;  // in file order, numbered 1, 2, ...

  std::string rest;  // the bytes after the last section read in full, as they stand
};

// Reads the file. Never throws; `out` changes only on success. Status::missing for a missing file;
// Status::damaged (naming the line) when a record of the shared part does not read, a count is
// negative or larger than the file, or a node or element number is outside its range or repeated.
// A fault inside an optional section only leaves that section out (and in `rest`).
Outcome read_boundary_step(const std::filesystem::path& path, BoundaryStepModel& out);
Outcome parse_boundary_step(std::string text, BoundaryStepModel& out);

// The exact bytes: the title after one blank, the header with the list length and the number of
// codes written, coordinates below 0.001 in magnitude as 0, a code line for each node whose code
// truncates to non-zero (10000 written as 0), the complete sections, then `rest`. A value that
// does not fit its field gives Status::too_large and no bytes.
Outcome encode_boundary_step(const BoundaryStepModel& m, std::string& out);

}  // namespace formats::model_file
