// Shared state of the kit's 2D and 3D models (one program thread, kit-wide).
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/target_backend.hpp"

namespace kit::gfx {

struct TargetLess {
  bool operator()(const Target& a, const Target& b) const {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.id != b.id) return a.id < b.id;
    return a.dialog < b.dialog;
  }
};

struct BitmapRec {
  int w = 0, h = 0;
};

struct State {
  // 2D
  Target current{};
  Box area;
  Box units;
  std::uint32_t colour = 0;
  int line_width = 1;
  Font2d font;
  std::map<Target, TargetPicture, TargetLess> pictures;
  std::map<int, BitmapRec> bitmaps;
  int next_bitmap = 1;
  TargetHooks hooks;
  // 3D
  Target gl{};
  std::shared_ptr<SceneData> scene = std::make_shared<SceneData>();
  // Scenes replaced by later ones, newest last, kept so that a rebuild reuses their memory once no
  // frame holds them any more (first touches of fresh memory cost more than building a large scene).
  std::vector<std::shared_ptr<SceneData>> retired_scenes;
  Mat4 transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Camera3d camera;
  Lights3d lights;
};

State& st();
// The picture of a target, created on first use.
TargetPicture& picture_of(const Target&);
// Marks a picture changed and tells the backend.
void touched(const Target&, TargetPicture&);
// Pixels of a target as shown now (through the backend's render hook, else the kit's own compositing).
Raster render_target(const Target&);

}  // namespace kit::gfx
