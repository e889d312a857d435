// Hooks through which a backend tells the shared 2D/3D models how big its targets are, renders their
// pictures into pixels and learns that a picture changed. The headless backend installs its own at
// start; without hooks targets are white and sized as the headless backend sizes them.
#pragma once

#include <functional>
#include <optional>
#include <span>

#include "kit/draw2d.hpp"

namespace kit {

struct TargetHooks {
  // Pixel size of a main area, pane or picture field (bitmaps are sized by the kit itself).
  std::function<Size2(const Target&)> size;
  // Pixels of the target's picture as shown now (GL targets rendered); null: a white raster.
  std::function<Raster(const Target&)> render;
  // The target's picture changed (repaint when convenient; never a message).
  std::function<void(const Target&)> changed;
  // Picture files the kit's own decoders do not read (other formats of the splash file).
  std::function<std::optional<Raster>(std::span<const std::uint8_t>)> decode;
};

void set_target_hooks(TargetHooks);
const TargetHooks& get_target_hooks();

}  // namespace kit
