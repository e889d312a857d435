// The GiD export of the loaded step: the step's arrays copied into the pair's content, element values of
// a neutral step averaged to the nodes, then the two files.
#include "curves/gid_export.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "core/volumes.hpp"
#include "kit/box.hpp"

namespace curves {

namespace gp = formats::gid_post;

namespace {

// Node by node, `per` components: `a`(c, i) for c = 1..per, i = 1..n; nothing when the array is short.
std::vector<float> nodal(const core::OneBased<float, 2>& a, int per, int n) {
  // The vector is sized and zero-filled first, so an absent or short array still gives per × n
  // values, all zero, and the layout the writer expects is kept.
  std::vector<float> v(std::size_t(per) * std::size_t(std::max(n, 0)), 0.0f);
  if (!a.exists() || a.extent(1) < per || a.extent(2) < n) return v;
  // Node-major order: component c of node i lands at (i − 1)·per + (c − 1); with per 3, node 2's
  // first component goes to index 3.
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= per; ++c) v[std::size_t(i - 1) * std::size_t(per) + std::size_t(c - 1)] = a(c, i);
  return v;
}

// The one-component form: a(i) goes to index i − 1, and the vector stays zero when the array is
// absent or shorter than n.
std::vector<float> nodal(const core::OneBased<float, 1>& a, int n) {
  std::vector<float> v(std::size_t(std::max(n, 0)), 0.0f);
  if (!a.exists() || a.extent(1) < n) return v;
  for (int i = 1; i <= n; ++i) v[std::size_t(i - 1)] = a(i);
  return v;
}

// Element values (one per element, `per` components) averaged to the nodes by element volume.
std::vector<float> element_to_nodes(const core::ResultStepFields& r, const core::OneBased<float, 2>* a2,
                                    const core::OneBased<float, 1>* a1, int per) {
  const int n = r.node_count, e = r.element_count;
  std::vector<float> v(std::size_t(per) * std::size_t(std::max(n, 0)), 0.0f);
  // Both work arrays hold at least one entry, so a step with no nodes or no elements still gets
  // valid arrays.
  core::OneBased<float, 1> element_values(std::max(e, 1)), nodal_values(std::max(n, 1));
  // Component by component, the element column is copied out and mapped onto the nodes, then
  // interleaved into v in the same node-major order as nodal.
  for (int c = 1; c <= per; ++c) {
    bool ok = true;
    for (int k = 1; k <= e && ok; ++k) {
      if (a2) {
        // This check is the same for every k, so a short array ends the copy at the first element
        // and the component is skipped.
        ok = a2->exists() && a2->extent(1) >= per && a2->extent(2) >= e;
        if (ok) element_values(k) = (*a2)(c, k);
      } else {
        ok = a1->exists() && a1->extent(1) >= e;
        if (ok) element_values(k) = (*a1)(k);
      }
    }
    // A skipped component stays zero for every node. With no elements, ok stays true and the
    // mapping runs over zero elements.
    if (!ok) continue;
    core::compute_nodal_volumes(element_values, nodal_values, r.node_coords, n, r.connectivity, e);
    for (int i = 1; i <= n; ++i) v[std::size_t(i - 1) * std::size_t(per) + std::size_t(c - 1)] = nodal_values(i);
  }
  return v;
}

}  // namespace

