#pragma once
// The colour legend of the distribution on show: its name and unit, the field's largest and smallest
// values, the contour bar with nine value labels, the boxes below and above the scale and, when a mark
// is on, the mark's box. Drawn with the same band tables as the result scene.

#include <string>
#include <string_view>

#include "core/view_state.hpp"

namespace view {

// Draws into the caller's current 2D target (the legend pane), which it clears; leaves the area set
// to the whole target. Mark mode 1 molten, 2 nugget, 0 or less none; the mark shows with mark_switch 1.
void draw_colour_legend(const core::ContourColourScales& tables, std::string_view name, std::string_view unit,
                        int scheme, int mark_mode, int mark_switch, float scale_max, float field_max, float scale_min,
                        float field_min);

// The nine scale labels, lowest first: scale_min plus the step (scale_max - scale_min) / 8 added label by
// label in single precision, each in E12.4 form (12 characters, leading blanks kept).
void colour_legend_labels(float scale_min, float scale_max, std::string (&labels)[9]);

}  // namespace view
