#pragma once
// What the GiD pair of a loaded step should hold, taken straight from the step's arrays for the GiD
// checker: node by node for a step file; for a neutral step the element quantities are the plain mean
// of the elements around each node (the tests use meshes whose elements all have one volume), and 0 at
// a node no element uses.
#include <vector>

#include "core/result_step.hpp"
#include "formats/gid_post.hpp"

namespace gid_expectation {

inline std::vector<float> per_node(const core::OneBased<float, 2>& a, int per, int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= per; ++c) v.push_back(a(c, i));
  return v;
}

inline std::vector<float> per_node(const core::OneBased<float, 1>& a, int n) {
  std::vector<float> v;
  for (int i = 1; i <= n; ++i) v.push_back(a(i));
  return v;
}

// The mean over the elements using each node, in double, component by component.
inline std::vector<float> element_means(const core::ResultStepFields& s, int per, auto value) {
  const int n = s.node_count;
  std::vector<double> sum(std::size_t(per) * std::size_t(n), 0.0);
  std::vector<int> uses(std::size_t(n), 0);
  for (int e = 1; e <= s.element_count; ++e)
    for (int j = 1; j <= 8; ++j) {
      const int node = s.connectivity(j, e);
      ++uses[std::size_t(node - 1)];
      for (int c = 1; c <= per; ++c) sum[std::size_t(node - 1) * std::size_t(per) + std::size_t(c - 1)] += value(c, e);
    }
  std::vector<float> v(sum.size(), 0.0f);
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < per; ++c)
      if (uses[std::size_t(i)] > 0)
        v[std::size_t(i) * std::size_t(per) + std::size_t(c)] =
            float(sum[std::size_t(i) * std::size_t(per) + std::size_t(c)] / uses[std::size_t(i)]);
  return v;
}

inline formats::gid_post::GidContent of(const core::ResultStepFields& s, int step) {
  formats::gid_post::GidContent x;
  const int n = s.node_count, e = s.element_count;
  x.step = step;
  x.node_count = n;
  x.element_count = e;
  x.coords = per_node(s.node_coords, 3, n);
  for (int k = 1; k <= e; ++k) {
    for (int j = 1; j <= 8; ++j) x.connectivity.push_back(s.connectivity(j, k));
    x.materials.push_back(s.element_object(k));
  }
  for (int t = 1; t <= s.tool_count; ++t) {
    formats::gid_post::GidTool tool;
    for (int m = 1; m <= s.tool_point_count(t); ++m)
      for (int c = 1; c <= 3; ++c) tool.nodes.push_back(s.tool_points(t, m, c));
    for (int k = 1; k <= s.tool_facet_count(t); ++k)
      for (int c = 1; c <= 3; ++c) tool.triangles.push_back(s.tool_facets(t, k, c));
    x.tools.push_back(tool);
  }
  x.force = per_node(s.force, 3, n);
  x.velocity = per_node(s.velocity, 3, n);
  x.temperature = per_node(s.temperature, n);
  x.peak_temperature = per_node(s.peak_temperature, n);
  if (s.file_kind == core::result_file_neutral) {
    x.strain_rate = element_means(s, 8, [&](int c, int k) { return double(s.strain_rate(c, k)); });
    x.strain = element_means(s, 7, [&](int c, int k) { return double(s.strain(c, k)); });
    x.stress = element_means(s, 8, [&](int c, int k) { return double(s.stress(c, k)); });
    x.damage = element_means(s, 1, [&](int, int k) { return double(s.damage(k)); });
    x.current_density = element_means(s, 1, [&](int, int k) { return double(s.current_density(k)); });
  } else {
    x.strain_rate = per_node(s.strain_rate, 8, n);
    x.strain = per_node(s.strain, 7, n);
    x.stress = per_node(s.stress, 8, n);
    x.damage = per_node(s.damage, n);
    x.current_density = per_node(s.current_density, n);
  }
  return x;
}

}  // namespace gid_expectation
