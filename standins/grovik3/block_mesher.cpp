#include "block_mesher.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <unordered_map>

namespace grovik3 {

namespace {

using Vec = std::array<double, 3>;

Vec sub(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double triple(const Vec& a, const Vec& b, const Vec& c) { return dot(cross(a, b), c); }

constexpr double kDegree = 3.14159265358979323846 / 180.0;

Vec to_cartesian(System s, const Vec& p) {
  switch (s) {
    case System::cylindrical:
      return {p[0] * std::cos(p[1] * kDegree), p[0] * std::sin(p[1] * kDegree), p[2]};
    case System::polar:
      return {p[0] * std::sin(p[2] * kDegree) * std::cos(p[1] * kDegree),
              p[0] * std::sin(p[2] * kDegree) * std::sin(p[1] * kDegree), p[0] * std::cos(p[2] * kDegree)};
    default:
      return p;
  }
}

// The twelve sides: from corner, to corner, mid-side point (1-based), grouped by direction. Within a
// direction the four sides lie at (0,0), (1,0), (0,1), (1,1) of the two other directions.
constexpr int kSides[3][4][3] = {
    {{1, 2, 9}, {4, 3, 11}, {5, 6, 17}, {8, 7, 19}},   // direction 1 at (v, w)
    {{1, 4, 12}, {2, 3, 10}, {5, 8, 20}, {6, 7, 18}},  // direction 2 at (u, w)
    {{1, 5, 13}, {2, 6, 14}, {4, 8, 16}, {3, 7, 15}},  // direction 3 at (u, v)
};

// A side in the block's own coordinates: straight unless its mid-side point, as a Cartesian point,
// is off the origin; then the quadratic through it.
struct Side {
  Vec a, m, b;
  bool curved;
  Vec at(double u) const {
    Vec r;
    if (!curved) {
      for (int c = 0; c < 3; ++c) r[c] = a[c] + (b[c] - a[c]) * u;
    } else {
      const double la = (1 - u) * (1 - 2 * u), lm = 4 * u * (1 - u), lb = u * (2 * u - 1);
      for (int c = 0; c < 3; ++c) r[c] = la * a[c] + lm * m[c] + lb * b[c];
    }
    return r;
  }
};

// Faces of a block as ranges of its node grid: the two running indexes (p along axis pa, q along qb)
// and the fixed one (axis fixed at 0 or at its end).
struct FaceShape {
  int pa, qa, fixed_axis;
  bool at_end;
};
constexpr FaceShape kFaces[6] = {{0, 1, 2, false}, {0, 1, 2, true}, {0, 2, 1, false},
                                 {1, 2, 0, true},  {0, 2, 1, true}, {1, 2, 0, false}};

struct BlockGrid {
  std::array<int, 3> n{};  // divisions
  std::vector<Vec> xyz;    // (n1+1)(n2+1)(n3+1) Cartesian points of the block's frame, direction 1 fastest
  long long first_id = 0;  // id of its first node among all blocks' nodes
  bool left_handed = false;
  int index(int i, int j, int k) const { return i + (n[0] + 1) * (j + (n[1] + 1) * k); }
  int index(const std::array<int, 3>& ijk) const { return index(ijk[0], ijk[1], ijk[2]); }
};

std::array<int, 3> face_node(const BlockGrid& g, int f, int p, int q) {
  std::array<int, 3> ijk{};
  ijk[std::size_t(kFaces[f].pa)] = p;
  ijk[std::size_t(kFaces[f].qa)] = q;
  ijk[std::size_t(kFaces[f].fixed_axis)] = kFaces[f].at_end ? g.n[std::size_t(kFaces[f].fixed_axis)] : 0;
  return ijk;
}

struct FaceInfo {
  int block, face;
  int P, Q;                    // divisions along p and q
  std::array<Vec, 4> corners;  // (0,0), (P,0), (0,Q), (P,Q)
  Vec centre;
  Vec inward;  // from the face's middle node one layer into its block
};

FaceInfo face_info(const BlockGrid& g, int b, int f) {
  FaceInfo fi;
  fi.block = b;
  fi.face = f;
  fi.P = g.n[std::size_t(kFaces[f].pa)];
  fi.Q = g.n[std::size_t(kFaces[f].qa)];
  const int pp[4] = {0, fi.P, 0, fi.P}, qq[4] = {0, 0, fi.Q, fi.Q};
  fi.centre = {0, 0, 0};
  for (int c = 0; c < 4; ++c) {
    fi.corners[std::size_t(c)] = g.xyz[std::size_t(g.index(face_node(g, f, pp[c], qq[c])))];
    for (int d = 0; d < 3; ++d) fi.centre[std::size_t(d)] += fi.corners[std::size_t(c)][std::size_t(d)] / 4;
  }
  std::array<int, 3> mid = face_node(g, f, fi.P / 2, fi.Q / 2);
  std::array<int, 3> in = mid;
  in[std::size_t(kFaces[f].fixed_axis)] += kFaces[f].at_end ? -1 : 1;
  fi.inward = sub(g.xyz[std::size_t(g.index(in))], g.xyz[std::size_t(g.index(mid))]);
  return fi;
}

// Corners meet as the editor compares them: a squared distance below 1.0E-4 in single precision.
bool meet(const Vec& a, const Vec& b) {
  const float dx = float(a[0]) - float(b[0]), dy = float(a[1]) - float(b[1]), dz = float(a[2]) - float(b[2]);
  return dx * dx + dy * dy + dz * dz < 1.0e-4f;
}

// Union of node ids; the smaller id is the root, so the lower block's node wins.
struct Union {
  std::vector<long long> up;
  long long find(long long x) {
    while (up[std::size_t(x)] != x) {
      up[std::size_t(x)] = up[std::size_t(up[std::size_t(x)])];
      x = up[std::size_t(x)];
    }
    return x;
  }
  void join(long long a, long long b) {
    a = find(a);
    b = find(b);
    if (a == b) return;
    if (a < b)
      up[std::size_t(b)] = a;
    else
      up[std::size_t(a)] = b;
  }
};

// Shares the nodes of face fb of block gb with face fa of the lower block ga when the corners meet in
// some orientation, the blocks lie on opposite sides and the divisions agree.
void share_face(const BlockGrid& ga, const FaceInfo& fa, const BlockGrid& gb, const FaceInfo& fb, Union& u) {
  // Which corner of fa each corner of fb meets.
  std::array<int, 4> to{};
  std::array<bool, 4> used{};
  for (int c = 0; c < 4; ++c) {
    int hit = -1;
    for (int d = 0; d < 4; ++d)
      if (!used[std::size_t(d)] && meet(fb.corners[std::size_t(c)], fa.corners[std::size_t(d)])) {
        hit = d;
        break;
      }
    if (hit < 0) return;
    used[std::size_t(hit)] = true;
    to[std::size_t(c)] = hit;
  }
  // Opposite sides: the inward steps of the two blocks point to different sides of the face.
  const Vec normal = cross(sub(fa.corners[3], fa.corners[0]), sub(fa.corners[2], fa.corners[1]));
  if (!(dot(normal, fa.inward) * dot(normal, fb.inward) < 0)) return;
  // fa's (p, q) of each of its corners; fb's corners map on them.
  const int pa[4] = {0, fa.P, 0, fa.P}, qa[4] = {0, 0, fa.Q, fa.Q};
  const int p0 = pa[to[0]], q0 = qa[to[0]];
  const int dp1 = pa[to[1]] - p0, dq1 = qa[to[1]] - q0;  // fb's p axis in fa's indexes
  const int dp2 = pa[to[2]] - p0, dq2 = qa[to[2]] - q0;  // fb's q axis
  // fb's axes must run along fa's edges with the same divisions.
  if ((dp1 != 0) == (dq1 != 0) || (dp2 != 0) == (dq2 != 0)) return;
  if (std::abs(dp1 + dq1) != fb.P || std::abs(dp2 + dq2) != fb.Q) return;
  if (pa[to[3]] != p0 + dp1 + dp2 || qa[to[3]] != q0 + dq1 + dq2) return;
  const int sp1 = fb.P ? dp1 / fb.P : 0, sq1 = fb.P ? dq1 / fb.P : 0;
  const int sp2 = fb.Q ? dp2 / fb.Q : 0, sq2 = fb.Q ? dq2 / fb.Q : 0;
  for (int q = 0; q <= fb.Q; ++q)
    for (int p = 0; p <= fb.P; ++p) {
      const int ap = p0 + sp1 * p + sp2 * q, aq = q0 + sq1 * p + sq2 * q;
      const long long ida = ga.first_id + ga.index(face_node(ga, fa.face, ap, aq));
      const long long idb = gb.first_id + gb.index(face_node(gb, fb.face, p, q));
      u.join(ida, idb);
    }
}

// The points of a block's node grid by transfinite interpolation of its twelve sides in its own
// coordinates, then turned Cartesian.
void fill_grid(const Block& blk, BlockGrid& g) {
  for (int d = 0; d < 3; ++d) g.n[std::size_t(d)] = int(blk.stations[std::size_t(d)].size()) - 1;
  std::array<std::array<Side, 4>, 3> sides;
  for (int d = 0; d < 3; ++d)
    for (int e = 0; e < 4; ++e) {
      const auto& s = kSides[d][e];
      Side& side = sides[std::size_t(d)][std::size_t(e)];
      side.a = blk.points[std::size_t(s[0] - 1)];
      side.b = blk.points[std::size_t(s[1] - 1)];
      side.m = blk.points[std::size_t(s[2] - 1)];
      const Vec mc = to_cartesian(blk.system, side.m);
      side.curved = dot(mc, mc) > 1e-24;
    }
  const auto& t1 = blk.stations[0];
  const auto& t2 = blk.stations[1];
  const auto& t3 = blk.stations[2];
  // Sides sampled at their stations once.
  std::array<std::array<std::vector<Vec>, 4>, 3> on;
  for (int d = 0; d < 3; ++d)
    for (int e = 0; e < 4; ++e)
      for (double t : blk.stations[std::size_t(d)])
        on[std::size_t(d)][std::size_t(e)].push_back(sides[std::size_t(d)][std::size_t(e)].at(t));
  const auto& c = blk.points;
  g.xyz.assign(std::size_t(g.n[0] + 1) * std::size_t(g.n[1] + 1) * std::size_t(g.n[2] + 1), Vec{});
  for (int k = 0; k <= g.n[2]; ++k) {
    const double w = t3[std::size_t(k)];
    for (int j = 0; j <= g.n[1]; ++j) {
      const double v = t2[std::size_t(j)];
      for (int i = 0; i <= g.n[0]; ++i) {
        const double u = t1[std::size_t(i)];
        const double U[2] = {1 - u, u}, V[2] = {1 - v, v}, W[2] = {1 - w, w};
        Vec x{};
        for (int a = 0; a < 3; ++a) {
          const auto& e1 = on[0];
          const auto& e2 = on[1];
          const auto& e3 = on[2];
          double s = V[0] * W[0] * e1[0][std::size_t(i)][a] + V[1] * W[0] * e1[1][std::size_t(i)][a] +
                     V[0] * W[1] * e1[2][std::size_t(i)][a] + V[1] * W[1] * e1[3][std::size_t(i)][a];
          s += U[0] * W[0] * e2[0][std::size_t(j)][a] + U[1] * W[0] * e2[1][std::size_t(j)][a] +
               U[0] * W[1] * e2[2][std::size_t(j)][a] + U[1] * W[1] * e2[3][std::size_t(j)][a];
          s += U[0] * V[0] * e3[0][std::size_t(k)][a] + U[1] * V[0] * e3[1][std::size_t(k)][a] +
               U[0] * V[1] * e3[2][std::size_t(k)][a] + U[1] * V[1] * e3[3][std::size_t(k)][a];
          const double tri =
              W[0] * (V[0] * (U[0] * c[0][a] + U[1] * c[1][a]) + V[1] * (U[0] * c[3][a] + U[1] * c[2][a])) +
              W[1] * (V[0] * (U[0] * c[4][a] + U[1] * c[5][a]) + V[1] * (U[0] * c[7][a] + U[1] * c[6][a]));
          x[std::size_t(a)] = s - 2 * tri;
        }
        g.xyz[std::size_t(g.index(i, j, k))] = to_cartesian(blk.system, x);
      }
    }
  }
}

// Corner Jacobians of a hexahedron: each corner with its neighbours along directions 1, 2, 3.
constexpr int kCornerNeighbours[8][4] = {{0, 1, 3, 4}, {1, 2, 0, 5}, {2, 3, 1, 6}, {3, 0, 2, 7},
                                         {4, 7, 5, 0}, {5, 4, 6, 1}, {6, 5, 7, 2}, {7, 6, 4, 3}};

double min_corner_jacobian(const std::array<Vec, 8>& p) {
  double lo = 1e300;
  for (const auto& c : kCornerNeighbours) {
    const Vec& o = p[std::size_t(c[0])];
    lo = std::min(lo, triple(sub(p[std::size_t(c[1])], o), sub(p[std::size_t(c[2])], o), sub(p[std::size_t(c[3])], o)));
  }
  return lo;
}

}  // namespace

int collect_blocks(const formats::block_mesh_control::BlockMeshControl& c, std::vector<Block>& blocks,
                   std::string& why) {
  const int n = c.counts[0];
  if (c.mesh_path.empty()) return why = "no mesh path", exit_bad_input;
  if (n < 1) return why = "no blocks", exit_bad_input;
  if (c.counts[1] != int(c.points.size()) || c.counts[2] != int(c.systems.size()))
    return why = "counts do not match the records", exit_bad_input;
  std::map<int, System> systems;
  systems[0] = System::cartesian;
  for (const auto& s : c.systems) {
    if (s.k == 0 || systems.count(s.k)) return why = "system number 0 or repeated", exit_bad_input;
    systems[s.k] = s.k > 0 ? System::cylindrical : System::polar;
  }
  std::unordered_map<int, std::size_t> point_at;
  for (std::size_t p = 0; p < c.points.size(); ++p) {
    const auto& pt = c.points[p];
    if (pt.number < 1 || !point_at.emplace(pt.number, p).second)
      return why = "point number below 1 or repeated", exit_bad_input;
    if (!systems.count(pt.system)) return why = "point of an unknown system", exit_bad_input;
    for (float x : pt.xyz)
      if (!std::isfinite(x)) return why = "point that is not a number", exit_bad_input;
  }
  blocks.assign(std::size_t(n), Block{});
  for (int b = 1; b <= n; ++b) {
    const auto& rec = c.blocks[std::size_t(b - 1)];
    const auto& lists = c.lists[std::size_t(b - 1)];
    if (rec[0] != b || rec[1] != b || lists.block != b) return why = "block numbers out of order", exit_bad_input;
    Block& blk = blocks[std::size_t(b - 1)];
    int system = 0;
    for (int j = 0; j < 20; ++j) {
      auto at = point_at.find(rec[std::size_t(j + 2)]);
      if (at == point_at.end()) return why = "block names a point that is not listed", exit_bad_input;
      const auto& pt = c.points[at->second];
      if (j == 0) system = pt.system;
      if (pt.system != system) return why = "points of one block in different systems", exit_bad_input;
      for (int a = 0; a < 3; ++a) blk.points[std::size_t(j)][std::size_t(a)] = pt.xyz[std::size_t(a)];
    }
    blk.system = systems[system];
    for (int d = 0; d < 3; ++d) {
      const auto& l = lists.lengths[std::size_t(d)];
      if (int(l.size()) != lists.divisions[std::size_t(d)] || l.empty())
        return why = "element-length list of the wrong length", exit_bad_input;
      double total = 0;
      for (int x : l) {
        if (x < 1) return why = "element length below 1", exit_bad_input;
        total += x;
      }
      auto& st = blk.stations[std::size_t(d)];
      st.assign(1, 0.0);
      double run = 0;
      for (std::size_t i = 0; i < l.size(); ++i) {
        run += l[i];
        st.push_back(i + 1 == l.size() ? 1.0 : run / total);
      }
    }
  }
  return exit_ok;
}

int mesh_blocks(const std::vector<Block>& blocks, formats::generated_mesh::GeneratedMesh& mesh, std::string& why) {
  const int nb = int(blocks.size());
  // Count first: a damaged file must not make the node grids huge.
  long long elements = 0;
  for (const Block& blk : blocks)
    elements += (long long)(blk.stations[0].size() - 1) * (long long)(blk.stations[1].size() - 1) *
                (long long)(blk.stations[2].size() - 1);
  if (elements > formats::generated_mesh::max_count) return why = "more than 99999 elements", exit_too_large;

  std::vector<BlockGrid> grids(static_cast<std::size_t>(nb));
  long long ids = 0;
  for (int b = 0; b < nb; ++b) {
    BlockGrid& g = grids[std::size_t(b)];
    fill_grid(blocks[std::size_t(b)], g);
    g.first_id = ids;
    ids += (long long)g.xyz.size();
    // A block given in left-handed order is meshed mirrored, so its elements turn the right way.
    std::array<Vec, 8> corners;
    for (int c = 0; c < 8; ++c) {
      const int i = (c == 1 || c == 2 || c == 5 || c == 6) ? g.n[0] : 0;
      const int j = (c == 2 || c == 3 || c == 6 || c == 7) ? g.n[1] : 0;
      const int k = c >= 4 ? g.n[2] : 0;
      corners[std::size_t(c)] = g.xyz[std::size_t(g.index(i, j, k))];
    }
    double volume_sign = 0;
    for (const auto& cn : kCornerNeighbours) {
      const Vec& o = corners[std::size_t(cn[0])];
      volume_sign += triple(sub(corners[std::size_t(cn[1])], o), sub(corners[std::size_t(cn[2])], o),
                            sub(corners[std::size_t(cn[3])], o));
    }
    g.left_handed = volume_sign < 0;
  }
  // Faces of the blocks sorted by the x of their centres: a face can only meet one whose centre lies
  // within the corner tolerance.
  std::vector<FaceInfo> faces;
  faces.reserve(std::size_t(nb) * 6);
  for (int b = 0; b < nb; ++b)
    for (int f = 0; f < 6; ++f) faces.push_back(face_info(grids[std::size_t(b)], b, f));
  std::vector<std::size_t> by_x(faces.size());
  std::iota(by_x.begin(), by_x.end(), 0);
  std::sort(by_x.begin(), by_x.end(), [&](std::size_t a, std::size_t b) {
    return faces[a].centre[0] < faces[b].centre[0] || (faces[a].centre[0] == faces[b].centre[0] && a < b);
  });
  Union u;
  u.up.resize(std::size_t(ids));
  std::iota(u.up.begin(), u.up.end(), 0LL);
  for (std::size_t s = 0; s < by_x.size(); ++s) {
    const FaceInfo& fb = faces[by_x[s]];
    for (std::size_t t = s + 1; t < by_x.size() && faces[by_x[t]].centre[0] - fb.centre[0] <= 0.02; ++t) {
      const FaceInfo& other = faces[by_x[t]];
      if (other.block == fb.block) continue;
      const FaceInfo& lo = other.block < fb.block ? other : fb;
      const FaceInfo& hi = other.block < fb.block ? fb : other;
      share_face(grids[std::size_t(lo.block)], lo, grids[std::size_t(hi.block)], hi, u);
    }
  }

  // Nodes in creation order: a node's number is its root's, given when the root was created.
  std::vector<std::int32_t> number(static_cast<std::size_t>(ids), 0);
  int nn = 0;
  for (long long id = 0; id < ids; ++id) {
    const long long root = u.find(id);
    if (root == id) {
      if (nn >= formats::generated_mesh::max_count) return why = "more than 99999 nodes", exit_too_large;
      number[std::size_t(id)] = ++nn;
    } else {
      number[std::size_t(id)] = number[std::size_t(root)];
    }
  }
  mesh.coordinates.create(3, nn, 0.0f);
  for (const BlockGrid& g : grids)
    for (std::size_t l = 0; l < g.xyz.size(); ++l) {
      const long long id = g.first_id + (long long)l;
      if (u.find(id) != id) continue;
      float* p = mesh.coordinates.entry(number[std::size_t(id)]);
      for (int a = 0; a < 3; ++a) p[a] = float(g.xyz[l][std::size_t(a)]);
    }

  mesh.connectivity.create(8, int(elements), 0);
  mesh.object_ids.create(int(elements), 0);
  int e = 0;
  for (int b = 0; b < nb; ++b) {
    const BlockGrid& g = grids[std::size_t(b)];
    for (int k = 0; k < g.n[2]; ++k)
      for (int j = 0; j < g.n[1]; ++j)
        for (int i = 0; i < g.n[0]; ++i) {
          std::array<int, 8> local = {
              g.index(i, j, k),     g.index(i + 1, j, k),     g.index(i + 1, j + 1, k),     g.index(i, j + 1, k),
              g.index(i, j, k + 1), g.index(i + 1, j, k + 1), g.index(i + 1, j + 1, k + 1), g.index(i, j + 1, k + 1)};
          if (g.left_handed) local = {local[0], local[3], local[2], local[1], local[4], local[7], local[6], local[5]};
          ++e;
          mesh.object_ids(e) = b + 1;
          std::array<Vec, 8> p;
          for (int c = 0; c < 8; ++c) {
            const std::int32_t node = number[std::size_t(g.first_id + local[std::size_t(c)])];
            mesh.connectivity(c + 1, e) = node;
            const float* x = mesh.coordinates.entry(node);
            p[std::size_t(c)] = {x[0], x[1], x[2]};
          }
          if (!(min_corner_jacobian(p) > 0))
            return why = "block " + std::to_string(b + 1) + " folds over: an element is turned inside out", exit_folded;
        }
  }
  return exit_ok;
}

}  // namespace grovik3
