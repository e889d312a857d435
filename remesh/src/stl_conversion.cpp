#include "remesh/stl_conversion.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <new>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "sysio/memory.hpp"
#include "sysio/process.hpp"

namespace remesh {

namespace {


inline bool near(const float* a, const float* b) {
  return std::fabs(a[0] - b[0]) < 0.001f && std::fabs(a[1] - b[1]) < 0.001f && std::fabs(a[2] - b[2]) < 0.001f;
}

// Cells ten times the tolerance wide. A claiming corner (a root) is filed in every cell its search box
// (the tolerance with room for rounding, each way) reaches, under two cells on average; a later corner then
// looks in its own cell only, since every root near it reaches that cell. Roots are never near one
// another, so a cell's list holds few of them however finely a region is cut: the time stays
// proportional to the corners. Cell indexes are clamped to 32 bits, which keeps neighbours neighbours
// (the clamp is monotone) for coordinates beyond any model; a coordinate that is not a number gets the
// lowest cell (it is near nothing anyway).
constexpr double inverse_cell = 100.0;
constexpr double reach = 0.0011;
constexpr double clamp = 2.0e9;

inline std::int32_t cell_of(double v) {
  const double c = std::floor(v * inverse_cell);
  return std::int32_t(c >= -clamp ? std::min(c, clamp) : -clamp);
}

inline bool near_point(float x, float y, float z, const float* p) {
  return std::fabs(x - p[0]) < 0.001f && std::fabs(y - p[1]) < 0.001f && std::fabs(z - p[2]) < 0.001f;
}

// One slot of the cell table: the latest two roots filed in the cells hashed to it, with their
// coordinates, so that the usual look-up (one of them is the near one, or the slot holds no other)
// touches one line. The roots filed there before them follow in a list of entries, kept apart and read
// only when there is one. Cells sharing a slot share its list: that only adds candidates the near test
// turns away. Roots are filed in order, so every list runs from the highest-numbered root down.
struct CellSlot {
  std::int32_t root;  // corner number from 1, 0: empty
  float x, y, z;
  std::int32_t older;  // the root filed before, 0: none; negative when older roots follow in the list
  float ox, oy, oz;
};

struct Entry {
  std::int32_t root;  // corner number from 1
  std::int32_t next;  // the next older entry of the slot, 0: none
};

struct CellTable {
  std::vector<CellSlot> slots;
  // The first older entry of each slot whose root is negative, and the entries [1, used) (entry 0 is
  // not used, room for as many as slots and 64 more): both left uninitialised, so that only the pages
  // written are ever touched.
  std::unique_ptr<std::int32_t[]> first;
  std::unique_ptr<Entry[]> entries;
  std::size_t used = 1;
  std::size_t mask = 0;
  explicit CellTable(std::size_t size) { assign(size); }
  void assign(std::size_t size) {
    std::size_t s = 1024;
    while (s < size) s *= 2;
    slots.clear();
    sysio::resize_preferring_huge_pages(slots, s);
    mask = s - 1;
    first.reset(new std::int32_t[s]);
    entries.reset(new Entry[s + 64]);
    sysio::prefer_huge_pages(first.get(), s * sizeof(std::int32_t));
    sysio::prefer_huge_pages(entries.get(), (s + 64) * sizeof(Entry));
    used = 1;
  }
  static std::uint64_t key(std::int32_t i, std::int32_t j, std::int32_t k) {
    return std::uint64_t(std::uint32_t(i)) * 0x9E3779B97F4A7C15ull ^
           std::uint64_t(std::uint32_t(j)) * 0xC2B2AE3D27D4EB4Full ^
           std::uint64_t(std::uint32_t(k)) * 0x165667B19E3779F9ull;
  }
  static std::uint64_t mixed(std::int32_t i, std::int32_t j, std::int32_t k) {
    const std::uint64_t h = key(i, j, k);
    return h ^ (h >> 29);
  }
  static std::uint64_t mixed_of(const float* p) { return mixed(cell_of(p[0]), cell_of(p[1]), cell_of(p[2])); }
  std::size_t slot(std::int32_t i, std::int32_t j, std::int32_t k) const { return std::size_t(mixed(i, j, k)) & mask; }
  std::size_t slot_of(const float* p) const { return std::size_t(mixed_of(p)) & mask; }
  // Root r at p into every cell its search box reaches; returns how many (at most eight).
  std::size_t file(std::int32_t r, const float* p) {
    std::int32_t lo[3], hi[3];
    for (int a = 0; a < 3; ++a) {
      lo[a] = cell_of(double(p[a]) - reach);
      hi[a] = cell_of(double(p[a]) + reach);
    }
    for (std::int32_t i = lo[0]; i <= hi[0]; ++i)
      for (std::int32_t j = lo[1]; j <= hi[1]; ++j)
        for (std::int32_t k = lo[2]; k <= hi[2]; ++k) {
          const std::size_t at = slot(i, j, k);
          CellSlot& c = slots[at];
          const bool listed = c.older != 0;
          if (listed) {
            entries[used] = Entry{c.older < 0 ? -c.older : c.older, c.older < 0 ? first[at] : 0};
            first[at] = std::int32_t(used++);
          }
          c = CellSlot{r, p[0], p[1], p[2], listed ? -c.root : c.root, c.x, c.y, c.z};
        }
  return std::size_t(hi[0] - lo[0] + 1) * std::size_t(hi[1] - lo[1] + 1) * std::size_t(hi[2] - lo[2] + 1);
  }
  // The highest-numbered root near p among those filed in slot `at` (0: none).
  std::int32_t highest_near(std::size_t at, const float* p, std::span<const float> corners) const {
    const CellSlot& c = slots[at];
    if (c.root == 0) return 0;
    if (near_point(c.x, c.y, c.z, p)) return c.root;
    if (c.older == 0) return 0;
    if (near_point(c.ox, c.oy, c.oz, p)) return c.older < 0 ? -c.older : c.older;
    if (c.older > 0) return 0;
    for (std::int32_t q = first[at]; q != 0; q = entries[std::size_t(q)].next) {
      const std::int32_t r = entries[std::size_t(q)].root;
      const float* o = &corners[3 * std::size_t(r - 1)];
      if (near_point(o[0], o[1], o[2], p)) return r;
    }
    return 0;
  }
};

}  // namespace

std::vector<std::int32_t> merge_coincident_corners(std::span<const float> corners) {
  std::vector<std::int32_t> target;
  sysio::resize_preferring_huge_pages(target, corners.size() / 3);
  merge_coincident_corners(corners, target);
  return target;
}

namespace {

// The low 32 bits of every corner's mixed cell key (the slot is that under the table's mask), worked
// out in pieces so that the merge reads them in order instead of working them out: helper threads
// take pieces from the front, and the merge works out itself any piece it reaches that no helper has
// taken, so it never waits on a helper that has not been given a processor.
struct CellKeys {
  static constexpr std::size_t piece = std::size_t(1) << 12;
  std::span<const float> corners;
  std::size_t n = 0, pieces = 0;
  std::unique_ptr<std::uint32_t[]> keys;
  std::unique_ptr<std::atomic<std::uint8_t>[]> state;  // per piece: 0 free, 1 taken, 2 done
  std::atomic<std::size_t> next = 0;

