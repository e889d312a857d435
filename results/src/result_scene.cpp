// The result scene: the vertices of every copy, the sub-faces of the boundary faces, the clipping by the
// cut plane, the element sections, the markers and the tool surfaces.
#include "results/result_scene.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <span>
#include <vector>

#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "view/contours.hpp"
#include "view/cut_plane.hpp"
#include "view/mesh_display.hpp"
#include "view/primitives.hpp"

namespace results {

namespace {

constexpr int marker_segments = 8;
constexpr std::uint32_t marker_colour = kit::rgb(255, 0, 185);

int held(int count, const auto& array, int dim) {
  if (!array.exists()) return 0;
  return std::clamp(count, 0, array.extent(dim));
}

bool shown(const core::OneBased<int, 1>& flags, int i) {
  // Entries the Options dialog has not made yet are shown.
  return !flags.exists() || i < 1 || i > flags.extent(1) || flags(i) != 0;
}

int mirror_count(const core::DisplayOptions& d) { return int(d.mirror_xy) + int(d.mirror_yz) + int(d.mirror_zx); }

// Working arrays kept from one build to the next (every rebuild, every frame of an animation): their
// memory stays mapped, so a rebuild writes into pages it already has.
struct Scratch {
  std::vector<float> x, y, z, xyz, values, cx, cy, cz;
  std::vector<int> quad_corners, quad_materials, grid;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> picks;
  view::SubdividedBatch sections;
};

Scratch& scratch() {
  static thread_local Scratch s;
  return s;
}

// Working state of one build.
struct Build {
  const ResultSceneInput& in;
  const core::ResultStepFields& r;
  const core::DisplayOptions& d;
  ResultSceneCounts c;
  int n = 2;           // element resolution
  std::int64_t G = 0;  // grid points of one face
  std::int64_t B = 0;  // mesh vertices of one copy
  std::int64_t V = 0;  // vertices of one copy
  int blocks = 1;      // copies in the upload
  int base = 0;        // scene number of vertex 0 of the list (the first is base + 1)
  int running = 0;     // vertices added one at a time after the upload
  int material = 0;    // the last material number used
  // The scene holds this build's facets and materials already: the vertices are put in place of the
  // earlier ones from number next_vertex on, and the sub-faces' materials redefined; nothing is added.
  bool update = false;
  int next_vertex = 1;
  std::vector<float> x{}, y{}, z{};
  std::vector<float> xyz{};     // the nodes of b.x, b.y, b.z again, three to a node, for the grid points
  std::vector<float> values{};  // display value per node (0 where the selection holds none)
  view::ContourScale scale{};
  view::ContourLookup lookup{};

  int bulk_end() const { return base + int(V) * blocks; }
};

// Vertices to the kit, numbered on from those before; the number of the first.
int put_vertices(Build& b, std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  if (!b.update) return kit::add_vertices(x, y, z);
  const int first = b.next_vertex;
  kit::replace_vertices(first, x, y, z);
  b.next_vertex += int(std::min({x.size(), y.size(), z.size()}));
  return first;
}

// Vertices written by `fill` straight into the kit's arrays, numbered on as put_vertices numbers them.
void put_vertices_by(Build& b, std::size_t count, std::size_t chunk, const kit::VertexFill& fill) {
  if (!b.update) {
    kit::add_vertices_by(count, chunk, fill);
    return;
  }
  kit::replace_vertices_by(b.next_vertex, count, chunk, fill);
  b.next_vertex += int(count);
}

// Room for `n` entries at the front of a working array: it only grows, so that a rebuild neither
// clears nor zeroes what it is about to overwrite.
template <typename T>
T* room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) v.resize(n);
  return v.data();
}

// Faces and sub-faces go to the kit in chunks of about this many vertices or facets: the working
// arrays stay in the cache and the kit's arrays are written once, straight from them.
constexpr std::size_t chunk_entries = 8192;
// Grid points are written about this many at a time: the kit's buffer for them stays in the first
// cache while they are worked out and checked.
constexpr std::size_t vertex_chunk = 2048;

// The bilinear weights of a face's grid points in their order (row by row, the corners left out),
// and zeros after them up to a whole number of vector lengths.
struct GridWeights {
  std::size_t count = 0, padded = 0;
  std::vector<float> w1, w2, w3, w4;
};

GridWeights grid_weights(int n) {
  GridWeights g;
  const float fn = float(n);
  std::vector<float> xi(std::size_t(n) + 1);
  for (int k = 0; k <= n; ++k) xi[std::size_t(k)] = float(2 * k - n) / fn;
  for (int row = 0; row <= n; ++row) {
    const bool edge_row = row == 0 || row == n;
    const float e = xi[std::size_t(row)];
    for (int col = edge_row ? 1 : 0; col <= (edge_row ? n - 1 : n); ++col) {
      const float k = xi[std::size_t(col)];
      g.w1.push_back((1 - k) * (1 - e)), g.w2.push_back((1 + k) * (1 - e));
      g.w3.push_back((1 + k) * (1 + e)), g.w4.push_back((1 - k) * (1 + e));
    }
  }
  g.count = g.w1.size();
  g.padded = (g.count + 7) / 8 * 8;
  for (auto* w : {&g.w1, &g.w2, &g.w3, &g.w4}) w->resize(g.padded, 0.0f);
  return g;
}

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define RESULT_SCENE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
#ifndef RESULT_SCENE_CLONES
#define RESULT_SCENE_CLONES
#endif

