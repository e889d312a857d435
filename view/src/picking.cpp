// Node picking: a cursor off the model is rejected by the projected bounding box of the nodes; otherwise
// one linear pass over the boundary faces.
#include "view/picking.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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
  // Boxes of the nodes of each block of consecutive faces, for the same coordinates and these faces.
  const std::int32_t* faces = nullptr;
  std::size_t faces_size = 0;
  int face_count = 0, node_count = 0;
  std::uint64_t blocks_for = 0;      // the box's generation the blocks were taken for (0: none)
  std::uint64_t generation = 0;      // grows with every box taken
  std::vector<float> block_boxes;    // 6 per block: lo x, y, z, hi x, y, z; lo x NaN: no node
};

constexpr int faces_per_block = 256;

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
  ++mem.generation;
  return mem.box_known;
}

// The boxes of the blocks of faces, taken with the node box (and anew for other faces).
void block_boxes(PickMemory& mem, const PickMesh& m, int faces, int nodes, std::size_t coords_nodes) {
  if (mem.blocks_for == mem.generation && mem.faces == m.boundary_faces.data() &&
      mem.faces_size == m.boundary_faces.size() && mem.face_count == faces && mem.node_count == nodes)
    return;
  mem.blocks_for = mem.generation;
  mem.faces = m.boundary_faces.data();
  mem.faces_size = m.boundary_faces.size();
  mem.face_count = faces;
  mem.node_count = nodes;
  const std::size_t blocks = (static_cast<std::size_t>(faces) + faces_per_block - 1) / faces_per_block;
  mem.block_boxes.assign(6 * blocks, 0.0f);
  for (std::size_t b = 0; b < blocks; ++b) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    const std::size_t end = std::min(static_cast<std::size_t>(faces), (b + 1) * faces_per_block);
    for (std::size_t j = b * faces_per_block; j < end; ++j)
      for (int k = 0; k < 4; ++k) {
        const std::int32_t n = m.boundary_faces[4 * j + static_cast<std::size_t>(k)];
        if (n < 1 || n > nodes || static_cast<std::size_t>(n) > coords_nodes) continue;
        const float* x = &m.node_coords[3 * static_cast<std::size_t>(n - 1)];
        if (!std::isfinite(x[0]) || !std::isfinite(x[1]) || !std::isfinite(x[2])) continue;
        for (int c = 0; c < 3; ++c) {
          lo[c] = any ? std::min(lo[c], x[c]) : x[c];
          hi[c] = any ? std::max(hi[c], x[c]) : x[c];
        }
        any = true;
      }
    float* out = &mem.block_boxes[6 * b];
    for (int c = 0; c < 3; ++c) out[c] = lo[c], out[3 + c] = hi[c];
    if (!any) out[0] = std::numeric_limits<float>::quiet_NaN();
  }
}

// The view frame and cursor of one pick.
struct Frame {
  V3 d, r, v;
  double ex, ey, ez, min_depth, sx, sy, aspect, tolerance;
};

// True when no point of the box can project within the tolerance of the cursor: the box lies wholly in
// front of the eye (so every point of it projects into the convex hull of its projected corners) and that
// hull keeps away from the cursor's square: the rectangle round it does, or one of its edges has the whole
// square outside. The square is taken a little larger, so rounding stays on the side of looking.
bool box_misses(const Frame& f, const double lo[3], const double hi[3]) {
  std::array<std::array<double, 2>, 8> pt;
  double lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
  for (int k = 0; k < 8; ++k) {
    const V3 p{(k & 1 ? hi[0] : lo[0]) - f.ex, (k & 2 ? hi[1] : lo[1]) - f.ey, (k & 4 ? hi[2] : lo[2]) - f.ez};
    const double depth = dot(f.d, p);
    if (!(depth > f.min_depth)) return false;
    const V3 q{p[0] - depth * f.d[0], p[1] - depth * f.d[1], p[2] - depth * f.d[2]};
    const double px = 3.0 * dot(f.r, q) / depth, py = (3.0 * dot(f.v, q) / depth) / f.aspect;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    pt[static_cast<std::size_t>(k)] = {px, py};
    lo_x = k == 0 ? px : std::min(lo_x, px);
    hi_x = k == 0 ? px : std::max(hi_x, px);
    lo_y = k == 0 ? py : std::min(lo_y, py);
    hi_y = k == 0 ? py : std::max(hi_y, py);
  }
  const double reach = f.tolerance + 1e-9 * (1.0 + std::abs(f.sx) + std::abs(f.sy) + f.tolerance);
  const double x0 = f.sx - reach, x1 = f.sx + reach, y0 = f.sy - reach, y1 = f.sy + reach;
  if (x1 < lo_x || x0 > hi_x || y1 < lo_y || y0 > hi_y) return true;
  // The hull, counter-clockwise (monotone chain), then its edges against the square's corners.
  std::sort(pt.begin(), pt.end());
  std::array<std::array<double, 2>, 16> h;
  int n = 0;
  auto turn = [](const std::array<double, 2>& o, const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  for (int i = 0; i < 8; ++i) {
    while (n >= 2 && turn(h[std::size_t(n - 2)], h[std::size_t(n - 1)], pt[std::size_t(i)]) <= 0) --n;
    h[std::size_t(n++)] = pt[std::size_t(i)];
  }
  for (int i = 6, lower = n + 1; i >= 0; --i) {
    while (n >= lower && turn(h[std::size_t(n - 2)], h[std::size_t(n - 1)], pt[std::size_t(i)]) <= 0) --n;
    h[std::size_t(n++)] = pt[std::size_t(i)];
  }
  --n;  // the first point closes the chain
  if (n < 3) return false;
  const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < n; ++i) {
    const auto& a = h[std::size_t(i)];
    const auto& b = h[std::size_t(i + 1)];
    const double ex = b[0] - a[0], ey = b[1] - a[1];
    const double scale = 1e-12 * (std::abs(ex) + std::abs(ey)) * (1.0 + std::abs(a[0]) + std::abs(a[1]) + reach);
    bool all_outside = true;
    for (const auto& c : corners)
      if (ex * (c[1] - a[1]) - ey * (c[0] - a[0]) >= -scale) {
        all_outside = false;
        break;
      }
    if (all_outside) return true;
  }
  return false;
}

