#include "joining_model.hpp"

#include <algorithm>
#include <cmath>

namespace bench_gen {

namespace {

std::uint32_t step(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// Offsets of the coordinates that lie on a symmetry plane: on it, just inside the limit of 0.0009,
// at it, or beyond it.
constexpr double plane_offsets[] = {0.0, 0.0, 0.0005, -0.0005, 0.0009, -0.00089, 0.0011, 0.0};

}  // namespace

JoiningModel make_joining_model(const JoiningModelSpec& spec) {
  JoiningModel m;
  const bool half = spec.symmetry != Symmetry::none, quarter = spec.symmetry == Symmetry::quarter;
  m.symmetry_yz = half ? 1 : 0;
  m.symmetry_zx = quarter ? 1 : 0;
  std::uint32_t seed = spec.seed;
  const double x0 = half ? 0.0 : -7.0, y0 = quarter ? 0.0 : -7.0;

  auto block = [&](int object, double xa, double xb, double ya, double yb, double za, double zb, double c,
                   auto&& bottom, auto&& top) {
    const int nx = std::max(1, int(std::lround((xb - xa) * c))), ny = std::max(1, int(std::lround((yb - ya) * c)));
    const int nz = std::max(1, int(std::lround((zb - za) * c)));
    const int base = int(m.xyz.size() / 3);
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          double x = xa + (xb - xa) * i / nx, y = ya + (yb - ya) * j / ny;
          const double lo = za + bottom(x, y), hi = zb + top(x, y);
          double z = lo + (hi - lo) * k / nz;
          if (half && i == 0) x = plane_offsets[step(seed) % 8];
          if (quarter && j == 0) y = plane_offsets[step(seed) % 8];
          m.xyz.insert(m.xyz.end(), {x, y, z});
        }
    auto id = [&](int i, int j, int k) { return base + 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          const int q[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          m.conn.insert(m.conn.end(), q, q + 8);
          m.objects.push_back(object);
        }
  };
  const double a = spec.overlap;
  auto flat = [](double, double) { return 0.0; };
  // The interfaces wave up and down, so that parts of each surface lie inside the other object and
  // parts leave a gap.
  auto wave = [a](double x, double y) { return a * std::sin(1.3 * x + 0.4) * std::cos(0.9 * y - 0.2); };
  auto wave_2 = [a](double x, double y) { return 0.8 * a * std::sin(0.7 * x - 1.1 * y); };
  const double c = spec.cells_per_mm;
  block(1, x0, 7.0, y0, 7.0, -1.0, 0.0, c, flat, wave);
  // The lower sheet's top layer: its last `layer` elements.
  const int layer = std::max(1, int(std::lround((7.0 - x0) * c))) * std::max(1, int(std::lround((7.0 - y0) * c)));
  const int first_top = int(m.objects.size()) - layer + 1;
  block(2, x0, 7.0, y0, 7.0, 0.0, 1.0, c * 1.15, wave_2, flat);
  if (spec.electrode) block(3, half ? 0.0 : -3.0, 3.0, quarter ? 0.0 : -3.0, 3.0, 1.0, 3.0, c * 1.3, wave, flat);
  m.object_count = spec.electrode ? 3 : 2;

  if (spec.flat_top_face_at > 0) {
    // Corner 2 of the element's top face (nodes 5, 6, 7, 8) moved onto corner 1.
    const int e = first_top + int(spec.flat_top_face_at * (layer - 1));
    const int* q = &m.conn[std::size_t(8 * (e - 1))];
    for (int d = 0; d < 3; ++d) m.xyz[std::size_t(3 * (q[5] - 1) + d)] = m.xyz[std::size_t(3 * (q[4] - 1) + d)];
  }
  return m;
}

}  // namespace bench_gen
