#pragma once
// Synthetic result steps for the benchmarks and tests: a block of nx x ny x nz hexahedra in slab objects
// along z, with every quantity given a value of its own, contact nodes on the top face and two tool
// plates, as a step file content or as a neutral file content.

#include <cstdint>
#include <vector>

#include "formats/neutral_result_file.hpp"
#include "formats/result_step_file.hpp"

namespace bench_gen {

struct StepSpec {
  int nx = 3, ny = 2, nz = 2;
  int objects = 2;
  std::vector<std::int32_t> object_numbers;  // per slab layer when given (else 1..objects)
  int tools = 2;                             // plates of 3 x 3 points, 8 triangles
  double revision = 4.0;
  int kind = 1;              // header record 4
  bool object_block = true;  // melting temperatures per object
  bool node_tables = true;   // node pairs and node integers
  bool metallurgy = true;    // revisions above 3.309
  bool reference = true;     // reference coordinates and tool points, revisions above 3.429
  int free_nodes = 0;        // nodes no element uses, after the block's
  float room_temperature = 20.0f;
  float shift = 0.0f;  // added to the coordinates: steps of one case that differ
};

formats::result_step_file::Content make_result_step(const StepSpec& spec);
formats::neutral_result_file::Content make_neutral_step(const StepSpec& spec);

}  // namespace bench_gen
