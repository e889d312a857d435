#include "wizard/interpolation.hpp"

#include <algorithm>
#include <cmath>

namespace wizard {

void interpolate_table(const formats::MachineTable& t, int k, float x, int rows, float& y) {
  if (k < 1 || k > t.table.machines()) return;
  const int n = std::min(rows, t.max_rows);
  if (n < 1) return;
  auto X = [&](int i) { return t.table(1, i, k); };
  auto Y = [&](int i) { return t.table(2, i, k); };
  if (x <= X(1)) {
    y = Y(1);
    return;
  }
  for (int i = 1; i <= n; ++i) {
    if (X(i) > x) {
      float w = X(i) - X(i - 1);
      if (w == 0.0f) w = 1.0e-6f;
      const float product = (Y(i) - Y(i - 1)) * (x - X(i - 1));
      y = Y(i - 1) + product / w;
      return;
    }
    if (x >= X(n)) {
      y = Y(n);
      return;
    }
  }
}

float ac_peak(float rms, float angle) {
  const float theta = angle * 3.1415927f / 100.0f;
  return rms * 2.5066283f / std::sqrt(theta - std::sin(theta) * std::cos(theta));
}

}  // namespace wizard
