// The cut plane, face clipping and the section walk of one hexahedron.
#include "view/cut_plane.hpp"

#include <cmath>

#include "core/ray_kernels.hpp"

namespace view {

CutPlane make_cut_plane(const core::OneBased<float, 2>& points, bool on) {
  CutPlane c;
  if (!on || !points.exists() || points.extent(1) < 3 || points.extent(2) < 3) return c;
  const Point3 p1{points(1, 1), points(2, 1), points(3, 1)};
  const Point3 p2{points(1, 2), points(2, 2), points(3, 2)};
  const Point3 p3{points(1, 3), points(2, 3), points(3, 3)};
  // The kernel divides by the cross product's length without a guard: test it first, so that
  // collinear points leave the cut off instead of filling the scene with NaN distances.
  core::Vec3 cross;
  core::compute_cross_product({p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]},
                              {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]}, cross);
  const double len = std::sqrt(double(cross[0]) * cross[0] + double(cross[1]) * cross[1] + double(cross[2]) * cross[2]);
  if (!(len > cut_normal_epsilon) || !std::isfinite(len)) return c;
  float nx, ny, nz;
  core::compute_triangle_unit_normal(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], nx, ny, nz);
  if (!std::isfinite(nx) || !std::isfinite(ny) || !std::isfinite(nz)) return c;
  c.active = true;
  c.p1 = p1;
  c.normal = {nx, ny, nz};
  return c;
}

// ---- Boundary faces ----

