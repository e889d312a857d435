// Deleting the active object: its elements and the nodes only it used go, the numbering closes up
// in single passes (the node marks double as the old-to-new node table), and every per-object list
// loses the object's entry with the references to later objects lowered.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/object_table.hpp"
#include "editor/conflicts.hpp"
#include "editor/define_model.hpp"
#include "editor/machine_tools.hpp"
#include "editor/object_edits.hpp"
#include "editor_texts.hpp"
#include "kit/dialog.hpp"
#include "model_changes.hpp"

namespace editor {

namespace {

// Removes the elements of object k and the nodes no remaining element uses; renumbers the rest.
// NodeKindPairs and the nodes' tool connection numbers move with their nodes.
void remove_object_mesh(core::ModelMesh& m, core::OneBased<std::int32_t, 1>& node_codes, std::int32_t k) {
  const int ne = m.element_count, nn = m.node_count;
  // Index 0 is unused. After the next two passes a mark of 1 means the node is used only by object
  // k's elements. The compaction below then overwrites each kept node's mark with its new number,
  // so the same vector becomes the old-to-new node table.
  std::vector<std::int32_t> mark(static_cast<std::size_t>(nn) + 1, 0);
  // A null result for 0 or an out-of-range number lets the passes skip zeroed connectivity slots
  // instead of indexing outside the table.
  auto mark_of = [&mark, nn](std::int32_t v) -> std::int32_t* {
    return v >= 1 && v <= nn ? &mark[static_cast<std::size_t>(v)] : nullptr;
  };
  for (int e = 1; e <= ne; ++e) {
    std::int32_t& object = m.ElementObjectIds(e);
    // A deleted element gets id 0 and all eight nodes zeroed. Its zero first node is what makes
    // the element compaction below drop it.
    if (object == k) {
      object = 0;
      for (int j = 1; j <= 8; ++j) {
        if (std::int32_t* p = mark_of(m.ElementConnectivity(j, e))) *p = 1;
        m.ElementConnectivity(j, e) = 0;
      }
    } else if (object > k) {
      --object;
    }
  }
  // Every node still used by a remaining element is unmarked, so nodes shared with another object
  // survive. A node no element uses was never marked and is kept as well.
  for (int e = 1; e <= ne; ++e)
    for (int j = 1; j <= 8; ++j)
      if (std::int32_t* p = mark_of(m.ElementConnectivity(j, e))) *p = 0;

  int kept_elements = 0;
  for (int e = 1; e <= ne; ++e) {
    // Any element whose first node is not positive is dropped, not only those of object k. Copies
    // only go downward, so no unread element is overwritten.
    if (m.ElementConnectivity(1, e) <= 0) continue;
    ++kept_elements;
    if (kept_elements != e) {
      for (int j = 1; j <= 8; ++j) m.ElementConnectivity(j, kept_elements) = m.ElementConnectivity(j, e);
      m.ElementObjectIds(kept_elements) = m.ElementObjectIds(e);
    }
  }

  // The owner of a node's cooling faces: the deleted object's entries are cleared, later ones lowered.
  const bool pairs = m.NodeKindPairs.exists() && m.NodeKindPairs.extent(2) >= nn;
  // This runs while the node numbers are still the old ones, because the pairs are indexed by
  // node.
  if (pairs)
    for (int v = 1; v <= nn; ++v) {
      if (m.NodeKindPairs(2, v) == k) {
        m.NodeKindPairs(1, v) = 0;
        m.NodeKindPairs(2, v) = 0;
      } else if (m.NodeKindPairs(2, v) > k) {
        --m.NodeKindPairs(2, v);
      }
    }
  const bool codes = node_codes.exists() && node_codes.extent() >= nn;
  int kept_nodes = 0;
  for (int v = 1; v <= nn; ++v) {
    // Example: nn = 5 and nodes 2 and 4 are used only by k, so the marks are 0,1,0,1,0. Nodes 1, 3
    // and 5 become 1, 2 and 3, and the marks end as 1,1,2,1,3. Since kept_nodes never exceeds v,
    // in-place copies never overwrite an unread node.
    if (mark[static_cast<std::size_t>(v)] != 0) continue;
    ++kept_nodes;
    mark[static_cast<std::size_t>(v)] = kept_nodes;
    for (int i = 1; i <= 3; ++i) m.NodeCoordinates(i, kept_nodes) = m.NodeCoordinates(i, v);
    if (pairs)
      for (int i = 1; i <= 2; ++i) m.NodeKindPairs(i, kept_nodes) = m.NodeKindPairs(i, v);
    if (codes) node_codes(kept_nodes) = node_codes(v);
  }
  // Slots past the new count would otherwise keep the pairs of nodes that moved down.
  if (pairs)
    for (int v = kept_nodes + 1; v <= nn; ++v) m.NodeKindPairs(1, v) = m.NodeKindPairs(2, v) = 0;
  // Remaining elements only use nodes whose marks were cleared to 0, so each lookup here reads a
  // new number.
  for (int e = 1; e <= kept_elements; ++e)
    for (int j = 1; j <= 8; ++j) {
      const std::int32_t* p = mark_of(m.ElementConnectivity(j, e));
      m.ElementConnectivity(j, e) = p ? *p : 0;
    }

  m.element_count = kept_elements;
  m.node_count = kept_nodes;
  core::resize_object_arrays(kept_elements, ne, kept_nodes, nn, m, node_codes);
}

// A reference to object k becomes 0, one to a later object is lowered.
void renumber_reference(std::int32_t& r, std::int32_t k) {
  if (r == k)
    r = 0;
  else if (r > k)
    --r;
}

void remove_object_entries(core::ObjectTable& o, core::ModelMesh& m, std::int32_t k, std::int32_t n) {
  // The interface partners are stored object first; an opposing object that was k takes the base.
  if (o.interface_objects.exists() && o.interface_objects.extent(1) >= n && o.interface_objects.extent(2) >= 2) {
    auto& p = o.interface_objects;
    for (int i = 1; i <= n; ++i)
      if (std::abs(p(i, 2)) == k) p(i, 2) = p(i, 1) == k ? 0 : p(i, 1);
    for (int c = 1; c <= 2; ++c) {
      // The rows after k move up one, and row n is emptied.
      for (int i = k; i < n; ++i) p(i, c) = p(i + 1, c);
      p(n, c) = 0;
    }
    // Only the n-1 surviving rows are renumbered. A negative opposing value keeps its sign while
    // its magnitude is lowered, so -5 becomes -4 when k = 2.
    for (int i = 1; i < n; ++i) {
      renumber_reference(p(i, 1), k);
      std::int32_t& opposing = p(i, 2);
      if (opposing > k)
        --opposing;
      else if (opposing < 0 && -opposing > k)
        ++opposing;
    }
  }
  // Name lists are filled with the unidentified name, file names with an empty string, and numbers
  // with zero.
  const std::string unnamed = core::unidentified_object_name;
  remove_numbered_entry(o.category_name, k, n, unnamed);
  remove_numbered_entry(o.object_name, k, n, unnamed);
  remove_numbered_entry(o.tabulated_data_file, k, n, std::string());
  remove_numbered_entry(o.layer_links, k, n, 0);
  remove_numbered_entry(o.object_kind, k, n, 0);
  remove_numbered_entry(o.surface_condition, k, n, 0);
  remove_numbered_entry(o.contact_mode, k, n, 0);
  remove_numbered_entry(o.object_origin, k, n, 0);
  remove_numbered_entry(o.join_partner, k, n, 0);
  remove_numbered_entry(o.cooling_kind, k, n, 0);
  remove_numbered_entry(o.material_number, k, n, 0);
  remove_numbered_entry(o.uses_tabulated_data, k, n, 0);
  remove_numbered_entry(o.coating_parent, k, n, 0);
  remove_numbered_entry(o.hill_coefficients, k, n, 0.0f);
  remove_numbered_entry(o.squeeze_out_temperatures, k, n, 0.0f);
  remove_numbered_entry(o.layer_thickness, k, n, 0.0f);
  remove_numbered_entry(o.cooling_settings, k, n, 0.0f);
  remove_numbered_entry(m.ObjectCentroids, k, n, 0.0f);
  remove_numbered_entry(m.ObjectBoxes, k, n, 0.0f);
  remove_numbered_entry(m.layer_settings, k, n, 0.0f);
  // The references are renumbered after the entries shift, and each list is checked to have held
  // all n entries.
  for (int i = 1; i < n; ++i) {
    if (o.layer_links.exists() && o.layer_links.count() >= n) {
      renumber_reference(o.layer_links(core::layer_link_below, i), k);
      renumber_reference(o.layer_links(core::layer_link_above, i), k);
    }
    if (o.join_partner.exists() && o.join_partner.count() >= n) renumber_reference(o.join_partner(i), k);
    if (o.coating_parent.exists() && o.coating_parent.count() >= n) renumber_reference(o.coating_parent(i), k);
  }
}

}  // namespace

void delete_object_or_tool(EditorContext& cx, int mode) {
  // Mode 2 removes the active tool and mode 1 the active object. Any other mode does nothing.
  if (mode == 2) {
    remove_active_tool(cx);
    return;
  }
  if (mode != 1) return;
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t k = m.active_object, n = o.case_object_count;
  if (k < 1 || k > n) return;
  // Each step is passed the old count n. The count is lowered only after every list has lost its
  // entry.
  remove_object_mesh(m, c.connections.node_codes, k);
  remove_object_entries(o, m, k, n);
  remove_movement_slot(c.movements.moved_object_flags, k);
  o.case_object_count = n - 1;
  // Example: deleting object 3 makes object 2 active, while deleting object 1 leaves 1 active.
  m.active_object = k == 1 ? 1 : k - 1;
}

void delete_active_object(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const kit::DialogRef d{define_model_dialog};
  cx.words.gaps_closed = 0;
  // The dialog's value is used when it holds an integer; otherwise the current active object
  // stays.
  m.active_object = d.get_integer(1342).value_or(m.active_object);
  const std::int32_t n = o.case_object_count, a = m.active_object;
  if (a < 1 || a > n) return;
  auto solid = [&o](int i) {
    return o.object_kind(i) == core::object_kind_electrode || o.object_kind(i) == core::object_kind_workpiece;
  };
  int remaining = 0;
  // Counts electrodes and workpieces. Example: if the active object is the only workpiece and
  // there is no electrode, remaining drops to 0 and the deletion is refused.
  for (int i = 1; i <= n; ++i) remaining += solid(i) ? 1 : 0;
  if (solid(a)) --remaining;
  if (remaining < 1) {
    refuse(text::delete_last_solid, text::delete_title);
    return;
  }
  // The stored boundary faces no longer match the mesh once elements and nodes are renumbered.
  m.boundary_faces_valid = 0;
  delete_object_or_tool(cx, 1);
  c.model_changed = 1;
  d.put_integer(1342, m.active_object);
  d.put_integer(1356, o.case_object_count);
  // The pending placement steps are cleared so they do not carry over to the object that is now
  // active.
  for (int i = 1; i <= 6; ++i) m.position_step(i) = 0.0f;
  show_placement(m);
  set_layer_buttons(o, m.active_object);
}

}  // namespace editor
