#pragma once
// One 2D diagram of a single curve: axes with ticks and numbers, the curve in the colour of its kind
// with one stretch highlighted, and the two axis titles. Drawn into the caller's current 2D target.

#include <array>
#include <span>
#include <string_view>

namespace view {

// Curve kinds: 1 a tool's mechanical profile, 2 a weld programme's electrical profile.
// ranges: x minimum, y minimum, x maximum, y maximum. Points 1..n of x and y (n is held to what both
// hold); the stretch first..last is highlighted (first or last 0 or less: none; both are held to 1..n).
void draw_curve_graph(std::string_view x_title, std::string_view y_title, std::span<const float> x,
                      std::span<const float> y, int n, const std::array<float, 4>& ranges, int kind, int first,
                      int last);

}  // namespace view
