// Node picking: one linear pass over the boundary faces.
#include "view/picking.hpp"

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "view/camera.hpp"
#include "view/primitives.hpp"

namespace view {

namespace {

using V3 = std::array<double, 3>;

V3 sub(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]};
}
double dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 cross(const V3& a, const V3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
// Unit length; false when there is no direction.
bool normalise(V3& a) {
  const double l = std::sqrt(dot(a, a));
  if (!(l > 0.0) || !std::isfinite(l)) return false;
  for (double& c : a) c /= l;
  return true;
}

constexpr std::uint32_t marker_colour = kit::rgb(255, 0, 185);

}  // namespace

int nearest_node_under_cursor(const PickMesh& m, const core::ViewCamera& c, double sx, double sy, double aspect,
                              double tolerance) {
  V3 d = sub(c.target, c.eye);
  const double eye_distance = std::sqrt(dot(d, d));
  V3 u{c.up[0], c.up[1], c.up[2]};
  if (!normalise(d)) return 0;
  V3 r = cross(d, u);
  if (!normalise(r)) return 0;
  V3 v = cross(r, d);
  if (!normalise(v)) return 0;
  if (!(aspect > 0.0)) return 0;
  // Depths at or below this count as at the eye: such nodes project nowhere sensible.
  const double min_depth = 1e-6 * eye_distance;

  const int nodes = m.node_count < 0 ? 0 : m.node_count;
  const std::size_t coords_nodes = m.node_coords.size() / 3;
  std::vector<std::uint8_t> visited(static_cast<std::size_t>(nodes), 0);
  int faces = m.face_count;
  if (faces < 0) faces = 0;
  if (static_cast<std::size_t>(faces) > m.boundary_faces.size() / 4)
    faces = static_cast<int>(m.boundary_faces.size() / 4);

  int best = 0;
  double best_depth = 0.0;
  const double ex = c.eye[0], ey = c.eye[1], ez = c.eye[2];
  for (int j = 0; j < faces; ++j) {
    if (m.object_filter != 0) {
      if (static_cast<std::size_t>(j) >= m.face_elements.size()) continue;
      const std::int64_t e = m.face_elements[static_cast<std::size_t>(j)];
      if (e < 1 || static_cast<std::size_t>(e) > m.element_objects.size()) continue;
      if (m.element_objects[static_cast<std::size_t>(e - 1)] != m.object_filter) continue;
    }
    for (int k = 0; k < 4; ++k) {
      const std::int32_t n = m.boundary_faces[static_cast<std::size_t>(4 * j + k)];
      if (n < 1 || n > nodes || static_cast<std::size_t>(n) > coords_nodes) continue;
      std::uint8_t& seen = visited[static_cast<std::size_t>(n - 1)];
      if (seen) continue;
      seen = 1;
      const float* x = &m.node_coords[3 * static_cast<std::size_t>(n - 1)];
      const V3 p{x[0] - ex, x[1] - ey, x[2] - ez};
      const double depth = dot(d, p);
      if (!(depth > min_depth)) continue;
      const V3 q{p[0] - depth * d[0], p[1] - depth * d[1], p[2] - depth * d[2]};
      const double h = dot(r, q), w = dot(v, q);
      if (!(std::abs(3.0 * h / depth - sx) < tolerance)) continue;
      if (!(std::abs((3.0 * w / depth) / aspect - sy) < tolerance)) continue;
      if (best == 0 || depth < best_depth) {
        best = n;
        best_depth = depth;
      }
    }
  }
  return best;
}

int pick_node_at_cursor(const PickMesh& m, core::ViewCamera& c, const core::DisplayOptions& display, float pick_radius,
                        core::PickState state) {
  const double tolerance = double(pick_radius) / 100.0;
  const std::array<double, 2> s = kit::pixel_to_normalised(c.pick_x, c.pick_y);
  const int node = nearest_node_under_cursor(m, c, s[0] - 0.5, s[1] - 0.5, c.pick_aspect, tolerance);
  if (node == 0 || state != core::PickState::point_info) return node;

  const float* x = &m.node_coords[3 * static_cast<std::size_t>(node - 1)];
  const int material = kit::material_count() + 1;
  kit::define_material(material, marker_colour);
  kit::use_material(material);
  kit::translate(x[0], x[1], x[2]);
  draw_sphere_marker(m.marker_radius, 8);
  kit::translate(-x[0], -x[1], -x[2]);
  redraw_view(c, display, {});
  return node;
}

}  // namespace view
