// The columns of the nodal curve graph, its value range, the marker and the step-range snapping.
#include <algorithm>
#include <cmath>
#include <limits>

#include "curves/nodal_curves.hpp"

namespace curves {

namespace {

// The starting extremes are ±largest, so the first point replaces them. With no points, the
// sentinels are what gets stored.
constexpr float largest = std::numeric_limits<float>::max();

int nearest(float v) {
  if (!(v > -2147483648.0f)) return std::numeric_limits<int>::min();
  if (v >= 2147483647.0f) return std::numeric_limits<int>::max();
  return static_cast<int>(std::lround(v));
}

// The y value of point k, or its magnitude when absolute is 1. The stored column keeps its sign.
float y_of(const NodalCurveSet& c, int k) {
  const float y = c.y_values(k);
  return c.absolute == 1 ? std::fabs(y) : y;
}

}  // namespace

// Several arrays describe the same points, so only indices up to the shortest of them, and up to
// the declared count, are valid in all of them.
int point_count(const NodalCurveSet& c) {
  return std::min({c.history.point_count, c.history.step_numbers.count(), c.x_values.count(), c.y_values.count()});
}

int point_step(const NodalCurveSet& c, int k) { return nearest(c.history.step_numbers(k)); }

// Several points can share a step, so the first and last point of a step can differ. Both lookups
// give 0 when no point has step m.
int first_point_of_step(const NodalCurveSet& c, int m) {
  const int n = point_count(c);
  for (int k = 1; k <= n; ++k)
    if (point_step(c, k) == m) return k;
  return 0;
}

int last_point_of_step(const NodalCurveSet& c, int m) {
  for (int k = point_count(c); k >= 1; --k)
    if (point_step(c, k) == m) return k;
  return 0;
}

void set_nodal_x_column(NodalCurveSet& c) {
  const NodalHistory& h = c.history;
  // Only x_axis 2 selects step numbers; any other value, including an unset one, selects time.
  const bool time = c.x_axis != 2;
  c.x_title = time ? "Time [ms]" : "Step number";
  c.x_values = time ? h.times : h.step_numbers;
}

void set_nodal_y_column(NodalCurveSet& c) {
  const NodalHistory& h = c.history;
  const int index = nodal_quantity_index(c.group, c.component);
  c.y_title = std::string(nodal_y_title(index));
  // The column is sized to candidates, but only the first point_count entries are filled, and no
  // more than quantities.count() of them.
  c.y_values.create(std::max(h.candidates, 0));
  for (int k = 1; k <= h.point_count && k <= h.quantities.count(); ++k) c.y_values(k) = h.quantities(index, k);
}

void recompute_nodal_value_range(NodalCurveSet& c) {
  float lo = largest, hi = -largest;
  const int n = point_count(c);
  // With no points, lo and hi keep the ±largest sentinels and are stored unchanged.
  for (int k = 1; k <= n; ++k) {
    lo = std::min(lo, y_of(c, k));
    hi = std::max(hi, y_of(c, k));
  }
  if (n > 0) {
    // Each limit moves away from the curve by 5 % of its own magnitude.
    if (lo > 0) lo = lo - 0.05f * lo;
    if (lo < 0) lo = lo + 0.05f * lo;
    if (hi > 0) hi = hi + 0.05f * hi;
    if (hi < 0) hi = hi - 0.05f * hi;
  }
  c.window[1] = lo;
  c.window[3] = hi;
}

// Both columns are rebuilt, then the whole window is recomputed. The step range and the accepted
// limits are reset to the curve's lowest and highest step.
void build_nodal_curve_column(NodalCurveSet& c) {
  set_nodal_x_column(c);
  set_nodal_y_column(c);
  const int n = point_count(c);
  float xlo = largest, xhi = -largest, ylo = largest, yhi = -largest, slo = largest, shi = -largest;
  for (int k = 1; k <= n; ++k) {
    xlo = std::min(xlo, c.x_values(k));
    xhi = std::max(xhi, c.x_values(k));
    ylo = std::min(ylo, y_of(c, k));
    yhi = std::max(yhi, y_of(c, k));
    slo = std::min(slo, c.history.step_numbers(k));
    shi = std::max(shi, c.history.step_numbers(k));
  }
  if (n > 0) {
    // The graph window's own 5 % rule: factors 0.95 and 1.05.
    ylo = ylo > 0 ? ylo * 0.95f : (ylo < 0 ? ylo * 1.05f : ylo);
    // Same results as recompute_nodal_value_range: yhi −10 gives −9.5, and a zero limit stays
    // zero.
    yhi = yhi > 0 ? yhi * 1.05f : (yhi < 0 ? yhi * 0.95f : yhi);
    c.step_low = c.accepted_low = nearest(slo);
    c.step_high = c.accepted_high = nearest(shi);
  }
  // The window order is {x min, y min, x max, y max}, which is why the value range uses window[1]
  // and window[3].
  c.window = {xlo, ylo, xhi, yhi};
}

void move_nodal_marker(NodalCurveSet& c, int k) {
  // An index outside 1..point_count is ignored, and the marker keeps its previous point.
  if (k < 1 || k > point_count(c)) return;
  c.marker_index = k;
  c.marker_step = static_cast<float>(point_step(c, k));
  c.marker_time = c.history.times(k);
  c.marker_value = c.y_values(k);
}

void place_nodal_marker(NodalCurveSet& c, float chosen_step) {
  // A negative marker_index means there is no marker, so the marker mode is set to off.
  if (c.marker_index < 0) {
    c.marker_mode = 0;
    return;
  }
  c.marker_mode = c.x_axis == 2 ? 2 : 1;
  // The marker goes to the first point of the chosen step, or to the last point when no point has
  // that step. k is 0 only for an empty curve, and then the marker is not moved.
  int k = first_point_of_step(c, nearest(chosen_step));
  if (k == 0) k = point_count(c);
  c.marker_index = k;
  if (k >= 1) move_nodal_marker(c, k);
}

// A typed limit that differs from its accepted limit moves to the next distinct step in the
// direction of the change, and it walks further while a later step lies closer to the typed value.
// A snap that succeeds also becomes the new accepted limit.
void snap_range_step(std::span<const int> steps, StepRangeSnap& r) {
  const int m = static_cast<int>(steps.size());
  if (m == 0) return;
  // The index is clamped, so S(0) and S(m + 1) read the first and last step instead of going out
  // of range.
  const auto S = [&](int k) { return steps[std::size_t(std::clamp(k, 1, m) - 1)]; };
  const auto first_of = [&](int v) {
    for (int k = 1; k <= m; ++k)
      if (S(k) == v) return k;
    return 0;
  };
  const auto last_of = [&](int v) {
    for (int k = m; k >= 1; --k)
      if (S(k) == v) return k;
    return 0;
  };
  const auto dist = [](int a, int b) { return std::llabs(static_cast<long long>(a) - b); };
  // From candidate c, walk k = from, from + dir, ... while each step lies strictly nearer to target.
  const auto walk = [&](int c, int from, int dir, int target) {
    for (int k = from; k >= 1 && k <= m; k += dir) {
      if (dist(S(k), target) < dist(c, target))
        c = S(k);
      else
        break;
    }
    return c;
  };
  int &L = r.low, &H = r.high, &aL = r.accepted_low, &aH = r.accepted_high;

  // Example with steps {1,2,3,5,8}, aL 5 and typed L 2: p is 4, c = S(3) = 3, and the walk from k
  // 2 finds S(2) = 2 closer and takes it. At S(1) = 1 it is not closer, so the walk stops. L and
  // aL become 2.
  if (L < aL) {
    if (L <= 0) {
      L = 1;
    } else {
      // If aL is not among the steps, first_of gives 0 and p becomes 1, so L falls back to aL.
      const int p = std::max(first_of(aL), 1);
      if (p == 1) {
        L = aL;
      } else {
        int c = S(p - 1);
        if (c != L && p >= 3) c = walk(c, p - 2, -1, L);
        L = c;
        aL = c;
      }
    }
    // The changed flag is set even when L ends where it was; the caller rewrites the field either
    // way.
    r.low_changed = true;
  } else if (L > aL) {
    // A low at or above the high goes back to the accepted low, which is at least 1.
    if (L >= H) {
      L = std::max(aL, 1);
    } else {
      int p = std::max(first_of(aL), 1);
      // An accepted low of 0 counts as point 1 when L is 1, and as point 2 otherwise.
      if (aL == 0) p = L <= 1 ? 1 : 2;
      if (p >= m) {
        L = std::max(aL, 1);
      } else {
        int c = S(p + 1);
        // Example with steps {1,2,3,5,8}, aL 1, H 8 and typed L 4: c = S(2) = 2, the walk takes 3
        // (distance 1 against 2), then stops at 5 (distance 1 is not less than 1). L becomes 3.
        if (c != L && p + 2 <= m) c = walk(c, p + 2, +1, L);
        // A snap that would land on the high is refused, so the low stays below the high.
        if (c == H) {
          L = aL;
        } else {
          L = c;
          aL = c;
        }
      }
    }
    r.low_changed = true;
    r.low_raised = true;
  }

  // A high beyond the last step, or an accepted high not found or already at the last point,
  // becomes the last step, and aH is not updated. Otherwise the high snaps forward like the low.
  if (H > aH) {
    if (H > S(m)) {
      H = S(m);
    } else {
      const int p = last_of(aH);
      if (p == 0 || p >= m) {
        H = S(m);
      } else {
        int c = S(p + 1);
        if (c != H && p + 2 <= m) c = walk(c, p + 2, +1, H);
        H = c;
        aH = c;
      }
    }
    r.high_changed = true;
  } else if (H < aH) {
    // A lowered high mirrors a raised low, and a snap onto L is refused. When H is not above L, H
    // goes back to aH, capped at the last step.
    if (L < H) {
      const int p = std::max(last_of(aH), 1);
      if (p == 1) {
        H = std::min(aH, S(m));
      } else {
        int c = S(p - 1);
        if (c != H && p >= 3) c = walk(c, p - 2, -1, H);
        if (c == L) {
          H = aH;
        } else {
          H = c;
          aH = c;
        }
      }
    } else {
      H = std::min(aH, S(m));
    }
    r.high_changed = true;
    r.high_lowered = true;
  }
}

}  // namespace curves
