// A generated result step for the mesh display tests: a block of nx x ny x nz hexahedra in slab objects
// along z, its boundary faces, reference coordinates a little below the step's, and tool plates above
// and below it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/boundary_faces.hpp"
#include "core/result_step.hpp"

namespace result_block {

using Point = std::array<float, 3>;

struct Spec {
  int nx = 3, ny = 2, nz = 2;
  int objects = 2;
  int tools = 2;            // plates of 2 x 2 squares: 9 points, 8 triangles each
  int point_capacity = 10;  // one slot more than a plate uses
  int facet_capacity = 9;
  float lift = 0.25f;                               // the step's z minus the reference z, per unit of height
  std::function<Point(int i, int j, int k)> place;  // node position; default: the unit grid
};

inline int node_number(const Spec& s, int i, int j, int k) { return 1 + i + (s.nx + 1) * (j + (s.ny + 1) * k); }

inline core::ResultStepFields make(const Spec& s) {
  core::ResultStepFields r;
  r.node_count = (s.nx + 1) * (s.ny + 1) * (s.nz + 1);
  r.element_count = s.nx * s.ny * s.nz;
  r.object_count = s.objects;
  r.node_coords = core::OneBased<float, 2>(3, r.node_count);
  r.reference_coords = core::OneBased<float, 2>(3, r.node_count);
  for (int k = 0; k <= s.nz; ++k)
    for (int j = 0; j <= s.ny; ++j)
      for (int i = 0; i <= s.nx; ++i) {
        const int n = node_number(s, i, j, k);
        const Point p = s.place ? s.place(i, j, k) : Point{float(i), float(j), float(k)};
        for (int c = 1; c <= 3; ++c) {
          r.node_coords(c, n) = p[c - 1];
          r.reference_coords(c, n) = c == 3 ? p[2] - s.lift * p[2] : p[c - 1];
        }
      }
  r.connectivity = core::OneBased<std::int32_t, 2>(8, r.element_count);
  r.element_object = core::OneBased<std::int32_t, 1>(r.element_count);
  int e = 0;
  for (int k = 0; k < s.nz; ++k)
    for (int j = 0; j < s.ny; ++j)
      for (int i = 0; i < s.nx; ++i) {
        ++e;
        const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        for (int c = 0; c < 8; ++c)
          r.connectivity(c + 1, e) = node_number(s, i + corner[c][0], j + corner[c][1], k + corner[c][2]);
        r.element_object(e) = 1 + k * s.objects / s.nz;
      }
  core::BoundaryFaceList list;
  core::extract_result_boundary_faces(r.connectivity, list, r.element_count);
  r.boundary_face_count = list.face_count;
  r.boundary_faces = core::OneBased<std::int32_t, 2>(4, list.face_count);
  r.face_owner = core::OneBased<std::int32_t, 1>(list.face_count);
  for (int f = 1; f <= list.face_count; ++f) {
    for (int c = 1; c <= 4; ++c) r.boundary_faces(c, f) = list.faces(c, f);
    r.face_owner(f) = list.owners(f);
  }
  r.node_kinds = core::OneBased<std::int32_t, 2>(2, r.node_count);
  r.node_code = core::OneBased<std::int32_t, 1>(r.node_count);
  r.contact_nodes = core::OneBased<std::int32_t, 1>(1);

  r.tool_count = s.tools;
  r.tool_point_capacity = s.point_capacity;
  r.tool_facet_capacity = s.facet_capacity;
  const int T = s.tools > 0 ? s.tools : 1;
  r.tool_point_count = core::OneBased<std::int32_t, 1>(T);
  r.tool_facet_count = core::OneBased<std::int32_t, 1>(T);
  r.tool_points = core::OneBased<float, 3>(T, s.point_capacity, 3);
  r.reference_tool_points = core::OneBased<float, 3>(T, s.point_capacity, 3);
  r.tool_facets = core::OneBased<std::int32_t, 3>(T, s.facet_capacity, 3);
  for (int t = 1; t <= s.tools; ++t) {
    // Odd tools above the block, even ones below, each a plate over the block's x-y extent.
    const float z = t % 2 ? float(s.nz) + 0.5f * float(t) : -0.5f * float(t);
    r.tool_point_count(t) = 9;
    r.tool_facet_count(t) = 8;
    for (int q = 0; q < 9; ++q) {
      const float x = float(s.nx) * float(q % 3) / 2, y = float(s.ny) * float(q / 3) / 2;
      const Point p{x, y, z};
      for (int c = 1; c <= 3; ++c) {
        r.tool_points(t, q + 1, c) = p[c - 1];
        r.reference_tool_points(t, q + 1, c) = c == 3 ? z - 0.5f : p[c - 1];
      }
    }
    int f = 0;
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        const int a = 1 + i + 3 * j, b = a + 1, c = a + 4, d = a + 3;
        const int tri[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& t3 : tri) {
          ++f;
          for (int c3 = 1; c3 <= 3; ++c3) r.tool_facets(t, f, c3) = t3[c3 - 1];
        }
      }
  }
  return r;
}

}  // namespace result_block
