// Presentation graphics on the 2D calls: the plot rectangle maps the user ranges, so begin() sets the
// area's user units such that user coordinates can be drawn directly.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw2d_state.hpp"
#include "kit/draw2d.hpp"
#include "kit/plot.hpp"

namespace kit::plot {

namespace {

struct PlotState {
  double left = 0, bottom = 0, right = 1, top = 1;
  double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
  Font numbers{101, 0.0145, 0.032};
  int widest_y_label = 0;  // characters of the widest y number drawn by axes()
};

PlotState& ps() {
  static PlotState s;
  return s;
}

constexpr double tick_length = 0.015;  // fraction of the area height (and the same pixels across)

// Pixels across per pixel up, so that tick marks and gaps look alike in both directions.
double aspect() {
  const Size2 s = target_size();
  const Box& a = gfx::st().area;
  const double w = s.w * std::fabs(a.x2 - a.x1), h = s.h * std::fabs(a.y2 - a.y1);
  return (w > 0 && h > 0) ? h / w : 1.0;
}

// v on the scale from a0 to a1, taken to the scale from b0 to b1.
double rescale(double v, double a0, double a1, double b0, double b1) { return b0 + (v - a0) / (a1 - a0) * (b1 - b0); }

double from_area_x(double f) {
  const PlotState& p = ps();
  return rescale(f, p.left, p.right, p.xmin, p.xmax);
}
double from_area_y(double f) {
  const PlotState& p = ps();
  return rescale(f, p.bottom, p.top, p.ymin, p.ymax);
}

double tick_step(const std::vector<double>& t, double lo, double hi) {
  return t.size() >= 2 ? t[1] - t[0] : std::fabs(hi - lo);
}

}  // namespace

void begin(double left, double bottom, double right, double top, double xmin, double xmax, double ymin, double ymax) {
  PlotState& p = ps();
  if (right == left) right = left + 1;
  if (top == bottom) top = bottom + 1;
  if (xmax == xmin) {
    xmin -= 0.5;
    xmax += 0.5;
  }
  if (ymax == ymin) {
    ymin -= 0.5;
    ymax += 0.5;
  }
  p.left = left;
  p.bottom = bottom;
  p.right = right;
  p.top = top;
  p.xmin = xmin;
  p.xmax = xmax;
  p.ymin = ymin;
  p.ymax = ymax;
  p.widest_y_label = 0;
  set_units(from_area_x(0), from_area_y(0), from_area_x(1), from_area_y(1));
}

double to_area_x(double x) {
  const PlotState& p = ps();
  return rescale(x, p.xmin, p.xmax, p.left, p.right);
}
double to_area_y(double y) {
  const PlotState& p = ps();
  return rescale(y, p.ymin, p.ymax, p.bottom, p.top);
}

std::vector<double> ticks(double lo, double hi, int max_count) {
  if (lo > hi) std::swap(lo, hi);
  if (!std::isfinite(lo) || !std::isfinite(hi)) return {};
  if (max_count < 2) max_count = 2;
  const double span = hi - lo;
  if (span <= 0) return {lo};
  static const double mantissa[3] = {1, 2, 5};
  double decade = std::pow(10.0, std::floor(std::log10(span / max_count)) - 1);
  for (int guard = 0; guard < 40; ++guard, decade *= 10) {
    for (double m : mantissa) {
      const double step = m * decade;
      const double eps = step * 1e-9;
      const long long first = static_cast<long long>(std::ceil((lo - eps) / step));
      const long long last = static_cast<long long>(std::floor((hi + eps) / step));
      if (last - first + 1 > max_count) continue;
      std::vector<double> out;
      for (long long k = first; k <= last; ++k) {
        double v = static_cast<double>(k) * step;
        if (std::fabs(v) < step * 1e-9) v = 0;  // no -0 or 1e-17 at the origin
        out.push_back(v);
      }
      return out;
    }
  }
  return {lo, hi};
}

std::string tick_label(double value, double step) {
  if (std::fabs(value) < std::fabs(step) * 1e-9) value = 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", value);
  return buf;
}

void axes(Font numbers) {
  PlotState& p = ps();
  p.numbers = numbers;
  const double a = aspect();
  const double tx = tick_length * a;  // tick length across, in area fractions of the width
  // Axis lines along the bottom and the left of the plot rectangle.
  draw_line(p.xmin, p.ymin, p.xmax, p.ymin);
  draw_line(p.xmin, p.ymin, p.xmin, p.ymax);
  set_font(numbers.family, numbers.width, numbers.height);
  const auto xt = ticks(p.xmin, p.xmax, 8);
  const double xstep = tick_step(xt, p.xmin, p.xmax);
  for (double v : xt) {
    draw_line(v, p.ymin, v, from_area_y(p.bottom - tick_length));
    draw_text(v, from_area_y(p.bottom - tick_length - 0.6 * numbers.height), tick_label(v, xstep), Justify::centre);
  }
  const auto yt = ticks(p.ymin, p.ymax, 8);
  const double ystep = tick_step(yt, p.ymin, p.ymax);
  p.widest_y_label = 0;
  for (double v : yt) {
    const std::string label = tick_label(v, ystep);
    p.widest_y_label = std::max(p.widest_y_label, static_cast<int>(label.size()));
    draw_line(p.xmin, v, from_area_x(p.left - tx), v);
    draw_text(from_area_x(p.left - 1.5 * tx), v, label, Justify::right);
  }
}

void curve(std::span<const double> x, std::span<const double> y, int first, int last, std::uint32_t colour) {
  const int n = static_cast<int>(std::min(x.size(), y.size()));
  first = std::max(first, 1);
  last = std::min(last, n);
  if (first > last) return;
  set_colour(colour);
  if (first == last) {  // a one-point piece: recorded, shows nothing
    draw_line(x[first - 1], y[first - 1], x[first - 1], y[first - 1]);
    return;
  }
  draw_polyline(x.subspan(first - 1, last - first + 1), y.subspan(first - 1, last - first + 1));
}

void marker(double x, double y, std::uint32_t colour) {
  set_colour(colour);
  draw_marker(x, y, 2);
}

void title_x(std::string_view text, Font f) {
  const PlotState& p = ps();
  set_font(f.family, f.width, f.height);
  double y = p.bottom - tick_length - 1.2 * p.numbers.height - 0.6 * f.height;
  y = std::max(y, 0.55 * f.height);
  draw_text(from_area_x((p.left + p.right) / 2), from_area_y(y), text, Justify::centre);
}

void title_y(std::string_view text, Font f) {
  const PlotState& p = ps();
  const double a = aspect();
  set_font(f.family, f.width, f.height);
  double x = p.left - 1.5 * tick_length * a - p.widest_y_label * p.numbers.width - 0.7 * f.height * a;
  x = std::max(x, 0.55 * f.height * a);
  draw_text(from_area_x(x), from_area_y((p.bottom + p.top) / 2), text, Justify::centre, 90);
}

}  // namespace kit::plot
