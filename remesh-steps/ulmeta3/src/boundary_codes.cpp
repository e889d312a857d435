/*
 * Computes symmetry codes for the boundary nodes of a hexahedral mesh and filters its boundary
 * list. code_boundary collects the boundary face nodes and marks them as listed. For each active
 * plane, in the order xy, yz, zx or xy, angle plane, y = 0, it finds a seed face and spreads that
 * face's code with merge_code over every listed face coplanar with it. A listed face with no plane
 * stops the coding. Afterwards the list keeps only the nodes of faces that still hold an uncoded
 * node, and the coded nodes are recounted.
 */
#include <cmath>

#include "remesh_steps/kernels.hpp"
#include "ulmeta3/assign_symmetry_conditions.hpp"

namespace ulmeta3 {

namespace {

struct Vec {
  double x, y, z;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

Vec point(const CodingMesh& m, int node) {
  return {m.coordinate(node, 0), m.coordinate(node, 1), m.coordinate(node, 2)};
}

struct Plane {
  Vec normal;
  double offset;
};

// The plane of a face from its four points in the order given: the first three points that span
// one, tried in the order (1, 2, 3), (1, 2, 4), (1, 3, 4). False when none does.
bool face_plane(const CodingMesh& m, const std::array<int, 4>& node, Plane& plane) {
  const Vec p[4] = {point(m, node[0]), point(m, node[1]), point(m, node[2]), point(m, node[3])};
  static constexpr int tried[3][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}};
  for (const auto& t : tried) {
    const Vec a = p[t[0]], b = p[t[1]], c = p[t[2]];
    const Vec n = cross(b - a, c - a);
    const double len = length(n);
    // The cross product is not scaled by the face size, so 1e-10 is an absolute test that skips
    // only collinear or coincident triples.
    if (len < 1e-10) continue;
    plane.normal = {n.x / len, n.y / len, n.z / len};
    const Vec mean = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    // The offset is the plane's signed distance from the origin along the unit normal, taken at
    // the mean of the three points.
    plane.offset = plane.normal.x * mean.x + plane.normal.y * mean.y + plane.normal.z * mean.z;
    return true;
  }
  return false;
}

bool coplanar(const Plane& a, const Plane& b, double tolerance) {
  // Opposite normals also give a zero cross product, so two such planes match when both offsets
  // are near 0.
  return length(cross(a.normal, b.normal)) < tolerance && std::fabs(a.offset - b.offset) < tolerance;
}

std::array<int, 4> face_nodes(const CodingMesh& m, int e, int f) {
  const int* q = m.element(e);
  const auto& slot = remesh_steps::detection_faces[std::size_t(f)];
  return {q[slot[0] - 1], q[slot[1] - 1], q[slot[2] - 1], q[slot[3] - 1]};
}

bool is_listed(const CodingMesh& m, const std::array<int, 4>& n) {
  return m.listed[std::size_t(n[0])] && m.listed[std::size_t(n[1])] && m.listed[std::size_t(n[2])] &&
         m.listed[std::size_t(n[3])];
}

double whole(double c) { return std::trunc(c); }

// The seed code of a seed node: an empty code becomes the angular one.
double seed_code(core::OneBased<double, 1>& codes, int seed) {
  // Axis seeds arrive already holding their code, so only a cleared angular seed becomes 10000
  // here.
  if (whole(codes(seed)) == 0) codes(seed) = angular_code;
  return codes(seed);
}

double tolerance_for(double s) { return whole(s) == angular_code ? 0.001 : 1e-10; }

// Merges s into every listed face coplanar with `seed_plane`, skipping the faces of element `skip`.
bool merge_into_coplanar_faces(const CodingMesh& m, core::OneBased<double, 1>& codes, const Plane& seed_plane, double s,
                               int skip, int& coded) {
  const double t = tolerance_for(s);
  for (int e = 1; e <= m.element_count; ++e) {
    if (e == skip) continue;
    for (int f = 0; f < 6; ++f) {
      const std::array<int, 4> n = face_nodes(m, e, f);
      if (!is_listed(m, n)) continue;
      Plane p;
      // Any listed face without a plane ends the pass with false, even one that is nowhere near
      // the seed plane.
      if (!face_plane(m, n, p)) return false;
      if (!coplanar(seed_plane, p, t)) continue;
      for (int node : n) merge_code(s, codes(node), coded);
    }
  }
  return true;
}

}  // namespace

void mark_listed(CodingMesh& mesh, std::span<const int> list, int count) {
  mesh.listed.assign(std::size_t(mesh.node_count) + 1, 0);
  // Stops at count, at the list's end, or at the first 0 entry.
  for (int k = 0; k < count && k < int(list.size()) && list[std::size_t(k)] != 0; ++k)
    mesh.listed[std::size_t(list[std::size_t(k)])] = 1;
}

void merge_code(double s, double& k, int& coded) {
  s = whole(s);
  const double kw = whole(k);
  if (kw == 0) {
    k = s;
    ++coded;
    return;
  }
  if (kw == angular_code) return;
  if (s == angular_code || kw == s) {
    k = s;
    return;
  }
  // Example: s = 10 merged into k = 101 takes hundreds max(0, 1), tens max(1, 0) and units max(0,
  // 1), giving 111. Likewise 100.7 into 1.9 gives 101, because both are truncated first.
  auto h = [](double c) { return std::trunc(c / 100); };
  auto m = [&h](double c) { return std::trunc(c / 10) - 10 * h(c); };
  auto u = [](double c) { return std::trunc(c) - 10 * std::trunc(c / 10); };
  k = 100 * std::max(h(s), h(kw)) + 10 * std::max(m(s), m(kw)) + std::max(u(s), u(kw));
}

bool assign_codes_on_face_plane(const CodingMesh& mesh, core::OneBased<double, 1>& codes, int seed, int second,
                                int third, int fourth, int& coded) {
  const double s = seed_code(codes, seed);
  for (int node : {second, third, fourth}) merge_code(s, codes(node), coded);
  Plane seed_plane;
  if (!face_plane(mesh, {seed, second, third, fourth}, seed_plane)) return false;
  if (mesh.element_count < 1) return true;
  return merge_into_coplanar_faces(mesh, codes, seed_plane, s, 0, coded);
}

bool assign_codes_on_listed_faces(const CodingMesh& mesh, core::OneBased<double, 1>& codes, int seed, int& coded) {
  if (mesh.element_count < 1) return true;
  for (int e = 1; e <= mesh.element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      const std::array<int, 4> n = face_nodes(mesh, e, f);
      // Only the first listed face holding the seed is used; when no listed face holds it, the
      // seed keeps its cleared 0 and nothing is coded.
      if (!is_listed(mesh, n) || std::find(n.begin(), n.end(), seed) == n.end()) continue;
      const double s = seed_code(codes, seed);
      for (int node : n) merge_code(s, codes(node), coded);
      Plane seed_plane;
      if (!face_plane(mesh, n, seed_plane)) return false;
      // Skipping element e leaves out all six of its faces, the seed face among them, which was
      // just merged.
      return merge_into_coplanar_faces(mesh, codes, seed_plane, s, e, coded);
    }
  }
  return true;
}

