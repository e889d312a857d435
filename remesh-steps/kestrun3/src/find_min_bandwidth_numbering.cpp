#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <immintrin.h>
#include <sys/mman.h>

#include "kestrun3/optimize_node_numbering.hpp"
#include "remesh_steps/parallel_ranges.hpp"

namespace kestrun3 {

namespace {

// The numbering of a completed trial as the result holds it.
Numbering result_from(const core::OneBased<std::int32_t, 1>& number, int bandwidth) {
  const int n = number.count();
  Numbering r;
  r.improved = true;
  r.bandwidth = bandwidth;
  r.new_number = number;
  r.old_node = core::OneBased<std::int32_t, 1>(n);
  for (int o = 1; o <= n; ++o) r.old_node(r.new_number(o)) = o;
  return r;
}

}  // namespace

int number_from_start(const NeighbourLists& lists, int s, int bound, core::OneBased<std::int32_t, 1>& number,
                      core::OneBased<std::int32_t, 1>& queue) {
  const int n = lists.node_count;
  std::fill(number.begin(), number.end(), 0);
  std::fill(queue.begin(), queue.end(), 0);
  number(s) = 1;
  queue(1) = s;
  int numbered = 1, trial = 0;
  for (int k = 1; k <= n; ++k) {
    int v = queue(k);
    if (v == 0) {
      // The part reached so far shares no node with the rest: go on from the highest node not
      // yet numbered. A node without neighbours would be taken again at every place, so it ends
      // the trial.
      for (int o = n; o >= 1 && v == 0; --o)
        if (number(o) == 0) v = o;
      if (v == 0 || lists.count(v) == 0) return -1;
      queue(k) = v;
    }
    for (std::int32_t t : lists.of(v)) {
      if (number(t) != 0) continue;
      const int i = ++numbered;
      number(t) = i;
      queue(i) = t;
      const int w = std::abs(k - i);
      if (w >= bound) return -1;
      trial = std::max(trial, w);
    }
    if (lists.count(v) > 0 && numbered == n) return trial;
  }
  return -1;
}

Numbering find_min_bandwidth_numbering(const NeighbourLists& lists) {
  const int n = lists.node_count;
  Numbering result;
  result.bandwidth = lists.bandwidth;
  int best = lists.bandwidth;
  if (n < 1) return result;
  core::OneBased<std::int32_t, 1> number(n), queue(n), best_number;
  for (int s = 1; s <= n; ++s) {
    const int b = number_from_start(lists, s, best, number, queue);
    if (b < 0) continue;
    best = b;
    best_number = number;
  }
  if (best < lists.bandwidth) result = result_from(best_number, best);
  return result;
}

namespace {

// Work storage of a megabyte or more in fresh pages, aligned to large pages and advised for them
// (zeroed, as fresh pages are). The sweeps reach their lines at random, where large pages spare the
// address translation, and on some systems each first touch of a small page costs tens of
// microseconds: on eight threads that came to a tenth of the search.
constexpr std::size_t large_page = std::size_t{2} << 20;
constexpr std::size_t paged_from = std::size_t{1} << 20;

std::size_t paged_size(std::size_t bytes) { return (bytes + large_page - 1) / large_page * large_page; }

void* take_pages(std::size_t bytes) {
  const std::size_t size = paged_size(bytes);
  void* raw = ::mmap(nullptr, size + large_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(raw), to = from + size + large_page;
  const std::uintptr_t begin = (from + large_page - 1) / large_page * large_page;
  if (begin > from) ::munmap(raw, begin - from);
  if (to > begin + size) ::munmap(reinterpret_cast<void*>(begin + size), to - (begin + size));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);  // only a hint
#endif
  return reinterpret_cast<void*>(begin);
}

void give_pages(void* p, std::size_t bytes) { ::munmap(p, paged_size(bytes)); }

template <class T>
struct PagedAllocator {
  using value_type = T;
  PagedAllocator() = default;
  template <class U>
  PagedAllocator(const PagedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) < paged_from) return static_cast<T*>(::operator new(n * sizeof(T)));
    return static_cast<T*>(take_pages(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < paged_from)
      ::operator delete(p);
    else
      give_pages(p, n * sizeof(T));
  }
  friend bool operator==(const PagedAllocator&, const PagedAllocator&) { return true; }
};
template <class T>
using WorkVector = std::vector<T, PagedAllocator<T>>;

// The neighbour lists packed one after the other, in the same order, under inner node numbers
// that follow a breadth-first order of the graph: a trial then works on nearby memory whatever the
// numbering of the mesh. Only the numbers change; every rule of the search still reads the
// mesh's own numbers through `inner` and `outer`.
struct CompactLists {
  std::vector<std::int32_t> start;  // inner node v's neighbours: [start[v], start[v + 1])
  WorkVector<std::int32_t> node;
  std::vector<std::int32_t> inner;  // per mesh node 1..N
  std::vector<std::int32_t> outer;  // per inner node 1..N
  int degree(int v) const { return start[std::size_t(v) + 1] - start[std::size_t(v)]; }
};

CompactLists compact(const NeighbourLists& lists, int threads = 1) {
  CompactLists c;
  const int n = lists.node_count;
  c.inner.assign(std::size_t(n) + 1, 0);
  c.outer.assign(std::size_t(n) + 1, 0);
  int placed = 0;
  for (int first = 1; first <= n; ++first) {
    if (c.inner[std::size_t(first)] != 0) continue;
    c.inner[std::size_t(first)] = ++placed;
    c.outer[std::size_t(placed)] = first;
    for (int k = placed; k <= placed; ++k) {
      // The list of a node a few places on is fetched while this one is gone through.
      if (k + 6 <= placed)
        __builtin_prefetch(lists.neighbours.data() + std::size_t(c.outer[std::size_t(k) + 6] - 1) * std::size_t(lists.slots));
      for (std::int32_t t : lists.of(c.outer[std::size_t(k)]))
        if (c.inner[std::size_t(t)] == 0) {
          c.inner[std::size_t(t)] = ++placed;
          c.outer[std::size_t(placed)] = t;
        }
    }
  }
  c.start.assign(std::size_t(n) + 2, 0);
  for (int v = 1; v <= n; ++v)
    c.start[std::size_t(v) + 1] = c.start[std::size_t(v)] + lists.count(c.outer[std::size_t(v)]);
  c.node.assign(std::size_t(c.start[std::size_t(n) + 1]), 0);
  remesh_steps::parallel_ranges(
      n, threads,
      [&c, &lists](std::int64_t begin, std::int64_t end) {
        for (std::int64_t v = begin + 1; v <= end; ++v) {
          std::int32_t* to = c.node.data() + c.start[std::size_t(v)];
          for (std::int32_t t : lists.of(c.outer[std::size_t(v)])) *to++ = c.inner[std::size_t(t)];
        }
      },
      4096);
  return c;
}

// Nodes seen in one trial, one bit each: small enough to stay in the first-level cache.
struct SeenBits {
  std::vector<std::uint64_t> word;
  explicit SeenBits(int n) : word(std::size_t(n) / 64 + 1, 0) {}
  void clear() { std::fill(word.begin(), word.end(), 0); }
  bool has(int o) const { return (word[std::size_t(o) >> 6] >> (o & 63)) & 1; }
  void put(int o) { word[std::size_t(o) >> 6] |= std::uint64_t{1} << (o & 63); }
};

// The connected parts of the node graph. A trial numbers the whole part of its start node before
// its first empty queue place; from then on it only depends on that part: the other parts follow
// in the order of their highest node, each entered at that node, so the largest difference of
// the rest of the trial is fixed per part. `rest_width(p)` gives it for a trial that starts in
// part p, or -1 when the rest cannot be numbered (a node without neighbours is entered).
// This holds when entering every part at its highest node numbers the whole part (always so
// for meshes of solid elements); when it does not, `usable` is false and trials run whole.
struct Parts {
  bool usable = true;
  std::vector<std::int32_t> of;     // per node 1..N
  std::vector<std::int32_t> width;  // per part: largest difference when entered; -1: not numbered
  int failing = 0;                  // parts that cannot be numbered when entered
  int widest = -1, widest_width = 0, second_width = 0;

