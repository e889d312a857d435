/*
 * Indexes axis-aligned boxes in a uniform 3D grid. A point query returns, in ascending order, the
 * 1-based numbers of the boxes listed in the point's cell, together with every box kept outside
 * the grid. build_box_grid sorts the gridded boxes into cells with a count-then-fill pass and
 * stores each cell's list as a slice of box bounded by start. query_box_grid finds one cell and
 * merges its slice with always.
 */
#include "remesh_steps/box_grid.hpp"

#include <algorithm>
#include <cmath>

namespace remesh_steps {

namespace {

bool finite_box(const Box& b) {
  for (int a = 0; a < 3; ++a)
    if (!std::isfinite(b.lo[std::size_t(a)]) || !std::isfinite(b.hi[std::size_t(a)])) return false;
  return true;
}

}  // namespace

// Boxes flagged in always_tested, or with any non-finite bound, skip the grid and go straight to
// always.
BoxGrid build_box_grid(const std::vector<Box>& boxes, const std::vector<char>& always_tested) {
  BoxGrid g;
  const std::size_t B = boxes.size();
  std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}, mean{0, 0, 0};
  std::size_t listed = 0;
  std::vector<char> in_grid(B, 0);
  for (std::size_t b = 0; b < B; ++b) {
    if (always_tested[b] || !finite_box(boxes[b])) {
      g.always.push_back(int(b) + 1);
      continue;
    }
    in_grid[b] = 1;
    ++listed;
    for (std::size_t a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], boxes[b].lo[a]);
      hi[a] = std::max(hi[a], boxes[b].hi[a]);
      mean[a] += boxes[b].hi[a] - boxes[b].lo[a];
    }
  }
  // With no gridded box, start holds a single 0 and box stays empty, so every query returns only
  // always.
  if (listed == 0) {
    g.start.assign(1, 0);
    return g;
  }
  // Cells about the size of an average box, at most a few per box in all.
  double cells = 1;
  for (std::size_t a = 0; a < 3; ++a) {
    const double span = hi[a] - lo[a];
    // The 1e-6 floor stops boxes of zero extent from asking for unlimited cells, and 1024 caps
    // each axis.
    const double size = std::max(mean[a] / double(listed), span * 1e-6);
    g.cells[a] = span > 0 && size > 0 ? std::max(1, int(std::min(span / size, 1024.0))) : 1;
    cells *= g.cells[a];
  }
  // Shrinks every axis by four fifths until the total is at most 4 cells per box plus 64. With 10
  // boxes and 8x8x8 cells, 512 > 104 gives 6x6x6 = 216 > 104, which gives 4x4x4 = 64, and the loop
  // stops.
  while (cells > 4.0 * double(listed) + 64) {
    cells = 1;
    for (std::size_t a = 0; a < 3; ++a) {
      g.cells[a] = std::max(1, g.cells[a] * 4 / 5);
      cells *= g.cells[a];
    }
  }
  for (std::size_t a = 0; a < 3; ++a) {
    g.origin[a] = lo[a];
    const double span = hi[a] - lo[a];
    // A flat axis gets one cell of width 1, so the divisions in range and in queries stay finite.
    g.cell[a] = span > 0 ? span / g.cells[a] : 1.0;
  }
  auto range = [&](const Box& b, std::size_t a, int& i0, int& i1) {
    i0 = std::clamp(int(std::floor((b.lo[a] - g.origin[a]) / g.cell[a])), 0, g.cells[a] - 1);
    i1 = std::clamp(int(std::floor((b.hi[a] - g.origin[a]) / g.cell[a])), 0, g.cells[a] - 1);
  };
  const std::size_t C = std::size_t(g.cells[0]) * std::size_t(g.cells[1]) * std::size_t(g.cells[2]);
  g.start.assign(C + 1, 0);
  // Pass 0 counts each cell's boxes into start[c + 1]. Pass 1 turns those counts into offsets and
  // writes box numbers, with fill as each cell's next free slot. Boxes are written in ascending b,
  // so each slice is sorted, which the merge in queries needs.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<std::int64_t> fill;
    if (pass == 1) {
      for (std::size_t c = 1; c <= C; ++c) g.start[c] += g.start[c - 1];
      g.box.resize(std::size_t(g.start[C]));
      fill.assign(g.start.begin(), g.start.end() - 1);
    }
    for (std::size_t b = 0; b < B; ++b) {
      if (!in_grid[b]) continue;
      int x0, x1, y0, y1, z0, z1;
      range(boxes[b], 0, x0, x1);
      range(boxes[b], 1, y0, y1);
      range(boxes[b], 2, z0, z1);
      for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) {
            const std::size_t c =
                (std::size_t(z) * std::size_t(g.cells[1]) + std::size_t(y)) * std::size_t(g.cells[0]) + std::size_t(x);
            if (pass == 0)
              ++g.start[c + 1];
            else
              g.box[std::size_t(fill[c]++)] = int(b) + 1;
          }
    }
  }
  return g;
}

void query_box_grid(const BoxGrid& g, double x, double y, double z, std::vector<int>& out) {
  out.clear();
  const int* cb = nullptr;
  const int* ce = nullptr;
  if (!g.box.empty()) {
    const double p[3] = {x, y, z};
    std::size_t idx[3];
    bool inside = true;
    for (std::size_t a = 0; a < 3 && inside; ++a) {
      const double t = (p[a] - g.origin[a]) / g.cell[a];
      // A point beyond the outer boxes lies in none of them.
      if (!(t >= 0.0) || !(t <= double(g.cells[a]))) {
        inside = false;
        break;
      }
      // A NaN t fails the tests above. A t equal to cells, a point on the top face, falls in the
      // last cell.
      idx[a] = std::size_t(std::min(int(t), g.cells[a] - 1));
    }
    if (inside) {
      const std::size_t c = (idx[2] * std::size_t(g.cells[1]) + idx[1]) * std::size_t(g.cells[0]) + idx[0];
      cb = g.box.data() + g.start[c];
      ce = g.box.data() + g.start[c + 1];
    }
  }
  if (g.always.empty()) {
    if (cb) out.assign(cb, ce);
    return;
  }
  // Both ranges are ascending, so the merge keeps out sorted. A point outside the grid has null
  // bounds and adds nothing from the cells.
  out.resize(std::size_t(ce - cb) + g.always.size());
  auto end = std::merge(cb, ce, g.always.begin(), g.always.end(), out.begin());
  out.resize(std::size_t(end - out.begin()));
}

}  // namespace remesh_steps