int scan_listed_boundary_faces(const CodingMesh& mesh, const core::OneBased<double, 1>& codes, std::span<int> list,
                               int count) {
  std::vector<std::uint8_t> marked(std::size_t(mesh.node_count) + 1, 0);
  for (int e = 1; e <= mesh.element_count; ++e) {
    for (int f = 0; f < 6; ++f) {
      const std::array<int, 4> n = face_nodes(mesh, e, f);
      if (!is_listed(mesh, n)) continue;
      bool uncoded = false;
      // A face is kept when any of its four nodes has a whole code of 0.
      for (int node : n) uncoded = uncoded || whole(codes(node)) == 0;
      if (!uncoded) continue;
      for (int node : n) marked[std::size_t(node)] = 1;
    }
  }
  int kept = 0;
  for (int k = 0; k < count; ++k) {
    const int node = list[std::size_t(k)];
    if (mesh.element_count >= 1 && marked[std::size_t(node)]) list[std::size_t(kept++)] = node;
  }
  for (int k = kept; k < count; ++k) list[std::size_t(k)] = 0;
  return kept;
}

namespace {

// Elements of each node in element order, once per occurrence.
struct NodeElements {
  std::vector<int> start, element;
};

NodeElements node_elements(const CodingMesh& m) {
  NodeElements ne;
  // Counting sort into compressed rows: each occurrence of node v is counted in start[v + 1], so
  // after the prefix sum the elements of node v sit in element from start[v] up to start[v + 1].
  // For example, a node in elements 1, 2, 4 and 5 gets those four, in that order.
  ne.start.assign(std::size_t(m.node_count) + 2, 0);
  for (int v : m.elements) ++ne.start[std::size_t(v) + 1];
  for (std::size_t k = 1; k < ne.start.size(); ++k) ne.start[k] += ne.start[k - 1];
  ne.element.resize(m.elements.size());
  std::vector<int> at(ne.start.begin(), ne.start.end() - 1);
  for (int e = 1; e <= m.element_count; ++e)
    for (int p = 0; p < 8; ++p) ne.element[std::size_t(at[std::size_t(m.element(e)[p])]++)] = e;
  return ne;
}

// The seed search of a plane: for each candidate in node order, a running count over its elements
// in order, each element with four or more on-plane nodes adding the candidate's occurrences in
// it. The first candidate whose count reaches 4 and the element that brought it there; 0, 0 for
// none.
template <typename OnPlane, typename Candidate>
std::pair<int, int> find_seed(const CodingMesh& m, const NodeElements& ne, OnPlane on_plane, Candidate candidate) {
  std::vector<std::uint8_t> on(std::size_t(m.node_count) + 1, 0);
  for (int v = 1; v <= m.node_count; ++v) on[std::size_t(v)] = on_plane(v);
  std::vector<std::uint8_t> element_on(std::size_t(m.element_count) + 1, 0);
  for (int e = 1; e <= m.element_count; ++e) {
    int k = 0;
    for (int p = 0; p < 8; ++p) k += on[std::size_t(m.element(e)[p])];
    // An element counts as on the plane when at least four of its eight nodes are on it.
    element_on[std::size_t(e)] = k >= 4;
  }
  for (int v = 1; v <= m.node_count; ++v) {
    if (!candidate(v)) continue;
    int count = 0;
    for (int k = ne.start[std::size_t(v)]; k < ne.start[std::size_t(v) + 1]; ++k) {
      const int e = ne.element[std::size_t(k)];
      if (!element_on[std::size_t(e)]) continue;
      // The seed is thus an on-plane node shared by four on-plane elements. A plane face only one
      // element wide never reaches 4, so that plane gets no code.
      if (++count >= 4) return {v, e};
    }
  }
  return {0, 0};
}

}  // namespace

