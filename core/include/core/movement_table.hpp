#pragma once
// The movements within each weld of a multi-weld sequence: at a given time within the weld, a
// chosen set of objects and tools is translated and rotated about a reference point. The weld is
// the first index, the movement the second.

#include <cstdint>

#include "core/one_based.hpp"
#include "core/real_code.hpp"

namespace core {

// The 11 values of a movement (last index of movement_parameters).
namespace movement_value {
inline constexpr int translation_x = 1;      // 1..3, mm
inline constexpr int rotation_x = 4;         // 4..6 about x, y, z, degrees
inline constexpr int reference_x = 7;        // 7..9, mm
inline constexpr int reference = 10;         // node number > 0, -object number < 0, 0 neither
inline constexpr int manual_reference = 11;  // 1 when the reference point is entered by hand
}  // namespace movement_value

// Slots of moved_object_flags beyond the objects: the tools and the "After hold time" flag.
inline constexpr int movement_extra_slots = 10;

struct MovementTable {
  std::int32_t active_movement = 1;
  float identifier_radius = 0.5f;  // for the whole case, not per movement

  OneBased<float, 2> movement_time;              // (weld, movement), ms
  OneBased<float, 3> movement_parameters;        // (weld, movement, 1..11)
  OneBased<std::int32_t, 3> moved_object_flags;  // (weld, movement, objects + 10), 0 or 1

  bool operator==(const MovementTable&) const = default;
};

// Slot of moved_object_flags for tool t and for the "After hold time" flag.
constexpr int movement_tool_slot(int object_count, int tool) { return object_count + tool; }
constexpr int movement_after_hold_slot(int object_count, int tool_count) { return object_count + tool_count + 1; }

// Changes the movement extent of the three arrays to max_movements. Action 1 (one slot was
// added): movements 1..M-1 of every weld are kept and movement M is zero. Action 2 (the extent
// shrinks or stays): movements 1..M are kept. Any other action leaves existing arrays alone. An
// array that does not exist is created zero-filled whatever the action. The weld and object
// extents come from weld_count and object_count + 10.
void resize_movement_arrays(std::int32_t action, std::int32_t max_movements, std::int32_t object_count,
                            std::int32_t weld_count, MovementTable& t);

}  // namespace core
