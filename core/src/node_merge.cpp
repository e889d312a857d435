#include "core/node_merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "work_room.hpp"

namespace core {

namespace {

using i32 = std::int32_t;

// Nodes with a coordinate beyond this magnitude (or not finite) stay outside the grid. Floats
// this large are 64 apart, so such a node can never coincide with one inside.
constexpr float grid_limit = 1.0e9f;
// Half-width of the search box: safely above the largest exact difference that can pass the
// single-precision test (0.001f, rounded).
constexpr double search_margin = 0.0011;
constexpr double smallest_cell = 0.0025;

inline bool coincide(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) <= node_merge_tolerance && std::fabs(a[1] - b[1]) <= node_merge_tolerance &&
         std::fabs(a[2] - b[2]) <= node_merge_tolerance;
}

inline bool inside_grid(const float* p) {
  return std::fabs(p[0]) <= grid_limit && std::fabs(p[1]) <= grid_limit && std::fabs(p[2]) <= grid_limit;
}

// A cell size near the typical element edge (median over a sample of element edges, as the
// largest axis difference), so that a cell holds about one node.
double typical_spacing(const i32* conn, i32 elements, i32 nodes, const float* xyz) {
  std::vector<float> lengths;
  const i32 step = std::max<i32>(1, elements / 2048);
  for (i32 e = 0; e < elements; e += step) {
    const i32* el = conn + 8 * static_cast<std::size_t>(e);
    const int ends[3] = {1, 3, 4};  // edges 1-2, 1-4, 1-5
    for (int k : ends) {
      const i32 a = el[0], b = el[k];
      if (a < 1 || a > nodes || b < 1 || b > nodes) continue;
      const float* p = xyz + 3 * static_cast<std::size_t>(a - 1);
      const float* q = xyz + 3 * static_cast<std::size_t>(b - 1);
      const float d = std::max({std::fabs(p[0] - q[0]), std::fabs(p[1] - q[1]), std::fabs(p[2] - q[2])});
      if (std::isfinite(d) && d > 0.0f) lengths.push_back(d);
    }
  }
  if (lengths.empty()) return 0.0;
  std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
  return lengths[lengths.size() / 2];
}

}  // namespace

namespace {

// Work arrays kept between calls (fresh memory of this size costs more in page faults than the
// search itself).
struct MergeWork {
  std::vector<i32> target;          // keeper (0-based) of each node, -1 for a keeper; later the new number
  std::vector<std::uint32_t> home;  // bucket of each node inside the grid
  std::vector<i32> start, members;
  std::vector<float> member_xyz;
  std::vector<std::pair<i32, i32>> pairs;
  std::vector<i32> pair_start, partners;
  std::vector<i32> far_keepers;
};

}  // namespace

