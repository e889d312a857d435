#pragma once
// Turning a coordinate pair the way block points are placed (place_block_point and the placement of
// generated meshes must agree to the last bit).
#include <cmath>

namespace meshgen::detail {

// Turns the pair (k, l) by `degrees` in its polar form, in single precision. The limits are compared
// in double precision on the single-precision values, so a point within 0.001 of the axis lands on it.
inline void turn_pair(float& k, float& l, float degrees) {
  constexpr float pi = 3.1415927f;
  const float a = degrees * pi / 180.0f;
  const float q = k * k + l * l;
  const float rho = double(q) > 1.0e-6 ? std::sqrt(q) : 0.0f;
  float theta;
  if (double(rho) < 1.0e-6)
    theta = 0.0f;
  else if (double(k) > 1.0e-6)
    theta = std::atan(l / k);
  else if (double(k) < -1.0e-6)
    theta = std::atan(l / k) + pi;
  else
    theta = l >= 0.0f ? pi / 2.0f : 4.712389f;
  k = rho * std::cos(theta + a);
  l = rho * std::sin(theta + a);
}

}  // namespace meshgen::detail
