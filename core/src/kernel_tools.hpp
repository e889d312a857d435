#pragma once
// Building blocks of the mesh kernels: work arrays kept between calls, bucketing by counting
// sort, and a uniform grid that narrows a search to nearby cells.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace core {

// ---- Work arrays ----------------------------------------------------------------------------
// Kernels keep their work arrays between calls (thread_local), and the arrays only grow: fresh
// memory of a large mesh's size costs more in page faults than the work itself.

// Asks the system to back the whole 2 MB pages of [p, p + bytes) with huge pages when first touched
// (a hint; nothing where the system does not offer it).
inline void prefer_huge_pages(void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
  if (bytes < 2 * huge) return;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(p) + huge - 1) / huge * huge;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes) / huge * huge;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// The data of v, made to hold at least n entries (what it held is not cleared).
template <typename T>
T* room(std::vector<T>& v, std::size_t n) {
  if (v.size() < n) {
    if (n > v.capacity()) {
      // New room of several MB is backed by huge pages when first touched: a fraction of the faults.
      std::vector<T> fresh;
      fresh.reserve(n);
      prefer_huge_pages(fresh.data(), n * sizeof(T));
      fresh.assign(v.begin(), v.end());
      v.swap(fresh);
    }
    v.resize(n);
  }
  return v.data();
}

// The same with the first n entries set to value.
template <typename T>
T* filled_room(std::vector<T>& v, std::size_t n, T value) {
  T* p = room(v, n);
  std::fill(p, p + n, value);
  return p;
}

// ---- Bucketing ------------------------------------------------------------------------------
// A counting sort that keeps the items' order within each bucket, in three steps:
//   Index* bound = filled_room(work, buckets + 1, Index{0});
//   for every item:                 ++bound[bucket];
//   counts_to_ends(bound, buckets);
//   for every item, last to first:  place = --bound[bucket];
// after which bucket b holds places bound[b] .. bound[b + 1] - 1.

template <typename Index>
void counts_to_ends(Index* bound, std::size_t buckets) {
  Index sum = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    sum += bound[b];
    bound[b] = sum;
  }
  bound[buckets] = sum;
}

// The three steps for items 0..items-1: bucket_of(i) < buckets names the bucket of item i (it is
// called twice per item), and place(i, at) receives the item's place. Returns the bounds.
template <typename Index, typename BucketOf, typename Place>
Index* bucket_items(std::vector<Index>& work, std::size_t buckets, std::size_t items, BucketOf&& bucket_of,
                    Place&& place) {
  Index* bound = filled_room(work, buckets + 1, Index{0});
  for (std::size_t i = 0; i < items; ++i) ++bound[bucket_of(i)];
  counts_to_ends(bound, buckets);
  for (std::size_t i = items; i-- > 0;) place(i, static_cast<std::size_t>(--bound[bucket_of(i)]));
  return bound;
}

// ---- Uniform grid ---------------------------------------------------------------------------
// A grid used only as a filter. On each axis a coordinate c lies in cell floor((c - origin) /
// size), clamped to the grid; that is monotone in c, so every point of a box lies in a cell the
// box's corner cells span, whatever rounding or clamping did. Cells are numbered densely, or,
// when that would take too many, hashed into a power-of-two number of slots: cells sharing a
// slot only add candidates.

struct UniformGrid {
  double origin[3] = {0.0, 0.0, 0.0};
  double size = 1.0, inverse_size = 1.0;
  std::int64_t dims[3] = {1, 1, 1};
  double dims_real[3] = {1.0, 1.0, 1.0};  // the same as reals, for the quick test
  std::size_t slots = 1;                  // dense: dims[0] * dims[1] * dims[2]
  bool hashed = false;
  double rounding = 0.0;  // bound of the rounding of (c - origin) / size, in cells, inside the grid
};

// A grid over the box lo..hi holding `points` points, with cells of about `size` (at least
// smallest_size), its origin half a cell below lo so that the nodes of a regular mesh of that
// spacing sit in the middle of their cells. Dense while that takes at most a few cells per point
// (a cell may grow to twice `size` for it), hashed otherwise.
UniformGrid make_uniform_grid(const float lo[3], const float hi[3], double size, double smallest_size,
                              std::size_t points);

// The cell of coordinate c on one axis.
inline std::int64_t grid_coord(const UniformGrid& g, double c, int axis) {
  const double t = (c - g.origin[axis]) * g.inverse_size;
  if (!(t >= 0.0)) return 0;
  if (t >= static_cast<double>(g.dims[axis])) return g.dims[axis] - 1;
  return static_cast<std::int64_t>(t);
}

inline std::size_t grid_slot(const UniformGrid& g, std::int64_t ix, std::int64_t iy, std::int64_t iz) {
  if (!g.hashed) return static_cast<std::size_t>(ix + g.dims[0] * (iy + g.dims[1] * iz));
  std::uint64_t k = static_cast<std::uint64_t>(ix) * 0x9E3779B97F4A7C15ull ^
                    static_cast<std::uint64_t>(iy) * 0xC2B2AE3D27D4EB4Full ^
                    static_cast<std::uint64_t>(iz) * 0x165667B19E3779F9ull;
  k ^= k >> 29;
  return static_cast<std::size_t>(k) & (g.slots - 1);
}

// Calls visit(slot) for every cell of the box lo..hi (a slot shared by several of its cells
// comes once per cell).
template <typename Visit>
void for_each_slot_in_box(const UniformGrid& g, const double lo[3], const double hi[3], Visit&& visit) {
  std::int64_t from[3], to[3];
  for (int a = 0; a < 3; ++a) {
    from[a] = grid_coord(g, lo[a], a);
    to[a] = grid_coord(g, hi[a], a);
  }
  for (std::int64_t iz = from[2]; iz <= to[2]; ++iz)
    for (std::int64_t iy = from[1]; iy <= to[1]; ++iy)
      for (std::int64_t ix = from[0]; ix <= to[0]; ++ix) visit(grid_slot(g, ix, iy, iz));
}

// The reach of a search box (half its width) in cells, widened by the rounding bound, for
// grid_slot_alone.
inline double grid_reach(const UniformGrid& g, double reach) { return reach * g.inverse_size + g.rounding; }

// The slot of point p when the box p +- reach (reach_cells = grid_reach(g, reach)) lies in p's
// cell alone, else the number of slots. The quick test for the common case of for_each_slot_in_box:
// it rejects a cell whose border lies within the widened reach, and a clamped coordinate.
inline std::size_t grid_slot_alone(const UniformGrid& g, const float* p, double reach_cells) {
  std::int64_t k[3];
  bool alone = true;
  const double far_side = 1.0 - reach_cells;
  for (int a = 0; a < 3; ++a) {
    const double t = (static_cast<double>(p[a]) - g.origin[a]) * g.inverse_size;
    // Clamped before the conversion; a clamped t leaves a fraction outside [0, 1).
    k[a] = static_cast<std::int64_t>(std::min(std::max(t, 0.0), g.dims_real[a] - 1.0));
    const double f = t - static_cast<double>(k[a]);
    alone = alone & (f >= reach_cells) & (f <= far_side);
  }
  return alone ? grid_slot(g, k[0], k[1], k[2]) : g.slots;
}

}  // namespace core