i32 merge_nodes_kernel(i32* connectivity, i32 element_count, i32 node_count, float* coordinates, i32* node_pairs) {
  if (node_count <= 1) return std::max(node_count, 0);
  thread_local MergeWork work;
  const std::size_t n = static_cast<std::size_t>(node_count);
  const float* xyz = coordinates;
  i32* target = room(work.target, n);
  std::fill(target, target + n, -1);

  // Bounding box of the nodes inside the grid.
  float lo_f[3] = {grid_limit, grid_limit, grid_limit};
  float hi_f[3] = {-grid_limit, -grid_limit, -grid_limit};
  std::size_t gridded = 0;
  for (std::size_t l = 0; l < n; ++l) {
    const float* p = xyz + 3 * l;
    if (!inside_grid(p)) continue;
    ++gridded;
    for (int a = 0; a < 3; ++a) {
      lo_f[a] = std::min(lo_f[a], p[a]);
      hi_f[a] = std::max(hi_f[a], p[a]);
    }
  }

  bool any_merged = false;
  if (gridded > 0) {
    double h = typical_spacing(connectivity, element_count, node_count, xyz);
    if (h <= 0.0) {  // no usable element edge: spread the nodes evenly over their box
      double volume = 1.0;
      for (int a = 0; a < 3; ++a) volume *= static_cast<double>(hi_f[a]) - lo_f[a] + smallest_cell;
      h = std::cbrt(volume / static_cast<double>(gridded));
    }
    h = std::max(h, smallest_cell);
    // The origin sits half a cell below the box, so the nodes of a regular mesh lie in the middle
    // of their cells and their search boxes rarely reach a neighbour cell.
    double lo[3], extent[3];
    auto cells_of = [&](double size) {
      double c = 1.0;
      for (int a = 0; a < 3; ++a) c *= std::floor((static_cast<double>(hi_f[a]) - lo_f[a]) / size + 0.5) + 1.0;
      return c;
    };
    // A dense grid while it stays within a few cells per node (a cell up to twice the spacing),
    // else cells hashed into buckets: a shared bucket only adds candidates.
    const double cell_limit = 4.0 * static_cast<double>(gridded) + 1024.0;
    bool dense = false;
    for (double size = h; size <= 2.0 * h * (1.0 + 1e-9); size *= 1.25)
      if (cells_of(size) <= cell_limit) {
        dense = true;
        h = size;
        break;
      }
    const double inv = 1.0 / h;
    long long dims[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = static_cast<double>(lo_f[a]) - 0.5 * h;
      extent[a] = static_cast<double>(hi_f[a]) - lo[a];
      dims[a] = static_cast<long long>(std::floor(extent[a] * inv)) + 1;
    }
    std::size_t buckets = 16;
    if (dense)
      buckets = static_cast<std::size_t>(dims[0] * dims[1] * dims[2]);
    else
      while (buckets < 2 * gridded) buckets *= 2;

    auto cell_coord = [&](double c, int a) {
      const long long k = static_cast<long long>(std::floor((c - lo[a]) * inv));
      return std::clamp<long long>(k, 0, dims[a] - 1);
    };
    auto bucket_of = [&](long long ix, long long iy, long long iz) -> std::size_t {
      if (dense) return static_cast<std::size_t>(ix + dims[0] * (iy + dims[1] * iz));
      std::uint64_t k = static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull ^
                        static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full ^
                        static_cast<std::uint64_t>(iz) * 0x165667B19E3779F9ull;
      k ^= k >> 29;
      return static_cast<std::size_t>(k) & (buckets - 1);
    };
    // Calls visit(b) with the bucket of every cell within the search margin of p.
    auto for_each_nearby_bucket = [&](const float* p, auto&& visit) {
      long long from[3], to[3];
      for (int a = 0; a < 3; ++a) {
        from[a] = cell_coord(static_cast<double>(p[a]) - search_margin, a);
        to[a] = cell_coord(static_cast<double>(p[a]) + search_margin, a);
      }
      for (long long iz = from[2]; iz <= to[2]; ++iz)
        for (long long iy = from[1]; iy <= to[1]; ++iy)
          for (long long ix = from[0]; ix <= to[0]; ++ix) visit(bucket_of(ix, iy, iz));
    };

    // Nodes per bucket in ascending order.
    i32* start = room(work.start, buckets + 1);
    std::fill(start, start + buckets + 1, 0);
    std::uint32_t* home = room(work.home, n);
    for (std::size_t l = 0; l < n; ++l) {
      const float* p = xyz + 3 * l;
      if (!inside_grid(p)) continue;
      const std::size_t b = bucket_of(cell_coord(p[0], 0), cell_coord(p[1], 1), cell_coord(p[2], 2));
      home[l] = static_cast<std::uint32_t>(b);
      ++start[b + 1];
    }
    for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    i32* members = room(work.members, gridded);
    float* member_xyz = room(work.member_xyz, 3 * gridded);
    // Fill from the back with a decreasing cursor, which leaves each start[b] at its bucket's
    // first member and keeps the members ascending. The coordinates are copied along, so the
    // search below reads memory in grid order whatever the numbering.
    for (std::size_t l = n; l-- > 0;) {
      const float* p = xyz + 3 * l;
      if (!inside_grid(p)) continue;
      const std::size_t k = static_cast<std::size_t>(--start[home[l] + 1]);
      members[k] = static_cast<i32>(l);
      member_xyz[3 * k] = p[0];
      member_xyz[3 * k + 1] = p[1];
      member_xyz[3 * k + 2] = p[2];
    }
    // start[b + 1] now is the first member of bucket b.
    auto first_member = [&](std::size_t b) { return start[b + 1]; };
    auto end_member = [&](std::size_t b) { return b + 2 <= buckets ? start[b + 2] : static_cast<i32>(gridded); };

    // Every coinciding pair (j < l), found bucket by bucket. The keeper of l is then its lowest
    // partner that is itself kept, settled in node order. Clusters of very many coinciding nodes
    // would make the pair list quadratic: past a budget the search runs in node order instead.
    std::vector<std::pair<i32, i32>>& pairs = work.pairs;  // (l, j)
    pairs.clear();
    const std::size_t budget = 4 * n + 4096;
    bool within_budget = true;
    for (std::size_t hb = 0; hb < buckets && within_budget; ++hb) {
      for (i32 k = first_member(hb), kend = end_member(hb); k < kend; ++k) {
        const i32 l = members[static_cast<std::size_t>(k)];
        const float* p = member_xyz + 3 * static_cast<std::size_t>(k);
        for_each_nearby_bucket(p, [&](std::size_t b) {
          for (i32 q = first_member(b), stop = end_member(b); q < stop; ++q) {
            const i32 j = members[static_cast<std::size_t>(q)];
            if (j >= l) break;
            if (coincide(member_xyz + 3 * static_cast<std::size_t>(q), p)) pairs.emplace_back(l, j);
          }
        });
        if (pairs.size() > budget) {
          within_budget = false;
          break;
        }
      }
    }

    if (within_budget) {
      if (!pairs.empty()) {
        // Partners grouped by l (a counting sort); a bucket shared by two cells can list a pair
        // twice, which the minimum does not mind.
        i32* until = room(work.pair_start, n + 1);  // until[l]: end of l's partners
        std::fill(until, until + n + 1, 0);
        for (const auto& pr : pairs) ++until[static_cast<std::size_t>(pr.first) + 1];
        for (std::size_t l = 0; l < n; ++l) until[l + 1] += until[l];
        i32* partner = room(work.partners, pairs.size());
        for (const auto& pr : pairs) partner[until[static_cast<std::size_t>(pr.first)]++] = pr.second;
        for (std::size_t l = 0; l < n; ++l) {
          const i32 from = l == 0 ? 0 : until[l - 1];
          i32 best = static_cast<i32>(l);
          for (i32 q = from; q < until[l]; ++q)
            if (partner[q] < best && target[partner[q]] < 0) best = partner[q];
          if (best < static_cast<i32>(l)) {
            target[l] = best;
            any_merged = true;
          }
        }
      }
    } else {
      for (std::size_t l = 0; l < n; ++l) {
        const float* p = xyz + 3 * l;
        if (!inside_grid(p)) continue;
        i32 best = static_cast<i32>(l);  // candidates must lie below l and below the best so far
        for_each_nearby_bucket(p, [&](std::size_t b) {
          for (i32 k = first_member(b), stop = end_member(b); k < stop; ++k) {
            const i32 j = members[static_cast<std::size_t>(k)];
            if (j >= best) break;
            if (target[j] >= 0) continue;
            if (coincide(member_xyz + 3 * static_cast<std::size_t>(k), p)) {
              best = j;  // the lowest passing keeper of this bucket
              break;
            }
          }
        });
        if (best < static_cast<i32>(l)) {
          target[l] = best;
          any_merged = true;
        }
      }
    }
  }

  // Nodes outside the grid meet only each other.
  if (gridded < n) {
    std::vector<i32>& keepers = work.far_keepers;
    keepers.clear();
    for (std::size_t l = 0; l < n; ++l) {
      const float* p = xyz + 3 * l;
      if (inside_grid(p)) continue;
      for (i32 j : keepers)
        if (coincide(xyz + 3 * static_cast<std::size_t>(j), p)) {
          target[l] = j;
          any_merged = true;
          break;
        }
      if (target[l] < 0) keepers.push_back(static_cast<i32>(l));
    }
  }
  if (!any_merged) return node_count;

  // New numbers (1-based) of every old node, in place of the targets; a merged node takes its
  // keeper's, which is already renumbered since the keeper comes first. Compaction goes along.
  i32 kept = 0;
  for (std::size_t l = 0; l < n; ++l) {
    if (target[l] >= 0) {
      target[l] = target[static_cast<std::size_t>(target[l])];
      continue;
    }
    const std::size_t to = static_cast<std::size_t>(kept);
    target[l] = ++kept;
    if (to != l) {
      coordinates[3 * to] = coordinates[3 * l];
      coordinates[3 * to + 1] = coordinates[3 * l + 1];
      coordinates[3 * to + 2] = coordinates[3 * l + 2];
      if (node_pairs) {
        node_pairs[2 * to] = node_pairs[2 * l];
        node_pairs[2 * to + 1] = node_pairs[2 * l + 1];
      }
    }
  }
  const i32 merged = node_count - kept;
  const std::size_t entries = 8 * static_cast<std::size_t>(std::max(element_count, 0));
  for (std::size_t k = 0; k < entries; ++k) {
    const i32 v = connectivity[k];
    if (v >= 1 && v <= node_count)
      connectivity[k] = target[static_cast<std::size_t>(v - 1)];
    else if (v > node_count)
      connectivity[k] = v - merged;
  }
  return kept;
}