  int rest_width(int p) const {
    const int fails_elsewhere = failing - (width[std::size_t(p)] < 0 ? 1 : 0);
    if (fails_elsewhere > 0) return -1;
    return p == widest ? second_width : widest_width;
  }
};

Parts find_parts(const CompactLists& c, int n) {
  Parts parts;
  parts.of.assign(std::size_t(n) + 1, -1);
  std::vector<std::int32_t> queue(std::size_t(n) + 1, 0);
  SeenBits seen(n), numbered_here(n);  // parts share no node, so one set serves them all
  // Parts in the order of their highest node, as trials enter them; each entered as a trial does:
  // the entry node goes to an empty place without a number, its first unnumbered neighbour takes
  // over that place, and places are then taken in turn.
  for (int highest = n; highest >= 1; --highest) {
    const int top = c.inner[std::size_t(highest)];
    if (seen.has(top)) continue;
    const int p = int(parts.width.size());
    int size = 1, width = 0;
    parts.of[std::size_t(top)] = p;
    if (c.degree(top) == 0) {
      seen.put(top);
      width = -1;
      ++parts.failing;
    } else {
      // The whole part by a plain search, to know its size.
      int found = 1;
      seen.put(top);
      queue[1] = top;
      for (int k = 1; k <= found; ++k)
        for (std::int32_t i = c.start[std::size_t(queue[std::size_t(k)])];
             i < c.start[std::size_t(queue[std::size_t(k)]) + 1]; ++i) {
          const int t = c.node[std::size_t(i)];
          if (seen.has(t)) continue;
          seen.put(t);
          parts.of[std::size_t(t)] = p;
          queue[std::size_t(++found)] = t;
        }
      size = found;
      // Entered at its highest node, with places counted from the part's first.
      int numbered = 0;
      int v = top;
      for (int k = 1;; v = queue[std::size_t(k)]) {
        for (std::int32_t i = c.start[std::size_t(v)]; i < c.start[std::size_t(v) + 1]; ++i) {
          const int t = c.node[std::size_t(i)];
          if (numbered_here.has(t)) continue;
          numbered_here.put(t);
          queue[std::size_t(++numbered)] = t;
          width = std::max(width, numbered - k);
        }
        if (++k > numbered) break;
      }
      if (numbered != size) parts.usable = false;
    }
    parts.width.push_back(width);
    if (width > parts.widest_width || parts.widest < 0) {
      if (parts.widest >= 0) parts.second_width = std::max(parts.second_width, parts.widest_width);
      parts.widest = p;
      parts.widest_width = std::max(width, 0);
    } else {
      parts.second_width = std::max(parts.second_width, std::max(width, 0));
    }
  }
  return parts;
}

// Lower bounds of the bandwidth a trial reaches within its start's part, per inner node. A trial
// numbers the start's part breadth first: level j + 1 (the nodes j + 1 steps from the start) is
// numbered while level j is gone through, so its last node takes a number at least |level j + 1|
// above the place being gone through, and the trial reaches the size of its largest level. The
// ecc(s) levels beyond the start hold the part's other nodes, so one of them holds at least
// (size - 1) / ecc(s). Eccentricities are bounded from above through a few breadth-first passes:
// ecc(s) <= d(s, r) + ecc(r) for any node r of the part.
struct LevelBounds {
  std::vector<std::int32_t> width;      // per inner node; 0: nothing known
  std::vector<std::int32_t> ecc;        // per inner node, its eccentricity at most; 0: nothing known
  std::vector<std::int32_t> part_size;  // per inner node, the size of its part where `ecc` is known
};

// What a sweep's level of `count` nodes (beyond the start) at `depth` says of start l (inner node
// `start`): its part is complete (no nodes), it is out (a level at its bound, or the nodes not yet
// reached would need such a level within the levels its eccentricity allows), or it lives on with its
// `ball` grown by the level.
enum class LevelVerdict { complete, out, lives };

template <class BoundOf>
inline LevelVerdict judge_level(int count, std::size_t l, BoundOf& bound_of, int depth, std::int32_t start,
                                const LevelBounds* levels, std::int32_t& ball) {
  if (count == 0) return LevelVerdict::complete;
  const int bound = bound_of(l);
  if (count >= bound) return LevelVerdict::out;
  ball += count;
  if (levels == nullptr) return LevelVerdict::lives;
  const std::int64_t levels_left = levels->ecc[std::size_t(start)] - depth;
  const std::int64_t nodes_left = levels->part_size[std::size_t(start)] - ball;
  return levels_left > 0 && (nodes_left + levels_left - 1) / levels_left >= bound ? LevelVerdict::out
                                                                                  : LevelVerdict::lives;
}

// Distances from s over its part (-1 elsewhere); returns the eccentricity, the last node reached in
// `last`.
int distances_from(const CompactLists& c, int s, std::vector<std::int32_t>& dist, std::vector<std::int32_t>& queue,
                   int& last) {
  dist[std::size_t(s)] = 0;
  queue[0] = s;
  std::size_t found = 1;
  for (std::size_t k = 0; k < found; ++k) {
    const int v = queue[k];
    const int dv = dist[std::size_t(v)] + 1;
    for (std::int32_t i = c.start[std::size_t(v)]; i < c.start[std::size_t(v) + 1]; ++i) {
      const int t = c.node[std::size_t(i)];
      if (dist[std::size_t(t)] >= 0) continue;
      dist[std::size_t(t)] = dv;
      queue[found++] = t;
    }
  }
  last = queue[found - 1];
  return dist[std::size_t(last)];
}

LevelBounds find_level_bounds(const CompactLists& c, const Parts& parts, int n, int threads) {
  LevelBounds lb;
  lb.width.assign(std::size_t(n) + 1, 0);
  lb.ecc.assign(std::size_t(n) + 1, 0);
  lb.part_size.assign(std::size_t(n) + 1, 0);
  // Parts by their first inner node, with their sizes.
  std::vector<std::int32_t> size(parts.width.size(), 0), first_node(parts.width.size(), 0);
  for (int v = n; v >= 1; --v) {
    const int p = parts.of[std::size_t(v)];
    ++size[std::size_t(p)];
    first_node[std::size_t(p)] = v;
  }
  // Small parts are left to their trials, which are cheap there.
  constexpr int smallest_part = 2048;
  std::vector<std::int32_t> ecc_bound(std::size_t(n) + 1, INT32_MAX);
  std::vector<std::int32_t> dist(std::size_t(n) + 1, -1), queue(std::size_t(n) + 1, 0);
  auto take = [&](std::vector<std::int32_t>& bound, const std::vector<std::int32_t>& d,
                  const std::vector<std::int32_t>& q, std::size_t count, int ecc) {
    for (std::size_t k = 0; k < count; ++k) {
      const int v = q[k];
      bound[std::size_t(v)] = std::min(bound[std::size_t(v)], d[std::size_t(v)] + ecc);
    }
  };
  for (std::size_t p = 0; p < size.size(); ++p) {
    const std::size_t count = std::size_t(size[p]);
    if (size[p] < smallest_part) continue;
    // Two sweeps to the ends of a long path, its middle as a central node.
    auto reset = [&] {
      for (std::size_t k = 0; k < count; ++k) dist[std::size_t(queue[k])] = -1;
    };
    int b = 0, far = 0;
    int ecc = distances_from(c, first_node[p], dist, queue, b);
    take(ecc_bound, dist, queue, count, ecc);
    reset();
    ecc = distances_from(c, b, dist, queue, far);
    take(ecc_bound, dist, queue, count, ecc);
    std::vector<std::int32_t> from_b(dist);
    reset();
    ecc = distances_from(c, far, dist, queue, b);
    take(ecc_bound, dist, queue, count, ecc);
    int middle = far, middle_reach = INT32_MAX;
    for (std::size_t k = 0; k < count; ++k) {
      const int v = queue[k];
      const int reach = std::max(dist[std::size_t(v)], from_b[std::size_t(v)]);
      if (reach < middle_reach) middle_reach = reach, middle = v;
    }
    reset();
    // The central node and its neighbours: where the eccentricity is smallest, so that each node's
    // bound comes from one of them close by.
    std::vector<std::int32_t> refs{middle};
    for (std::int32_t i = c.start[std::size_t(middle)]; i < c.start[std::size_t(middle) + 1]; ++i)
      refs.push_back(c.node[std::size_t(i)]);
    std::mutex merge;
    std::atomic<bool> short_of_memory{false};
    remesh_steps::parallel_ranges(
        std::int64_t(refs.size()), threads,
        [&](std::int64_t begin, std::int64_t end) {
          try {
            std::vector<std::int32_t> mine(std::size_t(n) + 1, INT32_MAX);
            std::vector<std::int32_t> d(std::size_t(n) + 1, -1), q(std::size_t(n) + 1, 0);
            for (std::int64_t r = begin; r < end; ++r) {
              int last = 0;
              const int e = distances_from(c, refs[std::size_t(r)], d, q, last);
              take(mine, d, q, count, e);
              for (std::size_t k = 0; k < count; ++k) d[std::size_t(q[k])] = -1;
            }
            const std::lock_guard<std::mutex> lock(merge);
            for (std::size_t k = 0; k < count; ++k) {
              const std::size_t v = std::size_t(q[k]);
              ecc_bound[v] = std::min(ecc_bound[v], mine[v]);
            }
          } catch (const std::bad_alloc&) {
            short_of_memory = true;
          }
        },
        1);
    if (short_of_memory) throw std::bad_alloc();
  const std::int64_t others = std::int64_t(count) - 1;
    for (std::size_t k = 0; k < count; ++k) {
      const int v = queue[k];
      const std::int64_t e = ecc_bound[std::size_t(v)];
      if (e < 1 || e == INT32_MAX) continue;
      lb.width[std::size_t(v)] = std::int32_t((others + e - 1) / e);
      lb.ecc[std::size_t(v)] = std::int32_t(e);
      lb.part_size[std::size_t(v)] = std::int32_t(count);
    }
  }
  return lb;
}

// One worker's trial state.
struct Trial {
  SeenBits seen;
  std::vector<std::int32_t> queue;  // at place i the inner node numbered i: a completed trial's numbering
  int numbered = 0;                 // nodes the last trial numbered

