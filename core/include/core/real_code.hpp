#pragma once
// Codes that the tables store as reals (a tool step's control mode, a movement's reference and
// manual flag) are read as the nearest integer, halves away from zero.

#include <cmath>
#include <cstdint>

namespace core {

// The nearest integer to v, halves away from zero; 0 for a value that is not a number or lies
// outside the 32-bit range.
inline std::int32_t nearest_code(float v) {
  if (!(std::fabs(v) < 2147483520.0f)) return 0;
  return static_cast<std::int32_t>(std::lround(v));
}

}  // namespace core