namespace {

// The crossing on the edge from remaining corner k to removed corner q, kept 0.1 % inside the edge.
Point3 face_crossing(const Point3& pk, const Point3& pq, float dk, float dq) {
  float t = dk / (dk - dq);
  if (!(t >= 0.001f)) t = 0.001f;  // also catches a NaN from equal distances
  if (t > 0.999f) t = 0.999f;
  return {pk[0] + t * (pq[0] - pk[0]), pk[1] + t * (pq[1] - pk[1]), pk[2] + t * (pq[2] - pk[2])};
}

double distance(const Point3& a, const Point3& b) {
  const double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void clip_face(const std::array<Point3, 4>& pos, const std::array<float, 4>& d, ClippedFace& out) {
  out = ClippedFace{};
  std::array<bool, 4> removed{};
  int n = 0;
  for (int i = 0; i < 4; ++i) n += (removed[i] = d[i] > 0.0f) ? 1 : 0;
  auto at = [](int i) { return ((i % 4) + 4) % 4; };
  auto cross = [&](int k, int q) { return face_crossing(pos[at(k)], pos[at(q)], d[at(k)], d[at(q)]); };
  auto add_new = [&](const Point3& p) {
    out.new_points[out.new_count] = p;
    return -1 - out.new_count++;
  };
  auto put = [&](std::initializer_list<int> corners) {
    for (int c : corners) out.corners[out.corner_count++] = c;
  };

  if (n == 0) {
    put({0, 1, 2, 3});
    return;
  }
  if (n == 4) return;
  if (n == 1 || n == 3) {
    const bool want = n == 1;  // the odd corner out: removed among remaining, or remaining among removed
    int i = 0;
    while (removed[i] != want) ++i;
    if (n == 1) {
      const int a = add_new(cross(i - 1, i));
      const int b = add_new(cross(i + 1, i));
      put({a, b, at(i + 1), at(i + 2), at(i + 3)});
    } else {
      const int a = add_new(cross(i, i - 1));
      const int b = add_new(cross(i, i + 1));
      put({a, i, b});
    }
    return;
  }
  // Two removed: a diagonal pair draws nothing; an adjacent pair leaves a quadrilateral.
  int i = 0;
  while (!(removed[i] && removed[at(i + 1)])) {
    if (++i == 4) return;
  }
  const int prev = at(i - 1), next2 = at(i + 2);
  const Point3 pa = cross(prev, i);
  const Point3 pb = cross(next2, i + 1);
  const bool keep_a = !(distance(pa, pos[prev]) < 1.0e-6);
  const bool keep_b = !(distance(pb, pos[next2]) < 1.0e-6);
  if (!keep_a && !keep_b) return;
  if (keep_a) out.corners[out.corner_count++] = add_new(pa);
  if (keep_b) out.corners[out.corner_count++] = add_new(pb);
  put({next2, at(i + 3)});
}

// ---- Element sections ----

namespace {

// A point of the section as the walk meets it: a corner (b == 0) or an edge between corners a and b.
struct WalkPoint {
  int a = 0, b = 0;  // element corner numbers 1..8
};

struct Walk {
  const std::array<int, 8>& nodes;
  const std::array<float, 8>& d;
  const std::array<Point3, 8>& pos;
  std::array<NodeSide, 8> side{};

  int node(int corner) const { return nodes[corner - 1]; }
  NodeSide side_of(int corner) const { return side[corner - 1]; }
  bool on_plane(int corner) const { return side_of(corner) == NodeSide::on_plane; }
  bool crossing(int a, int b) const {
    const NodeSide sa = side_of(a), sb = side_of(b);
    if (sa == NodeSide::on_plane || sb == NodeSide::on_plane) return false;
    return (sa == NodeSide::removed) != (sb == NodeSide::removed);
  }
  // Identity by node numbers: a node, or an edge by its two nodes in either order.
  bool same(const WalkPoint& p, const WalkPoint& q) const {
    if ((p.b == 0) != (q.b == 0)) return false;
    if (p.b == 0) return node(p.a) == node(q.a);
    return (node(p.a) == node(q.a) && node(p.b) == node(q.b)) || (node(p.a) == node(q.b) && node(p.b) == node(q.a));
  }
  // The point at position k of a face's cycle: even k the corner k / 2, odd k the edge after it.
  static WalkPoint at(const std::array<int, 4>& f, int k) {
    k &= 7;
    if ((k & 1) == 0) return {f[k / 2], 0};
    return {f[k / 2], f[(k / 2 + 1) & 3]};
  }
  bool is_point(const WalkPoint& p) const { return p.b == 0 ? on_plane(p.a) : crossing(p.a, p.b); }
  // Position of p on face f, or -1 when the face does not hold it.
  int find(const std::array<int, 4>& f, const WalkPoint& p) const {
    for (int k = 0; k < 8; ++k) {
      if (same(at(f, k), p)) return k;
    }
    return -1;
  }

  SectionCorner corner_of(const WalkPoint& p) const {
    SectionCorner c;
    c.corner_a = p.a;
    c.node_a = node(p.a);
    const Point3& la = hex_corner_local[p.a - 1];
    if (p.b == 0) {
      c.world = pos[p.a - 1];
      c.local = la;
      return c;
    }
    c.corner_b = p.b;
    c.node_b = node(p.b);
    const float da = std::fabs(d[p.a - 1]), db = std::fabs(d[p.b - 1]);
    const float sum = da + db;
    const Point3& pa = pos[p.a - 1];
    const Point3& pb = pos[p.b - 1];
    const Point3& lb = hex_corner_local[p.b - 1];
    const float s = da / sum;
    for (int i = 0; i < 3; ++i) {
      c.world[i] = pa[i] * db / sum + pb[i] * da / sum;
      c.local[i] = (1.0f - s) * la[i] + s * lb[i];
    }
    return c;
  }
};

void put_face(const Walk& w, const std::array<int, 4>& f, ElementSection& out) {
  for (int j = 0; j < 4; ++j) out.corners[out.count++] = w.corner_of({f[j], 0});
}

}  // namespace

void walk_element_section(const std::array<int, 8>& nodes, const std::array<float, 8>& d,
                          const std::array<Point3, 8>& pos, ElementSection& out) {
  out.count = 0;
  Walk w{nodes, d, pos};
  int removed = 0, on = 0;
  for (int i = 0; i < 8; ++i) {
    w.side[i] = classify_node(d[i]);
    removed += w.side[i] == NodeSide::removed;
    on += w.side[i] == NodeSide::on_plane;
  }
  const int remaining = 8 - removed - on;
  if (remaining == 0 || (removed == 0 && on == 0)) return;  // wholly on one side

  // A face lying in the plane is the section itself.
  if (removed == 0) {
    if (on == 1) return;
    if (on == 4) {
      for (const auto& f : hex_faces) {
        if (w.on_plane(f[0]) && w.on_plane(f[1]) && w.on_plane(f[2]) && w.on_plane(f[3])) {
          put_face(w, f, out);
          return;
        }
      }
    }
  }
  if (on == 3) {
    for (const auto& f : hex_faces) {
      int count = 0, off = 0;
      for (int c : f) {
        if (w.on_plane(c))
          ++count;
        else
          off = c;
      }
      if (count != 3) continue;
      const double d4 = d[off - 1];
      if ((d4 < 0 ? -d4 : d4) < 0.001) {
        put_face(w, f, out);
        return;
      }
      break;  // only the first such face is looked at
    }
  }

  // General section: walk from point to point over the faces.
  WalkPoint first{};
  int first_face = -1, first_pos = -1;
  for (int fi = 0; fi < 6 && first_face < 0; ++fi) {
    const auto& f = hex_faces[fi];
    for (int j = 0; j < (on > 0 ? 4 : 3); ++j) {
      const WalkPoint p = on > 0 ? WalkPoint{f[j], 0} : WalkPoint{f[j], f[(j + 1) & 3]};
      if (w.is_point(p)) {
        first = p, first_face = fi, first_pos = on > 0 ? 2 * j : 2 * j + 1;
        break;
      }
    }
  }
  if (first_face < 0) return;
  out.corners[out.count++] = w.corner_of(first);

  WalkPoint previous{}, current = first;
  bool has_previous = false;
  // The next point going on around face f from position k: never the current or the previous point,
  // and the first point only once the section has three.
  auto next_on_face = [&](const std::array<int, 4>& f, int k, WalkPoint& found) {
    for (int step = 1; step < 8; ++step) {
      const WalkPoint p = Walk::at(f, k + step);
      if (!w.is_point(p) || w.same(p, current)) continue;
      if (has_previous && w.same(p, previous)) continue;
      if (w.same(p, first) && out.count < 3) continue;
      found = p;
      return true;
    }
    return false;
  };

  int skip_face = first_face;
  WalkPoint second{};
  bool have_second = next_on_face(hex_faces[first_face], first_pos, second);
  if (!have_second && first.b == 0) {
    for (int fi = first_face + 1; fi < 6 && !have_second; ++fi) {
      const int k = w.find(hex_faces[fi], first);
      if (k >= 0 && next_on_face(hex_faces[fi], k, second)) {
        have_second = true;
        skip_face = fi;
      }
    }
  }
  if (have_second) {
    out.corners[out.count++] = w.corner_of(second);
    previous = first, has_previous = true, current = second;
  }

  for (int step = 1; step <= 25; ++step) {
    bool moved = false;
    for (int fi = 0; fi < 6; ++fi) {
      if (fi == skip_face) continue;
      const int k = w.find(hex_faces[fi], current);
      WalkPoint next;
      if (k < 0 || !next_on_face(hex_faces[fi], k, next)) continue;
      if (w.same(next, first)) return;  // closed
      out.corners[out.count++] = w.corner_of(next);
      previous = current, has_previous = true, current = next;
      skip_face = fi;
      moved = true;
      break;
    }
    if (!moved) return;  // every further step would find the same nothing
  }
}

bool section_reversed(const ElementSection& s, const CutPlane& plane) {
  Point3 q[3]{};
  for (int i = 0; i < 3 && i < s.count; ++i) q[i] = s.corners[i].world;
  float mx, my, mz;
  core::compute_triangle_unit_normal(q[0][0], q[0][1], q[0][2], q[1][0], q[1][1], q[1][2], q[2][0], q[2][1], q[2][2],
                                     mx, my, mz);
  const float dot = mx * plane.normal[0] + my * plane.normal[1] + mz * plane.normal[2];
  return dot < 0.0f;  // a NaN from collinear corners keeps the order found
}

}  // namespace view