  CellKeys(std::span<const float> c, std::size_t count)
      : corners(c), n(count), pieces((count + piece - 1) / piece), keys(new std::uint32_t[count]),
        state(new std::atomic<std::uint8_t>[pieces]()) {
    sysio::prefer_huge_pages(keys.get(), n * sizeof(std::uint32_t));
  }
  bool take(std::size_t p) {
    std::uint8_t free = 0;
    return state[p].compare_exchange_strong(free, 1, std::memory_order_acq_rel);
  }
  void work(std::size_t p) {
    for (std::size_t m = p * piece, end = std::min(n, m + piece); m < end; ++m)
      keys[m] = std::uint32_t(CellTable::mixed_of(&corners[3 * m]));
    state[p].store(2, std::memory_order_release);
  }
  void help() {
    for (std::size_t p = next.fetch_add(1); p < pieces; p = next.fetch_add(1))
      if (take(p)) work(p);
  }
  // Piece p (if any) done, by the caller when no one has taken it.
  void need(std::size_t p) {
    if (p >= pieces) return;
    if (take(p)) return work(p);
    while (state[p].load(std::memory_order_acquire) != 2) std::this_thread::yield();
  }
};

// A cell table with the corners filed in it, in order: when it runs full it grows and files them
// again.
struct FiledTable {
  CellTable table;
  std::vector<std::int32_t> numbers;  // from 1, ascending
  std::size_t writes = 0;             // slots written since the table was made
  explicit FiledTable(std::size_t size) : table(size) {}
  void file(std::int32_t r, std::span<const float> corners) {
    numbers.push_back(r);
    // A corner writes at most eight slots (and as many entries).
    if (writes + 8 > table.slots.size()) {
      table.assign(4 * table.slots.size());
      writes = 0;
      for (const std::int32_t q : numbers) writes += table.file(q, &corners[3 * std::size_t(q - 1)]);
    } else {
      writes += table.file(r, &corners[3 * std::size_t(r - 1)]);
    }
  }
  // The keys hold 32 bits of the slot: enough for any table below 2^32 slots.
  std::size_t slot(std::uint32_t key, const float* p) const {
    return table.mask <= 0xFFFFFFFFu ? std::size_t(key) & table.mask : table.slot_of(p);
  }
};

// The merge in corner order on the calling thread (helpers only work out the cell keys ahead).
void merge_in_order(std::span<const float> corners, std::span<std::int32_t> target, int threads) {
  const std::size_t n = corners.size() / 3;
  CellKeys cell_keys(corners, n);
  const std::uint32_t* const keys = cell_keys.keys.get();
  std::vector<std::jthread> helpers;
  const std::size_t helper_count = std::min(cell_keys.pieces / 2, std::size_t(std::max(threads, 1)) - 1);
  helpers.reserve(helper_count);
  for (std::size_t h = 0; h < helper_count; ++h) helpers.emplace_back([&cell_keys] { cell_keys.help(); });
  cell_keys.need(0), cell_keys.need(1);
  // Closed surfaces have about one root per six corners, filed in under two cells each: the table
  // starts at about twice that, so that it seldom grows and refiles the roots.
  FiledTable roots(n / 3);
  sysio::reserve_preferring_huge_pages(roots.numbers, n / 2 + 1024);
  // The slots of the corners a little ahead are fetched early, so that the look-ups do not wait on
  // memory one after the other.
  constexpr std::size_t ahead = 16;
  const auto slot_at = [&](std::size_t m) { return roots.slot(keys[m], &corners[3 * m]); };
  for (std::size_t m = 0; m < std::min(n, ahead); ++m) __builtin_prefetch(&roots.table.slots[slot_at(m)]);
  for (std::size_t m = 0; m < n; ++m) {
    // The keys of this piece and the next (where the prefetch reads) are there.
    if (m % CellKeys::piece == 0) cell_keys.need(m / CellKeys::piece + 1);
    if (m + ahead < n) __builtin_prefetch(&roots.table.slots[slot_at(m + ahead)]);
    // The first near root of the slot is the highest-numbered one near the corner.
    const std::int32_t best = roots.table.highest_near(slot_at(m), &corners[3 * m], corners);
    target[m] = best;
    if (best == 0) roots.file(std::int32_t(m + 1), corners);
  }
}

// Space cut into slabs along one axis at cell boundaries: slab s holds the cells from cuts[s - 1] up
// to (not including) cuts[s].
constexpr int most_slabs = 16;
struct Slabs {
  int axis = 0;
  int count = 1;
  std::array<std::int32_t, most_slabs - 1> cuts{};
  int of(std::int32_t cell) const {
    int s = 0;
    for (int c = 0; c + 1 < count; ++c) s += cell >= cuts[std::size_t(c)];
    return s;
  }
  // Whether the search box of a corner at v (as CellTable::file reaches) crosses a cut. The box
  // holds every coordinate within the tolerance of v however the float difference rounds, and the
  // cells are monotone in the coordinate, so two near corners of different slabs both cross one.
  bool crossing(float v) const { return of(cell_of(double(v) - reach)) != of(cell_of(double(v) + reach)); }
};

// Runs job(w) for w in [0, count) on `threads` threads, the calling one among them.
template <class Job>
void on_threads(int threads, int count, const Job& job) {
  std::atomic<int> next{0};
  auto work = [&] {
    for (int w = next.fetch_add(1); w < count; w = next.fetch_add(1)) job(w);
  };
  std::vector<std::jthread> helpers;
  const int helper_count = std::min(threads, count) - 1;
  helpers.reserve(std::size_t(std::max(0, helper_count)));
  for (int h = 0; h < helper_count; ++h) helpers.emplace_back(work);
  work();
}

// Cuts along the axis where a sample of the corners falls into slabs of similar counts with the
// fewest search boxes crossing a cut; one slab (no cuts) when no axis gives a gain.
Slabs plan_slabs(std::span<const float> corners, int wanted) {
  const std::size_t n = corners.size() / 3;
  const std::size_t samples = std::min<std::size_t>(n, 4096);
  wanted = std::clamp(wanted, 1, most_slabs);
  Slabs best;
  if (samples == 0 || wanted < 2) return best;
  const auto sample = [&](std::size_t i, int a) { return corners[3 * (i * n / samples) + std::size_t(a)]; };
  // The largest slab's share and the crossing ones (their fix-up runs on one thread) weighed against
  // the whole on one thread.
  std::size_t best_cost = samples * 3 / 4;
  std::vector<std::int32_t> cells(samples);
  for (int a = 0; a < 3; ++a) {
    for (std::size_t i = 0; i < samples; ++i) cells[i] = cell_of(sample(i, a));
    std::sort(cells.begin(), cells.end());
    Slabs s;
    s.axis = a;
    for (int k = 1; k < wanted; ++k) {
      const std::int32_t c = cells[std::size_t(k) * samples / std::size_t(wanted)];
      if (c > (s.count == 1 ? cells[0] : s.cuts[std::size_t(s.count - 2)])) s.cuts[std::size_t(s.count++ - 1)] = c;
    }
    if (s.count < 2) continue;
    std::array<std::size_t, most_slabs> in{};
    std::size_t crossing = 0;
    for (std::size_t i = 0; i < samples; ++i) {
      const float v = sample(i, a);
      ++in[std::size_t(s.of(cell_of(v)))];
      crossing += s.crossing(v);
    }
    const std::size_t cost = *std::max_element(in.begin(), in.end()) + 3 * crossing;
    if (cost < best_cost) best = s, best_cost = cost;
  }
  return best;
}

// The merge with space cut into slabs, each merged on its own thread. A corner depends only on the
// earlier corners near it (and on theirs), so a slab's corners decide alone, except the TAINTED ones:
// those whose search box crosses a cut (a corner near a corner of another slab is one) and those
// near an earlier tainted corner of their slab. An untainted corner's near earlier corners are then
// all untainted and of its slab: its slab's decision is the one in corner order. The tainted corners
// are decided after, on one thread in corner order, among the untainted roots of their slab and the
// tainted roots decided before them (an untainted root of another slab is never near one).
void merge_in_slabs(std::span<const float> corners, std::span<std::int32_t> target, const Slabs& slabs, int threads) {
  const std::size_t n = corners.size() / 3;
  const int S = slabs.count;
  // Every corner's cell key (its low 32 bits), and its slab with the top bit set when its box
  // crosses a cut: in pieces on every thread.
  const std::unique_ptr<std::uint32_t[]> keys(new std::uint32_t[n]);
  const std::unique_ptr<std::uint8_t[]> tags(new std::uint8_t[n]);
  sysio::prefer_huge_pages(keys.get(), n * sizeof(std::uint32_t));
  sysio::prefer_huge_pages(tags.get(), n);
  constexpr std::uint8_t crossing = 0x80;
  constexpr std::size_t piece = std::size_t(1) << 14;
  on_threads(threads, int((n + piece - 1) / piece), [&](int w) {
    for (std::size_t m = std::size_t(w) * piece, end = std::min(n, m + piece); m < end; ++m) {
      const float* p = &corners[3 * m];
      const std::int32_t c[3] = {cell_of(p[0]), cell_of(p[1]), cell_of(p[2])};
      keys[m] = std::uint32_t(CellTable::mixed(c[0], c[1], c[2]));
      const float v = p[slabs.axis];
      tags[m] = std::uint8_t(slabs.of(c[slabs.axis]) | (slabs.crossing(v) ? crossing : 0));
    }
  });
  std::vector<std::unique_ptr<FiledTable>> roots, tainted;
  roots.resize(std::size_t(S)), tainted.resize(std::size_t(S));
  // Where near corners chain far into the slabs (facets finer than the tolerance), most corners end
  // up tainted, for the one thread after: the slabs are then given up for the merge in order.
  std::atomic<bool> given_up{false};
  on_threads(threads, S, [&](int s) {
    // The slab's corners in order, with their keys.
    std::size_t count = 0;
    for (std::size_t m = 0; m < n; ++m) count += (tags[m] & ~crossing) == s;
    const std::unique_ptr<std::uint32_t[]> list(new std::uint32_t[count + 1]), list_keys(new std::uint32_t[count + 1]);
    sysio::prefer_huge_pages(list.get(), (count + 1) * sizeof(std::uint32_t));
    sysio::prefer_huge_pages(list_keys.get(), (count + 1) * sizeof(std::uint32_t));
    for (std::size_t m = 0, k = 0; m < n; ++m) {
      list[k] = std::uint32_t(m);
      list_keys[k] = keys[m];
      k += (tags[m] & ~crossing) == s;
    }
    roots[std::size_t(s)] = std::make_unique<FiledTable>(count / 3);
    tainted[std::size_t(s)] = std::make_unique<FiledTable>(0);
    FiledTable& table = *roots[std::size_t(s)];
    FiledTable& marked = *tainted[std::size_t(s)];
    table.numbers.reserve(count / 2 + 1024);
    constexpr std::size_t ahead = 16;
    for (std::size_t i = 0; i < std::min(count, ahead); ++i)
      __builtin_prefetch(&table.table.slots[table.slot(list_keys[i], &corners[3 * std::size_t(list[i])])]);
    for (std::size_t i = 0; i < count; ++i) {
      if (i % 4096 == 0 && given_up.load(std::memory_order_relaxed)) return;
      const std::size_t m = list[i];
      const float* p = &corners[3 * m];
      const std::int32_t number = std::int32_t(m + 1);
      if (i + ahead < count) {
        const std::size_t a = list[i + ahead];
        __builtin_prefetch(&table.table.slots[table.slot(list_keys[i + ahead], &corners[3 * a])]);
      }
      if ((tags[m] & crossing) ||
          (!marked.numbers.empty() &&
           marked.table.highest_near(marked.slot(list_keys[i], p), p, corners) != 0)) {
        marked.file(number, corners);
        // Given up as soon as they are more than one in sixteen of the corners so far.
        if (marked.numbers.size() > i / 16 + 1024) given_up = true;
        continue;
      }
      // The first near root of the slot is the highest-numbered one near p.
      const std::size_t at = table.slot(list_keys[i], p);
      const std::int32_t best = table.table.highest_near(at, p, corners);
      target[m] = best;
      if (best == 0) table.file(number, corners);
    }
  });
  if (given_up) return merge_in_order(corners, target, threads);
  // The tainted corners in order. Every untainted corner near a tainted one comes before it (one
  // after it would be tainted), so the roots its slab's table holds near it are all earlier.
  std::vector<std::int32_t> late;
  for (const auto& t : tainted) late.insert(late.end(), t->numbers.begin(), t->numbers.end());
  std::sort(late.begin(), late.end());
  FiledTable decided(late.size() / 2);
  for (const std::int32_t r : late) {
    const std::size_t m = std::size_t(r - 1);
    const float* p = &corners[3 * m];
    const FiledTable& own = *roots[std::size_t(tags[m] & ~crossing)];
    std::int32_t best = own.table.highest_near(own.slot(keys[m], p), p, corners);
    if (!decided.numbers.empty()) best = std::max(best, decided.table.highest_near(decided.slot(keys[m], p), p, corners));
    target[m] = best;
    if (best == 0) decided.file(r, corners);
  }
}

// The merge on up to `threads` threads.
void merge_on(std::span<const float> corners, std::span<std::int32_t> target, int threads) {
  if (threads > 1 && corners.size() / 3 >= (std::size_t(1) << 15)) {
    const Slabs slabs = plan_slabs(corners, threads);
    if (slabs.count > 1) return merge_in_slabs(corners, target, slabs, threads);
  }
  merge_in_order(corners, target, threads);
}

}  // namespace

void merge_coincident_corners(std::span<const float> corners, std::span<std::int32_t> target) {
  merge_on(corners, target, conversion_threads());
}

void merge_coincident_corners_in_slabs(std::span<const float> corners, std::span<std::int32_t> target, int threads,
                                       int axis, std::span<const std::int32_t> cuts) {
  Slabs slabs;
  slabs.axis = std::clamp(axis, 0, 2);
  for (const std::int32_t c : cuts)
    if (slabs.count < most_slabs && (slabs.count == 1 || c > slabs.cuts[std::size_t(slabs.count - 2)]))
      slabs.cuts[std::size_t(slabs.count++ - 1)] = c;
  merge_in_slabs(corners, target, slabs, std::max(1, threads));
}

std::vector<std::int32_t> merge_coincident_corners_pairwise(std::span<const float> corners) {
  const std::size_t n = corners.size() / 3;
  std::vector<std::int32_t> target(n, 0);
  for (std::size_t k = 0; k + 1 < n; ++k) {
    if (target[k] != 0) continue;
    for (std::size_t m = k + 1; m < n; ++m)
      if (near(&corners[3 * k], &corners[3 * m])) target[m] = std::int32_t(k + 1);
  }
  return target;
}

formats::tri_surface::Surface surface_from_facets(const formats::stl::Facets& facets) {
  const int T = int(facets.facet_count());
  const std::vector<std::int32_t> target = merge_coincident_corners(facets.corners);
  formats::tri_surface::Surface s;
  s.vertices.create({3, 3 * T}, 0.0);
  s.triangles.create({3, T}, 0);
  s.objects.create({T}, 1);
  for (int v = 1; v <= 3 * T; ++v)
    for (int a = 1; a <= 3; ++a) s.vertices(a, v) = facets.corners[std::size_t(3 * (v - 1) + a - 1)];
  for (int t = 1; t <= T; ++t)
    for (int j = 1; j <= 3; ++j) {
      const int v = 3 * (t - 1) + j;
      const std::int32_t m = target[std::size_t(v - 1)];
      s.triangles(j, t) = m > 0 ? m : v;
    }
  return s;
}

namespace {
std::atomic<int> threads_setting{0};
}

void set_conversion_threads(int n) { threads_setting = std::max(0, n); }

int conversion_threads() {
  const int n = threads_setting;
  return n > 0 ? n : std::clamp(sysio::processor_count(), 1, 8);
}

std::string place_line(const formats::Outcome& o) {
  std::string where;
  if (o.line > 0)
    where = "Line " + std::to_string(o.line) + ": ";
  else if (o.offset >= 0)
    where = "Byte offset " + std::to_string(o.offset) + ": ";
  return where + o.detail;
}

namespace {

// Made by the writing threads as the file is made, for the loading of the surface held: the extremes
// of each range of vertices as read (joined in order at the end) and the preview scene's arrays.
struct MadeForLoading {
  std::vector<std::pair<std::size_t, PointExtremes>> extremes;
  std::mutex lock;
  SceneArrays scene;
  // With threads, the arrays are sized on threads of their own, each the first to touch its fresh
  // pages: the vertices' before the writing starts, the corners' while the vertices are written (the
  // triangles wait for it).
  std::jthread corners_sizing;
  std::once_flag corners_sized;