// The grid points of `faces` faces, face after face (G each), from their corners (x, y, z of c1 .. c4,
// twelve per face). Each point's sums in the same order, whatever the vector length the processor has;
// the faces before the last write on to the padded length, over the start of the next face, so that
// the loop has no remainder.
RESULT_SCENE_CLONES void grid_kernel(std::size_t faces, const GridWeights& g, const float* __restrict corners,
                                     float* __restrict x, float* __restrict y, float* __restrict z) {
  const std::size_t G = g.count;
  const float *__restrict w1 = g.w1.data(), *__restrict w2 = g.w2.data();
  const float *__restrict w3 = g.w3.data(), *__restrict w4 = g.w4.data();
  for (std::size_t f = 0; f < faces; ++f, x += G, y += G, z += G) {
    const float* P = corners + 12 * f;
    const float x1 = P[0], y1 = P[1], z1 = P[2], x2 = P[3], y2 = P[4], z2 = P[5];
    const float x3 = P[6], y3 = P[7], z3 = P[8], x4 = P[9], y4 = P[10], z4 = P[11];
    const std::size_t n = f + 1 < faces ? g.padded : G;
    for (std::size_t j = 0; j < n; ++j) {
      const float a = w1[j], b = w2[j], c = w3[j], d = w4[j];
      x[j] = 0.25f * (a * x1 + b * x2 + c * x3 + d * x4);
      y[j] = 0.25f * (a * y1 + b * y2 + c * y3 + d * y4);
      z[j] = 0.25f * (a * z1 + b * z2 + c * z3 + d * z4);
    }
  }
}

// The grid points of faces first..last, face after face (G each), from the bilinear map of their
// corners' displayed positions (b.xyz).
void grid_points(const Build& b, const GridWeights& g, int first, int last, float* x, float* y, float* z) {
  const int nn = b.c.nodes;
  const std::size_t G = g.count;
  const float* xyz = b.xyz.data();
  constexpr int block = 128;
  float corners[12 * block];
  for (int f0 = first; f0 <= last; f0 += block) {
    const int m = std::min(block, last - f0 + 1);
    for (int i = 0; i < m; ++i) {
      const std::int32_t* a = b.r.boundary_faces.entry(f0 + i);
      float* P = corners + 12 * i;
      for (int q = 0; q < 4; ++q) {
        const int node = a[q];
        const bool ok = node >= 1 && node <= nn;
        const float* p = xyz + 3 * std::size_t(ok ? node - 1 : 0);
        P[3 * q] = ok ? p[0] : 0.0f;
        P[3 * q + 1] = ok ? p[1] : 0.0f;
        P[3 * q + 2] = ok ? p[2] : 0.0f;
      }
    }
    const std::size_t at = std::size_t(f0 - first) * G;
    grid_kernel(std::size_t(m), g, corners, x + at, y + at, z + at);
  }
}

// Tool points packed tool after tool, then zeros for the unused slots, `count` entries in all.
void tool_points(const Build& b, std::size_t count, float* x, float* y, float* z) {
  const core::ResultStepFields& r = b.r;
  const float s = b.d.deformation_scale;
  std::size_t at = 0;
  for (int t = 1; t <= b.c.tools; ++t) {
    const int points = std::clamp(r.tool_point_count(t), 0, b.c.point_capacity);
    for (int p = 1; p <= points; ++p, ++at) {
      x[at] = s * r.tool_points(t, p, 1) - (s - 1.0f) * r.reference_tool_points(t, p, 1);
      y[at] = s * r.tool_points(t, p, 2) - (s - 1.0f) * r.reference_tool_points(t, p, 2);
      z[at] = s * r.tool_points(t, p, 3) - (s - 1.0f) * r.reference_tool_points(t, p, 3);
    }
  }
  std::fill(x + at, x + count, 0.0f);
  std::fill(y + at, y + count, 0.0f);
  std::fill(z + at, z + count, 0.0f);
}

