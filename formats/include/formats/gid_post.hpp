// The GiD post-processing pair of one result step: `<stem>post.msh` (the workpiece hexahedra and one
// triangle mesh per tool) and `<stem>post.res` (14 blocks of nodal results). Text lines end with CR LF
// and never with a blank; fixed lines start with one blank; the empty line between result blocks holds
// nothing. Node and element numbers fit I5 (at most 99999); tool t numbers its nodes and triangles from
// 100000 t + 1 in I6.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::gid_post {

struct GidTool {
  std::vector<float> nodes;             // x, y, z per node
  std::vector<std::int32_t> triangles;  // 3 node numbers (within the tool) per triangle
};

struct GidContent {
  std::int32_t step = 0;
  std::int32_t node_count = 0, element_count = 0;
  std::vector<float> coords;               // 3 per node
  std::vector<std::int32_t> connectivity;  // 8 per element
  std::vector<std::int32_t> materials;     // per element
  std::vector<GidTool> tools;              // at most 9
  // Nodal results, as the step holds them.
  std::vector<float> force, velocity;  // 3 per node
  std::vector<float> temperature;      // K
  std::vector<float> strain_rate;      // 8 per node: X Y Z XY YZ ZX effective volumetric
  std::vector<float> strain;           // 7 per node: X Y Z XY YZ ZX effective
  std::vector<float> stress;           // 8 per node: X Y Z XY YZ ZX effective average
  std::vector<float> damage, current_density;
  std::vector<float> peak_temperature;  // K
};

inline constexpr std::int32_t largest_number = 99999;

// The step number of a result path: the characters from the fourth after its last "_" to just before its
// last ".", read as a list-directed integer; 0 when there is no "_" or they are not one.
std::int32_t step_number_of(std::string_view result_path);

// Status::too_large when a node, element, tool-node or triangle number is above 99999; Status::damaged
// when the arrays do not match the counts.
Outcome check(const GidContent& c);
Outcome encode_mesh(const GidContent& c, std::string& out);
Outcome encode_results(const GidContent& c, std::string& out);
// Checks first, then the mesh file, closed before the result file is written; a failed mesh file leaves
// the result file alone. Status::write_failed names the file in its message.
Outcome write(const std::filesystem::path& mesh, const std::filesystem::path& results, const GidContent& c);

}  // namespace formats::gid_post