// The sign of each coordinate of a shown copy: the mesh itself first, then each combination of the
// mirror planes on.
struct Copies {
  std::array<std::array<float, 3>, 8> sign{};
  int count = 0;
};

Copies copies_of(const PickMesh& m) {
  Copies k;
  k.sign[0] = {1, 1, 1};
  k.count = 1;
  auto add = [&k](int axis) {
    for (int i = 0, n = k.count; i < n; ++i) {
      k.sign[std::size_t(k.count)] = k.sign[std::size_t(i)];
      k.sign[std::size_t(k.count)][std::size_t(axis)] = -1;
      ++k.count;
    }
  };
  if (m.mirror_xy) add(2);
  if (m.mirror_yz) add(0);
  if (m.mirror_zx) add(1);
  return k;
}

// True when the box misses the cursor in every copy.
bool copies_miss(const Frame& f, const Copies& k, const double lo[3], const double hi[3]) {
  for (int i = 0; i < k.count; ++i) {
    double a[3], b[3];
    for (int c = 0; c < 3; ++c) {
      const double s = k.sign[std::size_t(i)][std::size_t(c)];
      a[c] = s > 0 ? lo[c] : -hi[c];
      b[c] = s > 0 ? hi[c] : -lo[c];
    }
    if (!box_misses(f, a, b)) return false;
  }
  return true;
}

