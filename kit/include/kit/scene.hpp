// The 3D scene: one current scene, kit-wide, built from vertices (placed through the current
// transformation), facets of 3 or more corners and materials resolved when drawn; drawn into GL targets.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "kit/gfx_types.hpp"

namespace kit {

void select_gl_target(Target);  // main area, pane or bitmap; the viewport is always the whole target
void release_gl_target();       // nothing to do: kept for the callers' symmetry
Target current_gl_target();

// New empty current scene; the counts are hints (64-bit, so callers' sizing never wraps): the scene
// grows past them.
void open_scene(std::int64_t vertices, std::int64_t facets, std::int64_t materials);
void close_scene();  // end of building; a marker only
// Appended through the current transformation; returns the number (from 1) of the first new vertex.
// A whole span costs little more than a copy under the identity; the points come out as if added one
// by one, bit for bit (a negative zero, an infinite or a NaN coordinate included).
int add_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z);
// New places for the vertices numbered first, first + 1, ... of the current scene, each exactly where
// add_vertices would put that point now; facets and materials stay. The scene changes in place, so
// every target that drew it shows the new places when it is drawn or repaints. Nothing changes (false)
// when the scene has fewer vertices than that.
bool replace_vertices(int first, std::span<const float> x, std::span<const float> y, std::span<const float> z);
// Vertices written by the caller straight into the scene, `chunk` points at a time (the last chunk may
// be shorter): fill(at, m, x, y, z) writes points at .. at + m - 1 of the `count` into x[0..m), y, z.
// Each point then stands exactly where add_vertices (or replace_vertices) would put it. The chunks
// are written into a small buffer kept in the cache and go on into the scene without being read back.
using VertexFill = std::function<void(std::size_t at, std::size_t m, float* x, float* y, float* z)>;
// Appended as add_vertices appends them; the number of the first.
int add_vertices_by(std::size_t count, std::size_t chunk, const VertexFill& fill);
// In place of the vertices numbered first, first + 1, ... as replace_vertices; false (nothing written,
// fill not called) when the scene has fewer vertices than that.
bool replace_vertices_by(int first, std::size_t count, std::size_t chunk, const VertexFill& fill);
// Appended as add_vertices appends them, the number of the first; x, y and z are left empty. When the
// scene has no vertices yet and the transformation is the identity, the arrays themselves become the
// scene's, with the room they have (a caller adding more vertices later gives them room beforehand),
// and only the few points a copy would get wrong are placed again; else they are copied.
int add_vertices_taken(std::vector<float>& x, std::vector<float>& y, std::vector<float>& z);
void define_material(int n, std::uint32_t colour);  // define or redefine at any time; resolved at draw
// Materials first, first + 1, ... in the colours given, exactly as define_material one by one (numbers
// below 1 are passed over).
void define_materials(int first, std::span<const std::uint32_t> colours);
// Materials first, first + 1, ... in the colours colours[picks[0]], colours[picks[1]], ..., exactly as
// define_materials with those colours (a pick past the list is passed over as a number below 1 is):
// for many materials in a few colours, each colour is looked up once.
void define_materials_picked(int first, std::span<const std::uint32_t> colours, std::span<const std::uint8_t> picks);
void use_material(int n);                      // current material for the facets that follow; may be defined later
// The facets of material n are seen from both sides in the filled styles, where other facets show only
// their front: for open surfaces such as tool plates, which have no inside to hide.
void show_both_sides(int n);
int material_count();                          // highest material number defined in the current scene (0: none)
void add_facet(std::span<const int> corners);  // vertex numbers from 1; fewer than 3 or unknown: dropped
// Room for this many more vertices, facets and facet corners in the current scene, for a caller that
// knows them exactly: the storage is then sized once instead of growing past the hints. Counts
// beyond the scene budget are not reserved.
void reserve_scene(std::int64_t vertices, std::int64_t facets, std::int64_t corners);

// Many facets of `size` corners each (corners.size() / size of them; a partial last one is ignored),
// exactly as add_facet would add them one by one. With materials (one per facet), facet i uses
// materials[i] as if use_material had been called before it, and the last one stays current.
void add_facets(std::span<const int> corners, int size, std::span<const int> materials = {});
// add_facets of corners.size() / size facets in the current material; corners is left empty. When the
// scene has no facets yet and every facet is whole, the array itself becomes the scene's corner list,
// with the room it has (a caller adding more facets later gives it room beforehand); else copied.
void add_facets_taken(std::vector<int>& corners, int size);
// Profile points (r, z) turned about the z axis in `segments` steps (fewer than 2: nothing is added).
void revolve(std::span<const float> r, std::span<const float> z, int segments);

Mat4 get_transform();
void set_transform(const Mat4&);
void reset_transform();
void translate(float dx, float dy, float dz);              // T <- T * M
void rotate(float degrees, float ax, float ay, float az);  // T <- T * M, right-hand rule about the axis
inline void rotate_x(float d) { rotate(d, 1, 0, 0); }
inline void rotate_y(float d) { rotate(d, 0, 1, 0); }

void set_lights(Vec3 light1, Vec3 light2);
void set_camera(Vec3 eye, Vec3 target, Vec3 up);                                    // view direction = target - eye
enum RenderStyle : int { rs_wire = 0, rs_unlit = 2, rs_flat = 3, rs_gouraud = 4 };  // 1 draws as unlit
void draw_scene(int style);                               // current scene -> current GL target
void render_scene_hq(int style);                          // high-definition frame into the current 2D target
std::array<double, 2> pixel_to_normalised(int x, int y);  // ((x+0.5)/w, 1-(y+0.5)/h) of the GL target

