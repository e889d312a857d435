#include "core/node_merge.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

#include "kernel_tools.hpp"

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

// Work arrays kept between calls.
struct MergeWork {
  std::vector<i32> new_number;   // of every old node, 1-based
  std::vector<i32> head;         // per grid slot: the newest keeper in it (0-based new index), -1 for none
  std::vector<i32> next;         // per keeper: the next older keeper of its slot
  std::vector<i32> far_keepers;  // keepers outside the grid, ascending
  std::vector<float> lengths;
};

// The box of the nodes inside the grid, and how many there are.
struct NodeBox {
  float lo[3] = {grid_limit, grid_limit, grid_limit};
  float hi[3] = {-grid_limit, -grid_limit, -grid_limit};
  std::size_t count = 0;
};

NodeBox node_box(const float* xyz, std::size_t nodes) {
  // Kept in locals: the compiler keeps a struct's members in memory across the loop.
  float lx = grid_limit, ly = grid_limit, lz = grid_limit, hx = -grid_limit, hy = -grid_limit, hz = -grid_limit;
  std::size_t count = 0;
  for (std::size_t l = 0; l < nodes; ++l) {
    const float x = xyz[3 * l], y = xyz[3 * l + 1], z = xyz[3 * l + 2];
    if (!(std::fabs(x) <= grid_limit && std::fabs(y) <= grid_limit && std::fabs(z) <= grid_limit)) continue;
    ++count;
    lx = std::min(lx, x);
    ly = std::min(ly, y);
    lz = std::min(lz, z);
    hx = std::max(hx, x);
    hy = std::max(hy, y);
    hz = std::max(hz, z);
  }
  return {{lx, ly, lz}, {hx, hy, hz}, count};
}

// A cell size near the typical element edge (median over a sample of element edges, as the
// largest axis difference), so that a cell holds about one node; with no usable edge, the nodes
// spread evenly over their box.
double typical_spacing(const i32* conn, i32 elements, i32 nodes, const float* xyz, const NodeBox& box,
                       std::vector<float>& lengths) {
  lengths.clear();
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
  if (!lengths.empty()) {
    std::nth_element(lengths.begin(), lengths.begin() + static_cast<std::ptrdiff_t>(lengths.size() / 2), lengths.end());
    return lengths[lengths.size() / 2];
  }
  double volume = 1.0;
  for (int a = 0; a < 3; ++a) volume *= static_cast<double>(box.hi[a]) - box.lo[a] + smallest_cell;
  return std::cbrt(volume / static_cast<double>(box.count));
}

// The lowest keeper of one slot's list (newest first) that coincides with p, or -1.
inline i32 lowest_in_list(i32 first, const i32* next, const float* xyz, const float* p) {
  i32 best = -1;
  for (i32 j = first; j >= 0; j = next[j])
    if (coincide(xyz + 3 * static_cast<std::size_t>(j), p)) best = j;
  return best;
}

// The lowest keeper in any slot near p that coincides with it, or -1.
i32 lowest_nearby(const UniformGrid& grid, const i32* head, const i32* next, const float* xyz, const float* p) {
  double lo[3], hi[3];
  for (int a = 0; a < 3; ++a) {
    lo[a] = static_cast<double>(p[a]) - search_margin;
    hi[a] = static_cast<double>(p[a]) + search_margin;
  }
  i32 best = -1;
  for_each_slot_in_box(grid, lo, hi, [&](std::size_t slot) {
    const i32 j = lowest_in_list(head[slot], next, xyz, p);
    if (j >= 0 && (best < 0 || j < best)) best = j;
  });
  return best;
}

// The first (lowest) keeper outside the grid that coincides with p, or -1.
inline i32 first_far_keeper(const std::vector<i32>& keepers, const float* xyz, const float* p) {
  for (i32 j : keepers)
    if (coincide(xyz + 3 * static_cast<std::size_t>(j), p)) return j;
  return -1;
}

