// The selection and result views of the mesh tools, and their region fields.
#include "mesh_tool_scene.hpp"

#include <cmath>
#include <vector>

#include "core/object_colours.hpp"
#include "meshgen/element_selection.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/gfx_types.hpp"
#include "kit/message.hpp"
#include "kit/scene.hpp"
#include "view/mesh_display.hpp"

namespace meshgen::tool_detail {

namespace {

// Multiplying by this turns degrees into radians; add_cylinder divides by it to turn radians back
// into degrees.
constexpr float degrees_to_radians = 3.1415927f / 180.0f;
// The ball counts follow add_ball: 1 + 7 × 16 + 1 = 114 vertices, and 16 + 6 × 16 + 16 = 128
// facets.
constexpr int ball_vertices = 114, ball_facets = 128;
// The cylinder counts follow add_cylinder: 40 points at 2 levels give 80 vertices, and 40 side
// quads plus 2 caps give 42 facets.
constexpr int cylinder_vertices = 80, cylinder_facets = 42;

// Adds node k of the mesh as scene vertex k, in node order, so the node numbers held in the face
// list serve as facet corners unchanged; coordinates are read one-based, rows 1..3 for x, y, z.
void add_mesh_vertices(const ToolMesh& mesh) {
  const std::int32_t n = mesh.node_count;
  std::vector<float> x(static_cast<std::size_t>(n)), y(x.size()), z(x.size());
  for (std::int32_t k = 1; k <= n; ++k) {
    x[static_cast<std::size_t>(k - 1)] = mesh.coordinates(1, k);
    y[static_cast<std::size_t>(k - 1)] = mesh.coordinates(2, k);
    z[static_cast<std::size_t>(k - 1)] = mesh.coordinates(3, k);
  }
  kit::add_vertices(x, y, z);
}

// Adds one four-cornered facet per boundary face, choosing the material anew for each face: 2 when
// the predicate holds for the face's owner, 1 otherwise.
void add_faces(const core::BoundaryFaceList& faces, const std::function<bool(std::int32_t)>& highlighted) {
  for (std::int32_t f = 1; f <= faces.face_count; ++f) {
    const int corners[4] = {faces.faces(1, f), faces.faces(2, f), faces.faces(3, f), faces.faces(4, f)};
    kit::use_material(highlighted(faces.owners(f)) ? 2 : 1);
    kit::add_facet(corners);
  }
}

// A ball of 7 rings of 16 vertices between two poles, vertices n + 1 .. n + 114.
void add_ball(int n, const ToolRegion& r) {
  // The south pole comes first, then the rings from latitude -67.5° up to +67.5° in 22.5° steps,
  // then the north pole; ring_vertex relies on this push order.
  std::vector<float> x, y, z;
  auto put = [&](float px, float py, float pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  };
  const float cx = r.centres[0], cy = r.centres[1], cz = r.centres[2];
  put(cx, cy, cz - r.radius);
  for (int ring = 0; ring < 7; ++ring) {
    const float lat = (-67.5f + 22.5f * float(ring)) * degrees_to_radians;
    for (int j = 0; j < 16; ++j) {
      const float lon = (-90.0f + 22.5f * float(j)) * degrees_to_radians;
      put(cx + r.radius * std::cos(lat) * std::cos(lon), cy + r.radius * std::cos(lat) * std::sin(lon),
          cz + r.radius * std::sin(lat));
    }
  }
  put(cx, cy, cz + r.radius);
  kit::add_vertices(x, y, z);
  kit::use_material(3);
  // Vertex j of ring r is n + 2 + 16r + j, with j taken modulo 16 so that j + 1 = 16 wraps to the
  // ring's first vertex; e.g. ring 6, j = 15 is n + 113, just before the north pole n + 114.
  auto ring_vertex = [&](int ring, int j) { return n + 2 + 16 * ring + (j % 16); };
  for (int j = 0; j < 16; ++j) {
    const int tri[3] = {n + 1, ring_vertex(0, j + 1), ring_vertex(0, j)};
    kit::add_facet(tri);
  }
  // Six bands of quads join ring r to ring r + 1.
  for (int ring = 0; ring < 6; ++ring)
    for (int j = 0; j < 16; ++j) {
      const int quad[4] = {ring_vertex(ring, j), ring_vertex(ring, j + 1), ring_vertex(ring + 1, j + 1),
                           ring_vertex(ring + 1, j)};
      kit::add_facet(quad);
    }
  for (int j = 0; j < 16; ++j) {
    const int tri[3] = {ring_vertex(6, j), ring_vertex(6, j + 1), n + ball_vertices};
    kit::add_facet(tri);
  }
}

// A cylinder of 40 sides built along +z in its own frame, which the scene's transformation turns onto
// the axis and moves to centre 1.
void add_cylinder(int n, const ToolRegion& r) {
  // The axis runs from centre 1 (centres 0..2) to centre 2 (centres 3..5), with length h and unit
  // direction (dx, dy, dz); when both centres coincide the direction defaults to +z, so the
  // cylinder is flat and is not turned.
  const float ax = r.centres[3] - r.centres[0], ay = r.centres[4] - r.centres[1], az = r.centres[5] - r.centres[2];
  const float h = std::sqrt(ax * ax + ay * ay + az * az);
  const float dx = h > 0 ? ax / h : 0.0f, dy = h > 0 ? ay / h : 0.0f, dz = h > 0 ? az / h : 1.0f;
  // The transformation is saved so that the move and turn reach only this cylinder's vertices, and
  // it is restored right after they are added.
  const kit::Mat4 saved = kit::get_transform();
  // The kit multiplies on the right, so the move comes first and the turn acts on the points before it.
  kit::translate(r.centres[0], r.centres[1], r.centres[2]);
  // This is the angle in degrees between +z and the axis; dz is clamped so rounding just past 1
  // cannot upset acos, and axes within half a degree of +z are not turned. The turning axis (-dy,
  // dx, 0) is perpendicular to both +z and the direction; e.g. an axis along +x gives 90° about
  // (0, 1, 0).
  const float angle = std::acos(std::max(-1.0f, std::min(1.0f, dz))) / degrees_to_radians;
  if (angle > 0.5f) {
    if (dx == 0.0f && dy == 0.0f)
      kit::rotate(180.0f, 1.0f, 0.0f, 0.0f);  // straight down: no turning axis
    else
      kit::rotate(angle, -dy, dx, 0.0f);
  }
  std::vector<float> x, y, z;
  // Forty points 9° apart lie on the circle of the radius, each added at level 0 and then at level
  // h, so the bottom of point k is vertex n + 2k + 1 and its top is n + 2k + 2.
  for (int k = 0; k < 40; ++k) {
    const float a = 9.0f * float(k) * degrees_to_radians;
    for (float level : {0.0f, h}) {
      x.push_back(r.radius * std::cos(a));
      y.push_back(r.radius * std::sin(a));
      z.push_back(level);
    }
  }
  kit::add_vertices(x, y, z);
  kit::set_transform(saved);
  kit::use_material(3);
  for (int k = 0; k < 40; ++k) {
    // The last side, k = 39, wraps back to point 0.
    const int next = (k + 1) % 40;
    const int quad[4] = {n + 2 * k + 1, n + 2 * k + 2, n + 2 * next + 2, n + 2 * next + 1};
    kit::add_facet(quad);
  }
  std::vector<int> cap;
  // The bottom cap takes the bottom vertices in rising k and the top cap takes the top vertices in
  // falling k, so the two caps run opposite ways round.
  for (int k = 0; k < 40; ++k) cap.push_back(n + 2 * k + 1);
  kit::add_facet(cap);
  cap.clear();
  for (int k = 39; k >= 0; --k) cap.push_back(n + 2 * k + 2);
  kit::add_facet(cap);
}

}  // namespace

void draw_selection_view(core::ProgramWide& program, const ToolMesh& mesh, const core::BoundaryFaceList& faces,
                         const ToolRegion& region, const std::function<bool(std::int32_t)>& highlighted) {
  // Any kind other than region_cylinder is drawn as a ball.
  const bool ball = region.kind != region_cylinder;
  // This leaves room for six facets per element plus the region's facets; e.g. 1,000 elements with
  // a ball give 6,128. The sum is kept in 64 bits, and only the copy stored in program is clamped
  // to INT32_MAX.
  const std::int64_t capacity = 6 * std::int64_t(mesh.element_count) + (ball ? ball_facets : cylinder_facets);
  program.scene_capacity = int(std::min<std::int64_t>(capacity, INT32_MAX));
  // The region's vertices follow the mesh nodes, which is why the region builders get node_count
  // as their base; the last argument equals the three materials defined next.
  kit::open_scene(mesh.node_count + (ball ? ball_vertices : cylinder_vertices), capacity, 3);
  add_mesh_vertices(mesh);
  kit::define_material(1, view::object_display_colour(1));
  kit::define_material(2, kit::rgb(255, 238, 0));
  kit::define_material(3, kit::rgb(222, 222, 222));
  add_faces(faces, highlighted);
  if (ball)
    add_ball(mesh.node_count, region);
  else
    add_cylinder(mesh.node_count, region);
  kit::close_scene();
}

void draw_result_view(core::ProgramWide& program, const ToolMesh& mesh, const core::BoundaryFaceList& faces,
                      bool highlight, const std::function<bool(std::int32_t)>& highlighted) {
  const std::int64_t capacity = 6 * std::int64_t(mesh.element_count);
  program.scene_capacity = int(std::min<std::int64_t>(capacity, INT32_MAX));
  kit::open_scene(mesh.node_count, capacity, 2);
  add_mesh_vertices(mesh);
  kit::define_material(1, view::object_display_colour(1));
  // Without highlight, material 2 has the same colour as material 1, so highlighted faces look
  // like all the others.
  kit::define_material(2, highlight ? kit::rgb(255, 238, 0) : view::object_display_colour(1));
  add_faces(faces, highlighted);
  kit::close_scene();
}

// The centre 2 fields are enabled for a cylinder and disabled for any other kind.
void set_centre2_state(const RegionFields& f, std::int32_t kind) {
  const kit::DialogRef d{f.dialog};
  for (int i = 0; i < 3; ++i)
    d.set_field_state(f.centre2[i], kind == region_cylinder ? kit::fs_enabled : kit::fs_disabled);
}

void put_region(const RegionFields& f, const ToolRegion& region) {
  const kit::DialogRef d{f.dialog};
  // Radio index 2 stands for a cylinder and 1 for any other kind; centres 0..2 fill centre 1 and
  // centres 3..5 fill centre 2.
  d.put_radio_index(f.ball, region.kind == region_cylinder ? 2 : 1);
  for (int i = 0; i < 3; ++i) {
    d.put_real(f.centre1[i], region.centres[static_cast<std::size_t>(i)]);
    d.put_real(f.centre2[i], region.centres[static_cast<std::size_t>(i + 3)]);
  }
  d.put_real(f.radius, region.radius);
  set_centre2_state(f, region.kind);
}

bool take_region(const RegionFields& f, ToolRegion& region) {
  const kit::DialogRef d{f.dialog};
  bool changed = false;
  // A field that does not read as a number leaves the stored value alone. A value is taken only
  // when it differs by more than 0.0009: with 1.0 stored, 1.0005 is ignored and 1.001 is taken.
  auto take = [&](int field, float& stored) {
    const std::optional<double> v = d.get_real(field);
    if (!v) return;
    const float value = static_cast<float>(*v);
    if (std::fabs(value - stored) > 0.0009f) {
      stored = value;
      changed = true;
    }
  };
  for (int i = 0; i < 3; ++i) take(f.centre1[i], region.centres[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 3; ++i) take(f.centre2[i], region.centres[static_cast<std::size_t>(i + 3)]);
  take(f.radius, region.radius);
  const std::optional<int> kind = d.get_radio(f.ball);
  // The radio index is stored as the kind as it stands; a missing index or one below 1 is ignored.
  if (kind && *kind >= 1 && *kind != region.kind) {
    region.kind = *kind;
    changed = true;
  }
  return changed;
}

bool refuse_radius(const RegionFields& f, const ToolRegion& region) {
  const kit::DialogRef d{f.dialog};
  // Only a readable value of 0 or below is refused, e.g. 0 or -2; an unreadable field returns
  // false here and is then ignored by take_region.
  const std::optional<double> typed = d.get_real(f.radius);
  if (!typed || static_cast<float>(*typed) > 0.0f) return false;  // as the region keeps it
  // The radius the region still holds is written back, so the field and the region agree again.
  d.put_real(f.radius, region.radius);
  kit::message_box(kit::bb_ok, kit::bi_exclamation, radius_refused_text, "Value out of range");
  // The click that left the field would act on the radius kept, as if the typed one had been taken.
  kit::drop_gesture_clicks(f.dialog);
  return true;
}

// Shows an exclamation box with a single OK button.
void warn(std::string_view text, std::string_view title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}

}  // namespace meshgen::tool_detail
