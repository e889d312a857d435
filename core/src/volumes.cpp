/*
 * Integrates 8-node hexahedral elements with 2 × 2 × 2 Gauss points to get element volumes, then
 * averages element values onto nodes weighted by volume. eval_hex_shape_derivatives gives
 * trilinear shape values and local derivatives at one point. eval_hex_jacobian_determinant turns
 * them, with the element's corners, into the point's position, the Jacobian determinant and global
 * derivatives. compute_element_volumes evaluates shape data once for the eight points and reuses
 * it for each element. compute_nodal_volumes calls it and gives each node an eighth of each
 * surrounding element's volume as weight.
 */
#include "core/volumes.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/hexahedron.hpp"

namespace core {

void eval_hex_shape_derivatives(HexDerivatives& local_derivatives, float xi, float eta, float zeta,
                                HexShapeValues& shape_values) {
  for (int i = 0; i < 8; ++i) {
    const float xi_i = static_cast<float>(hex_node_local[static_cast<unsigned>(i)][0]);
    const float eta_i = static_cast<float>(hex_node_local[static_cast<unsigned>(i)][1]);
    const float zeta_i = static_cast<float>(hex_node_local[static_cast<unsigned>(i)][2]);
    // N_i = (1 + ξξ_i)(1 + ηη_i)(1 + ζζ_i) / 8; at the centre each of the eight values is 1/8.
    const float a = 1.0f + xi * xi_i;
    const float b = 1.0f + eta * eta_i;
    const float c = 1.0f + zeta * zeta_i;
    shape_values[static_cast<unsigned>(i)] = a * b * c / 8.0f;
    auto& d = local_derivatives[static_cast<unsigned>(i)];
    // Each derivative drops the factor of its own coordinate and keeps the node's local
    // coordinate.
    d[0] = xi_i * b * c / 8.0f;
    d[1] = eta_i * a * c / 8.0f;
    d[2] = zeta_i * a * b / 8.0f;
  }
}

void eval_hex_jacobian_determinant(HexDerivatives& global_derivatives, const HexPoints& element_points,
                                   const HexDerivatives& local_derivatives, float& determinant,
                                   HexPoints& gauss_positions, int point, const HexShapeValues& shape_values) {
  // Position of the Gauss point.
  std::array<float, 3> pos = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a)
      pos[static_cast<unsigned>(a)] +=
          shape_values[static_cast<unsigned>(i)] * element_points[static_cast<unsigned>(i)][static_cast<unsigned>(a)];
  // Positions are stored only for points 1..8; any other number still gets a determinant.
  if (point >= 1 && point <= 8) gauss_positions[static_cast<unsigned>(point - 1)] = pos;

  // j[r][c] = d(x_r)/d(xi_c): rows x, y, z; columns xi, eta, zeta.
  float j[3][3] = {};
  for (int i = 0; i < 8; ++i)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        j[r][c] += local_derivatives[static_cast<unsigned>(i)][static_cast<unsigned>(c)] *
                   element_points[static_cast<unsigned>(i)][static_cast<unsigned>(r)];

  const float x_xi = j[0][0], x_eta = j[0][1], x_zeta = j[0][2];
  const float y_xi = j[1][0], y_eta = j[1][1], y_zeta = j[1][2];
  const float z_xi = j[2][0], z_eta = j[2][1], z_zeta = j[2][2];
  float d = x_xi * (y_eta * z_zeta - y_zeta * z_eta) + y_xi * (x_zeta * z_eta - x_eta * z_zeta) +
            z_xi * (x_eta * y_zeta - x_zeta * y_eta);
  // A zero or negative determinant is replaced by half its size: −2 becomes 1 and 0 stays 0.
  if (d <= 0.0f) d = std::fabs(d) * 0.5f;
  determinant = d;

  // Inverse Jacobian from the cofactors: inv[c][r] = d(xi_c)/d(x_r).
  float inv[3][3];
  // Each row is the cross product of two Jacobian columns divided by d; this row uses the η and ζ
  // columns.
  inv[0][0] = (y_eta * z_zeta - y_zeta * z_eta) / d;
  inv[0][1] = (x_zeta * z_eta - x_eta * z_zeta) / d;
  inv[0][2] = (x_eta * y_zeta - x_zeta * y_eta) / d;
  inv[1][0] = (y_zeta * z_xi - y_xi * z_zeta) / d;
  inv[1][1] = (x_xi * z_zeta - x_zeta * z_xi) / d;
  inv[1][2] = (x_zeta * y_xi - x_xi * y_zeta) / d;
  inv[2][0] = (y_xi * z_eta - y_eta * z_xi) / d;
  inv[2][1] = (x_eta * z_xi - x_xi * z_eta) / d;
  inv[2][2] = (x_xi * y_eta - x_eta * y_xi) / d;
  for (int i = 0; i < 8; ++i) {
    const auto& ld = local_derivatives[static_cast<unsigned>(i)];
    auto& gd = global_derivatives[static_cast<unsigned>(i)];
    for (int r = 0; r < 3; ++r)
      gd[static_cast<unsigned>(r)] = ld[0] * inv[0][r] + ld[1] * inv[1][r] + ld[2] * inv[2][r];
  }
}

