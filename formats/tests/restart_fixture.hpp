/*
 * Builds two test inputs for the restart-file format: a one-element workpiece in which every block
 * holds at least one value, and a set of two tools. Each array is created from a shape and a fill
 * value, then indexed from 1 with the component first and the node, element or tool point second.
 * The header counts are set to match those shapes: 8 nodes, 1 element, 3 surface nodes and 3 coded
 * nodes. In the tool set, facet_max and node_max equal the largest facet and point counts of the
 * two tools.
 */
#include "formats/restart_file.hpp"
namespace rf = formats::restart_file;
// One hexahedron with every block holding at least one line.
inline rf::Workpiece one_hexahedron() {
  rf::Workpiece w;
  w.title = "1.18_one element";
  // Pads the title with spaces to a fixed 256 characters.
  w.title.resize(256, ' ');
  rf::Header& h = w.header;
  h.h1_int_1 = 1;
  h.h1_int_2 = 2;
  h.h1_real_1 = 0.5;
  h.h1_real_2 = 123.4567;
  h.h2_real = {293.0, -0.0, 1.0e5, -2.5, 7.125};
  h.h3_real_1 = 0.01;
  h.h3_int_1 = 3;
  h.h3_real_2 = 12.5;
  h.h3_real_3 = 0;
  h.h3_int_2 = -4;
  h.h3_real_4 = 1e-6;
  h.h3_int_3 = 99999;
  h.h4_int = {4, 0, 1, 2};
  h.h5_int = {1, 0, 3};
  h.node_count = 8;
  h.element_count = 1;
  h.surface_node_count = 3;
  h.coded_node_count = 3;
  // These are the eight corners of a unit cube, with nodes 1 and 3 moved by small offsets.
  const double xyz[8][3] = {
      {0.0004, -0.0009, 0}, {1, 0, 0}, {1, 1, 0.002}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  w.nodes.create({3, 8}, 0.0);
  for (int k = 1; k <= 8; ++k)
    for (int a = 1; a <= 3; ++a) w.nodes(a, k) = xyz[k - 1][a - 1];
  w.element_group.create({1}, 7);
  w.elements.create({8, 1}, 0);
  for (int j = 1; j <= 8; ++j) w.elements(j, 1) = j;
  w.surface_nodes.create({3}, 0);
  w.surface_nodes(1) = 1;
  w.surface_nodes(2) = 5;
  w.surface_nodes(3) = 8;
  w.boundary_code.create({8}, 0.0);
  w.boundary_code(2) = 110;
  w.boundary_code(4) = 10000;
  w.boundary_code(6) = 0.5;
  w.boundary_code(7) = 1;
  w.node_vector_count = 2;
  w.node_vectors.create({3, 2}, 0.0);
  w.node_vectors(1, 2) = -1.5;
  w.element_values.create({9, 1}, 0.0);
  // Fills the values 0.125, 0.25, … 1.125, so each of the nine entries differs.
  for (int j = 1; j <= 9; ++j) w.element_values(j, 1) = j * 0.125;
  w.node_scalars.create({8}, 293.0);
  w.link_count = 1;
  w.link_kind = 2;
  w.links.create({7, 1}, 0);
  for (int j = 1; j <= 7; ++j) w.links(j, 1) = j + 10;
  w.vector_records.create({4, 1}, 0.25);
  w.scalar_record_reals.create({1}, 2.5);
  w.scalar_record_ints.create({1}, 6);
  w.point_record_ints.create({1}, 42);
  w.point_record_reals.create({5, 1}, -1.0);
  w.element_flags.create({1}, 1);
  w.gauss_values.create({8, 1}, 0.1);
  w.element_extra.create({1}, 0.1);
  w.tensor_count = 1;
  w.tensors_1.create({9, 1}, 1.0);
  w.tensors_2.create({9, 1}, 2.0);
  return w;
}
inline rf::ToolSet two_tools() {
  rf::ToolSet ts;
  ts.facet_max = 2;
  ts.node_max = 4;
  for (int t = 0; t < 2; ++t) {
    rf::Tool tool;
    tool.value = t;
    tool.parameters = {1, 2, 3, 4, 5, 6, 1.23456, 8, 9, 10};
    // Tool 0 gets 3 points and 1 facet, and tool 1 gets 4 points and 2 facets, which are the
    // maxima stored in the set.
    int n = t == 0 ? 3 : 4, f = t == 0 ? 1 : 2;
    tool.nodes.create({3, n}, 0.0);
    for (int k = 1; k <= n; ++k) {
      tool.nodes(1, k) = k;
      // The x value is the point's index, and the two tools lie in the planes z = -5 and z = +5.
      tool.nodes(3, k) = t == 0 ? -5.0 : 5.0;
    }
    tool.facets.create({3, f}, 0);
    tool.facets(1, 1) = 1;
    tool.facets(2, 1) = 2;
    tool.facets(3, 1) = 3;
    // Only tool 1 has a fourth point, so only tool 1 gets the facet (3, 4, 1).
    if (f == 2) {
      tool.facets(1, 2) = 3;
      tool.facets(2, 2) = 4;
      tool.facets(3, 2) = 1;
    }
    ts.tools.push_back(tool);
  }
  return ts;
}
