/*
 * Turns a synthetic mesh into a full model. make_model moves the mesh arrays into a ModelMesh,
 * perturbs the coordinates and derives surface nodes, codes and node kinds from the bounding box.
 * It then fills the per-object names, links, layer settings, kinds, centroids and boxes, and
 * builds triangulated square tool plates above the model. The perturbation must come first,
 * because the box, surface tests, centroids, boxes and plate positions all read the perturbed
 * coordinates. The jitter comes from one generator seeded by spec.seed, so an equal spec gives an
 * equal model.
 */
#include "synthetic_model.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace bench_gen {

SyntheticModel make_model(const ModelSpec& spec) {
  // The cube takes spec.objects without duplicated interfaces; the sheets use n x n elements per
  // layer and always form two objects.
  SyntheticMesh g = spec.shape == ModelSpec::Shape::cube ? make_cube(spec.n, spec.objects, false, spec.numbering)
                                                         : make_two_sheets(spec.n, spec.n, spec.layers, spec.numbering);
  SyntheticModel out;
  core::ModelMesh& m = out.mesh;
  core::ObjectTable& t = out.objects;
  const int n = g.node_count, e = g.element_count;
  int no = 0;
  // make_block numbers objects from 1 without gaps, so the largest id is the object count.
  for (int k = 1; k <= e; ++k) no = std::max(no, g.object_ids(k));
  std::mt19937 rng(spec.seed);

  m.node_count = n;
  m.element_count = e;
  m.NodeCoordinates = std::move(g.coordinates);
  m.ElementConnectivity = std::move(g.connectivity);
  m.ElementObjectIds = std::move(g.object_ids);
  // Shift the mesh off the grid so that coordinates take many digits, and put a few of them just
  // off zero, where the writer snaps them.
  std::uniform_real_distribution<float> jitter(-0.01f, 0.01f);
  // A nonzero coordinate is scaled, shifted by half its axis number and jittered within ±0.01. An
  // exact zero stays zero, except at every seventh node: k = 7 gets 0.0004 and k = 14 gets
  // -0.0009.
  for (int k = 1; k <= n; ++k)
    for (int a = 1; a <= 3; ++a) {
      float& v = m.NodeCoordinates(a, k);
      if (v != 0.0f)
        v = v * 1.0371f - 0.5f * float(a) + jitter(rng);
      else if (k % 7 == 0)
        v = (k % 2 ? 0.0004f : -0.0009f);
    }

  // Surface nodes: those on the bounding faces; codes on the x = min and y = min planes, and a
  // negative tool contact code on the top.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (int k = 1; k <= n; ++k)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], m.NodeCoordinates(a + 1, k));
      hi[a] = std::max(hi[a], m.NodeCoordinates(a + 1, k));
    }
  // The tolerance of 0.05 is five times the jitter amplitude.
  auto near = [](float v, float w) { return std::fabs(v - w) < 0.05f; };
  // Sized at least 1, so an empty mesh still gets its arrays.
  m.surface_node_list.create(std::max(n, 1));
  m.node_symmetry_codes.create(std::max(n, 1));
  m.NodeKindPairs.create(2, std::max(n, 1));
  out.node_connections.create(std::max(n, 1));
  int s = 0, c = 0;
  for (int k = 1; k <= n; ++k) {
    const float x = m.NodeCoordinates(1, k), y = m.NodeCoordinates(2, k), z = m.NodeCoordinates(3, k);
    bool surface = false;
    float code = 0.0f;
    // A node on both the x and y minimum planes gets 110. The top test comes after and replaces
    // any code with -3, so a top corner gets -3 too.
    if (near(x, lo[0])) code += 100.0f, surface = true;
    if (near(y, lo[1])) code += 10.0f, surface = true;
    if (near(z, hi[2])) code = -3.0f, surface = true;
    if (near(x, hi[0]) || near(y, hi[1]) || near(z, lo[2])) surface = true;
    // The surface list is filled without gaps in node order, and s ends as its length.
    if (surface) m.surface_node_list(++s) = k;
    m.node_symmetry_codes(k) = code;
    if (code != 0.0f) ++c;
    if (near(z, hi[2])) {
      m.NodeKindPairs(1, k) = 1;
      m.NodeKindPairs(2, k) = no;
    }
    // Bottom nodes cycle through connections 1, 2, 3 by node number; the other nodes keep the
    // value create gave them.
    if (near(z, lo[2])) out.node_connections(k) = 1 + k % 3;
  }
  m.surface_node_count = s;
  m.symmetry_coded_node_count = c + 1;  // deliberately off: the writer counts for itself

  // Objects.
  t.case_object_count = no;
  t.symmetry_xy = 0;
  t.symmetry_yz = 1;
  t.symmetry_zx = 1;
  // At least one slot, even when there are no objects.
  const int slots = std::max(no, 1);
  t.category_name.create(slots);
  t.object_name.create(slots);
  t.layer_links.create(5, slots);
  t.object_origin.create(slots);
  t.join_partner.create(slots);
  m.ObjectCentroids.create(3, slots);
  m.layer_settings.create(8, slots);
  m.ObjectBoxes.create(3, 2, slots);
  // Rows 4 and 5 of layer_links chain each object to its neighbours, with 0 at the ends. Object
  // 1's name is padded with 200 dots. Row 8 of layer_settings is always 0.05 and row j is j * 1.25
  // - o, for example 1.75 for j = 3 and o = 2.
  for (int o = 1; o <= no; ++o) {
    t.category_name(o) = o % 2 ? "Workpiece" : "Electrode";
    t.object_name(o) = "Sheet " + std::to_string(o) + (o == 1 ? std::string(200, '.') + "end" : "");
    t.layer_links(1, o) = o % 2;
    t.layer_links(4, o) = o > 1 ? o - 1 : 0;
    t.layer_links(5, o) = o < no ? o + 1 : 0;
    t.object_origin(o) = 1 + o % 2;
    t.join_partner(o) = o < no ? o + 1 : 0;
    for (int j = 1; j <= 8; ++j) m.layer_settings(j, o) = j == 8 ? 0.05f : float(j) * 1.25f - float(o);
  }
  // The other per-object arrays with a new object's values; the kinds follow the category names.
  core::OneBased<std::int32_t, 3> moved_object_flags;
  core::resize_all_object_arrays(t, 1, 1, moved_object_flags);
  // Odd objects get the workpiece kind and even ones the electrode kind, matching their category
  // names.
  for (int o = 1; o <= no; ++o) t.object_kind(o) = o % 2 ? core::object_kind_workpiece : core::object_kind_electrode;
  m.position_step.create(6, 0.0f);
  std::vector<double> sum(3 * std::size_t(slots), 0.0);
  std::vector<int> count(std::size_t(slots), 0);
  // The boxes start inverted, so the first corner seen sets both bounds.
  for (int o = 1; o <= no; ++o)
    for (int a = 1; a <= 3; ++a) {
      m.ObjectBoxes(a, 1, o) = 1e30f;
      m.ObjectBoxes(a, 2, o) = -1e30f;
    }
  // Each corner of each element is summed, so a node shared by several elements of an object
  // weighs that many times in the centroid; count grows by 8 per element.
  for (int k = 1; k <= e; ++k) {
    const int o = m.ElementObjectIds(k);
    for (int p = 1; p <= 8; ++p) {
      const int v = m.ElementConnectivity(p, k);
      for (int a = 1; a <= 3; ++a) {
        const float x = m.NodeCoordinates(a, v);
        sum[3 * std::size_t(o - 1) + std::size_t(a - 1)] += x;
        m.ObjectBoxes(a, 1, o) = std::min(m.ObjectBoxes(a, 1, o), x);
        m.ObjectBoxes(a, 2, o) = std::max(m.ObjectBoxes(a, 2, o), x);
      }
    }
    count[std::size_t(o - 1)] += 8;
  }
  // An object with no elements gets the centroid 0.
  for (int o = 1; o <= no; ++o)
    for (int a = 1; a <= 3; ++a)
      m.ObjectCentroids(a, o) =
          count[std::size_t(o - 1)]
              ? float(sum[3 * std::size_t(o - 1) + std::size_t(a - 1)] / count[std::size_t(o - 1)])
              : 0.0f;

  // Tools: square plates above the model, one after the other.
  const int nt = std::clamp(spec.tools, 0, core::tool_slots);
  const int d = std::max(spec.plate_divisions, 1);
  // For d = 2 this gives 9 points and 8 triangles.
  const int np = (d + 1) * (d + 1), nf = 2 * d * d;
  out.tool_count = nt;
  // Each tool array keeps at least 4 points and 2 facets, even when d is small.
  m.max_tool_surface_nodes = std::max(np, 4);
  m.max_tool_surface_facets = std::max(nf, 2);
  m.tool_surface_nodes.create(core::tool_slots, m.max_tool_surface_nodes, 3);
  m.tool_surface_facets.create(core::tool_slots, m.max_tool_surface_facets, 3);
  m.tool_surface_node_counts.create(core::tool_slots);
  m.tool_surface_facet_counts.create(core::tool_slots);
  m.tool_mechanical_connection.create(core::tool_slots, 2);
  m.tool_widths.create(2, core::tool_slots);
  for (int i = 1; i <= nt; ++i) {
    // The connection codes cycle 1, 2, 3 from tool 1 on.
    m.tool_mechanical_connection(i) = 1 + (i - 1) % 3;
    m.tool_widths(1, i) = 3.5f + float(i);
    m.tool_widths(2, i) = 7.25f * float(i);
    m.tool_surface_node_counts(i) = np;
    m.tool_surface_facet_counts(i) = nf;
    // The square's step is the model's x extent over d in both directions, so each plate is as
    // wide as the model in x. Plate i sits 2i/3 above the top of the model.
    const float w = (hi[0] - lo[0]) / float(d);
    for (int jy = 0; jy <= d; ++jy)
      for (int jx = 0; jx <= d; ++jx) {
        const int p = jy * (d + 1) + jx + 1;
        m.tool_surface_nodes(i, p, 1) = lo[0] + w * float(jx) + 0.123456789f;
        m.tool_surface_nodes(i, p, 2) = lo[1] + w * float(jy) - 1.0f / 3.0f;
        m.tool_surface_nodes(i, p, 3) = hi[2] + float(i) * 2.0f / 3.0f;
      }
    int f = 0;
    for (int jy = 0; jy < d; ++jy)
      for (int jx = 0; jx < d; ++jx) {
        // Points are numbered row by row, so for d = 2 the square at (0, 0) has a = 1, b = 2, cc =
        // 4 and dd = 5. It is split along a-dd into the triangles a-b-dd and a-dd-cc.
        const int a = jy * (d + 1) + jx + 1, b = a + 1, cc = a + d + 1, dd = cc + 1;
        ++f;
        m.tool_surface_facets(i, f, 1) = a;
        m.tool_surface_facets(i, f, 2) = b;
        m.tool_surface_facets(i, f, 3) = dd;
        ++f;
        m.tool_surface_facets(i, f, 1) = a;
        m.tool_surface_facets(i, f, 2) = dd;
        m.tool_surface_facets(i, f, 3) = cc;
      }
  }
  return out;
}

}  // namespace bench_gen
