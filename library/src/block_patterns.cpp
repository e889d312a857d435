/*
 * Places points of the meridional half-plane at the five angle steps of a quarter circle and fills
 * building blocks with them. empty_set must come first: it sizes the arrays and leaves every point
 * at the origin, which blocks_can_be_meshed reads as a straight edge, so the pattern functions set
 * only the mid-side points of curved edges. Neighbouring blocks built from the same profiles get
 * bit-identical points on their shared faces; divide then sets each direction's mesh control.
 */
#include "block_patterns.hpp"

namespace library::blocks {

namespace {
// Cosines of pi/8, pi/4 and 3 pi/8 as single precision gives them.
constexpr float c1 = 0.9238795f, c2 = 0.70710677f, c3 = 0.38268343f;
// The same rounded to four decimals: the radius-1 points keep these.
constexpr float unit_steps[5] = {1.0f, 0.9239f, 0.7071f, 0.3827f, 0.0f};
}  // namespace

Point at(const Profile& p, int step) {
  const float r = p.r;
  // Steps 0 and 4 of a unit profile fall through and take its r.
  if (p.literal == Literal::unit && step > 0 && step < 4) return {unit_steps[step], unit_steps[4 - step], p.z};
  if (step == 0) return {r, 0.0f, p.z};
  if (step == 4) return {0.0f, r, p.z};
  if (step == 2 && p.literal == Literal::one_and_quarter) return {0.8839f, 0.8839f, p.z};
  // The inner core square is bulged outwards at its diagonal corner.
  if (step == 2 && p.literal == Literal::core_half) return {0.4f, 0.4f, p.z};
  // Example: r = 10 at step 1 gives (9.238795, 3.8268343, z).
  if (step == 1) return {r * c1, r * c3, p.z};
  if (step == 2) return {r * c2, r * c2, p.z};
  return {r * c3, r * c1, p.z};
}

core::BuildingBlockSet empty_set(int count) {
  core::BuildingBlockSet s;
  s.block_count = count;
  s.selected_block = 1;
  s.block_system.create(count, static_cast<std::int32_t>(core::BlockSystem::cartesian));
  s.block_points.create(3, 22, count, 0.0f);
  s.block_mesh_control.create(3, 3, count, 0);
  return s;
}

void put(core::BuildingBlockSet& s, int block, int point, const Point& p) {
  for (int c = 1; c <= 3; ++c) s.block_points(c, point, block) = p[static_cast<std::size_t>(c - 1)];
}

void core_block(core::BuildingBlockSet& s, int block, const Profile& o1, const Profile& a, const Profile& o2,
                const Profile& d) {
  put(s, block, 1, {0.0f, 0.0f, o1.z});
  put(s, block, 2, at(a, 0));
  put(s, block, 3, at(a, 2));
  put(s, block, 4, at(a, 4));
  put(s, block, 5, {0.0f, 0.0f, o2.z});
  put(s, block, 6, at(d, 0));
  put(s, block, 7, at(d, 2));
  put(s, block, 8, at(d, 4));
}

void ring_block(core::BuildingBlockSet& s, int block, int sector, const Profile& a, const Profile& b, const Profile& c,
                const Profile& d, bool inner_arcs, const Profile* lower_middle) {
  // Sector 1 uses steps 0, 1, 2; sector 2 uses steps 2, 3, 4, so both meet at step 2 (45 degrees).
  const int lo = sector == 1 ? 0 : 2, mid = lo + 1, hi = lo + 2;
  put(s, block, 1, at(a, lo));
  put(s, block, 2, at(b, lo));
  put(s, block, 3, at(b, hi));
  put(s, block, 4, at(a, hi));
  put(s, block, 5, at(d, lo));
  put(s, block, 6, at(c, lo));
  put(s, block, 7, at(c, hi));
  put(s, block, 8, at(d, hi));
  put(s, block, 10, at(b, mid));
  put(s, block, 18, at(c, mid));
  // Without inner arcs, points 12 and 20 stay at the origin and edges 4-1 and 8-5 stay straight,
  // matching a core block's plane face.
  if (inner_arcs) {
    put(s, block, 12, at(a, mid));
    put(s, block, 20, at(d, mid));
  }
  // Points 9 and 11 lie on edges 1-2 and 3-4, taken from the lower-middle profile at the sector's
  // two bounding angles.
  if (lower_middle) {
    put(s, block, 9, at(*lower_middle, lo));
    put(s, block, 11, at(*lower_middle, hi));
  }
}

void turned_ring_block(core::BuildingBlockSet& s, int block, const Profile& a, const Profile& b, const Profile& c,
                       const Profile& d, bool inner_arcs) {
  put(s, block, 1, at(a, 4));
  put(s, block, 2, at(a, 2));
  put(s, block, 3, at(b, 2));
  put(s, block, 4, at(b, 4));
  put(s, block, 5, at(d, 4));
  put(s, block, 6, at(d, 2));
  put(s, block, 7, at(c, 2));
  put(s, block, 8, at(c, 4));
  put(s, block, 11, at(b, 3));
  put(s, block, 19, at(c, 3));
  if (inner_arcs) {
    put(s, block, 9, at(a, 3));
    put(s, block, 17, at(d, 3));
  }
}

void divide(core::BuildingBlockSet& s, int block, const std::array<Division, 3>& d) {
  for (int k = 1; k <= 3; ++k) {
    const Division& v = d[static_cast<std::size_t>(k - 1)];
    s.block_mesh_control(k, core::block_divisions, block) = v.count;
    s.block_mesh_control(k, core::block_concentration, block) = static_cast<std::int32_t>(
        v.dense > 0 ? core::ConcentrationKind::dense_towards_corner_1 : core::ConcentrationKind::uniform);
    // A uniform direction still stores factor 2.
    s.block_mesh_control(k, core::block_density_factor, block) = v.dense > 0 ? v.dense : 2;
  }
}

}  // namespace library::blocks
