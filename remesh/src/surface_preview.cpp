/*
 * Builds and then draws a preview scene made of a triangulated surface, an optional bounding
 * volume and an optional refinement marker. build_surface_preview does all the geometry without
 * touching the scene: it builds the volume, rotates and shifts it, sizes the capacity hints, packs
 * the per-object colours and builds the marker polygons. emit_surface_preview must run after it
 * with the same input. It opens the kit scene and hands over the surface vertices and double-wound
 * triangles, taking prebuilt arrays whole when they fit. It then adds the volume and the marker in
 * the grey material. All polygon corners are 1-based and are shifted by the count of vertices
 * already added.
 */
#include "remesh/surface_preview.hpp"

#include <algorithm>
#include <cmath>

#include "core/object_colours.hpp"
#include "kit/scene.hpp"

namespace remesh {

namespace {

constexpr float pi_low = 3.1415925f;  // one unit in the last place below pi, as the frames use it
// Packed the same way as scene_colour, with red, green and blue each at 222.
constexpr std::uint32_t volume_grey = 222 + 256 * 222 + 65536 * 222;

// First angle and segment count of a round volume, by the symmetry flags; 0 segments for flags
// other than 0 or 1.
void segments_of(int yz, int zx, int& first, int& count) {
  first = 0, count = 0;
  // Points are 9 degrees apart. Flags 0,0 give 40 points round the full circle. Flags 0,1 give 21
  // points from 0 to 180 degrees. Flags 1,0 give 21 points from -90 to 90 degrees. Flags 1,1 give
  // 11 points from 0 to 90 degrees.
  if (yz == 0 && zx == 0)
    count = 40;
  else if (yz == 0 && zx == 1)
    count = 21;
  else if (yz == 1 && zx == 0)
    first = -90, count = 21;
  else if (yz == 1 && zx == 1)
    count = 11;
}

// Gives the cosine and sine of first + 9(j-1) degrees. Point j=1 is set exactly, to (1,0) for
// first 0 and to (0,-1) otherwise, so the first point lies on an axis. Example: first 0, j=3 gives
// 18 degrees.
void unit_circle(int first, int j, float& c, float& s) {
  if (j == 1) {
    c = first == 0 ? 1.0f : 0.0f;
    s = first == 0 ? 0.0f : -1.0f;
    return;
  }
  const float theta = float(first + 9 * (j - 1)) * pi_low / 180.0f;
  c = std::cos(theta);
  s = std::sin(theta);
}

}  // namespace

// Red fills the low byte, so each part must lie in 0..255. Example: (1,2,3) gives 1 + 512 + 196608
// = 197121.
std::uint32_t scene_colour(int red, int green, int blue) {
  return std::uint32_t(red) + 256u * std::uint32_t(green) + 65536u * std::uint32_t(blue);
}

// Turns (a,b) to polar form, adds (sign > 0) or subtracts the angle, and turns it back. The radius
// is set to 0 unless a*a+b*b exceeds 1e-6, so a point within 0.001 of the origin collapses onto
// it. Example: (1,0) turned by +90 gives about (0,1).
void rotate_in_plane(float& a, float& b, float degrees, int sign) {
  const float s = a * a + b * b;
  const float r = double(s) > 0.000001 ? std::sqrt(s) : 0.0f;
  float phi;
  if (double(r) < 0.000001)
    phi = 0.0f;
  else if (double(a) > 0.000001)
    phi = std::atan(b / a);
  else if (double(a) < -0.000001)
    phi = std::atan(b / a) + 3.1415927f;
  else
    phi = b >= 0 ? 1.5707964f : 4.712389f;
  const float alpha = degrees * pi_low / 180.0f;
  const float angle = sign > 0 ? phi + alpha : phi - alpha;
  a = r * std::cos(angle);
  b = r * std::sin(angle);
}

// A rectangular box gives 8 vertices: 1-4 at zmin and 5-8 at zmax, with six quads. Round kinds
// place vertices at the angles from segments_of. Any other kind, or flags outside 0/1, give an
// empty shape.
Polygons bounding_volume_shape(int kind, int yz, int zx, const SurfaceExtent& e) {
  Polygons p;
  if (kind == box_rectangular) {
    for (float z : {e.zmin, e.zmax}) {
      p.add_vertex(e.xmin, e.ymax, z);
      p.add_vertex(e.xmin, e.ymin, z);
      p.add_vertex(e.xmax, e.ymin, z);
      p.add_vertex(e.xmax, e.ymax, z);
    }
    p.add({1, 2, 3, 4});
    p.add({8, 7, 6, 5});
    p.add({6, 7, 3, 2});
    p.add({4, 3, 7, 8});
    p.add({1, 4, 8, 5});
    p.add({1, 5, 6, 2});
    return p;
  }
  if (kind != box_tube && kind != box_cylinder) return p;
  int first = 0, m = 0;
  segments_of(yz, zx, first, m);
  if (m == 0) return p;
  const bool full = m == 40;
  // A full circle wraps back to its first point, which gives 40 segments; a partial arc of m
  // points has m-1 segments.
  const int pairs = full ? m : m - 1;
  if (kind == box_tube) {
    for (int j = 1; j <= m; ++j) {
      float c, s;
      unit_circle(first, j, c, s);
      p.add_vertex(e.rmin * c, e.rmin * s, e.zmin);
      p.add_vertex(e.rmax * c, e.rmax * s, e.zmin);
      p.add_vertex(e.rmin * c, e.rmin * s, e.zmax);
      p.add_vertex(e.rmax * c, e.rmax * s, e.zmax);
    }
    for (int j = 1; j <= pairs; ++j) {
      // Each tube angle holds four vertices: inner bottom, outer bottom, inner top, outer top.
      // Example: j=2 gives the bottom quad 5,6,10,9, and the last full segment j=40 joins 157,158
      // back to 2,1.
      const int a = 4 * j, n = (full && j == m) ? 0 : 4 * j;  // n: offset of the next segment's block
      // The next segment's vertices are n+1 .. n+4 (n = 4j, or 0 where the full tube closes).
      p.add({a - 3, a - 2, n + 2, n + 1});
      p.add({a - 1, n + 3, n + 4, a});
      p.add({a - 2, a, n + 4, n + 2});
      p.add({a - 3, n + 1, n + 3, a - 1});
    }
    // A partial tube is open at its first and last angles, so each end gets a cap quad.
    if (!full) {
      p.add({1, 3, 4, 2});
      p.add({4 * m - 3, 4 * m - 2, 4 * m, 4 * m - 1});
    }
    return p;
  }
  for (int j = 1; j <= m; ++j) {
    float c, s;
    unit_circle(first, j, c, s);
    p.add_vertex(e.rmax * c, e.rmax * s, e.zmin);
    p.add_vertex(e.rmax * c, e.rmax * s, e.zmax);
  }
  // The quarter slice adds the axis points as vertices 23 (bottom) and 24 (top), so its flat sides
  // can meet at the axis.
  const bool quarter = m == 11;
  if (quarter) {
    p.add_vertex(0, 0, e.zmin);
    p.add_vertex(0, 0, e.zmax);
  }
  for (int j = 1; j <= pairs; ++j) {
    const int n = (full && j == m) ? 0 : 2 * j;
    p.add({2 * j - 1, 2 * j, n + 2, n + 1});
  }
  std::vector<int> bottom, top;
  // Odd vertices lie at zmin, including axis vertex 23 in the quarter case; the top face lists the
  // even vertices in reverse so it winds the other way.
  for (int v = 1; v <= p.vertex_count(); v += 2) bottom.push_back(v);
  for (int v = p.vertex_count(); v >= 2; v -= 2) top.push_back(v);
  p.add(bottom);
  p.add(top);
  // The half cylinder's flat side joins its first angle (1,2) to its last (41,42).
  if (m == 21) p.add({1, 41, 42, 2});
  if (quarter) {
    p.add({1, 23, 24, 2});
    p.add({21, 22, 24, 23});
  }
  return p;
}

SurfacePreview build_surface_preview(const PreviewInput& in) {
  SurfacePreview p;
  const int N = in.surface ? in.surface->vertex_count() : 0;
  const int T = in.surface ? in.surface->triangle_count() : 0;
  // With refinement on, a shape other than 1 (ball) or 2 (cylinder) leaves opened false, and then
  // emit_surface_preview draws nothing.
  if (in.refinement_on && in.refinement_shape != 1 && in.refinement_shape != 2) return p;
  p.opened = true;

  if (in.show_volume) {
    p.volume = bounding_volume_shape(in.box_type, in.symmetry_yz, in.symmetry_zx, in.extent);
    for (std::size_t v = 0; v < p.volume.x.size(); ++v) {
      float& x = p.volume.x[v];
      float& y = p.volume.y[v];
      float& z = p.volume.z[v];
      // The turns are applied about x, then y, then z; turns under 0.01 degrees are skipped. The
      // order matters because the turns do not commute.
      if (std::fabs(double(in.rotation_x)) > 0.01) rotate_in_plane(y, z, in.rotation_x, +1);
      if (std::fabs(double(in.rotation_y)) > 0.01) rotate_in_plane(z, x, in.rotation_y, +1);
      if (std::fabs(double(in.rotation_z)) > 0.01) rotate_in_plane(x, y, in.rotation_z, +1);
      // Only the round volumes are shifted to the centre; the rectangular box keeps its extent
      // coordinates.
      if (in.box_type != box_rectangular) x += in.centre_x, y += in.centre_y, z += in.centre_z;
    }
  }
  const std::int64_t V = p.volume.vertex_count(), F = p.volume.polygon_count();
  // Each triangle becomes two facets, and the materials are one per object plus the grey.
  p.vertex_capacity = std::int64_t(N) + V;
  p.facet_capacity = 2 * std::int64_t(T) + F;
  p.material_capacity = std::int64_t(in.object_count) + 1;
  p.scene_capacity = 2 * std::int64_t(T);
  if (in.refinement_on) {
    const bool ball = in.refinement_shape == 1;
    // Ball: 1 + 7*16 + 1 = 114 vertices and 16 + 96 + 16 = 128 facets. Cylinder: 80 vertices and
    // 40 sides + 2 caps = 42 facets.
    p.vertex_capacity += ball ? 114 : 80;
    p.facet_capacity += ball ? 128 : 42;
    p.scene_capacity += ball ? 128 : 42;
  }
  for (int k = 1; k <= in.object_count; ++k) {
    std::int32_t b, g, r;
    // The colour comes back as b, g, r and is packed as r, g, b. colours[k-1] belongs to object k,
    // and the grey goes last.
    core::get_object_display_colour(k, b, g, r);
    p.colours.push_back(scene_colour(r, g, b));
  }
  p.colours.push_back(volume_grey);

  if (!in.draw_marker || !in.refinement_on) return p;
  const float R = in.refinement_radius;
  const auto& c = in.refinement_centres;
  Polygons& m = p.marker_shape;
  if (in.refinement_shape == 1) {
    p.marker = 1;
    // The step is pi/8, or 22.5 degrees. There are seven latitude rings from -67.5 to 67.5
    // degrees, each with 16 longitudes starting at -90 degrees, between the two poles.
    constexpr float step = 0.3926991f;
    m.add_vertex(0, 0, -R);
    for (int j = 1; j <= 7; ++j) {
      const float phi = -1.5707963f + step * float(j);
      for (int k = 1; k <= 16; ++k) {
        const float theta = -1.5707963f + step * float(k - 1);
        m.add_vertex(R * std::cos(phi) * std::cos(theta), R * std::cos(phi) * std::sin(theta), R * std::sin(phi));
      }
    }
    m.add_vertex(0, 0, R);
    for (std::size_t v = 0; v < m.x.size(); ++v) m.x[v] += c[0], m.y[v] += c[1], m.z[v] += c[2];
    // Index of longitude k on ring j, counted after south pole vertex 1; k = 17 wraps to 1.
    // Examples: ring(1,1) = 2 and ring(7,16) = 113.
    auto ring = [](int j, int k) { return 1 + 16 * (j - 1) + ((k - 1) % 16) + 1; };
    for (int k = 1; k <= 16; ++k) m.add({1, ring(1, k), ring(1, k + 1)});
    for (int j = 1; j <= 6; ++j)
      for (int k = 1; k <= 16; ++k) m.add({ring(j, k), ring(j + 1, k), ring(j + 1, k + 1), ring(j, k + 1)});
    // North pole 114 fans onto ring 7 (vertices 98..113). Example: k = 1 gives 114,113,112 and k =
    // 16 gives 114,98,113.
    for (int k = 1; k <= 16; ++k) m.add({114, 114 - k, k == 16 ? 113 : 113 - k});
    return p;
  }
  p.marker = 2;
  // The cylinder runs from the first centre (c[0..2]) to the second (c[3..5]), so c must hold six
  // values.
  const float d[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
  const float L = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  p.origin = {c[0], c[1], c[2]};
  if (L > 0) {
    const float u[3] = {d[0] / L, d[1] / L, d[2] / L};
    // tilt is the angle from +z to the unit direction u, in degrees. The axis (-u1,u0,0) is z
    // cross u, so turning about it carries +z onto u.
    p.tilt = std::acos(std::clamp(u[2], -1.0f, 1.0f)) * 180.0f / pi_low;
    p.axis = {-u[1], u[0], 0.0f};
    // Straight down the axis above has no length: turn over about x instead.
    if (p.axis[0] == 0 && p.axis[1] == 0) p.axis = {1.0f, 0.0f, 0.0f};
    // Tilts under half a degree skip the rotation.
    p.tilted = double(p.tilt) > 0.5;
  }
  for (int j = 1; j <= 40; ++j) {
    float cs, sn;
    unit_circle(0, j, cs, sn);
    // The cylinder is built along +z from 0 to L about the origin; emit_surface_preview moves it
    // into place with the saved origin and tilt.
    m.add_vertex(R * cs, R * sn, 0.0f);
    m.add_vertex(R * cs, R * sn, L);
  }
  for (int j = 1; j <= 40; ++j) {
    const int n = j == 40 ? 0 : 2 * j;
    m.add({2 * j - 1, 2 * j, n + 2, n + 1});
  }
  std::vector<int> bottom, top;
  for (int v = 1; v <= 79; v += 2) bottom.push_back(v);
  for (int v = 80; v >= 2; v -= 2) top.push_back(v);
  m.add(bottom);
  m.add(top);
  return p;
}

namespace {

// The corners of polygon f are corners[start[f-1], start[f]). They are shifted by offset so they
// refer to scene vertices added before this shape.
void emit_polygons(const Polygons& p, int offset) {
  std::vector<int> corners;
  for (int f = 1; f <= p.polygon_count(); ++f) {
    corners.assign(p.corners.begin() + p.start[f - 1], p.corners.begin() + p.start[f]);
    for (int& v : corners) v += offset;
    kit::add_facet(corners);
  }
}

}  // namespace

bool emit_surface_preview(const PreviewInput& in, const SurfacePreview& p) {
  if (!p.opened) return false;
  kit::open_scene(p.vertex_capacity, p.facet_capacity, p.material_capacity);
  const formats::tri_surface::Surface* s = in.surface;
  const int N = s ? s->vertex_count() : 0, T = s ? s->triangle_count() : 0;
  SceneArrays* const made = in.made;
  {
    // The exact sizes: the scene's arrays are then sized once, without growing past the hints.
    auto corners_of = [](const Polygons& q) { return std::int64_t(q.corners.size()); };
    // Each triangle gives 6 corners because it is drawn with both windings.
    kit::reserve_scene(p.vertex_capacity, p.facet_capacity,
                       6 * std::int64_t(T) + corners_of(p.volume) + corners_of(p.marker_shape));
    // Arrays made ahead are taken whole where they leave room for the rest.
    const std::size_t vertex_room = std::size_t(p.vertex_capacity);
    // made's arrays are taken only when they hold exactly N vertices and have room for
    // vertex_capacity, so the volume and marker vertices fit afterwards.
    if (made && made->x.size() == std::size_t(N) && made->y.size() == std::size_t(N) &&
        made->z.size() == std::size_t(N) &&
        std::min({made->x.capacity(), made->y.capacity(), made->z.capacity()}) >= vertex_room) {
      kit::add_vertices_taken(made->x, made->y, made->z);
    } else {
      // In pieces, so the single-precision copy stays small and in cache.
      constexpr int piece = 1 << 14;
      std::vector<float> x, y, z;
      // Runs in pieces of 16384 vertices; vertices(axis, k) is read 1-based and narrowed to float.
      for (int first = 1; first <= N; first += piece) {
        const int last = std::min(N, first + piece - 1);
        x.clear(), y.clear(), z.clear();
        for (int k = first; k <= last; ++k)
          x.push_back(float(s->vertices(1, k))), y.push_back(float(s->vertices(2, k))),
              z.push_back(float(s->vertices(3, k)));
        kit::add_vertices(x, y, z);
      }
    }
  }
  const int K = in.object_count;
  for (int k = 1; k <= K; ++k) kit::define_material(k, p.colours[std::size_t(k - 1)]);
  // Triangles whose object lies outside 1..K get material K+2; K+1 is the grey.
  const int undefined = std::max(K, 0) + 2;
  const auto material_of = [&](int t) {
    const int o = s->objects(t);
    return o >= 1 && o <= K ? o : undefined;
  };
  const auto one_material = [&] {
    for (int t = 2; t <= T; ++t)
      if (material_of(t) != material_of(1)) return false;
    return true;
  };
  const auto corners_of = [](const Polygons& q) { return std::size_t(q.corners.size()); };
  const std::size_t corner_room = 6 * std::size_t(T) + corners_of(p.volume) + corners_of(p.marker_shape);
  // Taking made->corners whole needs exactly 6T corners, room for the volume and marker corners,
  // and a single material for every triangle.
  if (made && T > 0 && made->corners.size() == 6 * std::size_t(T) && made->corners.capacity() >= corner_room &&
      one_material()) {
    kit::use_material(material_of(1));
    kit::add_facets_taken(made->corners, 3);
  } else {
    // Each triangle as two facets, both windings, handed over in runs of one material.
    int current = 0;
    std::vector<int> run;
    constexpr std::size_t run_facets = 1 << 15;
    run.reserve(3 * run_facets);
    const auto hand_over = [&run] {
      if (!run.empty()) kit::add_facets(run, 3);
      run.clear();
    };
    for (int t = 1; t <= T; ++t) {
      const int material = material_of(t);
      // The run is handed over before the material changes, so each run is drawn in its own
      // material; a run is also handed over at 32768 facets.
      if (material != current) {
        hand_over();
        kit::use_material(current = material);
      }
      const int a = s->triangles(1, t), b = s->triangles(2, t), c = s->triangles(3, t);
      // a,c,b repeats the triangle with the opposite winding.
      run.insert(run.end(), {a, b, c, a, c, b});
      if (run.size() >= 3 * run_facets) hand_over();
    }
    hand_over();
  }
  const int grey = std::max(K, 0) + 1;
  kit::use_material(grey);
  kit::define_material(grey, p.colours.back());
  // Surface vertices come first, so the volume indices start after N and the marker's start after
  // the volume's.
  int offset = N;
  if (p.volume.vertex_count() > 0) {
    kit::add_vertices(p.volume.x, p.volume.y, p.volume.z);
    emit_polygons(p.volume, offset);
    offset += p.volume.vertex_count();
  }
  if (p.marker == 1) {
    kit::add_vertices(p.marker_shape.x, p.marker_shape.y, p.marker_shape.z);
    emit_polygons(p.marker_shape, offset);
  } else if (p.marker == 2) {
    // The transform is saved and restored so that only the cylinder marker is moved and turned;
    // the ball marker is already in scene coordinates.
    const kit::Mat4 saved = kit::get_transform();
    kit::translate(p.origin[0], p.origin[1], p.origin[2]);
    if (p.tilted) kit::rotate(p.tilt, p.axis[0], p.axis[1], p.axis[2]);
    kit::add_vertices(p.marker_shape.x, p.marker_shape.y, p.marker_shape.z);
    emit_polygons(p.marker_shape, offset);
    kit::set_transform(saved);
  }
  kit::close_scene();
  return true;
}

}  // namespace remesh
