// Joining two objects: the evaluation with its scene and messages, the join that merges the nodes
// of the shared faces, the merge of two object numbers into one, and the operations of the join
// dialog. A join works only on the model that its evaluation looked at; it changes nothing when
// the model has changed since, or when it would turn an element inside out.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/object_table.hpp"
#include "editor/define_model.hpp"
#include "editor/joining.hpp"
#include "editor/surface_layers.hpp"
#include "editor_texts.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "model_changes.hpp"
#include "view/camera.hpp"
#include "view/wizard_scene.hpp"
#include "model_pane.hpp"

namespace editor {

namespace {

// True only when the array exists and holds at least n entries. Every per-object access below is
// guarded this way, so an absent or short array is skipped rather than indexed.
template <typename A>
bool holds(const A& a, int n) {
  return a.exists() && a.count() >= n;
}

void note(const char* text) { kit::message_box(kit::bb_ok, kit::bi_information, text, text::join_title); }

// r names the removed object x: it becomes the kept object k; a later one moves down.
inline void follow_merge(std::int32_t& r, std::int32_t k, std::int32_t x) {
  // Example with k = 2 and x = 5: a reference to 5 becomes 2, one to 7 becomes 6, and one to 3
  // stays 3.
  if (r == x)
    r = k;
  else if (r > x)
    --r;
}

void redraw_join_view(EditorContext& cx) { redraw_model_pane(cx); }

// The objects and the join kind shown in dialog 1664.
void read_join_dialog(EditorContext& cx, bool with_active) {
  const kit::DialogRef d{join_dialog};
  kit::select_dialog(join_dialog);
  // With with_active false the first object keeps its stored number. value_or keeps the stored
  // number whenever a field yields no integer.
  if (with_active) cx.words.join_objects[0] = d.get_integer(6259).value_or(cx.words.join_objects[0]);
  cx.words.join_objects[1] = d.get_integer(6260).value_or(cx.words.join_objects[1]);
}

// A radio value of 2 gives join kind 2. Any other value, or none, gives kind 1.
int join_kind_of_dialog() { return kit::DialogRef{join_dialog}.get_radio(6481).value_or(1) == 2 ? 2 : 1; }

// Gives three coordinates for each node named in the first face list, then the second, in list
// order. A node number out of range gives three zeros. With two faces in the first list and one in
// the second, that is 12 nodes and 36 floats.
std::vector<float> listed_points(const core::ModelMesh& m, const std::vector<std::int32_t>& a,
                                 const std::vector<std::int32_t>& b) {
  std::vector<float> p;
  p.reserve(3 * (a.size() + b.size()));
  for (const auto* list : {&a, &b})
    for (std::int32_t v : *list)
      for (int i = 1; i <= 3; ++i) p.push_back(v >= 1 && v <= m.node_count ? m.NodeCoordinates(i, v) : 0.0f);
  return p;
}

// The evaluation scene: every node, the faces of both objects, green where they matched.
void build_evaluation_scene(EditorContext& cx) {
  const core::ModelMesh& m = cx.state.mesh;
  const auto& fa = cx.state.join_faces_first;
  const auto& fb = cx.state.join_faces_second;
  const JoinMatches& j = cx.state.join;
  // Each face is four node numbers, so the facet count is the total list length divided by four.
  const std::int64_t facets = static_cast<std::int64_t>((fa.size() + fb.size()) / 4);
  const std::int32_t nn = m.node_count;
  kit::open_scene(nn, facets, 3);
  std::vector<float> x(static_cast<std::size_t>(nn)), y(x.size()), z(x.size());
  // Node v goes to index v - 1 of the coordinate arrays.
  for (std::int32_t v = 1; v <= nn; ++v) {
    x[static_cast<std::size_t>(v - 1)] = m.NodeCoordinates(1, v);
    y[static_cast<std::size_t>(v - 1)] = m.NodeCoordinates(2, v);
    z[static_cast<std::size_t>(v - 1)] = m.NodeCoordinates(3, v);
  }
  kit::add_vertices(x, y, z);
  // Material 1 marks unmatched faces of the first object, 2 unmatched faces of the second, and 3
  // matched faces of either.
  kit::define_material(1, kit::rgb(255, 238, 0));
  kit::define_material(2, kit::rgb(168, 0, 0));
  kit::define_material(3, kit::rgb(40, 200, 60));
  std::vector<int> corners;
  std::vector<int> materials;
  corners.reserve(static_cast<std::size_t>(facets) * 4);
  materials.reserve(static_cast<std::size_t>(facets));
  auto add = [&](const std::vector<std::int32_t>& f, std::size_t i, int material) {
    const std::int32_t* q = &f[4 * i];
    // The corners are written as q0, q3, q2, q1, which reverses the winding of each stored face.
    corners.insert(corners.end(), {q[0], q[3], q[2], q[1]});
    materials.push_back(material);
  };
  // match_first and case_second have one entry per face. They come from match_join_faces in
  // evaluate, which must have run on these same lists.
  for (std::size_t i = 0; i < fa.size() / 4; ++i) add(fa, i, j.match_first[i] != 0 ? 3 : 1);
  for (std::size_t i = 0; i < fb.size() / 4; ++i) add(fb, i, j.case_second[i] != 0 ? 3 : 2);
  kit::add_facets(corners, 4, materials);
  kit::close_scene();
  // The facet count is clamped to the largest int before it is stored.
  cx.scene_capacity = static_cast<int>(std::min<std::int64_t>(facets, 2147483647));
}

void evaluate(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t n = o.case_object_count, a = cx.words.join_objects[0], s = cx.words.join_objects[1];
  // Out-of-range object numbers, or a layer table shorter than the object count, end the
  // evaluation without a message.
  if (a < 1 || a > n || s < 1 || s > n || !holds(o.layer_links, n)) return;
  // Two objects that both have an object above them cannot be joined. The next check does the same
  // for two objects that both have one below.
  if (o.layer_links(core::layer_link_above, a) > 0 && o.layer_links(core::layer_link_above, s) > 0) {
    note(text::join_two_upper);
    return;
  }
  if (o.layer_links(core::layer_link_below, a) > 0 && o.layer_links(core::layer_link_below, s) > 0) {
    note(text::join_two_lower);
    return;
  }
  // The face list must name the nodes as they are now.
  ensure_boundary_faces(m);
  const core::BoundaryFaceList& bf = m.boundary_faces;
  // Gives the object of the element that owns face f, or 0 when the owner element is out of range.
  auto owner_object = [&](std::int32_t f) {
    const std::int32_t e = bf.owners(f);
    return e >= 1 && e <= m.element_count ? m.ElementObjectIds(e) : 0;
  };
  // A first pass counts the faces of each object so both lists can be reserved. A second pass then
  // fills them.
  std::size_t count_a = 0, count_b = 0;
  for (std::int32_t f = 1; f <= bf.face_count; ++f) {
    const std::int32_t k = owner_object(f);
    count_a += k == a ? 1 : 0;
    count_b += k == s ? 1 : 0;
  }
  if (count_a == 0 || count_b == 0) {
    note(text::join_no_surface);
    return;
  }
  auto& fa = cx.state.join_faces_first;
  auto& fb = cx.state.join_faces_second;
  fa.clear();
  fb.clear();
  fa.reserve(4 * count_a);
  fb.reserve(4 * count_b);
  for (std::int32_t f = 1; f <= bf.face_count; ++f) {
    const std::int32_t k = owner_object(f);
    // A face owned by a is copied to the first list and one owned by s to the second, four node
    // numbers each.
    for (auto* list : {k == a ? &fa : nullptr, k == s ? &fb : nullptr})
      if (list)
        for (int i = 1; i <= 4; ++i) list->push_back(bf.faces(i, f));
  }
  JoinMatches& j = cx.state.join;
  // The node count is limited to the coordinate array's second extent, so the matcher never reads
  // past its storage.
  match_join_faces(m.NodeCoordinates.storage().data(), std::min(m.node_count, m.NodeCoordinates.extent(2)), fa, fb,
                   j.match_first, j.case_second);
  // The snapshot is recorded before the shared-face check. A failed evaluation therefore still
  // replaces the previous one.
  j.node_count = m.node_count;
  j.element_count = m.element_count;
  j.listed_points = listed_points(m, fa, fb);
  j.first = a;
  j.second = s;
  j.kind = join_kind_of_dialog();
  // The join needs at least one face of the first object matched to the second.
  if (std::none_of(j.match_first.begin(), j.match_first.end(), [](std::int32_t v) { return v != 0; })) {
    note(text::join_no_shared_faces);
    return;
  }
  // Field 6255 is enabled only after a successful evaluation. merge_shared_nodes and join_preview
  // disable it again.
  kit::DialogRef{join_dialog}.set_field_state(6255, kit::fs_enabled);
  build_evaluation_scene(cx);
}

// Whether the model is still the one the last evaluation looked at, for the same two objects.
bool evaluation_current(const EditorContext& cx) {
  const core::ModelMesh& m = cx.state.mesh;
  const JoinMatches& j = cx.state.join;
  // Any change of object numbers, node or element counts, face list lengths, or a listed node's
  // coordinates makes the evaluation stale. For example, moving one node of either object changes
  // listed_points, and the floats are compared exactly.
  if (j.first != cx.words.join_objects[0] || j.second != cx.words.join_objects[1]) return false;
  if (j.node_count != m.node_count || j.element_count != m.element_count) return false;
  if (j.match_first.size() * 4 != cx.state.join_faces_first.size()) return false;
  if (j.case_second.size() * 4 != cx.state.join_faces_second.size()) return false;
  return listed_points(m, cx.state.join_faces_first, cx.state.join_faces_second) == j.listed_points;
}

// The node merge of a join. False, with a message and nothing changed, when the join cannot be made.
bool merge_shared_nodes(EditorContext& cx) {
  core::ModelMesh& m = cx.state.mesh;
  // A stale evaluation refuses the join and disables 6255, so a new evaluation is needed first.
  if (!evaluation_current(cx)) {
    note(text::join_model_changed);
    kit::DialogRef{join_dialog}.set_field_state(6255, kit::fs_disabled);
    return false;
  }
  const JoinMatches& j = cx.state.join;
  // The inversion test runs on the map before anything is written. A refusal therefore leaves the
  // nodes and node codes as they were.
  std::vector<std::int32_t> map =
      join_node_map(m.node_count, cx.state.join_faces_first, cx.state.join_faces_second, j.match_first, j.case_second);
  if (join_would_invert(m, map)) {
    note(text::join_would_invert);
    return false;
  }
  merge_mapped_nodes(m, cx.case_data.connections.node_codes, map);
  return true;
}

bool movements_present(const core::CaseData& c) {
  const auto& f = c.movements.moved_object_flags;
  // Movement flags count as present only when there is at least one weld and one movement. The
  // flag array must also cover both counts.
  return c.welds.weld_count >= 1 && c.welds.max_movements >= 1 && f.exists() && f.extent(1) >= c.welds.weld_count &&
         f.extent(2) >= c.welds.max_movements;
}

// Dialog 111 after two objects became one: the merged object active, the count, the placement
// cleared, the layer buttons; the arrays brought to the new count and the layers attached again
// on faces extracted from the new numbering.
void refresh_after_merge(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const kit::DialogRef d{define_model_dialog};
  kit::select_dialog(define_model_dialog);
  d.put_integer(1342, m.active_object);
  d.put_integer(1356, o.case_object_count);
  // All six placement steps are cleared for the merged object.
  for (int k = 1; k <= 6; ++k) m.position_step(k) = 0.0f;
  show_placement(m);
  set_layer_buttons(o, m.active_object);
  // The arrays are brought to the new count before the names are resized. The boundary faces are
  // rebuilt before layers are attached, because the merge changed the element numbering.
  core::resize_all_object_arrays(o, c.welds.max_movements, c.welds.weld_count, c.movements.moved_object_flags);
  core::resize_object_name_arrays(o, m);
  rebuild_boundary_faces(m);
  attach_layers_to_surfaces(o, m);
}

}  // namespace

// For each weld and movement, copies the start object's flag to every object reachable through
// join_partner links, followed in both directions. Each round takes the lowest marked object p,
// passes its flag to objects whose partner is p and to p's own partner, then marks p done.
// Example: partner(2) = 1, partner(3) = 2, start 1. Object 2 takes 1's flag, then 3 takes 2's
// flag, and the rounds end.
void spread_along_join_partners(const core::OneBased<std::int32_t, 1>& join_partner, std::int32_t object_count,
                                core::OneBased<std::int32_t, 3>& flags, std::int32_t start) {
  const std::int32_t n = object_count;
  // Nothing happens when start is out of range, the partner table is shorter than n, or the flags
  // do not cover n objects.
  if (start < 1 || start > n || !holds(join_partner, n) || !flags.exists() || flags.extent(3) < n) return;
  // 0 unmarked, 1 marked, 2 done; an object is marked once, so a ring ends.
  std::vector<char> mark(static_cast<std::size_t>(n) + 1, 0);
  for (int w = 1; w <= flags.extent(1); ++w)
    for (int mv = 1; mv <= flags.extent(2); ++mv) {
      std::fill(mark.begin(), mark.end(), 0);
      mark[static_cast<std::size_t>(start)] = 1;
      for (;;) {
        std::int32_t p = 0;
        // Picks the lowest object that is marked but not yet done. p stays 0 when there is none.
        for (std::int32_t k = 1; k <= n && p == 0; ++k) p = mark[static_cast<std::size_t>(k)] == 1 ? k : 0;
        if (p == 0) break;
        for (std::int32_t q = 1; q <= n; ++q)
          if (join_partner(q) == p && mark[static_cast<std::size_t>(q)] == 0) {
            flags(w, mv, q) = flags(w, mv, p);
            mark[static_cast<std::size_t>(q)] = 1;
          }
        const std::int32_t q = join_partner(p);
        if (q >= 1 && q <= n && mark[static_cast<std::size_t>(q)] == 0) {
          flags(w, mv, q) = flags(w, mv, p);
          mark[static_cast<std::size_t>(q)] = 1;
        }
        mark[static_cast<std::size_t>(p)] = 2;
      }
    }
}

// Keeps the lower number k and removes the higher number x. Every per-object array loses entry x,
// and references above x move down one. Values for k mostly come from a, even when a is the
// removed number. For that reason each copy from a is made before entry x is removed. Example: a =
// 5, s = 2 gives k = 2 and x = 5, and object 5's material is written to slot 2 before slot 5 goes.
void merge_object_numbers(core::CaseData& c, core::ModelMesh& m, std::int32_t a, std::int32_t s) {
  core::ObjectTable& o = c.objects;
  const std::int32_t n = o.case_object_count;
  if (a < 1 || a > n || s < 1 || s > n || a == s) return;
  const std::int32_t k = std::min(a, s), x = std::max(a, s);

  // 1. Elements.
  for (std::int32_t e = 1; e <= m.element_count; ++e) follow_merge(m.ElementObjectIds(e), k, x);

  // 2. Layer records and layer settings.
  if (holds(o.layer_links, n)) {
    auto record = [&](std::int32_t i) {
      std::array<std::int32_t, 5> r{};
      for (int f = 1; f <= 5; ++f) r[static_cast<std::size_t>(f - 1)] = o.layer_links(f, i);
      return r;
    };
    const auto ra = record(a), rs = record(s);
    // An object counts as having layers when the fourth or fifth field of its record is positive.
    // When both objects have layers, a's record is kept. If its fourth field is set, the fifth
    // comes from s; otherwise the fourth comes from s.
    const bool layers_a = ra[3] > 0 || ra[4] > 0, layers_s = rs[3] > 0 || rs[4] > 0;
    std::array<std::int32_t, 5> merged{};
    std::int32_t settings_from = 0;
    if (!layers_a) {
      merged = rs;
      settings_from = s;
    } else if (!layers_s) {
      merged = ra;
      settings_from = a;
    } else {
      merged = ra;
      if (ra[3] > 0)
        merged[4] = rs[4];
      else
        merged[3] = rs[3];
      settings_from = a;
    }
    for (int f = 1; f <= 5; ++f) o.layer_links(f, k) = merged[static_cast<std::size_t>(f - 1)];
    // Layer settings are copied only when their source is not already k.
    if (settings_from != k && holds(m.layer_settings, n))
      for (int f = 1; f <= m.layer_settings.extent(1); ++f) m.layer_settings(f, k) = m.layer_settings(f, settings_from);
    remove_numbered_entry(o.layer_links, x, n, 0);
    // After removal there are n - 1 records. Their below and above links are renumbered.
    for (std::int32_t i = 1; i < n; ++i) {
      follow_merge(o.layer_links(core::layer_link_below, i), k, x);
      follow_merge(o.layer_links(core::layer_link_above, i), k, x);
    }
  }
  remove_numbered_entry(m.layer_settings, x, n, 0.0f);

  // 3. Interface partners, stored object first.
  if (o.interface_objects.exists() && o.interface_objects.extent(1) >= n && o.interface_objects.extent(2) >= 2) {
    auto& p = o.interface_objects;
    for (int col = 1; col <= 2; ++col) {
      // Rows above x move up one by hand, and the freed last row is zeroed.
      for (std::int32_t i = x; i < n; ++i) p(i, col) = p(i + 1, col);
      p(n, col) = 0;
    }
    // A second partner that names x, with either sign, is replaced by the row's first partner.
    // Renumbering then keeps the sign of column 2, for example -7 with x = 5 and k = 2 becomes -6.
    for (std::int32_t i = 1; i <= n; ++i)
      if (std::abs(p(i, 2)) == x) p(i, 2) = p(i, 1);
    for (std::int32_t i = 1; i < n; ++i) {
      follow_merge(p(i, 1), k, x);
      std::int32_t magnitude = std::abs(p(i, 2));
      follow_merge(magnitude, k, x);
      p(i, 2) = p(i, 2) < 0 ? -magnitude : magnitude;
    }
  }

  // 4, 5. Kind and electrode cooling.
  const std::int32_t kind_a = holds(o.object_kind, n) ? o.object_kind(a) : 0;
  std::int32_t cooling = 0;
  bool cooling_from_s = false;
  if (holds(o.cooling_kind, n) && kind_a == core::object_kind_electrode) {
    cooling_from_s = o.cooling_kind(a) <= 0;
    cooling = cooling_from_s ? o.cooling_kind(s) : o.cooling_kind(a);
  }
  if (holds(o.object_kind, n)) o.object_kind(k) = kind_a;
  remove_numbered_entry(o.object_kind, x, n, 0);
  if (holds(o.cooling_kind, n)) o.cooling_kind(k) = cooling;
  remove_numbered_entry(o.cooling_kind, x, n, 0);
  if (holds(o.cooling_settings, n)) {
    const std::int32_t from = cooling_from_s ? s : a;
    for (int f = 1; f <= o.cooling_settings.extent(1); ++f) o.cooling_settings(f, k) = o.cooling_settings(f, from);
  }
  remove_numbered_entry(o.cooling_settings, x, n, 0.0f);

  // 6. Owners of the nodes' cooling faces.
  if (m.NodeKindPairs.exists())
    for (std::int32_t v = 1; v <= std::min(m.node_count, m.NodeKindPairs.extent(2)); ++v) {
      // Nodes assigned to x move to k, and their first entry records whether the merged cooling is
      // positive. Nodes assigned above x move down one.
      if (m.NodeKindPairs(2, v) == x) {
        m.NodeKindPairs(2, v) = k;
        m.NodeKindPairs(1, v) = cooling > 0 ? 1 : 0;
      } else if (m.NodeKindPairs(2, v) > x) {
        --m.NodeKindPairs(2, v);
      }
    }

  // 7. The merged object keeps its own contact values and origin.
  remove_numbered_entry(o.surface_condition, x, n, 0);
  remove_numbered_entry(o.contact_mode, x, n, 0);
  remove_numbered_entry(o.object_origin, x, n, 0);

  // 8. Join partners.
  if (holds(o.join_partner, n)) {
    remove_numbered_entry(o.join_partner, x, n, 0);
    // A link from k to x would point at k itself after renumbering, so it is cleared first. Links
    // from other objects to x then become links to k.
    if (o.join_partner(k) == x) o.join_partner(k) = 0;
    for (std::int32_t i = 1; i < n; ++i) follow_merge(o.join_partner(i), k, x);
  }

  // 9. Movement assignment.
  auto& flags = c.movements.moved_object_flags;
  if (c.welds.weld_count >= 1 && c.welds.max_movements >= 1 && flags.exists() && flags.extent(3) >= n) {
    for (int w = 1; w <= flags.extent(1); ++w)
      for (int mv = 1; mv <= flags.extent(2); ++mv) flags(w, mv, k) = flags(w, mv, a);
    remove_movement_slot(flags, x);
    spread_along_join_partners(o.join_partner, n - 1, flags, k);
  }

  // 10. Names.
  const std::string unnamed = core::unidentified_object_name;
  remove_numbered_entry(o.category_name, x, n, unnamed);
  remove_numbered_entry(o.object_name, x, n, unnamed);
  if (holds(o.category_name, n)) o.category_name(k) = text::joined_object_name;
  if (holds(o.object_name, n)) o.object_name(k) = text::joined_object_name;

  // 11. Material and the further values of the active object.
  if (holds(o.material_number, n)) o.material_number(k) = o.material_number(a);
  if (holds(o.uses_tabulated_data, n)) o.uses_tabulated_data(k) = o.uses_tabulated_data(a);
  if (holds(o.tabulated_data_file, n)) o.tabulated_data_file(k) = o.tabulated_data_file(a);
  remove_numbered_entry(o.material_number, x, n, 0);
  remove_numbered_entry(o.uses_tabulated_data, x, n, 0);
  remove_numbered_entry(o.tabulated_data_file, x, n, std::string());

  // 12. Coating parents.
  if (holds(o.coating_parent, n)) {
    remove_numbered_entry(o.coating_parent, x, n, 0);
    for (std::int32_t i = 1; i < n; ++i) follow_merge(o.coating_parent(i), k, x);
  }

  // 14, 15. The further record, squeeze-out temperatures and layer thickness of the active object.
  auto take_from_a = [&](core::OneBased<float, 2>& t) {
    if (!holds(t, n)) return;
    for (int f = 1; f <= t.extent(1); ++f) t(f, k) = t(f, a);
  };
  take_from_a(o.hill_coefficients);
  take_from_a(o.squeeze_out_temperatures);
  if (holds(o.layer_thickness, n)) o.layer_thickness(k) = o.layer_thickness(a);
  remove_numbered_entry(o.hill_coefficients, x, n, 0.0f);
  remove_numbered_entry(o.squeeze_out_temperatures, x, n, 0.0f);
  remove_numbered_entry(o.layer_thickness, x, n, 0.0f);

  // 13. Box and centroid of the merged object over its distinct nodes.
  remove_numbered_entry(m.ObjectCentroids, x, n, 0.0f);
  remove_numbered_entry(m.ObjectBoxes, x, n, 0.0f);
  if (holds(m.ObjectCentroids, n) && holds(m.ObjectBoxes, n)) {
    std::vector<char> seen(static_cast<std::size_t>(std::max(m.node_count, 0)) + 1, 0);
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f}, sum[3] = {0, 0, 0};
    std::int32_t count = 0;
    for (std::int32_t e = 1; e <= m.element_count; ++e) {
      if (m.ElementObjectIds(e) != k) continue;
      for (int j = 1; j <= 8; ++j) {
        const std::int32_t v = m.ElementConnectivity(j, e);
        if (v < 1 || v > m.node_count || seen[static_cast<std::size_t>(v)]) continue;
        seen[static_cast<std::size_t>(v)] = 1;
        ++count;
        for (int i = 0; i < 3; ++i) {
          const float q = m.NodeCoordinates(i + 1, v);
          lo[i] = std::min(lo[i], q);
          hi[i] = std::max(hi[i], q);
          sum[i] += q;
        }
      }
    }
    for (int i = 0; i < 3; ++i) {
      m.ObjectBoxes(i + 1, 1, k) = lo[i];
      m.ObjectBoxes(i + 1, 2, k) = hi[i];
      if (count > 0) m.ObjectCentroids(i + 1, k) = sum[i] / static_cast<float>(count);
    }
  }