// ---- The scene model (read by the backends and by tests) ----

constexpr std::uint32_t undefined_material_colour = 0xC0C0C0;  // light grey

// Facets in runs of one corner count: the run's facets from first_facet (from 0) on, up to the next
// run's, have `size` corners each, stored one after the other from corners[first_corner].
struct FacetRun {
  std::int64_t first_corner = 0;
  int first_facet = 0;
  int size = 0;
};

constexpr std::uint32_t material_defined_bit = 0x1000000;  // in wide_materials and material_entries
constexpr std::size_t palette_limit = 255;                 // colours a one-byte material table holds

struct SceneData {
  // Vertex v (from 1) is x[v-1], y[v-1], z[v-1], after the transformation in force when it was added.
  std::vector<float> x, y, z;
  // Facet f (from 1) has its corners (vertex numbers from 1) in `corners` where its run places them
  // (facet_corners), and the material facet_material[f-1].
  std::vector<FacetRun> facet_runs;
  std::vector<int> corners;
  std::vector<int> facet_material;
  // Material m (from 1): while the scene uses at most palette_limit colours (a material per facet in a
  // few dozen colours is the usual case), material_slot[m-1] is 0 for an undefined material, else the
  // number (from 1) of its colour in material_palette; beyond that, wide_materials[m-1] holds the
  // colour with material_defined_bit (0: undefined) and material_slot is empty. Read through
  // material_colour and material_is_defined.
  std::vector<std::uint8_t> material_slot;
  std::vector<std::uint32_t> material_palette;
  std::vector<std::uint32_t> wide_materials;
  bool wide = false;
  std::vector<std::uint8_t> both_sides;  // material m (from 1) at [m-1]: 1 = seen from both sides; may be shorter
  std::array<std::uint8_t, 1024> palette_lookup{};  // colour hash -> palette number (a hint, checked)
  int current_material = 1;
  // Hints as requested, and what the building really used.
  std::int64_t requested_vertices = 0, requested_facets = 0, requested_materials = 0;
  int dropped_facets = 0;
  std::uint64_t revision = 0;  // grows with every change
  bool closed = false;
};

inline int vertex_count(const SceneData& s) { return static_cast<int>(s.x.size()); }
inline int facet_count(const SceneData& s) { return static_cast<int>(s.facet_material.size()); }
std::span<const int> facet_corners(const SceneData&, int facet);  // facet from 1
int material_table_size(const SceneData&);                        // materials numbered so far, defined or not
bool material_is_defined(const SceneData&, int material);
bool material_shows_both_sides(const SceneData&, int material);
std::uint32_t material_colour(const SceneData&, int material);  // undefined: light grey
Vec3 vertex_at(const SceneData&, int v);                        // v from 1
Vec3 facet_normal(const SceneData&, int facet);                 // Newell's method, unit length (0 when degenerate)

// The tables written out plainly, for comparisons and for drawing code that wants flat arrays:
// the start of each facet's corners (facets + 1 entries, from 0), and per material its colour with
// material_defined_bit, or 0 while undefined.
std::vector<int> facet_starts(const SceneData&);
std::vector<std::uint32_t> material_entries(const SceneData&);
// Bytes the scene's tables hold (vertices, facets, materials), as built: what the scene costs to keep.
std::int64_t scene_table_bytes(const SceneData&, bool with_vertices = true);

struct Camera3d {
  Vec3 eye{0, 0, 10}, target{0, 0, 0}, up{0, 1, 0};
};
struct Lights3d {
  Vec3 light1{0, 0, 100}, light2{0, 0, -100};
};

// One draw of a scene into a target, kept by the target so that it repaints and re-renders on its own.
struct Frame3d {
  std::shared_ptr<const SceneData> scene;
  std::uint64_t scene_revision = 0;
  int style = rs_flat;
  Camera3d camera;
  Lights3d lights;
  bool high_definition = false;
};

std::shared_ptr<const SceneData> current_scene();  // never null (an empty scene before the first open)
Camera3d current_camera();
Lights3d current_lights();

// Memory a scene of this size needs, with what drawing it needs besides (the normals of the lit
// styles), and whether it stays within the budget a builder should keep (a larger scene is refused by
// the builder with its own message).
constexpr std::int64_t scene_memory_budget = std::int64_t{3} << 30;  // 3 GiB
std::int64_t scene_bytes_estimate(std::int64_t vertices, std::int64_t facets);
inline bool scene_within_budget(std::int64_t vertices, std::int64_t facets) {
  return vertices >= 0 && facets >= 0 && scene_bytes_estimate(vertices, facets) <= scene_memory_budget;
}

// Unit normal per vertex number: the average of the facet normals around it; zero where they cancel
// (double-sided surfaces), where smooth shading falls back to the facet normal.
std::vector<float> vertex_normals(const SceneData&);  // 3 per vertex

// Near and far planes for a frame: far = d + r, near = max(far * 1e-4, d - r), with d the distance
// from the eye to the centre of the scene's bounding sphere of radius r.
std::array<double, 2> near_far(const Frame3d&);

}  // namespace kit
