#pragma once
// The closed torus the surface benchmarks share: radii 60 and 20 mm, nu x nv quads, each cut in two.

#include <cmath>
#include <cstddef>

#include "formats/stl.hpp"

namespace bench_surfaces {

inline formats::stl::Facets torus(int nu, int nv) {
  formats::stl::Facets f;
  f.corners.reserve(std::size_t(nu) * std::size_t(nv) * 18);
  auto point = [&](int i, int j, float* out) {
    const double u = 2 * M_PI * (i % nu) / nu, v = 2 * M_PI * (j % nv) / nv;
    out[0] = float((60 + 20 * std::cos(v)) * std::cos(u));
    out[1] = float((60 + 20 * std::cos(v)) * std::sin(u));
    out[2] = float(20 * std::sin(v));
  };
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      float a[3], b[3], c[3], d[3];
      point(i, j, a), point(i + 1, j, b), point(i + 1, j + 1, c), point(i, j + 1, d);
      for (const float* p : {a, b, c, a, c, d}) f.corners.insert(f.corners.end(), p, p + 3);
    }
  return f;
}

}  // namespace bench_surfaces