  // 16.
  m.active_object = k;
  o.case_object_count = n - 1;
}

// Mode 1 only evaluates. Mode 2 merges the shared nodes, then either links the objects as partners
// (kind 2) or goes on to mode 3. Mode 3 merges the object numbers, and used alone it does so
// without a node merge or evaluation check.
void join_objects(EditorContext& cx, int mode, int join_kind) {
  core::CaseData& c = cx.case_data;
  core::ObjectTable& o = c.objects;
  core::ModelMesh& m = cx.state.mesh;
  const std::int32_t a = cx.words.join_objects[0], s = cx.words.join_objects[1];
  if (mode == 1) {
    evaluate(cx);
    return;
  }
  const std::int32_t n = o.case_object_count;
  if (a < 1 || a > n || s < 1 || s > n || a == s) return;
  if (mode == 2) {
    if (!merge_shared_nodes(cx)) return;
    c.model_changed = 1;
    m.boundary_faces_valid = 0;
    // Kind 2 keeps both objects. a takes s as its partner and s's movement flags, which are then
    // spread from a over all partners.
    if (join_kind == 2) {
      if (holds(o.join_partner, n)) o.join_partner(a) = s;
      if (movements_present(c) && c.movements.moved_object_flags.extent(3) >= n) {
        auto& f = c.movements.moved_object_flags;
        for (int w = 1; w <= f.extent(1); ++w)
          for (int mv = 1; mv <= f.extent(2); ++mv) f(w, mv, a) = f(w, mv, s);
        spread_along_join_partners(o.join_partner, n, f, a);
      }
      return;
    }
    mode = 3;
  }
  if (mode == 3) {
    c.model_changed = 1;
    m.boundary_faces_valid = 0;
    merge_object_numbers(c, m, a, s);
  }
}

