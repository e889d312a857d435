#pragma once
// The block mesh control file "mesh3.txt": what the block mesh generator reads. n blocks of 20
// points each, every block in its own frame and system.
//
//   A  1 line     the path of the mesh to generate, a 256-byte field
//   B  1 line     n, 20 n, m (cylindrical and polar blocks), 0         (4(1X,I4))
//   C  n lines    b, b, the block's 20 point numbers                   (22(1X,I4))
//   D  m lines    system number k (cylindrical 1, 2, ..; polar -1, -2, ..), 0.0, 0.0, 0.0
//                                                                       (1X,I3,3(1X,E16.9))
//   E  20 n lines system number (0 Cartesian), point number, three coordinates
//                                                                       (2(1X,I4),3(1X,E16.9))
//   F  per block  b and its three divisions                            (4(1X,I3))
//                 then one element-length list per direction, 100 values a line    (100(1X,I3))
// Exchange file: written in place, every write checked.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "formats/outcome.hpp"

namespace formats::block_mesh_control {

inline constexpr std::size_t path_width = 256;
inline constexpr int max_blocks = 499;       // point numbers stop at 9999
inline constexpr int max_polar_blocks = 99;  // system numbers stop at -99
inline constexpr int max_list_value = 999;   // divisions and list values stop at 999

struct SystemRecord {
  std::int32_t k = 0;
  std::array<float, 3> values{};
};

struct PointRecord {
  std::int32_t system = 0;  // 0 Cartesian, else a k of the system records
  std::int32_t number = 0;
  std::array<float, 3> xyz{};
};

struct BlockLists {
  std::int32_t block = 0;
  std::array<std::int32_t, 3> divisions{};
  std::array<std::vector<std::int32_t>, 3> lengths;  // relative element lengths per direction
};

struct BlockMeshControl {
  std::string mesh_path;                             // trailing blanks removed
  std::array<std::int32_t, 4> counts{};              // n, point count, m, 0
  std::vector<std::array<std::int32_t, 22>> blocks;  // n: b, b, 20 point numbers
  std::vector<SystemRecord> systems;                 // m
  std::vector<PointRecord> points;                   // point count
  std::vector<BlockLists> lists;                     // n
};

// Never throws; `out` is replaced on success only. Damage: a missing or unconvertible value, a
// negative count, more records than the file has lines, divisions outside 1..999 (list lengths).
// The cross-checks of numbers between records are the generator's.
Outcome read(const std::filesystem::path& path, BlockMeshControl& out);
Outcome parse(std::string_view text, BlockMeshControl& out);

// The exact bytes. too_large for a path over 256 bytes and for any value outside its field (more
// than 499 blocks, 99 polar blocks, divisions or lengths above 999); a non-finite coordinate too.
Outcome encode(const BlockMeshControl& control, std::string& out);

// Checks everything first, then writes the file in place with every write and the close checked.
Outcome write(const std::filesystem::path& path, const BlockMeshControl& control);

}  // namespace formats::block_mesh_control
