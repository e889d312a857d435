// Relative element lengths along one direction of a block.
#include <cmath>

#include "meshgen/meshgen.hpp"

namespace meshgen {

// Returns n whole relative lengths. The result is empty when n or r is below 1, or when kind is
// outside 1 to 4. Kind 1, or n of 1, gives all ones. Kind 2 rises linearly from 1 to r, and kind 3
// falls from r to 1.
std::vector<std::int32_t> build_concentration_list(int n, int kind, int r) {
  if (n < 1 || r < 1) return {};
  if (kind == 1 || n == 1) return std::vector<std::int32_t>(std::size_t(n), 1);
  if (kind < 1 || kind > 4) return {};
  const float fn = float(n);
  const float fr = float(r);
  std::vector<float> v(std::size_t(n), 0.0f);
  std::vector<bool> exact(std::size_t(n), false);
  if (kind == 2) {
    for (int i = 1; i <= n; ++i) v[std::size_t(i - 1)] = 1.0f + float(i - 1) * (fr - 1.0f) / (fn - 1.0f);
  } else if (kind == 3) {
    for (int i = 1; i <= n; ++i) v[std::size_t(i - 1)] = fr - float(i - 1) * (fr - 1.0f) / (fn - 1.0f);
  } else {
    // Kind 4 falls from r towards the middle and rises back. For n 5 and r 3, s is 1 and v is 3,
    // 2, 1, 2, 3. For n 4, v is 3, 1.67, 1.67, 3, which rounds to 3, 2, 2, 3.
    const float s = 2.0f * (fr - 1.0f) / (fn - 1.0f);
    const int h = n / 2;
    for (int i = 1; i <= h; ++i) v[std::size_t(i - 1)] = fr - float(i - 1) * s;
    int m = h + 1;
    if (n % 2 == 1) {
      v[std::size_t(h)] = 1.0f;
      exact[std::size_t(h)] = true;
      m = h + 2;
    }
    for (int i = m; i <= n; ++i) v[std::size_t(i - 1)] = float(i - 1) * s + 2.0f - fr;
  }
  std::vector<std::int32_t> c(std::size_t(n), 1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (exact[i]) continue;
    float x = v[i];
    // A value at a half (within 0.01) goes up rather than to the even neighbour.
    if (std::fabs(x - 0.5f - std::trunc(x)) < 0.01f) x = x + 0.1f;
    c[i] = std::int32_t(std::lround(x));
  }
  return c;
}

}  // namespace meshgen
