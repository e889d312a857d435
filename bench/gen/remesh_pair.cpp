/*
 * Builds a remeshing case. A restart pair made with transfer blocks is deformed in place and may
 * get one defect from Nasty. A new mesh is then built, either as a copy of the old one or as a
 * regular hexahedral grid over each object's bounding box. Both paths share one object numbering,
 * taken from the order in which group numbers first appear. New nodes and elements are first
 * collected in plain arrays, then written into the generated mesh through number tables that the
 * shuffled variant permutes.
 */
#include "remesh_pair.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <vector>

namespace bench_gen {

namespace rf = formats::restart_file;

namespace {

// This is a linear congruential step on the caller's state. It returns the top 24 bits, because
// the low bits of such a generator repeat with short periods.
std::uint32_t next(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

}  // namespace

RemeshPair make_remesh_pair(const RemeshPairSpec& spec) {
  RemeshPair pair;
  RestartPairSpec rs;
  rs.level = spec.level;
  rs.transfer_blocks = true;
  pair.old = make_restart_pair(rs);
  rf::Workpiece& w = pair.old.workpiece;
  const int N = w.header.node_count;
  int E = w.header.element_count;

  // The bounds are taken before the deformation. size is the largest box extent. It scales the
  // displacement and places the loose old and new nodes at x = hi[0] + size, outside every
  // element.
  std::array<double, 3> lo{HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (int n = 1; n <= N; ++n)
    for (int a = 0; a < 3; ++a) {
      lo[std::size_t(a)] = std::min(lo[std::size_t(a)], w.nodes(a + 1, n));
      hi[std::size_t(a)] = std::max(hi[std::size_t(a)], w.nodes(a + 1, n));
    }
  const double size = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
  // A smooth displacement: each coordinate bends with the others.
  for (int n = 1; n <= N; ++n) {
    const double x = w.nodes(1, n), y = w.nodes(2, n), z = w.nodes(3, n);
    const double a = spec.deformation * size;
    w.nodes(1, n) = x + a * 0.3 * std::sin(2.1 * z / size + 0.4);
    w.nodes(2, n) = y + a * 0.2 * std::sin(1.7 * x / size);
    // z sinks most along the z axis: a Gaussian dent of depth a at x = y = 0, fading with distance
    // from it.
    w.nodes(3, n) = z - a * std::exp(-(x * x + y * y) / (0.1 * size * size));
  }

  // The group of element E picks the elements to change, so every element with that group is
  // changed. Swapping corners 1-4 with 5-8 mirrors each hexahedron.
  if (spec.nasty == Nasty::inverted_element) {
    for (int e = 1; e <= E; ++e)
      if (w.element_group(e) == w.element_group(E)) {
        int* q = w.elements.entry(e);
        std::swap_ranges(q, q + 4, q + 4);
      }
  } else if (spec.nasty == Nasty::flat_element && E >= 2) {
    int* q = w.elements.entry(2);
    // Copying the bottom corners over the top ones leaves element 2 with only four distinct nodes.
    std::copy(q, q + 4, q + 4);
  } else if (spec.nasty == Nasty::twin_element && E >= 3) {
    // A last element on the nodes of element 3, with values of its own.
    w.elements.resize({8, E + 1}, 0);
    std::copy(w.elements.entry(3), w.elements.entry(3) + 8, w.elements.entry(E + 1));
    w.element_group.resize({E + 1}, w.element_group(3));
    w.element_values.resize({9, E + 1}, 0.25);
    if (w.element_flags.exists()) w.element_flags.resize({E + 1}, 7);
    if (w.gauss_values.exists()) w.gauss_values.resize({8, E + 1}, -3.5);
    if (w.element_extra.exists()) w.element_extra.resize({E + 1}, 9.0);
    w.header.element_count = E + 1;
  } else if (spec.nasty == Nasty::loose_old_node) {
    // Only the node arrays handled here are grown, in step with the new node count. The new node
    // sits off the mesh at y = z = 0.
    w.nodes.resize({3, N + 1}, 0.0);
    w.nodes(1, N + 1) = hi[0] + size;
    w.node_scalars.resize({N + 1}, 0.0);
    w.node_scalars(N + 1) = 1234.5;
    w.boundary_code.resize({N + 1}, 0.0);
    w.header.node_count = N + 1;
  }

  // This is read again because the twin variant may have added an element.
  E = w.header.element_count;
  // Objects in the order of their group numbers' first appearance.
  std::map<int, int> object_of;
  std::vector<int> groups;
  for (int e = 1; e <= E; ++e)
    if (object_of.emplace(w.element_group(e), int(groups.size()) + 1).second) groups.push_back(w.element_group(e));
  pair.object_count = int(groups.size());

  formats::generated_mesh::GeneratedMesh& m = pair.mesh;
  m.title = "remeshed model";
  std::vector<float> xyz;
  std::vector<int> conn, obj;
  if (spec.nasty == Nasty::identical_mesh) {
    for (int n = 1; n <= w.header.node_count; ++n)
      for (int a = 1; a <= 3; ++a) xyz.push_back(float(w.nodes(a, n)));
    for (int e = 1; e <= E; ++e) {
      conn.insert(conn.end(), w.elements.entry(e), w.elements.entry(e) + 8);
      obj.push_back(object_of[w.element_group(e)]);
    }
  } else {
    for (int k = 1; k <= pair.object_count; ++k) {
      std::array<double, 3> a{HUGE_VAL, HUGE_VAL, HUGE_VAL}, b{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
      int count = 0;
      for (int e = 1; e <= E; ++e) {
        if (object_of[w.element_group(e)] != k) continue;
        ++count;
        for (int j = 1; j <= 8; ++j)
          for (std::size_t d = 0; d < 3; ++d) {
            a[d] = std::min(a[d], w.nodes(int(d) + 1, w.elements(j, e)));
            b[d] = std::max(b[d], w.nodes(int(d) + 1, w.elements(j, e)));
          }
      }
      const double volume = (b[0] - a[0]) * (b[1] - a[1]) * (b[2] - a[2]);
      // h is the edge of a cube whose volume is the box volume per element, divided by refinement.
      // A 10 x 10 x 2 box over 200 elements gives h = 1 / 1.15 ≈ 0.87, so cells are lround(11.5) =
      // 12, 12 and lround(2.3) = 2. max(count, 1) keeps the divisor nonzero.
      const double h = std::cbrt(volume / std::max(count, 1)) / spec.refinement;
      std::array<int, 3> cells{};
      for (std::size_t d = 0; d < 3; ++d) cells[d] = std::max(1, int(std::lround((b[d] - a[d]) / h)));
      // base counts the nodes of the earlier objects, so each grid gets its own 1-based global
      // node numbers.
      const int base = int(xyz.size() / 3);
      for (int z = 0; z <= cells[2]; ++z)
        for (int y = 0; y <= cells[1]; ++y)
          for (int x = 0; x <= cells[0]; ++x) {
            xyz.push_back(float(a[0] + (b[0] - a[0]) * x / cells[0]));
            xyz.push_back(float(a[1] + (b[1] - a[1]) * y / cells[1]));
            xyz.push_back(float(a[2] + (b[2] - a[2]) * z / cells[2]));
          }
      auto id = [&](int i, int j, int l) { return base + 1 + i + (cells[0] + 1) * (j + (cells[1] + 1) * l); };
      for (int l = 0; l < cells[2]; ++l)
        for (int j = 0; j < cells[1]; ++j)
          for (int i = 0; i < cells[0]; ++i) {
            const int c[8] = {id(i, j, l),     id(i + 1, j, l),     id(i + 1, j + 1, l),     id(i, j + 1, l),
                              id(i, j, l + 1), id(i + 1, j, l + 1), id(i + 1, j + 1, l + 1), id(i, j + 1, l + 1)};
            conn.insert(conn.end(), c, c + 8);
            obj.push_back(k);
          }
    }
  }
  // The node is appended after all connectivity is built, so no element refers to it.
  if (spec.nasty == Nasty::loose_new_node) xyz.insert(xyz.end(), {float(hi[0] + size), 0.0f, 0.0f});

  int nn = int(xyz.size() / 3), ne = int(obj.size());
  std::vector<int> node_number(static_cast<std::size_t>(nn)), element_number(static_cast<std::size_t>(ne));
  std::iota(node_number.begin(), node_number.end(), 1);
  std::iota(element_number.begin(), element_number.end(), 1);
  // This is a Fisher–Yates shuffle driven by the seed. node_number[n] is the number given to the
  // n-th built node, and connectivity is mapped through the same table, so the mesh stays
  // consistent.
  if (spec.nasty == Nasty::shuffled_numbering) {
    std::uint32_t s = spec.seed;
    for (int i = nn - 1; i > 0; --i)
      std::swap(node_number[std::size_t(i)], node_number[next(s) % std::uint32_t(i + 1)]);
    for (int i = ne - 1; i > 0; --i)
      std::swap(element_number[std::size_t(i)], element_number[next(s) % std::uint32_t(i + 1)]);
  }
  m.coordinates.create(3, nn, 0.0f);
  for (int n = 0; n < nn; ++n)
    for (int a = 0; a < 3; ++a) m.coordinates(a + 1, node_number[std::size_t(n)]) = xyz[std::size_t(3 * n + a)];
  m.connectivity.create(8, ne, 0);
  m.object_ids.create(ne, 0);
  for (int e = 0; e < ne; ++e) {
    const int number = element_number[std::size_t(e)];
    for (int j = 0; j < 8; ++j)
      m.connectivity(j + 1, number) = node_number[std::size_t(conn[std::size_t(8 * e + j)] - 1)];
    m.object_ids(number) = obj[std::size_t(e)];
  }
  return pair;
}

}  // namespace bench_gen