BoundaryCoding code_boundary(int node_count, int element_count, std::span<const double> xyz,
                             std::span<const int> elements, const PlaneSwitches& planes) {
  BoundaryCoding r;
  CodingMesh m;
  m.node_count = node_count;
  m.element_count = element_count;
  m.xyz = xyz;
  m.elements = elements;
  r.list.assign(std::size_t(node_count), 0);
  int count = remesh_steps::collect_boundary_face_nodes(elements, r.list, element_count);
  mark_listed(m, r.list, count);
  r.codes = core::OneBased<double, 1>(node_count);
  int coded = 0;
  const NodeElements ne = node_elements(m);
  constexpr double near = 1e-8;

  // An axis plane: normal coordinate c, code; the seed face from the seed element's on-plane nodes.
  auto axis_plane = [&](int c, double code) {
    const int a = (c + 1) % 3, b = (c + 2) % 3;
    auto on = [&](int v) { return std::fabs(m.coordinate(v, c)) < near; };
    auto cand = [&](int v) {
      return on(v) && std::fabs(m.coordinate(v, a)) > near && std::fabs(m.coordinate(v, b)) > near;
    };
    const auto [seed, e] = find_seed(m, ne, on, cand);
    if (seed == 0) return true;
    int face[4], k = 0;
    // The seed face is the first four on-plane nodes of element e in slot order. face[0] is given
    // the plane's code outright, and the code is merged into the other three.
    for (int p = 0; p < 8 && k < 4; ++p)
      if (on(m.element(e)[p])) face[k++] = m.element(e)[p];
    r.codes(face[0]) = code;
    return assign_codes_on_face_plane(m, r.codes, face[0], face[1], face[2], face[3], coded);
  };
  // An angular pass: the candidate itself is the seed, its code cleared.
  auto angular_pass = [&](auto on, auto cand) {
    const int seed = find_seed(m, ne, on, cand).first;
    if (seed == 0) return true;
    r.codes(seed) = 0;
    return assign_codes_on_listed_faces(m, r.codes, seed, coded);
  };

  bool ok = true;
  // xy is tried first. With angular 0, yz and zx follow; with angular 1, the angle plane and y = 0
  // replace them; any other angular value leaves xy alone.
  if (planes.xy == 1) ok = axis_plane(2, 1);
  if (ok && planes.angular == 0) {
    if (planes.yz == 1) ok = axis_plane(0, 100);
    if (ok && planes.zx == 1) ok = axis_plane(1, 10);
  } else if (ok && planes.angular == 1) {
    // 3.14159 stands in for pi. A node is on the angle plane when its ratio y / x is within 0.001
    // of this tangent.
    const double ta = std::tan(planes.angle * 3.14159 / 180);
    auto x = [&](int v) { return m.coordinate(v, 0); };
    auto y = [&](int v) { return m.coordinate(v, 1); };
    auto z = [&](int v) { return m.coordinate(v, 2); };
    auto on_angle = [&](int v) { return x(v) != 0 && std::fabs(y(v) / x(v) - ta) < 0.001; };
    ok = angular_pass(on_angle, [&](int v) {
      return std::fabs(x(v)) >= near && on_angle(v) && std::fabs(y(v)) > near && std::fabs(z(v)) > near;
    });
    auto on_y0 = [&](int v) { return std::fabs(y(v)) < near; };
    if (ok)
      ok = angular_pass(on_y0, [&](int v) { return on_y0(v) && std::fabs(x(v)) > near && std::fabs(z(v)) > near; });
  }
  // On failure the list is left unfiltered and the codes are partial; both callers then return
  // status 7 without staging anything.
  if (!ok) {
    r.face_without_plane = true;
    return r;
  }

  count = scan_listed_boundary_faces(m, r.codes, r.list, count);
  r.list.resize(std::size_t(count));
  r.coded_node_count = 0;
  // The count is recounted from the final codes, because the seeds set directly in axis_plane
  // never pass through merge_code's count.
  for (double c : r.codes) r.coded_node_count += whole(c) != 0;
  return r;
}

}  // namespace ulmeta3
