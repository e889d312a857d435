/*
 * Groups connected objects and spreads a per-object flag across connected objects.
 * number_object_groups labels each solid object (kind 1 or 2), merges labels along join partners,
 * then lets coatings take their parent's group and interfaces the group of the object in column 1
 * of interface_objects. The group count goes in the slot after the last object.
 * propagate_object_flag clears the flag on interfaces and coatings, copies it from join partners,
 * then spreads each set flag of a solid along the layer links and backwards along joins. Missing
 * arrays and indices out of range read as 0 throughout.
 */
#include "core/object_groups.hpp"

#include <algorithm>
#include <vector>

namespace core {

namespace {

using i32 = std::int32_t;

// Absent arrays and indices outside 1..extent read as 0, so short input arrays behave like arrays
// padded with zeros.
inline i32 value_or_0(const OneBased<i32, 1>& a, i32 i) { return a.exists() && i >= 1 && i <= a.extent(1) ? a(i) : 0; }

inline bool solid(i32 kind) { return kind == 1 || kind == 2; }

constexpr i32 kind_coating = 3;
constexpr i32 kind_interface = -1;
// Row numbers in layer_links that the walks in propagate_object_flag follow.
constexpr int link_below = 4;
constexpr int link_above = 5;

}  // namespace

i32 number_object_groups(i32 case_object_count, const OneBased<i32, 2>& interface_objects,
                         const OneBased<i32, 1>& object_kind, const OneBased<i32, 1>& join_partner,
                         OneBased<i32, 1>& object_groups, const OneBased<i32, 1>& coating_parent) {
  const i32 n = std::max(case_object_count, 0);
  // Entries 1..n hold the groups and entry n + 1 the count, so the array is grown when shorter
  // than n + 1.
  if (object_groups.extent(1) < n + 1) object_groups.resize(n + 1, 0);
  std::vector<i32> group(static_cast<std::size_t>(n) + 1, 0);  // 1-based; entry 0 unused
  auto in_range = [n](i32 j) { return j >= 1 && j <= n; };

  i32 k = 0;
  // Solids get labels 1..k in index order; every other object starts in group 0.
  for (i32 i = 1; i <= n; ++i)
    if (solid(value_or_0(object_kind, i))) group[static_cast<std::size_t>(i)] = ++k;

  for (i32 i = 1; i <= n; ++i) {
    const i32 p = value_or_0(join_partner, i);
    if (!solid(value_or_0(object_kind, i)) || !in_range(p)) continue;
    const i32 a = group[static_cast<std::size_t>(i)], b = group[static_cast<std::size_t>(p)];
    if (a == b) continue;
    // The higher label is replaced by the lower and labels above it move down by one, so labels
    // stay dense. Example: joining groups 1 and 2 in 1, 2, 3 gives 1, 1, 2.
    const i32 lo = std::min(a, b), hi = std::max(a, b);
    for (i32 j = 1; j <= n; ++j) {
      i32& g = group[static_cast<std::size_t>(j)];
      if (g == hi)
        g = lo;
      else if (g > hi)
        --g;
    }
  }

  // Runs after all merges, so a coating takes its parent's final group; a parent outside 1..n
  // gives 0.
  for (i32 i = 1; i <= n; ++i)
    if (value_or_0(object_kind, i) == kind_coating) {
      const i32 c = value_or_0(coating_parent, i);
      group[static_cast<std::size_t>(i)] = in_range(c) ? group[static_cast<std::size_t>(c)] : 0;
    }

  const bool bases = interface_objects.exists() && interface_objects.extent(2) >= 1;
  for (i32 i = 1; i <= n; ++i)
    if (value_or_0(object_kind, i) == kind_interface) {
      // Rows beyond the first extent of interface_objects, or a base outside 1..n, give group 0.
      const i32 b = bases && i <= interface_objects.extent(1) ? interface_objects(i, 1) : 0;
      group[static_cast<std::size_t>(i)] = in_range(b) ? group[static_cast<std::size_t>(b)] : 0;
    }

  i32 count = 0;
  // Because merging keeps labels dense, the highest label equals the number of groups.
  for (i32 i = 1; i <= n; ++i) count = std::max(count, group[static_cast<std::size_t>(i)]);
  for (i32 i = 1; i <= n; ++i) object_groups(i) = group[static_cast<std::size_t>(i)];
  object_groups(n + 1) = count;
  return count;
}

void propagate_object_flag(i32 w, i32 m, i32 /*max_movements*/, i32 case_object_count, i32 /*weld_count*/,
                           const OneBased<i32, 2>& layer_links, const OneBased<i32, 1>& object_kind,
                           const OneBased<i32, 1>& join_partner, OneBased<i32, 3>& moved_object_flags) {
  // A tool or movement index outside the flag array leaves everything unchanged.
  if (!moved_object_flags.exists() || w < 1 || w > moved_object_flags.extent(1) || m < 1 ||
      m > moved_object_flags.extent(2))
    return;
  // Objects are limited to the third extent, so every flag(j) stays inside the array.
  const i32 n = std::clamp(case_object_count, 0, moved_object_flags.extent(3));
  auto flag = [&](i32 j) -> i32& { return moved_object_flags(w, m, j); };
  auto kind = [&](i32 j) { return value_or_0(object_kind, j); };
  auto in_range = [n](i32 j) { return j >= 1 && j <= n; };
  auto link = [&](int field, i32 j) {
    return layer_links.exists() && layer_links.extent(1) >= field && j <= layer_links.extent(2) ? layer_links(field, j)
                                                                                                : 0;
  };

  for (i32 i = 1; i <= n; ++i)
    if (kind(i) == kind_interface || kind(i) == kind_coating) flag(i) = 0;

  for (i32 i = 1; i <= n; ++i) {
    const i32 p = value_or_0(join_partner, i);
    // Copies run in index order, so a partner already updated earlier in this loop passes on its
    // new value.
    if (in_range(p)) flag(i) = flag(p);
  }

  std::vector<char> marked(static_cast<std::size_t>(n) + 1);
  // Each walk takes a fresh stamp, so seen needs no clearing between walks, and a cycle of links
  // ends when it meets an object stamped in the same walk.
  std::vector<i32> seen(static_cast<std::size_t>(n) + 1, 0);  // walk stamps
  i32 stamp = 0;
  // Walks one layer chain from `from` along `field`, marking; K follows electrodes and
  // workpieces when `k` is given.
  auto walk = [&](i32 from, int field, i32* k) {
    seen[static_cast<std::size_t>(from)] = ++stamp;
    for (i32 j = link(field, from); in_range(j) && seen[static_cast<std::size_t>(j)] != stamp; j = link(field, j)) {
      seen[static_cast<std::size_t>(j)] = stamp;
      marked[static_cast<std::size_t>(j)] = 1;
      // k ends as the last solid met, on the below chain first and then on the above chain; it
      // stays i when neither chain holds a solid.
      if (k && solid(kind(j))) *k = j;
    }
  };
  std::vector<char> was_k(static_cast<std::size_t>(n) + 1);

  for (i32 i = 1; i <= n; ++i) {
    if (!solid(kind(i)) || flag(i) != 1) continue;
    std::fill(marked.begin(), marked.end(), 0);
    marked[static_cast<std::size_t>(i)] = 1;
    i32 k = i;
    walk(i, link_below, &k);
    walk(i, link_above, &k);

    // Backwards along the joins; a ring ends at the first object that was K before.
    std::fill(was_k.begin(), was_k.end(), 0);
    was_k[static_cast<std::size_t>(k)] = 1;
    // Each round takes the lowest-numbered object whose join partner is k, marks it and both its
    // layer chains, and continues from it. The loop ends when no object joins to k.
    for (;;) {
      i32 j = 0;
      for (i32 x = 1; x <= n && j == 0; ++x)
        if (value_or_0(join_partner, x) == k) j = x;
      if (j == 0 || was_k[static_cast<std::size_t>(j)]) break;
      marked[static_cast<std::size_t>(j)] = 1;
      walk(j, link_below, nullptr);
      walk(j, link_above, nullptr);
      k = j;
      was_k[static_cast<std::size_t>(k)] = 1;
    }

    // Marks only set flags to 1 and never clear one. A solid with a higher index that is flagged
    // here is spread again later in the outer loop.
    for (i32 x = 1; x <= n; ++x)
      if (marked[static_cast<std::size_t>(x)]) flag(x) = 1;
  }
}

}  // namespace core
