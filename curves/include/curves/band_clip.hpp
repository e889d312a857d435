#pragma once
// Clipping of a polyline to a band of y values, for the curve diagrams: a point is inside when
// ymin - tolerance < y < ymax + tolerance. A segment with both ends inside is kept; with one end inside
// the other end moves along the segment to the edge it crossed (y = ymax above, y = ymin below); a
// segment with neither end inside is dropped, even when it crosses the whole band. Each run of kept
// segments is one polyline.

#include <span>
#include <vector>

namespace curves {

struct Polyline {
  std::vector<double> x, y;
};

inline constexpr double band_tolerance = 0.001;

// Points 1..n of x and y (n held to what both hold).
std::vector<Polyline> clip_to_band(std::span<const float> x, std::span<const float> y, int n, double ymin, double ymax,
                                   double tolerance = band_tolerance);

}  // namespace curves
