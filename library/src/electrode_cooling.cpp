// The electrode cooling tool: the automatic search for the cooled bore of an electrode, its removal,
// the scene that shows it and the save of the cooling node list.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "casefiles/library_object.hpp"
#include "core/object_colours.hpp"
#include "kit/box.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "library/object_tools.hpp"

namespace library {

namespace {

// Distance in coordinate units within which a coordinate counts as lying on a side of the bounding
// box.
constexpr float tolerance = 0.0015f;

// Starts inverted so that the first min and max set each bound; with no faces it stays inverted.
struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f};
  float hi[3] = {-1e9f, -1e9f, -1e9f};
};

// Axis 0, 1 and 2 select x, y and z.
float coordinate(const EditedLibraryObject& o, int axis, std::int32_t k) {
  return axis == 0 ? o.x(k) : axis == 1 ? o.y(k) : o.z(k);
}

// Adds face f to group g: number, flag cleared, its nodes marked.
void take_face(EditedLibraryObject& o, CoolingGroups& g, std::int32_t f, std::int32_t group) {
  o.face_group(f) = group;
  o.face_candidate(f) = 0;
  for (int j = 1; j <= 4; ++j) g.node_group(o.faces.faces(j, f)) = group;
}

// Counts the corners of face f already carrying this group; a face that names a node twice counts
// it twice.
int marked_corners(const EditedLibraryObject& o, const CoolingGroups& g, std::int32_t f, std::int32_t group) {
  int m = 0;
  for (int j = 1; j <= 4; ++j) m += g.node_group(o.faces.faces(j, f)) == group ? 1 : 0;
  return m;
}

// Clears the group count and gives every node group 0 before any grouping starts.
void start_groups(const EditedLibraryObject& o, CoolingGroups& g) {
  g.group_count = 0;
  g.node_group.create(o.node_count, 0);
}

}  // namespace

// Grows each group from its first candidate face by repeatedly rescanning the later faces until a
// full pass adds none; a face joins once at least two of its corners carry the group. take_face
// clears the candidate flag, so each face joins at most one group.
void group_cooling_faces_by_rescans(EditedLibraryObject& o, CoolingGroups& g) {
  start_groups(o, g);
  const std::int32_t nf = o.faces.face_count;
  for (std::int32_t f = 1; f <= nf; ++f) {
    if (o.face_candidate(f) != 1) continue;
    const std::int32_t group = ++g.group_count;
    take_face(o, g, f, group);
    for (bool added = true; added;) {
      added = false;
      for (std::int32_t h = f + 1; h <= nf; ++h)
        if (o.face_candidate(h) == 1 && marked_corners(o, g, h, group) >= 2) {
          take_face(o, g, h, group);
          added = true;
        }
    }
  }
}

