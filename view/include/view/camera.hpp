#pragma once
// The one camera of every 3D view: its reset, its fit to a set of nodes, the default view of a new case
// and the redraw that turns it into the kit's eye, target and up vector and draws the current scene.
// The routines take the records by reference and draw nothing unless they say so.

#include <array>
#include <span>

#include "core/view_state.hpp"

namespace view {

// The orientation presets of the floating menu: XY (also the default view of a new case), XZ, YZ and
// Default (also the orientation of a fit).
enum class ViewPreset { xy, xz, yz, standard };
core::Mat4 preset_orientation(ViewPreset);

// Zoom, pan and rotation parameters back to their defaults: distance 7.5, zoom step 0.3, distances
// 0.5 to 50, pan factor 0.01, rotation step 1 degree, view centre offsets 0. The target, the
// orientation, the reference distance and the model extent stay.
void reset_camera_parameters(core::ViewCamera&);

// Scales the zoom step and the distances by the largest edge of the nodes' bounding box, takes that
// distance as the reference distance, looks at the box centre from the Default orientation. No nodes,
// or nodes that all coincide, count as extent 1 around the origin or that point. Callers reset the
// parameters just before. Nodes are x[i], y[i], z[i] for i below the smallest of the three sizes.
void fit_view_to_nodes(core::ViewCamera&, std::span<const float> x, std::span<const float> y, std::span<const float> z);

// The same for nodes whose box is known: lo and hi as taking each node's coordinates in turn with
// std::min and std::max from 1e9 and -1e9 gives them (no nodes: lo 1e9, hi -1e9).
void fit_view_to_box(core::ViewCamera&, std::array<float, 3> lo, std::array<float, 3> hi);

// The ViewFitRequest rule of the scene builders that load node coordinates: when the request is set,
// reset the parameters, fit to the nodes and clear it. Returns whether it fitted.
bool fit_if_requested(bool& fit_view_request, core::ViewCamera&, std::span<const float> x, std::span<const float> y,
                      std::span<const float> z);
// The same to a known box, as fit_view_to_box.
bool fit_if_requested(bool& fit_view_request, core::ViewCamera&, std::array<float, 3> lo, std::array<float, 3> hi);

// The default view of a new case: parameters reset, target at the view centre, the XY orientation
// taken from the kit's identity without changing the kit's own transformation, and the two lights of
// `display` set again. Nothing is drawn.
void restore_default_view(core::ViewCamera&, const core::DisplayOptions&);

// Mouse positions of a pan step, pixels of the view: current and previous x, current and previous y.
struct PanStep {
  int x1 = 0, x0 = 0, y1 = 0, y0 = 0;
};

// Eye and up from the camera, one pan step of fixed length when the drag mode is pan (skipped while the
// reference distance is not positive), the kit's camera set, and the current scene drawn into the
// current GL target with the render style; with the high-definition flag off, rendered by software into
// a bitmap of the view's size that is put into the view and destroyed. Draws nothing before the camera
// was first fitted or reset to the default view, nor while the up vector is zero or the eye sits on the
// target.
void redraw_view(core::ViewCamera&, const core::DisplayOptions&, PanStep = {});

// Both drawing panes of a pair cleared, 2D and 3D, the second first, leaving the kit without a
// target. A pane number of 0 is passed over.
void clear_drawing_panes(const std::array<int, 2>& panes);

}  // namespace view