namespace {

// Coordinates of the 8 nodes of element e; node numbers outside the array read as the origin.
void gather_element_points(const OneBased<float, 2>& coords, const std::int32_t* conn, HexPoints& pts) {
  // Nodes are read as packed x, y, z triples from the start of the data, and only when there are
  // at least 3 rows.
  const int nodes = coords.exists() && coords.extent(1) >= 3 ? coords.extent(2) : 0;
  const float* xyz = coords.data();
  for (int i = 0; i < 8; ++i) {
    const std::int32_t n = conn[i];
    if (n >= 1 && n <= nodes) {
      const float* p = xyz + 3 * static_cast<std::size_t>(n - 1);
      pts[static_cast<unsigned>(i)] = {p[0], p[1], p[2]};
    } else {
      pts[static_cast<unsigned>(i)] = {0.0f, 0.0f, 0.0f};
    }
  }
}

int usable_elements(const OneBased<std::int32_t, 2>& conn, std::int32_t element_count) {
  if (!conn.exists() || conn.extent(1) < 8) return 0;
  // No elements are usable with fewer than 8 rows; otherwise the count is clamped to the column
  // count.
  return std::clamp(element_count, 0, conn.extent(2));
}

}  // namespace

void compute_element_volumes(const OneBased<float, 2>& node_coordinates,
                             const OneBased<std::int32_t, 2>& element_connectivity, float& total_volume,
                             OneBased<float, 1>& element_volumes, std::int32_t element_count) {
  total_volume = 0.0f;
  const int e_count = usable_elements(element_connectivity, element_count);
  // Grown only when shorter; entries after e_count keep their values.
  if (element_volumes.extent(1) < e_count) element_volumes.resize(e_count, 0.0f);

  // The shape functions depend on the Gauss point only.
  HexDerivatives local[8];
  HexShapeValues shape[8];
  // ζ varies fastest, so p = 4a + 2b + c: point 5 lies at (+g, −g, +g).
  const float g[2] = {-hex_gauss_coordinate, hex_gauss_coordinate};
  int p = 0;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int c = 0; c < 2; ++c, ++p) eval_hex_shape_derivatives(local[p], g[a], g[b], g[c], shape[p]);

  const std::int32_t* conn = element_connectivity.data();
  // Column e starts stride · (e − 1) entries in, so extra rows beyond 8 are skipped correctly;
  // only the first 8 are read.
  const std::size_t stride =
      static_cast<std::size_t>(element_connectivity.exists() ? element_connectivity.extent(1) : 8);
  HexPoints pts, gauss;
  HexDerivatives global;
  for (int e = 1; e <= e_count; ++e) {
    gather_element_points(node_coordinates, conn + stride * static_cast<std::size_t>(e - 1), pts);
    float volume = 0.0f;
    for (int q = 0; q < 8; ++q) {
      float d;
      eval_hex_jacobian_determinant(global, pts, local[q], d, gauss, q + 1, shape[q]);
      // Every Gauss weight is 1, so the volume is the sum of the eight determinants. Example: a
      // unit cube has determinant (1/2)³ = 0.125 at each point, giving 1.
      volume += d * 1.0f * 1.0f * 1.0f;
    }
    element_volumes(e) = volume;
    total_volume += volume;
  }
}

void compute_nodal_volumes(const OneBased<float, 1>& element_values, OneBased<float, 1>& nodal_values,
                           const OneBased<float, 2>& node_coordinates, std::int32_t node_count,
                           const OneBased<std::int32_t, 2>& element_connectivity, std::int32_t element_count) {
  const int n_count = std::max(node_count, 0);
  if (nodal_values.extent(1) < n_count) nodal_values.resize(n_count, 0.0f);
  // shares adds an eighth of each element's volume per node, and sums that eighth times the
  // element value. Their ratio is a volume-weighted average. Example: a node touched by an element
  // of volume 2 and value 10 and one of volume 6 and value 20 gets 17.5 / 1 = 17.5.
  std::vector<float> shares(static_cast<std::size_t>(n_count), 0.0f);
  std::vector<float> sums(static_cast<std::size_t>(n_count), 0.0f);
  for (int n = 1; n <= n_count; ++n) nodal_values(n) = 0.0f;

  OneBased<float, 1> volumes;
  float total = 0.0f;
  compute_element_volumes(node_coordinates, element_connectivity, total, volumes, element_count);

  // Elements without an entry in element_values are left out, though their volumes are still
  // computed.
  const int e_count = std::min(usable_elements(element_connectivity, element_count),
                               element_values.exists() ? element_values.extent(1) : 0);
  for (int e = 1; e <= e_count; ++e) {
    const float ve = volumes(e);
    const float ue = element_values(e);
    for (int i = 1; i <= 8; ++i) {
      const std::int32_t n = element_connectivity(i, e);
      if (n < 1 || n > n_count) continue;
      shares[static_cast<std::size_t>(n - 1)] += ve / 8.0f;
      sums[static_cast<std::size_t>(n - 1)] += ve * (ue / 8.0f);
    }
  }
  for (int n = 1; n <= n_count; ++n) {
    float v = shares[static_cast<std::size_t>(n - 1)];
    // A node that no element touches has share 0, raised to 1e-6 against division by zero, and sum
    // 0, so its value is 0.
    if (std::fabs(v) < 1.0e-6f) v = 1.0e-6f;
    nodal_values(n) = sums[static_cast<std::size_t>(n - 1)] / v;
  }
}

}  // namespace core