// Grows the same kind of groups with a worklist and a node-to-face index instead of rescans: a
// candidate face is queued when its second corner is marked with the current group.
void group_cooling_faces(EditedLibraryObject& o, CoolingGroups& g) {
  start_groups(o, g);
  const std::int32_t nf = o.faces.face_count, n = o.node_count;
  // Node-to-face index, one entry per face corner, so that a face counts a node as often as it names it.
  std::vector<std::int32_t> first(std::size_t(n) + 2, 0), entries(std::size_t(4) * std::size_t(std::max(nf, 0)));
  // Counts how many corners name each node into first[k + 1]; the prefix sum then turns first[k]
  // into the start of node k's entries, e.g. node 1 in 3 corners and node 2 in 1 give first[1] =
  // 0, first[2] = 3, first[3] = 4.
  for (std::int32_t f = 1; f <= nf; ++f)
    for (int j = 1; j <= 4; ++j) ++first[std::size_t(o.faces.faces(j, f)) + 1];
  for (std::size_t k = 1; k < first.size(); ++k) first[k] += first[k - 1];
  // Write cursors, one per node, starting at each node's first entry.
  std::vector<std::int32_t> fill(first.begin(), first.end() - 1);
  for (std::int32_t f = 1; f <= nf; ++f)
    for (int j = 1; j <= 4; ++j) entries[std::size_t(fill[std::size_t(o.faces.faces(j, f))]++)] = f;
  // Marked-corner count of each face for the group being grown (stamped with the group).
  std::vector<std::int32_t> count(std::size_t(nf) + 1, 0), stamp(std::size_t(nf) + 1, 0);
  std::vector<std::int32_t> work;
  for (std::int32_t f = 1; f <= nf; ++f) {
    if (o.face_candidate(f) != 1) continue;
    const std::int32_t group = ++g.group_count;
    work.assign(1, f);
    o.face_candidate(f) = 0;  // queued: no second entry
    while (!work.empty()) {
      const std::int32_t h = work.back();
      work.pop_back();
      o.face_group(h) = group;
      for (int j = 1; j <= 4; ++j) {
        const std::int32_t k = o.faces.faces(j, h);
        // A node already marked for this group has already added to its faces' counts; visiting it
        // again would count them twice.
        if (g.node_group(k) == group) continue;
        g.node_group(k) = group;
        for (std::int32_t i = first[std::size_t(k)]; i < first[std::size_t(k) + 1]; ++i) {
          const std::int32_t q = entries[std::size_t(i)];
          if (o.face_candidate(q) != 1) continue;
          if (stamp[std::size_t(q)] != group) {
            stamp[std::size_t(q)] = group;
            count[std::size_t(q)] = 0;
          }
          // Only the step from 1 to 2 queues a face, and the cleared flag then keeps it out of
          // later scans, so each face is queued once.
          if (++count[std::size_t(q)] == 2) {
            o.face_candidate(q) = 0;
            work.push_back(q);
          }
        }
      }
    }
  }
}