namespace {

void merge_with(OneBased<i32, 2>& conn, i32 element_count, i32 node_count_in, i32& node_count_out,
                OneBased<float, 2>& coords, OneBased<i32, 2>* pairs) {
  node_count_out = node_count_in;
  // Arrays shorter than the counts are a caller's fault: leave everything as it is.
  const bool fits = coords.exists() && coords.extent(1) == 3 && coords.extent(2) >= node_count_in &&
                    (!pairs || (pairs->exists() && pairs->extent(1) == 2 && pairs->extent(2) >= node_count_in)) &&
                    (element_count <= 0 || (conn.exists() && conn.extent(1) == 8 && conn.extent(2) >= element_count));
  if (!fits || node_count_in <= 1) return;
  node_count_out = merge_nodes_kernel(conn.data(), std::max(element_count, 0), node_count_in, coords.data(),
                                      pairs ? pairs->data() : nullptr);
}

}  // namespace

void merge_coincident_nodes(OneBased<i32, 2>& element_connectivity, i32 element_count, i32 node_count_in,
                            i32& node_count_out, OneBased<float, 2>& coordinates) {
  merge_with(element_connectivity, element_count, node_count_in, node_count_out, coordinates, nullptr);
}

void merge_coincident_nodes_with_node_data(OneBased<i32, 2>& element_connectivity, i32 element_count, i32 node_count_in,
                                           i32& node_count_out, OneBased<float, 2>& coordinates,
                                           OneBased<i32, 2>& node_kind_pairs) {
  merge_with(element_connectivity, element_count, node_count_in, node_count_out, coordinates, &node_kind_pairs);
}

