// The running extremes of points taken one by one: smallest and largest x, y, z and distance from the
// z axis, as the bounding volume measures them.
#pragma once

#include <algorithm>
#include <cmath>

namespace remesh {

struct PointExtremes {
  float xmin = 1e11f, xmax = -1e11f, ymin = 1e11f, ymax = -1e11f, zmin = 1e11f, zmax = -1e11f, rmin = 1e11f,
        rmax = -1e11f;
  void add(float x, float y, float z) {
    const float r = std::sqrt(x * x + y * y);
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
    zmin = std::min(zmin, z), zmax = std::max(zmax, z);
    rmin = std::min(rmin, r), rmax = std::max(rmax, r);
  }
  // Then the points that `later` has seen, in their order: an extreme met first stays, as in one pass
  // (a zero keeps its sign), so consecutive runs joined in order give the one pass's bits.
  void join(const PointExtremes& later) {
    xmin = std::min(xmin, later.xmin), xmax = std::max(xmax, later.xmax);
    ymin = std::min(ymin, later.ymin), ymax = std::max(ymax, later.ymax);
    zmin = std::min(zmin, later.zmin), zmax = std::max(zmax, later.zmax);
    rmin = std::min(rmin, later.rmin), rmax = std::max(rmax, later.rmax);
  }
};

}  // namespace remesh
