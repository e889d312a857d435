// The curve graph on the kit's presentation graphics: plot rectangle 0.12..0.96 x 0.13..0.96 of the area,
// numbers in the small font, the curve in up to three stretches, titles in the large font.
#include "view/curve_graph.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/gfx_types.hpp"
#include "kit/plot.hpp"

namespace view {

namespace {

constexpr std::uint32_t data_set_colour = kit::rgb(128, 128, 255);

}  // namespace

void draw_curve_graph(std::string_view x_title, std::string_view y_title, std::span<const float> x,
                      std::span<const float> y, int n, const std::array<float, 4>& ranges, int kind, int first,
                      int last) {
  n = std::clamp(n, 0, static_cast<int>(std::min(x.size(), y.size())));
  const std::vector<double> xs(x.begin(), x.begin() + n), ys(y.begin(), y.begin() + n);

  kit::set_colour(0);
  kit::plot::begin(0.12, 0.13, 0.96, 0.96, ranges[0], ranges[2], ranges[1], ranges[3]);
  kit::set_line_width(1);
  kit::plot::axes(kit::plot::Font{101, 0.0145, 0.032});

  kit::set_line_width(2);
  // Any other kind draws in the data set's own colour.
  std::uint32_t curve = data_set_colour, highlight = data_set_colour;
  if (kind == 1) {
    curve = kit::rgb(0, 0, 191);
    highlight = kit::rgb(0, 255, 255);
  } else if (kind == 2) {
    curve = kit::rgb(191, 0, 0);
    highlight = kit::rgb(191, 0, 191);
  }
  if (n > 0) {
    if (first <= 0 || last <= 0) {
      kit::plot::curve(xs, ys, 1, n, curve);
    } else {
      first = std::min(first, n);
      last = std::min(last, n);
      if (first > 1) kit::plot::curve(xs, ys, 1, first, curve);
      kit::plot::curve(xs, ys, first, last, highlight);
      if (last < n) kit::plot::curve(xs, ys, last, n, curve);
    }
  }

  kit::set_colour(0);
  const kit::plot::Font titles{101, 0.022, 0.07};
  kit::plot::title_x(x_title, titles);
  kit::plot::title_y(y_title, titles);
  kit::set_line_width(1);
}

}  // namespace view
