#pragma once
// The velocity groups of the tool connections of weld-strength testing.

#include <array>
#include <cstdint>

#include "core/one_based.hpp"

namespace wizard {

// Groups `count` tool connections by their velocities (3 x count, mm/s): `groups` is made anew
// with one entry per connection, all 0. With testing on and a connection at least, the fastest
// connection (the first of equal speeds) sets `direction`; it and every connection within 2.5 % of
// its speed and 0.05 per component of that direction get group 1; the last connection moving
// against it gets group 2 and so do the others within 2.5 % of that one's speed; `group_count` is
// 2 when such a connection exists, else 1. With testing off or no connection, `group_count` and
// `direction` are kept.
void group_moving_tools(std::int32_t& group_count, std::int32_t testing, std::int32_t count,
                        std::array<float, 3>& direction, const core::OneBased<float, 2>& velocity,
                        core::OneBased<std::int32_t, 1>& groups);

}  // namespace wizard
