// The blocks of the standard sheets: x 0..l1 (rectangular: 0..l1 + l2), y 0..l1, z 0..t, with a
// quarter round mesh of radius R about the edge x = y = 0. Inside R four element layers through the
// thickness, outside two, joined by a transition ring of width w = 0.2 t whose middle block is a
// diamond in the section.
#include <algorithm>
#include <cmath>

#include "block_patterns.hpp"
#include "library/parametric_objects.hpp"

namespace library {

namespace {

using blocks::Division;
using blocks::Literal;
using blocks::Profile;

// Nearest integer, halves away from zero.
int nint(float v) { return static_cast<int>(std::lround(v)); }

constexpr Division uniform(int n) { return {n, 0}; }

// Corner block of sector 1 or 2 between the levels of dl (below) and du (above): from the circle of
// radius R + w out to the sheet edges x = l1 and y = l1.
void corner_block(core::BuildingBlockSet& s, int block, int sector, const Profile& dl, const Profile& du, float l1) {
  const int first = sector == 1 ? 0 : 2, mid = first + 1, last = first + 2;
  // Corners 2 and 3 on the sheet edges: (l1, 0) and (l1, l1) in sector 1, (l1, l1) and (0, l1) in 2.
  const std::array<float, 2> outer[2] = {{l1, sector == 1 ? 0.0f : l1}, {sector == 1 ? l1 : 0.0f, l1}};
  const Profile* levels[2] = {&dl, &du};
  for (int k = 0; k < 2; ++k) {
    const Profile& d = *levels[k];
    const int o = 4 * k;
    blocks::put(s, block, o + 1, blocks::at(d, first));
    blocks::put(s, block, o + 2, {outer[0][0], outer[0][1], d.z});
    blocks::put(s, block, o + 3, {outer[1][0], outer[1][1], d.z});
    blocks::put(s, block, o + 4, blocks::at(d, last));
  }
  // Side 4-1 follows the circle.
  blocks::put(s, block, 12, blocks::at(dl, mid));
  blocks::put(s, block, 20, blocks::at(du, mid));
}

void extension_block(core::BuildingBlockSet& s, int block, float l1, float l2, float zl, float zu) {
  const float x1 = l1, x2 = l1 + l2;
  const float z[2] = {zl, zu};
  for (int k = 0; k < 2; ++k) {
    const int o = 4 * k;
    blocks::put(s, block, o + 1, {x1, 0.0f, z[k]});
    blocks::put(s, block, o + 2, {x2, 0.0f, z[k]});
    blocks::put(s, block, o + 3, {x2, l1, z[k]});
    blocks::put(s, block, o + 4, {x1, l1, z[k]});
  }
}

}  // namespace

core::BuildingBlockSet lay_out_standard_sheet(int shape, const SheetDimensions& d) {
  if (shape != squared_sheet && shape != rectangular_sheet) return {};
  const float l1 = d.l1, l2 = d.l2, t = d.t, R = d.R;
  const float z[5] = {0.0f, 0.25f * t, 0.5f * t, 0.75f * t, t};
  const float w = 0.8f * (0.25f * t);
  const int nR = std::max(1, 3 * nint(R - 1.0f));
  const int nO = std::max(1, nint(l1 + 0.5f - R));
  const int nE = std::max(1, nint(0.3f * l2));

  Profile O[5], A[5], B[5], C[5], D[5];
  for (int k = 0; k < 5; ++k) {
    O[k] = {0.0f, z[k]};
    A[k] = {0.5f, z[k], Literal::core_half};
    B[k] = {1.0f, z[k], Literal::unit};
    C[k] = {R, z[k]};
    D[k] = {R + w, z[k]};
  }
  C[2] = {R - w, z[2]};  // the round mesh is drawn in at mid-thickness

  core::BuildingBlockSet s = blocks::empty_set(shape == squared_sheet ? 30 : 32);
  for (int k = 0; k < 4; ++k) {
    const int core = 1 + k, inner = 5 + k, round = 13 + k;
    blocks::core_block(s, core, O[k], A[k], O[k + 1], A[k + 1]);
    blocks::divide(s, core, {uniform(3), uniform(3), uniform(1)});
    for (int sector = 1; sector <= 2; ++sector) {
      const int shift = sector == 1 ? 0 : 4;
      blocks::ring_block(s, inner + shift, sector, A[k], B[k], B[k + 1], A[k + 1], false);
      blocks::divide(s, inner + shift, {uniform(2), uniform(3), uniform(1)});
      blocks::ring_block(s, round + shift, sector, B[k], C[k], C[k + 1], B[k + 1], true);
      blocks::divide(s, round + shift, {uniform(nR), uniform(3), uniform(1)});
    }
  }
  // The transition ring: four layers inside meet two outside.
  for (int sector = 1; sector <= 2; ++sector) {
    const int first = sector == 1 ? 21 : 24;
    blocks::ring_block(s, first, sector, C[0], D[0], D[2], C[1], true);
    blocks::ring_block(s, first + 1, sector, C[2], C[1], D[2], C[3], true);
    blocks::ring_block(s, first + 2, sector, C[3], D[2], D[4], C[4], true);
    for (int b = first; b < first + 3; ++b) blocks::divide(s, b, {uniform(1), uniform(3), uniform(1)});
  }
  const Division graded{nO, 3};
  corner_block(s, 27, 1, D[0], D[2], l1);
  corner_block(s, 28, 1, D[2], D[4], l1);
  corner_block(s, 29, 2, D[0], D[2], l1);
  corner_block(s, 30, 2, D[2], D[4], l1);
  for (int b = 27; b <= 30; ++b) blocks::divide(s, b, {graded, uniform(3), uniform(1)});
  if (shape == rectangular_sheet) {
    extension_block(s, 31, l1, l2, z[0], z[2]);
    extension_block(s, 32, l1, l2, z[2], z[4]);
    for (int b = 31; b <= 32; ++b) blocks::divide(s, b, {uniform(nE), uniform(3), uniform(1)});
  }
  return s;
}

}  // namespace library
