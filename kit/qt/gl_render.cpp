#include "gl_render.hpp"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <span>

namespace kit::qt {

namespace {

constexpr std::uint32_t undefined_colour = 0xC0C0C0;

// A colour as the four bytes red, green, blue, 255 in memory order.
std::uint32_t rgba_of(std::uint32_t c) { return (c & 0xFFFFFFu) | 0xFF000000u; }

// Every corner of a facet names a vertex.
bool corners_valid(const int* c, int k, std::uint32_t nv) {
  std::uint32_t outside = 0;
  for (int i = 0; i < k; ++i) outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(c[i]) - 1u >= nv);
  return outside == 0;
}

// Newell's sums of a polygon (its normal times twice its area). K > 0: that many corners (the same
// sums, unrolled).
template <int K>
inline __attribute__((always_inline)) void newell_sums(const SceneData& s, const int* c, int k, double* sums) {
  if constexpr (K > 0) k = K;
  const float *x = s.x.data(), *y = s.y.data(), *z = s.z.data();
  double nx = 0, ny = 0, nz = 0;
  for (int m = 0; m < k; ++m) {
    const int i = c[m] - 1, j = c[m + 1 < k ? m + 1 : 0] - 1;
    nx += (double(y[i]) - y[j]) * (double(z[i]) + z[j]);
    ny += (double(z[i]) - z[j]) * (double(x[i]) + x[j]);
    nz += (double(x[i]) - x[j]) * (double(y[i]) + y[j]);
  }
  sums[0] = nx, sums[1] = ny, sums[2] = nz;
}

// Newell's sums normalised; zero for a degenerate polygon.
inline void unit_normal(const double* sums, float* out) {
  const double nx = sums[0], ny = sums[1], nz = sums[2];
  const double l = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (l <= 0) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = float(nx / l), out[1] = float(ny / l), out[2] = float(nz / l);
}

// Newell's sums of a facet of k >= 3 corners.
inline void facet_sums(const SceneData& s, const int* c, int k, double* sums) {
  if (k == 4)
    newell_sums<4>(s, c, k, sums);
  else if (k == 3)
    newell_sums<3>(s, c, k, sums);
  else
    newell_sums<0>(s, c, k, sums);
}

// The facets of the scene run by run: visit(facet index from 0, its corners, corner count).
template <typename Visit>
void each_facet(const SceneData& s, Visit&& visit) {
  const int nf = facet_count(s);
  for (std::size_t r = 0; r < s.facet_runs.size(); ++r) {
    const FacetRun& run = s.facet_runs[r];
    const int end = r + 1 < s.facet_runs.size() ? s.facet_runs[r + 1].first_facet : nf;
    const int* c = s.corners.data() + run.first_corner;
    for (int f = run.first_facet; f < end; ++f, c += run.size) visit(f, c, run.size);
  }
}

// The facets of the scene run by run in groups of at most `group` of one run:
// visit(index of the group's first facet from 0, its corners, corner count, facets in the group).
template <typename Visit>
void each_facet_group(const SceneData& s, int group, Visit&& visit) {
  const int nf = facet_count(s);
  for (std::size_t r = 0; r < s.facet_runs.size(); ++r) {
    const FacetRun& run = s.facet_runs[r];
    const int end = r + 1 < s.facet_runs.size() ? s.facet_runs[r + 1].first_facet : nf;
    const int* c = s.corners.data() + run.first_corner;
    for (int f = run.first_facet; f < end; f += group, c += std::ptrdiff_t(group) * run.size)
      visit(f, c, run.size, std::min(group, end - f));
  }
}

// The unit normal of a facet of k >= 3 corners (Newell's method; zero for a degenerate one).
inline void facet_normal(const SceneData& s, const int* c, int k, float* out) {
  double sums[3];
  facet_sums(s, c, k, sums);
  unit_normal(sums, out);
}

void bounding_sphere(const SceneData& s, SceneDrawing& out) {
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

// One corner as GL takes it: position, normal, colour (red, green, blue, alpha bytes).
struct ChunkVertex {
  float p[3];
  float n[3];
  std::uint32_t rgba;
};
static_assert(sizeof(ChunkVertex) == 28);

// The chunk under construction; its arrays are kept from draw to draw, small enough to stay in the cache.
struct Chunk {
  std::vector<ChunkVertex> v;
  std::vector<GLuint> idx;
  std::size_t nv = 0, ni = 0;
};

constexpr std::size_t chunk_vertices = 8192, chunk_indices = 2 * chunk_vertices;

Chunk& chunk() {
  static Chunk c;
  return c;
}

DrawCounts counts;

void draw_chunk(Chunk& c, GLenum mode, bool lit) {
  if (c.ni > 0) {
    counts.last_primitives += c.ni / (mode == GL_LINES ? 2 : 3);
    const ChunkVertex* v = c.v.data();
    glVertexPointer(3, GL_FLOAT, sizeof(ChunkVertex), v->p);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(ChunkVertex), &v->rgba);
    if (lit) glNormalPointer(GL_FLOAT, sizeof(ChunkVertex), v->n);
    glDrawRangeElements(mode, 0, GLuint(c.nv - 1), GLsizei(c.ni), GL_UNSIGNED_INT, c.idx.data());
  }
  c.nv = c.ni = 0;
}

// Room for a facet's vertices and indices in the chunk: the chunk is drawn first when they do not fit.
void make_room(Chunk& c, std::size_t verts, std::size_t indices, GLenum mode, bool lit) {
  if (c.nv + verts > c.v.size() || c.ni + indices > c.idx.size()) draw_chunk(c, mode, lit);
  if (verts > c.v.size()) c.v.resize(verts);
  if (indices > c.idx.size()) c.idx.resize(indices);
}

// Hands every facet to GL, chunk by chunk, in facet order: a fan from the first corner keeps the
// orientation of the polygon, and a facet seen from both sides follows each of its triangles with the
// same one turned round, its normals negated.
void stream_facets(const SceneData& s, const SceneDrawing& d) {
  Chunk& ch = chunk();
  if (ch.v.size() < chunk_vertices) ch.v.resize(chunk_vertices);
  if (ch.idx.size() < chunk_indices) ch.idx.resize(chunk_indices);
  ch.nv = ch.ni = 0;
  const bool wire = d.style == DrawStyle::wire;
  const bool lit = d.style == DrawStyle::flat || d.style == DrawStyle::gouraud;
  const bool smooth = d.style == DrawStyle::gouraud;
  const GLenum mode = wire ? GL_LINES : GL_TRIANGLES;
  const std::uint32_t nv = static_cast<std::uint32_t>(vertex_count(s));
  const float *x = s.x.data(), *y = s.y.data(), *z = s.z.data();
  if (smooth && d.vertex_normals.size() < 3 * std::size_t(nv)) return;
  const float* vn = d.vertex_normals.data();

  // Colours of the materials: palette numbers (0: undefined) or the wide table.
  std::array<std::uint32_t, palette_limit + 1> palette;
  palette.fill(rgba_of(undefined_colour));
  for (std::size_t k = 0; k < s.material_palette.size() && k < palette_limit; ++k)
    palette[k + 1] = rgba_of(s.material_palette[k]);
  const std::size_t materials = std::size_t(material_table_size(s));
  const std::uint8_t* slot = s.material_slot.data();
  const std::uint32_t* wide = s.wide_materials.data();
  auto colour_of = [&](int m) -> std::uint32_t {
    const std::size_t i = std::size_t(m) - 1;
    if (m < 1 || i >= materials) return palette[0];
    if (!s.wide) return palette[slot[i]];
    return (wide[i] & material_defined_bit) ? rgba_of(wide[i]) : palette[0];
  };
  const std::size_t two_sided = s.both_sides.size();
  auto both_sides = [&](int m) {
    return m >= 1 && std::size_t(m) <= two_sided && s.both_sides[std::size_t(m) - 1] != 0;
  };

  // A facet as its chunk takes it, with its unit normal n in the lit styles.
  auto facet = [&](int f, const int* c, int k, const float* n) __attribute__((always_inline)) {
    const int m = s.facet_material[std::size_t(f)];
    const std::uint32_t rgba = colour_of(m);
    const std::size_t kk = std::size_t(k);
    if (wire) {
      make_room(ch, kk, 2 * kk, mode, lit);
      ChunkVertex* out = ch.v.data() + ch.nv;
      for (std::size_t i = 0; i < kk; ++i) {
        const std::size_t v = std::size_t(c[i]) - 1;
        out[i].p[0] = x[v], out[i].p[1] = y[v], out[i].p[2] = z[v];
        out[i].rgba = rgba;
      }
      GLuint* idx = ch.idx.data() + ch.ni;
      const GLuint b = GLuint(ch.nv);
      for (std::size_t i = 0; i < kk; ++i) idx[2 * i] = b + GLuint(i), idx[2 * i + 1] = b + GLuint(i + 1 < kk ? i + 1 : 0);
      ch.nv += kk, ch.ni += 2 * kk;
      return;
    }
    const bool back = both_sides(m);
    const std::size_t copies = back ? 2 : 1;
    make_room(ch, copies * kk, copies * 3 * (kk - 2), mode, lit);
    ChunkVertex* out = ch.v.data() + ch.nv;
    for (std::size_t i = 0; i < kk; ++i) {
      const std::size_t v = std::size_t(c[i]) - 1;
      ChunkVertex& o = out[i];
      o.p[0] = x[v], o.p[1] = y[v], o.p[2] = z[v];
      o.rgba = rgba;
      if (!lit) continue;
      const float* use = n;
      if (smooth && (vn[3 * v] != 0 || vn[3 * v + 1] != 0 || vn[3 * v + 2] != 0)) use = vn + 3 * v;
      o.n[0] = use[0], o.n[1] = use[1], o.n[2] = use[2];
    }
    if (back) {
      for (std::size_t i = 0; i < kk; ++i) {
        ChunkVertex& o = out[kk + i];
        o = out[i];
        o.n[0] = -o.n[0], o.n[1] = -o.n[1], o.n[2] = -o.n[2];
      }
    }
    GLuint* idx = ch.idx.data() + ch.ni;
    const GLuint b = GLuint(ch.nv), bb = b + GLuint(kk);
    for (std::size_t t = 1; t + 1 < kk; ++t) {
      *idx++ = b, *idx++ = b + GLuint(t), *idx++ = b + GLuint(t + 1);
      if (back) *idx++ = bb, *idx++ = bb + GLuint(t + 1), *idx++ = bb + GLuint(t);
    }
    ch.nv += copies * kk, ch.ni += copies * 3 * (kk - 2);
  };

  // The normals are worked out as the facets are drawn (the same sums every time, so the same floats),
  // a group at a time: the sums of the group's facets, then their lengths and quotients in a loop of
  // their own, whose square roots and divisions the processor can overlap.
  constexpr int group = 64;
  const float zero[3] = {0, 0, 0};
  each_facet_group(s, group, [&](int first, const int* c, int k, int count) {
    if (k < 3) return;
    bool valid[group];
    for (int g = 0; g < count; ++g) valid[g] = corners_valid(c + std::ptrdiff_t(g) * k, k, nv);
    if (!lit || wire) {
      for (int g = 0; g < count; ++g)
        if (valid[g]) facet(first + g, c + std::ptrdiff_t(g) * k, k, zero);
      return;
    }
    double sums[3 * group];
    float normals[3 * group];
    for (int g = 0; g < count; ++g) {
      double* out = sums + 3 * g;
      if (valid[g])
        facet_sums(s, c + std::ptrdiff_t(g) * k, k, out);
      else
        out[0] = out[1] = out[2] = 0;
    }
    for (int g = 0; g < count; ++g) unit_normal(sums + 3 * g, normals + 3 * g);
    for (int g = 0; g < count; ++g)
      if (valid[g]) facet(first + g, c + std::ptrdiff_t(g) * k, k, normals + 3 * g);
  });
  draw_chunk(ch, mode, lit);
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

SceneDrawing prepare_drawing(const SceneData& s, DrawStyle style) {
  SceneDrawing out;
  out.style = style;
  bounding_sphere(s, out);
  if (style != DrawStyle::gouraud) return out;
  // The mean of the facet normals at each vertex, summed in single precision facet by facet.
  const std::size_t nv = std::size_t(vertex_count(s));
  std::vector<float>& vn = out.vertex_normals;
  vn.assign(3 * nv, 0.0f);
  std::vector<int> count(nv, 0);
  each_facet(s, [&](int, const int* c, int k) {
    if (k < 3 || !corners_valid(c, k, std::uint32_t(nv))) return;
    float n[3];
    facet_normal(s, c, k, n);
    for (int m = 0; m < k; ++m) {
      const std::size_t i = std::size_t(c[m]) - 1;
      for (int d = 0; d < 3; ++d) vn[3 * i + std::size_t(d)] += n[d];
      ++count[i];
    }
  });
  for (std::size_t i = 0; i < nv; ++i) {
    float* n = vn.data() + 3 * i;
    const double l = std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]);
    if (count[i] > 0 && l > 1e-4 * count[i]) {
      n[0] = float(n[0] / l), n[1] = float(n[1] / l), n[2] = float(n[2] / l);
    } else {
      n[0] = n[1] = n[2] = 0;  // marks "use the facet normal"
    }
  }
  return out;
}

