// Tool contact of the model's surface nodes: a node on a tool's surface is coded for the tool, a
// coded node is put back onto the surface when it has moved behind it, kept when it lies in front
// within the tolerance, and released (and offered to the other tools) when it has moved away.
//
// Contact detection tries only the facets whose box, widened by the reach of the test, holds the
// node: a uniform grid on those boxes gives them in facet order, so the first touching facet is the
// one the plain loop finds. Facets of zero area are passed over, and no node is moved along a
// direction that cannot be formed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "editor/gap_closing.hpp"

namespace editor {

namespace {

constexpr float tiny = 1.0e-12f;  // below this a denominator or a normal sum gives no direction
// Side products above this small negative value count as inside, so a foot lying on an edge counts
// as inside the triangle.
constexpr double inside_slack = -1.0e-12;

Point sub(const Point& p, const Point& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
float dot(const Point& p, const Point& q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }
Point cross(const Point& p, const Point& q) {
  return {p[1] * q[2] - p[2] * q[1], p[2] * q[0] - p[0] * q[2], p[0] * q[1] - p[1] * q[0]};
}
float norm(const Point& p) { return std::sqrt(dot(p, p)); }

// A copy of one tool's surface triangles, with a unit normal for each usable facet.
struct Tool {
  std::int32_t facets = 0, points = 0;
  std::vector<Point> v;                        // points, 0-based
  std::vector<std::array<std::int32_t, 3>> f;  // corners as point numbers from 1
  std::vector<Point> normal;
  std::vector<char> usable;  // corners in range and area not zero

  // The facet is counted from 0 and the corner from 0 to 2, while the stored point numbers count
  // from 1, hence the - 1.
  const Point& corner(std::int32_t facet, int k) const {
    return v[static_cast<std::size_t>(f[static_cast<std::size_t>(facet)][static_cast<std::size_t>(k)] - 1)];
  }
};

// Returns an empty tool, with no facets, when t lies outside the tool slots or a surface table is
// missing.
Tool load_tool(const core::ModelMesh& m, std::int32_t t) {
  Tool tool;
  if (t < 1 || t > core::tool_slots || !m.tool_surface_facet_counts.exists() || !m.tool_surface_facets.exists() ||
      !m.tool_surface_nodes.exists())
    return tool;
  const std::int32_t points = std::min(m.tool_surface_nodes.extent(2), m.tool_surface_node_counts.exists()
                                                                           ? std::max(m.tool_surface_node_counts(t), 0)
                                                                           : m.tool_surface_nodes.extent(2));
  tool.points = std::max(points, 0);
  // The facet count is clamped to the facets stored for the tool.
  tool.facets = std::clamp(m.tool_surface_facet_counts(t), 0, m.tool_surface_facets.extent(2));
  // Points beyond the point count may still be named by facets: take every stored point place.
  const std::int32_t places = m.tool_surface_nodes.extent(2);
  tool.v.resize(static_cast<std::size_t>(places));
  for (std::int32_t j = 1; j <= places; ++j)
    for (int i = 1; i <= 3; ++i)
      tool.v[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(i - 1)] = m.tool_surface_nodes(t, j, i);
  tool.f.resize(static_cast<std::size_t>(tool.facets));
  tool.normal.resize(tool.f.size());
  tool.usable.assign(tool.f.size(), 0);
  for (std::int32_t k = 1; k <= tool.facets; ++k) {
    auto& c = tool.f[static_cast<std::size_t>(k - 1)];
    bool ok = true;
    for (int i = 1; i <= 3; ++i) {
      c[static_cast<std::size_t>(i - 1)] = m.tool_surface_facets(t, k, i);
      ok = ok && c[static_cast<std::size_t>(i - 1)] >= 1 && c[static_cast<std::size_t>(i - 1)] <= places;
    }
    // A facet with a corner outside the stored points stays unusable, and its normal stays zero.
    if (!ok) continue;
    // The normal is (v3 − v1) × (v2 − v1), the same orientation that relate_node_to_tool_facet
    // uses. For example, v1 = (0,0,0), v2 = (1,0,0) and v3 = (0,1,0) give (0,0,-1).
    const Point w =
        cross(sub(tool.corner(k - 1, 2), tool.corner(k - 1, 0)), sub(tool.corner(k - 1, 1), tool.corner(k - 1, 0)));
    const float len = norm(w);
    if (!(len > tiny)) continue;
    tool.normal[static_cast<std::size_t>(k - 1)] = {w[0] / len, w[1] / len, w[2] / len};
    tool.usable[static_cast<std::size_t>(k - 1)] = 1;
  }
  return tool;
}

// The facets whose widened boxes hold a point, in facet order.
struct FacetGrid {
  // lo is the grid origin, cell is the edge length of a cell, and dim is the number of cells per
  // axis.
  float lo[3] = {0, 0, 0}, cell = 1.0f;
  int dim[3] = {0, 0, 0};
  // The facets of cell c are items[first[c]] up to items[first[c + 1]].
  std::vector<std::int32_t> first, items;

  void build(const Tool& t, float widen) {
    std::vector<std::array<float, 6>> box;
    box.reserve(t.f.size());
    float glo[3] = {1e30f, 1e30f, 1e30f}, ghi[3] = {-1e30f, -1e30f, -1e30f};
    double extent_sum = 0.0;
    std::size_t used = 0;
    for (std::size_t k = 0; k < t.f.size(); ++k) {
      // An unusable facet keeps an empty box and never enters the grid.
      std::array<float, 6> b{1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
      if (t.usable[k]) {
        for (int c = 0; c < 3; ++c)
          for (int i = 0; i < 3; ++i) {
            b[static_cast<std::size_t>(i)] =
                std::min(b[static_cast<std::size_t>(i)],
                         t.corner(static_cast<std::int32_t>(k), c)[static_cast<std::size_t>(i)] - widen);
            b[static_cast<std::size_t>(i + 3)] =
                std::max(b[static_cast<std::size_t>(i + 3)],
                         t.corner(static_cast<std::int32_t>(k), c)[static_cast<std::size_t>(i)] + widen);
          }
        for (int i = 0; i < 3; ++i) {
          glo[i] = std::min(glo[i], b[static_cast<std::size_t>(i)]);
          ghi[i] = std::max(ghi[i], b[static_cast<std::size_t>(i + 3)]);
        }
        extent_sum += std::max({b[3] - b[0], b[4] - b[1], b[5] - b[2]});
        ++used;
      }
      box.push_back(b);
    }
    // Without a usable facet the grid stays empty, and at returns no facets.
    if (used == 0) return;
    // The cell edge is the mean of each facet's largest box side, at least 1e-3. For example,
    // facets with largest sides 2 and 4 give a cell of 3.
    cell = std::max(static_cast<float>(extent_sum / static_cast<double>(used)), 1.0e-3f);
    // The cell grows by half until the grid has no more than 8 cells per facet plus 64. For
    // example, 10 facets allow 144 cells: a span of 30 needs 11³ cells at edge 3, 7³ at 4.5, and
    // 5³ = 125 at 6.75.
    const double limit = 8.0 * static_cast<double>(used) + 64.0;
    for (;;) {
      double cells = 1.0;
      for (int i = 0; i < 3; ++i) {
        lo[i] = glo[i];
        dim[i] = static_cast<int>(std::floor((ghi[i] - glo[i]) / cell)) + 1;
        cells *= dim[i];
      }
      if (cells <= limit) break;
      cell *= 1.5f;
    }
    const std::size_t cells =
        static_cast<std::size_t>(dim[0]) * static_cast<std::size_t>(dim[1]) * static_cast<std::size_t>(dim[2]);
    first.assign(cells + 1, 0);
    auto range = [&](const std::array<float, 6>& b, int i, int& a, int& z) {
      a = std::clamp(static_cast<int>(std::floor((b[static_cast<std::size_t>(i)] - lo[i]) / cell)), 0, dim[i] - 1);
      z = std::clamp(static_cast<int>(std::floor((b[static_cast<std::size_t>(i + 3)] - lo[i]) / cell)), 0, dim[i] - 1);
    };
    // Pass 0 counts the facets of each cell into first[c + 1]. Pass 1 turns the counts into start
    // offsets and fills the cells in increasing facet number, so each cell lists its facets in
    // facet order.
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::int32_t> fill;
      if (pass == 1) {
        for (std::size_t c = 1; c <= cells; ++c) first[c] += first[c - 1];
        items.resize(static_cast<std::size_t>(first[cells]));
        fill.assign(first.begin(), first.end() - 1);
      }
      for (std::size_t k = 0; k < box.size(); ++k) {
        if (!t.usable[k]) continue;
        int a[3], z[3];
        for (int i = 0; i < 3; ++i) range(box[k], i, a[i], z[i]);
        for (int x = a[0]; x <= z[0]; ++x)
          for (int y = a[1]; y <= z[1]; ++y)
            for (int w = a[2]; w <= z[2]; ++w) {
              // The cell index is x + dim0 · (y + dim1 · z), the same formula that at uses.
              const std::size_t c =
                  static_cast<std::size_t>(x) +
                  static_cast<std::size_t>(dim[0]) *
                      (static_cast<std::size_t>(y) + static_cast<std::size_t>(dim[1]) * static_cast<std::size_t>(w));
              if (pass == 0)
                ++first[c + 1];
              else
                items[static_cast<std::size_t>(fill[c]++)] = static_cast<std::int32_t>(k);
            }
      }
    }
  }

  // The facets of the cell holding p (none outside the grid).
  std::pair<const std::int32_t*, const std::int32_t*> at(const Point& p) const {
    if (first.empty()) return {nullptr, nullptr};
    int q[3];
    for (int i = 0; i < 3; ++i) {
      const float r = std::floor((p[static_cast<std::size_t>(i)] - lo[i]) / cell);
      // The negated test also rejects a NaN coordinate.
      if (!(r >= 0.0f) || r >= static_cast<float>(dim[i])) return {nullptr, nullptr};
      q[i] = static_cast<int>(r);
    }
    const std::size_t c =
        static_cast<std::size_t>(q[0]) +
        static_cast<std::size_t>(dim[0]) *
            (static_cast<std::size_t>(q[1]) + static_cast<std::size_t>(dim[1]) * static_cast<std::size_t>(q[2]));
    return {items.data() + first[c], items.data() + first[c + 1]};
  }
};

// The facet test: the plane within the tolerance, and the foot inside the triangle or an edge or a
// corner near enough (a wide capture for codes above 9000).
bool facet_touches(const Point& p, bool wide, const Tool& t, std::int32_t k) {
  const Point& v1 = t.corner(k, 0);
  const Point& v2 = t.corner(k, 1);
  const Point& v3 = t.corner(k, 2);
  const Point& n = t.normal[static_cast<std::size_t>(k)];
  const Point a = sub(v1, p);
  // The node must first lie within the tolerance of the facet's plane.
  if (!(std::fabs(dot(n, a)) <= contact_tolerance)) return false;
  const NearestEdge e = find_nearest_facet_edge(p, v1, v2, v3);
  // An edge counts only when the foot of the node falls along it (edge is not 0).
  const bool edge_hit = e.edge != 0 && (e.distance <= contact_tolerance || (wide && e.distance <= wide_capture));
  const Point b = sub(v2, p), c = sub(v3, p);
  const NearestVertex cv = find_nearest_facet_vertex(a, b, c);
  const bool corner_hit = cv.distance <= contact_tolerance;
  // Any near edge or near corner accepts the facet before the inside test is made.
  if ((wide && cv.distance <= wide_capture) || edge_hit || corner_hit) return true;
  const auto sp = compute_triangle_side_products(a, b, c, n);
  return sp[0] >= inside_slack && sp[1] >= inside_slack && sp[2] >= inside_slack;
}

// Codes 100, 10 and 1 pick x, y and z in turn. A facet is passed over when all three of its
// corners have that coordinate below contact_tolerance; any other code passes nothing over.
bool passed_over(float code, const Tool& t, std::int32_t k) {
  int axis = -1;
  if (code == 100.0f) axis = 0;
  if (code == 10.0f) axis = 1;
  if (code == 1.0f) axis = 2;
  if (axis < 0) return false;
  for (int c = 0; c < 3; ++c)
    if (!(t.corner(k, c)[static_cast<std::size_t>(axis)] < contact_tolerance)) return false;
  return true;
}

// The index of a code is its class: bits 4, 2 and 1 of the index match the hundreds, tens and
// units digits. For example, class 5 is code 101.
constexpr float symmetry_codes[8] = {0.0f, 1.0f, 10.0f, 11.0f, 100.0f, 101.0f, 110.0f, 111.0f};

// The fixed coordinates of a class below 8 (hundreds: x, tens: y, units: z).
std::array<bool, 3> free_coordinates(std::int32_t cls) { return {(cls & 4) == 0, (cls & 2) == 0, (cls & 1) == 0}; }

// The per-node plane of classes from 10 on: the coordinate axis along which the target direction
// has its smallest part, so that the move keeps that coordinate and stays well formed.
Point plane_axis(const Point& d) {
  // A tie keeps the lower axis. For example, d = (3, -1, 2) gives f = (0, 1, 0).
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(d[static_cast<std::size_t>(i)]) < std::fabs(d[static_cast<std::size_t>(k)])) k = i;
  Point f{0, 0, 0};
  f[static_cast<std::size_t>(k)] = 1.0f;
  return f;
}

// d with its part along f dropped, scaled so that its component along d keeps its length.
bool in_plane_move(const Point& d, const Point& f, Point& out) {
  // For example, d = (1,1,0) and f = (0,1,0) give r = (1,0,0), rr = 1 and dd = 2, so out =
  // (2,0,0); its component along d is 2/√2 = |d|.
  const float along = dot(d, f);
  const Point r = {d[0] - along * f[0], d[1] - along * f[1], d[2] - along * f[2]};
  const float rr = dot(r, r), dd = dot(d, d);
  if (!(rr > tiny)) return false;
  const float scale = dd / rr;
  out = {r[0] * scale, r[1] * scale, r[2] * scale};
  return true;
}

// Normalised sum of the normals of the tool's facets that contain every point named.
bool summed_normal(const Tool& t, std::int32_t p1, std::int32_t p2, bool distinct, Point& out) {
  std::vector<std::int32_t> with;
  for (std::int32_t k = 0; k < t.facets; ++k) {
    if (!t.usable[static_cast<std::size_t>(k)]) continue;
    const auto& c = t.f[static_cast<std::size_t>(k)];
    const bool has1 = c[0] == p1 || c[1] == p1 || c[2] == p1;
    // A p2 of 0 asks only for p1, which is how the corner case calls it.
    const bool has2 = p2 == 0 || c[0] == p2 || c[1] == p2 || c[2] == p2;
    if (has1 && has2) with.push_back(k);
  }
  Point s{0, 0, 0};
  for (std::size_t i = 0; i < with.size(); ++i) {
    const Point& n = t.normal[static_cast<std::size_t>(with[i])];
    // With distinct set, a normal equal to a later one is skipped, so each direction is added
    // once.
    if (distinct) {
      bool repeated = false;
      for (std::size_t j = i + 1; j < with.size() && !repeated; ++j)
        repeated = norm(sub(n, t.normal[static_cast<std::size_t>(with[j])])) <= 1.0e-15f;
      if (repeated) continue;
    }
    for (int q = 0; q < 3; ++q) s[static_cast<std::size_t>(q)] += n[static_cast<std::size_t>(q)];
  }
  const float len = norm(s);
  // Opposing normals that cancel give no direction, and the caller leaves the node alone.
  if (!(len > tiny)) return false;
  out = {s[0] / len, s[1] / len, s[2] / len};
  return true;
}

// The state of one pass for one tool. Tools are loaded when first needed, and the two grids serve
// only this pass's own tool, one for each reach of the test.
struct Run {
  std::int32_t tool, tool_count;
  core::ModelMesh& m;
  std::vector<Tool> tools;  // index t - 1, loaded on demand
  std::vector<char> loaded;
  bool fast;
  FacetGrid narrow, wide;
  bool narrow_built = false, wide_built = false;

