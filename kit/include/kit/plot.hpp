// Presentation graphics: a plot rectangle with user ranges, axes with ticks and numbers, curves,
// markers and axis titles, built on the 2D calls of the current target and area.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit::plot {

struct Font {
  int family = 101;
  double width = 0.01, height = 0.02;
};

// Plot rectangle in fractions of the area; user ranges (an empty range is widened by +-0.5).
void begin(double left, double bottom, double right, double top, double xmin, double xmax, double ymin, double ymax);
void axes(Font numbers);  // x axis along the bottom, y along the left, ticks and numbers
void curve(std::span<const double> x, std::span<const double> y, int first, int last, std::uint32_t colour);
// polyline through points first..last (from 1) in user units
void marker(double x, double y, std::uint32_t colour);  // filled dot at a user-unit point
void title_x(std::string_view, Font);
void title_y(std::string_view, Font);  // turned 90 degrees
double to_area_x(double x);            // user units -> area fractions
double to_area_y(double y);
std::vector<double> ticks(double lo, double hi, int max_count);  // 1-2-5 steps inside [lo, hi]
std::string tick_label(double value, double step);               // shortest %g with 4 significant digits

}  // namespace kit::plot