// The vertices of every copy. A single copy without the cut plane goes to the kit in chunks, and only
// the nodes stay in b.x, b.y, b.z (what the markers need); otherwise the copies and the clipping need
// every vertex at hand, so the whole list is built and uploaded at once.
void build_vertices(Build& b) {
  const core::ResultStepFields& r = b.r;
  const float s = b.d.deformation_scale;
  const bool whole = b.blocks > 1 || b.d.cut_plane_on;
  const std::size_t total = whole ? std::size_t(b.V) * std::size_t(b.blocks) : std::size_t(b.c.nodes);
  // Every entry is written below.
  b.x.resize(total), b.y.resize(total), b.z.resize(total);
  const int nn = b.c.nodes;
  float* xyz = room(b.xyz, 3 * std::size_t(nn));
  const bool has_reference = held(r.node_count, r.reference_coords, 2) >= nn;
  const float* cur = r.node_coords.data();
  const float* ref = has_reference ? r.reference_coords.data() : cur;
  const std::size_t stride = nn > 0 ? std::size_t(r.node_coords.extent(1)) : 3;
  const std::size_t rstride = has_reference && nn > 0 ? std::size_t(r.reference_coords.extent(1)) : stride;
  float* x = b.x.data();
  float* y = b.y.data();
  float* z = b.z.data();
  for (int i = 0; i < nn; ++i) {
    const float* p = cur + std::size_t(i) * stride;
    const float* o = ref + std::size_t(i) * rstride;
    x[i] = s * p[0] - (s - 1.0f) * o[0];
    y[i] = s * p[1] - (s - 1.0f) * o[1];
    z[i] = s * p[2] - (s - 1.0f) * o[2];
    float* q = xyz + 3 * std::size_t(i);
    q[0] = x[i], q[1] = y[i], q[2] = z[i];
  }
  const GridWeights weights = grid_weights(b.n);
  const std::size_t G = std::size_t(b.G), faces = std::size_t(b.c.faces);
  const std::size_t tool_slots = std::size_t(b.V - b.B);
  if (!whole) {
    b.base = put_vertices(b, std::span<const float>(x, std::size_t(nn)), std::span<const float>(y, std::size_t(nn)),
                          std::span<const float>(z, std::size_t(nn))) -
             1;
    // The grid points are written straight into the scene, whole faces at a time.
    if (G > 0 && faces > 0) {
      const std::size_t per_chunk = std::max<std::size_t>(1, vertex_chunk / G);
      put_vertices_by(b, faces * G, per_chunk * G, [&](std::size_t at, std::size_t m, float* x, float* y, float* z) {
        grid_points(b, weights, int(at / G) + 1, int((at + m) / G), x, y, z);
      });
    }
    if (tool_slots > 0) {
      put_vertices_by(b, tool_slots, tool_slots,
                      [&](std::size_t, std::size_t m, float* x, float* y, float* z) { tool_points(b, m, x, y, z); });
    }
    return;
  }
  grid_points(b, weights, 1, int(faces), x + nn, y + nn, z + nn);
  const std::size_t tools_at = std::size_t(b.B);
  tool_points(b, tool_slots, x + tools_at, y + tools_at, z + tools_at);
  // Each mirror appends a negated copy of everything so far: XY (z), then YZ (x), then ZX (y).
  std::size_t length = std::size_t(b.V);
  auto mirror = [&](std::vector<float>& negated) {
    std::copy_n(b.x.begin(), length, b.x.begin() + std::ptrdiff_t(length));
    std::copy_n(b.y.begin(), length, b.y.begin() + std::ptrdiff_t(length));
    std::copy_n(b.z.begin(), length, b.z.begin() + std::ptrdiff_t(length));
    for (std::size_t i = length; i < 2 * length; ++i) negated[i] = -negated[i];
    length *= 2;
  };
  if (b.d.mirror_xy) mirror(b.z);
  if (b.d.mirror_yz) mirror(b.x);
  if (b.d.mirror_zx) mirror(b.y);
  b.base = put_vertices(b, b.x, b.y, b.z) - 1;
}

// Grid point (row, col) of a face: its corner (-1 .. -4 for c1 .. c4) or its own point's offset from 1.
void grid_table(int n, std::vector<int>& t) {
  t.assign(std::size_t(n + 1) * std::size_t(n + 1), 0);
  auto at = [&](int row, int col) -> int& { return t[std::size_t(row) * std::size_t(n + 1) + std::size_t(col)]; };
  for (int row = 0; row <= n; ++row)
    for (int col = 0; col <= n; ++col) {
      if (row == 0)
        at(row, col) = col == 0 ? -1 : col == n ? -2 : col;
      else if (row == n)
        at(row, col) = col == 0 ? -4 : col == n ? -3 : n * n + n - 2 + col;
      else
        at(row, col) = n + (row - 1) * (n + 1) + col;
    }
}

// The sub-faces of one face in drawing order (column by column, row by row): their four grid points
// as offsets from the number of the face's first grid point (the face's own corners at 0, patched per
// face at corner_at), and the bilinear weights (1 - k, 1 + k, 1 - e, 1 + e) of their centres.
struct SubFaceTable {
  std::vector<int> offsets;                // 4 per sub-face
  std::array<std::size_t, 4> corner_at{};  // where c1 .. c4 sit in offsets
  std::vector<float> w0, w1, w2, w3;       // 1 per sub-face
};

