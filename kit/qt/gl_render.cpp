#include "gl_render.hpp"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace kit::qt {

namespace {

constexpr std::uint32_t undefined_colour = 0xC0C0C0;

std::array<std::uint8_t, 4> unpack(std::uint32_t c) {
  return {std::uint8_t(c & 255), std::uint8_t((c >> 8) & 255), std::uint8_t((c >> 16) & 255), 255};
}

std::uint32_t facet_colour(const SceneView& s, std::size_t f) {
  if (f >= s.material.size()) return undefined_colour;
  int m = s.material[f];
  if (m < 1 || std::size_t(m) > s.colours.size()) return undefined_colour;
  if (std::size_t(m) <= s.defined.size() && !s.defined[m - 1]) return undefined_colour;
  return s.colours[m - 1];
}

bool facet_both_sides(const SceneView& s, std::size_t f) {
  if (f >= s.material.size()) return false;
  const int m = s.material[f];
  return m >= 1 && std::size_t(m) <= s.both_sides.size() && s.both_sides[std::size_t(m) - 1] != 0;
}

bool facet_valid(const SceneView& s, std::size_t f, std::size_t nv) {
  int a = s.start[f], b = s.start[f + 1];
  if (b - a < 3) return false;
  for (int k = a; k < b; ++k)
    if (s.corners[k] < 1 || std::size_t(s.corners[k]) > nv) return false;
  return true;
}

// Newell's normal of a polygon, normalised; zero for a degenerate one.
std::array<float, 3> newell(const SceneView& s, int a, int b) {
  double nx = 0, ny = 0, nz = 0;
  for (int k = a; k < b; ++k) {
    int i = s.corners[k] - 1, j = s.corners[k + 1 < b ? k + 1 : a] - 1;
    nx += (double(s.y[i]) - s.y[j]) * (double(s.z[i]) + s.z[j]);
    ny += (double(s.z[i]) - s.z[j]) * (double(s.x[i]) + s.x[j]);
    nz += (double(s.x[i]) - s.x[j]) * (double(s.y[i]) + s.y[j]);
  }
  double l = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (l <= 0) return {0, 0, 0};
  return {float(nx / l), float(ny / l), float(nz / l)};
}

void push3(std::vector<float>& v, float a, float b, float c) {
  v.push_back(a);
  v.push_back(b);
  v.push_back(c);
}

void push_colour(std::vector<std::uint8_t>& v, const std::array<std::uint8_t, 4>& c) {
  v.insert(v.end(), c.begin(), c.end());
}

void bounding_sphere(const SceneView& s, RenderArrays& out) {
  if (s.x.empty()) return;
  float lo[3] = {s.x[0], s.y[0], s.z[0]}, hi[3] = {s.x[0], s.y[0], s.z[0]};
  for (std::size_t i = 1; i < s.x.size(); ++i) {
    float p[3] = {s.x[i], s.y[i], s.z[i]};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  double r2 = 0;
  for (int k = 0; k < 3; ++k) {
    out.centre[k] = 0.5f * (lo[k] + hi[k]);
    double h = 0.5 * (double(hi[k]) - lo[k]);
    r2 += h * h;
  }
  out.radius = float(std::sqrt(r2));
}

}  // namespace

DrawStyle style_from_code(int code) {
  switch (code) {
    case 0:
      return DrawStyle::wire;
    case 1:
    case 2:
      return DrawStyle::unlit;
    case 4:
      return DrawStyle::gouraud;
    default:
      return DrawStyle::flat;
  }
}

RenderArrays build_render_arrays(const SceneView& s, DrawStyle style) {
  RenderArrays out;
  out.style = style;
  bounding_sphere(s, out);
  const std::size_t nv = std::min({s.x.size(), s.y.size(), s.z.size()});
  const std::size_t nf = s.start.empty() ? 0 : s.start.size() - 1;

  if (style == DrawStyle::wire) {
    const std::size_t pieces = s.corners.size();
    out.pos.reserve(6 * pieces);
    out.rgba.reserve(8 * pieces);
    for (std::size_t f = 0; f < nf; ++f) {
      if (!facet_valid(s, f, nv)) continue;
      auto c = unpack(facet_colour(s, f));
      int a = s.start[f], b = s.start[f + 1];
      for (int k = a; k < b; ++k) {
        int i = s.corners[k] - 1, j = s.corners[k + 1 < b ? k + 1 : a] - 1;
        push3(out.pos, s.x[i], s.y[i], s.z[i]);
        push3(out.pos, s.x[j], s.y[j], s.z[j]);
        push_colour(out.rgba, c);
        push_colour(out.rgba, c);
      }
    }
    return out;
  }

  std::vector<std::array<float, 3>> fn(nf, {0, 0, 0});
  for (std::size_t f = 0; f < nf; ++f)
    if (facet_valid(s, f, nv)) fn[f] = newell(s, s.start[f], s.start[f + 1]);

  // Gouraud: the mean of the facet normals at each vertex; where they cancel (a surface drawn
  // from both sides) the facet's own normal is used instead.
  std::vector<std::array<float, 3>> vn;
  std::vector<int> vcount;
  if (style == DrawStyle::gouraud) {
    vn.assign(nv, {0, 0, 0});
    vcount.assign(nv, 0);
    for (std::size_t f = 0; f < nf; ++f) {
      if (!facet_valid(s, f, nv)) continue;
      for (int k = s.start[f]; k < s.start[f + 1]; ++k) {
        int i = s.corners[k] - 1;
        for (int d = 0; d < 3; ++d) vn[i][d] += fn[f][d];
        ++vcount[i];
      }
    }
    for (std::size_t i = 0; i < nv; ++i) {
      auto& n = vn[i];
      double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
      if (vcount[i] > 0 && l > 1e-4 * vcount[i])
        n = {float(n[0] / l), float(n[1] / l), float(n[2] / l)};
      else
        n = {0, 0, 0};  // marks "use the facet normal"
    }
  }

  std::size_t triangles = 0;
  for (std::size_t f = 0; f < nf; ++f)
    if (s.start[f + 1] - s.start[f] >= 3)
      triangles += std::size_t(s.start[f + 1] - s.start[f] - 2) * (facet_both_sides(s, f) ? 2 : 1);
  out.pos.reserve(9 * triangles);
  out.nrm.reserve(9 * triangles);
  out.rgba.reserve(12 * triangles);
  for (std::size_t f = 0; f < nf; ++f) {
    if (!facet_valid(s, f, nv)) continue;
    auto c = unpack(facet_colour(s, f));
    int a = s.start[f], b = s.start[f + 1];
    // A fan from the first corner keeps the orientation of the polygon.
    for (int k = a + 1; k + 1 < b; ++k) {
      int tri[3] = {s.corners[a] - 1, s.corners[k] - 1, s.corners[k + 1] - 1};
      for (int i : tri) {
        push3(out.pos, s.x[i], s.y[i], s.z[i]);
        std::array<float, 3> n = fn[f];
        if (style == DrawStyle::gouraud && (vn[i][0] != 0 || vn[i][1] != 0 || vn[i][2] != 0)) n = vn[i];
        push3(out.nrm, n[0], n[1], n[2]);
        push_colour(out.rgba, c);
      }
      // An open surface seen from behind: the same triangle turned round, its normals negated.
      if (!facet_both_sides(s, f)) continue;
      for (int i : {tri[0], tri[2], tri[1]}) {
        push3(out.pos, s.x[i], s.y[i], s.z[i]);
        std::array<float, 3> n = fn[f];
        if (style == DrawStyle::gouraud && (vn[i][0] != 0 || vn[i][1] != 0 || vn[i][2] != 0)) n = vn[i];
        push3(out.nrm, -n[0], -n[1], -n[2]);
        push_colour(out.rgba, c);
      }
    }
  }
  return out;
}

std::array<double, 2> near_far(const RenderArrays& a, const CameraLights& c) {
  double dx = double(a.centre[0]) - c.eye[0], dy = double(a.centre[1]) - c.eye[1], dz = double(a.centre[2]) - c.eye[2];
  double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  double r = a.radius;
  double far = d + r;
  if (far <= 0) far = 1;
  double near = std::max(far * 1e-4, d - r);
  return {near, far};
}

void clear_white(int w, int h) {
  glViewport(0, 0, w, h);
  glClearColor(1, 1, 1, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void draw_render_arrays(const RenderArrays& a, const CameraLights& c, int w, int h,
                        const std::array<double, 2>* planes) {
  if (w <= 0 || h <= 0) return;
  clear_white(w, h);

  auto [near, far] = planes ? *planes : near_far(a, c);
  // Symmetric frustum: tan(half horizontal field) = 1/6, vertical scaled by the aspect.
  double hx = near / 6.0, hy = near * (double(h) / w) / 6.0;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-hx, hx, -hy, hy, near, far);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(c.eye[0], c.eye[1], c.eye[2], c.target[0], c.target[1], c.target[2], c.up[0], c.up[1], c.up[2]);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glShadeModel(GL_SMOOTH);
  glFrontFace(GL_CCW);

  const bool filled = a.style != DrawStyle::wire;
  const bool lit = a.style == DrawStyle::flat || a.style == DrawStyle::gouraud;
  if (filled) {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  } else {
    glDisable(GL_CULL_FACE);
  }

  if (lit) {
    // Lights sit at world points: their positions go through the current (camera) modelview.
    const GLfloat ambient[4] = {0.3f, 0.3f, 0.3f, 1};
    const GLfloat diffuse[4] = {0.6f, 0.6f, 0.6f, 1};
    const GLfloat none[4] = {0, 0, 0, 1};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_FALSE);
    const std::array<float, 3>* pos[2] = {&c.light1, &c.light2};
    for (int k = 0; k < 2; ++k) {
      GLenum l = GL_LIGHT0 + k;
      GLfloat p[4] = {(*pos[k])[0], (*pos[k])[1], (*pos[k])[2], 1};
      glLightfv(l, GL_POSITION, p);
      glLightfv(l, GL_AMBIENT, none);
      glLightfv(l, GL_DIFFUSE, diffuse);
      glLightfv(l, GL_SPECULAR, none);
      glLightf(l, GL_CONSTANT_ATTENUATION, 1);
      glLightf(l, GL_LINEAR_ATTENUATION, 0);
      glLightf(l, GL_QUADRATIC_ATTENUATION, 0);
      glEnable(l);
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, none);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
  } else {
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
  }

  const GLsizei n = GLsizei(a.pos.size() / 3);
  if (n > 0) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, a.pos.data());
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, a.rgba.data());
    if (lit) {
      glEnableClientState(GL_NORMAL_ARRAY);
      glNormalPointer(GL_FLOAT, 0, a.nrm.data());
    }
    glDrawArrays(filled ? GL_TRIANGLES : GL_LINES, 0, n);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
  }

  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHT1);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFlush();
}

}  // namespace kit::qt