  MadeForLoading(std::size_t corner_count, bool threads) {
    const std::size_t N = corner_count, T = corner_count / 3;
    // Without the memory they stay empty: the ranges then go without them, and the loading makes the
    // scene itself.
    auto size_vertices = [N](std::vector<float>* v) {
      try {
        sysio::reserve_preferring_huge_pages(*v, N + SceneArrays::room_vertices);
        v->resize(N);
      } catch (const std::bad_alloc&) {
        std::vector<float>().swap(*v);
      }
    };
    auto size_corners = [this, T] {
      try {
        sysio::reserve_preferring_huge_pages(scene.corners, 6 * T + SceneArrays::room_corners);
        scene.corners.resize(6 * T);
      } catch (const std::bad_alloc&) {
        std::vector<int>().swap(scene.corners);
      }
    };
    if (threads) {
      std::vector<std::jthread> sizing;
      for (std::vector<float>* v : {&scene.x, &scene.y, &scene.z}) sizing.emplace_back(size_vertices, v);
      corners_sizing = std::jthread(size_corners);
    } else {
      for (std::vector<float>* v : {&scene.x, &scene.y, &scene.z}) size_vertices(v);
      size_corners();
    }
    extremes.reserve(N / 4096 + 16);
  }

  formats::tri_surface::MadeRanges ranges() {
    formats::tri_surface::MadeRanges made;
    made.vertices = [this](std::size_t first, std::size_t count, const double* xyz) {
      PointExtremes e;
      if (std::min({scene.x.size(), scene.y.size(), scene.z.size()}) >= first + count) {
        float* x = scene.x.data() + first;
        float* y = scene.y.data() + first;
        float* z = scene.z.data() + first;
        for (std::size_t k = 0; k < count; ++k) {
          x[k] = float(xyz[3 * k]), y[k] = float(xyz[3 * k + 1]), z[k] = float(xyz[3 * k + 2]);
          e.add(x[k], y[k], z[k]);
        }
      } else {
        for (std::size_t k = 0; k < count; ++k) e.add(float(xyz[3 * k]), float(xyz[3 * k + 1]), float(xyz[3 * k + 2]));
      }
      const std::lock_guard<std::mutex> hold(lock);
      extremes.emplace_back(first, e);
    };
    made.triangles = [this](std::size_t first, std::size_t count, const std::int32_t* c) {
      std::call_once(corners_sized, [this] {
        if (corners_sizing.joinable()) corners_sizing.join();
      });
      if (scene.corners.size() < 6 * (first + count)) return;
      int* o = scene.corners.data() + 6 * first;
      for (std::size_t t = 0; t < count; ++t, c += 3, o += 6)
        o[0] = c[0], o[1] = c[1], o[2] = c[2], o[3] = c[0], o[4] = c[2], o[5] = c[1];
    };
    return made;
  }

