// Node picking: a cursor off the model is rejected by the projected bounding box of the nodes; otherwise
// the faces are passed over in groups by place, kept between picks, and only the groups whose box comes
// near the cursor are looked into.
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

// Faces grouped by place: sorted along a Morton curve by the cell of their first corner, cut into leaves
// of `leaf_faces` consecutive faces, each level above gathering `fan` groups of the one below.
// Every group keeps the box of its faces' nodes (6 floats: lo x, y, z, hi x, y, z; lo x NaN: no node).
constexpr std::size_t leaf_faces = 32, fan = 8;

struct FaceTree {
  std::vector<std::int32_t> order;        // face indices from 0, in curve order
  std::vector<std::vector<float>> boxes;  // per level, the leaves first; the last level has one group
};

// A node found within the tolerance: its nearest shown copy, and the first place (4 face + corner) at
// which the faces reach it.
struct Candidate {
  int node, copy;
  double depth;
  std::int64_t place;
};

// What picks keep from one to the next: the visited marks (a node was tried in this pick when its stamp
// is the pick's, and is a candidate when it is one above), the bounding box of the node coordinates with
// the scene it was taken under, and the faces grouped for these coordinates.
struct PickMemory {
  std::vector<std::uint32_t> stamps;
  std::vector<std::int32_t> slots;  // a candidate's place in the pick's list
  std::vector<Candidate> candidates;
  std::uint32_t stamp = 0;
  const float* coords = nullptr;
  std::size_t coords_size = 0;
  std::weak_ptr<const kit::SceneData> scene;
  std::uint64_t revision = 0;
  std::vector<float> samples;  // coordinates at evenly spaced places, as the box was taken
  bool box_known = false;
  bool all_finite = true;  // no node coordinate is infinite or not a number
  std::array<double, 3> lo{}, hi{};
  const std::int32_t* faces = nullptr;
  std::size_t faces_size = 0;
  std::vector<std::int32_t> face_samples;
  int face_count = 0, node_count = 0;
  std::uint64_t tree_for = 0;    // the box's generation the tree was built for (0: none)
  std::uint64_t generation = 0;  // grows with every box taken
  FaceTree tree;
};

// Up to 16 entries' values spread over the array: a changed array is nearly always told by them.
template <typename T>
void sample(std::span<const T> values, std::size_t width, std::vector<T>& out) {
  out.clear();
  const std::size_t items = values.size() / width, step = items / 16 + 1;
  for (std::size_t n = 0; n < items; n += step) out.insert(out.end(), &values[width * n], &values[width * n] + width);
}

template <typename T>
bool same_samples(std::span<const T> values, std::size_t width, const std::vector<T>& kept) {
  const std::size_t items = values.size() / width, step = items / 16 + 1;
  std::size_t at = 0;
  for (std::size_t n = 0; n < items; n += step, at += width)
    if (at + width > kept.size() || std::memcmp(&values[width * n], &kept[at], width * sizeof(T)) != 0) return false;
  return at == kept.size();
}

PickMemory& memory() {
  static PickMemory m;
  return m;
}

// Marks start afresh for each pick (two stamps a pick); the array is cleared only when the stamps wrap.
void next_stamp(PickMemory& mem, std::size_t nodes) {
  if (mem.stamps.size() < nodes) {
    mem.stamps.resize(nodes, 0);
    mem.slots.resize(nodes, 0);
  }
  mem.stamp += 2;
  if (mem.stamp < 2) {
    std::fill(mem.stamps.begin(), mem.stamps.end(), 0u);
    mem.stamp = 2;
  }
}

