#pragma once
// A building-block object: one or more six-face blocks of 20 points each, every block in a frame of
// its own, with the element divisions the block mesh generator turns into hexahedra. The editor keeps
// one set for the life of the program; the parametric library builders fill one per object.

#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Coordinate systems of a block's points.
enum class BlockSystem : std::int32_t { cartesian = 1, cylindrical = 2, polar = 3 };

// Concentration kinds of a direction's element lengths.
enum class ConcentrationKind : std::int32_t {
  uniform = 1,
  dense_towards_corner_1 = 2,
  dense_towards_far_corner = 3,
  dense_towards_center = 4,
};

// Second index of block_points: 1..8 corners, 9..20 mid-side points, then the frame.
inline constexpr int block_point_origin = 21;
inline constexpr int block_point_rotations = 22;

// Second index of block_mesh_control.
inline constexpr int block_divisions = 1;
inline constexpr int block_concentration = 2;
inline constexpr int block_density_factor = 3;

// The largest block count that the body's three-column fields hold.
inline constexpr int max_building_blocks = 999;

struct BuildingBlockSet {
  std::int32_t block_count = 0;
  std::int32_t selected_block = 1;               // 1..block_count
  float mesh_top_z = 0.0f;                       // top of the last placed mesh; new blocks are stacked above it
  OneBased<std::int32_t, 1> block_system;        // n: 1, 2 or 3 (BlockSystem)
  OneBased<float, 3> block_points;               // 3 x 22 x n
  OneBased<std::int32_t, 3> block_mesh_control;  // 3 directions x (divisions, kind, factor) x n
};

}  // namespace core