void sub_face_table(int n, const std::vector<int>& grid, SubFaceTable& t) {
  t.offsets.clear(), t.w0.clear(), t.w1.clear(), t.w2.clear(), t.w3.clear();
  const float fn = float(n);
  auto g = [&](int row, int col) { return grid[std::size_t(row) * std::size_t(n + 1) + std::size_t(col)]; };
  for (int col = 1; col <= n; ++col) {
    const float k = float(2 * col - 1 - n) / fn;
    for (int row = 1; row <= n; ++row) {
      const float e = float(2 * row - 1 - n) / fn;
      for (int c : {g(row - 1, col - 1), g(row - 1, col), g(row, col), g(row, col - 1)}) {
        if (c < 0) t.corner_at[std::size_t(-1 - c)] = t.offsets.size();
        t.offsets.push_back(c > 0 ? c : 0);
      }
      t.w0.push_back(1 - k), t.w1.push_back(1 + k), t.w2.push_back(1 - e), t.w3.push_back(1 + e);
    }
  }
}

// The values of `faces` faces' sub-faces (per_face each) from their corners' values (four per face)
// and the sub-faces' centre weights.
RESULT_SCENE_CLONES void sub_face_values(std::size_t faces, std::size_t per_face, const float* __restrict corners,
                                         const float* __restrict w0, const float* __restrict w1,
                                         const float* __restrict w2, const float* __restrict w3,
                                         float* __restrict out) {
  for (std::size_t f = 0; f < faces; ++f, out += per_face) {
    const float v1 = corners[4 * f], v2 = corners[4 * f + 1], v3 = corners[4 * f + 2], v4 = corners[4 * f + 3];
    for (std::size_t sf = 0; sf < per_face; ++sf)
      out[sf] = 0.25f * (w0[sf] * (w2[sf] * v1 + w3[sf] * v4) + w1[sf] * (w2[sf] * v2 + w3[sf] * v3));
  }
}