void join_preview(EditorContext& cx) {
  core::CaseData& c = cx.case_data;
  core::ModelMesh& m = cx.state.mesh;
  read_join_dialog(cx, true);
  // Showing the preview disables 6255, so an evaluation is needed before a join.
  kit::DialogRef{join_dialog}.set_field_state(6255, kit::fs_disabled);
  ensure_boundary_faces(m);
  view::JoinPreviewHighlights h;
  h.active_object = cx.words.join_objects[0];
  h.second_object = cx.words.join_objects[1];
  h.active_connection = c.connections.active_existing_connection;
  h.switches = view::model_scene_switches(c, m);
  view::build_join_preview_scene(view::model_scene_mesh(m, c.objects.case_object_count, c.connections.node_codes),
                                 view::model_scene_connections(c.connections), view::model_scene_tools(m, c.tool_count),
                                 h, cx.scene_capacity);
  redraw_join_view(cx);
  cx.view_mode = core::ViewMode::join_preview;
}

void join_evaluate(EditorContext& cx) {
  read_join_dialog(cx, true);
  join_objects(cx, 1, join_kind_of_dialog());
  redraw_join_view(cx);
  cx.view_mode = core::ViewMode::join_evaluation;
}

void join_and_close(EditorContext& cx) {
  read_join_dialog(cx, true);
  const int kind = join_kind_of_dialog();
  const std::int32_t objects = cx.case_data.objects.case_object_count;
  join_objects(cx, 2, kind);
  // The dialog is refreshed only for kind 1 when the object count changed, that is, when the
  // number merge actually ran.
  if (kind == 1 && cx.case_data.objects.case_object_count != objects) refresh_after_merge(cx);
}

void join_merge_numbers(EditorContext& cx) {
  read_join_dialog(cx, true);
  const std::int32_t objects = cx.case_data.objects.case_object_count;
  join_objects(cx, 3, 1);
  // The numbers are merged without any node merge or evaluation check.
  if (cx.case_data.objects.case_object_count != objects) refresh_after_merge(cx);
}

}  // namespace editor