  explicit Trial(int n) : seen(n), queue(std::size_t(n) + 1, 0) {}

  // The trial's bandwidth, or -1 when it is given up under `bound`. With `parts` the rest of the
  // trial after the start's part is taken from them and `queue` is not complete; without, the
  // trial runs whole. `s` is an inner number.
  int run(const CompactLists& c, const Parts* parts, int n, int s, int bound) {
    seen.clear();
    const std::int32_t* start = c.start.data();
    const std::int32_t* adj = c.node.data();
    std::int32_t* q = queue.data();
    seen.put(s);
    q[1] = s;
    numbered = 1;
    int trial = 0;
    int highest = n;  // no mesh node above it is unnumbered
    for (int k = 1; k <= n; ++k) {
      int v;
      if (k <= numbered) {
        v = q[k];
      } else {
        if (parts != nullptr) {
          const int rest = parts->rest_width(parts->of[std::size_t(s)]);
          return rest < 0 || rest >= bound ? -1 : std::max(trial, rest);
        }
        while (highest >= 1 && seen.has(c.inner[std::size_t(highest)])) --highest;
        if (highest < 1) return -1;
        v = c.inner[std::size_t(highest)];
        if (start[v] == start[v + 1]) return -1;
      }
      // The list of a node a few places on is fetched while this one is gone through.
      if (k + 8 <= numbered) __builtin_prefetch(adj + start[q[k + 8]]);
      // A neighbour's number is never below its place; the trial is given up at number `limit`.
      const int limit = k + bound;
      const std::int32_t* p = adj + start[v];
      const std::int32_t* end = adj + start[v + 1];
      const int before = numbered;
      for (; p != end; ++p) {
        const std::int32_t t = *p;
        if (seen.has(t)) continue;
        seen.put(t);
        q[++numbered] = t;
        if (numbered >= limit) return -1;
      }
      if (numbered != before) trial = std::max(trial, numbered - k);
      if (p != adj + start[v] && numbered == n) return trial;
    }
    return -1;
  }
};

// Level sizes of up to `lanes` start nodes at once, one bit per start in two words per node. The
// starts of one sweep lie close together, so their breadth-first levels mostly cover the same
// nodes and one pass over the shared fronts serves them all. Within its start's part a trial
// numbers level j + 1 while it goes through level j, so the last node of level j + 1 takes a
// number at least |level j + 1| above its place: a start with a level (beyond the start itself)
// of `bound` nodes cannot reach a width below `bound`. Nor can a start whose part has so many
// nodes beyond the levels found that they fill no more levels than its eccentricity allows
// without one of `bound` nodes.
struct LevelSweep {
  static constexpr std::size_t words = 2;
  static constexpr std::size_t lanes = 64 * words;
  // One bit per start; the operators work word by word.
  typedef std::uint64_t Lanes __attribute__((vector_size(8 * words)));
  static bool none(const Lanes& x) {
    std::uint64_t any = 0;
    for (std::size_t k = 0; k < words; ++k) any |= x[k];
    return any == 0;
  }
  static bool has(const Lanes& x, std::size_t l) { return (x[l / 64] >> (l % 64)) & 1; }

  std::vector<Lanes> seen;                           // per node: the starts that reached it
  std::vector<std::int32_t> stamp;                   // per node: the last sweep level that reached it
  std::vector<std::int32_t> current, next, touched;  // nodes of the present and the next fronts
  std::vector<Lanes> current_lanes, next_seen;       // per front node: its starts; its seen ones before
  std::vector<Lanes> plane;  // the starts' counts of the level being found, one binary digit of each per word
  std::int32_t level_stamp = 0;