void draw_faces(Build& b, const view::CutPlane& plane, std::vector<float>& dist) {
  const core::ResultStepFields& r = b.r;
  const int n = b.n, nn = b.c.nodes;
  const bool cut = b.d.cut_plane_on;
  const int face_blocks = cut ? 1 : b.blocks;
  const std::span<const float> v(b.values);

  // Without the cut every sub-face is a quadrilateral in each block, handed to the kit a chunk at a
  // time with the materials of the chunk; with it, the crossings must be in the scene before the
  // facets that use them, so every facet waits until the face pass is over.
  Scratch& sc = scratch();
  std::vector<float>&cx = sc.cx, &cy = sc.cy, &cz = sc.cz;  // crossings, numbered on after the upload
  cx.clear(), cy.clear(), cz.clear();
  const std::size_t per_face = std::size_t(n) * std::size_t(n);
  const std::size_t chunk_faces = std::max<std::size_t>(1, chunk_entries / (per_face * std::size_t(face_blocks)));
  const std::size_t chunk_quads = chunk_faces * per_face * std::size_t(face_blocks);
  int* quad_corners = cut ? nullptr : room(sc.quad_corners, chunk_quads * 4);
  int* quad_materials = cut ? nullptr : room(sc.quad_materials, chunk_quads);
  std::uint32_t* colours = room(sc.colours, chunk_faces * per_face);
  std::size_t quads = 0, drawn = 0;  // quadrilaterals and sub-face colours of the chunk
  grid_table(n, sc.grid);
  SubFaceTable table;
  sub_face_table(n, sc.grid, table);
  const int* offsets = table.offsets.data();
  const float *w0 = table.w0.data(), *w1 = table.w1.data(), *w2 = table.w2.data(), *w3 = table.w3.data();
  struct Pending {
    std::vector<int> sizes, corners, materials;
  } pending;

  const int first_material = b.material;
  // Locals the compiler can keep in registers across the writes to the working arrays.
  const view::ContourScale scale = b.scale;
  const view::ContourLookup& lookup = b.lookup;
  int material = b.material;
  int chunk_material = material;  // the last material before the chunk
  // The sub-faces' values wait in the chunk for their colours; when the scale marks nothing the
  // object does not matter and the whole chunk is coloured at once.
  const bool per_object = scale.mark_switch && scale.mark != view::ContourMark::none;
  std::vector<float> chunk_values(chunk_faces * per_face);
  std::vector<int> chunk_objects(chunk_faces);
  std::vector<float> chunk_corner_values(4 * chunk_faces);
  // Colours as places in a short list where it holds them all, so the kit looks each colour up once.
  view::ContourPicks picks = view::make_contour_picks(scale, lookup);
  std::uint8_t* chunk_picks = room(sc.picks, chunk_faces * per_face);
  auto flush = [&] {
    sub_face_values(drawn / per_face, per_face, chunk_corner_values.data(), w0, w1, w2, w3, chunk_values.data());
    // Materials in number order, then the chunk's facets.
    bool picked = true;
    if (!per_object) {
      picked = view::contour_picks_many(scale, lookup, picks, 0, chunk_values.data(), drawn, chunk_picks);
    } else {
      for (std::size_t i = 0; picked && i * per_face < drawn; ++i)
        picked = view::contour_picks_many(scale, lookup, picks, chunk_objects[i], chunk_values.data() + i * per_face,
                                          per_face, chunk_picks + i * per_face);
    }
    if (picked) {
      kit::define_materials_picked(chunk_material + 1, picks.colours,
                                   std::span<const std::uint8_t>(chunk_picks, drawn));
    } else {
      if (!per_object) {
        view::contour_rgb_many(scale, lookup, 0, chunk_values.data(), drawn, colours);
      } else {
        for (std::size_t i = 0; i * per_face < drawn; ++i)
          view::contour_rgb_many(scale, lookup, chunk_objects[i], chunk_values.data() + i * per_face, per_face,
                                 colours + i * per_face);
      }
      kit::define_materials(chunk_material + 1, std::span<const std::uint32_t>(colours, drawn));
    }
    if (quads > 0)
      kit::add_facets(std::span<const int>(quad_corners, 4 * quads), 4, std::span<const int>(quad_materials, quads));
    chunk_material = material;
    quads = drawn = 0;
  };
  std::vector<int> face_corners(4 * per_face);
  int* fq = face_corners.data();
  for (int f = 1; f <= b.c.faces; ++f) {
    const int owner = r.face_owner(f);
    if (owner < 1 || owner > b.c.elements) continue;
    const int object = r.element_object(owner);
    if (!shown(b.d.visible_objects, object)) continue;
    const std::int32_t* a = r.boundary_faces.entry(f);
    bool ok = true;
    for (int q = 0; q < 4; ++q) ok = ok && a[q] >= 1 && a[q] <= nn;
    if (!ok) continue;
    if (drawn + per_face > chunk_faces * per_face) flush();
    const int first = b.base + nn + int(std::int64_t(f - 1) * b.G);
    // The corners' values; the sub-faces' follow for the whole chunk.
    float* cv = chunk_corner_values.data() + 4 * (drawn / per_face);
    for (int q = 0; q < 4; ++q) cv[q] = v[std::size_t(a[q] - 1)];
    chunk_objects[drawn / per_face] = object;
    drawn += per_face;
    if (b.update) {
      // The facets are in the scene: only their materials' colours change.
      material += int(per_face);
      continue;
    }
    // The sub-faces' corners: the face's own grid points, and its corner nodes where they take part
    // (straight into the chunk when that is where they go as they are).
    const bool direct = !cut && face_blocks == 1;
    int* corners = direct ? quad_corners + 4 * quads : fq;
    for (std::size_t j = 0; j < 4 * per_face; ++j) corners[j] = first + offsets[j];
    for (std::size_t c = 0; c < 4; ++c) corners[table.corner_at[c]] = b.base + a[c];
    if (direct) {
      for (std::size_t sf = 0; sf < per_face; ++sf) quad_materials[quads + sf] = material + 1 + int(sf);
      quads += per_face;
      material += int(per_face);
      continue;
    }
    for (std::size_t sf = 0; sf < per_face; ++sf) {
      const int* q = fq + 4 * sf;
      const int mat = ++material;
      if (!cut) {
        int* out = quad_corners + 4 * quads;
        out[0] = q[0], out[1] = q[1], out[2] = q[2], out[3] = q[3];
        quad_materials[quads++] = mat;
        for (int j = 1; j < face_blocks; ++j) {
          const int off = j * int(b.V);
          out = quad_corners + 4 * quads;
          if (std::popcount(unsigned(j)) & 1) {
            out[0] = q[0] + off, out[1] = q[3] + off, out[2] = q[2] + off, out[3] = q[1] + off;
          } else {
            out[0] = q[0] + off, out[1] = q[1] + off, out[2] = q[2] + off, out[3] = q[3] + off;
          }
          quad_materials[quads++] = mat;
        }
        continue;
      }
      std::array<float, 4> dd{};
      int removed = 0;
      for (int i = 0; i < 4; ++i) {
        dd[std::size_t(i)] = plane.active ? dist[std::size_t(q[i] - b.base - 1)] : 0.0f;
        removed += dd[std::size_t(i)] > 0.0f;
      }
      // Wholly kept or wholly removed sub-faces (most of them) need no clipping.
      if (removed == 4) continue;
      if (removed == 0) {
        pending.sizes.push_back(4);
        pending.materials.push_back(mat);
        pending.corners.insert(pending.corners.end(), q, q + 4);
        continue;
      }
      std::array<view::Point3, 4> pos;
      for (int i = 0; i < 4; ++i) {
        const int vi = q[i] - b.base - 1;
        pos[std::size_t(i)] = {b.x[std::size_t(vi)], b.y[std::size_t(vi)], b.z[std::size_t(vi)]};
      }
      view::ClippedFace clipped;
      view::clip_face(pos, dd, clipped);
      if (clipped.corner_count == 0) continue;
      int added[2] = {0, 0};
      for (int i = 0; i < clipped.new_count; ++i) {
        cx.push_back(clipped.new_points[std::size_t(i)][0]);
        cy.push_back(clipped.new_points[std::size_t(i)][1]);
        cz.push_back(clipped.new_points[std::size_t(i)][2]);
        added[i] = b.bulk_end() + ++b.running;
      }
      pending.sizes.push_back(clipped.corner_count);
      pending.materials.push_back(mat);
      for (int i = 0; i < clipped.corner_count; ++i) {
        const int ci = clipped.corners[std::size_t(i)];
        pending.corners.push_back(ci >= 0 ? q[ci] : added[-1 - ci]);
      }
    }
  }
  flush();
  b.material = material;
  if (!cx.empty()) kit::add_vertices(cx, cy, cz);
  std::size_t at = 0;
  for (std::size_t i = 0; i < pending.sizes.size();) {
    // Runs of one size go out together.
    std::size_t j = i, len = 0;
    while (j < pending.sizes.size() && pending.sizes[j] == pending.sizes[i]) len += std::size_t(pending.sizes[j++]);
    kit::add_facets(std::span<const int>(pending.corners.data() + at, len), pending.sizes[i],
                    std::span<const int>(pending.materials.data() + i, j - i));
    at += len;
    i = j;
  }
  // The last sub-face's material stays current, drawn or not.
  if (b.material > first_material && !b.update) kit::use_material(b.material);
}