  const Tool& get(std::int32_t t) {
    if (!loaded[static_cast<std::size_t>(t - 1)]) {
      tools[static_cast<std::size_t>(t - 1)] = load_tool(m, t);
      loaded[static_cast<std::size_t>(t - 1)] = 1;
    }
    return tools[static_cast<std::size_t>(t - 1)];
  }

  Point node(std::int32_t v) const {
    return {m.NodeCoordinates(1, v), m.NodeCoordinates(2, v), m.NodeCoordinates(3, v)};
  }

  // The first facet of tool t that touches p, in facet order; -1 for none.
  template <typename Skip>
  std::int32_t first_touching(std::int32_t t, const Point& p, float code, Skip skip) {
    const Tool& tl = get(t);
    // Codes whose magnitude exceeds 9000 (classes from 10 on, and every negative contact code) use
    // the wide capture.
    const bool w = std::fabs(code) > 9000.0f;
    // Only the pass's own tool uses a grid in fast mode; other tools, which release tests, always
    // go through the plain loop.
    if (fast && t == tool) {
      FacetGrid& g = w ? wide : narrow;
      bool& built = w ? wide_built : narrow_built;
      if (!built) {
        // A little beyond the reach of the test, so that no rounding loses a facet.
        g.build(tl, (w ? wide_capture : contact_tolerance) + contact_tolerance + 1.0e-3f);
        built = true;
      }
      const auto [b, e] = g.at(p);
      for (const std::int32_t* k = b; k != e; ++k)
        if (facet_touches(p, w, tl, *k) && !skip(tl, *k)) return *k;
      return -1;
    }
    for (std::int32_t k = 0; k < tl.facets; ++k)
      if (tl.usable[static_cast<std::size_t>(k)] && facet_touches(p, w, tl, k) && !skip(tl, k)) return k;
    return -1;
  }

