// Readers of what the program drew, for tests on the headless backend. The pictures and the scene
// themselves are the kit's models (kit/draw2d.hpp, kit/scene.hpp); these give the usual questions
// short answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"

namespace kit::headless {

// 2D
std::vector<const Item2d*> items_of(const Target&, std::optional<ItemKind> kind = std::nullopt);
std::vector<std::string> texts_drawn(const Target&);  // texts in drawing order
std::string describe_picture(const Target&);          // one line per item, for readable failures

// 3D
struct SceneSummary {
  int vertices = 0, facets = 0, materials = 0, dropped_facets = 0;
  std::int64_t requested_vertices = 0, requested_facets = 0, requested_materials = 0;
  std::uint64_t revision = 0;
};
SceneSummary summarize_scene();                   // the current scene
std::optional<Frame3d> last_draw(const Target&);  // the 3D frame the target shows, if any

}  // namespace kit::headless
