/*
 * Resizes the per-weld movement flags, times and parameters to a new movement count, keeping
 * leading movements according to the action code.
 */
#include "core/movement_table.hpp"

#include <algorithm>
#include <array>

namespace core {

namespace {

// Rebuilds the movement extent (the second) of a (weld, movement[, third]) array.
template <typename T, int R>
void resize_movements(OneBased<T, R>& a, std::int32_t action, const std::array<int, R>& extents, int keep) {
  // A missing array is created at full size whatever the action.
  if (!a.exists()) {
    a.create(extents, T{});
    return;
  }
  // Any other action leaves existing arrays as they are.
  if (action != 1 && action != 2) return;
  std::array<int, R> kept = extents;
  kept[1] = keep;
  a.rebuild(extents, kept, T{});
}

}  // namespace

void resize_movement_arrays(std::int32_t action, std::int32_t max_movements, std::int32_t object_count,
                            std::int32_t weld_count, MovementTable& t) {
  const int m = std::max(max_movements, 0);
  const int w = std::max(weld_count, 0);
  const int b = std::max(object_count + movement_extra_slots, 0);
  // Action 1 keeps one movement fewer than the new count: 4 movements keep 3, so slot 4 is
  // refilled.
  const int keep = action == 1 ? std::max(m - 1, 0) : m;
  resize_movements<std::int32_t, 3>(t.moved_object_flags, action, {w, m, b}, keep);
  resize_movements<float, 2>(t.movement_time, action, {w, m}, keep);
  resize_movements<float, 3>(t.movement_parameters, action, {w, m, 11}, keep);
}

}  // namespace core