  void detect(std::int32_t j, std::int32_t v, float code) {
    // Only the eight symmetry codes and codes from 10000 up have a class; any other code is left
    // alone.
    const std::int32_t cls = symmetry_class(code);
    if (cls < 0) return;
    const std::int32_t k =
        first_touching(tool, node(v), code, [code](const Tool& t, std::int32_t f) { return passed_over(code, t, f); });
    if (k < 0) return;
    // Before the last tool, the list entry is negated so that later tools' passes skip the node;
    // the last tool's pass turns it positive again.
    if (tool < tool_count) m.surface_node_list(j) = -v;
    m.node_symmetry_codes(v) = tool_contact_code(cls, tool);
  }

  void reproject(std::int32_t j, std::int32_t v, float code) {
    if (tool < tool_count) m.surface_node_list(j) = -v;
    // For example, code -12113 gives r = 12113 and class 12.
    const std::int32_t r = static_cast<std::int32_t>(-code);
    const std::int32_t cls = r / 1000;
    const Tool& t = get(tool);
    const Point p = node(v);
    float di = 0, de = 0, dv = 0;
    std::int32_t fi = -1, fe = -1, fv = -1;
    int edge = 0, corner = 0;
    // Each usable facet is checked for three candidates: the nearest plane among facets whose foot
    // lies inside, the nearest edge with a foot along it, and the nearest corner.
    for (std::int32_t k = 0; k < t.facets; ++k) {
      if (!t.usable[static_cast<std::size_t>(k)]) continue;
      const FacetRelation rel = relate_node_to_tool_facet(p, t.corner(k, 0), t.corner(k, 1), t.corner(k, 2));
      const auto sp = compute_triangle_side_products(rel.a, rel.b, rel.c, rel.n);
      if (sp[0] >= inside_slack && sp[1] >= inside_slack && sp[2] >= inside_slack &&
          (fi < 0 || rel.plane_distance < di)) {
        fi = k;
        di = rel.plane_distance;
      }
      const NearestEdge e = find_nearest_facet_edge(p, t.corner(k, 0), t.corner(k, 1), t.corner(k, 2));
      if (e.edge != 0 && (fe < 0 || e.distance < de)) {
        fe = k;
        de = e.distance;
        edge = e.edge;
      }
      const NearestVertex c = find_nearest_facet_vertex(rel.a, rel.b, rel.c);
      if (fv < 0 || c.distance < dv) {
        fv = k;
        dv = c.distance;
        corner = c.corner;
      }
    }
    if (fv < 0) return;  // a tool without usable facets leaves the node alone
    // A missing plane or edge candidate gets a distance above dv, so the corner wins over it.
    if (fi < 0) di = 2.0f * dv + 1.0e-10f;
    if (fe < 0) de = 2.0f * dv + 1.0e-10f;

    Point target_step{0, 0, 0};  // P to its foot on the chosen feature, for the move
    float s = 0.0f, distance = 0.0f;
    enum { inside, on_edge, on_corner } chosen = inside;
    // A tie favours the plane over the edge, and either of them over the corner. For example, di =
    // 0.3, de = 0.2 and dv = 0.5 choose the edge.
    if (de > dv && di > dv)
      chosen = on_corner;
    else if (di > de)
      chosen = on_edge;
    if (chosen == inside) {
      const Point& n = t.normal[static_cast<std::size_t>(fi)];
      // s = n · (v1 − p) is negative when p lies on the side the normal points to. The step s · n
      // takes p onto the plane.
      s = dot(n, sub(t.corner(fi, 0), p));
      distance = s;
      target_step = {n[0] * s, n[1] * s, n[2] * s};
    } else if (chosen == on_edge) {
      // Edge e joins corners e − 1 and e mod 3 (counting from 0), which is the numbering
      // find_nearest_facet_edge uses. For example, edge 3 joins corners 2 and 0.
      const std::int32_t e1 = t.f[static_cast<std::size_t>(fe)][static_cast<std::size_t>(edge - 1)];
      const std::int32_t e2 = t.f[static_cast<std::size_t>(fe)][static_cast<std::size_t>(edge % 3)];
      Point nsum;
      // The side is judged by the summed normals of the facets sharing the edge; without a
      // direction the node stays where it is.
      if (!summed_normal(t, e1, e2, false, nsum)) return;
      const Point& p1 = t.v[static_cast<std::size_t>(e1 - 1)];
      const Point& p2 = t.v[static_cast<std::size_t>(e2 - 1)];
      const Point d = sub(p1, p);
      s = dot(nsum, d);
      const Point along = sub(p2, p1);
      const float len = norm(along);
      if (!(len > tiny)) return;
      const Point u = {along[0] / len, along[1] / len, along[2] / len};
      const float du = dot(d, u);
      // This is the perpendicular from p to the edge line.
      target_step = {d[0] - du * u[0], d[1] - du * u[1], d[2] - du * u[2]};
      distance = norm(target_step);
    } else {
      const std::int32_t vc = t.f[static_cast<std::size_t>(fv)][static_cast<std::size_t>(corner - 1)];
      Point nsum;
      if (!summed_normal(t, vc, 0, true, nsum)) return;
      const Point& q = t.v[static_cast<std::size_t>(vc - 1)];
      target_step = sub(q, p);
      s = dot(nsum, target_step);
      distance = norm(target_step);
    }

    // A node on the normal's side is moved onto the chosen feature; otherwise it is kept within
    // the tolerance and released beyond it.
    if (s < 0.0f) {
      move(v, cls, chosen == on_corner, chosen == inside ? 0 : 1, target_step);
      return;
    }
    if (distance <= contact_tolerance) return;
    release(v, code, cls);
  }

