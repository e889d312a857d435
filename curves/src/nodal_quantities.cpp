// The 33 nodal quantities, their titles and the selection lists of the nodal curves; the surface nodes of
// every object; the cylindrical coordinates.
#include <algorithm>
#include <cmath>

#include "curves/nodal_curves.hpp"

namespace curves {

namespace {

// The titles are indexed by quantity index minus 1. Their order matches nodal_quantity_index and
// the value order read_step fills: 0 peak temperature, 2–4 coordinates, 10–17 stress, 18–24 strain
// and 25–32 strain rate.
constexpr std::string_view titles[nodal_quantity_count] = {
    "Peak temperature [C]",
    "Damage factor [ ]",
    "Coordinate X [mm]",
    "Coordinate Y [mm]",
    "Coordinate Z [mm]",
    "Temperature [C]",
    "Current density [A/mm^2]",
    "Velocity X [mm/s]",
    "Velocity Y [mm/s]",
    "Velocity Z [mm/s]",
    "Stress X [MPa]",
    "Stress Y [MPa]",
    "Stress Z [MPa]",
    "Stress XY [MPa]",
    "Stress YZ [MPa]",
    "Stress ZX [MPa]",
    "Effective stress [MPa]",
    "Average stress [MPa]",
    "Strain X [ ]",
    "Strain Y [ ]",
    "Strain Z [ ]",
    "Strain XY [ ]",
    "Strain YZ [ ]",
    "Strain ZX [ ]",
    "Effective strain [ ]",
    "Strain rate X [1/s]",
    "Strain rate Y [1/s]",
    "Strain rate Z [1/s]",
    "Strain rate XY [1/s]",
    "Strain rate YZ [1/s]",
    "Strain rate ZX [1/s]",
    "Effective strain rate [1/s]",
    "Volumetric strain rate [1/s]",
};

constexpr const char* group_names[9] = {"Peak temperature", "Damage factor",   "Coordinate",
                                        "Temperature",      "Current density", "Velocity",
                                        "Stress",           "Strain",          "Strain rate"};

// The text is cut to w and then padded with spaces to exactly w. For example, "Effective" at width
// 24 gets 15 trailing spaces.
std::string padded(std::string_view s, std::size_t w) {
  std::string out(s.substr(0, std::min(s.size(), w)));
  out.resize(w, ' ');
  return out;
}

}  // namespace

// The single-quantity groups 1, 2, 4 and 5, and unknown groups, give 0.
int nodal_component_count(int group) {
  switch (group) {
    case 3:
    case 6:
      return 3;
    case 7:
    case 9:
      return 8;
    case 8:
      return 7;
    default:
      return 0;
  }
}

int nodal_quantity_index(int group, int component) {
  // The component is clamped into 1..count, and single groups clamp to 1. For example, group 7
  // with component 8 gives 18 (average stress), group 8 with component 1 gives 19, and group 9
  // with component 9 clamps to 8 and gives 33.
  const int c = std::clamp(component, 1, std::max(nodal_component_count(group), 1));
  switch (group) {
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return 2 + c;
    case 4:
      return 6;
    case 5:
      return 7;
    case 6:
      return 7 + c;
    case 7:
      return 10 + c;
    case 8:
      return 18 + c;
    case 9:
      return 25 + c;
    default:
      return 0;
  }
}

std::string_view nodal_y_title(int index) {
  // An index outside 1..33 gives an empty view.
  if (index < 1 || index > nodal_quantity_count) return {};
  return titles[index - 1];
}

std::vector<std::string> nodal_group_items(int result_kind) {
  std::vector<std::string> items;
  // Group 2 is listed only when result_kind is 2, so other kinds give eight entries.
  for (int g = 1; g <= 9; ++g)
    if (g != 2 || result_kind == 2) items.push_back(padded(group_names[g - 1], 24));
  return items;
}

// Without the damage entry, entries after the first move up one group. For example, with kind 1,
// entry 2 gives group 3 (Coordinate).
int nodal_group_of_entry(int entry, int result_kind) { return result_kind == 2 || entry <= 1 ? entry : entry + 1; }

// This is the inverse: with kind 1, group 3 gives entry 2. Group 2 gives entry 1, which maps back
// to group 1.
int nodal_entry_of_group(int group, int result_kind) { return result_kind == 2 || group <= 1 ? group : group - 1; }

std::vector<std::string> nodal_component_items(int group) {
  static constexpr const char* directions[6] = {"x - component",  "y - component",  "z - component",
                                                "xy - component", "yz - component", "zx - component"};
  std::vector<std::string> items;
  const int n = nodal_component_count(group);
  // Groups 3 and 6 give x, y and z. Groups 7–9 give six directions plus named extras, which add up
  // to 8, 7 and 8 items, matching nodal_component_count.
  for (int k = 0; k < std::min(n, 6); ++k) items.push_back(padded(directions[k], 24));
  if (group == 7 || group == 8 || group == 9) items.push_back(padded("Effective", 24));
  if (group == 7) items.push_back(padded("Average", 24));
  if (group == 9) items.push_back(padded("Volumetric", 24));
  return items;
}

// --- surface nodes ----------------------------------------------------------------------------------------

int ObjectSurfaceNodeTable::count(int object) const {
  if (object < 1 || object > object_count()) return 0;
  return static_cast<int>(rows[std::size_t(object - 1)].size());
}

std::int32_t ObjectSurfaceNodeTable::node(int object, int entry) const {
  // An entry beyond the count is rejected before indexing. This includes any entry of an invalid
  // object, whose count is 0.
  if (entry < 1 || entry > count(object)) return 0;
  return rows[std::size_t(object - 1)][std::size_t(entry - 1)];
}

int ObjectSurfaceNodeTable::entry_of(int object, std::int32_t n) const {
  if (object < 1 || object > object_count()) return 0;
  const auto& row = rows[std::size_t(object - 1)];
  const auto it = std::lower_bound(row.begin(), row.end(), n);
  return it != row.end() && *it == n ? static_cast<int>(it - row.begin()) + 1 : 0;
}

ObjectSurfaceNodeTable build_object_surface_node_table(int object_count, int node_count, int face_count,
                                                       std::span<const std::int32_t> faces,
                                                       std::span<const std::int32_t> face_owner,
                                                       std::span<const std::int32_t> element_object) {
  ObjectSurfaceNodeTable t;
  object_count = std::max(object_count, 0);
  node_count = std::max(node_count, 0);
  t.rows.resize(std::size_t(object_count));
  // The face count is limited by face_count, by the number of whole quads in faces and by the size
  // of face_owner, so the reads below stay in range.
  const std::size_t fc = std::min({std::size_t(std::max(face_count, 0)), faces.size() / 4, face_owner.size()});
  // The object of each face, then the nodes of each object: a stamp per node keeps each node once per
  // object, a sort per row puts the rows in ascending order.
  std::vector<int> face_object(fc, 0);
  std::vector<std::size_t> per_object(std::size_t(object_count) + 1, 0);
  for (std::size_t f = 0; f < fc; ++f) {
    const std::int32_t e = face_owner[f];
    // A face whose owner element or object is out of range is skipped and keeps object 0.
    if (e < 1 || std::size_t(e) > element_object.size()) continue;
    const std::int32_t o = element_object[std::size_t(e - 1)];
    if (o < 1 || o > object_count) continue;
    face_object[f] = o;
    per_object[std::size_t(o)] += 4;
  }
  std::vector<int> stamp(std::size_t(node_count) + 1, 0);
  // Faces grouped by object (counting sort), so that each object's nodes are collected in one pass.
  std::vector<std::size_t> start(std::size_t(object_count) + 2, 0);
  // These are prefix sums: the faces of object o occupy order[start[o], start[o+1]). For example,
  // 2 faces of object 1 and 3 faces of object 2 give start = {0, 0, 2, 5}.
  for (int o = 1; o <= object_count; ++o)
    start[std::size_t(o) + 1] = start[std::size_t(o)] + per_object[std::size_t(o)] / 4;
  std::vector<std::size_t> order(start[std::size_t(object_count) + 1]);
  {
    // fill advances per placement while start stays intact for the collection loop.
    std::vector<std::size_t> fill(start.begin(), start.end());
    for (std::size_t f = 0; f < fc; ++f)
      if (face_object[f] > 0) order[fill[std::size_t(face_object[f])]++] = f;
  }
  for (int o = 1; o <= object_count; ++o) {
    auto& row = t.rows[std::size_t(o - 1)];
    row.reserve(per_object[std::size_t(o)]);
    for (std::size_t i = start[std::size_t(o)]; i < start[std::size_t(o) + 1]; ++i) {
      const std::size_t f = order[i];
      for (int c = 0; c < 4; ++c) {
        const std::int32_t n = faces[4 * f + std::size_t(c)];
        // stamp holds the last object that took each node. Objects are processed in order, so a
        // stamp equal to o means the node is already in this row. Nodes outside 1..node_count are
        // skipped.
        if (n < 1 || n > node_count || stamp[std::size_t(n)] == o) continue;
        stamp[std::size_t(n)] = o;
        row.push_back(n);
      }
    }
    std::sort(row.begin(), row.end());
  }
  return t;
}

// --- coordinates ------------------------------------------------------------------------------------------

void to_cylindrical_coordinates(float x, float y, float& r, float& s) {
  r = std::sqrt(x * x + y * y);
  const float limit = 0.0001f;
  // For x near zero, the angle comes from the sign of y: 90, 270, or 0 at the origin.
  if (x > -limit && x < limit) {
    s = y < -limit ? 270.0f : (y > limit ? 90.0f : 0.0f);
  } else if (x <= -limit) {
    // atan gives -90..90, so adding 180 covers the left half. For example, (-1, 1) gives -45 + 180
    // = 135.
    s = std::atan(y / x) * 180.0f / nodal_pi + 180.0f;
  } else {
    s = std::atan(y / x) * 180.0f / nodal_pi;
    // In the lower right quadrant, atan is negative, so 360 is added, keeping s in [0, 360). For
    // example, (1, -1) gives 315.
    if (y < 0.0f) s = s + 360.0f;
  }
}

void to_cartesian_coordinates(float r, float s, float& x, float& y) {
  // Degrees are converted to radians, which reverses to_cylindrical_coordinates.
  const float a = nodal_pi * s / 180.0f;
  x = r * std::cos(a);
  y = r * std::sin(a);
}

}  // namespace curves
