/*
 * Builds structured hexahedral blocks: make_block stacks node layers along z, fills coordinates
 * with x varying fastest, writes eight corners and a slab object per element, and then renumber
 * may permute the node numbers and the element order. make_cube and make_two_sheets only fill a
 * BlockSpec and call make_block. Node numbers are 1-based throughout. The renumbering keeps the
 * mesh consistent by mapping each corner through the same node_perm that moves the coordinates.
 */
#include "synthetic_mesh.hpp"

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace bench_gen {

namespace {

// Applies the numbering to nodes and elements.
void renumber(SyntheticMesh& m, Numbering numbering, unsigned seed) {
  // In lex order the layout's own numbering stands, and no arrays are copied.
  if (numbering == Numbering::lex) return;
  const std::size_t n = static_cast<std::size_t>(m.node_count), e = static_cast<std::size_t>(m.element_count);
  // node_perm[v] is the new 1-based number of old node v + 1; element_order[k] is the old 0-based
  // index of the element placed at k.
  std::vector<std::int32_t> node_perm(n), element_order(e);
  std::iota(node_perm.begin(), node_perm.end(), 1);
  std::iota(element_order.begin(), element_order.end(), 0);
  if (numbering == Numbering::reverse) {
    std::reverse(node_perm.begin(), node_perm.end());
    std::reverse(element_order.begin(), element_order.end());
  } else {
    // One generator shuffles the nodes and then the elements, so a seed always gives the same
    // numbering.
    std::mt19937_64 rng(seed);
    std::shuffle(node_perm.begin(), node_perm.end(), rng);
    std::shuffle(element_order.begin(), element_order.end(), rng);
  }
  core::OneBased<float, 2> xyz(3, static_cast<int>(n));
  // Scatters old node v into column node_perm[v]: if node_perm[0] = 5, the old node 1 becomes node
  // 5.
  for (std::size_t v = 0; v < n; ++v)
    for (std::size_t a = 0; a < 3; ++a)
      xyz.data()[3 * static_cast<std::size_t>(node_perm[v] - 1) + a] = m.coordinates.data()[3 * v + a];
  core::OneBased<std::int32_t, 2> conn(8, static_cast<int>(e));
  core::OneBased<std::int32_t, 1> ids(static_cast<int>(e));
  for (std::size_t k = 0; k < e; ++k) {
    const std::size_t from = element_order[k];
    for (std::size_t p = 0; p < 8; ++p)
      conn.data()[8 * k + p] = node_perm[static_cast<std::size_t>(m.connectivity.data()[8 * from + p] - 1)];
    ids.data()[k] = m.object_ids.data()[from];
  }
  m.coordinates = std::move(xyz);
  m.connectivity = std::move(conn);
  m.object_ids = std::move(ids);
}

}  // namespace

SyntheticMesh make_block(const BlockSpec& s) {
  // Dimensions below 1 become 1, and objects is clamped to 1 .. nz so that each object gets at
  // least one layer.
  const int nx = std::max(s.nx, 1), ny = std::max(s.ny, 1), nz = std::max(s.nz, 1);
  const int objects = std::clamp(s.objects, 1, nz);
  // With nz = 10 and objects = 3, k * 3 / 10 puts layers 0-3 in object 0, 4-6 in object 1 and 7-9
  // in object 2.
  auto object_of_layer = [&](int k) { return std::min(objects - 1, k * objects / nz); };
  const std::size_t layer_nodes = static_cast<std::size_t>(nx + 1) * static_cast<std::size_t>(ny + 1);

  // Node layers: one per z level, plus a second copy at every object interface when duplicated.
  std::vector<int> lower_base(static_cast<std::size_t>(nz)), upper_base(static_cast<std::size_t>(nz));
  std::vector<float> z_of_layer;
  int layers = 0;
  for (int k = 0; k <= nz; ++k) {
    // Level k is an interface when the element layers below and above it belong to different
    // objects; the bottom and top faces never are.
    const bool interface = k > 0 && k < nz && object_of_layer(k - 1) != object_of_layer(k);
    const int base = layers++;
    z_of_layer.push_back(static_cast<float>(k) * s.spacing);
    int upper_copy = base;
    // The copy sits at the same z. The elements below take base as their top, and those above take
    // the copy as their bottom, so the two objects share no nodes. For nz = 2 and two objects,
    // levels 0, 1 and 2 give layers 0, {1, 2} and 3.
    if (interface && s.duplicate_interfaces) {
      upper_copy = layers++;
      z_of_layer.push_back(static_cast<float>(k) * s.spacing);
    }
    if (k > 0) upper_base[static_cast<std::size_t>(k - 1)] = base;
    if (k < nz) lower_base[static_cast<std::size_t>(k)] = upper_copy;
  }

  SyntheticMesh m;
  // For nx = ny = nz = 2 with one duplicated interface: 9 nodes per layer × 4 layers = 36 nodes.
  m.node_count = static_cast<std::int32_t>(layer_nodes * static_cast<std::size_t>(layers));
  m.element_count = nx * ny * nz;
  m.coordinates.create(3, m.node_count, 0.0f);
  float* xyz = m.coordinates.data();
  // Node number = layer * layer_nodes + j * (nx + 1) + i + 1, the same formula at() uses for the
  // corners.
  for (int l = 0; l < layers; ++l)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        *xyz++ = static_cast<float>(i) * s.spacing;
        *xyz++ = static_cast<float>(j) * s.spacing;
        *xyz++ = z_of_layer[static_cast<std::size_t>(l)];
      }
  m.connectivity.create(8, m.element_count, 0);
  m.object_ids.create(m.element_count, 0);
  std::int32_t* conn = m.connectivity.data();
  std::int32_t* ids = m.object_ids.data();
  for (int k = 0; k < nz; ++k) {
    const std::size_t b0 = layer_nodes * static_cast<std::size_t>(lower_base[static_cast<std::size_t>(k)]);
    const std::size_t b1 = layer_nodes * static_cast<std::size_t>(upper_base[static_cast<std::size_t>(k)]);
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        // Gives the 1-based number of grid point (ii, jj) in the layer whose first node index is
        // base. The corners are the bottom four, counterclockwise in x-y from (i, j), then the top
        // four in the same order.
        auto at = [&](std::size_t base, int ii, int jj) {
          return static_cast<std::int32_t>(base + static_cast<std::size_t>(jj) * static_cast<std::size_t>(nx + 1) +
                                           static_cast<std::size_t>(ii) + 1);
        };
        *conn++ = at(b0, i, j);
        *conn++ = at(b0, i + 1, j);
        *conn++ = at(b0, i + 1, j + 1);
        *conn++ = at(b0, i, j + 1);
        *conn++ = at(b1, i, j);
        *conn++ = at(b1, i + 1, j);
        *conn++ = at(b1, i + 1, j + 1);
        *conn++ = at(b1, i, j + 1);
        *ids++ = object_of_layer(k) + 1;
      }
  }
  // Numbering is built in lex order above, so renumbering can only come last.
  renumber(m, s.numbering, s.seed);
  return m;
}

SyntheticMesh make_cube(int n, int objects, bool duplicate_interfaces, Numbering numbering) {
  BlockSpec s;
  s.nx = s.ny = s.nz = n;
  s.objects = objects;
  s.duplicate_interfaces = duplicate_interfaces;
  s.numbering = numbering;
  return make_block(s);
}

// nz = 2 * layers with two objects puts the interface exactly at level `layers`, and duplication
// gives each sheet its own contact-plane nodes; layers below 1 become 1.
SyntheticMesh make_two_sheets(int nx, int ny, int layers, Numbering numbering, float spacing) {
  BlockSpec s;
  s.nx = nx;
  s.ny = ny;
  s.nz = 2 * std::max(layers, 1);
  s.objects = 2;
  s.duplicate_interfaces = true;
  s.numbering = numbering;
  s.spacing = spacing;
  return make_block(s);
}

}  // namespace bench_gen