  // Moves node v by `step` in its free coordinates: onto the target for a corner; for the plane and
  // the edge line, scaled so that the node still reaches them.
  void move(std::int32_t v, std::int32_t cls, bool corner, int, const Point& step) {
    Point d{0, 0, 0};
    // From class 10 on, a corner step drops its part along plane_axis, and a plane or edge step is
    // rescaled by in_plane_move.
    if (cls >= 10) {
      if (corner) {
        const Point f = plane_axis(step);
        const float along = dot(step, f);
        d = {step[0] - along * f[0], step[1] - along * f[1], step[2] - along * f[2]};
      } else if (!in_plane_move(step, plane_axis(step), d)) {
        return;
      }
    } else {
      // Class 7 fixes all three coordinates, so the node never moves.
      if (cls == 7) return;
      const auto fr = free_coordinates(cls);
      if (corner) {
        for (int i = 0; i < 3; ++i)
          d[static_cast<std::size_t>(i)] = fr[static_cast<std::size_t>(i)] ? step[static_cast<std::size_t>(i)] : 0.0f;
      } else {
        // The plane step s n or the edge step w: each free coordinate by its part times |step|² over
        // the sum of the free parts squared.
        const float len2 = dot(step, step);
        // For example, class 4 (x fixed) with step (0.1, 0, -0.2) gives len2 = 0.05 and den =
        // 0.04, so d = (0, 0, -0.25).
        float den = 0.0f;
        for (int i = 0; i < 3; ++i)
          if (fr[static_cast<std::size_t>(i)])
            den += step[static_cast<std::size_t>(i)] * step[static_cast<std::size_t>(i)];
        if (!(den > tiny) || !(len2 > 0.0f)) return;
        for (int i = 0; i < 3; ++i)
          d[static_cast<std::size_t>(i)] =
              fr[static_cast<std::size_t>(i)] ? step[static_cast<std::size_t>(i)] * len2 / den : 0.0f;
      }
    }
    for (int i = 0; i < 3; ++i) m.NodeCoordinates(i + 1, v) += d[static_cast<std::size_t>(i)];
  }

