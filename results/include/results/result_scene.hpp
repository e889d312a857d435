#pragma once
// The result scene: the loaded step in its displayed position with every boundary face of a shown object
// split into n x n sub-faces coloured by the distribution on show, its mirrored copies, the faces clipped
// by the cut plane with the section of every cut element, the contact points, the tool surfaces and the
// distance-tool markers. Built into the scene the caller opened with result_scene_size.
//
// Numbering, as the builders of this scene have always used it: one copy of the model is V vertices
// (the nodes, each face's own (n + 3)(n - 1) grid points face after face, then the tool points tool
// after tool, packed by their counts, with the unused tool slots zero at the end); the mirrored copies
// follow in blocks of V (XY, then YZ, then ZX doubling the blocks), uploaded in that order; crossings of
// clipped faces and section corners are numbered on after them in the order they are found.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/result_step.hpp"
#include "core/view_state.hpp"
#include "kit/scene.hpp"

namespace results {

// The inputs of one build. Values are read, never changed.
struct ResultSceneInput {
  const core::ResultStepFields& step;
  const core::DisplayOptions& display;
  const core::ResultFieldSelection& field;  // display values, temperature kind, melting marking flag
  const core::ContourColourScales& tables;
  float scale_min = 0.0f, scale_max = 1.0f;
  int distance_node_1 = 0, distance_node_2 = 0;
};

// The counts a build may use: those of the step held to what its arrays hold, so that a damaged step
// draws what it can.
struct ResultSceneCounts {
  int nodes = 0, elements = 0, faces = 0, objects = 0;
  int tools = 0, point_capacity = 0, facet_capacity = 0, contacts = 0;
  int resolution = 2;  // element resolution, below 2 taken as 2
};
ResultSceneCounts result_scene_counts(const core::ResultStepFields& step, const core::DisplayOptions& display);

// Scene capacities from the counts, in 64 bits: with M = (1 + cut)(1 + XY)(1 + YZ)(1 + ZX), vertices
// M (nn + T Tv + F (n + 3)(n - 1)) + 26 K, facets M (T Tf + F n^2) + 32 K + 100, materials = facets.
struct ResultSceneSize {
  std::int64_t vertices = 0, facets = 0, materials = 0;
};
ResultSceneSize result_scene_size(const core::ResultStepFields& step, const core::DisplayOptions& display);

// What one build leaves for the next on the same mesh (the frames of an animation): the kit scene it
// filled with its revision after the build, and copies of everything the facets, the materials' numbers
// and the vertex numbering came from. Builds without the cut plane and without markers leave it; others
// empty it.
struct ResultSceneKept {
  std::weak_ptr<const kit::SceneData> scene;
  std::uint64_t revision = 0;
  int base = 0;  // scene number of vertex 0 of the list
  ResultSceneCounts counts;
  std::array<bool, 3> mirrors{};  // XY, YZ, ZX
  bool contact_points_shown = false;
  std::vector<std::int32_t> faces, owners, objects, visible_objects, visible_tools;
  std::vector<std::int32_t> tool_point_counts, tool_facet_counts, tool_facets;
};

// Builds the scene into the kit's open scene (vertices, facets and materials numbered on from what it
// holds, which is nothing after open_scene); with `kept`, leaves there what update_result_scene needs.
void draw_result_scene(const ResultSceneInput& in, ResultSceneKept* kept = nullptr);

// When the kit's current scene is still the one `kept` came from, untouched since, and `in` gives the
// same facets, materials and vertex numbering: puts its vertices in their new places and gives the
// sub-faces' materials their new colours, so that the scene is what opening it anew and building `in`
// would give, and returns true. Otherwise changes nothing and returns false.
bool update_result_scene(const ResultSceneInput& in, ResultSceneKept& kept);

}  // namespace results
