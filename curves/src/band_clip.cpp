#include "curves/band_clip.hpp"

#include <algorithm>

namespace curves {

std::vector<Polyline> clip_to_band(std::span<const float> x, std::span<const float> y, int n, double ymin, double ymax,
                                   double tolerance) {
  std::vector<Polyline> runs;
  n = std::clamp(n, 0, static_cast<int>(std::min(x.size(), y.size())));
  const auto inside = [&](double v) { return ymin - tolerance < v && v < ymax + tolerance; };
  // The edge a point outside the band lies beyond.
  const auto edge = [&](double v) { return v >= ymax + tolerance ? ymax : ymin; };
  bool open = false;  // the last run ends at the last kept point
  for (int i = 0; i + 1 < n; ++i) {
    double x1 = x[std::size_t(i)], y1 = y[std::size_t(i)], x2 = x[std::size_t(i) + 1], y2 = y[std::size_t(i) + 1];
    const bool in1 = inside(y1), in2 = inside(y2);
    if (!in1 && !in2) {
      open = false;
      continue;
    }
    bool cut_end = false;
    if (!in1) {
      const double yb = edge(y1);
      x1 = x1 + (x2 - x1) * (yb - y1) / (y2 - y1);
      y1 = yb;
      open = false;  // a run that comes back from beyond the band starts anew at the edge
    } else if (!in2) {
      const double yb = edge(y2);
      x2 = x1 + (x2 - x1) * (yb - y1) / (y2 - y1);
      y2 = yb;
      cut_end = true;
    }
    if (!open) {
      runs.push_back({{x1}, {y1}});
      open = true;
    }
    runs.back().x.push_back(x2);
    runs.back().y.push_back(y2);
    if (cut_end) open = false;
  }
  return runs;
}

}  // namespace curves