// Returns false when nothing is loaded, no candidate group forms, or no group survives the tests
// below. It rewrites face_candidate and face_group, needs the faces to have been built at load,
// and only adds to cooling_marks, keeping existing marks.
bool identify_cooling_faces(EditedLibraryObject& o) {
  if (!o.complete) return false;
  const std::int32_t nf = o.faces.face_count, n = o.node_count;
  Box box;
  for (std::int32_t f = 1; f <= nf; ++f) {
    o.face_candidate(f) = 1;
    o.face_group(f) = 0;
    for (int j = 1; j <= 4; ++j)
      for (int a = 0; a < 3; ++a) {
        const float v = coordinate(o, a, o.faces.faces(j, f));
        box.lo[a] = std::min(box.lo[a], v);
        box.hi[a] = std::max(box.hi[a], v);
      }
  }
  // Faces in a plane of the box are no candidates.
  for (std::int32_t f = 1; f <= nf; ++f)
    for (int a = 0; a < 3; ++a) {
      // A face is dropped when all four corners lie within tolerance of the same box side on one
      // axis.
      bool above = true, below = true;
      for (int j = 1; j <= 4; ++j) {
        const float v = coordinate(o, a, o.faces.faces(j, f));
        above = above && v > box.hi[a] - tolerance;
        below = below && v < box.lo[a] + tolerance;
      }
      if (above || below) o.face_candidate(f) = 0;
    }
  CoolingGroups g;
  group_cooling_faces(o, g);
  if (g.group_count == 0) return false;
  // Per group: 0 dropped, 1 still in, 2 passed the score threshold below.
  std::vector<int> state(std::size_t(g.group_count) + 1, 0);
  // Reach test, then corner test, on the nodes by their last group.
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t m = g.node_group(k);
    if (m > 0 && (o.z(k) > box.hi[2] - tolerance || o.z(k) < box.lo[2] + tolerance)) state[std::size_t(m)] = 1;
  }
  if (std::count(state.begin(), state.end(), 1) == 0) return false;
  auto near = [&](int a, float v) { return v > box.hi[a] - tolerance || v < box.lo[a] + tolerance; };
  // A kept group with any node near a box corner on all three axes is dropped.
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t m = g.node_group(k);
    if (m > 0 && state[std::size_t(m)] == 1 && near(0, o.x(k)) && near(1, o.y(k)) && near(2, o.z(k)))
      state[std::size_t(m)] = 0;
  }
  const auto left = std::count(state.begin(), state.end(), 1);
  if (left == 0) return false;
  if (left > 1) {
    std::vector<std::array<float, 3>> v(std::size_t(g.group_count) + 1, std::array<float, 3>{0, 0, 0});
    std::vector<std::int32_t> summed(std::size_t(g.group_count) + 1, 0);
    for (std::int32_t f = 1; f <= nf; ++f) {
      const std::int32_t m = o.face_group(f);
      if (m <= 0 || state[std::size_t(m)] != 1) continue;
      const std::int32_t p1 = o.faces.faces(1, f), p2 = o.faces.faces(2, f), p3 = o.faces.faces(3, f),
                         p4 = o.faces.faces(4, f);
      // The face normal is the cross product of the two diagonals, scaled to unit length; a
      // degenerate face adds a zero vector but is still counted in summed.
      const float a[3] = {o.x(p3) - o.x(p1), o.y(p3) - o.y(p1), o.z(p3) - o.z(p1)};
      const float b[3] = {o.x(p4) - o.x(p2), o.y(p4) - o.y(p2), o.z(p4) - o.z(p2)};
      float c[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const float len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
      for (float& w : c) w = len > 1e-6f ? w / len : 0.0f;
      for (int d = 0; d < 3; ++d) v[std::size_t(m)][std::size_t(d)] += c[d];
      ++summed[std::size_t(m)];
    }
    std::vector<float> score(std::size_t(g.group_count) + 1, 0.0f);
    for (std::int32_t m = 1; m <= g.group_count; ++m) {
      if (state[std::size_t(m)] != 1) continue;
      auto& w = v[std::size_t(m)];
      // On a symmetric group the unit normals cancel, and what is left is rounding of the single-
      // precision sum; scaled up to unit length it would give the group an arbitrary direction and
      // score. A component within the rounding of its sum counts as 0.
      const float rounding = 1e-5f * float(summed[std::size_t(m)]);
      // e.g. 200 summed faces make any component with magnitude at most 0.002 count as 0.
      for (float& component : w)
        if (std::fabs(component) <= rounding) component = 0.0f;
      const float len = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      const float sx = len > 1e-6f ? w[0] / len : 0.0f, sy = len > 1e-6f ? w[1] / len : 0.0f;
      // The score is the projection of the group's mean normal on (-1, -1, 0)/sqrt(2), between -1
      // and 1; a normal of (-1, 0, 0) scores 0.707.
      score[std::size_t(m)] = -(sx + sy) * 0.70710677f;
    }
    std::int32_t best = 0;
    for (std::int32_t m = 1; m <= g.group_count; ++m)
      if (state[std::size_t(m)] == 1 && score[std::size_t(m)] > 0.0618f) state[std::size_t(m)] = 2;
    for (std::int32_t m = 1; m <= g.group_count; ++m)
      if (state[std::size_t(m)] == 2 && (best == 0 || score[std::size_t(m)] > score[std::size_t(best)])) best = m;
    // When no group passed, score is reused as each group's largest distance of a node from the
    // box's vertical centre line, and the smallest such distance wins, with ties going to the
    // lower group number.
    if (best == 0) {
      // Neither faces the axis clearly: the group nearest the box's vertical centre line wins.
      const float cx = (box.lo[0] + box.hi[0]) / 2, cy = (box.lo[1] + box.hi[1]) / 2;
      std::fill(score.begin(), score.end(), 0.0f);
      for (std::int32_t k = 1; k <= n; ++k) {
        const std::int32_t m = g.node_group(k);
        if (m <= 0 || state[std::size_t(m)] != 1) continue;
        const float d = std::sqrt((o.x(k) - cx) * (o.x(k) - cx) + (o.y(k) - cy) * (o.y(k) - cy));
        score[std::size_t(m)] = std::max(score[std::size_t(m)], d);
      }
      float least = 1e9f;
      for (std::int32_t m = 1; m <= g.group_count; ++m)
        if (state[std::size_t(m)] == 1 && score[std::size_t(m)] < least) {
          least = score[std::size_t(m)];
          best = m;
        }
    }
    for (std::int32_t m = 1; m <= g.group_count; ++m) state[std::size_t(m)] = m == best ? 1 : 0;
  }
  // At most one group has state 1 here; the loop picks it.
  std::int32_t chosen = 0;
  for (std::int32_t m = 1; m <= g.group_count && chosen == 0; ++m)
    if (state[std::size_t(m)] == 1) chosen = m;
  if (chosen == 0) return false;
  // The chosen group's faces become candidates again, and all their corners are marked as cooled.
  for (std::int32_t f = 1; f <= nf; ++f)
    if (o.face_group(f) == chosen) {
      o.face_candidate(f) = 1;
      for (int j = 1; j <= 4; ++j) o.cooling_marks(o.faces.faces(j, f)) = 1;
    }
  return true;
}