  explicit LevelSweep(int n) : seen(std::size_t(n) + 1, Lanes{}), stamp(std::size_t(n) + 1, 0) {
    int digits = 1;
    while ((std::int64_t{1} << digits) <= n) ++digits;
    plane.assign(std::size_t(digits), Lanes{});
  }

  // The starts (inner numbers, at most `lanes`) none of whose levels reaches `bound_of(l)` nodes,
  // into `complete` with bit l for starts[l]. The bounds are asked for again after every level.
  // `levels` may be null.
  template <class BoundOf>
  void survivors(const CompactLists& c, const LevelBounds* levels, std::span<const std::int32_t> starts,
                 BoundOf&& bound_of, Lanes& complete) {
    const std::int32_t* first = c.start.data();
    const std::int32_t* adj = c.node.data();
    Lanes* seen_of = seen.data();
    std::int32_t* stamp_of = stamp.data();
    // The starts are distinct nodes: each begins a front of its own.
    const std::size_t count_of_starts = std::min(starts.size(), lanes);
    Lanes alive{};
    complete = Lanes{};
    std::size_t current_count = count_of_starts;
    if (current.size() < count_of_starts) {
      current.resize(count_of_starts);
      current_lanes.resize(count_of_starts);
    }
    touched.clear();
    for (std::size_t l = 0; l < count_of_starts; ++l) {
      const std::int32_t s = starts[l];
      Lanes bit{};
      bit[l / 64] = std::uint64_t{1} << (l % 64);
      current[l] = s;
      current_lanes[l] = bit;
      seen_of[s] |= bit;
      alive |= bit;
      touched.push_back(s);
    }
    if (level_stamp > INT32_MAX - int(stamp.size()) - 2) {
      std::fill(stamp.begin(), stamp.end(), 0);
      level_stamp = 0;
    }
    std::array<std::int32_t, lanes> ball;  // per start: the nodes of its levels so far
    ball.fill(1);
    for (int depth = 1; !none(alive); ++depth) {
      ++level_stamp;
      // Every neighbour of the front is written, a new one kept by moving the end of the next
      // front past it: no branch on whether a start reaches it.
      std::size_t found = 0;
      for (std::size_t i = 0; i < current_count; ++i) {
        if (i + 8 < current_count) __builtin_prefetch(adj + first[current[i + 8]]);
        const Lanes f = current_lanes[i] & alive;
        if (none(f)) continue;
        const std::int32_t u = current[i];
        if (found + std::size_t(first[u + 1] - first[u]) > next.size()) {
          next.resize(2 * (found + std::size_t(first[u + 1] - first[u])));
          next_seen.resize(next.size());
        }
        std::int32_t* next_node = next.data();
        Lanes* next_old = next_seen.data();
        for (const std::int32_t* p = adj + first[u]; p != adj + first[u + 1]; ++p) {
          const std::int32_t v = *p;
          const Lanes old = seen_of[v];
          next_node[found] = v;
          next_old[found] = old;
          const bool fresh = !none(f & ~old) & (stamp_of[v] != level_stamp);
          stamp_of[v] = fresh ? level_stamp : stamp_of[v];
          found += fresh;
          seen_of[v] = old | f;
        }
      }
      std::fill(plane.begin(), plane.end(), Lanes{});
      for (std::size_t i = 0; i < found; ++i) {
        Lanes x = seen_of[next[i]] & ~next_seen[i];
        next_seen[i] = x;  // from here on the node's starts in the new front
        for (Lanes& digit : plane) {
          const Lanes carry = digit & x;
          digit ^= x;
          x = carry;
          if (none(x)) break;
        }
      }
      touched.insert(touched.end(), next.begin(), next.begin() + std::ptrdiff_t(found));
      for (std::size_t k = 0; k < words; ++k)
        for (std::uint64_t left = alive[k]; left != 0; left &= left - 1) {
          const int b = std::countr_zero(left);
          const std::size_t l = 64 * k + std::size_t(b);
          int count = 0;
          for (std::size_t d = 0; d < plane.size(); ++d) count |= int((plane[d][k] >> b) & 1) << d;
          const std::uint64_t bit = std::uint64_t{1} << b;
          const LevelVerdict verdict = judge_level(count, l, bound_of, depth, starts[l], levels, ball[l]);
          if (verdict == LevelVerdict::complete) complete[k] |= bit;
          if (verdict != LevelVerdict::lives) alive[k] &= ~bit;
        }
      current.swap(next);
      current_lanes.swap(next_seen);
      current_count = found;
    }
    for (const std::int32_t v : touched) seen_of[v] = Lanes{};
  }
};

// The elements under inner node numbers: each node's elements and each element's nodes (once
// each). When every node's neighbours are exactly the other nodes of its elements, as the lists
// are built, a level follows from its front through the elements: some 8 + 8 steps per node of a
// hexahedral mesh rather than 26.
struct Cliques {
  std::vector<std::int32_t> node_start, element_start;  // where a node's elements, an element's nodes begin
  WorkVector<std::int32_t> node_element, element_node;  // inner node v's: [node_start[v], node_start[v + 1]);
                                                        // element e's inner nodes, likewise
  int count = 0;
};

// False when the lists hold no elements or the elements do not make the lists.
bool find_cliques(const NeighbourLists& lists, const CompactLists& c, Cliques& k) {
  const int n = lists.node_count;
  const std::size_t per = std::size_t(std::max(lists.per_element, 0));
  if (per == 0 || lists.element_nodes.empty() || lists.element_nodes.size() % per != 0) return false;
  const std::size_t elements = lists.element_nodes.size() / per;
  if (elements >= std::size_t(INT32_MAX)) return false;
  k.count = int(elements);
  k.element_start.assign(1, 0);
  for (std::size_t e = 0; e < elements; ++e) {
    const std::int32_t* q = lists.element_nodes.data() + e * per;
    const std::size_t from = k.element_node.size();
    for (std::size_t i = 0; i < per && q[i] != 0; ++i) {
      if (q[i] < 1 || q[i] > n) return false;
      const std::int32_t v = c.inner[std::size_t(q[i])];
      if (std::find(k.element_node.begin() + std::ptrdiff_t(from), k.element_node.end(), v) == k.element_node.end())
        k.element_node.push_back(v);
    }
    k.element_start.push_back(std::int32_t(k.element_node.size()));
  }
  k.node_start.assign(std::size_t(n) + 2, 0);
  for (const std::int32_t v : k.element_node) ++k.node_start[std::size_t(v) + 1];
  for (std::size_t v = 1; v <= std::size_t(n) + 1; ++v) k.node_start[v] += k.node_start[v - 1];
  k.node_element.assign(k.element_node.size(), 0);
  std::vector<std::int32_t> fill(k.node_start.begin(), k.node_start.end() - 1);
  for (std::size_t e = 0; e < elements; ++e)
    for (std::int32_t i = k.element_start[e]; i < k.element_start[e + 1]; ++i)
      k.node_element[std::size_t(fill[std::size_t(k.element_node[std::size_t(i)])]++)] = std::int32_t(e);
  // Every node's neighbours through its elements against its list.
  std::vector<std::int32_t> mark(std::size_t(n) + 1, 0);
  for (std::int32_t v = 1; v <= n; ++v) {
    std::int64_t through_elements = 0, listed = 0;
    for (std::int32_t i = k.node_start[std::size_t(v)]; i < k.node_start[std::size_t(v) + 1]; ++i) {
      const std::size_t e = std::size_t(k.node_element[std::size_t(i)]);
      for (std::int32_t j = k.element_start[e]; j < k.element_start[e + 1]; ++j) {
        const std::int32_t t = k.element_node[std::size_t(j)];
        if (t == v || mark[std::size_t(t)] == v) continue;
        mark[std::size_t(t)] = v;
        ++through_elements;
      }
    }
    for (std::int32_t i = c.start[std::size_t(v)]; i < c.start[std::size_t(v) + 1]; ++i) {
      const std::int32_t t = c.node[std::size_t(i)];
      if (t == v) continue;
      if (mark[std::size_t(t)] != v) return false;
      ++listed;
    }
    if (listed != through_elements) return false;
  }
  return true;
}

// Storage of lines of `words` 64-bit words, one per node or front place, aligned to 64 bytes; a
// sweep may use the first part of it as lines of fewer words. Fresh storage is taken zeroed from
// the system (in large pages from a megabyte on), so that pages no sweep reaches are never touched.
struct ReleaseLines {
  std::size_t bytes = 0;
  void operator()(std::uint64_t* p) const {
    if (bytes >= paged_from)
      give_pages(p, bytes);
    else
      std::free(p);
  }
};

struct LineStore {
  std::unique_ptr<std::uint64_t, ReleaseLines> raw;
  std::uint64_t* line = nullptr;
  std::size_t count = 0;  // lines
  std::size_t words = 8;