std::int64_t drawing_bytes(const SceneDrawing& d) {
  return std::int64_t(d.vertex_normals.capacity()) * 4 + std::int64_t(sizeof d);
}

std::array<double, 2> near_far(const SceneDrawing& a, const CameraLights& c) {
  double dx = double(a.centre[0]) - c.eye[0], dy = double(a.centre[1]) - c.eye[1], dz = double(a.centre[2]) - c.eye[2];
  double d = std::sqrt(dx * dx + dy * dy + dz * dz);
  double r = a.radius;
  double far = d + r;
  if (far <= 0) far = 1;
  double near = std::max(far * 1e-4, d - r);
  return {near, far};
}

DrawCounts draw_counts() { return counts; }

void clear_white(int w, int h) {
  glViewport(0, 0, w, h);
  glClearColor(1, 1, 1, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void begin_frame_gl(DrawStyle style, const CameraLights& c, int w, int h, const std::array<double, 2>& planes) {
  clear_white(w, h);
  auto [near, far] = planes;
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

  const bool filled = style != DrawStyle::wire;
  const bool lit = style == DrawStyle::flat || style == DrawStyle::gouraud;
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
}

void end_frame_gl() {
  glDisable(GL_LIGHTING);
  glDisable(GL_LIGHT0);
  glDisable(GL_LIGHT1);
  glDisable(GL_COLOR_MATERIAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glFlush();
}

void draw_scene_gl(const SceneData& s, const SceneDrawing& d, const CameraLights& c, int w, int h,
                   const std::array<double, 2>* planes) {
  if (w <= 0 || h <= 0) return;
  ++counts.frames;
  counts.last_primitives = 0;
  begin_frame_gl(d.style, c, w, h, planes ? *planes : near_far(d, c));
  const bool lit = d.style == DrawStyle::flat || d.style == DrawStyle::gouraud;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  if (lit) glEnableClientState(GL_NORMAL_ARRAY);
  stream_facets(s, d);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  end_frame_gl();
}

}  // namespace kit::qt
