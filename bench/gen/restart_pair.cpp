/*
 * Builds a synthetic workpiece and tool set. Builder appends structured hexahedral blocks (two
 * sheets, then two electrodes when requested) into flat node, connectivity and group arrays.
 * make_restart_pair copies these into the workpiece and fills the header, the surface nodes, the
 * boundary codes and each field block with smooth or patterned values. Half symmetry keeps only
 * the x >= 0 part of each block, quarter symmetry also y >= 0, and nodes on those planes get a
 * boundary code. The tool plates are built separately from the mesh.
 */
#include "restart_pair.hpp"

#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "remesh_steps/kernels.hpp"

namespace bench_gen {

namespace rf = formats::restart_file;

namespace {

// Node numbers are 1-based and continue across blocks. Each block adds nodes of its own, so
// touching blocks share positions but not node numbers.
struct Builder {
  std::vector<double> xyz;  // 3 per node
  std::vector<int> conn;    // 8 per element
  std::vector<int> group;   // per element

  // A structured block of nx x ny x nz cells whose grid point (i, j, k) lies at place(i, j, k).
  void block(int nx, int ny, int nz, int g, const std::function<std::array<double, 3>(int, int, int)>& place) {
    const int base = int(xyz.size() / 3);
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          auto p = place(i, j, k);
          xyz.insert(xyz.end(), p.begin(), p.end());
        }
    // i runs fastest, then j, then k. With nx = ny = 1, id(1, 1, 1) = base + 1 + 1 + 2 * (1 + 2 *
    // 1) = base + 8.
    auto id = [&](int i, int j, int k) { return base + 1 + i + (nx + 1) * (j + (ny + 1) * k); };
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
          // The corners are the bottom face (k) in order around it, then the top face (k + 1) in
          // the same order.
          const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          conn.insert(conn.end(), c, c + 8);
          group.push_back(g);
        }
  }
};

}  // namespace

