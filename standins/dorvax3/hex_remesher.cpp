/*
 * Turns a closed triangulated surface into a hexahedral mesh. prepare_surface welds corners with
 * identical coordinates, checks how edges are shared, and mirrors the surface across any symmetry
 * plane it is open on. It then orients each shell and works out how deeply the shells nest and the
 * enclosed volume, all in the box frame built by make_box_frame. mesh_surface must get a
 * PreparedSurface that passed, and from it picks grid divisions and keeps the cells whose centres
 * lie inside. It then snaps boundary nodes onto the surface or planes under a Jacobian check,
 * measures volume and sharp-edge fidelity, and writes the mesh back in world coordinates.
 */
#include "hex_remesher.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

#include "core/hex_jacobians.hpp"

namespace dorvax3 {

namespace {

Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double coord(Vec v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
// Scalar triple product a.(b x c): the determinant of the three vectors, six times the signed
// volume of the tetrahedron they span.
double triple(Vec a, Vec b, Vec c) { return dot(a, cross(b, c)); }

// The same angle constant as the surface display.
constexpr double pi_display = 3.1415925;

// Multiplies in place, a = a * b, so successive calls append factors on the right.
void mul(double a[3][3], const double b[3][3]) {
  double t[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) t[i][j] += a[i][k] * b[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = t[i][j];
}

// Which side of the directed edge a->b the point p lies on, the same answer for the edge seen from
// both triangles that share it: a point exactly on the line is pushed off it by a fixed tiny shift.
bool left_of(Vec a, Vec b, double px, double py) {
  // Orders the endpoints the same way for both triangles that share an edge, so both evaluate s
  // from identical operands and get identical rounding; the swap is undone on return.
  bool swapped = false;
  if (b.x < a.x || (b.x == a.x && b.y < a.y)) {
    std::swap(a, b);
    swapped = true;
  }
  const double s = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
  bool left;
  if (s != 0)
    left = s > 0;
  else
    left = b.y != a.y ? b.y < a.y : b.x > a.x;  // p shifted by (e, e^2)
  // Example: horizontal edge with b.x > a.x and p on it: the shift moves p up by e^2, so s would
  // be positive and left is true.
  return swapped ? !left : left;
}

// Whether the vertical line through (px, py) crosses the triangle, and the height there.
bool column_hit(Vec a, Vec b, Vec c, double px, double py, double& z) {
  // Twice the signed area in the xy plane; a triangle seen edge-on from above has none and cannot
  // be crossed.
  const double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  if (area == 0) return false;
  const bool l1 = left_of(a, b, px, py), l2 = left_of(b, c, px, py), l3 = left_of(c, a, px, py);
  // Inside when all three edges agree, whichever way the triangle winds; the shared tie-break
  // keeps a line through a shared edge inside exactly one of its two triangles.
  if (!(l1 == l2 && l2 == l3)) return false;
  // Barycentric weights of a and b in the xy projection; p at a gives w1 = 1, w2 = 0 and z = a.z.
  const double w1 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
  const double w2 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
  z = w1 * a.z + w2 * b.z + (1 - w1 - w2) * c.z;
  return true;
}

// Closest point of a triangle to p.
Vec closest_on_triangle(Vec p, Vec a, Vec b, Vec c) {
  const Vec ab = b - a, ac = c - a, ap = p - a;
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  // Tests the Voronoi regions in turn: vertex a, vertex b, edge ab, vertex c, edge ac, edge bc,
  // and finally the interior.
  if (d1 <= 0 && d2 <= 0) return a;
  const Vec bp = p - b;
  const double d3 = dot(ab, bp), d4 = dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + (d1 / (d1 - d3)) * ab;
  const Vec cp = p - c;
  const double d5 = dot(ab, cp), d6 = dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + (d2 / (d2 - d6)) * ac;
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + ((d4 - d3) / ((d4 - d3) + (d5 - d6))) * (c - b);
  // Interior: p projects inside the triangle, and vb, vc are the unnormalised barycentric weights
  // of b and c.
  const double denom = 1 / (va + vb + vc);
  return a + (vb * denom) * ab + (vc * denom) * ac;
}

// Triangles sorted into the cells of a box grid, for nearest-point questions.
struct TriangleBuckets {
  // Grid corner, cell size h, cells per axis n, and one index list per cell with x varying
  // fastest.
  Vec lo;
  double h = 1;
  int n[3] = {1, 1, 1};
  std::vector<std::vector<int>> bucket;
  // Held by pointer from build, so the point and triangle vectors must outlive every later nearest
  // call.
  const std::vector<Vec>* pts = nullptr;
  const std::vector<std::array<int, 3>>* tris = nullptr;

  // Cell index along an axis, clamped so coordinates outside the grid fall into the edge cells.
  int clampi(double v, int axis) const {
    const int i = int(std::floor(v / h));
    return std::clamp(i, 0, n[axis] - 1);
  }
  void build(const std::vector<Vec>& p, const std::vector<std::array<int, 3>>& t, int count, Vec l, Vec u,
             double size) {
    pts = &p;
    tris = &t;
    lo = l;
    h = size > 0 ? size : 1;
    const Vec e = u - l;
    // Buckets no smaller than needed to keep their number modest.
    for (;;) {
      double total = 1;
      for (int a = 0; a < 3; ++a) total *= std::ceil(coord(e, a) / h) + 1;
      if (total <= double(1 << 21)) break;
      h *= 1.25;
    }
    for (int a = 0; a < 3; ++a) n[a] = std::max(1, int(std::ceil(coord(e, a) / h)) + 1);
    bucket.assign(std::size_t(n[0]) * n[1] * n[2], {});
    // Only the first count triangles are bucketed.
    for (int k = 0; k < count; ++k) {
      const auto& tr = t[std::size_t(k)];
      int b0[3], b1[3];
      // A triangle goes into every cell its bounding box touches, which may include cells it does
      // not pass through.
      for (int a = 0; a < 3; ++a) {
        double mn = 1e300, mx = -1e300;
        for (int c = 0; c < 3; ++c) {
          const double v = coord(p[std::size_t(tr[std::size_t(c)])] - lo, a);
          mn = std::min(mn, v);
          mx = std::max(mx, v);
        }
        b0[a] = clampi(mn, a);
        b1[a] = clampi(mx, a);
      }
      for (int z = b0[2]; z <= b1[2]; ++z)
        for (int y = b0[1]; y <= b1[1]; ++y)
          for (int x = b0[0]; x <= b1[0]; ++x) bucket[(std::size_t(z) * n[1] + y) * n[0] + x].push_back(k);
    }
  }
  // Nearest point of the triangles to q; false when there are none.
  bool nearest(Vec q, Vec& best) const {
    // Searches cubic shells of cells at growing Chebyshev distance ring around the query's cell.
    const Vec r = q - lo;
    const int c[3] = {clampi(r.x, 0), clampi(r.y, 1), clampi(r.z, 2)};
    double best_d = std::numeric_limits<double>::infinity();
    const int rings = std::max({n[0], n[1], n[2]});
    for (int ring = 0; ring <= rings; ++ring) {
      for (int z = c[2] - ring; z <= c[2] + ring; ++z)
        for (int y = c[1] - ring; y <= c[1] + ring; ++y)
          for (int x = c[0] - ring; x <= c[0] + ring; ++x) {
            // Keeps only cells on the surface of the current shell, so each cell is visited once.
            if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != ring) continue;
            if (x < 0 || y < 0 || z < 0 || x >= n[0] || y >= n[1] || z >= n[2]) continue;
            for (int k : bucket[(std::size_t(z) * n[1] + y) * n[0] + x]) {
              const auto& t = (*tris)[std::size_t(k)];
              const Vec p = closest_on_triangle(q, (*pts)[std::size_t(t[0])], (*pts)[std::size_t(t[1])],
                                                (*pts)[std::size_t(t[2])]);
              const Vec d = p - q;
              const double dd = dot(d, d);
              if (dd < best_d) {
                best_d = dd;
                best = p;
              }
            }
          }
      // Every point closer than `ring` cells from the query's cell has been looked at.
      if (best_d < 1e300 && std::sqrt(best_d) <= ring * h) return true;
    }
    // With ring reaching the largest cell count, every cell has been searched by now.
    return best_d < 1e300;
  }
};

// Same key for both directions of an edge: the smaller index in the high 32 bits. Example: (7, 3)
// and (3, 7) both give 3 << 32 | 7.
std::uint64_t edge_key(int a, int b) {
  if (a > b) std::swap(a, b);
  return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
}

}  // namespace

// A box_type of 0 leaves the origin as BoxFrame sets it; any other type puts it at centre.
BoxFrame make_box_frame(int box_type, Vec centre, double rz, double ry, double rx) {
  BoxFrame f;
  if (box_type != 0) f.origin = centre;
  auto turn = [&](double deg, int axis) {
    // Turns of 0.01 degree or less are skipped.
    if (std::abs(deg) <= 0.01) return;
    const double a = deg * pi_display / 180.0, c = std::cos(a), s = std::sin(a);
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // about x: (y, z); about y: (z, x); about z: (x, y)
    // Rotation by a in the (i, j) plane; for rz = 90 column 0 becomes about (0, 1, 0), the box x
    // axis along world y.
    m[i][i] = c;
    m[i][j] = -s;
    m[j][i] = s;
    m[j][j] = c;
    mul(f.r, m);
  };
  // world = Rz Ry Rx box
  turn(rz, 2);
  turn(ry, 1);
  turn(rx, 0);
  return f;
}

// Inverse of to_world: the transpose of r applied to the offset from origin, which undoes a
// rotation.
Vec to_box(const BoxFrame& f, Vec w) {
  const Vec d = w - f.origin;
  return {f.r[0][0] * d.x + f.r[1][0] * d.y + f.r[2][0] * d.z, f.r[0][1] * d.x + f.r[1][1] * d.y + f.r[2][1] * d.z,
          f.r[0][2] * d.x + f.r[1][2] * d.y + f.r[2][2] * d.z};
}

// World point = r * box point + origin.
Vec to_world(const BoxFrame& f, Vec b) {
  return Vec{f.r[0][0] * b.x + f.r[0][1] * b.y + f.r[0][2] * b.z, f.r[1][0] * b.x + f.r[1][1] * b.y + f.r[1][2] * b.z,
             f.r[2][0] * b.x + f.r[2][1] * b.y + f.r[2][2] * b.z} +
         f.origin;
}

bool prepare_surface(const formats::tri_surface::Surface& s, const Settings& settings, PreparedSurface& out,
                     std::string& why) {
  out = PreparedSurface{};
  // World points, corners with equal coordinates joined.
  std::vector<Vec> world;
  // Surface vertices are numbered from 1, so slot 0 stays -1; id maps each to its welded index.
  std::vector<int> id(std::size_t(s.vertex_count()) + 1, -1);
  // Exact coordinate keys: only corners with identical values merge, with no tolerance.
  std::map<std::array<double, 3>, int> seen;
  for (int v = 1; v <= s.vertex_count(); ++v) {
    const std::array<double, 3> key{s.vertices(1, v), s.vertices(2, v), s.vertices(3, v)};
    auto [it, fresh] = seen.emplace(key, int(world.size()));
    if (fresh) world.push_back({key[0], key[1], key[2]});
    id[std::size_t(v)] = it->second;
  }
  std::vector<std::array<int, 3>> tris;
  for (int t = 1; t <= s.triangle_count(); ++t) {
    std::array<int, 3> tr{id[std::size_t(s.triangles(1, t))], id[std::size_t(s.triangles(2, t))],
                          id[std::size_t(s.triangles(3, t))]};
    if (tr[0] == tr[1] || tr[1] == tr[2] || tr[0] == tr[2]) continue;  // a panel without area
    tris.push_back(tr);
  }
  if (tris.empty()) {
    why = "no triangle with three distinct corners";
    return false;
  }
  // Triangles from the file itself; mirror images are appended after this index.
  const int own = int(tris.size());

  // Edge use: open edges may lie on symmetry planes, nothing may be shared by more than two panels.
  auto edge_use = [](const std::vector<std::array<int, 3>>& t) {
    std::unordered_map<std::uint64_t, int> use;
    for (const auto& tr : t)
      for (int c = 0; c < 3; ++c) ++use[edge_key(tr[std::size_t(c)], tr[std::size_t((c + 1) % 3)])];
    return use;
  };
  // cut[axis] is set when an open edge lies in the plane where world coordinate axis is zero.
  bool cut[3] = {false, false, false};
  for (const auto& [key, n] : edge_use(tris)) {
    if (n > 2) {
      why = "an edge shared by more than two triangles";
      return false;
    }
    if (n == 2) continue;
    const Vec a = world[std::size_t(key >> 32)], b = world[std::size_t(key & 0xffffffffu)];
    bool on_plane = false;
    for (int axis = 0; axis < 3 && !on_plane; ++axis)
      if (settings.symmetry[axis] && coord(a, axis) == 0 && coord(b, axis) == 0) on_plane = cut[axis] = true;
    if (!on_plane) {
      why = "an open edge off the symmetry planes";
      return false;
    }
  }
  // +1 when the surface lies on the positive side of a cut plane, -1 on the negative.
  int kept_side[3] = {0, 0, 0};
  for (int axis = 0; axis < 3; ++axis) {
    if (!cut[axis]) continue;
    bool below = false, above = false;
    for (const Vec& v : world) {
      below = below || coord(v, axis) < 0;
      above = above || coord(v, axis) > 0;
    }
    // Rejects both a surface spanning the plane and one with every point on it.
    if (below == above) {
      why = "a surface open on a symmetry plane lies on both sides of it";
      return false;
    }
    kept_side[axis] = above ? 1 : -1;
    // Mirror everything so far; points on the plane are their own images.
    const int np = int(world.size());
    std::vector<int> image(static_cast<std::size_t>(np));
    for (int v = 0; v < np; ++v) {
      if (coord(world[std::size_t(v)], axis) == 0) {
        image[std::size_t(v)] = v;
        continue;
      }
      Vec m = world[std::size_t(v)];
      (axis == 0 ? m.x : axis == 1 ? m.y : m.z) *= -1;
      image[std::size_t(v)] = int(world.size());
      world.push_back(m);
    }
    // nt is taken before appending, so only triangles present before this axis are imaged, earlier
    // images included: two cut axes give four copies.
    const std::size_t nt = tris.size();
    for (std::size_t t = 0; t < nt; ++t)
      tris.push_back({image[std::size_t(tris[t][0])], image[std::size_t(tris[t][2])], image[std::size_t(tris[t][1])]});
  }
  // After mirroring, every edge must belong to exactly two triangles.
  for (const auto& [key, n] : edge_use(tris))
    if (n != 2) {
      why = "the surface does not close on its symmetry planes";
      return false;
    }

  // Shells, each oriented consistently from its first panel.
  std::unordered_map<std::uint64_t, std::array<int, 2>> panels_of;
  for (int t = 0; t < int(tris.size()); ++t)
    for (int c = 0; c < 3; ++c) {
      auto& e = panels_of
                    .try_emplace(
                        edge_key(tris[std::size_t(t)][std::size_t(c)], tris[std::size_t(t)][std::size_t((c + 1) % 3)]),
                        std::array<int, 2>{-1, -1})
                    .first->second;
      e[e[0] < 0 ? 0 : 1] = t;
    }
  auto has_directed = [](const std::array<int, 3>& t, int a, int b) {
    for (int c = 0; c < 3; ++c)
      if (t[std::size_t(c)] == a && t[std::size_t((c + 1) % 3)] == b) return true;
    return false;
  };
  std::vector<int> shell(tris.size(), -1);
  int shells = 0;
  // Flood fill over edge neighbours: each unvisited triangle starts a new shell numbered by
  // shells.
  for (int start = 0; start < int(tris.size()); ++start) {
    if (shell[std::size_t(start)] >= 0) continue;
    std::vector<int> stack{start};
    shell[std::size_t(start)] = shells;
    while (!stack.empty()) {
      const int t = stack.back();
      stack.pop_back();
      for (int c = 0; c < 3; ++c) {
        const int a = tris[std::size_t(t)][std::size_t(c)], b = tris[std::size_t(t)][std::size_t((c + 1) % 3)];
        const auto& pair = panels_of.at(edge_key(a, b));
        const int u = pair[0] == t ? pair[1] : pair[0];
        // A neighbour agrees when it runs the shared edge the other way.
        if (shell[std::size_t(u)] < 0) {
          shell[std::size_t(u)] = shells;
          // A neighbour running the shared edge the same way is flipped by swapping corners 1 and
          // 2.
          if (!has_directed(tris[std::size_t(u)], b, a)) std::swap(tris[std::size_t(u)][1], tris[std::size_t(u)][2]);
          stack.push_back(u);
        } else if (!has_directed(tris[std::size_t(u)], b, a)) {
          why = "a surface that cannot be oriented";
          return false;
        }
      }
    }
    ++shells;
  }

  out.points.reserve(world.size());
  for (const Vec& w : world) out.points.push_back(to_box(settings.frame, w));
  out.tris = std::move(tris);
  out.own = own;
  out.shell_of = std::move(shell);

  // Nesting: a shell's first corner tested against every other shell along the box z-axis.
  std::vector<int> corner(std::size_t(shells), -1);
  for (std::size_t t = 0; t < out.tris.size(); ++t)
    if (corner[std::size_t(out.shell_of[t])] < 0) corner[std::size_t(out.shell_of[t])] = out.tris[t][0];
  out.depth.assign(std::size_t(shells), 0);
  out.own_shell.assign(std::size_t(shells), 0);
  // Marks shells holding at least one of the file's own triangles.
  for (int t = 0; t < own; ++t) out.own_shell[std::size_t(out.shell_of[std::size_t(t)])] = 1;
  // A shell's depth counts the other shells that an upward vertical ray from its test point
  // crosses an odd number of times, that is, the shells enclosing it. A cavity inside a body has
  // depth 1; a solid inside that cavity has depth 2.
  if (shells > 1)
    for (int sh = 0; sh < shells; ++sh) {
      const Vec p = out.points[std::size_t(corner[std::size_t(sh)])];
      std::vector<int> parity(std::size_t(shells), 0);
      for (std::size_t t = 0; t < out.tris.size(); ++t) {
        if (out.shell_of[t] == sh) continue;
        double z;
        const auto& tr = out.tris[t];
        if (column_hit(out.points[std::size_t(tr[0])], out.points[std::size_t(tr[1])], out.points[std::size_t(tr[2])],
                       p.x, p.y, z) &&
            z > p.z)
          parity[std::size_t(out.shell_of[t])] ^= 1;
      }
      for (int o = 0; o < shells; ++o) out.depth[std::size_t(sh)] += parity[std::size_t(o)];
    }

  // Enclosed volume: outer shells add, holes subtract; a mirrored body counts once.
  std::vector<double> shell_volume(std::size_t(shells), 0);
  // Sum of signed tetrahedra from the origin gives each shell's volume by the divergence theorem;
  // the sign follows the shell's orientation, which is arbitrary, hence the abs below.
  for (std::size_t t = 0; t < out.tris.size(); ++t) {
    const auto& tr = out.tris[t];
    shell_volume[std::size_t(out.shell_of[t])] +=
        triple(out.points[std::size_t(tr[0])], out.points[std::size_t(tr[1])], out.points[std::size_t(tr[2])]) / 6;
  }
  double volume = 0;
  for (int sh = 0; sh < shells; ++sh)
    volume += (out.depth[std::size_t(sh)] % 2 == 0 ? 1 : -1) * std::abs(shell_volume[std::size_t(sh)]);
  // Halved once per mirrored axis to give the volume of the part the file describes; two cut axes
  // give a quarter.
  for (int axis = 0; axis < 3; ++axis)
    if (cut[axis]) volume /= 2;
  out.volume = volume;

  // The cut planes in the box frame: world coordinate `axis` = n.q + origin[axis], n = row `axis` of r.
  for (int axis = 0; axis < 3; ++axis) {
    if (!cut[axis]) continue;
    // Signed so the kept side gives n.q + d >= 0.
    const double sgn = kept_side[axis];
    const auto& f = settings.frame;
    out.cuts.push_back({sgn * f.r[axis][0], sgn * f.r[axis][1], sgn * f.r[axis][2], sgn * coord(f.origin, axis)});
  }

  // Extent of the file's own points in the box frame.
  Vec lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  // Only the file's own triangles set the extent, so the grid covers the described part and not
  // its mirror images.
  for (int t = 0; t < own; ++t)
    for (int c = 0; c < 3; ++c) {
      const Vec p = out.points[std::size_t(out.tris[std::size_t(t)][std::size_t(c)])];
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
  out.lo = lo;
  out.hi = hi;
  // The negated comparisons also reject NaN extents or volume.
  if (!(hi.x > lo.x && hi.y > lo.y && hi.z > lo.z) || !(out.volume > 0)) {
    why = "a surface that encloses no volume";
    return false;
  }
  return true;
}

// Tries 801 cell sizes from h0/4 to 4*h0, each a factor 2^(1/200) apart, and keeps the counts
// whose product is nearest cells. Ties go to the most cube-like cells. Example: extent (2, 1, 1)
// and 16 cells give h0 = 0.5 and (4, 2, 2), exact and cubic.
std::array<int, 3> grid_divisions(Vec e, long long cells) {
  cells = std::max(1LL, cells);
  const double h0 = std::cbrt(e.x * e.y * e.z / double(cells));
  std::array<int, 3> best{1, 1, 1};
  double best_miss = 1e300, best_shape = 1e300;
  for (int step = -400; step <= 400; ++step) {
    const double h = h0 * std::pow(2.0, step / 200.0);
    std::array<int, 3> n;
    const double len[3] = {e.x, e.y, e.z};
    bool too_big = false;
    for (int a = 0; a < 3; ++a) {
      // Each count is at least 1; a size needing more than a million along any axis is skipped.
      const double v = std::max(1.0, std::round(len[a] / h));
      too_big = too_big || v > 1e6;
      n[std::size_t(a)] = int(std::min(v, 1e6));
    }
    if (too_big) continue;
    const double product = double(n[0]) * n[1] * n[2];
    const double miss = std::abs(product - double(cells));
    double shape = 0;  // how far the cells are from cubes
    const double hx = len[0] / n[0], hy = len[1] / n[1], hz = len[2] / n[2];
    const double hm = std::cbrt(hx * hy * hz);
    shape = std::abs(std::log(hx / hm)) + std::abs(std::log(hy / hm)) + std::abs(std::log(hz / hm));
    // Strict comparisons keep the earliest, smallest size among equal candidates.
    if (miss < best_miss || (miss == best_miss && shape < best_shape)) {
      best = n;
      best_miss = miss;
      best_shape = shape;
    }
  }
  return best;
}

bool all_corner_jacobians_positive(const formats::generated_mesh::GeneratedMesh& m) {
  // Elements 1 through element_count are checked with the mesh's connectivity and coordinates.
  return core::all_corner_jacobians_positive(m.connectivity, m.coordinates, 1, m.element_count());
}

MeshResult mesh_surface(const PreparedSurface& s, const Settings& settings, long long cells, int object_number) {
  MeshResult r;
  const Vec ext = s.hi - s.lo;
  const auto n = grid_divisions(ext, cells);
  r.nx = n[0];
  r.ny = n[1];
  r.nz = n[2];
  const long long in_box = (long long)n[0] * n[1] * n[2];
  // More than 2^25 box cells is reported as over the limit before anything is built.
  if (in_box > (1LL << 25)) {
    r.over_limit = true;
    return r;
  }
  const double hx = ext.x / n[0], hy = ext.y / n[1], hz = ext.z / n[2];
  // Lattice point (i, j, k) in the box frame; cell (i, j, k) spans to (i + 1, j + 1, k + 1).
  auto grid_point = [&](int i, int j, int k) { return Vec{s.lo.x + i * hx, s.lo.y + j * hy, s.lo.z + k * hz}; };

  // Crossings of every column through the cell centres with the closed surface.
  struct Hit {
    double z;
    int shell;
  };
  // One list of crossings per vertical column through cell centres, indexed j * nx + i.
  std::vector<std::vector<Hit>> column(std::size_t(n[0]) * n[1]);
  for (std::size_t t = 0; t < s.tris.size(); ++t) {
    const Vec a = s.points[std::size_t(s.tris[t][0])], b = s.points[std::size_t(s.tris[t][1])],
              c = s.points[std::size_t(s.tris[t][2])];
    const double x0 = std::min({a.x, b.x, c.x}), x1 = std::max({a.x, b.x, c.x});
    const double y0 = std::min({a.y, b.y, c.y}), y1 = std::max({a.y, b.y, c.y});
    // Columns whose centre may fall inside the triangle's xy box, widened by one on each side.
    // Example: x0 - lo = 1.2 hx gives floor(0.7) = 0, so column 0 with centre 0.5 hx is tested.
    const int i0 = std::max(0, int(std::floor((x0 - s.lo.x) / hx - 0.5)));
    const int i1 = std::min(n[0] - 1, int(std::ceil((x1 - s.lo.x) / hx - 0.5)));
    const int j0 = std::max(0, int(std::floor((y0 - s.lo.y) / hy - 0.5)));
    const int j1 = std::min(n[1] - 1, int(std::ceil((y1 - s.lo.y) / hy - 0.5)));
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i) {
        double z;
        if (column_hit(a, b, c, s.lo.x + (i + 0.5) * hx, s.lo.y + (j + 0.5) * hy, z))
          column[std::size_t(j) * n[0] + i].push_back({z, s.shell_of[t]});
      }
  }

  // Cells whose centre is inside, and the body (outermost shell around them) each belongs to.
  const int shells = int(s.depth.size());
  std::vector<int> owner(std::size_t(in_box), -1);
  long long inside = 0;
  std::vector<char> parity(static_cast<std::size_t>(shells));
  for (int j = 0; j < n[1]; ++j)
    for (int i = 0; i < n[0]; ++i) {
      auto& hits = column[std::size_t(j) * n[0] + i];
      // Crossings are sorted by height so the walk up the column meets them in order.
      std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.z < b.z; });
      std::fill(parity.begin(), parity.end(), 0);
      std::set<std::pair<int, int>> open;  // (depth, shell) of the shells around the point
      std::size_t h = 0;
      for (int k = 0; k < n[2]; ++k) {
        const Vec c = grid_point(i, j, k) + Vec{hx / 2, hy / 2, hz / 2};
        // Each crossing below the cell centre toggles that shell: odd parity means the centre is
        // inside it.
        for (; h < hits.size() && hits[h].z < c.z; ++h) {
          const int sh = hits[h].shell;
          parity[std::size_t(sh)] ^= 1;
          if (parity[std::size_t(sh)])
            open.insert({s.depth[std::size_t(sh)], sh});
          else
            open.erase({s.depth[std::size_t(sh)], sh});
        }
        // The deepest enclosing shell decides; odd depth is a cavity. Example: inside a body
        // (depth 0) and its cavity (depth 1) the centre is not material.
        if (open.empty() || open.rbegin()->first % 2 != 0) continue;
        bool kept = true;
        // Centres on the mirrored side of any cut plane are dropped.
        for (const auto& p : s.cuts) kept = kept && p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] >= 0;
        if (!kept) continue;
        owner[(std::size_t(k) * n[1] + j) * n[0] + i] = open.rbegin()->second;
        ++inside;
      }
    }
  if (inside > formats::generated_mesh::max_count) {
    r.over_limit = true;
    return r;
  }
  // every_body turns false when an own shell of even depth received no cell, such as a body
  // thinner than a cell.
  r.every_body = true;
  {
    std::vector<char> has(std::size_t(shells), 0);
    for (int o : owner)
      if (o >= 0) has[std::size_t(o)] = 1;
    for (int sh = 0; sh < shells; ++sh)
      if (s.own_shell[std::size_t(sh)] && s.depth[std::size_t(sh)] % 2 == 0 && !has[std::size_t(sh)])
        r.every_body = false;
  }

  // Nodes in the order elements first use them.
  std::unordered_map<long long, int> node_id;
  std::vector<Vec> node;  // box frame
  std::vector<std::array<int, 8>> elem;
  auto node_at = [&](int i, int j, int k) {
    // Key over the (nx + 1) x (ny + 1) lattice; only lattice points an element uses get a node.
    const long long key = ((long long)k * (n[1] + 1) + j) * (n[0] + 1) + i;
    auto [it, fresh] = node_id.emplace(key, int(node.size()));
    if (fresh) node.push_back(grid_point(i, j, k));
    return it->second;
  };
  for (int k = 0; k < n[2]; ++k)
    for (int j = 0; j < n[1]; ++j)
      for (int i = 0; i < n[0]; ++i)
        if (owner[(std::size_t(k) * n[1] + j) * n[0] + i] >= 0)
          elem.push_back({node_at(i, j, k), node_at(i + 1, j, k), node_at(i + 1, j + 1, k), node_at(i, j + 1, k),
                          node_at(i, j, k + 1), node_at(i + 1, j, k + 1), node_at(i + 1, j + 1, k + 1),
                          node_at(i, j + 1, k + 1)});
  if (node.size() > std::size_t(formats::generated_mesh::max_count)) {
    r.over_limit = true;
    return r;
  }

  // Boundary faces: used by one element.
  static constexpr int face[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                     {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::map<std::array<int, 4>, std::pair<int, std::array<int, 4>>> faces;
  for (const auto& e : elem)
    for (const auto& f : face) {
      std::array<int, 4> q{e[std::size_t(f[0])], e[std::size_t(f[1])], e[std::size_t(f[2])], e[std::size_t(f[3])]};
      // Sorted corners identify a face shared by two elements; q keeps the outward order of the
      // last element that used it.
      std::array<int, 4> key = q;
      std::sort(key.begin(), key.end());
      auto& slot = faces[key];
      ++slot.first;
      slot.second = q;
    }
  std::vector<std::array<int, 4>> boundary;
  for (const auto& [key, use] : faces)
    if (use.first == 1) boundary.push_back(use.second);

  // Elements around each node.
  std::vector<std::vector<int>> around(node.size());
  for (int e = 0; e < int(elem.size()); ++e)
    for (int c : elem[std::size_t(e)]) around[std::size_t(c)].push_back(e);

  // Symmetry planes in the box frame: n.q + d is the world coordinate.
  const double hmin = std::min({hx, hy, hz});
  // Tolerance relative to the largest extent, for deciding whether a node is on a symmetry plane.
  const double tol = 1e-6 * std::max({ext.x, ext.y, ext.z});
  std::vector<std::array<double, 4>> planes;
  std::vector<int> plane_axis;
  for (int axis = 0; axis < 3; ++axis)
    if (settings.symmetry[axis]) {
      const auto& f = settings.frame;
      // Every symmetry plane in the settings is included, whether or not the surface was cut
      // there.
      planes.push_back({f.r[axis][0], f.r[axis][1], f.r[axis][2], coord(f.origin, axis)});
      plane_axis.push_back(axis);
    }
  auto plane_value = [](const std::array<double, 4>& p, Vec q) { return p[0] * q.x + p[1] * q.y + p[2] * q.z + p[3]; };
  // Projects along the plane's normal, taken as unit length.
  auto onto_plane = [&](const std::array<double, 4>& p, Vec q) {
    return q - plane_value(p, q) * Vec{p[0], p[1], p[2]};
  };
  std::vector<char> on_plane_face(node.size() * std::max<std::size_t>(planes.size(), 1), 0);
  std::vector<char> off_plane_face(node.size(), 0);  // a boundary face of the node lies on no plane
  std::vector<char> is_boundary(node.size(), 0);
  for (const auto& q : boundary) {
    bool on_some = false;
    for (std::size_t p = 0; p < planes.size(); ++p) {
      bool all = true;
      for (int c : q) all = all && std::abs(plane_value(planes[p], node[std::size_t(c)])) <= tol;
      on_some = on_some || all;
    }
    // off_plane_face marks nodes with at least one boundary face lying on no plane.
    for (int c : q) {
      is_boundary[std::size_t(c)] = 1;
      if (!on_some) off_plane_face[std::size_t(c)] = 1;
    }
  }

  TriangleBuckets surface;
  // Built from the own triangles only, so nodes snap toward the described part.
  surface.build(s.points, s.tris, s.own, s.lo, s.hi, 2 * hmin);
  // For each hex corner: the corner and its three edge neighbours, ordered so the triple product
  // is positive on an undistorted cell.
  static constexpr int corner[8][4] = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6}, {3, 0, 2, 7},
                                       {4, 7, 5, 0}, {5, 4, 6, 1}, {6, 5, 7, 2}, {7, 6, 4, 3}};
  // An undistorted cell's corner triple product is hx * hy * hz; moves must keep at least 5% of
  // that.
  const double least = 0.05 * hx * hy * hz;  // smallest corner Jacobian a move may leave
  // True when every corner of every element around v stays above least; the negated test also
  // fails on NaN.
  auto fine_around = [&](int v) {
    for (int e : around[std::size_t(v)]) {
      const auto& el = elem[std::size_t(e)];
      for (const auto& k : corner) {
        const Vec o = node[std::size_t(el[std::size_t(k[0])])];
        if (!(triple(node[std::size_t(el[std::size_t(k[1])])] - o, node[std::size_t(el[std::size_t(k[2])])] - o,
                     node[std::size_t(el[std::size_t(k[3])])] - o) > least))
          return false;
      }
    }
    return true;
  };
  for (int v = 0; v < int(node.size()); ++v) {
    if (!is_boundary[std::size_t(v)]) continue;
    const Vec p = node[std::size_t(v)];
    std::vector<std::size_t> holding;  // symmetry planes the node lies on
    for (std::size_t k = 0; k < planes.size(); ++k)
      if (std::abs(plane_value(planes[k], p)) <= tol) holding.push_back(k);
    // A node whose every boundary face lies on a plane sits inside a symmetry face and is left
    // alone.
    if (!holding.empty() && !off_plane_face[std::size_t(v)]) continue;  // inside a symmetry face
    Vec target;
    // Without triangles there is no target and the node stays.
    if (!surface.nearest(p, target)) continue;
    if (holding.empty()) {
      // A cut plane may be nearer than the surface: the body's face there is the plane.
      for (const auto& c : s.cuts) {
        const Vec q = onto_plane(c, p);
        const Vec d = q - p, e = target - p;
        if (dot(d, d) < dot(e, e)) target = q;
      }
    }
    // Target projected onto each plane the node lies on, so it stays on those planes.
    for (std::size_t k : holding) target = onto_plane(planes[k], target);
    const Vec move = target - p;
    // Full move, then halves down to an eighth. If none keeps fine_around true, the node returns
    // to p. Nodes move in index order, so later checks see earlier moves.
    for (double f : {1.0, 0.5, 0.25, 0.125}) {
      node[std::size_t(v)] = p + f * move;
      for (std::size_t k : holding) node[std::size_t(v)] = onto_plane(planes[k], node[std::size_t(v)]);
      if (fine_around(v)) break;
      node[std::size_t(v)] = p;
    }
  }
  (void)plane_axis;

  // Volume of the elements, exact for trilinear hexahedra (2x2x2 Gauss points).
  const double g = 1.0 / std::sqrt(3.0);
  static constexpr double sx[8] = {-1, 1, 1, -1, -1, 1, 1, -1}, sy[8] = {-1, -1, 1, 1, -1, -1, 1, 1},
                          sz[8] = {-1, -1, -1, -1, 1, 1, 1, 1};
  double volume = 0;
  for (const auto& el : elem)
    for (int a = 0; a < 8; ++a) {
      const double xi = sx[a] * g, eta = sy[a] * g, zeta = sz[a] * g;
      Vec d[3];
      for (int c = 0; c < 8; ++c) {
        const Vec p = node[std::size_t(el[std::size_t(c)])];
        d[0] = d[0] + (sx[c] * (1 + sy[c] * eta) * (1 + sz[c] * zeta) / 8) * p;
        d[1] = d[1] + (sy[c] * (1 + sx[c] * xi) * (1 + sz[c] * zeta) / 8) * p;
        d[2] = d[2] + (sz[c] * (1 + sx[c] * xi) * (1 + sy[c] * eta) / 8) * p;
      }
      volume += triple(d[0], d[1], d[2]);
    }
  r.volume = volume;

  // Edges of the surface: samples along every edge whose panels meet at edge_angle or more must lie
  // on the sides of the elements.
  {
    // Each boundary quad is split into four triangles fanned around its centroid, which is added
    // after the node points.
    std::vector<std::array<int, 3>> sides;
    std::vector<Vec> pts = node;
    for (const auto& q : boundary) {
      Vec m = 0.25 *
              (node[std::size_t(q[0])] + node[std::size_t(q[1])] + node[std::size_t(q[2])] + node[std::size_t(q[3])]);
      const int mid = int(pts.size());
      pts.push_back(m);
      for (int c = 0; c < 4; ++c) sides.push_back({q[std::size_t(c)], q[std::size_t((c + 1) % 4)], mid});
    }
    TriangleBuckets mesh_sides;
    // Box widened by one cell each way, since snapped nodes may lie beyond the surface's extent.
    mesh_sides.build(pts, sides, int(sides.size()), s.lo - Vec{hx, hy, hz}, s.hi + Vec{hx, hy, hz}, 2 * hmin);
    // All triangles including mirror images, so an edge on a cut plane still has both its panels.
    std::unordered_map<std::uint64_t, std::vector<int>> panels;
    for (int t = 0; t < int(s.tris.size()); ++t)
      for (int c = 0; c < 3; ++c)
        panels[edge_key(s.tris[std::size_t(t)][std::size_t(c)], s.tris[std::size_t(t)][std::size_t((c + 1) % 3)])]
            .push_back(t);
    auto normal = [&](int t) {
      const auto& tr = s.tris[std::size_t(t)];
      const Vec nn = cross(s.points[std::size_t(tr[1])] - s.points[std::size_t(tr[0])],
                           s.points[std::size_t(tr[2])] - s.points[std::size_t(tr[0])]);
      return (1 / std::sqrt(dot(nn, nn))) * nn;
    };
    // Example: edge_angle 30 gives 0.866; a cube edge, whose normals meet at dot 0, is checked.
    const double cos_limit = std::cos(settings.edge_angle * pi_display / 180.0);
    const double near = 1e-3 * hmin + 1e-6;
    r.edges_reproduced = true;
    for (const auto& [key, ts] : panels) {
      // Only edges with two panels, at least one of them from the file itself.
      if (ts.size() != 2 || (ts[0] >= s.own && ts[1] >= s.own)) continue;
      // Shells are consistently oriented, so a normal dot product above cos_limit means a fold
      // sharper than edge_angle is absent.
      if (dot(normal(ts[0]), normal(ts[1])) > cos_limit) continue;
      const Vec a = s.points[std::size_t(key >> 32)], b = s.points[std::size_t(key & 0xffffffffu)];
      // Five samples from end to end, each within near of some element side.
      for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const Vec q = a + t * (b - a);
        Vec hit;
        if (!mesh_sides.nearest(q, hit) || std::sqrt(dot(hit - q, hit - q)) > near) {
          r.edges_reproduced = false;
          break;
        }
      }
      if (!r.edges_reproduced) break;
    }
  }

  // The mesh in world coordinates.
  auto& m = r.mesh;
  // Output arrays are one-based: coordinate rows 1 to 3, and connectivity holds node numbers from
  // 1.
  m.coordinates = core::OneBased<float, 2>(3, int(node.size()));
  for (int v = 0; v < int(node.size()); ++v) {
    const Vec w = to_world(settings.frame, node[std::size_t(v)]);
    m.coordinates(1, v + 1) = float(w.x);
    m.coordinates(2, v + 1) = float(w.y);
    m.coordinates(3, v + 1) = float(w.z);
  }
  m.connectivity = core::OneBased<std::int32_t, 2>(8, int(elem.size()));
  m.object_ids = core::OneBased<std::int32_t, 1>(int(elem.size()));
  for (int e = 0; e < int(elem.size()); ++e) {
    for (int c = 0; c < 8; ++c) m.connectivity(c + 1, e + 1) = elem[std::size_t(e)][std::size_t(c)] + 1;
    // Every element gets the same object number.
    m.object_ids(e + 1) = object_number;
  }
  return r;
}

}  // namespace dorvax3
