/*
 * Triangle geometry in single precision: a cross product that may write into one of its inputs,
 * the unit normal of three points, and a ray–triangle test. The test reports a degenerate
 * triangle, a ray lying in the plane, a miss, or a hit inside or on an edge.
 */
#include "core/ray_kernels.hpp"

#include <cmath>

namespace core {

namespace {

inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

void compute_cross_product(const Vec3& a, const Vec3& b, Vec3& c) {
  const Vec3 r = {a[1] * b[2] - b[1] * a[2], a[2] * b[0] - b[2] * a[0], a[0] * b[1] - a[1] * b[0]};
  c = r;  // through a temporary, so c may alias a or b
}

void compute_triangle_unit_normal(float x1, float y1, float z1, float x2, float y2, float z2, float x3, float y3,
                                  float z3, float& nx, float& ny, float& nz) {
  const Vec3 u = {x2 - x1, y2 - y1, z2 - z1};
  const Vec3 v = {x3 - x1, y3 - y1, z3 - z1};
  Vec3 n;
  compute_cross_product(u, v, n);
  const float len = std::sqrt(dot(n, n));
  nx = n[0] / len;
  ny = n[1] / len;
  nz = n[2] / len;
}

void intersect_ray_triangle(const Vec3& a, const Vec3& b, const Vec3& p1, const Vec3& p2, const Vec3& p3, Vec3& hit,
                            std::int32_t& code) {
  code = ray_no_hit;
  const Vec3 u = sub(p2, p1);
  const Vec3 v = sub(p3, p1);
  Vec3 n;
  compute_cross_product(u, v, n);
  // Degenerate when the squared normal is at most 1e-8, so when the cross product is at most 1e-4
  // long.
  if (dot(n, n) <= 1.0e-8f) {
    code = ray_degenerate_triangle;
    return;
  }
  const Vec3 w0 = sub(a, p1);
  const Vec3 d = sub(b, a);
  // r = pa / pb is where the line a + r·d meets the plane: r = 0 at a, r = 1 at b. There is no
  // upper limit, so points past b count.
  const float pa = -dot(n, w0);
  const float pb = dot(n, d);
  // For a segment parallel to the plane the result is in_plane only when a lies in the plane too;
  // hit is not written.
  if (std::fabs(pb) < 1.0e-8f) {
    if (std::fabs(pa) < 1.0e-8f) code = ray_in_plane;
    return;
  }
  const float r = pa / pb;
  // An intersection behind a is a miss and leaves hit unchanged.
  if (r < 0.0f) return;
  const Vec3 p = {a[0] + r * d[0], a[1] + r * d[1], a[2] + r * d[2]};
  // hit is set before the inside test, so a plane point outside the triangle is still stored with
  // code ray_no_hit.
  hit = p;

  const Vec3 w = sub(p, p1);
  const float uu = dot(u, u), uv = dot(u, v), vv = dot(v, v);
  const float wu = dot(w, u), wv = dot(w, v);
  const float den = uv * uv - uu * vv;
  // s and t solve p = p1 + s·u + t·v, projected onto u and v.
  const float s = (uv * wv - vv * wu) / den;
  const float t = (uv * wu - uu * wv) / den;

  // The parameter tests run in double against the single-precision values of the constants;
  // s + t and the shifted edge parameter are formed in double as well.
  const double eps = static_cast<double>(1.0e-6f);
  const double one = static_cast<double>(1.000001f);
  const double ds = s, dt = t;
  if (ds < -eps || ds > one) return;
  if (dt < -eps || ds + dt > one) return;
  const double q = static_cast<double>(static_cast<float>(ds - 1.0 - eps));
  // Any of s near 0, s near its upper bound, t near 0 or s + t near its upper bound, each within
  // eps, counts as a hit on an edge.
  if (std::fabs(ds) < eps || std::fabs(q) < eps || std::fabs(dt) < eps || std::fabs(dt + q) < eps)
    code = ray_hit_edge;
  else
    code = ray_hit_inside;
}

}  // namespace core
