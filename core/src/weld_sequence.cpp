/*
 * Resizes the per-weld arrays of a weld sequence and its movement table after a weld is added or
 * deleted. It also shifts the welds' programme numbers after a programme is deleted. resize_welds
 * creates a missing array zero-filled for any action, but rebuilds an existing one only for
 * weld_added or weld_deleted.
 */
#include "core/weld_sequence.hpp"

#include <algorithm>
#include <array>

namespace core {

namespace {

// Rebuilds the weld extent (the first) of an array.
template <typename T, int R>
void resize_welds(OneBased<T, R>& a, std::int32_t action, const std::array<int, R>& extents, int keep) {
  if (!a.exists()) {
    a.create(extents, T{});
    return;
  }
  if (action != weld_added && action != weld_deleted) return;
  std::array<int, R> kept = extents;
  kept[0] = keep;
  a.rebuild(extents, kept, T{});
}

}  // namespace

void resize_process_arrays(std::int32_t action, std::int32_t max_movements, std::int32_t object_count, WeldSequence& s,
                           MovementTable& t) {
  const int n = std::max(s.weld_count, 0);
  const int m = std::max(max_movements, 0);
  const int b = std::max(object_count + movement_extra_slots, 0);
  // After an add, the last of the n welds is left out of the kept part, so it starts at zero: n =
  // 5 keeps welds 1..4.
  const int keep = action == weld_added ? std::max(n - 1, 0) : n;
  resize_welds<std::int32_t, 1>(s.weld_program, action, {n}, keep);
  resize_welds<std::int32_t, 3>(t.moved_object_flags, action, {n, m, b}, keep);
  resize_welds<std::int32_t, 1>(s.room_temperature_start, action, {n}, keep);
  resize_welds<std::int32_t, 1>(s.movement_count, action, {n}, keep);
  resize_welds<float, 2>(t.movement_time, action, {n, m}, keep);
  resize_welds<float, 3>(t.movement_parameters, action, {n, m, 11}, keep);
}

void renumber_welds_after_program_delete(WeldSequence& s, std::int32_t k) {
  if (!s.weld_program.exists()) return;
  const int n = std::min(std::max(s.weld_count, 0), s.weld_program.count());
  // Welds on programme k or later move down one, floored at 1: with k = 3, programmes 2, 3 and 4
  // become 2, 2 and 3. n is capped at the array's count.
  for (int w = 1; w <= n; ++w)
    if (s.weld_program(w) >= k) s.weld_program(w) = std::max(s.weld_program(w) - 1, 1);
}

}  // namespace core