  void allocate(std::size_t lines) {
    const std::size_t bytes = (words * lines + 8) * sizeof(std::uint64_t);
    std::unique_ptr<std::uint64_t, ReleaseLines> fresh(
        static_cast<std::uint64_t*>(bytes >= paged_from ? take_pages(bytes) : std::calloc(bytes, 1)),
        ReleaseLines{bytes});
    if (fresh == nullptr) throw std::bad_alloc();
    std::uint64_t* aligned =
        fresh.get() + (8 - (reinterpret_cast<std::uintptr_t>(fresh.get()) / sizeof(std::uint64_t)) % 8) % 8;
    if (line != nullptr) std::copy(line, line + words * std::min(count, lines), aligned);
    raw = std::move(fresh);
    line = aligned;
    count = lines;
  }
};

typedef std::uint64_t Line2 __attribute__((vector_size(16)));
typedef std::uint64_t Line4 __attribute__((vector_size(32)));
typedef std::uint64_t Line8 __attribute__((vector_size(64)));
template <std::size_t Words>
using LineOf = std::conditional_t<Words == 8, Line8, std::conditional_t<Words == 4, Line4, Line2>>;

// Everything up to the end of the wide sweep is built for the processors that run it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,popcnt,bmi,bmi2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512dq,avx512vl,popcnt,bmi,bmi2")
#endif

// The level sweep of `LevelSweep` for 256 starts at once, one line of bits per node, on processors
// with the 512-bit vector extensions (for their instructions on shorter vectors). A level is found
// in two passes: every front node adds its starts to an accumulator line of each neighbour (the
// first touch of a neighbour puts it on a list), then each listed node keeps the starts that had
// not reached it before. Once half the starts or more are out, the living ones move to lines of
// half the width, down to two words. Lines of four words rather than eight keep a level's lines
// within the core's own cache and measured faster on the compact block.
struct WideSweep {
  static constexpr std::size_t first_words = 4;
  static constexpr std::size_t lanes = 64 * first_words;
  LineStore seen;                       // per node: the starts that reached it
  LineStore gathered;                   // per node: the starts of the level being found
  LineStore current_lanes, next_lanes;  // per front place: its starts
  LineStore plane;  // the starts' counts of the level being found, one binary digit of each per line
  LineStore element_gathered;  // per element, as `gathered`, when the level goes through the elements
  std::vector<std::int32_t> current, next, listed, elements_listed;
  std::vector<std::int32_t> touched;  // the nodes whose line of starts reached is not clear, once each
  std::size_t touched_count = 0;
  const Cliques* cliques = nullptr;
  std::size_t digits = 1;
  std::size_t current_count = 0;
  int depth = 0;
  std::size_t width = 8;                    // words per line at present
  std::array<std::uint64_t, 8> alive{};     // per lane of the present width
  std::array<std::int32_t, lanes> start_of;  // per lane: the start's place in the group
  std::array<std::int32_t, lanes> ball;      // per start: the nodes of its levels so far

  WideSweep(int n, const Cliques* through) : cliques(through) {
    for (LineStore* store : {&seen, &gathered, &current_lanes, &next_lanes, &plane, &element_gathered})
      store->words = first_words;
    if (cliques != nullptr) {
      element_gathered.allocate(std::size_t(cliques->count) + 1);
      elements_listed.resize(std::size_t(cliques->count) + 1);
    }
    seen.allocate(std::size_t(n) + 1);
    gathered.allocate(std::size_t(n) + 1);
    current_lanes.allocate(1024);
    next_lanes.allocate(1024);
    current.resize(1024);
    next.resize(1024);
    listed.resize(std::size_t(n) + 1);
    touched.resize(std::size_t(n) + 1);
    while ((std::int64_t{1} << digits) <= n) ++digits;
    plane.allocate(digits);
  }

  template <std::size_t Words>
  static LineOf<Words>& at(const LineStore& s, std::size_t i) {
    return *reinterpret_cast<LineOf<Words>*>(s.line + Words * i);
  }
  template <std::size_t Words>
  static bool none(LineOf<Words> x) {
    if constexpr (Words == 8) {
      return _mm512_test_epi64_mask(__m512i(x), __m512i(x)) == 0;
    } else if constexpr (Words == 4) {
      return _mm256_testz_si256(__m256i(x), __m256i(x)) != 0;
    } else {
      return _mm_testz_si128(__m128i(x), __m128i(x)) != 0;
    }
  }

  // As `LevelSweep::survivors`, with the bound of start l from `bound_of(l)`.
  template <class BoundOf>
  void survivors(const CompactLists& c, const LevelBounds* levels, std::span<const std::int32_t> starts,
                 BoundOf&& bound_of, std::uint64_t (&complete)[8]) {
    const std::size_t count_of_starts = std::min(starts.size(), lanes);
    for (std::uint64_t& w : complete) w = 0;
    alive.fill(0);
    width = first_words;
    if (current.size() < count_of_starts) {
      current.resize(count_of_starts);
      current_lanes.allocate(count_of_starts);
    }
    touched_count = 0;
    for (std::size_t l = 0; l < count_of_starts; ++l) {
      const std::int32_t s = starts[l];
      LineOf<first_words> bit{};
      bit[l / 64] = std::uint64_t{1} << (l % 64);
      current[l] = s;
      at<first_words>(current_lanes, l) = bit;
      at<first_words>(seen, std::size_t(s)) |= bit;
      alive[l / 64] |= bit[l / 64];
      start_of[l] = std::int32_t(l);
      touched[touched_count++] = s;
    }
    current_count = count_of_starts;
    ball.fill(1);
    depth = 0;
    sweep<first_words>(c, levels, starts, bound_of, complete);
    for (std::size_t k = 0; k < touched_count; ++k) {
      const std::size_t v = std::size_t(touched[k]);
      if (width == 8)
        at<8>(seen, v) = LineOf<8>{};
      else if (width == 4)
        at<4>(seen, v) = LineOf<4>{};
      else
        at<2>(seen, v) = LineOf<2>{};
    }
  }

