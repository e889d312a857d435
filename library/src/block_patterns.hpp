#pragma once
// The placement rules the parametric builders share: profile points of the meridional half-plane put
// at the five angles of a quarter, and the block patterns (core, ring, turned ring) that make
// neighbouring blocks share whole faces.
#include <array>

#include "core/building_block_set.hpp"

namespace library::blocks {

// Fixed radii whose points take literal coordinates instead of computed cosines.
enum class Literal { none, unit, one_and_quarter, core_half };

// A point (r, z) of the meridional half-plane.
struct Profile {
  float r = 0, z = 0;
  Literal literal = Literal::none;
};

// Angle steps of the quarter: 0, 22.5, 45, 67.5 and 90 degrees.
using Point = std::array<float, 3>;
Point at(const Profile& p, int step);

// A set of `count` blocks: every point and division entry 0, every block Cartesian, block 1 current.
core::BuildingBlockSet empty_set(int count);

void put(core::BuildingBlockSet& s, int block, int point, const Point& p);

// Core block on the axis: O1 below with radius point A, O2 above with radius point D; plane faces.
void core_block(core::BuildingBlockSet& s, int block, const Profile& o1, const Profile& a, const Profile& o2,
                const Profile& d);
// Ring block of sector 1 (0 to 45 degrees) or 2 (45 to 90) between the meridional edges A-B (lower)
// and D-C (upper); `inner_arcs` when A-D does not border a core block; `lower_middle` curves A-B.
void ring_block(core::BuildingBlockSet& s, int block, int sector, const Profile& a, const Profile& b, const Profile& c,
                const Profile& d, bool inner_arcs, const Profile* lower_middle = nullptr);
// Ring block of sector 2 with direction 1 along the circumference.
void turned_ring_block(core::BuildingBlockSet& s, int block, const Profile& a, const Profile& b, const Profile& c,
                       const Profile& d, bool inner_arcs);

// Divisions of one local direction: a count, and the density factor of "dense towards corner 1"
// (0 for a uniform direction, stored with the unused factor 2).
struct Division {
  int count = 1;
  int dense = 0;
};
void divide(core::BuildingBlockSet& s, int block, const std::array<Division, 3>& d);

}  // namespace library::blocks
