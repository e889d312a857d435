#pragma once
// The mesh of the loaded result step in the main view: boundary faces in their objects' colours, tool
// surfaces in greys, mirrored copies, the cut by a plane with the element sections, and sphere markers at
// the contact points and at the two nodes of the distance tool. Displacements are scaled by the display
// options' deformation scale.

#include <cstdint>
#include <span>
#include <vector>

#include "core/result_step.hpp"
#include "core/view_state.hpp"

namespace view {

// The scene a caller opens before building: vertices, facets and materials, in 64 bits so that large
// steps with mirrors never wrap. The facet count is what the caller stores as the scene capacity.
struct MeshSceneSize {
  std::int64_t vertices = 0;
  std::int64_t facets = 0;
  std::int64_t materials = 0;
};
MeshSceneSize mesh_display_scene_size(const core::ResultStepFields& step, const core::DisplayOptions& display);

// The scene capacity word for a scene of this size (the facet count, held to the 32-bit range).
int mesh_scene_capacity(const MeshSceneSize& size);

// Opens the kit's new scene with these sizes and stores the capacity first, as every caller does.
void open_mesh_display_scene(const MeshSceneSize& size, int& scene_capacity);

// Adds the result mesh to the scene that the caller has opened; opens, sizes and draws nothing itself,
// and changes none of its inputs. A picked node 0 means none; a second node without a first shows no
// marker. The cut is drawn only when its three points give a plane; the cut and the mirrors are kept
// apart by the Options dialog (if both come, the faces are clipped once and the tools mirrored).
void build_model_mesh_display(const core::ResultStepFields& step, const core::DisplayOptions& display,
                              int picked_node_1, int picked_node_2);

// The grey level of tool t's surface.
int tool_grey(int tool);

// The counts of a result step held to what its arrays really hold, so that a damaged step draws what
// it can (the mesh display and the result scene both build from them).
struct StepCounts {
  int nodes = 0, elements = 0, faces = 0, objects = 0, tools = 0;
  int point_capacity = 0, facet_capacity = 0, contacts = 0;
};
StepCounts usable_step_counts(const core::ResultStepFields& step);

// The node coordinates (x, y, z per node) where the mesh display and the result scene show them: the
// step's own at deformation scale 1 or without reference coordinates for every node, otherwise the
// displacements scaled, held in `scratch`.
std::span<const float> shown_node_coords(const core::ResultStepFields& step, const core::DisplayOptions& display,
                                         std::vector<float>& scratch);

// The colour of object n's elements in every scene (the display palette), packed for the kit.
std::uint32_t object_display_colour(int object);

}  // namespace view