// The counts and the step number come from the path, coordinates and fields come per node, and
// each element gets eight corner slots and one material.
gp::GidContent gid_content_of(const core::ResultStepFields& r, const std::string& result_path) {
  gp::GidContent c;
  const int n = r.node_count, e = r.element_count;
  c.step = gp::step_number_of(result_path);
  c.node_count = n;
  c.element_count = e;
  c.coords = nodal(r.node_coords, 3, n);
  c.connectivity.assign(std::size_t(8) * std::size_t(std::max(e, 0)), 0);
  c.materials.assign(std::size_t(std::max(e, 0)), 0);
  for (int k = 1; k <= e; ++k) {
    // This check does not depend on k, so either every element's corners are copied or none are,
    // leaving zeros.
    if (r.connectivity.exists() && r.connectivity.extent(2) >= e)
      for (int j = 1; j <= 8; ++j) c.connectivity[std::size_t(k - 1) * 8 + std::size_t(j - 1)] = r.connectivity(j, k);
    if (r.element_object.exists() && r.element_object.extent(1) >= e)
      c.materials[std::size_t(k - 1)] = r.element_object(k);
  }
  // At most 9 tools are exported. One GidTool is pushed for each tool, even an empty one, so
  // c.tools keeps the tools' order.
  for (int t = 1; t <= std::min(r.tool_count, 9); ++t) {
    gp::GidTool tool;
    // A count is read only when the count array covers tool t; otherwise it is 0 and the tool gets
    // no points or triangles.
    const int points = r.tool_point_count.exists() && r.tool_point_count.extent(1) >= t ? r.tool_point_count(t) : 0;
    const int facets = r.tool_facet_count.exists() && r.tool_facet_count.extent(1) >= t ? r.tool_facet_count(t) : 0;
    // Points are copied as x, y, z triples in point order; the facets below are copied the same
    // way, three entries per facet.
    if (points > 0 && r.tool_points.exists() && r.tool_points.extent(1) >= t && r.tool_points.extent(2) >= points)
      for (int m = 1; m <= points; ++m)
        for (int x = 1; x <= 3; ++x) tool.nodes.push_back(r.tool_points(t, m, x));
    if (facets > 0 && r.tool_facets.exists() && r.tool_facets.extent(1) >= t && r.tool_facets.extent(2) >= facets)
      for (int k = 1; k <= facets; ++k)
        for (int x = 1; x <= 3; ++x) tool.triangles.push_back(r.tool_facets(t, k, x));
    c.tools.push_back(std::move(tool));
  }
  c.force = nodal(r.force, 3, n);
  c.velocity = nodal(r.velocity, 3, n);
  c.temperature = nodal(r.temperature, n);
  c.peak_temperature = nodal(r.peak_temperature, n);
  if (r.file_kind == core::result_file_neutral) {
    // One value per element in a neutral step: averaged to the nodes, as the distribution views show it.
    c.strain_rate = element_to_nodes(r, &r.strain_rate, nullptr, 8);
    c.strain = element_to_nodes(r, &r.strain, nullptr, 7);
    c.stress = element_to_nodes(r, &r.stress, nullptr, 8);
    c.damage = element_to_nodes(r, nullptr, &r.damage, 1);
    c.current_density = element_to_nodes(r, nullptr, &r.current_density, 1);
  } else {
    // Per-node steps keep their nodal arrays as they are: 8 strain-rate, 7 strain and 8 stress
    // components, then one damage and one current-density value.
    c.strain_rate = nodal(r.strain_rate, 8, n);
    c.strain = nodal(r.strain, 7, n);
    c.stress = nodal(r.stress, 8, n);
    c.damage = nodal(r.damage, n);
    c.current_density = nodal(r.current_density, n);
  }
  return c;
}

void export_gid_results(const core::ResultStepFields& r, const std::string& result_path) {
  const std::size_t dot = result_path.rfind('.');
  // The stem keeps the dot, so "case_fem12.r3d" gives "case_fem12.post.msh" and
  // "case_fem12.post.res". A path with no dot gives an empty stem and the bare names "post.msh"
  // and "post.res".
  const std::string stem = dot == std::string::npos ? std::string() : result_path.substr(0, dot + 1);
  formats::Outcome o;
  // An allocation failure while the content is built or written becomes a too_large outcome
  // instead of an exception.
  try {
    o = gp::write(stem + "post.msh", stem + "post.res", gid_content_of(r, result_path));
  } catch (const std::bad_alloc&) {
    o = formats::failed(formats::Status::too_large, "more than 99999 nodes or elements");
  }
  // A failed outcome, including the allocation case, shows its detail in an OK box; a successful
  // write shows nothing.
  if (!o) kit::message_box(kit::bb_ok, kit::bi_exclamation, o.detail, gid_export_title);
}

}  // namespace curves
