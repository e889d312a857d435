#include "kernel_tools.hpp"

#include <cfloat>

namespace core {

UniformGrid make_uniform_grid(const float lo[3], const float hi[3], double size, double smallest_size,
                              std::size_t points) {
  UniformGrid g;
  double h = std::max(size, smallest_size);
  auto cells_of = [&](double s) {
    double c = 1.0;
    for (int a = 0; a < 3; ++a) c *= std::floor((static_cast<double>(hi[a]) - lo[a]) / s + 0.5) + 1.0;
    return c;
  };
  // Dense while it stays within a few cells per point, with a cell up to twice the size.
  const double cell_limit = 4.0 * static_cast<double>(points) + 1024.0;
  g.hashed = true;
  for (double s = h; s <= 2.0 * h * (1.0 + 1e-9); s *= 1.25)
    if (cells_of(s) <= cell_limit) {
      g.hashed = false;
      h = s;
      break;
    }
  g.size = h;
  g.inverse_size = 1.0 / h;
  double largest = 0.0;
  for (int a = 0; a < 3; ++a) {
    g.origin[a] = static_cast<double>(lo[a]) - 0.5 * h;
    g.dims[a] = static_cast<std::int64_t>(std::floor((static_cast<double>(hi[a]) - g.origin[a]) * g.inverse_size)) + 1;
    g.dims_real[a] = static_cast<double>(g.dims[a]);
    largest = std::max({largest, std::fabs(g.origin[a]), std::fabs(g.origin[a] + static_cast<double>(g.dims[a]) * h)});
  }
  if (g.hashed) {
    g.slots = 16;
    while (g.slots < 2 * points) g.slots *= 2;
  } else {
    g.slots = static_cast<std::size_t>(g.dims[0] * g.dims[1] * g.dims[2]);
  }
  // A coordinate and its search box's corner are each a few roundings of size (largest + h) away
  // from their exact cell positions.
  g.rounding = 16.0 * DBL_EPSILON * (largest + h) * g.inverse_size + 1e-9;
  return g;
}

}  // namespace core
