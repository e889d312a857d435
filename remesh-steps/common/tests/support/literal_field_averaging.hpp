/*
 * Reference versions of two ways to turn per-element records into per-node records. The averaging
 * routine scatters each element's record into its nodes, weighted by the element's volume, then
 * divides by each node's accumulated volume. The projection routine builds an upper-half band mass
 * matrix and 20 right-hand sides with assemble_band_system, factors and solves them in place with
 * solve_band_system, and copies the solution into the record. In both results, row 3 is never
 * computed; it is taken from node_scalars.
 */
#pragma once
// The averaging and projection routines written as plainly as they are defined: the element loop
// scattering into the nodes, and the band matrix of n rows and b columns eliminated row by row. The
// tests hold the fast routines to these, bit for bit.
#include <algorithm>
#include <cmath>
#include <vector>

#include "remesh_steps/field_averaging.hpp"

namespace literal {

namespace rs = remesh_steps;

inline void average_gauss_values_by_volume(const core::OneBased<double, 2>& nodes,
                                           const core::OneBased<int, 2>& elements,
                                           const core::OneBased<double, 2>& element_record,
                                           const core::OneBased<double, 1>& node_scalars,
                                           core::OneBased<double, 2>& record, std::vector<double>& volume,
                                           int& status) {
  // When no elements exist, E is 0 and the element loop is skipped, so every row except 3 ends as
  // 0.
  const int N = nodes.count(), E = elements.exists() ? elements.count() : 0;
  record.create(rs::record_width, N, 0.0);
  volume.assign(std::size_t(N), 0.0);
  // The flag is passed to every Jacobian evaluation and never reset between elements; the status
  // is raised once, after the loop.
  bool negative = false;
  double c[24];
  for (int e = 1; e <= E; ++e) {
    rs::element_corners(nodes, elements, e, c);
    double v = 0.0;
    // The element volume is the sum of the Jacobian determinants over the Gauss points, each with
    // weight 1.
    for (const rs::Hex8Point& g : rs::gauss_points()) v += rs::eval_hex8_jacobian(c, g.dn, negative) * 1.0 * 1.0 * 1.0;
    for (int k = 1; k <= 8; ++k) {
      const int n = elements(k, e);
      // A node listed twice in one element receives that element's volume and values twice.
      volume[std::size_t(n - 1)] += v;
      for (int p = 1; p <= rs::record_width; ++p)
        if (p != 3) record(p, n) += element_record(p, e) * v;
    }
  }
  // The status is only raised here, never cleared, so a caller's earlier value otherwise survives.
  if (negative) status = rs::status_element_condition;
  for (int n = 1; n <= N; ++n) {
    for (int p = 1; p <= rs::record_width; ++p)
      if (p != 3) record(p, n) = volume[std::size_t(n - 1)] == 0.0 ? 0.0 : record(p, n) / volume[std::size_t(n - 1)];
    record(3, n) = node_scalars(n);
  }
}

// A(i, j) at a[(j - 1) n + (i - 1)], R(i, p) at r[(p - 1) n + (i - 1)].
inline void solve_band_system(int columns, std::vector<double>& a, std::vector<double>& r, int n, int b, int& status) {
  // Column 1 holds the diagonal; A(i, j) is the entry at row i, column i + j - 1, so only the
  // upper half of the symmetric band is stored.
  auto A = [&](int i, int j) -> double& { return a[std::size_t(j - 1) * std::size_t(n) + std::size_t(i - 1)]; };
  for (int i = 1; i <= n; ++i) {
    // Written as !(x > 0), the test also rejects a NaN pivot.
    if (!(A(i, 1) > 0.0)) {
      status = rs::status_band_solve_failed;
      return;
    }
    if (i == n) break;
    // The band is cut short near the end: with n = 5, b = 3 and i = 4, m = 2.
    const int m = std::min(b, n - i + 1);
    for (int j = 2; j <= m; ++j) {
      const double d = A(i, j) / A(i, 1);
      if (d != 0.0)
        for (int k = j; k <= m; ++k) A(i + j - 1, k - j + 1) -= A(i, k) * d;
      // The multiplier replaces the entry, so after the loop `a` holds the diagonal factors and
      // the unit upper factors.
      A(i, j) = d;
    }
  }
  // Every right-hand side is solved with the same factors: first a forward pass, then a back pass.
  for (int p = 1; p <= columns; ++p) {
    auto R = [&](int i) -> double& { return r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)]; };
    if (n == 1) {
      R(1) = R(1) / A(1, 1);
      continue;
    }
    for (int i = 1; i <= n - 1; ++i) {
      const double e = R(i);
      R(i) = e / A(i, 1);
      if (e != 0.0)
        for (int j = 1; j <= std::min(b, n - i + 1) - 1; ++j) R(i + j) -= A(i, j + 1) * e;
    }
    R(n) = R(n) / A(n, 1);
    for (int i = n - 1; i >= 1; --i)
      for (int k = 2; k <= std::min(b, n - i + 1); ++k) R(i) -= A(i, k) * R(i + k - 1);
  }
}

