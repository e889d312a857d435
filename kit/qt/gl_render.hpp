#pragma once
// Fixed-function OpenGL drawing of a retained facet scene: triangle arrays built once per scene
// revision and style, then drawn with client-side vertex arrays in whatever context is current
// (an on-screen view or an off-screen framebuffer), so the arrays never belong to one context.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace kit::qt {

// A read-only view of a scene: vertex i (from 1) is x[i-1], y[i-1], z[i-1]; facet f (from 1) has
// the corners corners[start[f-1] .. start[f]-1] (vertex numbers from 1) and material material[f-1];
// material m (from 1) has the colour colours[m-1] when defined[m-1] is set, and its facets are drawn from
// both sides when both_sides[m-1] is set (may be shorter: not set).
struct SceneView {
  std::span<const float> x, y, z;
  std::span<const int> start;  // size facets + 1
  std::span<const int> corners;
  std::span<const int> material;
  std::span<const std::uint32_t> colours;
  std::span<const std::uint8_t> defined;
  std::span<const std::uint8_t> both_sides = {};
};

enum class DrawStyle { wire, unlit, flat, gouraud };
DrawStyle style_from_code(int code);  // 0 wire, 1 and 2 unlit, 3 flat, 4 gouraud (others: flat)

// Triangles (filled styles) or line pieces (wire), with per-vertex normals and RGBA colours.
struct RenderArrays {
  DrawStyle style = DrawStyle::flat;
  std::vector<float> pos;                // 3 per array vertex
  std::vector<float> nrm;                // 3 per array vertex (filled styles)
  std::vector<std::uint8_t> rgba;        // 4 per array vertex
  std::array<float, 3> centre{0, 0, 0};  // bounding sphere of the scene's vertices
  float radius = 0;
};

RenderArrays build_render_arrays(const SceneView& s, DrawStyle style);

struct CameraLights {
  std::array<float, 3> eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
  std::array<float, 3> light1{0, 0, 10}, light2{0, 0, 10};
};

// Near and far planes for the bounding sphere seen from the eye.
std::array<double, 2> near_far(const RenderArrays& a, const CameraLights& c);

// Draws into the current GL context's bound framebuffer of w x h pixels: white background,
// the fixed perspective (tan of half the horizontal field = 1/6), two positional lights.
// planes: near and far; null takes them from the arrays' bounding sphere.
void draw_render_arrays(const RenderArrays& a, const CameraLights& c, int w, int h,
                        const std::array<double, 2>* planes = nullptr);

// Clears the bound framebuffer to white.
void clear_white(int w, int h);

}  // namespace kit::qt
