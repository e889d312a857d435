// The calculation module's two input files, made from a case's model file: the mesh input
// "<case>_fem.dat" (header records, nodes, elements, node lists and tables) and the tool input
// "<case>_tool.dat" (the triangulated tool surfaces). Fixed columns, CR LF ends. The two are
// replaced together, atomically: a failed write leaves both old files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/model_file.hpp"
#include "formats/outcome.hpp"

namespace formats::solver_input {

inline constexpr std::int32_t max_count = 99999;  // node and element numbers in five columns
// Coordinates of smaller magnitude are written as 0; node values of smaller magnitude are left out.
inline constexpr float zero_below = 0.00001f;
inline constexpr float least_node_value = 0.1f;

// The counts fit their columns: more than 99999 nodes or elements is Status::too_large with that
// reason. Any other value that would not fit its field is refused by the encoders, before any file
// is opened.
Outcome check_widths(const ModelFileContent& model);

// The exact bytes of each file. The mesh file repeats the model file's path line and header records as
// read, its node-value count as read, and lists only the nodes whose value has a magnitude of at least
// 0.1. The tool file holds the model's `tool_count` surfaces (0: the count and two zero maxima).
Outcome encode_mesh(const ModelFileContent& model, std::string& out);
Outcome encode_tools(const ModelFileContent& model, std::string& out);

// check_widths, encode both, then replace "<case>_fem.dat" and "<case>_tool.dat" together as
// write_bytes does; nothing is written when a check fails.
Outcome write(const std::filesystem::path& mesh_path, const std::filesystem::path& tool_path,
              const ModelFileContent& model, std::string* failed_file = nullptr);

// Writes bytes made by the encoders into temporary files beside the targets, then replaces both
// targets together; on any failure both old files stay (or stay missing). A failed write puts the file
// that could not be written into `failed_file` and its cause, in the user's words (sysio's write
// cause), into `detail`.
Outcome write_bytes(const std::filesystem::path& mesh_path, std::string_view mesh,
                    const std::filesystem::path& tool_path, std::string_view tools, std::string* failed_file = nullptr);

// --- Reading by columns (the calculation module's side) -------------------------------------------------
struct MeshInput {
  std::string path_line;  // 256 characters as written
  std::int32_t node_count = 0, element_count = 0, node_list_count = 0, node_value_count = 0;
  // Header values the calculation uses: record 2's time step count and weld-phase time step [s],
  // record 6's two save intervals ("Save data per" of the weld phase is the third value).
  std::int32_t time_step_count = 0;
  double time_step = 0;
  std::int32_t second_save_interval = 0, save_interval = 0;
  std::vector<double> coordinates;            // 3 per node
  std::vector<std::int32_t> element_objects;  // per element
  std::vector<std::int32_t> connectivity;     // 8 per element
  std::vector<std::int32_t> node_list;        // node_list_count
  std::vector<double> node_values;            // per node, 0 where none is listed
  std::vector<std::int32_t> node_kinds;       // 2 per node
  std::vector<std::int32_t> node_marks;       // per node
};
struct ToolSurface {
  std::int32_t facet_count = 0, node_count = 0;
  double plate_value = 0;
  std::vector<double> nodes;         // 3 per node
  std::vector<std::int32_t> facets;  // 3 per facet, surface-local node numbers
};
struct ToolInput {
  std::int32_t facet_maximum = 0, node_maximum = 0;
  std::vector<ToolSurface> tools;
};

// Fields are taken from their columns; counts and numbers are checked (a node or element number
// outside its count, a facet naming a node outside its surface, a count beyond what the file holds
// are damaged). `out` changes only on success; nothing is thrown.
Outcome parse_mesh(std::string_view text, MeshInput& out);
Outcome parse_tools(std::string_view text, ToolInput& out);
Outcome read_mesh(const std::filesystem::path& path, MeshInput& out);
Outcome read_tools(const std::filesystem::path& path, ToolInput& out);

}  // namespace formats::solver_input
