#pragma once
// The welds of a multi-weld process, performed one after another: the programme each weld uses,
// whether the temperatures are reset before it, and how many movements happen within it.

#include <cstdint>

#include "core/movement_table.hpp"
#include "core/one_based.hpp"

namespace core {

inline constexpr std::int32_t weld_added = 1;
inline constexpr std::int32_t weld_deleted = 2;

struct WeldSequence {
  std::int32_t weld_count = 1;
  std::int32_t active_weld = 1;
  std::int32_t exclude_last_idle_time = 0;
  std::int32_t max_movements = 1;  // movement extent of the movement table, at least 1

  OneBased<std::int32_t, 1> weld_program;            // per weld, 1..program_count
  OneBased<std::int32_t, 1> room_temperature_start;  // per weld, 1 = reset to room temperature
  OneBased<std::int32_t, 1> movement_count;          // per weld

  bool operator==(const WeldSequence&) const = default;
};

// Gives the three per-weld arrays and the three movement arrays the weld extent weld_count.
// Action 1 (a weld was added): welds 1..n-1 are kept and weld n is all zero. Action 2 (the last
// weld goes): welds 1..n are kept. Any other action leaves existing arrays alone. An array that
// does not exist is created zero-filled whatever the action. The movement and object extents
// come from max_movements and object_count + 10.
void resize_process_arrays(std::int32_t action, std::int32_t max_movements, std::int32_t object_count,
                           WeldSequence& welds, MovementTable& movements);

// Removes programme k of the weld sequence's view: every weld using programme w >= k then uses
// w - 1, at least 1, so the welds of the deleted programme take the one before it.
void renumber_welds_after_program_delete(WeldSequence& welds, std::int32_t k);

}  // namespace core
