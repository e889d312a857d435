#pragma once
// What both step readers use to fill a step: array helpers, the tool and per-object tables, and the
// object numbering with the boundary faces that end every read.
#include <cstdint>
#include <vector>

#include "core/result_step.hpp"
#include "results/result_step_read.hpp"

namespace results::detail {

// Renumbers the objects, sets the object count and finds the boundary faces object by object; progress
// 50, 65 and 85 when `show`.
void number_and_face(core::ResultStepFields& s, StepProgress* progress, bool show);
// Component-major values to components x entries.
core::OneBased<float, 2> by_entry(const std::vector<float>& component_major, int components, int entries);
// Entry-major values taken over as per_entry x entries (zeros when the size does not match).
core::OneBased<float, 2> vectors(std::vector<float>&& v, int entries, int per_entry);
core::OneBased<float, 1> values(std::vector<float>&& v, int entries);
// The per-slot tool counts and values, and the point and facet tables of `tools` tools (zeros).
void tool_tables(core::ResultStepFields& s, int tools, int point_capacity, int facet_capacity);
// The per-node tables that not every file fills: metallurgy, contact list, node pairs and codes (zeros).
void node_tables(core::ResultStepFields& s);
// Kinds (all workpieces), view values and melting points of `objects` objects.
void object_tables(core::ResultStepFields& s, int objects);

}  // namespace results::detail
