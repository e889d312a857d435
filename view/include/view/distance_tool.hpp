#pragma once
// The node distance tool: a modeless dialog (1677) in which two nodes of the loaded result mesh, picked
// by double clicks in the 3D view, are shown in Cartesian and cylindrical coordinates with their distance.

#include <span>

#include "core/program_wide.hpp"
#include "core/view_state.hpp"
#include "view/picking.hpp"

namespace view {

inline constexpr int distance_dialog = 1677;

// What the tool reads and changes, owned by the main routine. The identifier radius, the radius of the
// markers of the picked nodes, is the contact point radius of the display options.
struct DistanceTool {
  core::ResultViewWords& words;        // the two nodes, and what opening stored away
  core::DisplayOptions& display;       // the contact points shown switch and the identifier radius
  core::PickState& pick_state;         // 4 while the tool is open
  core::ViewCamera& camera;            // the pick words and the last redraw's eye, target and up
  float pick_radius = 1.0f;            // of the preferences: per cent of the view
  PickMesh mesh;                       // the loaded result step's mesh (all objects; no marker is drawn)
  std::span<const float> node_coords;  // x, y, z per node of the loaded result step
};

// Actions: 1 open, 2 close, 3 clear, 4 a double click in the view, 5 the radius field was changed.
// Others do nothing.
void run_node_distance_dialog(DistanceTool&, int action);

// The angle of (x, y) about the z axis in degrees, in [0, 360): points within 1e-4 of the axis
// coordinates count as on them.
float cylinder_angle(float x, float y);

}  // namespace view
