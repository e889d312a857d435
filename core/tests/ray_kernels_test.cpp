/*
 * Tests intersect_ray_triangle on the unit right triangle p1, p2, p3 in the plane z = 0, and also
 * compute_triangle_unit_normal and compute_cross_product. Each intersection case casts the ray
 * from a through b, starts code at 99 and the hit point at the untouched sentinel, then checks the
 * code and whether the hit point was written.
 */
#include "core/ray_kernels.hpp"

#include <gtest/gtest.h>

using namespace core;

namespace {

const Vec3 p1 = {0, 0, 0}, p2 = {1, 0, 0}, p3 = {0, 1, 0};
// A sentinel hit point, so a case can tell a written point from one left alone.
const Vec3 untouched = {-7, -7, -7};

}  // namespace

TEST(RayKernels, IntersectionCodesAndHitPoints) {
  struct Case {
    const char* name;
    Vec3 a, b;
    std::int32_t code;
    bool hit_written;
    Vec3 hit;
  };
  // A point beyond the triangle is still written, with code ray_no_hit. When the ray points away
  // from the plane, lies in it or runs parallel to it, nothing is written.
  const Case cases[] = {
      {"inside", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, ray_hit_inside, true, {0.25f, 0.25f, 0}},
      {"on the edge s = 0", {0, 0.5f, 1}, {0, 0.5f, 0}, ray_hit_edge, true, {0, 0.5f, 0}},
      {"on the edge t = 0", {0.5f, 0, 1}, {0.5f, 0, 0}, ray_hit_edge, true, {0.5f, 0, 0}},
      {"on a vertex", {0, 0, 1}, {0, 0, 0}, ray_hit_edge, true, {0, 0, 0}},
      {"on the vertex P2", {1, 0, 1}, {1, 0, -1}, ray_hit_edge, true, {1, 0, 0}},
      // The edge P2-P3 is tested centred just beyond it: its middle counts as inside.
      {"middle of the edge P2-P3", {0.5f, 0.5f, 1}, {0.5f, 0.5f, 0}, ray_hit_inside, true, {0.5f, 0.5f, 0}},
      {"outside, point still written", {1, 1, 1}, {1, 1, 0}, ray_no_hit, true, {1, 1, 0}},
      {"plane behind A", {0.25f, 0.25f, -1}, {0.25f, 0.25f, -2}, ray_no_hit, false, {}},
      {"in the plane", {0, 0, 0}, {1, 1, 0}, ray_in_plane, false, {}},
      {"parallel off the plane", {0, 0, 1}, {1, 1, 1}, ray_no_hit, false, {}},
  };
  for (const Case& c : cases) {
    Vec3 hit = untouched;
    std::int32_t code = 99;
    intersect_ray_triangle(c.a, c.b, p1, p2, p3, hit, code);
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_EQ(hit, c.hit_written ? c.hit : untouched) << c.name;
  }
}

TEST(RayKernels, DegenerateTriangleIsReported) {
  Vec3 hit = untouched;
  std::int32_t code = 0;
  // Collinear corners span no plane, so the code reports a degenerate triangle and the hit point
  // stays as it was.
  intersect_ray_triangle({0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, hit, code);
  EXPECT_EQ(code, ray_degenerate_triangle);
  EXPECT_EQ(hit, untouched);
}

TEST(RayKernels, UnitNormalFollowsTheCornerOrder) {
  float nx, ny, nz;
  // The normal is (P2 - P1) × (P3 - P1), normalised. x × y gives +z, swapping the corners gives
  // -z, and (0, 3, 0) × (0, 0, 4) = (12, 0, 0) normalises to x = 1.
  compute_triangle_unit_normal(0, 0, 0, 1, 0, 0, 0, 1, 0, nx, ny, nz);
  EXPECT_EQ(nx, 0.0f);
  EXPECT_EQ(ny, 0.0f);
  EXPECT_EQ(nz, 1.0f);
  compute_triangle_unit_normal(0, 0, 0, 0, 1, 0, 1, 0, 0, nx, ny, nz);
  EXPECT_EQ(nz, -1.0f);
  compute_triangle_unit_normal(0, 0, 0, 0, 3, 0, 0, 0, 4, nx, ny, nz);
  EXPECT_EQ(nx, 1.0f);
}

TEST(RayKernels, CrossProductMayWriteIntoAnArgument) {
  Vec3 a = {1, 2, 3};
  const Vec3 b = {4, 5, 6};
  // (1, 2, 3) × (4, 5, 6) must come out as (-3, 6, -3) even when the result is written into the
  // first argument. That only works if every input is read before any output is written.
  compute_cross_product(a, b, a);
  EXPECT_EQ(a, (Vec3{-3, 6, -3}));
}