RestartPair make_restart_pair(const RestartPairSpec& spec) {
  // s = 2^level multiplies every cell count, so level 1 doubles each direction.
  const int s = 1 << spec.level;
  const bool half = spec.symmetry != Symmetry::none, quarter = spec.symmetry == Symmetry::quarter;
  Builder b;

  // Sheets: 14 mm square, 1 mm thick each, 14 x 14 x 2 cells at level 0, dented at the centre.
  const int m = 14 * s, t = 2 * s;
  // The spacing still divides by m, so a half model at level 0 keeps 1 mm cells: 7 cells from x =
  // 0 to 7.
  const int mx = half ? m / 2 : m, my = quarter ? m / 2 : m;
  const double x0 = half ? 0.0 : -7.0, y0 = quarter ? 0.0 : -7.0;
  for (int sheet = 0; sheet < 2; ++sheet) {
    const double z0 = sheet == 0 ? -1.0 : 0.0;
    b.block(mx, my, t, spec.groups[std::size_t(sheet)], [&](int i, int j, int k) {
      const double x = x0 + 14.0 * i / m, y = y0 + 14.0 * j / m;
      // The dent raises the lower sheet and lowers the upper one by up to 0.05 mm at the centre.
      // There the two sheets overlap by 0.1 mm.
      const double dent = 0.05 * std::exp(-(x * x + y * y) / 4.0) * (sheet == 0 ? 1.0 : -1.0);
      return std::array<double, 3>{x, y, z0 + double(k) / t + dent};
    });
  }
  // Electrodes: round, radius 3 mm, 4 mm high, a square grid mapped onto the disc.
  if (spec.electrodes) {
    // At level 0 a disc has 6 cells across and 6 cells over its 4 mm height.
    const int c = 6 * s, h = 6 * s;
    const int cx = half ? c / 2 : c, cy = quarter ? c / 2 : c;
    const double u0 = half ? 0.0 : -1.0, v0 = quarter ? 0.0 : -1.0;
    for (int e = 0; e < 2; ++e) {
      const double z0 = e == 0 ? -5.0 : 1.0;
      b.block(cx, cy, h, spec.groups[std::size_t(2 + e)], [&](int i, int j, int k) {
        const double u = u0 + 2.0 * i / c, v = v0 + 2.0 * j / c;
        // This maps the square [-1, 1]² onto a disc of radius 3. The corner u = v = 1 goes to (3 /
        // √2, 3 / √2) and the edge point u = 1, v = 0 goes to (3, 0).
        return std::array<double, 3>{3.0 * u * std::sqrt(1.0 - v * v / 2.0), 3.0 * v * std::sqrt(1.0 - u * u / 2.0),
                                     z0 + 4.0 * k / h};
      });
    }
  }

  RestartPair pair;
  rf::Workpiece& w = pair.workpiece;
  const int N = int(b.xyz.size() / 3), E = int(b.group.size());
  w.title = "1.18_synthetic spot weld, level " + std::to_string(spec.level);
  // resize pads the title with spaces to the fixed width, or cuts it if it is longer.
  w.title.resize(rf::title_width, ' ');
  rf::Header& h = w.header;
  h.h1_int_1 = 1;
  h.h1_int_2 = 2;
  h.h1_real_1 = 0.5;
  h.h1_real_2 = 1.25;
  h.h2_real = {0.001, 293.0, 1.0e5, -2.5, 7.125};
  h.h3_real_1 = 0.01;
  h.h3_int_1 = 3;
  h.h3_real_2 = 12.5;
  h.h3_real_3 = 0.0;
  h.h3_int_2 = 4;
  h.h3_real_4 = 1.0e-6;
  h.h3_int_3 = 5;
  h.nodes_per_element = 8;
  h.h4_int = {4, 0, 1, 2};
  h.h5_int = {1, 0, 3};
  h.node_count = N;
  h.element_count = E;

  w.nodes.create({3, N}, 0.0);
  std::copy(b.xyz.begin(), b.xyz.end(), w.nodes.begin());
  w.element_group.create({E}, 0);
  std::copy(b.group.begin(), b.group.end(), w.element_group.begin());
  w.elements.create({8, E}, 0);
  std::copy(b.conn.begin(), b.conn.end(), w.elements.begin());

  std::vector<int> surface(std::size_t(N) + 1);
  // The buffer has room for N + 1 entries. Only the first ns entries, the returned count, are
  // kept.
  const int ns = remesh_steps::collect_boundary_face_nodes(std::span<const int>(b.conn), surface, E);
  w.surface_nodes.create({ns}, 0);
  std::copy(surface.begin(), surface.begin() + ns, w.surface_nodes.begin());
  h.surface_node_count = ns;

  w.boundary_code.create({N}, 0.0);
  int coded = 0;
  for (int k = 1; k <= N; ++k) {
    double code = 0;
    // The exact comparison holds because x0 = 0 and u0 = 0 put the first grid column exactly on
    // the plane. A node on both planes gets code 110.
    if (half && w.nodes(1, k) == 0.0) code += 100;
    if (quarter && w.nodes(2, k) == 0.0) code += 10;
    w.boundary_code(k) = code;
    coded += code != 0;
  }
  h.coded_node_count = coded;

  w.node_vector_count = N;
  w.node_vectors.create({3, N}, 0.0);
  w.node_scalars.create({N}, 0.0);
  for (int k = 1; k <= N; ++k) {
    const double x = w.nodes(1, k), y = w.nodes(2, k), z = w.nodes(3, k);
    w.node_vectors(1, k) = 0.01 * std::sin(x);
    w.node_vectors(2, k) = 0.01 * std::cos(y);
    w.node_vectors(3, k) = -0.002 * z;
    w.node_scalars(k) = 293.0 + 900.0 * std::exp(-(x * x + y * y + z * z) / 3.0);
  }
  w.element_values.create({9, E}, 0.0);
  for (int e = 1; e <= E; ++e) {
    const int* q = w.elements.entry(e);
    double c[3] = {0, 0, 0};
    for (int j = 0; j < 8; ++j)
      for (int a = 0; a < 3; ++a) c[a] += w.nodes(a + 1, q[j]) / 8.0;
    const double r2 = c[0] * c[0] + c[1] * c[1];
    w.element_values(1, e) = 0.5 + 0.5 * std::sin(c[0] + c[1]);
    w.element_values(2, e) = 100.0 * std::exp(-r2 / 5.0);
    // Rows 3 to 9 follow (a − 6) * 10 * cos(z + a), so row 6 is zero. Row 9 is then made
    // nonnegative.
    for (int a = 3; a <= 9; ++a) w.element_values(a, e) = (a - 6) * 10.0 * std::cos(c[2] + a);
    w.element_values(9, e) = std::fabs(w.element_values(9, e));
  }

  w.link_count = 3;
  w.link_kind = 1;
  w.links.create({6, 3}, 0);
  for (int k = 1; k <= 3; ++k)
    for (int j = 1; j <= 6; ++j) w.links(j, k) = k * 10 + j;
  w.vector_records.create({4, 2}, 0.0);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 4; ++j) w.vector_records(j, k) = 0.25 * k + j;
  w.scalar_record_reals.create({2}, 0.0);
  w.scalar_record_ints.create({2}, 0);
  w.scalar_record_reals(1) = 1.5;
  w.scalar_record_reals(2) = -3.25;
  w.scalar_record_ints(1) = 7;
  w.scalar_record_ints(2) = 9;
  w.point_record_ints.create({2}, 0);
  w.point_record_reals.create({5, 2}, 0.0);
  for (int k = 1; k <= 2; ++k) {
    w.point_record_ints(k) = 40 + k;
    for (int j = 1; j <= 5; ++j) w.point_record_reals(j, k) = k - 0.5 * j;
  }
  // Without transfer blocks the three arrays are still created, with zero elements.
  if (spec.transfer_blocks) {
    w.element_flags.create({E}, 0);
    w.gauss_values.create({8, E}, 0.0);
    w.element_extra.create({E}, 0.0);
    for (int e = 1; e <= E; ++e) {
      w.element_flags(e) = e % 3;
      for (int g = 1; g <= 8; ++g) w.gauss_values(g, e) = w.element_values(2, e) * (1.0 + 0.01 * g);
      w.element_extra(e) = 1.0 / (1.0 + e);
    }
  } else {
    w.element_flags.create({0}, 0);
    w.gauss_values.create({8, 0}, 0.0);
    w.element_extra.create({0}, 0.0);
  }
  w.tensor_count = 2;
  w.tensors_1.create({9, 2}, 0.0);
  w.tensors_2.create({9, 2}, 0.0);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 9; ++j) {
      w.tensors_1(j, k) = (j % 4 == 1) ? 1.0 : 0.0;
      w.tensors_2(j, k) = 0.1 * j * k;
    }

  // Tools: a triangulated plate under the lower electrode and one over the upper.
  const int d = spec.tool_plate_divisions;
  rf::ToolSet& tools = pair.tools;
  // Each plate has d x d squares, each split into two triangles. d = 8 gives 81 nodes and 128
  // facets.
  tools.facet_max = 2 * d * d;
  tools.node_max = (d + 1) * (d + 1);
  for (int tool = 0; tool < 2; ++tool) {
    rf::Tool t;
    t.node_count = (d + 1) * (d + 1);
    t.facet_count = 2 * d * d;
    t.value = tool == 0 ? 0.0 : 1.0;
    // The parameters are 0.5, 1.0, … 5.0, negated for the upper tool. The seventh is then set to
    // 1.2345 for both tools.
    for (int j = 0; j < 10; ++j) t.parameters[std::size_t(j)] = 0.5 * (j + 1) * (tool == 0 ? 1 : -1);
    t.parameters[6] = 1.2345;
    t.nodes.create({3, t.node_count}, 0.0);
    for (int j = 0; j <= d; ++j)
      for (int i = 0; i <= d; ++i) {
        const int k = 1 + i + (d + 1) * j;
        t.nodes(1, k) = -3.0 + 6.0 * i / d;
        t.nodes(2, k) = -3.0 + 6.0 * j / d;
        t.nodes(3, k) = tool == 0 ? -5.0 : 5.0;
      }
    t.facets.create({3, t.facet_count}, 0);
    int f = 0;
    for (int j = 0; j < d; ++j)
      for (int i = 0; i < d; ++i) {
        // a is the lower-left corner, bb the lower-right, c the upper-right and dd the upper-left.
        // The two triangles share the diagonal a–c.
        const int a = 1 + i + (d + 1) * j, bb = a + 1, c = a + d + 2, dd = a + d + 1;
        ++f;
        t.facets(1, f) = a;
        t.facets(2, f) = bb;
        t.facets(3, f) = c;
        ++f;
        t.facets(1, f) = c;
        t.facets(2, f) = dd;
        t.facets(3, f) = a;
      }
    tools.tools.push_back(std::move(t));
  }
  return pair;
}

}  // namespace bench_gen