  template <std::size_t Words, class BoundOf>
  void sweep(const CompactLists& c, const LevelBounds* levels, std::span<const std::int32_t> starts,
             BoundOf&& bound_of, std::uint64_t (&complete)[8]) {
    using Line = LineOf<Words>;
    width = Words;
    const std::int32_t* first = c.start.data();
    const std::int32_t* adj = c.node.data();
    std::int32_t* list = listed.data();
    for (;;) {
      Line live;
      std::memcpy(&live, alive.data(), sizeof live);
      if (none<Words>(live)) return;
      ++depth;
      std::size_t found = 0;
      // Adds the starts f to v's line, listing v the first time any start reaches it.
      const auto reach = [](auto& lines, std::int32_t v, const Line& f, std::int32_t* listed, std::size_t& count) {
        Line& g = at<Words>(lines, std::size_t(v));
        const Line before = g;
        listed[count] = v;
        count += none<Words>(before);
        g = before | f;
      };
      if (cliques != nullptr) {
        // Through the elements: the front's starts into its elements, then into their nodes.
        const std::int32_t* node_start = cliques->node_start.data();
        const std::int32_t* node_element = cliques->node_element.data();
        const std::int32_t* element_start = cliques->element_start.data();
        const std::int32_t* element_node = cliques->element_node.data();
        std::int32_t* elements = elements_listed.data();
        std::size_t found_elements = 0;
        for (std::size_t i = 0; i < current_count; ++i) {
          if (i + 8 < current_count) __builtin_prefetch(node_element + node_start[current[i + 8]]);
          const Line f = at<Words>(current_lanes, i) & live;
          if (none<Words>(f)) continue;
          const std::int32_t u = current[i];
          for (const std::int32_t* p = node_element + node_start[u]; p != node_element + node_start[u + 1]; ++p)
            reach(element_gathered, *p, f, elements, found_elements);
        }
        for (std::size_t j = 0; j < found_elements; ++j) {
          if (j + 8 < found_elements) __builtin_prefetch(element_node + element_start[elements[j + 8]]);
          const std::int32_t e = elements[j];
          Line& ge = at<Words>(element_gathered, std::size_t(e));
          const Line x = ge;
          ge = Line{};
          for (const std::int32_t* p = element_node + element_start[e]; p != element_node + element_start[e + 1];
               ++p)
            reach(gathered, *p, x, list, found);
        }
      } else {
        for (std::size_t i = 0; i < current_count; ++i) {
          if (i + 8 < current_count) __builtin_prefetch(adj + first[current[i + 8]]);
          const Line f = at<Words>(current_lanes, i) & live;
          if (none<Words>(f)) continue;
          const std::int32_t u = current[i];
          for (const std::int32_t* p = adj + first[u]; p != adj + first[u + 1]; ++p)
            reach(gathered, *p, f, list, found);
        }
      }
      for (std::size_t d = 0; d < digits; ++d) at<Words>(plane, d) = Line{};
      std::size_t kept = 0;
      for (std::size_t j = 0; j < found; ++j) {
        const std::size_t v = std::size_t(list[j]);
        Line& g = at<Words>(gathered, v);
        Line& s = at<Words>(seen, v);
        const Line before = s;
        Line x = g & ~before;
        g = Line{};
        if (none<Words>(x)) continue;
        s = before | x;
        touched[touched_count] = std::int32_t(v);
        touched_count += none<Words>(before);
        if (kept == next.size()) {
          next.resize(2 * kept);
          next_lanes.allocate(2 * kept);
        }
        next[kept] = std::int32_t(v);
        at<Words>(next_lanes, kept) = x;
        ++kept;
        for (std::size_t d = 0; d < digits; ++d) {
          Line& digit = at<Words>(plane, d);
          const Line carry = digit & x;
          digit ^= x;
          x = carry;
          if (none<Words>(x)) break;
        }
      }
      int living = 0;
      for (std::size_t k = 0; k < Words; ++k) {
        for (std::uint64_t left = alive[k]; left != 0; left &= left - 1) {
          const int b = std::countr_zero(left);
          const std::size_t l = std::size_t(start_of[64 * k + std::size_t(b)]);
          int count = 0;
          for (std::size_t d = 0; d < digits; ++d) count |= int((plane.line[Words * d + k] >> b) & 1) << d;
          const std::uint64_t bit = std::uint64_t{1} << b;
          const LevelVerdict verdict = judge_level(count, l, bound_of, depth, starts[l], levels, ball[l]);
          if (verdict == LevelVerdict::complete) complete[l / 64] |= std::uint64_t{1} << (l % 64);
          if (verdict != LevelVerdict::lives) alive[k] &= ~bit;
        }
        living += std::popcount(alive[k]);
      }
      current.swap(next);
      std::swap(current_lanes, next_lanes);
      current_count = kept;
      if constexpr (Words > 2) {
        if (living > 0 && std::size_t(living) <= 32 * Words) {
          narrow<Words>();
          sweep<Words / 2>(c, levels, starts, bound_of, complete);
          return;
        }
      }
    }
  }

  // The living starts to the first lanes of lines of half the width, in order.
  template <std::size_t Words>
  void narrow() {
    constexpr std::size_t half = Words / 2;
    const std::array<std::uint64_t, 8> keep = alive;
    auto squeeze = [&keep](const std::uint64_t* from, std::uint64_t* to) {
      std::size_t bit = 0;
      for (std::size_t k = 0; k < Words; ++k) {
        if (keep[k] == 0) continue;
        const std::uint64_t x = _pext_u64(from[k], keep[k]);
        const std::size_t w = bit / 64, shift = bit % 64;
        to[w] |= x << shift;
        if (shift != 0 && w + 1 < half) to[w + 1] |= x >> (64 - shift);
        bit += std::size_t(std::popcount(keep[k]));
      }
    };
    // Lanes.
    std::size_t lane = 0;
    for (std::size_t k = 0; k < Words; ++k)
      for (std::uint64_t left = keep[k]; left != 0; left &= left - 1)
        start_of[lane++] = start_of[64 * k + std::size_t(std::countr_zero(left))];
    alive.fill(0);
    for (std::size_t l = 0; l < lane; ++l) alive[l / 64] |= std::uint64_t{1} << (l % 64);
    // The nodes reached, into the spare accumulator lines (all clear between levels), which then
    // take their place; those left with no living start leave the list.
    std::size_t still = 0;
    for (std::size_t k = 0; k < touched_count; ++k) {
      const std::size_t v = std::size_t(touched[k]);
      std::uint64_t* from = seen.line + Words * v;
      squeeze(from, gathered.line + half * v);
      std::fill(from, from + Words, 0);
      touched[still] = std::int32_t(v);
      still += !none<half>(at<half>(gathered, v));
    }
    touched_count = still;
    std::swap(seen, gathered);
    // The front, in place: each line moves to a lower place.
    for (std::size_t i = 0; i < current_count; ++i) {
      std::uint64_t line[8] = {};
      squeeze(current_lanes.line + Words * i, line);
      std::copy(line, line + half, current_lanes.line + half * i);
    }
  }
};

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

// The waiting starts (inner numbers) in groups of at most `LevelSweep::lanes` that lie close
// together, so that their fronts overlap: each group gathers, breadth first, the waiting starts
// nearest to the first one not yet in a group. Returns the groups one after the other in
// `members`, group g being [offset[g], offset[g + 1]).
void group_starts(const CompactLists& c, int n, std::span<const std::int32_t> waiting, std::size_t lanes,
                  std::vector<std::int32_t>& members, std::vector<std::size_t>& offset) {
  std::vector<std::uint8_t> wanted(std::size_t(n) + 1, 0);
  for (const std::int32_t s : waiting) wanted[std::size_t(s)] = 1;
  std::vector<std::int32_t> stamp(std::size_t(n) + 1, 0), queue;
  const std::size_t farthest = 64 * lanes;  // nodes looked at for one group
  int round = 0;
  members.clear();
  offset.assign(1, 0);
  for (const std::int32_t s : waiting) {
    if (wanted[std::size_t(s)] == 0) continue;
    ++round;
    queue.assign(1, s);
    stamp[std::size_t(s)] = round;
    std::size_t taken = 0;
    for (std::size_t k = 0; k < queue.size() && taken < lanes; ++k) {
      const std::int32_t v = queue[k];
      if (wanted[std::size_t(v)] != 0) {
        wanted[std::size_t(v)] = 0;
        members.push_back(v);
        ++taken;
      }
      if (queue.size() >= farthest) continue;
      for (std::int32_t i = c.start[std::size_t(v)]; i < c.start[std::size_t(v) + 1]; ++i) {
        const std::int32_t t = c.node[std::size_t(i)];
        if (stamp[std::size_t(t)] == round) continue;
        stamp[std::size_t(t)] = round;
        queue.push_back(t);
      }
    }
    offset.push_back(members.size());
  }
}

template <class Work>
void on_threads(int threads, Work&& work) {
  if (threads <= 1) {
    work();
    return;
  }
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& th : pool) th.join();
}

}  // namespace