void flip_object_mesh(i32 axis, OneBased<i32, 2>& element_connectivity, i32 element_count, i32 node_count,
                      OneBased<float, 1>& x, OneBased<float, 1>& y, OneBased<float, 1>& z) {
  if (axis < 1 || axis > 3) return;
  OneBased<float, 1>& c = axis == 1 ? x : (axis == 2 ? y : z);
  const i32 nodes = c.exists() ? std::clamp(node_count, 0, c.extent(1)) : 0;
  float* v = c.data();
  // The minimum starts at +infinity, so coordinates beyond any fixed bound mirror correctly too.
  float a = std::numeric_limits<float>::infinity();
  for (i32 k = 0; k < nodes; ++k)
    if (v[k] < a) a = v[k];
  for (i32 k = 0; k < nodes; ++k) v[k] = -v[k];
  float b = std::numeric_limits<float>::infinity();
  for (i32 k = 0; k < nodes; ++k)
    if (v[k] < b) b = v[k];
  const float shift = a - b;
  for (i32 k = 0; k < nodes; ++k) v[k] = v[k] + shift;

  const i32 elements = element_connectivity.exists() && element_connectivity.extent(1) == 8
                           ? std::clamp(element_count, 0, element_connectivity.extent(2))
                           : 0;
  i32* conn = element_connectivity.data();
  for (i32 e = 0; e < elements; ++e) {
    i32* el = conn + 8 * static_cast<std::size_t>(e);
    std::swap(el[0], el[1]);
    std::swap(el[2], el[3]);
    std::swap(el[4], el[5]);
    std::swap(el[6], el[7]);
  }
}

}  // namespace core
