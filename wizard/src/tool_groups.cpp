// group_moving_tools: the tool connections that move with the fastest one and those against it.

#include "wizard/tool_groups.hpp"

#include <cmath>

namespace wizard {

namespace {

constexpr float still = 1.0e-4f;
// Two speeds are near when each exceeds 97.5 % of the other. For example, with s = 10, w must lie
// between 9.75 and about 10.256.
constexpr float speed_band = 0.975f;
// Along a direction: every component of the unit velocity lies within 0.05 of the direction's
// component, or of its negation for the opposite sense.
constexpr float direction_band = 0.05f;

using Vec = std::array<float, 3>;

// A zero vector when the table is missing, has fewer than three rows, or has no column c; callers
// then treat that connection as still.
Vec velocity_of(const core::OneBased<float, 2>& v, int c) {
  if (!v.exists() || v.extent(1) < 3 || c > v.extent(2)) return {0.0f, 0.0f, 0.0f};
  return {v(1, c), v(2, c), v(3, c)};
}

float squared(const Vec& a) { return a[0] * a[0] + a[1] * a[1] + a[2] * a[2]; }

bool along(const Vec& a, float length, const Vec& d, float sign) {
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a[k] / length - sign * d[k]) >= direction_band) return false;
  return true;
}

bool near_speed(float w, float s) { return w > speed_band * s && s > speed_band * w; }

}  // namespace

// Code 1 marks the fastest connection and those at nearly its speed in its direction. Code 2 marks
// a chosen opposing connection and those near its speed against that direction. group_count
// becomes 1 or 2. When testing is off or the count is below 1, all codes stay 0 and group_count
// and direction are left as they were.
void group_moving_tools(std::int32_t& group_count, std::int32_t testing, std::int32_t count, Vec& direction,
                        const core::OneBased<float, 2>& velocity, core::OneBased<std::int32_t, 1>& groups) {
  const int n = count;
  groups = core::OneBased<std::int32_t, 1>::filled({n >= 1 ? n : 0}, 0);
  if (testing != 1 || n < 1) return;
  const Vec first = velocity_of(velocity, 1);
  float m = squared(first);
  // The direction defaults to +x when connection 1 is still.
  Vec d{1.0f, 0.0f, 0.0f};
  if (m > still) {
    const float l = std::sqrt(m);
    d = {first[0] / l, first[1] / l, first[2] / l};
  }
  int fastest = 1;
  if (n == 1) {
    direction = d;
    groups(1) = 1;
    group_count = 1;
    return;
  }
  for (int c = 2; c <= n; ++c) {
    const float q = squared(velocity_of(velocity, c));
    // The strict comparison keeps the lower index on a tie. Connection 1 starts as the fastest
    // even when it is still.
    if (q > still && q > m) {
      m = q;
      fastest = c;
    }
  }
  const float s = std::sqrt(m);
  if (s <= still) {
    direction = d;
    groups(1) = 1;
    group_count = 1;
    return;
  }
  if (fastest == 1) {
    direction = d;
  } else {
    const Vec v = velocity_of(velocity, fastest);
    direction = {v[0] / s, v[1] / s, v[2] / s};
  }
  groups(fastest) = 1;
  for (int c = 1; c <= n; ++c) {
    if (c == fastest) continue;
    const Vec v = velocity_of(velocity, c);
    const float q = squared(v);
    if (q <= still) continue;
    const float w = std::sqrt(q);
    if (near_speed(w, s) && along(v, w, direction, 1.0f)) groups(c) = 1;
  }
  int opposite = 0;
  float t = 0.0f;
  for (int c = 1; c <= n; ++c) {
    const Vec v = velocity_of(velocity, c);
    const float q = squared(v);
    if (groups(c) != 0 || q <= still) continue;
    const float w = std::sqrt(q);
    // The last connection found against the direction becomes the opposing one, and its speed sets
    // the band for group 2.
    if (along(v, w, direction, -1.0f)) {
      opposite = c;
      t = w;
    }
  }
  if (opposite == 0) {
    group_count = 1;
    return;
  }
  group_count = 2;
  groups(opposite) = 2;
  for (int c = 1; c <= n; ++c) {
    const Vec v = velocity_of(velocity, c);
    const float q = squared(v);
    if (groups(c) != 0 || q <= still) continue;
    const float w = std::sqrt(q);
    if (near_speed(w, t) && along(v, w, direction, -1.0f)) groups(c) = 2;
  }
}

}  // namespace wizard