// Settles the nodes in order: each joins the lowest earlier keeper that coincides with it, else
// is kept, closing up at once. The grid lists the keepers by their new index: a keeper's
// coordinates are already at their new place, and nothing past the node at hand is overwritten.
// Writes the new numbers and returns the count of keepers.
i32 settle_nodes(const UniformGrid& shared_grid, float* xyz, i32* node_pairs, std::size_t nodes, MergeWork& work) {
  const UniformGrid grid = shared_grid;  // a local copy stays in registers across the stores below
  i32* new_number = room(work.new_number, nodes);
  i32* head = filled_room(work.head, grid.slots, -1);
  i32* next = room(work.next, nodes);
  work.far_keepers.clear();
  const double reach_cells = grid_reach(grid, search_margin);
  std::size_t kept = 0;
  for (std::size_t l = 0; l < nodes; ++l) {
    const float p[3] = {xyz[3 * l], xyz[3 * l + 1], xyz[3 * l + 2]};
    const bool gridded = inside_grid(p);
    std::size_t slot = grid.slots;
    i32 keeper;
    if (!gridded) {
      keeper = first_far_keeper(work.far_keepers, xyz, p);
    } else {
      slot = grid_slot_alone(grid, p, reach_cells);
      keeper = slot < grid.slots ? lowest_in_list(head[slot], next, xyz, p) : lowest_nearby(grid, head, next, xyz, p);
    }
    if (keeper >= 0) {
      new_number[l] = keeper + 1;
      continue;
    }
    const std::size_t at = kept++;
    new_number[l] = static_cast<i32>(kept);
    if (at != l) {
      std::copy(p, p + 3, xyz + 3 * at);
      if (node_pairs) {
        node_pairs[2 * at] = node_pairs[2 * l];
        node_pairs[2 * at + 1] = node_pairs[2 * l + 1];
      }
    }
    if (!gridded) {
      work.far_keepers.push_back(static_cast<i32>(at));
      continue;
    }
    if (slot == grid.slots)
      slot = grid_slot(grid, grid_coord(grid, p[0], 0), grid_coord(grid, p[1], 1), grid_coord(grid, p[2], 2));
    next[at] = head[slot];
    head[slot] = static_cast<i32>(at);
  }
  return static_cast<i32>(kept);
}

// Element node numbers follow their nodes; numbers above the node count move down by the number
// of merged nodes, numbers below 1 stay.
void renumber_elements(i32* conn, i32 elements, i32 nodes, i32 kept, const i32* new_number) {
  const i32 merged = nodes - kept;
  const std::size_t entries = 8 * static_cast<std::size_t>(std::max(elements, 0));
  for (std::size_t k = 0; k < entries; ++k) {
    const i32 v = conn[k];
    const std::uint32_t u = static_cast<std::uint32_t>(v) - 1u;
    const bool listed = u < static_cast<std::uint32_t>(nodes);
    const i32 mapped = new_number[listed ? u : 0u];
    conn[k] = listed ? mapped : (v > nodes ? v - merged : v);
  }
}

}  // namespace

i32 merge_nodes_kernel(i32* connectivity, i32 element_count, i32 node_count, float* coordinates, i32* node_pairs) {
  if (node_count <= 1) return std::max(node_count, 0);
  thread_local MergeWork work;
  const std::size_t nodes = static_cast<std::size_t>(node_count);
  const NodeBox box = node_box(coordinates, nodes);
  UniformGrid grid;
  if (box.count > 0) {
    const double h = typical_spacing(connectivity, element_count, node_count, coordinates, box, work.lengths);
    grid = make_uniform_grid(box.lo, box.hi, h, smallest_cell, box.count);
  }
  const i32 kept = settle_nodes(grid, coordinates, node_pairs, nodes, work);
  if (kept < node_count) renumber_elements(connectivity, element_count, node_count, kept, work.new_number.data());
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
