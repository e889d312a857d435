// Reading a library object with its companion mesh, and the two previews of one object.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "casefiles/library_object.hpp"
#include "library_object_detail.hpp"
#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "core/object_colours.hpp"
#include "formats/generated_mesh_file.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"

namespace casefiles {

namespace lob = formats::library_object;

namespace {

// Wraps a message as a failed outcome with the damaged status, so each consistency check in
// read_library_mesh can return in one line.
formats::Outcome damaged(std::string detail) { return formats::failed(formats::Status::damaged, std::move(detail)); }

// Looks up the generated mesh that sits beside the object file. When none is found, the outcome
// has the missing status and names the path; otherwise the companion read's own outcome is
// returned unchanged.
formats::Outcome read_companion(std::string_view path, formats::generated_mesh::GeneratedMesh& gen) {
  const std::optional<std::string> gen_path = meshgen::find_companion_mesh(path);
  if (!gen_path) return formats::failed(formats::Status::missing, "no companion mesh for " + std::string(path));
  return formats::generated_mesh::read(*gen_path, gen);
}

// Marks the cooling nodes of `head` on a mesh of n nodes; false when one lies outside 1..n.
bool mark_cooling_nodes(const lob::LibraryObject& head, int n, LibraryMesh& m) {
  m.cooling_count = head.cooling_count();
  // The marks are sized to the node count and zeroed before the loop. On an early false return,
  // read_library_mesh discards m, so partly set marks never reach a caller.
  m.cooling_marks.create(n, 0);
  for (int i = 1; i <= m.cooling_count; ++i) {
    const std::int32_t k = head.cooling_nodes(i);
    // Node numbers are one-based. With n = 8, a cooling node of 0 or 9 stops the marking and
    // returns false.
    if (k < 1 || k > n) return false;
    m.cooling_marks(k) = 1;
  }
  return true;
}

// Views the whole one-based list as a contiguous span, for the fit and scene calls that take
// spans.
std::span<const float> row(const core::OneBased<float, 1>& v) { return {v.data(), v.size()}; }

// The mirror of the mesh in x, y, z (in this order) for the flags set, through the lists the flip
// routine works on.
void flip_mesh(LibraryMesh& m, Flips flips) {
  // With no flag set, the mesh is left untouched and no copies are made.
  if (!flips.x && !flips.y && !flips.z) return;
  const int n = m.node_count();
  // The flip routine takes separate x, y, z lists. The coordinates are therefore copied out of the
  // 3×n table, flipped together with the connectivity, and written back.
  core::OneBased<float, 1> x(n), y(n), z(n);
  for (int k = 1; k <= n; ++k) {
    x(k) = m.coordinates(1, k);
    y(k) = m.coordinates(2, k);
    z(k) = m.coordinates(3, k);
  }
  const bool on[3] = {flips.x, flips.y, flips.z};
  // Each axis is flipped in turn, x before y before z, and each works on the lists left by the one
  // before.
  for (int axis = 1; axis <= 3; ++axis)
    if (on[axis - 1]) core::flip_object_mesh(axis, m.connectivity, m.element_count(), n, x, y, z);
  for (int k = 1; k <= n; ++k) {
    m.coordinates(1, k) = x(k);
    m.coordinates(2, k) = y(k);
    m.coordinates(3, k) = z(k);
  }
}

// The one-object scene of both previews.
void show_object(const LibraryMesh& m, core::ProgramWide& program, core::ViewCamera& camera) {
  const int n = m.node_count(), e = m.element_count();
  core::OneBased<float, 1> x(n), y(n), z(n);
  for (int k = 1; k <= n; ++k) {
    x(k) = m.coordinates(1, k);
    y(k) = m.coordinates(2, k);
    z(k) = m.coordinates(3, k);
  }
  // The camera is refitted to these coordinates only when the program-wide fit request asks for
  // it.
  view::fit_if_requested(program.fit_view_request, camera, row(x), row(y), row(z));
  // Room for six facets per element is reserved. The product is taken in 64 bits so that a large
  // element count cannot overflow. The program's scene capacity is clamped to the int32 range:
  // 400,000,000 elements give 2.4e9 facets and a capacity of 2,147,483,647.
  const std::int64_t facets = 6 * std::int64_t(e);
  program.scene_capacity = int(std::min<std::int64_t>(facets, INT32_MAX));
  kit::open_scene(n, facets, facets);
  kit::add_vertices(row(x), row(y), row(z));
  core::BoundaryFaceList faces;
  core::extract_boundary_faces(m.connectivity, faces, e);
  std::int32_t blue = 0, green = 0, red = 0;
  // Object 1's display colour comes back as blue, green, red and is passed to rgb in red, green,
  // blue order. Material 2 takes the fixed cooling face colour.
  core::get_object_display_colour(1, blue, green, red);
  kit::define_material(1, kit::rgb(red, green, blue));
  kit::define_material(2, kit::rgb(cooling_face_rgb[0], cooling_face_rgb[1], cooling_face_rgb[2]));
  for (int f = 1; f <= faces.face_count; ++f) {
    const int corners[4] = {faces.faces(1, f), faces.faces(2, f), faces.faces(3, f), faces.faces(4, f)};
    // A face uses the cooling material only when the mesh has at least one cooling node and all
    // four of its corners are marked. A face with three marked corners keeps material 1.
    bool cooled = m.cooling_count >= 1;
    for (int c : corners) cooled = cooled && m.cooling_marks(c) == 1;
    kit::use_material(cooled ? 2 : 1);
    kit::add_facet(corners);
  }
  kit::close_scene();
}

// Resets failure_flag to 0, then reads the object and mesh from the given source, applies the
// flips and builds the scene. On a read failure the flag becomes 1, the outcome detail is dropped
// and no scene is built.
void preview(std::string_view path, MeshSource source, int& failure_flag, Flips flips, core::ProgramWide& program,
             core::ViewCamera& camera) {
  failure_flag = 0;
  lob::LibraryObject head;
  LibraryMesh m;
  if (!read_library_mesh(path, source, head, m)) {
    failure_flag = 1;
    return;
  }
  flip_mesh(m, flips);
  show_object(m, program, camera);
}

}  // namespace

namespace detail {
// Gives the other library object routines the same flip that the previews use.
void flip_library_mesh(LibraryMesh& m, Flips flips) { flip_mesh(m, flips); }
}  // namespace detail

// Turns the mesh type record into a display line. Codes 0 to 6 and 8 have labels, and any other
// code, 7 included, gives an empty string. Only code 1 is labelled editable.
const char* mesh_type_label(std::int32_t mesh_type) {
  switch (mesh_type) {
    case 0:
      return "Mesh type: Unknown (not editable)";
    case 1:
      return "Mesh type: Created by 6-face building blocks (editable)";
    case 2:
      return "Mesh type: Created from CAD surface (not editable)";
    case 3:
      return "Mesh type: Saved from object mesh (not editable)";
    case 4:
      return "Mesh type: Extruded from KALVEN 2D mesh (not editable)";
    case 5:
      return "Mesh type: Refined mesh (not editable)";
    case 6:
      return "Mesh type: Imported external mesh (not editable)";
    case 8:
      return "Mesh type: Mesh with deleted elements (not editable)";
    default:
      return "";
  }
}

// Trailing blanks are trimmed from the path before the object file is read into head.
formats::Outcome read_library_object_head(std::string_view path, lob::LibraryObject& head) {
  return lob::read(std::string(sysio::trim_right(path)), head);
}

// Builds into the locals h and m and moves them into head and mesh only on success, so every
// failure leaves the caller's head and mesh as they were.
formats::Outcome read_library_mesh(std::string_view path, MeshSource source, lob::LibraryObject& head,
                                   LibraryMesh& mesh) {
  path = sysio::trim_right(path);
  lob::LibraryObject h;
  formats::Outcome o = read_library_object_head(path, h);
  if (!o) return o;
  LibraryMesh m;
  // The mesh comes from the object file itself only for the building block source, and only when
  // the file's revision keeps the mesh inside it. Every other case reads the companion generated
  // mesh.
  const bool own_mesh = source == MeshSource::building_blocks && lob::mesh_in_object_file(h.revision);
  if (own_mesh) {
    // The type-1 layout was read whatever the mesh type record says.
    if (!h.has_mesh) return damaged("the object file holds no mesh");
    // These are copied rather than moved, because h goes on to the caller as head with its arrays
    // intact.
    m.coordinates = h.coordinates;
    m.connectivity = h.connectivity;
    m.element_blocks = h.object_ids;
    if (!mark_cooling_nodes(h, m.node_count(), m)) return damaged("cooling node outside 1..N");
  } else {
    formats::generated_mesh::GeneratedMesh gen;
    o = read_companion(path, gen);
    if (!o) return o;
    m.from_generated_mesh = true;
    m.coordinates = std::move(gen.coordinates);
    m.connectivity = std::move(gen.connectivity);
    m.element_blocks = std::move(gen.object_ids);
    if (source == MeshSource::building_blocks) {
      // A block-frame mesh brings no cooling nodes; each node moves with the first block that holds it.
      m.cooling_count = 0;
      m.cooling_marks.create(m.node_count(), 0);
      const core::BuildingBlockSet& b = h.blocks;
      // Both tables are 3 by block_count. Column k holds block k's origin point and its rotation
      // point.
      core::OneBased<float, 2> origins(3, b.block_count), rotations(3, b.block_count);
      for (int k = 1; k <= b.block_count; ++k)
        for (int c = 1; c <= 3; ++c) {
          origins(c, k) = b.block_points(c, core::block_point_origin, k);
          rotations(c, k) = b.block_points(c, core::block_point_rotations, k);
        }
      if (!meshgen::place_block_mesh_nodes(origins, rotations, b.block_count, m.element_blocks, m.connectivity,
                                           m.coordinates))
        return damaged("an element of the mesh lies in a block the object does not have");
    } else if (!mark_cooling_nodes(h, m.node_count(), m)) {
      return damaged("cooling node outside the mesh's 1..N");
    }
  }
  head = std::move(h);
  mesh = std::move(m);
  return {};
}

void read_library_object_file(std::string_view path, int& failure_flag, Flips flips, core::ProgramWide& program,
                              core::ViewCamera& camera) {
  // The building block source is used, so the object's own mesh is shown when its revision holds
  // one.
  preview(path, MeshSource::building_blocks, failure_flag, flips, program, camera);
}

void preview_library_object(std::string_view path, int& failure_flag, Flips flips, core::ProgramWide& program,
                            core::ViewCamera& camera) {
  // The generated mesh source always reads the companion mesh and keeps the head's cooling nodes.
  preview(path, MeshSource::generated_mesh, failure_flag, flips, program, camera);
}

}  // namespace casefiles
