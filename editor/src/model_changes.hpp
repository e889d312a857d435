#pragma once
// List edits of the operations that remove an object: the removal of one entry from a numbered
// per-object list, and of one slot of the movement assignment; and the boundary-face list and surface
// codes that edits leave stale.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/boundary_faces.hpp"
#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "editor/surface_codes.hpp"

namespace editor {

// Removes entry k of 1..n of a list whose last dimension is the entry: entries k+1..n move down by
// one and entry n becomes `cleared` in every value. Nothing happens when k lies outside 1..n or the
// array holds fewer than n entries.
template <typename T, int R>
void remove_numbered_entry(core::OneBased<T, R>& a, int k, int n, const T& cleared) {
  if (!a.exists() || k < 1 || k > n || a.count() < n) return;
  const std::size_t block = a.size() / static_cast<std::size_t>(a.count());
  auto& v = a.storage();
  for (std::size_t i = static_cast<std::size_t>(k - 1) * block; i + block < static_cast<std::size_t>(n) * block; ++i)
    v[i] = v[i + block];
  for (std::size_t i = static_cast<std::size_t>(n - 1) * block; i < static_cast<std::size_t>(n) * block; ++i)
    v[i] = cleared;
}

// The movement assignment (weld, movement, slot): slots 1..n are the objects, then the tools, then
// further slots. Removing slot k moves every later slot down by one and clears the last.
void remove_movement_slot(core::OneBased<std::int32_t, 3>& flags, int k);

// The model's boundary faces extracted again (the extraction makes its own room).
inline void rebuild_boundary_faces(core::ModelMesh& m) {
  core::extract_boundary_faces(m.ElementConnectivity, m.boundary_faces, m.element_count);
  m.boundary_faces_valid = 1;
}

// A list left from before an edit would name elements and nodes that are gone or moved.
inline void ensure_boundary_faces(core::ModelMesh& m) {
  if (m.boundary_faces_valid == 0) rebuild_boundary_faces(m);
}

// The surface node list and the symmetry codes made again, in fresh lists, after a change of the model.
inline void recompute_surface_codes(core::ModelMesh& m, const core::ObjectTable& o) {
  const int n = std::max(m.node_count, 1);
  m.surface_node_list = core::OneBased<std::int32_t, 1>(n);
  m.node_symmetry_codes = core::OneBased<float, 1>(n);
  compute_surface_codes(m.element_count, m.surface_node_count, m.node_count, o.symmetry_xy, o.symmetry_yz,
                        o.symmetry_zx, m.symmetry_coded_node_count, m.ElementConnectivity, m.surface_node_list,
                        m.node_symmetry_codes, m.NodeCoordinates);
}

}  // namespace editor