void draw_sections(Build& b, const view::CutPlane& plane, const std::vector<float>& dist) {
  const core::ResultStepFields& r = b.r;
  const int nn = b.c.nodes;
  std::vector<view::NodeSide> side(static_cast<std::size_t>(nn));
  for (int i = 0; i < nn; ++i) side[std::size_t(i)] = view::classify_node(dist[std::size_t(i)]);
  const view::NodalField field{std::span<const float>(b.x.data(), std::size_t(nn)),
                               std::span<const float>(b.y.data(), std::size_t(nn)),
                               std::span<const float>(b.z.data(), std::size_t(nn)), b.values};
  view::ElementSection section;
  // Every section's corners and subdivision go to the scene in one hand-over after the last element,
  // numbered and coloured as element by element.
  view::SubdividedBatch& batch = scratch().sections;
  batch.clear();
  for (int e = 1; e <= b.c.elements; ++e) {
    const int object = r.element_object(e);
    if (!shown(b.d.visible_objects, object)) continue;
    const std::int32_t* en = r.connectivity.entry(e);
    // An element wholly on one side gives no section: passed over before its corners are gathered.
    bool ok = true, any_remaining = false, any_other = false;
    for (int i = 0; i < 8; ++i) {
      if (en[i] < 1 || en[i] > nn) {
        ok = false;
        break;
      }
      const view::NodeSide s = side[std::size_t(en[i] - 1)];
      any_remaining = any_remaining || s == view::NodeSide::remaining;
      any_other = any_other || s != view::NodeSide::remaining;
    }
    if (!ok || !any_remaining || !any_other) continue;
    std::array<int, 8> nodes;
    std::array<float, 8> dd;
    std::array<view::Point3, 8> pos;
    for (int i = 0; i < 8; ++i) {
      const std::size_t k = std::size_t(en[i] - 1);
      nodes[std::size_t(i)] = en[i];
      dd[std::size_t(i)] = dist[k];
      pos[std::size_t(i)] = {b.x[k], b.y[k], b.z[k]};
    }
    view::walk_element_section(nodes, dd, pos, section);
    if (section.count == 0) continue;
    for (int i = 0; i < section.count; ++i) {
      batch.x.push_back(section.corners[std::size_t(i)].world[0]);
      batch.y.push_back(section.corners[std::size_t(i)].world[1]);
      batch.z.push_back(section.corners[std::size_t(i)].world[2]);
    }
    const int first_running = b.running + 1;
    b.running += section.count;
    // Only sections of 3 to 8 corners are drawn; every corner found has its vertex all the same.
    view::SubdividedPolygon polygon;
    if (!view::subdivided_polygon(section, b.bulk_end() + first_running, polygon)) continue;
    const bool reverse = view::section_reversed(section, plane);
    view::subdivide_element(nodes, object, b.n, reverse, b.bulk_end(), b.running, polygon, field, batch);
  }
  view::add_subdivided_batch(b.scale, b.lookup, b.material, batch);
}

void marker_at(const Build& b, int node) {
  const float mx = b.x[std::size_t(node - 1)], my = b.y[std::size_t(node - 1)], mz = b.z[std::size_t(node - 1)];
  kit::translate(mx, my, mz);
  view::draw_sphere_marker(b.d.contact_point_radius, marker_segments);
  kit::translate(-mx, -my, -mz);
}

void draw_tools(Build& b) {
  const core::ResultStepFields& r = b.r;
  std::vector<int> corners, materials;
  std::vector<std::uint32_t> greys;  // the materials from first_material + 1 on
  const int first_material = b.material;
  int packed = 0;  // points of the tools before this one
  for (int t = 1; t <= b.c.tools; ++t) {
    const int first = b.base + int(b.B) + packed;
    const int points = std::clamp(r.tool_point_count(t), 0, b.c.point_capacity);
    packed += points;
    if (!shown(b.d.visible_tools, t)) continue;
    const int facets = std::clamp(r.tool_facet_count(t), 0, b.c.facet_capacity);
    const int g = view::tool_grey(t);
    const std::uint32_t grey = kit::rgb(g, g, g);
    for (int j = 1; j <= facets; ++j) {
      const int p1 = r.tool_facets(t, j, 1), p2 = r.tool_facets(t, j, 2), p3 = r.tool_facets(t, j, 3);
      // A point number outside the tool's own points would name another tool's point.
      if (p1 < 1 || p1 > points || p2 < 1 || p2 > points || p3 < 1 || p3 > points) continue;
      const int mat = ++b.material;
      greys.push_back(grey);
      const int a = first + p1, bb = first + p2, c = first + p3;
      for (int k = 0; k < b.blocks; ++k) {
        const int off = k * int(b.V);
        const bool odd = (std::popcount(unsigned(k)) & 1) != 0;
        corners.insert(corners.end(), {a + off, odd ? c + off : bb + off, odd ? bb + off : c + off});
        materials.push_back(mat);
      }
    }
  }
  kit::define_materials(first_material + 1, greys);
  // Tool surfaces are open plates: seen from either side.
  for (int m = first_material + 1; m <= b.material; ++m) kit::show_both_sides(m);
  if (!materials.empty()) kit::add_facets(corners, 3, materials);
}

}  // namespace

