/*
 * Gives the plain reference versions of the two location steps of the transfer.
 * locate_new_elements sizes out to one Placement per new centroid. It scans the old elements in
 * number order, and the first one that places the centroid wins. find_nearest_elements must run
 * after it, because it only fills the entries still left at element 0 with the old element whose
 * centroid is nearest.
 */
#pragma once
// The location as defined: every new element scans the old elements from number 1, the first that
// places it wins; an element left over scans them all for the nearest centroid.
#include <vector>

#include "remesh_steps/kernels.hpp"
#include "wobrin3/transfer_field_variables.hpp"

namespace literal {

inline void locate_new_elements(const wobrin3::LocationInput& in, std::vector<wobrin3::Placement>& out, int) {
  const int E_new = in.new_centroids.count(), E_old = in.old_elements.exists() ? in.old_elements.count() : 0;
  out.assign(std::size_t(E_new), wobrin3::Placement{});
  remesh_steps::HexTetTable t;
  remesh_steps::fill_hex_tet_table(t);
  for (int E = 1; E <= E_new; ++E) {
    const double* c = in.new_centroids.entry(E);
    // The loop stops once this new element has a placement, so a later old element never overrides
    // an earlier one.
    for (int e = 1; e <= E_old && out[std::size_t(E - 1)].element == 0; ++e) {
      // A centroid within tolerance of an old centroid is placed with tet 0 and no coordinates,
      // meaning it is copied rather than interpolated.
      if (wobrin3::centroid_distance(c, in.old_centroids.entry(e)) <= in.tolerance) {
        out[std::size_t(E - 1)] = {e, 0, {}};
        break;
      }
      // Each hexahedron is split into six tets. Table entries 4*(k-1) to 4*(k-1)+3 give the local
      // corner numbers of tet k.
      for (int k = 1; k <= 6; ++k) {
        const double* v[4];
        for (int j = 0; j < 4; ++j) v[j] = in.old_nodes.entry(in.old_elements(t[std::size_t(4 * (k - 1) + j)], e));
        double l1, l2, l3, l4;
        remesh_steps::compute_tet_barycentric_coords(v[0][0], v[0][1], v[0][2], v[1][0], v[1][1], v[1][2], v[2][0],
                                                     v[2][1], v[2][2], v[3][0], v[3][1], v[3][2], c[0], c[1], c[2], l1,
                                                     l2, l3, l4);
        // The window reaches slightly beyond [0,1], so a centroid just outside a tet is still
        // placed, with some negative coordinates (extrapolation).
        const double lo = -0.10999999940395355, hi = 1.1100000143051147;
        if (l1 >= lo && l1 <= hi && l2 >= lo && l2 <= hi && l3 >= lo && l3 <= hi && l4 >= lo && l4 <= hi) {
          out[std::size_t(E - 1)] = {e, k, {l1, l2, l3, l4}};
          break;
        }
      }
    }
  }
}

inline void find_nearest_elements(const wobrin3::LocationInput& in, std::vector<wobrin3::Placement>& out, int) {
  const int E_old = in.old_centroids.count();
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i].element != 0) continue;
    // A distance that is NaN, or not below this start value, never replaces it, so that entry
    // keeps element 0.
    double best = 1.0000000200408773e20;
    for (int e = 1; e <= E_old; ++e) {
      const double d = wobrin3::centroid_distance(in.new_centroids.entry(int(i) + 1), in.old_centroids.entry(e));
      // The comparison is strict, so on equal distances the lower old number is kept.
      if (d < best) {
        best = d;
        out[i] = {e, 0, {}};
      }
    }
  }
}

}  // namespace literal
