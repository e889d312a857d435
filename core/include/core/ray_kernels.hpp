#pragma once
// Small vector kernels on points of three 32-bit reals: cross product, the unit normal of a
// triangle, and the intersection of a ray with a triangle.

#include <array>
#include <cstdint>

namespace core {

using Vec3 = std::array<float, 3>;

// Result codes of intersect_ray_triangle.
inline constexpr std::int32_t ray_degenerate_triangle = -1;  // the triangle's normal is too short
inline constexpr std::int32_t ray_no_hit = 0;                // parallel outside, behind A, or outside
inline constexpr std::int32_t ray_hit_inside = 1;
inline constexpr std::int32_t ray_in_plane = 2;  // the ray lies in the triangle's plane
inline constexpr std::int32_t ray_hit_edge = 3;  // on an edge, within the tolerances

// c = a x b.
void compute_cross_product(const Vec3& a, const Vec3& b, Vec3& c);

// Unit normal of the triangle P1 P2 P3: (P2 - P1) x (P3 - P1) over its length. No guard against a
// triangle of zero area.
void compute_triangle_unit_normal(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                  float z3, float& nx, float& ny, float& nz);

// Intersects the ray from A through B with the triangle P1 P2 P3. The hit point is written as
// soon as the plane crossing in front of A is known, even when the crossing then lies outside the
// triangle (code 0); it is left untouched for codes -1, 2 and for a plane behind A.
void intersect_ray_triangle(const Vec3& a, const Vec3& b, const Vec3& p1, const Vec3& p2, const Vec3& p3, Vec3& hit,
                            std::int32_t& code);

}  // namespace core