// The band matrix A (n x b, A(i, j) at a[(j - 1) n + (i - 1)]) and the right-hand sides R (n x 20)
// of the projection, assembled element by element and scaled by the mean diagonal.
struct BandSystem {
  int n = 0, b = 0;
  std::vector<double> a, r;
  bool negative = false;
};

inline BandSystem assemble_band_system(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                       const core::OneBased<double, 2>& element_record) {
  BandSystem sys;
  const int n = nodes.count(), E = elements.exists() ? elements.count() : 0;
  // The column count b comes from the elements' node numbering.
  const int b = rs::half_band_width(elements);
  sys.n = n;
  sys.b = b;
  std::vector<double>& a = sys.a;
  std::vector<double>& r = sys.r;
  // Taking max(b, 1) keeps at least one column of n entries, even when b is 0.
  a.assign(std::size_t(n) * std::size_t(std::max(b, 1)), 0.0);
  r.assign(std::size_t(n) * 20, 0.0);
  auto A = [&](int i, int j) -> double& { return a[std::size_t(j - 1) * std::size_t(n) + std::size_t(i - 1)]; };
  auto R = [&](int i, int p) -> double& { return r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)]; };
  bool& negative = sys.negative;
  double c[24];
  for (int e = 1; e <= E; ++e) {
    rs::element_corners(nodes, elements, e, c);
    // ev is the element load per corner and record row; em is the 8 x 8 element mass matrix from
    // products of shape functions.
    double ev[8][20] = {}, em[8][8] = {};
    for (const rs::Hex8Point& g : rs::gauss_points()) {
      const double w = rs::eval_hex8_jacobian(c, g.dn, negative) * 1.0 * 1.0 * 1.0;
      for (int k = 0; k < 8; ++k) {
        for (int p = 1; p <= 20; ++p)
          if (p != 3) ev[k][p - 1] += g.n[std::size_t(k)] * w * element_record(p, e);
        for (int l = 0; l < 8; ++l) em[k][l] += g.n[std::size_t(k)] * g.n[std::size_t(l)] * w;
      }
    }
    for (int k = 0; k < 8; ++k) {
      const int L = elements(k + 1, e);
      for (int p = 1; p <= 20; ++p)
        if (p != 3) R(L, p) += ev[k][p - 1];
      for (int l = 0; l < 8; ++l) {
        const int G = elements(l + 1, e);
        // Only pairs with G >= L are stored, at column G - L + 1: nodes 3 and 7 add to A(3, 5).
        if (G >= L) A(L, G - L + 1) += em[k][l];
      }
    }
  }
  double s = 0.0;
  for (int i = 1; i <= n; ++i) s += A(i, 1);
  // Dividing the matrix and the right-hand sides by the same mean diagonal leaves the solution
  // unchanged.
  s = std::fabs(s) / double(n);
  for (double& v : a) v = v / s;
  for (double& v : r) v = v / s;
  return sys;
}

inline void project_fields_least_squares(const core::OneBased<double, 2>& nodes, const core::OneBased<int, 2>& elements,
                                         const core::OneBased<double, 2>& element_record,
                                         const core::OneBased<double, 1>& node_scalars,
                                         core::OneBased<double, 2>& record, int& status, std::int64_t, int) {
  BandSystem sys = assemble_band_system(nodes, elements, element_record);
  const int n = sys.n, b = sys.b;
  std::vector<double>& a = sys.a;
  std::vector<double>& r = sys.r;
  auto R = [&](int i, int p) -> double& { return r[std::size_t(p - 1) * std::size_t(n) + std::size_t(i - 1)]; };
  // This status is set before the solve; a failed solve replaces it.
  if (sys.negative) status = rs::status_element_condition;
  int st = 0;
  solve_band_system(20, a, r, n, b, st);
  // On failure the routine returns before the record is created, so the record keeps its previous
  // contents.
  if (st != 0) {
    status = st;
    return;
  }
  record.create(20, n, 0.0);
  for (int i = 1; i <= n; ++i) {
    for (int p = 1; p <= 20; ++p)
      if (p != 3) record(p, i) = R(i, p);
    record(3, i) = node_scalars(i);
  }
}

}  // namespace literal
