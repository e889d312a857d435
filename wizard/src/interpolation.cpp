/*
 * Performs piecewise-linear lookups in tables of (x, y) rows, which can be a plain 3-D table, a
 * strided 4-D table or a machine table, and works out an AC pulse's peak from its RMS value and
 * conduction angle. Every lookup leaves y untouched when the table is absent, when the column
 * index is out of range or when fewer than one row is usable.
 */
#include "wizard/interpolation.hpp"

#include <algorithm>
#include <cmath>

namespace wizard {

namespace {

// The lookup on rows 1..n read through X(i) and Y(i).
template <typename Xs, typename Ys>
void lookup(int n, float x, float& y, Xs X, Ys Y) {
  if (n < 1) return;
  // An x at or below the first row's x gives the first y. Because x is then above X(1), the
  // interpolation branch never reads row 0.
  if (x <= X(1)) {
    y = Y(1);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    // Interpolates between the first row whose x exceeds the argument and the row before it. With
    // X = 0, 10 and Y = 0, 50, x = 4 gives 0 + 50·4/10 = 20.
    if (X(i) > x) {
      float w = X(i) - X(i - 1);
      // Two rows with the same x would divide by zero, so the width becomes 1e-6 instead.
      if (w == 0.0f) w = 1.0e-6f;
      const float product = (Y(i) - Y(i - 1)) * (x - X(i - 1));
      const float quotient = product / w;
      y = Y(i - 1) + quotient;
      return;
    }
    // An x at or beyond the last usable row clamps to that row's y.
    if (x >= X(n)) {
      y = Y(n);
      return;
    }
  }
}

}  // namespace

void interpolate_table(int k, float x, int n, const core::OneBased<float, 3>& T, float& y, int s) {
  if (!T.exists() || T.extent(1) < 2 || k < 1 || k > T.extent(3)) return;
  // The row count is capped by the caller's n, the limit s and the table's row extent, whichever
  // is smallest.
  n = std::min({n, s, T.extent(2)});
  lookup(
      n, x, y, [&](int i) { return T(1, i, k); }, [&](int i) { return T(2, i, k); });
}

void interpolate_strided_table(int k, float x, int n, const core::OneBased<float, 4>& T, float& y, int s, int b,
                               int d) {
  // The block index d must lie in 1..min(b, first extent).
  if (!T.exists() || T.extent(2) < 2 || k < 1 || k > T.extent(4) || d < 1 || d > std::min(b, T.extent(1))) return;
  n = std::min({n, s, T.extent(3)});
  lookup(
      n, x, y, [&](int i) { return T(d, 1, i, k); }, [&](int i) { return T(d, 2, i, k); });
}

void interpolate_table(const formats::MachineTable& t, int k, float x, int rows, float& y) {
  if (k < 1 || k > t.table.machines()) return;
  const int n = std::min(rows, t.max_rows);
  lookup(
      n, x, y, [&](int i) { return t.table(1, i, k); }, [&](int i) { return t.table(2, i, k); });
}

float ac_peak(float rms, float angle) {
  const float theta = angle * 3.1415927f / 100.0f;
  const float root = theta - std::sin(theta) * std::cos(theta);
  // A root that is not above 1e-6, including NaN, gives 0 so that the division cannot fail. For
  // example, rms 100 at angle 50 gives theta = π/2 and root = π/2, so the peak comes out as 200.
  if (!(root > 1.0e-6f)) return 0.0f;
  return rms * 2.5066283f / std::sqrt(root);
}

}  // namespace wizard
