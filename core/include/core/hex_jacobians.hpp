#pragma once
// The Jacobian determinant of an 8-node hexahedron at its eight corners, raw: a corner where the
// element folds over gives a negative value, a collapsed corner 0. An element is valid only when
// all eight are positive; the centre value alone hides a corner that folds over.
//
// At corner k with local coordinates (sx, sy, sz) the derivatives along xi, eta and zeta are half
// the edges to the neighbouring corners, signed by the corner's side, so the determinant is
// -sx * sy * sz / 8 times the triple product of the three edges leaving the corner. A unit cube in
// node order has 1/8 at every corner.

#include <array>
#include <cstdint>

#include "core/one_based.hpp"

namespace core {

using HexPoints = std::array<std::array<double, 3>, 8>;

// Determinants at nodes 1..8 (index 0..7).
std::array<double, 8> hex_corner_jacobians(const HexPoints& p);

// Smallest of the eight.
double min_hex_corner_jacobian(const HexPoints& p);

// The corner points of element e (8 x elements connectivity, 3 x nodes coordinates). Node numbers
// are taken as they stand: the caller has checked them.
HexPoints hex_points(const OneBased<std::int32_t, 2>& connectivity, const OneBased<float, 2>& coordinates,
                     std::int32_t e);

// True when every corner of every element first..last is positive (an empty range is).
bool all_corner_jacobians_positive(const OneBased<std::int32_t, 2>& connectivity, const OneBased<float, 2>& coordinates,
                                   std::int32_t first, std::int32_t last);

// The first element of first..last with a corner that is not positive; 0 when there is none.
std::int32_t first_inverted_element(const OneBased<std::int32_t, 2>& connectivity,
                                    const OneBased<float, 2>& coordinates, std::int32_t first, std::int32_t last);

}  // namespace core