// The box of the finite node coordinates, taken anew when the coordinates or the scene they are shown
// in have changed (a view that changes its mesh builds its scene again; a few sampled coordinates tell a
// reused array as well). False when there is none.
bool node_box(PickMemory& mem, std::span<const float> coords) {
  const std::shared_ptr<const kit::SceneData> scene = kit::current_scene();
  const bool same_scene = !mem.scene.expired() && !mem.scene.owner_before(scene) && !scene.owner_before(mem.scene);
  if (same_scene && mem.revision == scene->revision && mem.coords == coords.data() &&
      mem.coords_size == coords.size() && same_samples(coords, 3, mem.samples))
    return mem.box_known;
  mem.scene = scene;
  sample(coords, 3, mem.samples);
  mem.revision = scene->revision;
  mem.coords = coords.data();
  mem.coords_size = coords.size();
  mem.box_known = false;
  mem.all_finite = true;
  std::array<double, 3> lo{}, hi{};
  for (std::size_t i = 0; i + 2 < coords.size(); i += 3) {
    const double p[3] = {coords[i], coords[i + 1], coords[i + 2]};
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
      mem.all_finite = false;
      continue;
    }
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

// Faces are sorted by cells of 1/256 of the node box's largest extent: the cells' three 8-bit numbers
// interleaved (x in the lowest bit) give a 24-bit key, sorted in two passes of 12 bits.
constexpr std::uint32_t cells = 256;
constexpr int pass_bits = 12;

std::uint64_t morton(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  static const std::array<std::uint64_t, cells> spread = [] {
    std::array<std::uint64_t, cells> t{};
    for (std::uint64_t a = 0; a < t.size(); ++a)
      for (int bit = 0; (1u << bit) < cells; ++bit) t[a] |= ((a >> bit) & 1u) << (3 * bit);
    return t;
  }();
  return spread[x] | spread[y] << 1 | spread[z] << 2;
}

// The face tree, built with the node box (and anew for other faces).
void face_tree(PickMemory& mem, const PickMesh& m, int faces, int nodes, std::size_t coords_nodes) {
  if (mem.tree_for == mem.generation && mem.faces == m.boundary_faces.data() &&
      mem.faces_size == m.boundary_faces.size() && mem.face_count == faces && mem.node_count == nodes &&
      same_samples(m.boundary_faces, 4, mem.face_samples))
    return;
  mem.tree_for = mem.generation;
  mem.faces = m.boundary_faces.data();
  mem.faces_size = m.boundary_faces.size();
  sample(m.boundary_faces, 4, mem.face_samples);
  mem.face_count = faces;
  mem.node_count = nodes;
  FaceTree& t = mem.tree;
  const std::size_t count = static_cast<std::size_t>(faces);
  const bool finite = mem.all_finite;
  auto corner = [&](std::size_t j, int k) -> const float* {
    const std::int32_t n = m.boundary_faces[4 * j + static_cast<std::size_t>(k)];
    if (n < 1 || n > nodes || static_cast<std::size_t>(n) > coords_nodes) return nullptr;
    const float* x = &m.node_coords[3 * static_cast<std::size_t>(n - 1)];
    return finite || (std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2])) ? x : nullptr;
  };
  // The box of a face's corners; false when it has none.
  const std::uint32_t usable = static_cast<std::uint32_t>(std::min(static_cast<std::size_t>(nodes), coords_nodes));
  auto face_box = [&](std::size_t j, float lo[3], float hi[3]) {
    const std::int32_t* f = &m.boundary_faces[4 * j];
    const std::uint32_t i0 = static_cast<std::uint32_t>(f[0]) - 1u, i1 = static_cast<std::uint32_t>(f[1]) - 1u,
                        i2 = static_cast<std::uint32_t>(f[2]) - 1u, i3 = static_cast<std::uint32_t>(f[3]) - 1u;
    if (finite && (i0 < usable) & (i1 < usable) & (i2 < usable) & (i3 < usable)) {  // the usual face
      const float* x = m.node_coords.data();
      const float *a = x + 3 * std::size_t(i0), *b = x + 3 * std::size_t(i1), *c = x + 3 * std::size_t(i2),
                  *d = x + 3 * std::size_t(i3);
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(std::min(a[k], b[k]), std::min(c[k], d[k]));
        hi[k] = std::max(std::max(a[k], b[k]), std::max(c[k], d[k]));
      }
      return true;
    }
    bool any = false;
    for (int k = 0; k < 4; ++k)
      if (const float* x = corner(j, k)) {
        for (int c = 0; c < 3; ++c) {
          lo[c] = any ? std::min(lo[c], x[c]) : x[c];
          hi[c] = any ? std::max(hi[c], x[c]) : x[c];
        }
        any = true;
      }
    return any;
  };

  // Keys: the Morton number of the cell of the face's first corner (cubic cells over the node box)
  // above the face's index, sorted by the cell bits alone (stable, so faces of one cell keep their order).
  double extent = 0.0;
  for (int c = 0; c < 3; ++c) extent = std::max(extent, mem.hi[size_t(c)] - mem.lo[size_t(c)]);
  const float scale = mem.box_known && extent > 0.0 ? static_cast<float>((cells - 0.5) / extent) : 0.0f;
  const float origin[3] = {static_cast<float>(mem.lo[0]), static_cast<float>(mem.lo[1]), static_cast<float>(mem.lo[2])};
  constexpr float last = cells - 1;
  // key[j]: face j's cell; once the faces are in their places, its leaf. The sort takes the low half of
  // the cell bits, then the high half, each pass keeping the order of the one before.
  constexpr std::uint32_t mask = (1u << pass_bits) - 1;
  const std::unique_ptr<std::uint32_t[]> key(new std::uint32_t[count]);
  const std::unique_ptr<std::int32_t[]> by_low(new std::int32_t[count]);
  std::vector<std::size_t> low(mask + 1, 0), high(mask + 1, 0);
  for (std::size_t j = 0; j < count; ++j) {
    const float* x = nullptr;
    for (int k = 0; k < 4 && !x; ++k) x = corner(j, k);
    std::uint32_t cell[3] = {cells - 1, cells - 1, cells - 1};
    if (x)
      for (int c = 0; c < 3; ++c) {
        const float q = (x[c] - origin[c]) * scale;
        cell[c] = q > 0.0f ? static_cast<std::uint32_t>(std::min(q, last)) : 0u;
      }
    key[j] = morton(cell[0], cell[1], cell[2]);
    ++low[key[j] & mask];
    ++high[key[j] >> pass_bits];
  }
  for (std::vector<std::size_t>* start : {&low, &high})
    for (std::size_t b = 0, sum = 0; b <= mask; ++b) {
      const std::size_t n = (*start)[b];
      (*start)[b] = sum;
      sum += n;
    }
  for (std::size_t j = 0; j < count; ++j) by_low[low[key[j] & mask]++] = static_cast<std::int32_t>(j);
  t.order.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t j = static_cast<std::size_t>(by_low[i]);
    const std::size_t place = high[key[j] >> pass_bits]++;
    t.order[place] = static_cast<std::int32_t>(j);
    key[j] = static_cast<std::uint32_t>(place / leaf_faces);
  }
  const std::uint32_t* const leaf_of = key.get();

  // The leaves' boxes, taken in the faces' own order (the boxes are few enough to stay in the cache).
  const float none = std::numeric_limits<float>::quiet_NaN(), far = std::numeric_limits<float>::infinity();
  t.boxes.clear();
  std::vector<float> level((count + leaf_faces - 1) / leaf_faces * 6);
  for (std::size_t b = 0; b < level.size(); b += 6)
    for (int c = 0; c < 3; ++c) level[b + std::size_t(c)] = far, level[b + 3 + std::size_t(c)] = -far;
  for (std::size_t j = 0; j < count; ++j) {
    float lo[3], hi[3];
    if (!face_box(j, lo, hi)) continue;
    float* box = &level[6 * static_cast<std::size_t>(leaf_of[j])];
    for (int c = 0; c < 3; ++c) {
      box[c] = std::min(box[c], lo[c]);
      box[3 + c] = std::max(box[3 + c], hi[c]);
    }
  }
  for (std::size_t b = 0; b < level.size(); b += 6)
    if (level[b] > level[b + 3]) level[b] = none;  // no node
  t.boxes.push_back(std::move(level));
  while (t.boxes.back().size() > 6) {
    const std::vector<float>& below = t.boxes.back();
    const std::size_t groups = below.size() / 6;
    std::vector<float> up((groups + fan - 1) / fan * 6, 0.0f);
    for (std::size_t b = 0; 6 * b < up.size(); ++b) {
      float* out = &up[6 * b];
      out[0] = none;
      for (std::size_t g = b * fan; g < std::min(groups, (b + 1) * fan); ++g) {
        const float* in = &below[6 * g];
        if (std::isnan(in[0])) continue;
        const bool first = std::isnan(out[0]);
        for (int c = 0; c < 3; ++c) {
          out[c] = first ? in[c] : std::min(out[c], in[c]);
          out[3 + c] = first ? in[3 + c] : std::max(out[3 + c], in[3 + c]);
        }
      }
    }
    t.boxes.push_back(std::move(up));
  }
}

