#pragma once
// Element volumes of 8-node hexahedra by 2 x 2 x 2 Gauss integration, and the volume-weighted
// conversion of element values to node values. All arithmetic in 32-bit reals.

#include <array>
#include <cstdint>

#include "core/one_based.hpp"

namespace core {

// Element-local data of the integration, indexed 0-based by node (0..7) and axis (0..2).
using HexPoints = std::array<std::array<float, 3>, 8>;       // x, y, z of the 8 nodes (or Gauss points)
using HexDerivatives = std::array<std::array<float, 3>, 8>;  // three derivatives of each node
using HexShapeValues = std::array<float, 8>;

// The Gauss coordinate 1/sqrt(3) in single precision; each local coordinate takes -g, then +g.
inline constexpr float hex_gauss_coordinate = 0.57735026f;

// Shape values N1..N8 and their local derivatives (d/dxi, d/deta, d/dzeta) at (xi, eta, zeta).
void eval_hex_shape_derivatives(HexDerivatives& local_derivatives, float xi, float eta, float zeta,
                                HexShapeValues& shape_values);

// At Gauss point `point` (1..8): stores the point's position, returns the Jacobian determinant
// (a determinant <= 0 is replaced by |D| x 0.5) and the global derivatives d/dx, d/dy, d/dz.
void eval_hex_jacobian_determinant(HexDerivatives& global_derivatives, const HexPoints& element_points,
                                   const HexDerivatives& local_derivatives, float& determinant,
                                   HexPoints& gauss_positions, int point, const HexShapeValues& shape_values);

// Volume of every element 1..element_count and their sum. A node number outside the coordinate
// array reads as the origin.
void compute_element_volumes(const OneBased<float, 2>& node_coordinates,
                             const OneBased<std::int32_t, 2>& element_connectivity, float& total_volume,
                             OneBased<float, 1>& element_volumes, std::int32_t element_count);

// Node values as the element values around each node weighted by element volume; a node used by
// no element gets 0. Node numbers outside 1..node_count are passed over.
void compute_nodal_volumes(const OneBased<float, 1>& element_values, OneBased<float, 1>& nodal_values,
                           const OneBased<float, 2>& node_coordinates, std::int32_t node_count,
                           const OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count);

}  // namespace core