  // After a whole file: every range has been made.
  void hand_over(ConvertedSurface& keep) {
    if (corners_sizing.joinable()) corners_sizing.join();
    std::sort(extremes.begin(), extremes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    keep.extremes = PointExtremes{};
    for (const auto& [first, e] : extremes) keep.extremes.join(e);
    keep.scene = std::move(scene);
  }
};

}  // namespace

const formats::tri_surface::Surface* held_surface(const ConvertedSurface* c, std::string_view path) {
  if (!c || !c->held) return nullptr;
  sysio::FileStamp now;
  if (!sysio::file_stamp(std::string(sysio::trim_right(path)), now) || !(now == c->stamp)) return nullptr;
  return &c->surface;
}

int convert_stl_to_surface_mesh(std::string_view stl_path, std::string_view surface_path, ConvertedSurface* keep) {
  constexpr std::string_view title = "Open CAD surface...";
  if (keep) *keep = ConvertedSurface{};
  const std::string stl(sysio::trim_right(stl_path));
  const std::string out(sysio::trim_right(surface_path));
  formats::stl::Facets facets;
  formats::Outcome o = formats::stl::read(stl, facets);
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "File is damaged or contain inappropriate data\r\n" + place_line(o), title);
    return 1;
  }
  // The I7 fields of the converted file hold 3T vertex numbers; refused before anything is written.
  if (facets.facet_count() > 3333333) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation,
                     "File is damaged or contain inappropriate data\r\nmore than 3333333 facets (" +
                         std::to_string(facets.facet_count()) + ")",
                     title);
    return 1;
  }
  // The vertices are the corners themselves; the merge targets become the triangles' corners in
  // place (the same surface as surface_from_facets, without a double-precision copy of it). With
  // more than one thread the merge runs while the vertex block is written, which needs no merge.
  // Every entry is set by the merge: left uninitialised, so that the merge is the first to touch
  // its pages, on its own thread.
  const std::size_t corner_count = facets.corners.size() / 3;
  const std::unique_ptr<std::int32_t[]> corner_block(new std::int32_t[corner_count]);
  sysio::prefer_huge_pages(corner_block.get(), corner_count * sizeof(std::int32_t));
  const std::span<std::int32_t> corners(corner_block.get(), corner_count);
  const int threads = conversion_threads();
  // The merge only has to end before the triangle block, after the vertex block: two threads do
  // that (a quarter of them from eight on), leaving the others to the writing, which bounds the
  // whole (its text and the disk).
  const int merge_threads = threads <= 1 ? 1 : std::max(2, threads / 4);
  auto merge = [&] {
    merge_on(facets.corners, corners, merge_threads);
    for (std::size_t v = 0; v < corners.size(); ++v)
      if (corners[v] == 0) corners[v] = std::int32_t(v + 1);
  };
  std::thread merging;
  // Joined on every way out, an exception included.
  struct Joined {
    std::thread& t;
    ~Joined() {
      if (t.joinable()) t.join();
    }
  } joined{merging};
  // On one thread the merge runs once the vertex block has been handed to the disk, which then
  // writes it out in the background while the merge works.
  if (threads > 1) merging = std::thread(merge);
  std::once_flag merged;
  auto wait_for_merge = [&] {
    std::call_once(merged, [&] {
      if (merging.joinable())
        merging.join();
      else
        merge();
    });
    return true;
  };
  std::optional<MadeForLoading> beside;
  if (keep) beside.emplace(corner_count, threads > 1);
  // Replaced whole: a failed write keeps the surface file that was there.
  formats::tri_surface::Surface as_read;
  o = formats::tri_surface::write_converted(out, facets.corners, corners, wait_for_merge, sysio::WriteMode::Replace,
                                            keep ? &as_read : nullptr, std::max(1, threads - 1),
                                            beside ? beside->ranges() : formats::tri_surface::MadeRanges{});
  if (merging.joinable()) merging.join();
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "The file " + out + " could not be written.\r\n" + o.detail,
                     title);
    return 1;
  }
  if (keep && as_read.triangle_count() > 0 && sysio::file_stamp(out, keep->stamp)) {
    keep->surface = std::move(as_read);
    keep->held = true;
    beside->hand_over(*keep);
  }
  return 0;
}

}  // namespace remesh
