// The parts the refinement and deletion tools share: reading the object, the first region, the
// refinement with its checks, the deletion, and the save.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "formats/generated_mesh_file.hpp"
#include "formats/library_object_file.hpp"
#include "meshgen/element_selection.hpp"
#include "meshgen/hex_refinement.hpp"
#include "meshgen/meshgen.hpp"
#include "meshgen/mesh_tools.hpp"
#include "meshgen/new_mesh_object.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen {

namespace lob = formats::library_object;
namespace gen = formats::generated_mesh;

namespace {

// Wraps a message in a failed outcome with status damaged.
formats::Outcome damaged(std::string detail) { return formats::failed(formats::Status::damaged, std::move(detail)); }

formats::Outcome read_companion(std::string_view path, gen::GeneratedMesh& out) {
  const std::optional<std::string> gen_path = find_companion_mesh(path);
  // A missing companion gives status missing rather than a read error.
  if (!gen_path) return formats::failed(formats::Status::missing, "no mesh file for " + std::string(path));
  return gen::read(*gen_path, out);
}

// Types 1 to 6 and 8 are accepted; 7 and anything outside are refused.
bool readable_type(std::int32_t t) { return (t >= 1 && t <= 6) || t == 8; }

// Area of a quadrilateral from its diagonals, in double.
double quad_area(const ToolMesh& m, const std::int32_t* q) {
  // Half the length of the cross product of diagonals q0→q2 and q1→q3. For a unit square the
  // diagonals are (1,1,0) and (-1,1,0), the cross product is (0,0,2), and the area is 1.
  double a[3], b[3];
  for (int d = 0; d < 3; ++d) {
    a[d] = double(m.coordinates(d + 1, q[2])) - double(m.coordinates(d + 1, q[0]));
    b[d] = double(m.coordinates(d + 1, q[3])) - double(m.coordinates(d + 1, q[1]));
  }
  const double c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  return 0.5 * std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
}

// True when, for every changed element, the boundary of what it became has the area its own boundary had:
// a face between two changed elements divided differently on its two sides stays open and adds area.
// Unchanged elements need no look: every divided face holds a refined corner, so the element across it
// is changed too.
bool boundary_covered(const ToolMesh& opened, const core::BoundaryFaceList& opened_faces, const ToolMesh& refined,
                      const core::BoundaryFaceList& refined_faces, const core::OneBased<std::int32_t, 1>& codes) {
  // The check relies on subdivision's layout: each changed element keeps row e and appends its
  // other sub-elements contiguously, in element order.
  const std::int32_t m = opened.element_count;
  // The changed elements in order, and where the appended sub-elements of each begin.
  std::vector<std::int32_t> changed, first_appended;
  std::int32_t next = m + 1;
  // Example: in a 10-element mesh, elements 2 and 5 split into 4 and 3. Then changed is [2,5],
  // first_appended is [11,14], and next ends at 16.
  for (std::int32_t e = 1; e <= m; ++e) {
    const int subs = sub_element_count(codes(e));
    if (subs <= 1) continue;
    changed.push_back(e);
    first_appended.push_back(next);
    next += subs - 1;
  }
  // When the refined mesh does not hold exactly those rows, the layout assumption fails, so the
  // check fails.
  if (next != refined.element_count + 1) return false;
  // changed is built in increasing order, which allows a binary search. Elements that were not
  // changed give -1.
  auto slot_of_element = [&](std::int32_t e) -> std::ptrdiff_t {
    const auto it = std::lower_bound(changed.begin(), changed.end(), e);
    return it != changed.end() && *it == e ? it - changed.begin() : -1;
  };
  auto slot_of_sub_element = [&](std::int32_t e) -> std::ptrdiff_t {
    if (e <= m) return slot_of_element(e);
    // An appended row belongs to the last block starting at or before it. In the example above,
    // row 12 gives slot 0, element 2.
    return std::upper_bound(first_appended.begin(), first_appended.end(), e) - first_appended.begin() - 1;
  };
  std::vector<double> before(changed.size(), 0.0), after(changed.size(), 0.0);
  // Before: boundary area of the opened mesh owned by each changed element.
  for (std::int32_t f = 1; f <= opened_faces.face_count; ++f) {
    const std::ptrdiff_t slot = slot_of_element(opened_faces.owners(f));
    if (slot < 0) continue;
    const std::int32_t q[4] = {opened_faces.faces(1, f), opened_faces.faces(2, f), opened_faces.faces(3, f),
                               opened_faces.faces(4, f)};
    before[static_cast<std::size_t>(slot)] += quad_area(opened, q);
  }
  // After: boundary area of the refined mesh owned by any sub-element of each changed element.
  for (std::int32_t f = 1; f <= refined_faces.face_count; ++f) {
    const std::ptrdiff_t slot = slot_of_sub_element(refined_faces.owners(f));
    if (slot < 0) continue;
    const std::int32_t q[4] = {refined_faces.faces(1, f), refined_faces.faces(2, f), refined_faces.faces(3, f),
                               refined_faces.faces(4, f)};
    after[static_cast<std::size_t>(slot)] += quad_area(refined, q);
  }
  constexpr std::int32_t faces[6][4] = {{1, 4, 3, 2}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                        {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (before[i] == after[i]) continue;
    // The tolerance is 0.1% of the element's whole surface. A unit cube has a surface of 6, so the
    // tolerance is 0.006.
    double scale = 0;
    for (const auto& face : faces) {
      const std::int32_t e = changed[i];
      const std::int32_t q[4] = {opened.connectivity(face[0], e), opened.connectivity(face[1], e),
                                 opened.connectivity(face[2], e), opened.connectivity(face[3], e)};
      scale += quad_area(opened, q);
    }
    if (std::fabs(before[i] - after[i]) > 1e-3 * scale) return false;
  }
  return true;
}

// Brings an array to exactly `count` entries of `rows`, keeping its storage when it is large enough.
template <typename T>
void fit(core::OneBased<T, 2>& a, int rows, std::int32_t count) {
  // When the row count matches, the existing storage is resized; otherwise a fresh array is
  // created.
  if (a.exists() && a.extent(1) == rows)
    a.resize({rows, count});
  else
    a.create({rows, count});
}

}  // namespace

formats::Outcome read_tool_mesh(std::string_view object_path, std::int32_t& mesh_type, ToolMesh& mesh) {
  // An unsupported type is refused before any file is read.
  if (!readable_type(mesh_type))
    return formats::failed(formats::Status::unsupported, "mesh type " + std::to_string(mesh_type));
  const std::string path(sysio::trim_right(object_path));
  lob::LibraryObject head;
  formats::Outcome o = lob::read(path, head);
  if (!o) return o;
  ToolMesh m;
  // Type 1 needs a building-block object; the mesh comes from the object itself or from its
  // companion, depending on the revision.
  if (mesh_type == 1) {
    if (head.mesh_type != 1) return damaged("the object file holds no building blocks");
    if (lob::mesh_in_object_file(head.revision)) {
      if (!head.has_mesh) return damaged("the object file holds no mesh");
      m.coordinates = std::move(head.coordinates);
      m.connectivity = std::move(head.connectivity);
    } else {
      // An older object keeps each block's elements in the block's frame: place them, then join the
      // copies of nodes on faces between blocks.
      gen::GeneratedMesh g;
      o = read_companion(path, g);
      if (!o) return o;
      const core::BuildingBlockSet& b = head.blocks;
      // The origin and rotations of each block are gathered per block for placing the nodes.
      core::OneBased<float, 2> origins(3, b.block_count), rotations(3, b.block_count);
      for (int k = 1; k <= b.block_count; ++k)
        for (int c = 1; c <= 3; ++c) {
          origins(c, k) = b.block_points(c, core::block_point_origin, k);
          rotations(c, k) = b.block_points(c, core::block_point_rotations, k);
        }
      if (!place_block_mesh_nodes(origins, rotations, b.block_count, g.object_ids, g.connectivity, g.coordinates))
        return damaged("an element of the mesh lies in a block the object does not have");
      std::int32_t n = g.node_count();
      // The node count is updated in place by the merge, and the coordinates are then cut to the
      // merged count.
      core::merge_coincident_nodes(g.connectivity, g.element_count(), n, n, g.coordinates);
      g.coordinates.resize({3, n});
      m.coordinates = std::move(g.coordinates);
      m.connectivity = std::move(g.connectivity);
    }
  } else {
    // Other types take the mesh from the companion file. The object's own type is not compared
    // with the requested one.
    gen::GeneratedMesh g;
    o = read_companion(path, g);
    if (!o) return o;
    m.coordinates = std::move(g.coordinates);
    m.connectivity = std::move(g.connectivity);
  }
  // Missing arrays become empty ones, so both counts read 0.
  if (!m.coordinates.exists()) m.coordinates.create({3, 0});
  if (!m.connectivity.exists()) m.connectivity.create({8, 0});
  m.node_count = m.coordinates.count();
  m.element_count = m.connectivity.count();
  // The mesh and mesh_type are replaced only on success, and mesh_type becomes the type stored in
  // the object. Any failure leaves both as they were.
  mesh = std::move(m);
  mesh_type = head.mesh_type;
  return {};
}

ToolRegion initial_region(const ToolMesh& mesh, const core::BoundaryFaceList& faces) {
  // The bounding box covers boundary-face nodes only.
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (std::int32_t f = 1; f <= faces.face_count; ++f)
    for (int i = 1; i <= 4; ++i) {
      const std::int32_t k = faces.faces(i, f);
      for (int d = 0; d < 3; ++d) {
        lo[d] = std::min(lo[d], mesh.coordinates(d + 1, k));
        hi[d] = std::max(hi[d], mesh.coordinates(d + 1, k));
      }
    }
  ToolRegion r;
  if (faces.face_count < 1) return r;  // nothing to place it by: a unit ball at the origin
  float best = 1e9f;
  std::int32_t nearest = 0;
  for (std::int32_t f = 1; f <= faces.face_count; ++f)
    for (int i = 1; i <= 4; ++i) {
      const std::int32_t k = faces.faces(i, f);
      const float dx = mesh.coordinates(1, k) - lo[0], dy = mesh.coordinates(2, k) - lo[1],
                  dz = mesh.coordinates(3, k) - lo[2];
      const float d2 = dx * dx + dy * dy + dz * dz;
      if (d2 < best) {
        best = d2;
        nearest = k;
      }
    }
  // The first centre is the boundary node nearest the box's low corner.
  if (nearest > 0)
    for (int d = 0; d < 3; ++d) r.centres[static_cast<std::size_t>(d)] = mesh.coordinates(d + 1, nearest);
  r.centres[3] = r.centres[0];
  r.centres[4] = r.centres[1];
  // The second centre sits the box's z extent above the first.
  r.centres[5] = r.centres[2] + (hi[2] - lo[2]);
  const float ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
  // The radius is a fifth of the box diagonal. Extents 3, 4 and 0 give a diagonal of 5 and a
  // radius of 1.
  r.radius = 0.2f * std::sqrt(ex * ex + ey * ey + ez * ez);
  r.kind = region_ball;
  return r;
}

RefineOutcome refine_tool_mesh(const ToolMesh& opened, const core::BoundaryFaceList& opened_faces,
                               const core::OneBased<std::int32_t, 1>& codes,
                               const core::OneBased<std::int32_t, 1>& marks, ToolMesh& refined,
                               core::OneBased<std::int32_t, 1>& refined_codes, core::BoundaryFaceList& refined_faces) {
  const std::int32_t m = opened.element_count, n = opened.node_count;
  // Room for the result is made by the refinement itself; the copies hold exactly the opened mesh, in
  // the storage of the last result when there is one.
  fit(refined.connectivity, 8, m);
  fit(refined.coordinates, 3, n);
  std::copy_n(opened.connectivity.data(), 8 * static_cast<std::size_t>(m), refined.connectivity.data());
  std::copy_n(opened.coordinates.data(), 3 * static_cast<std::size_t>(n), refined.coordinates.data());
  if (refined_codes.exists())
    refined_codes.resize({m});
  else
    refined_codes.create({m});
  std::copy_n(codes.data(), static_cast<std::size_t>(m), refined_codes.data());
  // A private copy of the marks, since classification writes marks and the caller's must stay as
  // given.
  core::OneBased<std::int32_t, 1> work_marks(n);
  std::copy_n(marks.data(), static_cast<std::size_t>(n), work_marks.data());
  refined.element_count = m;
  refined.node_count = n;
  // On a refusal, refined still holds an exact copy of the opened mesh and its counts.
  if (!refine_selected_elements_checked(refined.element_count, refined.node_count, refined_codes, work_marks,
                                        refined.connectivity, refined.coordinates))
    return RefineOutcome::no_template;
  // Nodes created twice on shared faces by neighbouring elements are merged before the faces are
  // extracted.
  core::merge_coincident_nodes(refined.connectivity, refined.element_count, refined.node_count, refined.node_count,
                               refined.coordinates);
  // The faces are taken after the merge, so a face split alike on both sides closes and leaves the
  // boundary.
  core::extract_boundary_faces(refined.connectivity, refined_faces, refined.element_count);
  if (!boundary_covered(opened, opened_faces, refined, refined_faces, refined_codes)) return RefineOutcome::not_joined;
  // Size is checked last, so a mesh that is both unjoined and too large reports not_joined.
  if (refined.element_count > gen::max_count || refined.node_count > gen::max_count) return RefineOutcome::too_large;
  return RefineOutcome::refined;
}

void delete_selected_elements(const ToolMesh& opened, const core::OneBased<std::int32_t, 1>& codes, std::int32_t expand,
                              ToolMesh& result) {
  const std::int32_t m = opened.element_count, n = opened.node_count;
  result.connectivity.create({8, std::max(m, 0)});
  result.coordinates.create({3, std::max(n, 0)});
  std::copy_n(opened.connectivity.data(), 8 * static_cast<std::size_t>(m), result.connectivity.data());
  std::copy_n(opened.coordinates.data(), 3 * static_cast<std::size_t>(n), result.coordinates.data());
  std::vector<std::int32_t> node_map(static_cast<std::size_t>(n) + 1, 0);
  for (std::int32_t e = 1; e <= m; ++e) {
    // Code 2 always deletes the element; code 3 deletes it only when expand is 1. A deleted row's
    // nodes are flagged and the row is zeroed.
    if (codes(e) != 2 && !(codes(e) == 3 && expand == 1)) continue;
    for (int i = 1; i <= 8; ++i) {
      node_map[static_cast<std::size_t>(result.connectivity(i, e))] = 1;
      result.connectivity(i, e) = 0;
    }
  }
  // Nodes still used by a kept element lose their flag. Nodes in no element stay unflagged and are
  // kept as well.
  for (std::int32_t e = 1; e <= m; ++e) {
    if (result.connectivity(1, e) <= 0) continue;
    for (int i = 1; i <= 8; ++i) node_map[static_cast<std::size_t>(result.connectivity(i, e))] = 0;
  }
  std::int32_t kept = 0;
  for (std::int32_t e = 1; e <= m; ++e) {
    // Zeroed rows mark deleted elements, which relies on node numbers being at least 1. Kept rows
    // move down in order.
    if (result.connectivity(1, e) <= 0) continue;
    ++kept;
    for (int i = 1; i <= 8; ++i) result.connectivity(i, kept) = result.connectivity(i, e);
  }
  std::int32_t next = 0;
  // Surviving nodes are renumbered in order. Since next never exceeds k, the coordinates can move
  // down in place.
  for (std::int32_t k = 1; k <= n; ++k) {
    if (node_map[static_cast<std::size_t>(k)] != 0) continue;
    ++next;
    node_map[static_cast<std::size_t>(k)] = next;
    for (int d = 1; d <= 3; ++d) result.coordinates(d, next) = result.coordinates(d, k);
  }
  // Kept elements are rewritten to the new numbers. Flagged nodes are referenced by no kept
  // element.
  for (std::int32_t e = 1; e <= kept; ++e)
    for (int i = 1; i <= 8; ++i)
      result.connectivity(i, e) = node_map[static_cast<std::size_t>(result.connectivity(i, e))];
  result.element_count = kept;
  result.node_count = next;
}

formats::Outcome save_tool_mesh(std::string_view new_object_path, std::int32_t mesh_type, const ToolMesh& mesh) {
  gen::GeneratedMesh g;
  g.coordinates.create({3, mesh.node_count});
  g.connectivity.create({8, mesh.element_count});
  // Every element of a saved tool mesh gets object id 1.
  g.object_ids.create({mesh.element_count}, 1);
  std::copy_n(mesh.coordinates.data(), 3 * static_cast<std::size_t>(mesh.node_count), g.coordinates.data());
  std::copy_n(mesh.connectivity.data(), 8 * static_cast<std::size_t>(mesh.element_count), g.connectivity.data());
  return write_new_mesh_object(new_object_path, mesh_type, std::move(g), true);
}

}  // namespace meshgen