// The view frame and cursor of one pick.
struct Frame {
  V3 d, r, v;
  double ex, ey, ez, min_depth, sx, sy, aspect, tolerance;
};

// The half width of the cursor's square, taken a little larger so rounding stays on the side of looking.
double cursor_reach(const Frame& f) {
  return f.tolerance + 1e-9 * (1.0 + std::abs(f.sx) + std::abs(f.sy) + f.tolerance);
}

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
  const double reach = cursor_reach(f);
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

// The box (lo..hi) of a shown copy with these signs.
template <typename T>
void mirrored_box(const std::array<float, 3>& sign, const T lo[3], const T hi[3], double a[3], double b[3]) {
  for (std::size_t c = 0; c < 3; ++c) {
    a[c] = sign[c] > 0 ? double(lo[c]) : -double(hi[c]);
    b[c] = sign[c] > 0 ? double(hi[c]) : -double(lo[c]);
  }
}

// True when the box misses the cursor in every copy.
bool copies_miss(const Frame& f, const Copies& k, const double lo[3], const double hi[3]) {
  for (int i = 0; i < k.count; ++i) {
    double a[3], b[3];
    mirrored_box(k.sign[std::size_t(i)], lo, hi, a, b);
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

// The cursor's square seen from the eye: a point x can be a candidate, or a point of a face under the
// cursor, only when n . x < c for each of the four sides (n, c) and for the plane at the least depth.
// The square is taken a little larger, and a side has to keep a box away by a little more than rounding
// could bring it nearer.
struct Pyramid {
  std::array<V3, 5> n;
  std::array<double, 5> c;
  V3 eye;
};

Pyramid pyramid_of(const Frame& f) {
  const double reach = cursor_reach(f);
  const double across[2] = {(f.sx + reach) / 3.0, (f.sx - reach) / 3.0};
  const double down[2] = {(f.sy + reach) * f.aspect / 3.0, (f.sy - reach) * f.aspect / 3.0};
  Pyramid p;
  p.eye = {f.ex, f.ey, f.ez};
  for (int c = 0; c < 3; ++c) {
    const std::size_t k = std::size_t(c);
    p.n[0][k] = f.r[k] - across[0] * f.d[k];
    p.n[1][k] = across[1] * f.d[k] - f.r[k];
    p.n[2][k] = f.v[k] - down[0] * f.d[k];
    p.n[3][k] = down[1] * f.d[k] - f.v[k];
    p.n[4][k] = -f.d[k];
  }
  for (std::size_t i = 0; i < 5; ++i) p.c[i] = dot(p.n[i], p.eye);
  p.c[4] -= f.min_depth;
  return p;
}

// True when a side of the pyramid keeps the whole box (lo..hi) outside.
bool outside(const Pyramid& p, const double lo[3], const double hi[3]) {
  for (std::size_t i = 0; i < 5; ++i) {
    const V3& n = p.n[i];
    double least = -p.c[i], size = std::abs(p.c[i]);
    for (std::size_t c = 0; c < 3; ++c) {
      least += n[c] * (n[c] > 0.0 ? lo[c] : hi[c]);
      size += std::abs(n[c]) * (std::max(std::abs(lo[c]), std::abs(hi[c])) + std::abs(p.eye[c]));
    }
    if (least > 1e-9 * size) return true;
  }
  return false;
}

// Calls `visit` with each leaf of the tree whose box is not kept outside the pyramid in some copy.
template <typename Visit>
void leaves_near(const FaceTree& t, const Pyramid& p, const Copies& k, Visit&& visit) {
  if (t.boxes.empty() || t.boxes.back().empty()) return;
  auto near = [&](std::size_t level, std::size_t g) {
    const float* box = &t.boxes[level][6 * g];
    if (std::isnan(box[0])) return false;
    for (int i = 0; i < k.count; ++i) {
      double a[3], b[3];
      mirrored_box(k.sign[std::size_t(i)], box, box + 3, a, b);
      if (!outside(p, a, b)) return true;
    }
    return false;
  };
  // Depth first; at most fan - 1 groups wait on each level.
  std::array<std::pair<std::size_t, std::size_t>, 32 * fan> stack;
  std::size_t top = 0;
  stack[top++] = {t.boxes.size() - 1, 0};
  while (top > 0) {
    const auto [level, g] = stack[--top];
    if (!near(level, g)) continue;
    if (level == 0) {
      visit(g);
      continue;
    }
    const std::size_t groups = t.boxes[level - 1].size() / 6;
    for (std::size_t child = std::min(groups, (g + 1) * fan); child-- > g * fan;) stack[top++] = {level - 1, child};
  }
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
  // group of faces whose box is off it: its nodes cannot be candidates nor its faces lie under the cursor.
  const Frame fr{d, r, v, ex, ey, ez, min_depth, sx, sy, aspect, tolerance > 0.0 ? tolerance : 0.0};
  PickMemory& mem = memory();
  if (node_box(mem, m.node_coords)) {
    const double lo[3] = {mem.lo[0], mem.lo[1], mem.lo[2]}, hi[3] = {mem.hi[0], mem.hi[1], mem.hi[2]};
    if (copies_miss(fr, copies, lo, hi)) return 0;
  }

  const int nodes = m.node_count < 0 ? 0 : m.node_count;
  const std::size_t coords_nodes = m.node_coords.size() / 3;
  next_stamp(mem, static_cast<std::size_t>(nodes));
  std::uint32_t* const stamps = mem.stamps.data();
  std::int32_t* const slots = mem.slots.data();
  const std::uint32_t tried = mem.stamp, chosen = mem.stamp + 1;
  int faces = m.face_count;
  if (faces < 0) faces = 0;
  if (static_cast<std::size_t>(faces) > m.boundary_faces.size() / 4)
    faces = static_cast<int>(m.boundary_faces.size() / 4);
  face_tree(mem, m, faces, nodes, coords_nodes);
  const FaceTree& tree = mem.tree;
  const Pyramid pyramid = pyramid_of(fr);
  auto leaf_faces_of = [&](std::size_t leaf) {
    const std::size_t first = leaf * leaf_faces;
    return std::span<const std::int32_t>(tree.order).subspan(first, std::min(leaf_faces, tree.order.size() - first));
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

  // The faces are met in the tree's order, not their own; a candidate keeps the first place at which the
  // faces reach it, which is where the pass in face order would have tried it. Every face that
  // holds a candidate lies in a leaf near the cursor. The nearest candidate wins, the first place among
  // equal depths (a node's copies are tried in order, the first of equal depths kept).
  std::vector<Candidate>& candidates = mem.candidates;
  candidates.clear();
  leaves_near(tree, pyramid, copies, [&](std::size_t leaf) {
    for (const std::int32_t j : leaf_faces_of(leaf)) {
      if (filtered_out(j)) continue;
      for (int k = 0; k < 4; ++k) {
        const int n = node_of(j, k);
        if (n == 0) continue;
        const std::int64_t place = 4 * std::int64_t(j) + k;
        std::uint32_t& seen = stamps[n - 1];
        if (seen == tried) continue;
        if (seen == chosen) {
          Candidate& was = candidates[static_cast<std::size_t>(slots[n - 1])];
          was.place = std::min(was.place, place);
          continue;
        }
        seen = tried;
        int copy_found = -1;
        double depth_found = 0.0;
        for (int copy = 0; copy < copies.count; ++copy) {
          const std::array<float, 3> x = shown(n, copy);
          const V3 p{x[0] - ex, x[1] - ey, x[2] - ez};
          const double depth = dot(d, p);
          if (!(depth > min_depth)) continue;
          const V3 q{p[0] - depth * d[0], p[1] - depth * d[1], p[2] - depth * d[2]};
          const double h = dot(r, q), w = dot(v, q);
          if (!(std::abs(3.0 * h / depth - sx) < tolerance)) continue;
          if (!(std::abs((3.0 * w / depth) / aspect - sy) < tolerance)) continue;
          if (copy_found < 0 || depth < depth_found) {
            copy_found = copy;
            depth_found = depth;
          }
        }
        if (copy_found < 0) continue;
        seen = chosen;
        slots[n - 1] = static_cast<std::int32_t>(candidates.size());
        candidates.push_back({n, copy_found, depth_found, place});
      }
    }
  });

  int best = 0, best_copy = 0;
  double best_depth = 0.0;
  std::int64_t best_place = 0;
  for (const Candidate& k : candidates)
    if (best == 0 || k.depth < best_depth || (k.depth == best_depth && k.place < best_place)) {
      best = k.node;
      best_copy = k.copy;
      best_depth = k.depth;
      best_place = k.place;
    }

  if (best == 0) {
    // No node that near: the face under the cursor nearest to the eye (the first in face order of equal
    // depths), and of its corners the one shown nearest to the cursor (distances measured in widths of the
    // view across and down alike).
    const V3 eye{ex, ey, ez};
    const V3 ray{d[0] + sx / 3.0 * r[0] + sy * aspect / 3.0 * v[0], d[1] + sx / 3.0 * r[1] + sy * aspect / 3.0 * v[1],
                 d[2] + sx / 3.0 * r[2] + sy * aspect / 3.0 * v[2]};
    int hit_face = -1, hit_copy = 0;
    double hit_depth = 0.0;
    leaves_near(tree, pyramid, copies, [&](std::size_t leaf) {
      for (const std::int32_t j : leaf_faces_of(leaf)) {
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
          if (t > min_depth && (hit_face < 0 || t < hit_depth || (t == hit_depth && j < hit_face))) {
            hit_face = j;
            hit_copy = copy;
            hit_depth = t;
          }
        }
      }
    });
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
