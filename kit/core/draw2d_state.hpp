// Shared state of the kit's 2D and 3D models (one program thread, kit-wide).
#pragma once

#include <map>
#include <memory>

#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "kit/target_backend.hpp"

namespace kit::gfx {

struct target_less {
  bool operator()(const target& a, const target& b) const {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.id != b.id) return a.id < b.id;
    return a.dialog < b.dialog;
  }
};

struct bitmap_rec {
  int w = 0, h = 0;
};

struct state {
  // 2D
  target current{};
  box area;
  box units;
  std::uint32_t colour = 0;
  int line_width = 1;
  font2d font;
  std::map<target, target_picture, target_less> pictures;
  std::map<int, bitmap_rec> bitmaps;
  int next_bitmap = 1;
  target_hooks hooks;
  // 3D
  target gl{};
  std::shared_ptr<scene_data> scene = std::make_shared<scene_data>();
  mat4 transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  camera3d camera;
  lights3d lights;
};

state& st();
// The picture of a target, created on first use.
target_picture& picture_of(const target&);
// Marks a picture changed and tells the backend.
void touched(const target&, target_picture&);
// Pixels of a target as shown now (through the backend's render hook, else the kit's own compositing).
raster render_target(const target&);

}  // namespace kit::gfx
