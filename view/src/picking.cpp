// Node picking: a cursor off the model is rejected by the projected bounding box of the nodes; otherwise
// one linear pass over the boundary faces.
#include "view/picking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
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

namespace {

// What picks keep from one to the next: the visited marks (a node is marked when its stamp is the
// pick's), and the bounding box of the node coordinates with the scene it was taken under.
struct PickMemory {
  std::vector<std::uint32_t> stamps;
  std::uint32_t stamp = 0;
  const float* coords = nullptr;
  std::size_t coords_size = 0;
  std::weak_ptr<const kit::SceneData> scene;
  std::uint64_t revision = 0;
  std::vector<float> samples;  // coordinates at evenly spaced places, as the box was taken
  bool box_known = false;
  std::array<double, 3> lo{}, hi{};
};

// Up to 16 nodes' coordinates spread over the array: a changed array is nearly always told by them.
void sample_coords(std::span<const float> coords, std::vector<float>& out) {
  out.clear();
  const std::size_t nodes = coords.size() / 3, step = nodes / 16 + 1;
  for (std::size_t n = 0; n < nodes; n += step) out.insert(out.end(), &coords[3 * n], &coords[3 * n] + 3);
}

bool same_samples(std::span<const float> coords, const std::vector<float>& kept) {
  const std::size_t nodes = coords.size() / 3, step = nodes / 16 + 1;
  std::size_t at = 0;
  for (std::size_t n = 0; n < nodes; n += step, at += 3)
    if (at + 3 > kept.size() || std::memcmp(&coords[3 * n], &kept[at], 3 * sizeof(float)) != 0) return false;
  return at == kept.size();
}

PickMemory& memory() {
  static PickMemory m;
  return m;
}

// Marks start afresh for each pick; the array is cleared only when the stamps wrap.
void next_stamp(PickMemory& mem, std::size_t nodes) {
  if (mem.stamps.size() < nodes) mem.stamps.resize(nodes, 0);
  if (++mem.stamp == 0) {
    std::fill(mem.stamps.begin(), mem.stamps.end(), 0u);
    mem.stamp = 1;
  }
}

// The box of the finite node coordinates, taken anew when the coordinates or the scene they are shown
// in have changed (a view that changes its mesh builds its scene again; a few sampled coordinates tell a
// reused array as well). False when there is none.
bool node_box(PickMemory& mem, std::span<const float> coords) {
  const std::shared_ptr<const kit::SceneData> scene = kit::current_scene();
  const bool same_scene = !mem.scene.expired() && !mem.scene.owner_before(scene) && !scene.owner_before(mem.scene);
  if (same_scene && mem.revision == scene->revision && mem.coords == coords.data() &&
      mem.coords_size == coords.size() && same_samples(coords, mem.samples))
    return mem.box_known;
  mem.scene = scene;
  sample_coords(coords, mem.samples);
  mem.revision = scene->revision;
  mem.coords = coords.data();
  mem.coords_size = coords.size();
  mem.box_known = false;
  std::array<double, 3> lo{}, hi{};
  for (std::size_t i = 0; i + 2 < coords.size(); i += 3) {
    const double p[3] = {coords[i], coords[i + 1], coords[i + 2]};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    for (int k = 0; k < 3; ++k) {
      lo[k] = mem.box_known ? std::min(lo[k], p[k]) : p[k];
      hi[k] = mem.box_known ? std::max(hi[k], p[k]) : p[k];
    }
    mem.box_known = true;
  }
  mem.lo = lo;
  mem.hi = hi;
  return mem.box_known;
}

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
  const double ex = c.eye[0], ey = c.eye[1], ez = c.eye[2];

  // A cursor off the projection of the nodes' bounding box (wholly in front of the eye) finds nothing:
  // every node projects into the rectangle round the projected corners. A small margin keeps rounding on
  // the side of the full pass.
  PickMemory& mem = memory();
  if (node_box(mem, m.node_coords)) {
    double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    bool in_front = true;
    for (int k = 0; k < 8 && in_front; ++k) {
      const V3 p{(k & 1 ? mem.hi[0] : mem.lo[0]) - ex, (k & 2 ? mem.hi[1] : mem.lo[1]) - ey,
                 (k & 4 ? mem.hi[2] : mem.lo[2]) - ez};
      const double depth = dot(d, p);
      if (!(depth > min_depth)) {
        in_front = false;
        break;
      }
      const V3 q{p[0] - depth * d[0], p[1] - depth * d[1], p[2] - depth * d[2]};
      const double px = 3.0 * dot(r, q) / depth, py = (3.0 * dot(v, q) / depth) / aspect;
      lo_x = k == 0 ? px : std::min(lo_x, px);
      hi_x = k == 0 ? px : std::max(hi_x, px);
      lo_y = k == 0 ? py : std::min(lo_y, py);
      hi_y = k == 0 ? py : std::max(hi_y, py);
    }
    const double margin = 1e-9 * (1.0 + std::abs(sx) + std::abs(sy) + tolerance);
    if (in_front && std::isfinite(lo_x) && std::isfinite(hi_x) && std::isfinite(lo_y) && std::isfinite(hi_y) &&
        (sx + tolerance < lo_x - margin || sx - tolerance > hi_x + margin || sy + tolerance < lo_y - margin ||
         sy - tolerance > hi_y + margin))
      return 0;
  }

  const int nodes = m.node_count < 0 ? 0 : m.node_count;
  const std::size_t coords_nodes = m.node_coords.size() / 3;
  next_stamp(mem, static_cast<std::size_t>(nodes));
  std::uint32_t* const stamps = mem.stamps.data();
  const std::uint32_t stamp = mem.stamp;
  int faces = m.face_count;
  if (faces < 0) faces = 0;
  if (static_cast<std::size_t>(faces) > m.boundary_faces.size() / 4)
    faces = static_cast<int>(m.boundary_faces.size() / 4);

  int best = 0;
  double best_depth = 0.0;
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
      std::uint32_t& seen = stamps[n - 1];
      if (seen == stamp) continue;
      seen = stamp;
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