bool wide_sweeps_available() {
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi2");
}

int sweep_lanes(bool wide) {
  return int(wide && wide_sweeps_available() ? WideSweep::lanes : LevelSweep::lanes);
}

std::vector<std::uint8_t> swept_starts(const NeighbourLists& lists, std::span<const std::int32_t> starts, int bound,
                                       bool wide) {
  const int n = lists.node_count;
  const CompactLists c = compact(lists);
  std::vector<std::int32_t> inner;
  for (const std::int32_t s : starts) inner.push_back(c.inner[std::size_t(s)]);
  std::uint64_t pass[8] = {};
  auto bound_of = [bound](std::size_t) { return bound; };
  if (wide && wide_sweeps_available()) {
    Cliques cliques;
    const bool through_elements = find_cliques(lists, c, cliques);
    WideSweep sweep(n, through_elements ? &cliques : nullptr);
    sweep.survivors(c, nullptr, std::span<const std::int32_t>(inner).first(std::min(inner.size(), WideSweep::lanes)),
                    bound_of, pass);
  } else {
    LevelSweep sweep(n);
    LevelSweep::Lanes passed{};
    sweep.survivors(c, nullptr, std::span<const std::int32_t>(inner).first(std::min(inner.size(), LevelSweep::lanes)),
                    bound_of, passed);
    for (std::size_t k = 0; k < LevelSweep::words; ++k) pass[k] = passed[k];
  }
  std::vector<std::uint8_t> result(starts.size(), 0);
  for (std::size_t l = 0; l < std::min<std::size_t>(starts.size(), 512); ++l) result[l] = (pass[l / 64] >> (l % 64)) & 1;
  return result;
}

Numbering find_min_bandwidth_numbering_fast(const NeighbourLists& lists, int threads) {
  return find_min_bandwidth_numbering_in_order(lists, threads, {});
}

