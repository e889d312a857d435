#pragma once
// Fixed-function OpenGL drawing of a retained facet scene, straight from the scene's own tables: each
// draw hands the facets to GL a chunk at a time (the chunk's corners as vertices with their normal and
// colour, the fan triangles as indices into them), so that no copy of the whole scene is ever made for
// drawing. The lit styles work out each facet's normal as its chunk is filled. What a draw needs besides
// the scene (its bounding sphere, and the vertex normals for smooth shading) is prepared once per scene
// revision and style. Client-side arrays in whatever context is current (an on-screen view or an
// off-screen framebuffer), so nothing belongs to one context.

#include <array>
#include <cstdint>
#include <vector>

#include "kit/scene.hpp"

namespace kit::qt {

enum class DrawStyle { wire, unlit, flat, gouraud };
DrawStyle style_from_code(int code);  // 0 wire, 1 and 2 unlit, 3 flat, 4 gouraud (others: flat)

// What drawing a scene in a style needs besides the scene's tables.
struct SceneDrawing {
  DrawStyle style = DrawStyle::flat;
  // Gouraud: the mean of the facet normals (the unit normal by Newell's method, zero for a degenerate
  // facet) at each vertex, 3 per vertex; zero where they cancel (a surface seen from both sides) or
  // where no facet meets, and there the facet's own normal is used.
  std::vector<float> vertex_normals;
  std::array<float, 3> centre{0, 0, 0};  // bounding sphere of the scene's vertices
  float radius = 0;
};

SceneDrawing prepare_drawing(const SceneData& s, DrawStyle style);

// Bytes a prepared drawing holds.
std::int64_t drawing_bytes(const SceneDrawing& d);

struct CameraLights {
  std::array<float, 3> eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
  std::array<float, 3> light1{0, 0, 10}, light2{0, 0, 10};
};

// Near and far planes for the bounding sphere seen from the eye.
std::array<double, 2> near_far(const SceneDrawing& d, const CameraLights& c);

// Draws the scene (prepared for it in d's style) into the current GL context's bound framebuffer of
// w x h pixels: white background, the fixed perspective (tan of half the horizontal field = 1/6), two
// positional lights. Filled styles draw each facet as a fan of triangles from its first corner (twice,
// the second turned round with its normals negated, when its material is seen from both sides), wire
// draws its outline; a facet with fewer than 3 corners or a corner outside the vertices is not drawn.
// planes: near and far; null takes them from the bounding sphere.
void draw_scene_gl(const SceneData& s, const SceneDrawing& d, const CameraLights& c, int w, int h,
                   const std::array<double, 2>* planes = nullptr);

// What the draws have handed to GL so far: the frames drawn (by draw_scene_gl, into a view or off
// screen) and the triangles (line pieces in the wire style) of the last one. Benchmarks check with it
// that a frame they timed was drawn whole.
struct DrawCounts {
  std::uint64_t frames = 0;
  std::uint64_t last_primitives = 0;
};
DrawCounts draw_counts();

// Clears the bound framebuffer to white.
void clear_white(int w, int h);

// The frame around the facets that draw_scene_gl hands to GL: the framebuffer cleared, the projection,
// the camera, culling and lights set for the style; and the end, which switches them off again.
void begin_frame_gl(DrawStyle style, const CameraLights& c, int w, int h, const std::array<double, 2>& planes);
void end_frame_gl();

}  // namespace kit::qt
