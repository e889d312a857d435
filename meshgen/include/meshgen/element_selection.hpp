#pragma once
// Marking the hexahedra of an object mesh that lie in a ball or a cylinder, for the refinement and the
// element deletion tools.
//
// An element whose eight nodes all lie inside is selected; an element partly inside joins when at least
// six of its nodes already belong to selected elements (one sweep in element order); then the selection
// grows: any other element with six or more such nodes joins, until nothing changes. Elements left with
// one to five such nodes are touching. All geometry is in 32-bit reals.
//
// Ball: inside when |x - P1| < r. Cylinder: with the unit axis L from P1 to P2 and p = L.(x - P1), inside
// when p > -0.01, |x - P1 - p L| < r and L.(x - P2) < 0.01 (mm). A cylinder axis of 1e-4 mm or less
// makes the region a ball around P1 and sets the caller's kind to 1; any kind but 1 and 2 selects nothing.
#include <array>
#include <cstdint>

#include "core/one_based.hpp"

namespace meshgen {

enum RegionKind : std::int32_t { region_ball = 1, region_cylinder = 2 };

// Final element codes: 1 untouched, 2 selected, 3 touching (1 to 5 nodes of selected elements).
// node_marks (N): 2 for a node of a selected element, else 1. any_selected: 1 when some code is not 1.
// codes and node_marks are brought to M and N entries when smaller.
void select_elements_in_ball_or_cylinder(std::int32_t& kind, std::int32_t& any_selected, std::int32_t element_count,
                                         std::int32_t node_count, core::OneBased<std::int32_t, 1>& codes,
                                         core::OneBased<std::int32_t, 1>& node_marks,
                                         const core::OneBased<std::int32_t, 2>& connectivity, float radius,
                                         const std::array<float, 6>& centres,
                                         const core::OneBased<float, 2>& coordinates);

// The deletion variant: 2 fully inside, 3 joined, grown or touching, 1 the rest. Keeps its node marks
// to itself.
void select_elements_for_deletion(std::int32_t& kind, std::int32_t& any_selected, std::int32_t element_count,
                                  std::int32_t node_count, core::OneBased<std::int32_t, 1>& codes,
                                  const core::OneBased<std::int32_t, 2>& connectivity, float radius,
                                  const std::array<float, 6>& centres, const core::OneBased<float, 2>& coordinates);

}  // namespace meshgen
