#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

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

// The neighbour lists packed one after the other, in the same order, under inner node numbers
// that follow a breadth-first order of the graph: a trial then works on nearby memory whatever the
// numbering of the mesh. Only the numbers change; every rule of the search still reads the
// mesh's own numbers through `inner` and `outer`.
struct CompactLists {
  std::vector<std::int32_t> start;  // inner node v's neighbours: [start[v], start[v + 1])
  std::vector<std::int32_t> node;
  std::vector<std::int32_t> inner;  // per mesh node 1..N
  std::vector<std::int32_t> outer;  // per inner node 1..N
  int degree(int v) const { return start[std::size_t(v) + 1] - start[std::size_t(v)]; }
};

CompactLists compact(const NeighbourLists& lists) {
  CompactLists c;
  const int n = lists.node_count;
  c.inner.assign(std::size_t(n) + 1, 0);
  c.outer.assign(std::size_t(n) + 1, 0);
  int placed = 0;
  for (int first = 1; first <= n; ++first) {
    if (c.inner[std::size_t(first)] != 0) continue;
    c.inner[std::size_t(first)] = ++placed;
    c.outer[std::size_t(placed)] = first;
    for (int k = placed; k <= placed; ++k)
      for (std::int32_t t : lists.of(c.outer[std::size_t(k)]))
        if (c.inner[std::size_t(t)] == 0) {
          c.inner[std::size_t(t)] = ++placed;
          c.outer[std::size_t(placed)] = t;
        }
  }
  c.start.assign(std::size_t(n) + 2, 0);
  for (int v = 1; v <= n; ++v)
    c.start[std::size_t(v) + 1] = c.start[std::size_t(v)] + lists.count(c.outer[std::size_t(v)]);
  c.node.reserve(std::size_t(c.start[std::size_t(n) + 1]));
  for (int v = 1; v <= n; ++v)
    for (std::int32_t t : lists.of(c.outer[std::size_t(v)])) c.node.push_back(c.inner[std::size_t(t)]);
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
  std::vector<std::int32_t> width;  // per inner node; 0: nothing known
};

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
      if (e >= 1 && e < INT32_MAX) lb.width[std::size_t(v)] = std::int32_t((others + e - 1) / e);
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

}  // namespace

Numbering find_min_bandwidth_numbering_fast(const NeighbourLists& lists, int threads) {
  return find_min_bandwidth_numbering_in_order(lists, threads, {});
}

Numbering find_min_bandwidth_numbering_in_order(const NeighbourLists& lists, int threads,
                                                std::span<const std::int32_t> order) {
  const int n = lists.node_count;
  Numbering result;
  result.bandwidth = lists.bandwidth;
  if (n < 1) return result;
  const CompactLists c = compact(lists);
  const Parts parts = find_parts(c, n);
  const Parts* shortcut = parts.usable ? &parts : nullptr;
  threads = std::max(1, std::min(threads, n));
  // The level bounds cost some thirty breadth-first passes per large part. Where the trials are
  // cheap (the best is found early and cuts the others short) they would not pay, so they are
  // found only once the trials have numbered as many nodes as that many passes would visit, by
  // the thread that gets there first, on all threads: the others wait for them.
  LevelBounds levels;
  enum : int { bounds_none, bounds_coming, bounds_ready, bounds_failed };
  std::atomic<int> bounds{bounds_none};
  std::atomic<std::int64_t> trial_work{0};
  const std::int64_t work_before_bounds = 32 * std::int64_t(n);

  // The search keeps the first start that reaches the smallest bandwidth of all trials, so the
  // best completed trial so far, as (bandwidth, start), is all the trials share. A trial from s
  // needs only to be run under a bound no smaller than the best of the starts before s: the
  // bandwidth of a completed trial from an earlier start, or one more than that of a later start
  // (which a tie from s would beat). Trials can so run ahead on several threads, each taking the
  // next start, and the result is the same as one after the other.
  auto pack = [](int bandwidth, int s) { return (std::uint64_t(std::uint32_t(bandwidth)) << 32) | std::uint32_t(s); };
  std::atomic<std::uint64_t> best{pack(lists.bandwidth, 0)};
  std::atomic<int> next{1};
  std::mutex keep;
  std::vector<std::int32_t> best_queue;

  auto work = [&] {
    Trial trial(n);
    const int chunk = 16;
    for (;;) {
      const int first = next.fetch_add(chunk, std::memory_order_relaxed);
      if (first > n) return;
      for (int j = first; j < first + chunk && j <= n; ++j) {
        const int s = order.empty() ? j : order[std::size_t(j - 1)];
        const std::uint64_t b = best.load(std::memory_order_acquire);
        const int bound = int(b >> 32) + (int(b & 0xffffffffu) < s ? 0 : 1);
        // A start with at least `bound` neighbours reaches it with its first step.
        const int si = c.inner[std::size_t(s)];
        if (c.degree(si) >= bound) continue;
        // A start with too few levels for its part: one of them reaches the bound.
        int state = bounds.load(std::memory_order_acquire);
        if (state == bounds_coming) {
          // Being found on all threads: wait for them rather than run trials they may spare.
          bounds.wait(bounds_coming, std::memory_order_acquire);
          state = bounds.load(std::memory_order_acquire);
        }
        if (state == bounds_ready && levels.width[std::size_t(si)] >= bound) continue;
        // A start whose trial, once its own part is numbered, reaches the bound in the rest.
        if (shortcut != nullptr) {
          const int rest = parts.rest_width(parts.of[std::size_t(si)]);
          if (rest < 0 || rest >= bound) continue;
        }
        int width = trial.run(c, shortcut, n, si, bound);
        int none = bounds_none;
        if (trial_work.fetch_add(trial.numbered, std::memory_order_relaxed) >= work_before_bounds &&
            bounds.compare_exchange_strong(none, bounds_coming)) {
          int found_state = bounds_ready;
          try {
            levels = find_level_bounds(c, parts, n, threads);
          } catch (const std::exception&) {
            found_state = bounds_failed;  // no room or no threads for them: the trials alone decide
          }
          bounds.store(found_state, std::memory_order_release);
          bounds.notify_all();
        }
        if (width < 0) continue;
        if (shortcut != nullptr) width = trial.run(c, nullptr, n, si, bound);  // the numbering itself
        if (width < 0) continue;
        const std::lock_guard<std::mutex> lock(keep);
        const std::uint64_t mine = pack(width, s);
        if (mine < best.load(std::memory_order_relaxed)) {
          best_queue = trial.queue;
          best.store(mine, std::memory_order_release);
        }
      }
    }
  };
  if (threads == 1) {
    work();
  } else {
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& th : pool) th.join();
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