  void release(std::int32_t v, float code, std::int32_t cls) {
    float released;
    // The code released depends on the class. Classes 0 to 7 get their symmetry code; for example,
    // class 3 gives 11.
    if (cls >= 0 && cls <= 7) {
      released = symmetry_codes[cls];
    } else if (cls == 10) {
      // For example, code -10113 gives r = 113, which becomes 110, and then 10110.
      std::int32_t r = static_cast<std::int32_t>(-code) - 10000;
      if ((r >= 101 && r <= 109))
        r = 100;
      else if ((r >= 111 && r <= 119) || (r >= 211 && r <= 219))
        r = 110;
      released = static_cast<float>(10000 + r);
    } else if (cls == 11 || cls == 12 || cls == 14) {
      released = static_cast<float>(cls * 1000 + 110);
    } else {
      released = static_cast<float>(cls * 1000 + tool);
    }
    m.node_symmetry_codes(v) = released;
    const Point p = node(v);
    // The other tools are tried in number order, with the released code deciding the reach of the
    // test, and the first touching tool receives the contact.
    for (std::int32_t t2 = 1; t2 <= tool_count; ++t2) {
      if (t2 == tool) continue;
      if (first_touching(t2, p, released, [](const Tool&, std::int32_t) { return false; }) >= 0) {
        m.node_symmetry_codes(v) = tool_contact_code(cls, t2);
        return;
      }
    }
  }
};

void snap(std::int32_t tool, std::int32_t tool_count, core::ModelMesh& m, bool fast) {
  // Returns without a change when the tool is out of range or the tool count exceeds the tool
  // slots.
  if (tool < 1 || tool > tool_count || tool_count > core::tool_slots) return;
  const std::int32_t nn = std::min(m.node_count, m.NodeCoordinates.exists() ? m.NodeCoordinates.extent(2) : 0);
  // The surface list and the codes must exist, with a code for every node read.
  if (!m.surface_node_list.exists() || !m.node_symmetry_codes.exists() || m.node_symmetry_codes.extent() < nn) return;
  Run run{tool,
          tool_count,
          m,
          std::vector<Tool>(static_cast<std::size_t>(tool_count)),
          std::vector<char>(static_cast<std::size_t>(tool_count), 0),
          fast,
          {},
          {}};
  const std::int32_t count = std::min(m.surface_node_count, m.surface_node_list.extent());
  for (std::int32_t j = 1; j <= count; ++j) {
    const std::int32_t e = m.surface_node_list(j);
    // Zero entries are skipped. Negated entries are skipped too, and the last tool's pass turns
    // them positive again.
    if (e == 0) continue;
    if (e < 0) {
      if (tool == tool_count) m.surface_node_list(j) = -e;
      continue;
    }
    if (e > nn) continue;
    const float c = m.node_symmetry_codes(e);
    // Non-negative codes are tested for a new contact, and contacts of this tool are reprojected;
    // contacts of other tools are left as they are.
    if (c >= 0.0f) {
      run.detect(j, e, c);
    } else if (contact_tool(c, tool_count) == tool) {
      run.reproject(j, e, c);
    }
  }
}

}  // namespace

std::int32_t contact_tool(float code, std::int32_t tool_count) {
  // Non-negative codes, NaN, and codes at or below -2e9 give 0.
  if (!(code < 0.0f) || !(code > -2.0e9f)) return 0;
  std::int32_t r = static_cast<std::int32_t>(-code);
  // For example, -12113 gives 113, then 13, then 3, which is the tool that tool_contact_code(12,
  // 3) encoded.
  r %= 1000;
  if (r >= 100) r %= 100;
  if (r >= 10) r -= 10;
  return r >= 1 && r <= tool_count ? r : 0;
}

std::int32_t symmetry_class(float code) {
  for (int k = 0; k < 8; ++k)
    if (code == symmetry_codes[k]) return k;
  // For example, 12110 gives class 12; negative contact codes give -1.
  if (code >= 10000.0f && code < 2.0e9f) return static_cast<std::int32_t>(code) / 1000;
  return -1;
}

// For example, class 0 with tool 2 gives -112, and class 12 with tool 3 gives -12113.
float tool_contact_code(std::int32_t cls, std::int32_t tool) { return -static_cast<float>(cls * 1000 + 110 + tool); }

FacetRelation relate_node_to_tool_facet(const Point& p, const Point& v1, const Point& v2, const Point& v3) {
  FacetRelation r;
  r.a = sub(v1, p);
  r.b = sub(v2, p);
  r.c = sub(v3, p);
  const Point w = cross(sub(v3, v1), sub(v2, v1));
  const float len = norm(w);
  // A degenerate facet leaves n unset by this function.
  r.degenerate = !(len > tiny);
  if (!r.degenerate) r.n = {w[0] / len, w[1] / len, w[2] / len};
  r.plane_distance = std::fabs(dot(r.n, r.a));
  return r;
}

// Edge i + 1 runs from corner i to corner i + 1. It is taken only when the foot of p falls on the
// segment, widened by about 1e-6 at each end; the result is edge 0 when no edge qualifies.
NearestEdge find_nearest_facet_edge(const Point& p, const Point& v1, const Point& v2, const Point& v3) {
  const Point* corners[3] = {&v1, &v2, &v3};
  NearestEdge best;
  for (int i = 0; i < 3; ++i) {
    const Point& s = *corners[i];
    const Point& e = *corners[(i + 1) % 3];
    const Point along = sub(e, s);
    const float length = norm(along);
    if (!(length > tiny)) continue;
    const Point u = {along[0] / length, along[1] / length, along[2] / length};
    const Point sp = sub(s, p);
    const float a = dot(sp, u), b = dot(sub(e, p), u);
    if (!(a * b <= 0.0f || std::fabs(a + b) <= length + 2.0e-6f)) continue;
    const float d = norm({sp[0] - a * u[0], sp[1] - a * u[1], sp[2] - a * u[2]});
    if (best.edge == 0 || d < best.distance) {
      best.edge = i + 1;
      best.distance = d;
    }
  }
  return best;
}

NearestVertex find_nearest_facet_vertex(const Point& a, const Point& b, const Point& c) {
  // A tie keeps the lower corner number.
  NearestVertex v{1, norm(a)};
  const float db = norm(b), dc = norm(c);
  if (db < v.distance) v = {2, db};
  if (dc < v.distance) v = {3, dc};
  return v;
}

// Each product (p × q) · n is taken in double. All three at or above inside_slack place the foot
// inside the triangle, for the normal orientation used throughout this file.
std::array<double, 3> compute_triangle_side_products(const Point& a, const Point& b, const Point& c, const Point& n) {
  auto side = [&n](const Point& p, const Point& q) {
    // (p x q) . n in double
    const double x = static_cast<double>(p[1]) * q[2] - static_cast<double>(p[2]) * q[1];
    const double y = static_cast<double>(p[2]) * q[0] - static_cast<double>(p[0]) * q[2];
    const double z = static_cast<double>(p[0]) * q[1] - static_cast<double>(p[1]) * q[0];
    return x * n[0] + y * n[1] + z * n[2];
  };
  return {side(b, a), side(c, b), side(a, c)};
}

Point compute_tool_facet_normal(const Point& v1, const Point& v2, const Point& v3) {
  // With p = v1, the relation gives the facet normal in the same orientation that load_tool uses.
  return relate_node_to_tool_facet(v1, v1, v2, v3).n;
}

void snap_nodes_to_facing_surface(std::int32_t tool, std::int32_t tool_count, core::ModelMesh& m) {
  // Uses the facet grid for the tool's own contact tests.
  snap(tool, tool_count, m, true);
}

void snap_nodes_to_facing_surface_literal(std::int32_t tool, std::int32_t tool_count, core::ModelMesh& m) {
  // Tests every facet in order, without a grid.
  snap(tool, tool_count, m, false);
}

}  // namespace editor
