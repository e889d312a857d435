/*
 * block builds a Mesh one element at a time in k, j, i order, creating each node layer the first
 * time an element needs it, so node numbers follow the order elements reach them. Each element
 * adds eight 1-based node numbers to conn and its 1-based slab number to object. With shuffle, a
 * seeded permutation renumbers the nodes, moving each coordinate triple to its new slot and
 * rewriting conn, and the same generator then reorders the elements. connectivity, objects and
 * coordinates copy the flat vectors into OneBased arrays whose last extent is raised to 1 when the
 * mesh is empty.
 */
#pragma once
// Generated hexahedral meshes for the geometry tests: structured blocks split into objects, with
// optional per-object copies of interface nodes, shuffled numbering and deliberate faults.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "core/one_based.hpp"

namespace fixtures {

// elements() counts entries of object and nodes() counts triples in xyz, so conn must hold exactly
// eight entries per object entry for the counts to agree.
struct Mesh {
  std::vector<std::int32_t> conn;    // 8 per element
  std::vector<std::int32_t> object;  // 1 per element
  std::vector<float> xyz;            // 3 per node
  std::int32_t elements() const { return static_cast<std::int32_t>(object.size()); }
  std::int32_t nodes() const { return static_cast<std::int32_t>(xyz.size() / 3); }
};

struct BlockOptions {
  int nx = 4, ny = 4, nz = 4;
  int objects = 1;                    // slabs along z
  bool duplicate_interfaces = false;  // each slab its own nodes
  bool shuffle = false;               // random node and element numbering
  float spacing = 1.0f;
  unsigned seed = 7;
};

inline Mesh block(const BlockOptions& o) {
  Mesh m;
  const int nx = o.nx, ny = o.ny, nz = o.nz;
  // Splits the nz element layers into slabs by integer division; for nz = 10 and objects = 3,
  // layers 0..3 go to slab 0, 4..6 to slab 1 and 7..9 to slab 2.
  auto slab_of = [&](int k) { return std::min(o.objects - 1, k * o.objects / nz); };
  // Node layers: with duplicated interfaces, each slab has its own top and bottom layers.
  int next = 0;
  std::vector<std::vector<int>> slab_layer_base(static_cast<std::size_t>(o.objects),
                                                std::vector<int>(static_cast<std::size_t>(nz + 1), -1));
  std::vector<int> shared_layer_base(static_cast<std::size_t>(nz + 1), -1);
  // Returns the 0-based index of the first node of layer k, appending its (nx+1)(ny+1) coordinate
  // triples on first request; with duplicated interfaces, layer 4 in the example above is created
  // once for slab 0 and again for slab 1, with identical coordinates.
  auto layer_base = [&](int slab, int k) {
    // A value of -1 means the layer has not been created yet; the bookkeeping is kept per slab and
    // layer, or per layer only when interfaces are shared.
    int& b = o.duplicate_interfaces ? slab_layer_base[static_cast<std::size_t>(slab)][static_cast<std::size_t>(k)]
                                    : shared_layer_base[static_cast<std::size_t>(k)];
    if (b < 0) {
      b = next;
      next += (nx + 1) * (ny + 1);
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          m.xyz.push_back(static_cast<float>(i) * o.spacing);
          m.xyz.push_back(static_cast<float>(j) * o.spacing);
          m.xyz.push_back(static_cast<float>(k) * o.spacing);
        }
    }
    return b;
  };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        const int s = slab_of(k);
        const int b0 = layer_base(s, k), b1 = layer_base(s, k + 1);
        // Converts a layer base and grid position to a 1-based node number; with nx = 4, base 25,
        // i = 1 and j = 2 it gives 25 + 10 + 1 + 1 = 37.
        auto at = [&](int base, int ii, int jj) { return base + jj * (nx + 1) + ii + 1; };
        // Lower layer first, going round (i,j), (i+1,j), (i+1,j+1), (i,j+1), then the same four
        // corners on the upper layer.
        const std::int32_t e[8] = {at(b0, i, j), at(b0, i + 1, j), at(b0, i + 1, j + 1), at(b0, i, j + 1),
                                   at(b1, i, j), at(b1, i + 1, j), at(b1, i + 1, j + 1), at(b1, i, j + 1)};
        m.conn.insert(m.conn.end(), e, e + 8);
        m.object.push_back(s + 1);
      }
  if (o.shuffle) {
    // A fixed seed makes the same options always give the same numbering.
    std::mt19937 rng(o.seed);
    const int n = m.nodes();
    std::vector<std::int32_t> perm(static_cast<std::size_t>(n));
    // perm[v] is the new 1-based number of old node v + 1.
    std::iota(perm.begin(), perm.end(), 1);
    std::shuffle(perm.begin(), perm.end(), rng);
    std::vector<float> xyz(m.xyz.size());
    for (int v = 0; v < n; ++v)
      for (int a = 0; a < 3; ++a)
        xyz[3 * static_cast<std::size_t>(perm[static_cast<std::size_t>(v)] - 1) + static_cast<std::size_t>(a)] =
            m.xyz[3 * static_cast<std::size_t>(v) + static_cast<std::size_t>(a)];
    m.xyz = xyz;
    for (auto& v : m.conn) v = perm[static_cast<std::size_t>(v - 1)];
    std::vector<std::size_t> order(static_cast<std::size_t>(m.elements()));
    std::iota(order.begin(), order.end(), 0);
    // The generator continues from the node shuffle, so the element order also depends on the
    // seed.
    std::shuffle(order.begin(), order.end(), rng);
    Mesh s;
    s.xyz = m.xyz;
    for (std::size_t e : order) {
      s.conn.insert(s.conn.end(), m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e),
                    m.conn.begin() + static_cast<std::ptrdiff_t>(8 * e + 8));
      // Each object number travels with its element's eight connectivity entries.
      s.object.push_back(m.object[e]);
    }
    m = s;
  }
  return m;
}

inline core::OneBased<std::int32_t, 2> connectivity(const Mesh& m) {
  // An empty mesh still gets an 8 x 1 array; std::copy then copies nothing.
  core::OneBased<std::int32_t, 2> c(8, std::max(m.elements(), 1));
  std::copy(m.conn.begin(), m.conn.end(), c.data());
  return c;
}

inline core::OneBased<std::int32_t, 1> objects(const Mesh& m) {
  core::OneBased<std::int32_t, 1> c(std::max(m.elements(), 1));
  std::copy(m.object.begin(), m.object.end(), c.data());
  return c;
}

inline core::OneBased<float, 2> coordinates(const Mesh& m) {
  core::OneBased<float, 2> c(3, std::max(m.nodes(), 1));
  std::copy(m.xyz.begin(), m.xyz.end(), c.data());
  return c;
}

}  // namespace fixtures
