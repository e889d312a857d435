#pragma once
// What both step readers use to fill a step: array helpers, the tool and per-object tables, and the
// object numbering with the boundary faces that end every read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/result_step.hpp"
#include "results/result_step_read.hpp"

namespace results::detail {

// Renumbers the objects, sets the object count and finds the boundary faces object by object; progress
// 50, 65 and 85 when `show`.
void number_and_face(core::ResultStepFields& s, StepProgress* progress, bool show);
// Entry-major values taken as per_entry x entries: the array's old storage goes back into `v` (zeros
// when the size does not match).
void vectors(core::OneBased<float, 2>& a, std::vector<float>& v, int entries, int per_entry);
template <class T>
void values(core::OneBased<T, 1>& a, std::vector<T>& v, int entries) {
  if (!a.swap_storage({entries}, v)) a.refill({entries});
}
// The per-slot tool counts and values, and the point and facet tables of `tools` tools (zeros).
void tool_tables(core::ResultStepFields& s, int tools, int point_capacity, int facet_capacity);
// Tool t of a file's content (points x y z and facets of three point numbers, entry-major) into the
// tables made by tool_tables.
template <class Tool>
void put_tool(core::ResultStepFields& s, int t, const Tool& tool) {
  s.tool_facet_count(t) = tool.facet_count;
  s.tool_point_count(t) = tool.point_count;
  s.tool_value(t) = tool.value;
  for (int i = 1; i <= tool.point_count; ++i)
    for (int x = 1; x <= 3; ++x) s.tool_points(t, i, x) = tool.points[std::size_t(3 * (i - 1) + x - 1)];
  for (int j = 1; j <= tool.facet_count; ++j)
    for (int x = 1; x <= 3; ++x) s.tool_facets(t, j, x) = tool.facets[std::size_t(3 * (j - 1) + x - 1)];
}
// The per-node tables that not every file fills: metallurgy, contact list, node pairs and codes (zeros).
void node_tables(core::ResultStepFields& s);
// Kinds (all workpieces), view values and melting points of `objects` objects.
void object_tables(core::ResultStepFields& s, int objects);
// An empty step, for a fill that ran out of memory halfway.
void clear_step(core::ResultStepFields& s);

}  // namespace results::detail
