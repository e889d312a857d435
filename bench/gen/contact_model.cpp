/*
 * Builds a restart pair for the tool-contact step: a hexahedral sheet whose top follows the wavy
 * electrode face and whose bottom lies at zero, plus triangulated tool surfaces.
 * make_contact_model fills the workpiece's nodes, then its elements and constant fields, then the
 * tools, and last the tool set's largest facet and node counts. The only randomness is the scatter
 * of the sheet's top and bottom nodes, drawn from a seeded generator, so the same spec gives the
 * same model.
 */
#include "contact_model.hpp"

#include <algorithm>
#include <cmath>

namespace bench_gen {

namespace rf = formats::restart_file;

namespace {

// Linear congruential step. The shift drops the low 8 bits, whose short periods make them the
// least random, and returns 24 bits.
std::uint32_t step(std::uint32_t& s) {
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}

// The electrode face over the sheet.
double top_surface(double x, double y) { return 1.0 + 0.05 * std::cos(0.4 * x) * std::cos(0.3 * y); }

// Lays a grid of (d+1)^2 nodes over the square from -size to size and splits each cell into two
// triangles, so d = 10 gives 121 nodes and 200 facets. Node k of grid point (i, j) is 1 + i +
// (d+1) j.
rf::Tool surface_tool(int d, double size, double z_shift, bool wavy) {
  rf::Tool t;
  t.node_count = (d + 1) * (d + 1);
  t.facet_count = 2 * d * d;
  t.nodes.create({3, t.node_count}, 0.0);
  for (int j = 0; j <= d; ++j)
    for (int i = 0; i <= d; ++i) {
      const int k = 1 + i + (d + 1) * j;
      const double x = -size + 2 * size * i / d, y = -size + 2 * size * j / d;
      t.nodes(1, k) = x;
      t.nodes(2, k) = y;
      t.nodes(3, k) = (wavy ? top_surface(x, y) : 0.0) + z_shift;
    }
  t.facets.create({3, t.facet_count}, 0);
  int f = 0;
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < d; ++i) {
      // Here b is the node to the right of a, e the node above it, and c the node diagonally
      // above. For d = 2 and a = 1 this gives b = 2, c = 5 and e = 4, and the cell splits along
      // a-c into (a, b, c) and (c, e, a).
      const int a = 1 + i + (d + 1) * j, b = a + 1, c = a + d + 2, e = a + d + 1;
      ++f;
      t.facets(1, f) = a;
      t.facets(2, f) = b;
      t.facets(3, f) = c;
      ++f;
      t.facets(1, f) = c;
      t.facets(2, f) = e;
      t.facets(3, f) = a;
    }
  // The ten parameters are 0, 0.25, ... 2.25.
  for (int j = 0; j < 10; ++j) t.parameters[std::size_t(j)] = 0.25 * j;
  return t;
}

}  // namespace

RestartPair make_contact_model(const ContactModelSpec& spec) {
  RestartPair pair;
  rf::Workpiece& w = pair.workpiece;
  // At least one cell. With no layers given, cells = 8 yields 8 / 4 + 1 = 3 layers.
  const int n = std::max(1, spec.cells), layers = spec.layers > 0 ? spec.layers : n / 4 + 1;
  const double size = 7.0;
  std::uint32_t seed = spec.seed;
  // step % 10001 lies in 0 .. 10000, which maps onto -1 .. 1 and is then scaled by spec.scatter.
  auto scatter = [&] { return spec.scatter * (2.0 * (step(seed) % 10001) / 10000.0 - 1.0); };
  // For example, n = 8 with 3 layers gives 81 * 4 = 324 nodes and 192 elements.
  const int N = (n + 1) * (n + 1) * (layers + 1), E = n * n * layers;
  w.title = "1.18_contact model";
  // The title is padded with spaces to 256 characters.
  w.title.resize(256, ' ');
  w.header.node_count = N;
  w.header.element_count = E;
  w.nodes.create({3, N}, 0.0);
  for (int k = 0; k <= layers; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const int id = 1 + i + (n + 1) * (j + (n + 1) * k);
        const double x = -size + 2 * size * i / n, y = -size + 2 * size * j / n;
        const double top = top_surface(x, y);
        // Layers are spaced evenly from z = 0 up to the wavy top. Only the bottom and top node
        // layers get scatter, so the inner nodes stay regular.
        double z = top * k / layers;
        if (k == 0 || k == layers) z += scatter();
        w.nodes(1, id) = x;
        w.nodes(2, id) = y;
        w.nodes(3, id) = z;
      }
  w.element_group.create({E}, 1);
  w.elements.create({8, E}, 0);
  int e = 0;
  auto id = [&](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
  for (int k = 0; k < layers; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        ++e;
        // Lists the bottom face's corners, then the top face's corners in the same order.
        const int q[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        std::copy(q, q + 8, w.elements.entry(e));
      }
  w.node_vector_count = N;
  w.node_vectors.create({3, N}, 0.0);
  w.boundary_code.create({N}, 0.0);
  // Every seventh node (1, 8, 15, ...) gets a code: 1.0 for an odd id, 10000.0 for an even one, so
  // 1 gets 1, 8 gets 10000 and 15 gets 1.
  for (int k = 1; k <= N; k += 7) w.boundary_code(k) = k % 2 ? 1.0 : 10000.0;
  w.element_values.create({9, E}, 0.5);
  w.node_scalars.create({N}, 293.0);
  w.element_flags.create({E}, 1);
  w.gauss_values.create({8, E}, 0.125);
  w.element_extra.create({E}, 0.0);

  rf::ToolSet& tools = pair.tools;
  const int d = std::max(1, spec.tool_divisions);
  // The first tool is wavy over the top and the second flat under the bottom. Both extend 0.5 past
  // the sheet's edge.
  tools.tools.push_back(surface_tool(d, size + 0.5, 0.0, true));
  tools.tools.push_back(surface_tool(d, size + 0.5, 0.0, false));
  // The optional third tool is wavy and coarser, at d / 2 + 1 divisions, and lies 0.004 below the
  // first.
  if (spec.second_top_tool) tools.tools.push_back(surface_tool(d / 2 + 1, size + 0.5, -0.004, true));
  // The facet is made flat only when both the tool and facet indices are in range; otherwise the
  // spec's request is ignored.
  if (spec.flat_tool >= 1 && spec.flat_tool <= int(tools.tools.size()) && spec.flat_facet > 0 &&
      spec.flat_facet <= tools.tools[std::size_t(spec.flat_tool - 1)].facet_count) {
    rf::Tool& t = tools.tools[std::size_t(spec.flat_tool - 1)];
    // Copying corner 1 onto corner 2 gives the triangle two coinciding corners.
    t.facets(2, spec.flat_facet) = t.facets(1, spec.flat_facet);
  }
  // Raises the set's largest facet and node counts to cover every tool.
  for (const rf::Tool& t : tools.tools) {
    tools.facet_max = std::max(tools.facet_max, t.facet_count);
    tools.node_max = std::max(tools.node_max, t.node_count);
  }
  return pair;
}

}  // namespace bench_gen
