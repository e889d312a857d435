/*
 * For each object of kind -1, stores its base in io(k,1) and an opposing object in io(k,2). From
 * every distinct node on the interface's own boundary faces, a ray points along z, away from the
 * base. Each ray is tested against both triangles of every boundary face owned by any other object
 * except the base, and the nearest hit wins. When no ray hits, the nearest centroid in that
 * direction is taken instead, and if none lies there io(k,2) stays the base.
 */
#pragma once
// The layer attachment written out plainly, as the reference the fast one is compared with: every
// node ray of an interface against both triangles of every face of the other objects.

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/boundary_face_list.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "core/ray_kernels.hpp"

namespace literal {

inline void attach_layers_to_surfaces(std::int32_t face_count, std::int32_t object_count, std::int32_t node_count,
                                      core::OneBased<std::int32_t, 2>& io, const core::OneBased<std::int32_t, 2>& links,
                                      const core::OneBased<std::int32_t, 1>& kind,
                                      const core::OneBased<std::int32_t, 1>& element_object,
                                      const core::BoundaryFaceList& bf, const core::OneBased<float, 2>& centroid,
                                      const core::OneBased<float, 2>& xyz) {
  auto p = [&](std::int32_t n) { return core::Vec3{xyz(1, n), xyz(2, n), xyz(3, n)}; };
  // Indexed by node number, so a node shared by several faces casts one ray; it is cleared for
  // each interface.
  std::vector<char> visited(static_cast<std::size_t>(node_count) + 1);
  for (std::int32_t k = 1; k <= object_count; ++k) {
    if (kind(k) != -1) continue;
    const std::int32_t d = links(4, k), u = links(5, k);
    float dir = 0.0f;
    if (d == 0) {
      io(k, 1) = u;
    } else if (u == 0) {
      io(k, 1) = d;
    }
    // io(k,1) is already updated, but a zero or negative opposing entry is kept as it stands.
    if (io(k, 2) <= 0) continue;
    if (d == 0) {
      // Set to the base first, so this value remains if neither the rays nor the centroids give
      // another object.
      io(k, 2) = u;
      dir = -1.0f;
    } else if (u == 0) {
      io(k, 2) = d;
      dir = 1.0f;
    } else if (io(k, 1) == d) {  // linked on both sides: the stored base decides
      io(k, 2) = d;
      dir = 1.0f;
    } else if (io(k, 1) == u) {
      io(k, 2) = u;
      dir = -1.0f;
    } else {
      // A stored base that matches neither link leaves both entries unchanged.
      continue;
    }
    const std::int32_t base = io(k, 1);
    float best = 1.0e6f;
    std::int32_t best_object = 0;
    std::fill(visited.begin(), visited.end(), 0);
    for (std::int32_t f = 1; f <= face_count; ++f) {
      if (element_object(bf.owners(f)) != k) continue;
      for (int c = 1; c <= 4; ++c) {
        const std::int32_t v = bf.faces(c, f);
        if (visited[static_cast<std::size_t>(v)]) continue;
        visited[static_cast<std::size_t>(v)] = 1;
        const core::Vec3 a = p(v);
        const core::Vec3 b = {a[0], a[1], a[2] + dir};
        for (std::int32_t g = 1; g <= face_count; ++g) {
          const std::int32_t og = element_object(bf.owners(g));
          if (og == k || og == base) continue;
          for (int tri = 0; tri < 2; ++tri) {
            // The quad splits into triangles (1,2,3) and (3,4,1).
            const int i1 = tri == 0 ? 1 : 3, i2 = tri == 0 ? 2 : 4, i3 = tri == 0 ? 3 : 1;
            core::Vec3 hit{0.0f, 0.0f, 0.0f};
            std::int32_t code = 0;
            core::intersect_ray_triangle(a, b, p(bf.faces(i1, g)), p(bf.faces(i2, g)), p(bf.faces(i3, g)), hit, code);
            if (code != 1 && code != 3) continue;
            const float dx = hit[0] - a[0], dy = hit[1] - a[1], dz = hit[2] - a[2];
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Drops hits within about 0.0032 of the node, and NaN distances as well.
            if (!(d2 > 1.0e-5f)) continue;
            const float dist = std::sqrt(d2);
            // Strict comparison: on equal distances the earlier face keeps the result.
            if (dist < best) {
              best = dist;
              best_object = og;
            }
          }
        }
      }
    }
    if (best_object != 0) {
      io(k, 2) = best_object;
      continue;
    }
    float least = 1.0e6f;
    for (std::int32_t l = 1; l <= object_count; ++l) {
      if (l == k || l == io(k, 1)) continue;
      // Signed z-gap in the search direction, e.g. dir 1 with centroids at 1.1 and 4 gives 2.9;
      // only positive gaps count, and on ties the lowest l wins.
      const float j = dir > 0.0f ? centroid(3, l) - centroid(3, k) : centroid(3, k) - centroid(3, l);
      if (j > 0.0f && j < least) {
        least = j;
        io(k, 2) = l;
      }
    }
  }
}

}  // namespace literal