ResultSceneCounts result_scene_counts(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  const view::StepCounts u = view::usable_step_counts(r);
  return {u.nodes, u.elements,     u.faces,          u.objects, u.tools, u.point_capacity, u.facet_capacity,
          u.contacts, std::max(d.element_resolution, 2)};
}

ResultSceneSize result_scene_size(const core::ResultStepFields& r, const core::DisplayOptions& d) {
  const std::int64_t M = (std::int64_t{d.cut_plane_on} + 1) << mirror_count(d);
  const std::int64_t n = std::max(d.element_resolution, 2);
  const std::int64_t nn = std::max(r.node_count, 0), F = std::max(r.boundary_face_count, 0);
  const std::int64_t T = std::max(r.tool_count, 0), Tv = std::max(r.tool_point_capacity, 0);
  const std::int64_t Tf = std::max(r.tool_facet_capacity, 0), K = std::max(r.contact_point_count, 0);
  ResultSceneSize s;
  s.vertices = M * (nn + T * Tv + F * (n + 3) * (n - 1)) + 26 * K;
  s.facets = M * (T * Tf + F * n * n) + 32 * K + 100;
  s.materials = s.facets;
  return s;
}

namespace {

// Markers stand at nodes, so a scene with any of them is not kept.
bool markers_drawn(const ResultSceneInput& in, const ResultSceneCounts& c) {
  if (in.distance_node_1 >= 2 && in.distance_node_1 <= c.nodes) return true;
  if (!in.display.contact_points_shown) return false;
  for (int i = 1; i <= c.contacts; ++i) {
    const int node = in.step.contact_nodes(i);
    if (node >= 1 && node <= c.nodes) return true;
  }
  return false;
}

// The first n entries of an array (all of them for n < 0; none when it does not exist).
template <typename T, int R>
std::span<const std::int32_t> front(const core::OneBased<T, R>& a, std::int64_t n = -1) {
  if (!a.exists()) return {};
  const std::size_t size = a.storage().size();
  return {a.data(), n < 0 ? size : std::min(size, std::size_t(n))};
}

bool same(const std::vector<std::int32_t>& kept, std::span<const std::int32_t> now) {
  return std::equal(kept.begin(), kept.end(), now.begin(), now.end());
}

// The inputs a build's facets, materials and vertex numbering come from, against those kept.
template <typename Visit>
void inputs(const ResultSceneInput& in, const ResultSceneCounts& c, Visit&& visit) {
  const core::ResultStepFields& r = in.step;
  const core::DisplayOptions& d = in.display;
  const std::int64_t corners = c.faces > 0 ? std::int64_t(r.boundary_faces.extent(1)) * c.faces : 0;
  visit(&ResultSceneKept::faces, front(r.boundary_faces, corners));
  visit(&ResultSceneKept::owners, front(r.face_owner, c.faces));
  visit(&ResultSceneKept::objects, front(r.element_object, c.elements));
  visit(&ResultSceneKept::visible_objects, front(d.visible_objects));
  visit(&ResultSceneKept::visible_tools, front(d.visible_tools));
  visit(&ResultSceneKept::tool_point_counts, front(r.tool_point_count, c.tools));
  visit(&ResultSceneKept::tool_facet_counts, front(r.tool_facet_count, c.tools));
  visit(&ResultSceneKept::tool_facets, c.tools > 0 ? front(r.tool_facets) : std::span<const std::int32_t>());
}

bool same_counts(const ResultSceneCounts& a, const ResultSceneCounts& b) {
  // The object count decides nothing the build draws.
  return a.nodes == b.nodes && a.elements == b.elements && a.faces == b.faces && a.tools == b.tools &&
         a.point_capacity == b.point_capacity && a.facet_capacity == b.facet_capacity && a.contacts == b.contacts &&
         a.resolution == b.resolution;
}

std::array<bool, 3> mirrors_of(const core::DisplayOptions& d) { return {d.mirror_xy, d.mirror_yz, d.mirror_zx}; }

void keep(const ResultSceneInput& in, const Build& b, ResultSceneKept& kept) {
  if (in.display.cut_plane_on || markers_drawn(in, b.c)) {
    kept.scene.reset();
    return;
  }
  const auto scene = kit::current_scene();
  kept.scene = scene;
  kept.revision = scene->revision;
  kept.base = b.base;
  kept.counts = b.c;
  kept.mirrors = mirrors_of(in.display);
  kept.contact_points_shown = in.display.contact_points_shown;
  inputs(in, b.c, [&](std::vector<std::int32_t> ResultSceneKept::*field, std::span<const std::int32_t> now) {
    (kept.*field).assign(now.begin(), now.end());
  });
}

// The display values, the colour scale and its lookup of a build.
void prepare(Build& b) {
  const ResultSceneInput& in = b.in;
  const ResultSceneCounts& c = b.c;
  b.n = c.resolution;
  b.G = std::int64_t(b.n + 3) * (b.n - 1);
  b.B = c.nodes + std::int64_t(c.faces) * b.G;
  b.V = b.B + std::int64_t(c.tools) * c.point_capacity;
  b.blocks = 1 << mirror_count(b.d);

  // Display values per node; nodes the selection does not hold show 0.
  b.values.assign(std::size_t(c.nodes), 0.0f);
  const auto& dv = in.field.display_values;
  const int have = dv.exists() ? std::min(dv.extent(1), c.nodes) : 0;
  std::copy_n(dv.data(), have, b.values.begin());

  const int scheme = b.d.colour_scheme;
  const int bands = view::scheme_band_count(scheme);
  const float width = (in.scale_max - in.scale_min) / float(bands);
  const auto& melting = in.step.melting_point;
  const std::span<const float> thresholds = melting.exists()
                                                ? std::span<const float>(melting.data(), std::size_t(melting.extent(1)))
                                                : std::span<const float>();
  b.scale = view::make_contour_scale(in.tables, scheme, in.field.temperature_kind, in.field.melting_marking, bands,
                                     width, in.scale_max, in.scale_min, thresholds);
  b.lookup = view::make_contour_lookup(b.scale);
}

// The working arrays kept between builds lent to a build, and given back.
void borrow(Build& b) {
  Scratch& sc = scratch();
  b.x.swap(sc.x), b.y.swap(sc.y), b.z.swap(sc.z), b.xyz.swap(sc.xyz), b.values.swap(sc.values);
}

}  // namespace

