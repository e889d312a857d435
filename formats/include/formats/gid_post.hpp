// The GiD post-processing pair of one result step: `<stem>post.msh` (the workpiece hexahedra and one
// triangle mesh per tool) and `<stem>post.res` (14 blocks of nodal results). Text lines end with CR LF
// and never with a blank; fixed lines start with one blank; the empty line between result blocks holds
// nothing. Node and element numbers fit I5 (at most 99999); tool t numbers its nodes and triangles from
// 100000 t + 1 in I6.
//
// The assembled model of the remeshing chain ("fem3_rs3.post.msh"): one hexahedral mesh named
// "workpiece" and no results, records
//   " # workpiece"
//   ' MESH "workpiece"  Dimension 3  Elemtype Hexahedra  Nnode 8'
//   " # nodal coordinates", " coordinates"
//   one line per node        number, x, y, z                        (2X,I5,4X,E18.7,2(2X,E18.7))
//   " end coordinates", " # topology and material number", " elements"
//   one line per element     number, 8 node numbers, object number  (2X,10(5X,I5))
//   " end elements"
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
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
// last ".", read as a list-directed integer; 0 when there is no "_", they are not one, or it does not fit
// the six columns of the result blocks' headers.
std::int32_t step_number_of(std::string_view result_path);

// Status::too_large when a node, element, tool-node or triangle number is above 99999; Status::damaged
// when the arrays do not match the counts.
Outcome check(const GidContent& c);
Outcome encode_mesh(const GidContent& c, std::string& out);
Outcome encode_results(const GidContent& c, std::string& out);
// Checks first, then both files written beside their targets and made durable, and only then both
// renamed over the old pair: a failed write of either keeps the old pair. Status::write_failed names
// the file in its message.
Outcome write(const std::filesystem::path& mesh, const std::filesystem::path& results, const GidContent& c);

// The remeshing chain's assembled model: `xyz` holds x, y, z of node n at 3 (n - 1); `connectivity`
// 8 node numbers per element; `objects` one number per element. The exact bytes (CR LF records);
// too_large when a number does not fit its five columns or a coordinate is not finite; `out` is
// untouched then.
Outcome encode_workpiece_mesh(std::span<const double> xyz, std::span<const int> connectivity,
                              std::span<const int> objects, std::string& out);

}  // namespace formats::gid_post
