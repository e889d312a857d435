// The tool-contact step: every node on the surface of the new workpiece mesh that lies within the
// reprojection tolerance of a tool facet's plane, with its foot point inside the facet, moves onto
// that plane; the moved nodes are listed in "fem3.rpt" and the workpiece restart ".rs2" is
// rewritten with the new coordinates.
#pragma once

#include <span>
#include <string>

#include "formats/restart_file.hpp"
#include "remesh_steps/frame.hpp"

namespace sarnix3 {

// Status codes of this step beyond the shared ones.
inline constexpr int status_restart_unreadable = 2;
inline constexpr int status_tool_unreadable = 4;
inline constexpr int status_undefined_plane = 5;
inline constexpr int status_old_version = 6;

// Whether the facet with corners p1, p2, p3 takes the point p: its foot point q on the facet's plane
// lies within `tolerance` of p, inside the triangle (the three part areas add up to the whole within
// 0.0001 of it) and within the corners' box widened by 0.01 (bounds of magnitude below 0.01 made
// -0.01 and 0.01). Returns -1 when the corners give no plane, 1 when taken (q set), else 0.
int facet_takes(const double* p1, const double* p2, const double* p3, const double* p, double tolerance, double* q);

// Moves the candidates (node numbers, in list order) onto the first facet, in tool order then facet
// order, that takes them; `coordinates` holds x, y, z of node n at 3 (n - 1). Every move of more
// than 1e-10 on some axis appends its three records to `report` (which holds the title record). A
// facet without a plane reached by a node's search sets status 5 and ends the projection: earlier
// moves and records stay. Returns false (21) when a record does not fit its fields.
bool project_nodes_to_tools(std::span<double> coordinates, std::span<const int> candidates,
                            const formats::restart_file::ToolSet& tools, double tolerance, std::string& report,
                            int& status);

using ProjectRoutine = bool (*)(std::span<double>, std::span<const int>, const formats::restart_file::ToolSet&, double,
                                std::string&, int&);

// The work of the step, for the frame; the tests pass the projection to compare with.
int ensure_tool_contact(remesh_steps::StepRun& run);
int ensure_tool_contact_with(remesh_steps::StepRun& run, ProjectRoutine project);

}  // namespace sarnix3
