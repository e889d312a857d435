// A generated block for the view tests: the box 0..10 x 0..4 x 0..2 mm in cells of 2 mm, its outer
// faces as quads facing outwards, optionally with a connection cylinder through its middle and sphere
// markers on four corners of the top.
#pragma once

#include <array>
#include <vector>

#include "kit/scene.hpp"
#include "view/primitives.hpp"

namespace block_scene {

struct Nodes {
  std::vector<float> x, y, z;
};

constexpr std::uint32_t block_colour = kit::rgb(70, 130, 180);
constexpr std::uint32_t cylinder_colour = kit::rgb(200, 40, 40);
constexpr std::uint32_t marker_colour = kit::rgb(250, 200, 0);

// Opens the scene, builds it and returns its corner nodes (what a builder fits the camera to). The
// planned facet count of the block goes into `scene_capacity`, without the cylinder's.
inline Nodes build(int& scene_capacity, bool extras) {
  constexpr int nx = 5, ny = 2, nz = 1;
  constexpr float cell = 2.0f;
  const int block_facets = 2 * (nx * ny + ny * nz + nz * nx);
  scene_capacity = block_facets;
  kit::open_scene(4 * block_facets + (extras ? 80 + 4 * 26 : 0),
                  block_facets + (extras ? view::cylinder_facets + 4 * 32 : 0), 3);
  kit::define_material(1, block_colour);
  kit::define_material(2, cylinder_colour);
  kit::define_material(3, marker_colour);
  kit::use_material(1);
  int vertices = 0;
  // One face of the box: the plane where coordinate `axis` is `level`, cells along the other two
  // axes u and v, corners ordered so that the quads face along `outward`.
  auto face = [&](int axis, float level, bool outward) {
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    const int counts[3] = {nx, ny, nz};
    for (int i = 0; i < counts[u]; ++i)
      for (int j = 0; j < counts[v]; ++j) {
        std::array<std::array<float, 3>, 4> p{};
        const float us[4] = {float(i), float(i + 1), float(i + 1), float(i)};
        const float vs[4] = {float(j), float(j), float(j + 1), float(j + 1)};
        for (int k = 0; k < 4; ++k) {
          p[k][axis] = level;
          p[k][u] = us[k] * cell;
          p[k][v] = vs[k] * cell;
        }
        std::vector<float> x, y, z;
        for (int k = 0; k < 4; ++k) {
          const int kk = outward ? k : 3 - k;
          x.push_back(p[kk][0]), y.push_back(p[kk][1]), z.push_back(p[kk][2]);
        }
        kit::add_vertices(x, y, z);
        kit::add_facet(std::array<int, 4>{vertices + 1, vertices + 2, vertices + 3, vertices + 4});
        vertices += 4;
      }
  };
  face(0, 0.0f, false), face(0, nx * cell, true);
  face(1, 0.0f, false), face(1, ny * cell, true);
  face(2, 0.0f, false), face(2, nz * cell, true);

  if (extras) {
    kit::use_material(2);
    view::add_connection_cylinder({0, 0, 1, 5, 2, 1, 1.6f, 4, 1500}, vertices, false);
    kit::use_material(3);
    for (const auto& c : std::vector<std::array<float, 3>>{{0, 0, 2}, {10, 0, 2}, {0, 4, 2}, {10, 4, 2}}) {
      kit::translate(c[0], c[1], c[2]);
      view::draw_sphere_marker(0.4f, 8);
      kit::translate(-c[0], -c[1], -c[2]);
    }
  }
  kit::close_scene();
  Nodes n;
  for (int k = 0; k < 8; ++k) {
    n.x.push_back(k & 1 ? nx * cell : 0.0f);
    n.y.push_back(k & 2 ? ny * cell : 0.0f);
    n.z.push_back(k & 4 ? nz * cell : 0.0f);
  }
  return n;
}

}  // namespace block_scene
