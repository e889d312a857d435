// The projection through a grid of the tool facets: each cell lists, in (tool, facet) order, the
// facets whose widened box reaches into it, so a node meets the facets that can take it in the
// order of the full search. Facets without a plane (and facets with corners that are not finite)
// are met by every node, in their place in that order, so the first one ends the projection at the
// node whose search would reach it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formats/tool_contact_report.hpp"
#include "remesh_steps/box_grid.hpp"
#include "remesh_steps/kernels.hpp"
#include "sarnix3/ensure_tool_contact.hpp"

namespace sarnix3 {

namespace rf = formats::restart_file;
namespace rs = remesh_steps;

int facet_takes(const double* p1, const double* p2, const double* p3, const double* p, double tolerance, double* q) {
  double a, b, c, d;
  rs::compute_plane_from_three_points(p1[0], p1[1], p1[2], p2[0], p2[1], p2[2], p3[0], p3[1], p3[2], a, b, c, d);
  int status = 0;
  double f[3];
  rs::project_point_on_plane(a, b, c, d, p[0], p[1], p[2], f[0], f[1], f[2], status);
  if (status == 5) return -1;
  const double distance =
      std::sqrt((f[0] - p[0]) * (f[0] - p[0]) + (f[1] - p[1]) * (f[1] - p[1]) + (f[2] - p[2]) * (f[2] - p[2]));
  if (!(distance <= tolerance)) return 0;
  // Half the length of u x v.
  auto half_cross = [](const double* u, const double* v) {
    const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    return 0.5 * std::sqrt(x * x + y * y + z * z);
  };
  const double e12[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double e23[3] = {p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
  const double e31[3] = {p1[0] - p3[0], p1[1] - p3[1], p1[2] - p3[2]};
  const double f2[3] = {f[0] - p2[0], f[1] - p2[1], f[2] - p2[2]};
  const double f3[3] = {f[0] - p3[0], f[1] - p3[1], f[2] - p3[2]};
  const double f1[3] = {f[0] - p1[0], f[1] - p1[1], f[2] - p1[2]};
  const double area = half_cross(e12, e23);
  const double parts = half_cross(e12, f2) + half_cross(e23, f3) + half_cross(e31, f1);
  if (!(std::fabs(area - parts) <= 0.0001 * area)) return 0;
  for (int ax = 0; ax < 3; ++ax) {
    double lo = std::min({p1[ax], p2[ax], p3[ax]}) - 0.01;
    double hi = std::max({p1[ax], p2[ax], p3[ax]}) + 0.01;
    if (std::fabs(lo) < 0.01) lo = -0.01;
    if (std::fabs(hi) < 0.01) hi = 0.01;
    if (!(f[ax] >= lo && f[ax] <= hi)) return 0;
  }
  q[0] = f[0];
  q[1] = f[1];
  q[2] = f[2];
  return 1;
}

bool project_nodes_to_tools(std::span<double> xyz, std::span<const int> candidates, const rf::ToolSet& tools,
                            double tolerance, std::string& report, int& status) {
  // Every facet in search order: its tool and its three corners.
  struct Facet {
    int tool;
    const double *p1, *p2, *p3;
  };
  std::vector<Facet> facets;
  std::vector<rs::Box> boxes;
  for (std::size_t t = 0; t < tools.tools.size(); ++t) {
    const rf::Tool& tool = tools.tools[t];
    const int fc = tool.facets.exists() ? tool.facets.count() : 0;
    for (int f = 1; f <= fc; ++f) {
      const Facet facet{int(t) + 1, tool.nodes.entry(tool.facets(1, f)), tool.nodes.entry(tool.facets(2, f)),
                        tool.nodes.entry(tool.facets(3, f))};
      facets.push_back(facet);
      // A foot point the box test lets pass lies within 0.03 of the corners' box (0.01, and the
      // bounds near 0 pushed out to 0.01 at most 0.02 further), and the node within the tolerance
      // of it. A facet without a plane gets no box: every node meets it.
      double a, b, c, d;
      rs::compute_plane_from_three_points(facet.p1[0], facet.p1[1], facet.p1[2], facet.p2[0], facet.p2[1], facet.p2[2],
                                          facet.p3[0], facet.p3[1], facet.p3[2], a, b, c, d);
      rs::Box box;
      for (int ax = 0; ax < 3; ++ax) {
        const double lo = std::min({facet.p1[ax], facet.p2[ax], facet.p3[ax]});
        const double hi = std::max({facet.p1[ax], facet.p2[ax], facet.p3[ax]});
        const double grow = std::max(tolerance, 0.0) + 0.03 + 1e-9 * (1.0 + std::fabs(lo) + std::fabs(hi));
        box.lo[std::size_t(ax)] = lo - grow;
        box.hi[std::size_t(ax)] = hi + grow;
      }
      if (a == 0.0 && b == 0.0 && c == 0.0) box.lo[0] = NAN;
      boxes.push_back(box);
    }
  }
  const rs::BoxGrid grid = rs::build_box_grid(boxes, std::vector<char>(boxes.size(), 0));

  std::vector<int> found;
  for (int node : candidates) {
    double* p = &xyz[std::size_t(3 * (node - 1))];
    rs::query_box_grid(grid, p[0], p[1], p[2], found);
    for (int g : found) {
      const Facet& f = facets[std::size_t(g - 1)];
      double q[3];
      const int taken = facet_takes(f.p1, f.p2, f.p3, p, tolerance, q);
      if (taken < 0) {
        status = 5;
        return true;
      }
      if (taken == 0) continue;
      const double before[3] = {p[0], p[1], p[2]};
      p[0] = q[0];
      p[1] = q[1];
      p[2] = q[2];
      if (std::fabs(q[0] - before[0]) > 1e-10 || std::fabs(q[1] - before[1]) > 1e-10 ||
          std::fabs(q[2] - before[2]) > 1e-10)
        if (!formats::tool_contact_report::append_moved_node(report, node, f.tool, before, q)) return false;
      break;
    }
  }
  return true;
}

}  // namespace sarnix3