Numbering find_min_bandwidth_numbering_in_order(const NeighbourLists& lists, int threads,
                                                std::span<const std::int32_t> order, std::int64_t costly_work,
                                                bool wide_sweeps) {
  const int n = lists.node_count;
  Numbering result;
  result.bandwidth = lists.bandwidth;
  if (n < 1) return result;
  const CompactLists c = compact(lists, std::max(1, std::min(threads, n)));
  const Parts parts = find_parts(c, n);
  const Parts* shortcut = parts.usable ? &parts : nullptr;
  threads = std::max(1, std::min(threads, n));
  auto start_at = [&](int j) { return order.empty() ? j : order[std::size_t(j - 1)]; };

  // The search keeps the first start that reaches the smallest bandwidth of all trials, so the
  // best completed trial so far, as (bandwidth, start), is all the trials share. A trial from s
  // needs only to be run under a bound no smaller than the best of the starts before s: the
  // bandwidth of a completed trial from an earlier start, or one more than that of a later start
  // (which a tie from s would beat). Trials can so run ahead on several threads, in any order, and
  // the result is the same as one after the other.
  auto pack = [](int bandwidth, int s) { return (std::uint64_t(std::uint32_t(bandwidth)) << 32) | std::uint32_t(s); };
  std::atomic<std::uint64_t> best{pack(lists.bandwidth, 0)};
  std::mutex keep;
  std::vector<std::int32_t> best_queue;
  auto bound_for = [&](int s) {
    const std::uint64_t b = best.load(std::memory_order_acquire);
    return int(b >> 32) + (int(b & 0xffffffffu) < s ? 0 : 1);
  };

  LevelBounds levels;
  bool levels_ready = false;
  // Whether start s (inner number si) is sure not to reach `bound`, short of its trial.
  auto cannot_win = [&](int si, int bound) {
    // A start with at least `bound` neighbours reaches it with its first step.
    if (c.degree(si) >= bound) return true;
    // A start with too few levels for its part: one of them reaches the bound.
    if (levels_ready && levels.width[std::size_t(si)] >= bound) return true;
    // A start whose trial, once its own part is numbered, reaches the bound in the rest.
    if (shortcut != nullptr) {
      const int rest = parts.rest_width(parts.of[std::size_t(si)]);
      if (rest < 0 || rest >= bound) return true;
    }
    return false;
  };
  // The trial from mesh node s under the present bound; returns the nodes it numbered.
  auto try_start = [&](Trial& trial, int s) -> std::int64_t {
    const int bound = bound_for(s);
    const int si = c.inner[std::size_t(s)];
    if (cannot_win(si, bound)) return 0;
    int width = trial.run(c, shortcut, n, si, bound);
    const std::int64_t work = trial.numbered;
    if (width >= 0 && shortcut != nullptr) width = trial.run(c, nullptr, n, si, bound);  // the numbering itself
    if (width < 0) return work;
    const std::lock_guard<std::mutex> lock(keep);
    const std::uint64_t mine = pack(width, s);
    if (mine < best.load(std::memory_order_relaxed)) {
      best_queue = trial.queue;
      best.store(mine, std::memory_order_release);
    }
    return work;
  };

  // First the starts in order, one trial each. Where the trials stay cheap (the best is found
  // early and cuts the others short) that is all. Once they have numbered as many nodes as some
  // thirty breadth-first passes would visit, the starts still waiting go another way: the level
  // bounds are found, and the starts that pass them are swept in groups for a level that reaches
  // the bound, so that only the few that pass that too run their trials.
  const std::int64_t work_before_sweeps = costly_work >= 0 ? costly_work : 32 * std::int64_t(n);
  std::atomic<int> next{1};
  std::atomic<std::int64_t> trial_work{0};
  std::atomic<bool> costly{false};
  std::vector<std::int32_t> waiting;  // mesh numbers
  std::mutex wait_lock;
  constexpr int chunk = 16;
  on_threads(threads, [&] {
    Trial trial(n);
    for (;;) {
      const int first = next.fetch_add(chunk, std::memory_order_relaxed);
      if (first > n) return;
      const int last = std::min(n, first + chunk - 1);
      for (int j = first; j <= last; ++j) {
        if (costly.load(std::memory_order_relaxed)) {
          const std::lock_guard<std::mutex> lock(wait_lock);
          for (int k = j; k <= last; ++k) waiting.push_back(start_at(k));
          return;
        }
        const std::int64_t work = try_start(trial, start_at(j));
        if (trial_work.fetch_add(work, std::memory_order_relaxed) + work >= work_before_sweeps)
          costly.store(true, std::memory_order_relaxed);
      }
    }
  });
  for (int j = next.load(); j <= n; ++j) waiting.push_back(start_at(j));

  // Those that pass the bounds known so far; the level bounds are found while they are put in groups
  // (and the elements listed) on a thread of their own, and judge each group's starts as it is swept.
  std::vector<std::int32_t> inner_waiting;
  for (const std::int32_t s : waiting) {
    const int si = c.inner[std::size_t(s)];
    if (!cannot_win(si, bound_for(s))) inner_waiting.push_back(si);
  }
  if (!inner_waiting.empty()) {
    std::vector<std::int32_t> members;
    std::vector<std::size_t> offset;
    const bool wide = wide_sweeps && wide_sweeps_available();
    Cliques cliques;
    bool through_elements = false;
    auto prepare = [&] {
      // The starts nearest the best one so far first, breadth first from it: a start close to it is
      // likely to do about as well, and a low best found early cuts the sweeps short.
      std::vector<std::int32_t> rank(std::size_t(n) + 1, INT32_MAX);
      const int best_start = int(best.load() & 0xffffffffu);
      if (best_start != 0) {
        std::vector<std::int32_t> queue{c.inner[std::size_t(best_start)]};
        rank[std::size_t(queue[0])] = 0;
        for (std::size_t k = 0; k < queue.size(); ++k)
          for (std::int32_t i = c.start[std::size_t(queue[k])]; i < c.start[std::size_t(queue[k]) + 1]; ++i) {
            const std::int32_t t = c.node[std::size_t(i)];
            if (rank[std::size_t(t)] != INT32_MAX) continue;
            rank[std::size_t(t)] = std::int32_t(queue.size());
            queue.push_back(t);
          }
      }
      std::sort(inner_waiting.begin(), inner_waiting.end(), [&](std::int32_t a, std::int32_t b) {
        return rank[std::size_t(a)] != rank[std::size_t(b)] ? rank[std::size_t(a)] < rank[std::size_t(b)] : a < b;
      });
      if (wide) {
        try {
          through_elements = find_cliques(lists, c, cliques);
        } catch (const std::bad_alloc&) {
          // no room for them: the sweeps go through the lists
          through_elements = false;
        }
      }
      group_starts(c, n, inner_waiting, wide ? WideSweep::lanes : LevelSweep::lanes, members, offset);
    };
    std::exception_ptr prepare_failed;
    std::thread helper;
    struct Join {
      std::thread& t;
      ~Join() {
        if (t.joinable()) t.join();
      }
    } join_helper{helper};
    try {
      helper = std::thread([&] {
        try {
          prepare();
        } catch (...) {
          prepare_failed = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      prepare();  // no thread for it
    }
    try {
      levels = find_level_bounds(c, parts, n, threads);
      levels_ready = true;
    } catch (const std::exception&) {
      // no room or no threads for them: the other bounds and the trials decide
    }
    if (helper.joinable()) helper.join();
    if (prepare_failed) std::rethrow_exception(prepare_failed);
    // Where the level bounds leave many fewer starts than were grouped, the groups are made again
    // from those they leave, so that the sweeps still take full lines; none left, no sweeps.
    std::vector<std::int32_t> passed;
    for (const std::int32_t si : inner_waiting)
      if (!cannot_win(si, bound_for(c.outer[std::size_t(si)]))) passed.push_back(si);
    if (4 * passed.size() < 3 * inner_waiting.size())
      group_starts(c, n, passed, wide ? WideSweep::lanes : LevelSweep::lanes, members, offset);
    std::atomic<std::size_t> next_group{0};
    if (offset.size() > 1) on_threads(threads, [&] {
      Trial trial(n);
      std::vector<std::int32_t> group_starts_now(WideSweep::lanes);
      std::unique_ptr<LevelSweep> sweep;
      std::unique_ptr<WideSweep> wide_sweep;
      try {
        if (wide)
          wide_sweep = std::make_unique<WideSweep>(n, through_elements ? &cliques : nullptr);
        else
          sweep = std::make_unique<LevelSweep>(n);
      } catch (const std::bad_alloc&) {
        // no room for the sweep: the trials alone decide
      }
      for (;;) {
        const std::size_t g = next_group.fetch_add(1, std::memory_order_relaxed);
        if (g + 1 >= offset.size()) return;
        // The group's starts that the level bounds leave, under the present best.
        std::size_t taken = 0;
        for (std::size_t k = offset[g]; k < offset[g + 1]; ++k) {
          const std::int32_t si = members[k];
          if (!cannot_win(si, bound_for(c.outer[std::size_t(si)]))) group_starts_now[taken++] = si;
        }
        if (taken == 0) continue;
        const std::span<const std::int32_t> group(group_starts_now.data(), taken);
        std::uint64_t pass[8] = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0},
                                 ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
        auto bound_of = [&](std::size_t l) { return bound_for(c.outer[std::size_t(group[l])]); };
        try {
          if (wide_sweep != nullptr) {
            wide_sweep->survivors(c, levels_ready ? &levels : nullptr, group, bound_of, pass);
          } else if (sweep != nullptr) {
            LevelSweep::Lanes lanes_passed{};
            sweep->survivors(c, levels_ready ? &levels : nullptr, group, bound_of, lanes_passed);
            for (std::size_t k = 0; k < LevelSweep::words; ++k) pass[k] = lanes_passed[k];
          }
        } catch (const std::bad_alloc&) {
          sweep.reset();  // its fronts outgrew the memory: the trials decide from here
          wide_sweep.reset();
          for (std::uint64_t& w : pass) w = ~std::uint64_t{0};
        }
        for (std::size_t l = 0; l < group.size(); ++l)
          if ((pass[l / 64] >> (l % 64)) & 1) try_start(trial, c.outer[std::size_t(group[l])]);
      }
    });
  }

  const int found = int(best.load() >> 32);
  if (found < lists.bandwidth) {
    result.improved = true;
    result.bandwidth = found;
    result.new_number = core::OneBased<std::int32_t, 1>(n);
    result.old_node = core::OneBased<std::int32_t, 1>(n);
    for (int i = 1; i <= n; ++i) {
      const int o = c.outer[std::size_t(best_queue[std::size_t(i)])];
      result.old_node(i) = o;
      result.new_number(o) = i;
    }
  }
  return result;
}

}  // namespace kestrun3
