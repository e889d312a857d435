// The 20 blocks of an ISO electrode cap. One quarter of the cap (x >= 0, y >= 0) with the axis on z,
// the contact face centre at the origin and the back face with the cooling bore at z = l1. Each type
// is data: its 20 profile points, the middle points of its curved lower edges and its block table;
// the placement rules are shared.
#include <cmath>

#include "block_patterns.hpp"
#include "library/parametric_objects.hpp"

namespace library {

namespace {

using blocks::Division;
using blocks::Literal;
using blocks::Profile;

enum class Pattern { core, ring_s1, ring_s2, turned_s2 };
enum Curve { straight = 0, curve_m = 1, curve_n = 2 };

// One row of a block table. For a core block, a is the lower and d the upper radius point, b the
// lower and c the upper axis point.
struct BlockRow {
  Pattern pattern;
  int a, b, c, d;  // profile point numbers 1..20
  bool inner_arcs;
  Curve lower_edge;
  std::array<Division, 3> divisions;
};

using BlockTable = std::array<BlockRow, 20>;

struct CapProfile {
  std::array<Profile, 21> p{};  // 1..20
  Profile m, n;                 // middle points of the curved lower edges
};

constexpr Division u(int n) { return {n, 0}; }
constexpr Division dense(int n, int factor) { return {n, factor}; }

// Types A0 and C0.
const BlockTable a0_table = {{
    {Pattern::core, 2, 1, 5, 6, false, straight, {u(3), u(3), u(3)}},
    {Pattern::ring_s1, 2, 3, 7, 6, false, straight, {u(2), u(3), u(3)}},
    {Pattern::turned_s2, 2, 3, 7, 6, false, straight, {u(3), u(2), u(3)}},
    {Pattern::ring_s1, 3, 4, 8, 7, true, curve_m, {u(10), u(3), u(3)}},
    {Pattern::ring_s2, 3, 4, 8, 7, true, curve_m, {u(10), u(3), u(3)}},
    {Pattern::ring_s1, 7, 8, 12, 9, true, straight, {u(10), u(3), u(3)}},
    {Pattern::ring_s2, 7, 8, 12, 9, true, straight, {u(10), u(3), u(3)}},
    {Pattern::ring_s1, 12, 8, 18, 17, true, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s2, 12, 8, 18, 17, true, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s1, 6, 7, 9, 11, false, straight, {u(2), u(3), u(3)}},
    {Pattern::ring_s2, 6, 7, 9, 11, false, straight, {u(2), u(3), u(3)}},
    {Pattern::core, 6, 5, 10, 11, false, straight, {u(3), u(3), u(3)}},
    {Pattern::ring_s1, 11, 9, 12, 14, false, straight, {u(2), u(3), u(10)}},
    {Pattern::ring_s2, 11, 9, 12, 14, false, straight, {u(2), u(3), u(10)}},
    {Pattern::core, 11, 10, 13, 14, false, straight, {u(3), u(3), u(10)}},
    {Pattern::ring_s1, 14, 12, 17, 16, false, straight, {u(2), u(3), dense(2, 2)}},
    {Pattern::ring_s2, 14, 12, 17, 16, false, straight, {u(2), u(3), dense(2, 2)}},
    {Pattern::core, 14, 13, 15, 16, false, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s1, 17, 18, 20, 19, true, straight, {u(3), u(3), u(3)}},
    {Pattern::turned_s2, 17, 18, 20, 19, true, straight, {u(3), u(3), u(3)}},
}};

const BlockTable b0_table = {{
    {Pattern::core, 2, 1, 5, 6, false, straight, {u(3), u(3), u(3)}},
    {Pattern::ring_s1, 2, 3, 7, 6, false, straight, {u(2), u(3), u(3)}},
    {Pattern::turned_s2, 2, 3, 7, 6, false, straight, {u(3), u(2), u(3)}},
    {Pattern::ring_s1, 3, 4, 8, 7, true, curve_m, {u(5), u(3), u(3)}},
    {Pattern::ring_s2, 3, 4, 8, 7, true, curve_m, {u(5), u(3), u(3)}},
    {Pattern::ring_s1, 4, 11, 14, 8, true, straight, {dense(3, 3), u(3), u(3)}},
    {Pattern::ring_s2, 4, 11, 14, 8, true, straight, {dense(3, 3), u(3), u(3)}},
    {Pattern::ring_s1, 14, 11, 18, 17, true, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s2, 14, 11, 18, 17, true, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s1, 6, 7, 8, 10, false, straight, {u(2), u(3), u(5)}},
    {Pattern::ring_s2, 6, 7, 8, 10, false, straight, {u(2), u(3), u(5)}},
    {Pattern::core, 6, 5, 9, 10, false, straight, {u(3), u(3), u(5)}},
    {Pattern::ring_s1, 10, 8, 14, 13, false, straight, {u(2), u(3), dense(3, 3)}},
    {Pattern::ring_s2, 10, 8, 14, 13, false, straight, {u(2), u(3), dense(3, 3)}},
    {Pattern::core, 10, 9, 12, 13, false, straight, {u(3), u(3), dense(3, 3)}},
    {Pattern::ring_s1, 13, 14, 17, 16, false, straight, {u(2), u(3), dense(2, 2)}},
    {Pattern::ring_s2, 13, 14, 17, 16, false, straight, {u(2), u(3), dense(2, 2)}},
    {Pattern::core, 13, 12, 15, 16, false, straight, {u(3), u(3), dense(2, 2)}},
    {Pattern::ring_s1, 17, 18, 20, 19, true, straight, {u(3), u(3), u(3)}},
    {Pattern::turned_s2, 17, 18, 20, 19, true, straight, {u(3), u(3), u(3)}},
}};

// F1: the B0 layout with a curved flank and its own divisions.
BlockTable f1_table() {
  BlockTable t = b0_table;
  for (int b : {6, 7}) {
    t[b - 1].lower_edge = curve_n;
    t[b - 1].divisions[0] = dense(4, 3);
  }
  for (int b : {13, 14, 15}) t[b - 1].divisions[2] = dense(4, 3);
  return t;
}

// G0: the F1 table with the divisions of ten blocks changed.
BlockTable g0_table() {
  BlockTable t = f1_table();
  for (int b : {6, 7}) t[b - 1].divisions = {u(5), u(3), u(3)};
  for (int b : {8, 9}) t[b - 1].divisions = {u(3), u(3), dense(3, 2)};
  for (int b : {13, 14}) t[b - 1].divisions = {u(2), u(3), u(5)};
  t[14].divisions = {u(3), u(3), u(5)};
  for (int b : {16, 17}) t[b - 1].divisions = {u(2), u(3), dense(3, 2)};
  t[17].divisions = {u(3), u(3), dense(3, 2)};
  return t;
}

// The points every type shares near the axis (P1 to P3 and P5 to P7).
void nose_points(CapProfile& c) {
  c.p[1] = {0.0f, 0.0f};
  c.p[2] = {0.5f, 0.0f, Literal::core_half};
  c.p[3] = {1.0f, 0.0f, Literal::unit};
  c.p[5] = {0.0f, 1.0f};
  c.p[6] = {0.5f, 1.0f, Literal::core_half};
  c.p[7] = {1.0f, 1.0f, Literal::unit};
}

// Height of the face at the ring's middle radius: the parabola from r = 1 to the face edge.
float face_middle_height(float rm, float h, float edge) {
  return ((rm * rm + 1.0f) - rm - rm) * (h / ((edge - 1.0f) * (edge - 1.0f)));
}

CapProfile a0_profile(const IsoElectrodeParameters& q) {
  const float rf = q.d1 / 2.0f;
  const float h = q.R1 - std::sqrt(q.R1 * q.R1 - rf * rf);
  const float rt = q.d3 / 2.0f;
  const float rb = (q.d3 - 0.1f * q.l2) / 2.0f;
  const float zb = q.l1 - q.l2;
  const float rm = (q.d1 + 2.0f) * 0.25f;
  CapProfile c;
  nose_points(c);
  c.p[4] = {rf, h};
  c.p[8] = {rf, h + 1.2f};
  c.p[9] = {2.0f, 2.5f};
  c.p[10] = {0.0f, 2.75f};
  c.p[11] = {1.25f, 2.75f, Literal::one_and_quarter};
  c.p[12] = {rb, 1.625f * (h + 1.2f)};
  c.p[13] = {0.0f, 0.625f * rf};
  c.p[14] = {1.25f, 0.625f * rf, Literal::one_and_quarter};
  c.p[15] = {0.0f, zb};
  c.p[16] = {1.25f, zb, Literal::one_and_quarter};
  c.p[17] = {rb, zb};
  c.p[18] = {rf, zb};
  c.p[19] = {rt, q.l1};
  c.p[20] = {rf, q.l1};
  c.m = {rm, face_middle_height(rm, h, rf)};
  return c;
}

CapProfile c0_profile(const IsoElectrodeParameters& q) {
  CapProfile c = a0_profile(q);
  const float rf = q.d1 / 2.0f;
  const float rb = (q.d3 - 0.1f * q.l2) / 2.0f;
  const float rm = (q.d1 + 2.0f) * 0.25f;
  c.p[4] = {rf, 0.0f};
  c.p[8] = {rf, 2.0f};
  c.p[12] = {rb, 3.25f};
  c.m = {rm, 0.0f};
  return c;
}

// The inner points of the types with a small face (B0, F1, G0) at the levels 0.75 + rm and `upper`.
void small_face_inner_points(CapProfile& c, float rm, float upper) {
  c.p[8] = {rm, rm};
  c.p[9] = {0.0f, 0.75f + rm};
  c.p[10] = {1.25f, 0.75f + rm, Literal::one_and_quarter};
  c.p[12] = {0.0f, upper};
  c.p[13] = {1.25f, upper, Literal::one_and_quarter};
}

void bore_points(CapProfile& c, const IsoElectrodeParameters& q, float ro, float rt, float rb, float zb) {
  c.p[15] = {0.0f, zb};
  c.p[16] = {1.25f, zb, Literal::one_and_quarter};
  c.p[17] = {rb, zb};
  c.p[18] = {ro, zb};
  c.p[19] = {rt, q.l1};
  c.p[20] = {ro, q.l1};
}

CapProfile b0_profile(const IsoElectrodeParameters& q) {
  const float rs = q.d2 / 2.0f;
  const float h = q.R1 - std::sqrt(q.R1 * q.R1 - rs * rs);
  const float rm = (q.d2 + 2.0f) * 0.25f;
  const float ro = q.d1 / 2.0f;
  const float zc = std::tan(3.1415927f * q.a / 180.0f) * (ro - rs) + h;
  const float quarter = q.d1 / 4.0f;
  const float rt = q.d3 / 2.0f;
  const float rb = (q.d3 - 0.1f * q.l2) / 2.0f;
  const float zb = q.l1 - q.l2;
  CapProfile c;
  nose_points(c);
  c.p[4] = {rs, h};
  small_face_inner_points(c, rm, quarter);
  c.p[11] = {ro, zc};
  c.p[14] = {quarter, quarter};
  bore_points(c, q, ro, rt, rb, zb);
  c.m = {rm, face_middle_height(rm, h, rs)};
  return c;
}

// F1 and G0 share everything but the flank.
struct FlankCap {
  CapProfile c;
  float rs, h, ro;
};

FlankCap f1_common(const IsoElectrodeParameters& q) {
  const float rs = 0.5f * q.d2;
  const float h = q.R1 - std::sqrt(q.R1 * q.R1 - rs * rs);
  const float rm = (q.d2 + 2.0f) * 0.25f;
  const float zm = face_middle_height(rm, h, rs);
  const float ro = q.d1 * 0.5f;
  const float rt = 0.5f * q.d3;
  const float rb = (q.d3 - 0.1f * q.l2) * 0.5f;
  const float zb = q.l1 - q.l2;
  const float zs = std::sqrt(q.R2 * q.R2 - rs * rs) + h;
  const float zi = 0.92f * zs;
  const float ri = 0.82f * rb;
  FlankCap f{{}, rs, h, ro};
  CapProfile& c = f.c;
  nose_points(c);
  c.p[4] = {rs, h};
  small_face_inner_points(c, rm, zi);
  c.p[11] = {ro, zs};
  c.p[14] = {ri, zi};
  bore_points(c, q, ro, rt, rb, zb);
  c.m = {rm, zm};
  // The F1 flank: its middle on the sphere of radius R2 about (0, zs).
  const float phi = 0.7853982f - std::atan(q.d2 / ((zs - h) * 2.0f)) * 0.5f;
  c.n = {std::cos(phi) * q.R2, zs - std::sin(phi) * q.R2};
  return f;
}

CapProfile g0_profile(const IsoElectrodeParameters& q) {
  FlankCap f = f1_common(q);
  const float rs = f.rs, h = f.h, R2 = q.R2;
  // The divisor is the face diameter minus h, as the layout has always been computed.
  const float psi = std::atan(rs / (q.d2 - h));
  const float alpha = (3.1415927f * q.a) / 180.0f;
  const float xa = rs - std::sin(psi) * R2;
  const float za = std::cos(psi) * R2 + h;
  const float xt = std::cos(alpha) * R2 + xa;
  const float zt = za - std::sin(alpha) * R2;
  const float beta = (psi - alpha) * 0.5f + 0.7853982f;
  const float xn = xa + std::sin(beta) * R2;
  const float zn = za - std::cos(beta) * R2;
  const float zk = (f.ro - xt) / std::tan(alpha) + zt;
  f.c.p[11] = {xt, zt};
  f.c.p[18] = {f.ro, zk};
  f.c.n = {xn, zn};
  return f.c;
}

core::BuildingBlockSet place(const CapProfile& c, const BlockTable& table) {
  core::BuildingBlockSet s = blocks::empty_set(20);
  for (int b = 1; b <= 20; ++b) {
    const BlockRow& row = table[static_cast<std::size_t>(b - 1)];
    const auto P = [&](int k) -> const Profile& { return c.p[static_cast<std::size_t>(k)]; };
    const Profile* lower = row.lower_edge == curve_m ? &c.m : row.lower_edge == curve_n ? &c.n : nullptr;
    switch (row.pattern) {
      case Pattern::core:
        blocks::core_block(s, b, P(row.b), P(row.a), P(row.c), P(row.d));
        break;
      case Pattern::ring_s1:
        blocks::ring_block(s, b, 1, P(row.a), P(row.b), P(row.c), P(row.d), row.inner_arcs, lower);
        break;
      case Pattern::ring_s2:
        blocks::ring_block(s, b, 2, P(row.a), P(row.b), P(row.c), P(row.d), row.inner_arcs, lower);
        break;
      case Pattern::turned_s2:
        blocks::turned_ring_block(s, b, P(row.a), P(row.b), P(row.c), P(row.d), row.inner_arcs);
        break;
    }
    blocks::divide(s, b, row.divisions);
  }
  return s;
}

}  // namespace

core::BuildingBlockSet lay_out_iso_electrode(int type, const IsoElectrodeParameters& p) {
  switch (type) {
    case iso_a0:
      return place(a0_profile(p), a0_table);
    case iso_b0:
      return place(b0_profile(p), b0_table);
    case iso_c0:
      return place(c0_profile(p), a0_table);
    case iso_f1:
      return place(f1_common(p).c, f1_table());
    case iso_g0:
      return place(g0_profile(p), g0_table());
    default:
      return {};
  }
}

}  // namespace library