// Where the ray through the cursor meets triangle (a, b, c), as the depth along the view direction;
// 0 when it does not. `ray` has depth 1 per unit of its length along the view direction.
double ray_meets(const V3& eye, const V3& ray, const V3& a, const V3& b, const V3& c) {
  const V3 e1{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, e2{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const V3 p = cross(ray, e2);
  const double det = dot(e1, p);
  if (!(std::abs(det) > 0.0) || !std::isfinite(det)) return 0.0;
  const V3 t{eye[0] - a[0], eye[1] - a[1], eye[2] - a[2]};
  const double u = dot(t, p) / det;
  if (u < 0.0 || u > 1.0) return 0.0;
  const V3 q = cross(t, e1);
  const double v = dot(ray, q) / det;
  if (v < 0.0 || u + v > 1.0) return 0.0;
  const double depth = dot(e2, q) / det;
  return depth > 0.0 && std::isfinite(depth) ? depth : 0.0;
}

}  // namespace

int nearest_node_under_cursor(const PickMesh& m, const core::ViewCamera& c, double sx, double sy, double aspect,
                              double tolerance, std::array<float, 3>* shown_at) {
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
  const Copies copies = copies_of(m);

  // A cursor off the projection of the nodes' bounding box finds nothing (every node projects into the
  // rectangle round the box's projected corners, and every face into the hull of its corners); nor does a
  // block of faces whose box is off it: its nodes cannot be candidates nor its faces lie under the cursor,
  // so passing over the block changes neither the candidates nor their order.
  const Frame fr{d, r, v, ex, ey, ez, min_depth, sx, sy, aspect, tolerance};
  PickMemory& mem = memory();
  if (node_box(mem, m.node_coords)) {
    const double lo[3] = {mem.lo[0], mem.lo[1], mem.lo[2]}, hi[3] = {mem.hi[0], mem.hi[1], mem.hi[2]};
    if (copies_miss(fr, copies, lo, hi)) return 0;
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
  block_boxes(mem, m, faces, nodes, coords_nodes);

  auto block_missed = [&](int j) {
    const float* box = &mem.block_boxes[6 * static_cast<std::size_t>(j / faces_per_block)];
    const double lo[3] = {box[0], box[1], box[2]}, hi[3] = {box[3], box[4], box[5]};
    return std::isnan(box[0]) || copies_miss(fr, copies, lo, hi);
  };
  auto filtered_out = [&](int j) {
    if (m.object_filter == 0) return false;
    if (static_cast<std::size_t>(j) >= m.face_elements.size()) return true;
    const std::int64_t e = m.face_elements[static_cast<std::size_t>(j)];
    if (e < 1 || static_cast<std::size_t>(e) > m.element_objects.size()) return true;
    return m.element_objects[static_cast<std::size_t>(e - 1)] != m.object_filter;
  };
  auto node_of = [&](int j, int k) {
    const std::int32_t n = m.boundary_faces[static_cast<std::size_t>(4 * j + k)];
    return n < 1 || n > nodes || static_cast<std::size_t>(n) > coords_nodes ? 0 : n;
  };
  auto shown = [&](int n, int copy) {
    const float* x = &m.node_coords[3 * static_cast<std::size_t>(n - 1)];
    const auto& s = copies.sign[std::size_t(copy)];
    return std::array<float, 3>{s[0] * x[0], s[1] * x[1], s[2] * x[2]};
  };

  int best = 0, best_copy = 0;
  double best_depth = 0.0;
  for (int j = 0; j < faces; ++j) {
    if (j % faces_per_block == 0 && block_missed(j)) {
      j += faces_per_block - 1;
      continue;
    }
    if (filtered_out(j)) continue;
    for (int k = 0; k < 4; ++k) {
      const int n = node_of(j, k);
      if (n == 0) continue;
      std::uint32_t& seen = stamps[n - 1];
      if (seen == stamp) continue;
      seen = stamp;
      for (int copy = 0; copy < copies.count; ++copy) {
        const std::array<float, 3> x = shown(n, copy);
        const V3 p{x[0] - ex, x[1] - ey, x[2] - ez};
        const double depth = dot(d, p);
        if (!(depth > min_depth)) continue;
        const V3 q{p[0] - depth * d[0], p[1] - depth * d[1], p[2] - depth * d[2]};
        const double h = dot(r, q), w = dot(v, q);
        if (!(std::abs(3.0 * h / depth - sx) < tolerance)) continue;
        if (!(std::abs((3.0 * w / depth) / aspect - sy) < tolerance)) continue;
        if (best == 0 || depth < best_depth) {
          best = n;
          best_copy = copy;
          best_depth = depth;
        }
      }
    }
  }

  if (best == 0) {
    // No node that near: the face under the cursor nearest to the eye, and of its corners the one shown
    // nearest to the cursor (distances measured in widths of the view across and down alike).
    const V3 eye{ex, ey, ez};
    const V3 ray{d[0] + sx / 3.0 * r[0] + sy * aspect / 3.0 * v[0], d[1] + sx / 3.0 * r[1] + sy * aspect / 3.0 * v[1],
                 d[2] + sx / 3.0 * r[2] + sy * aspect / 3.0 * v[2]};
    int hit_face = -1, hit_copy = 0;
    double hit_depth = 0.0;
    for (int j = 0; j < faces; ++j) {
      if (j % faces_per_block == 0 && block_missed(j)) {
        j += faces_per_block - 1;
        continue;
      }
      if (filtered_out(j)) continue;
      const int n[4] = {node_of(j, 0), node_of(j, 1), node_of(j, 2), node_of(j, 3)};
      if (n[0] == 0 || n[1] == 0 || n[2] == 0 || n[3] == 0) continue;
      for (int copy = 0; copy < copies.count; ++copy) {
        V3 p[4];
        for (int k = 0; k < 4; ++k) {
          const std::array<float, 3> x = shown(n[k], copy);
          p[k] = {x[0], x[1], x[2]};
        }
        double t = ray_meets(eye, ray, p[0], p[1], p[2]);
        if (!(t > min_depth)) t = ray_meets(eye, ray, p[0], p[2], p[3]);
        if (t > min_depth && (hit_face < 0 || t < hit_depth)) {
          hit_face = j;
          hit_copy = copy;
          hit_depth = t;
        }
      }
    }
    if (hit_face >= 0) {
      double nearest = 0.0;
      for (int k = 0; k < 4; ++k) {
        const int n = node_of(hit_face, k);
        const std::array<float, 3> x = shown(n, hit_copy);
        const V3 p{x[0] - ex, x[1] - ey, x[2] - ez};
        const double depth = dot(d, p);
        if (!(depth > min_depth)) continue;
        const double dx = 3.0 * dot(r, p) / depth - sx, dy = 3.0 * dot(v, p) / depth - sy * aspect;
        const double gap = dx * dx + dy * dy;
        if (best == 0 || gap < nearest) {
          best = n;
          best_copy = hit_copy;
          nearest = gap;
        }
      }
    }
  }
  if (best != 0 && shown_at) *shown_at = shown(best, best_copy);
  return best;
}

int pick_node_at_cursor(const PickMesh& m, core::ViewCamera& c, const core::DisplayOptions& display, float pick_radius,
                        core::PickState state) {
  const double tolerance = double(pick_radius) / 100.0;
  const std::array<double, 2> s = kit::pixel_to_normalised(c.pick_x, c.pick_y);
  std::array<float, 3> x{};
  const int node = nearest_node_under_cursor(m, c, s[0] - 0.5, s[1] - 0.5, c.pick_aspect, tolerance, &x);
  if (node == 0 || state != core::PickState::point_info) return node;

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
