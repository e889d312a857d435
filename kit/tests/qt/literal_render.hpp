/*
 * Turns a scene into one flat set of per-corner arrays and draws them, so the backend's chunked
 * drawing has a straightforward scene-to-pixels result to be compared against. build runs first
 * and needs no GL context. It works out facet normals, and vertex normals for Gouraud, then writes
 * every drawable facet corner by corner. draw then needs a current context with the target
 * framebuffer bound. It opens the backend's frame, points GL's client arrays at the vectors in
 * Arrays and closes the frame again. GL reads those vectors only during the draw call, so an
 * Arrays must outlive that call and nothing longer.
 */
#pragma once
// The reference of what a scene looks like on the GL backend: every facet written out as whole triangles
// (positions, normals and colours per triangle corner, fans from the first corner, a turned-round copy
// with negated normals for facets seen from both sides), or as line pieces in the wire style, drawn in
// one glDrawArrays inside the backend's frame. The backend's drawing must give the same pixels.

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "../../qt/gl_render.hpp"
#include "kit/scene.hpp"

namespace literal_render {

// Holds three floats per corner in pos and nrm and four bytes per corner in rgba, in the same
// corner order. nrm stays empty in the wire style. style is kept so that draw chooses lines or
// triangles and whether normals are used.
struct Arrays {
  kit::qt::DrawStyle style = kit::qt::DrawStyle::flat;
  std::vector<float> pos, nrm;
  std::vector<std::uint8_t> rgba;
};

// Puts the lowest byte into the first channel, so 0x0000C8 becomes {200, 0, 0, 255}. Bits above
// the third byte, such as a flag bit, are dropped, and alpha is always opaque.
inline std::array<std::uint8_t, 4> unpack(std::uint32_t c) {
  return {std::uint8_t(c & 255), std::uint8_t((c >> 8) & 255), std::uint8_t((c >> 16) & 255), 255};
}

inline Arrays build(const kit::SceneData& s, kit::qt::DrawStyle style) {
  using kit::qt::DrawStyle;
  Arrays out;
  out.style = style;
  const std::size_t nv = s.x.size();
  const int nf = kit::facet_count(s);
  // Facets and vertices are numbered from 1. A facet is skipped in every pass if it has fewer than
  // three corners or any corner outside 1..nv, so a run of two corners or a corner 0 draws
  // nothing.
  auto valid = [&](int f) {
    const auto c = kit::facet_corners(s, f);
    if (c.size() < 3) return false;
    for (int v : c)
      if (v < 1 || std::size_t(v) > nv) return false;
    return true;
  };
  auto colour = [&](int f) { return unpack(kit::material_colour(s, s.facet_material[std::size_t(f - 1)])); };
  auto push3 = [](std::vector<float>& v, float a, float b, float c) { v.insert(v.end(), {a, b, c}); };
  // Each edge, including the closing one from the last corner back to the first, becomes one line
  // piece with both ends in the facet colour. An edge shared by two facets is therefore written
  // twice.
  if (style == DrawStyle::wire) {
    for (int f = 1; f <= nf; ++f) {
      if (!valid(f)) continue;
      const auto c = kit::facet_corners(s, f);
      const auto rgba = colour(f);
      for (std::size_t k = 0; k < c.size(); ++k) {
        const int i = c[k] - 1, j = c[(k + 1) % c.size()] - 1;
        push3(out.pos, s.x[i], s.y[i], s.z[i]);
        push3(out.pos, s.x[j], s.y[j], s.z[j]);
        out.rgba.insert(out.rgba.end(), rgba.begin(), rgba.end());
        out.rgba.insert(out.rgba.end(), rgba.begin(), rgba.end());
      }
    }
    return out;
  }
  // Facet normal by Newell's sum over the edges. For the square (0,0), (1,0), (1,1), (0,1) at z =
  // 0, only the edge from (1,1) to (0,1) adds to nz, giving (1 - 0) x (1 + 1) = 2, so the normal
  // is +z for a counter-clockwise order. A facet of zero area keeps the zero normal.
  std::vector<std::array<float, 3>> fn(std::size_t(nf), {0, 0, 0});
  for (int f = 1; f <= nf; ++f) {
    if (!valid(f)) continue;
    const auto c = kit::facet_corners(s, f);
    double nx = 0, ny = 0, nz = 0;
    for (std::size_t k = 0; k < c.size(); ++k) {
      const int i = c[k] - 1, j = c[(k + 1) % c.size()] - 1;
      nx += (double(s.y[i]) - s.y[j]) * (double(s.z[i]) + s.z[j]);
      ny += (double(s.z[i]) - s.z[j]) * (double(s.x[i]) + s.x[j]);
      nz += (double(s.x[i]) - s.x[j]) * (double(s.y[i]) + s.y[j]);
    }
    const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (l > 0) fn[std::size_t(f - 1)] = {float(nx / l), float(ny / l), float(nz / l)};
  }
  std::vector<std::array<float, 3>> vn;
  // Each vertex normal is the sum of the unit normals of the valid facets that use it. It is
  // normalised only when its length exceeds 1e-4 per facet counted. On a cube corner the three
  // faces sum to (1, 1, 1) with length sqrt 3, giving a normal that leans outwards. A cancelled
  // sum stays zero.
  if (style == DrawStyle::gouraud) {
    vn.assign(nv, {0, 0, 0});
    std::vector<int> count(nv, 0);
    for (int f = 1; f <= nf; ++f) {
      if (!valid(f)) continue;
      for (int v : kit::facet_corners(s, f)) {
        for (int d = 0; d < 3; ++d) vn[std::size_t(v - 1)][std::size_t(d)] += fn[std::size_t(f - 1)][std::size_t(d)];
        ++count[std::size_t(v - 1)];
      }
    }
    for (std::size_t i = 0; i < nv; ++i) {
      auto& n = vn[i];
      const double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      if (count[i] > 0 && l > 1e-4 * count[i])
        n = {float(n[0] / l), float(n[1] / l), float(n[2] / l)};
      else
        n = {0, 0, 0};
    }
  }
  // A zero vertex normal means the facet normal is used instead. sign is -1 for the turned-round
  // copy, so its lighting comes from the other side.
  auto corner = [&](int f, int i, float sign) {
    push3(out.pos, s.x[i], s.y[i], s.z[i]);
    std::array<float, 3> n = fn[std::size_t(f - 1)];
    if (style == DrawStyle::gouraud && (vn[i][0] != 0 || vn[i][1] != 0 || vn[i][2] != 0)) n = vn[i];
    push3(out.nrm, sign * n[0], sign * n[1], sign * n[2]);
    const auto rgba = colour(f);
    out.rgba.insert(out.rgba.end(), rgba.begin(), rgba.end());
  };
  // Triangulates as a fan from the first corner: n corners give n - 2 triangles, for example three
  // for a pentagon. For materials shown from both sides, each triangle is followed by a copy with
  // the last two corners swapped. That copy faces the other way and survives face culling when
  // seen from behind.
  for (int f = 1; f <= nf; ++f) {
    if (!valid(f)) continue;
    const auto c = kit::facet_corners(s, f);
    const bool back = kit::material_shows_both_sides(s, s.facet_material[std::size_t(f - 1)]);
    for (std::size_t k = 1; k + 1 < c.size(); ++k) {
      for (int i : {c[0] - 1, c[k] - 1, c[k + 1] - 1}) corner(f, i, 1.0f);
      if (back)
        for (int i : {c[0] - 1, c[k + 1] - 1, c[k] - 1}) corner(f, i, -1.0f);
    }
  }
  return out;
}

// Draws the arrays in the backend's frame, with the planes the backend takes for the scene.
inline void draw(const Arrays& a, const kit::SceneData& s, const kit::qt::CameraLights& c, int w, int h) {
  using kit::qt::DrawStyle;
  // The near and far planes come from the unlit preparation whatever a.style is.
  const auto planes = kit::qt::near_far(kit::qt::prepare_drawing(s, DrawStyle::unlit), c);
  kit::qt::begin_frame_gl(a.style, c, w, h, planes);
  const bool lit = a.style == DrawStyle::flat || a.style == DrawStyle::gouraud;
  // With nothing to draw, the client arrays are left alone, but the frame is still begun and
  // ended.
  const GLsizei n = GLsizei(a.pos.size() / 3);
  if (n > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.pos.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, a.rgba.data());
    // Only the lit styles feed normals. Unlit triangles have an nrm array, but it is never bound.
    if (lit) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 0, a.nrm.data());
    }
    glDrawArrays(a.style == DrawStyle::wire ? GL_LINES : GL_TRIANGLES, 0, n);
    // All three client states are disabled again so that later drawing in the frame does not read
    // pointers into a's vectors.
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }
  kit::qt::end_frame_gl();
}

}  // namespace literal_render
