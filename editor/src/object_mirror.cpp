// Mirroring the active object in a coordinate plane in which it ends: the object is taken out of
// the mesh, doubled by its reflection (each mirrored element in the order 2, 1, 4, 3, 6, 5, 8, 7 so
// that it keeps a positive orientation), fused along the plane and put back as the last elements
// and nodes. Nodes within 0.001 of the plane are first put onto it so that they fuse with their
// images; without that a node 0.0008 from the plane would stay doubled while its face counts as
// lying in the plane.

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/node_merge.hpp"
#include "core/object_boxes.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/object_edits.hpp"
#include "editor_texts.hpp"
#include "model_changes.hpp"
#include "kit/dialog.hpp"

namespace editor {

namespace {

constexpr float in_plane = 0.001f;
constexpr float below_plane = -0.0009f;
constexpr int mirrored_order[8] = {2, 1, 4, 3, 6, 5, 8, 7};

// The coordinate on the plane's normal: z for the xy-plane, x for yz, y for zx.
int normal_axis(int plane) { return plane == 1 ? 3 : plane == 2 ? 1 : 2; }

// Whether the object ends in the plane (a face of it lies there) and lies on its positive side.
int check_plane(core::ModelMesh& m, std::int32_t active, int axis) {
  ensure_boundary_faces(m);
  const core::BoundaryFaceList& f = m.boundary_faces;
  bool found = false;
  for (int i = 1; i <= f.face_count; ++i) {
    const std::int32_t e = f.owners(i);
    if (e < 1 || e > m.element_count || m.ElementObjectIds(e) != active) continue;
    bool all_in = true;
    for (int j = 1; j <= 4; ++j) {
      const std::int32_t v = f.faces(j, i);
      if (v < 1 || v > m.node_count) {
        all_in = false;
        continue;
      }
      const float c = m.NodeCoordinates(axis, v);
      if (c < below_plane) return mirror_node_below_plane;
      all_in = all_in && std::fabs(c) < in_plane;
    }
    found = found || all_in;
  }
  return found ? mirror_done : mirror_no_face_in_plane;
}

// Nodes of the object's elements used by an element of another object.
bool shares_nodes(const core::ModelMesh& m, std::int32_t active) {
  std::vector<char> own(static_cast<std::size_t>(m.node_count) + 1, 0);
  auto node = [&m](int j, int e) { return std::clamp(m.ElementConnectivity(j, e), 0, m.node_count); };
  for (int e = 1; e <= m.element_count; ++e)
    if (m.ElementObjectIds(e) == active)
      for (int j = 1; j <= 8; ++j) own[static_cast<std::size_t>(node(j, e))] = 1;
  own[0] = 0;
  for (int e = 1; e <= m.element_count; ++e)
    if (m.ElementObjectIds(e) != active)
      for (int j = 1; j <= 8; ++j)
        if (own[static_cast<std::size_t>(node(j, e))]) return true;
  return false;
}

// The take-out, reflection, fusing and put-back.
void mirror_mesh(core::ModelMesh& m, core::OneBased<std::int32_t, 1>& node_codes, std::int32_t active, int axis) {
  const int ne = m.element_count, nn = m.node_count;
  const bool codes = node_codes.exists() && node_codes.extent() >= nn;
  // Local numbers of the object's nodes in the order the elements meet them; new numbers of the rest.
  std::vector<std::int32_t> local(static_cast<std::size_t>(nn) + 1, 0);
  std::vector<std::int32_t> taken;  // old node number of local node i + 1
  std::vector<std::int32_t> elements;
  for (int e = 1; e <= ne; ++e) {
    if (m.ElementObjectIds(e) != active) continue;
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t v = m.ElementConnectivity(j, e);
      if (local[static_cast<std::size_t>(v)] == 0) {
        taken.push_back(v);
        local[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(taken.size());
      }
      elements.push_back(local[static_cast<std::size_t>(v)]);
    }
  }
  const int k = static_cast<int>(elements.size() / 8), mk = static_cast<int>(taken.size());

  // The object's tables: its elements twice, its nodes and their reflections. Each node carries its
  // old number through the fusing, which keeps the lower-numbered node of a coincident pair.
  core::OneBased<std::int32_t, 2> conn(8, std::max(2 * k, 1));
  core::OneBased<float, 2> xyz(3, std::max(2 * mk, 1));
  core::OneBased<std::int32_t, 2> origin(2, std::max(2 * mk, 1));
  for (int j = 0; j < k; ++j)
    for (int i = 1; i <= 8; ++i) {
      conn(i, j + 1) = elements[static_cast<std::size_t>(8 * j + i - 1)];
      conn(i, k + j + 1) = elements[static_cast<std::size_t>(8 * j + mirrored_order[i - 1] - 1)] + mk;
    }
  for (int i = 1; i <= mk; ++i) {
    const std::int32_t v = taken[static_cast<std::size_t>(i - 1)];
    for (int a = 1; a <= 3; ++a) xyz(a, i) = xyz(a, mk + i) = m.NodeCoordinates(a, v);
    if (std::fabs(xyz(axis, i)) <= in_plane) xyz(axis, i) = 0.0f;
    xyz(axis, mk + i) = 0.0f - xyz(axis, i);
    origin(1, i) = origin(1, mk + i) = v;
  }
  std::int32_t fused = 0;
  core::merge_coincident_nodes_with_node_data(conn, 2 * k, 2 * mk, fused, xyz, origin);

  // Put-back: the other objects' elements and nodes close up in their order, then the object.
  std::vector<std::int32_t> renumber(static_cast<std::size_t>(nn) + 1, 0);
  int kept_nodes = 0;
  for (int v = 1; v <= nn; ++v)
    if (local[static_cast<std::size_t>(v)] == 0) renumber[static_cast<std::size_t>(v)] = ++kept_nodes;
  const int new_nodes = kept_nodes + fused, new_elements = ne - k + 2 * k;
  core::OneBased<float, 2> coordinates(3, std::max(new_nodes, 1));
  core::OneBased<std::int32_t, 2> pairs(2, std::max(new_nodes, 1));
  core::OneBased<std::int32_t, 1> new_codes(std::max(new_nodes, 1));
  core::OneBased<std::int32_t, 2> connectivity(8, std::max(new_elements, 1));
  core::OneBased<std::int32_t, 1> ids(std::max(new_elements, 1));
  const bool have_pairs = m.NodeKindPairs.exists() && m.NodeKindPairs.extent(2) >= nn;
  auto carry = [&](std::int32_t from, int to) {
    if (have_pairs) pairs(1, to) = m.NodeKindPairs(1, from), pairs(2, to) = m.NodeKindPairs(2, from);
    if (codes) new_codes(to) = node_codes(from);
  };
  for (int v = 1; v <= nn; ++v) {
    const std::int32_t to = renumber[static_cast<std::size_t>(v)];
    if (to == 0) continue;
    for (int a = 1; a <= 3; ++a) coordinates(a, to) = m.NodeCoordinates(a, v);
    carry(v, to);
  }
  for (int i = 1; i <= fused; ++i) {
    for (int a = 1; a <= 3; ++a) coordinates(a, kept_nodes + i) = xyz(a, i);
    carry(origin(1, i), kept_nodes + i);
  }
  int e_out = 0;
  for (int e = 1; e <= ne; ++e) {
    if (m.ElementObjectIds(e) == active) continue;
    ++e_out;
    for (int j = 1; j <= 8; ++j)
      connectivity(j, e_out) = renumber[static_cast<std::size_t>(m.ElementConnectivity(j, e))];
    ids(e_out) = m.ElementObjectIds(e);
  }
  for (int e = 1; e <= 2 * k; ++e) {
    ++e_out;
    for (int j = 1; j <= 8; ++j) connectivity(j, e_out) = conn(j, e) + kept_nodes;
    ids(e_out) = active;
  }
  m.NodeCoordinates = std::move(coordinates);
  m.NodeKindPairs = std::move(pairs);
  node_codes = std::move(new_codes);
  m.ElementConnectivity = std::move(connectivity);
  m.ElementObjectIds = std::move(ids);
  m.node_count = new_nodes;
  m.element_count = new_elements;
}

}  // namespace

int mirror_active_object(EditorContext& cx, int plane) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t a = m.active_object, n = o.case_object_count;
  const int axis = normal_axis(plane);
  int status = check_plane(m, a, axis);
  if (status == mirror_done) {
    mirror_mesh(m, c.connections.node_codes, a, axis);
    if (m.ObjectBoxes.exists() && m.ObjectBoxes.count() >= a) m.ObjectBoxes(axis, 1, a) = -m.ObjectBoxes(axis, 2, a);
    if (m.ObjectCentroids.exists() && m.ObjectCentroids.count() >= a) {
      core::OneBased<float, 2> centroids(3, std::max(n, 1));
      core::compute_object_centroids(m.element_count, n, m.node_count, m.ElementObjectIds, m.ElementConnectivity,
                                     centroids, m.NodeCoordinates);
      for (int i = 1; i <= 3; ++i) m.ObjectCentroids(i, a) = centroids(i, a);
    }
    (plane == 1 ? o.symmetry_xy : plane == 2 ? o.symmetry_yz : o.symmetry_zx) = 0;
  }
  rebuild_boundary_faces(m);
  return status;
}

