#pragma once
// The block mesh generator's work: the blocks of a control file checked and turned into one mesh of
// 8-node hexahedra, nodes shared across the faces that neighbouring blocks have in common.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/block_mesh_control_file.hpp"
#include "formats/generated_mesh_file.hpp"

namespace grovik3 {

// Exit codes of the program.
enum Exit : int { exit_ok = 0, exit_bad_input = 1, exit_folded = 2, exit_too_large = 3, exit_write_error = 4 };

enum class System { cartesian, cylindrical, polar };

struct Block {
  System system = System::cartesian;
  std::array<std::array<double, 3>, 20> points{};  // in the block's own coordinates
  std::array<std::vector<double>, 3> stations;     // per direction: 0 = t_0 < .. < t_n = 1
};

// Checks the records against each other (point and system numbers, list lengths, values below 1)
// and gathers each block. exit_ok or exit_bad_input; `why` says what was wrong.
int collect_blocks(const formats::block_mesh_control::BlockMeshControl& control, std::vector<Block>& blocks,
                   std::string& why);

// Meshes every block and shares the nodes of matching faces. exit_ok, exit_folded (an element with a
// corner Jacobian that is not positive) or exit_too_large (over 99999 nodes or elements).
int mesh_blocks(const std::vector<Block>& blocks, formats::generated_mesh::GeneratedMesh& mesh, std::string& why);

}  // namespace grovik3
