/*
 * Each candidate node moves in place onto the first facet that takes it, and every move is
 * recorded in the report. The tests run this routine beside the grid-based routine and expect the
 * same coordinates, report and status. Nodes count from 1.
 */
#pragma once
// The projection onto the tool facets written as the plain search it is described as: every
// candidate against every facet of every tool in order, each facet's plane worked out as it is met.
#include <cmath>
#include <span>
#include <string>

#include "formats/restart_file.hpp"
#include "formats/tool_contact_report.hpp"
#include "remesh_steps/kernels.hpp"

namespace literal {

inline bool project_nodes_to_tools(std::span<double> xyz, std::span<const int> candidates,
                                   const formats::restart_file::ToolSet& tools, double tolerance, std::string& report,
                                   int& status) {
  using namespace remesh_steps;
  auto half_length = [](double x, double y, double z) { return 0.5 * std::sqrt(x * x + y * y + z * z); };
  for (int u : candidates) {
    // Node u's x, y and z are stored at 3 (u - 1).
    double* P = &xyz[std::size_t(3 * (u - 1))];
    bool done = false;
    for (std::size_t t = 0; t < tools.tools.size() && !done; ++t) {
      const auto& tool = tools.tools[t];
      // The !done tests end the facet loop and the tool loop once a facet takes the node, so no
      // later facet is tried.
      for (int f = 1; f <= tool.facet_count && !done; ++f) {
        const double* P1 = tool.nodes.entry(tool.facets(1, f));
        const double* P2 = tool.nodes.entry(tool.facets(2, f));
        const double* P3 = tool.nodes.entry(tool.facets(3, f));
        double a, b, c, d, Q[3];
        compute_plane_from_three_points(P1[0], P1[1], P1[2], P2[0], P2[1], P2[2], P3[0], P3[1], P3[2], a, b, c, d);
        // status belongs to the caller. If it becomes 5 for a facet without a plane, the run ends
        // at once: earlier moves and records stay, and 5 is left for the caller.
        project_point_on_plane(a, b, c, d, P[0], P[1], P[2], Q[0], Q[1], Q[2], status);
        if (status == 5) return true;
        const double dx = Q[0] - P[0], dy = Q[1] - P[1], dz = Q[2] - P[2];
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= tolerance)) continue;
        // (u x v) for the area terms.
        auto area = [&](const double* p, const double* q, const double* r, const double* s) {
          const double u1 = q[0] - p[0], u2 = q[1] - p[1], u3 = q[2] - p[2];
          const double v1 = s[0] - r[0], v2 = s[1] - r[1], v3 = s[2] - r[2];
          return half_length(u2 * v3 - u3 * v2, u3 * v1 - u1 * v3, u1 * v2 - u2 * v1);
        };
        // The facet's area is compared with the sum of the areas Q makes with each edge. For the
        // facet (0,0), (10,0), (0,10), A is 50. With Q = (11,1) the parts are 5, 10 and 55, which
        // add up to 70, so the facet is skipped.
        const double A = area(P1, P2, P2, P3);
        const double A1 = area(P1, P2, P2, Q), A2 = area(P2, P3, P3, Q), A3 = area(P3, P1, P1, Q);
        if (!(std::fabs(A - (A1 + A2 + A3)) <= 0.0001 * A)) continue;
        bool in_box = true;
        for (int ax = 0; ax < 3; ++ax) {
          double lo = std::fmin(std::fmin(P1[ax], P2[ax]), P3[ax]) - 0.01;
          double hi = std::fmax(std::fmax(P1[ax], P2[ax]), P3[ax]) + 0.01;
          // Bounds with magnitude below 0.01 are pushed out to ±0.01. For example, corners at z =
          // 0.005 give z bounds of -0.01 and 0.015.
          if (std::fabs(lo) < 0.01) lo = -0.01;
          if (std::fabs(hi) < 0.01) hi = 0.01;
          in_box = in_box && Q[ax] >= lo && Q[ax] <= hi;
        }
        if (!in_box) continue;
        const double before[3] = {P[0], P[1], P[2]};
        P[0] = Q[0];
        P[1] = Q[1];
        P[2] = Q[2];
        // dx, dy and dz were taken before the move. A node that changes by 1e-10 or less on every
        // axis still moves but gets no record.
        if (std::fabs(dx) > 1e-10 || std::fabs(dy) > 1e-10 || std::fabs(dz) > 1e-10)
          if (!formats::tool_contact_report::append_moved_node(report, u, long(t) + 1, before, Q)) return false;
        done = true;
      }
    }
  }
  return true;
}

}  // namespace literal
