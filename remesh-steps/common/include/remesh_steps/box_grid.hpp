// A uniform grid over axis-aligned boxes: each cell lists, in ascending order, the boxes that reach
// into it, so that the boxes holding a point come out in the order a scan from box 1 would meet them.
// Boxes that are not finite go to a list of boxes every query returns.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace remesh_steps {

struct Box {
  std::array<double, 3> lo, hi;
};

struct BoxGrid {
  std::array<double, 3> origin{}, cell{1, 1, 1};
  std::array<int, 3> cells{0, 0, 0};
  std::vector<std::int64_t> start;  // per cell + 1
  std::vector<int> box;             // box numbers (1-based), ascending within a cell
  std::vector<int> always;          // ascending
};

// `boxes[b - 1]` is box b; `always_tested` marks boxes every query returns whatever their extent.
BoxGrid build_box_grid(const std::vector<Box>& boxes, const std::vector<char>& always_tested);

// The boxes that may hold (x, y, z), ascending, without repeats: the cell's list merged with the
// always-tested list.
void query_box_grid(const BoxGrid& g, double x, double y, double z, std::vector<int>& out);

}  // namespace remesh_steps