namespace {

// The mirror's own view of the model: the active object highlighted, no related object and no
// marked tool connection.
void draw_mirror_view(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t kept[3] = {m.highlight_object_1, m.highlight_object_2, m.highlight_partner};
  m.highlight_object_1 = m.highlight_object_2 = m.highlight_partner = 0;
  ViewSuppression s;
  s.tools = s.connected_tools = true;
  draw_model_view(cx, s, m.active_tool);
  m.highlight_object_1 = kept[0];
  m.highlight_object_2 = kept[1];
  m.highlight_partner = kept[2];
}

}  // namespace

void mirror_object(EditorContext& cx, int plane) {
  core::CaseData& c = cx.case_data;
  const core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t a = m.active_object, n = o.case_object_count;
  if (a < 1 || a > n || plane < 1 || plane > 3) return;
  if (o.layer_links(core::layer_link_below, a) != 0 || o.layer_links(core::layer_link_above, a) != 0) {
    refuse(text::mirror_layered, text::mirror_title);
    return;
  }
  bool joined = o.join_partner(a) != 0;
  for (int i = 1; i <= n && !joined; ++i) joined = o.join_partner(i) == a;
  if (joined || shares_nodes(m, a)) {
    refuse(joined ? text::mirror_joined : text::mirror_shared_nodes, text::mirror_title);
    draw_mirror_view(cx);
    return;
  }
  if (c.connections.tool_connection_count > 0) {
    if (!ask_conflict(text::tool_connections_conflict, text::mirror_tool_question, text::mirror_title)) {
      draw_mirror_view(cx);
      return;
    }
    reset_tool_connections(c);
  }
  const int status = mirror_active_object(cx, plane);
  const kit::DialogRef d{define_model_dialog};
  d.put_check(1590, o.symmetry_xy);
  d.put_check(1591, o.symmetry_yz);
  d.put_check(1592, o.symmetry_zx);
  if (status == mirror_no_face_in_plane) refuse(text::mirror_no_face[plane - 1], text::mirror_title);
  if (status == mirror_node_below_plane) refuse(text::mirror_below[plane - 1], text::mirror_title);
  if (status == mirror_done) c.model_changed = 1;
  draw_mirror_view(cx);
}

}  // namespace editor
