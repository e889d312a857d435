// Corner Jacobians of 8-node hexahedra.

#include "core/hex_jacobians.hpp"

#include <algorithm>

#include "core/hexahedron.hpp"

namespace core {

namespace {

// Neighbours (0-based) of each corner along xi, eta and zeta: the node whose local coordinate
// differs on that axis only.
constexpr std::array<std::array<int, 3>, 8> corner_neighbours = {{
    {1, 3, 4},
    {0, 2, 5},
    {3, 1, 6},
    {2, 0, 7},
    {5, 7, 0},
    {4, 6, 1},
    {7, 5, 2},
    {6, 4, 3},
}};

}  // namespace

// For each corner, takes the edge vectors to its three neighbours along xi, eta and zeta as rows,
// forms their determinant, and scales it by minus the product of that corner's local coordinates
// over 8.
std::array<double, 8> hex_corner_jacobians(const HexPoints& p) {
  std::array<double, 8> det{};
  for (std::size_t k = 0; k < 8; ++k) {
    const auto& o = p[k];
    std::array<std::array<double, 3>, 3> e{};
    for (std::size_t a = 0; a < 3; ++a) {
      const auto& q = p[static_cast<std::size_t>(corner_neighbours[k][a])];
      for (std::size_t c = 0; c < 3; ++c) e[a][c] = q[c] - o[c];
    }
    // The determinant of rows e[0], e[1], e[2], expanded along the first row.
    const double triple = e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
                          e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
                          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0]);
    const auto& s = hex_node_local[k];
    det[k] = -static_cast<double>(s[0] * s[1] * s[2]) * triple / 8.0;
  }
  return det;
}

double min_hex_corner_jacobian(const HexPoints& p) {
  const auto d = hex_corner_jacobians(p);
  // The smallest of the eight corner values decides the element.
  return *std::min_element(d.begin(), d.end());
}

// Copies the eight corners of element e, 1-based in both arrays, into 0-based slots.
HexPoints hex_points(const OneBased<std::int32_t, 2>& connectivity, const OneBased<float, 2>& coordinates,
                     std::int32_t e) {
  HexPoints p{};
  for (int k = 1; k <= 8; ++k) {
    const std::int32_t n = connectivity(k, e);
    for (int c = 1; c <= 3; ++c)
      p[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(c - 1)] = coordinates(c, n);
  }
  return p;
}

std::int32_t first_inverted_element(const OneBased<std::int32_t, 2>& connectivity,
                                    const OneBased<float, 2>& coordinates, std::int32_t first, std::int32_t last) {
  for (std::int32_t e = first; e <= last; ++e)
    if (!(min_hex_corner_jacobian(hex_points(connectivity, coordinates, e)) > 0.0)) return e;
  // Zero means no element failed, which includes an empty range where first > last.
  return 0;
}

bool all_corner_jacobians_positive(const OneBased<std::int32_t, 2>& connectivity, const OneBased<float, 2>& coordinates,
                                   std::int32_t first, std::int32_t last) {
  return first_inverted_element(connectivity, coordinates, first, last) == 0;
}

}  // namespace core