// Reserves six facets per element, clamped to INT32_MAX; a face gets the cooling material only
// when all four of its corners are marked.
void show_cooling_scene(const EditedLibraryObject& o, core::ProgramWide& program) {
  const std::int64_t facets = 6 * std::int64_t(o.element_count);
  program.scene_capacity = int(std::min<std::int64_t>(facets, INT32_MAX));
  kit::open_scene(o.node_count, facets, 2);
  kit::add_vertices(std::span<const float>(o.x.data(), std::size_t(o.node_count)),
                    std::span<const float>(o.y.data(), std::size_t(o.node_count)),
                    std::span<const float>(o.z.data(), std::size_t(o.node_count)));
  std::int32_t blue = 0, green = 0, red = 0;
  core::get_object_display_colour(1, blue, green, red);
  kit::define_material(1, kit::rgb(red, green, blue));
  const int* cool = casefiles::cooling_face_rgb;
  kit::define_material(2, kit::rgb(cool[0], cool[1], cool[2]));
  for (std::int32_t f = 1; f <= o.faces.face_count; ++f) {
    const int corners[4] = {o.faces.faces(1, f), o.faces.faces(2, f), o.faces.faces(3, f), o.faces.faces(4, f)};
    bool cooled = true;
    for (int c : corners) cooled = cooled && o.cooling_marks(c) == 1;
    kit::use_material(cooled ? 2 : 1);
    kit::add_facet(corners);
  }
  kit::close_scene();
}

// Opening shows a message for failures other than an unsupported type; closing resets the object.
// Every other action needs a complete object, and save writes the object file but not the
// companion.
bool run_electrode_cooling_tool(CoolingToolState& tool, core::ProgramWide& program, std::string_view object_path,
                                std::int32_t& mesh_type, CoolingToolAction action) {
  EditedLibraryObject& o = tool.object;
  if (action == CoolingToolAction::open) {
    const formats::Outcome r = load_library_object_for_edit(object_path, mesh_type, o);
    if (!r && r.status != formats::Status::unsupported)
      kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_object_file_text, cooling_tool_title);
    return bool(r);
  }
  if (action == CoolingToolAction::close) {
    o = EditedLibraryObject{};
    return true;
  }
  if (!o.complete) return false;
  switch (action) {
    case CoolingToolAction::automatic:
      if (!identify_cooling_faces(o)) return false;
      show_cooling_scene(o, program);
      return true;
    case CoolingToolAction::manual:
      kit::message_box(kit::bb_ok, kit::bi_information, manual_cooling_text, manual_cooling_title);
      show_cooling_scene(o, program);
      return true;
    case CoolingToolAction::remove:
      // Removal clears every mark, including marks that were read from the file.
      o.cooling_marks.fill(0);
      show_cooling_scene(o, program);
      return true;
    case CoolingToolAction::save: {
      std::string file;
      const formats::Outcome r = save_edited_library_object(object_path, o, {true, false}, file);
      if (!r) {
        const std::string text = "The file could not be written:\r\n" + file;
        kit::message_box(kit::bb_ok, kit::bi_exclamation, text, cooling_tool_title);
      }
      return bool(r);
    }
    default:
      return false;
  }
}

}  // namespace library