void draw_result_scene(const ResultSceneInput& in, ResultSceneKept* kept) {
  Build b{in, in.step, in.display, result_scene_counts(in.step, in.display)};
  const ResultSceneCounts& c = b.c;
  borrow(b);
  prepare(b);

  build_vertices(b);

  const view::CutPlane plane = view::make_cut_plane(b.d.cut_plane, b.d.cut_plane_on);
  std::vector<float> dist;
  if (plane.active) {
    // Signed distances once per vertex of the model itself (nodes and grid points).
    dist.resize(std::size_t(b.B));
    for (std::size_t i = 0; i < dist.size(); ++i) dist[i] = view::signed_distance(plane, b.x[i], b.y[i], b.z[i]);
  }
  draw_faces(b, plane, dist);
  if (plane.active) draw_sections(b, plane, dist);

  if (b.d.contact_points_shown) {
    const int mat = ++b.material;
    kit::define_material(mat, marker_colour);
    kit::use_material(mat);
    // Only the entries the reader appended (the rest of the list is 0) and nodes of the step.
    for (int i = 1; i <= c.contacts; ++i) {
      const int node = in.step.contact_nodes(i);
      if (node >= 1 && node <= c.nodes) marker_at(b, node);
    }
  }

  draw_tools(b);

  if (in.distance_node_1 >= 2 && in.distance_node_1 <= c.nodes) {
    const int mat = ++b.material;
    kit::define_material(mat, marker_colour);
    kit::use_material(mat);
    marker_at(b, in.distance_node_1);
    if (in.distance_node_2 >= 2 && in.distance_node_2 <= c.nodes) marker_at(b, in.distance_node_2);
  }
  if (kept) keep(in, b, *kept);
  borrow(b);
}

bool update_result_scene(const ResultSceneInput& in, ResultSceneKept& kept) {
  const auto scene = kit::current_scene();
  if (kept.scene.lock() != scene || scene->revision != kept.revision) return false;
  const ResultSceneCounts c = result_scene_counts(in.step, in.display);
  if (in.display.cut_plane_on || !same_counts(c, kept.counts) || mirrors_of(in.display) != kept.mirrors ||
      in.display.contact_points_shown != kept.contact_points_shown || markers_drawn(in, c))
    return false;
  bool equal = true;
  inputs(in, c, [&](std::vector<std::int32_t> ResultSceneKept::*field, std::span<const std::int32_t> now) {
    equal = equal && same(kept.*field, now);
  });
  if (!equal) return false;

  Build b{in, in.step, in.display, c};
  b.update = true;
  b.next_vertex = kept.base + 1;
  borrow(b);
  prepare(b);
  build_vertices(b);
  std::vector<float> no_distances;
  draw_faces(b, view::make_cut_plane(b.d.cut_plane, false), no_distances);
  borrow(b);
  kept.revision = kit::current_scene()->revision;
  return true;
}

}  // namespace results
