#include <algorithm>
#include <cstdlib>
#include <thread>

#include "kestrun3/optimize_node_numbering.hpp"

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

// The neighbour lists packed one after the other, in the same order.
struct CompactLists {
  std::vector<std::int32_t> start;  // node o's neighbours: [start[o], start[o + 1])
  std::vector<std::int32_t> node;
};

CompactLists compact(const NeighbourLists& lists) {
  CompactLists c;
  const int n = lists.node_count;
  c.start.assign(std::size_t(n) + 2, 0);
  for (int o = 1; o <= n; ++o) c.start[std::size_t(o) + 1] = c.start[std::size_t(o)] + lists.count(o);
  c.node.reserve(std::size_t(c.start[std::size_t(n) + 1]));
  for (int o = 1; o <= n; ++o)
    for (std::int32_t t : lists.of(o)) c.node.push_back(t);
  return c;
}

// One worker's trial state; a node is numbered in the present trial when its stamp is the trial's.
struct Trial {
  std::vector<std::uint32_t> stamp;
  std::vector<std::int32_t> number, queue;
  std::uint32_t generation = 0;

  explicit Trial(int n) : stamp(std::size_t(n) + 1, 0), number(std::size_t(n) + 1, 0), queue(std::size_t(n) + 1, 0) {}

  // The trial's bandwidth, or -1 when it is given up under `bound`.
  int run(const CompactLists& c, int n, int s, int bound) {
    if (++generation == 0) {
      std::fill(stamp.begin(), stamp.end(), 0);
      generation = 1;
    }
    const std::uint32_t g = generation;
    const std::int32_t* start = c.start.data();
    const std::int32_t* adj = c.node.data();
    stamp[std::size_t(s)] = g;
    number[std::size_t(s)] = 1;
    queue[1] = s;
    int numbered = 1, trial = 0;
    int highest = n;  // no node above it is unnumbered
    for (int k = 1; k <= n; ++k) {
      int v;
      if (k <= numbered) {
        v = queue[std::size_t(k)];
      } else {
        while (highest >= 1 && stamp[std::size_t(highest)] == g) --highest;
        v = highest;
        if (v < 1 || start[v] == start[v + 1]) return -1;
      }
      const std::int32_t* p = adj + start[v];
      const std::int32_t* end = adj + start[v + 1];
      for (; p != end; ++p) {
        const std::int32_t t = *p;
        if (stamp[std::size_t(t)] == g) continue;
        const int i = ++numbered;
        stamp[std::size_t(t)] = g;
        number[std::size_t(t)] = i;
        queue[std::size_t(i)] = t;
        const int w = i - k;  // a neighbour's number is never below its place
        if (w >= bound) return -1;
        trial = std::max(trial, w);
      }
      if (start[v] != start[v + 1] && numbered == n) return trial;
    }
    return -1;
  }
};

struct Completed {
  int start_node;
  int bandwidth;
  std::vector<std::int32_t> number;  // per old node, index 1..N
};

}  // namespace

Numbering find_min_bandwidth_numbering_fast(const NeighbourLists& lists, int threads) {
  const int n = lists.node_count;
  Numbering result;
  result.bandwidth = lists.bandwidth;
  if (n < 1) return result;
  const CompactLists c = compact(lists);
  threads = std::max(1, threads);
  std::vector<Trial> trials;
  trials.reserve(std::size_t(threads));
  for (int t = 0; t < threads; ++t) trials.emplace_back(n);

  int best = lists.bandwidth;
  std::vector<std::int32_t> best_number;
  // A start node with at least `best` neighbours gives its neighbours the numbers 2 .. and reaches
  // the best with its best-th neighbour: its trial is given up before it starts.
  auto hopeless = [&](int s, int bound) { return c.start[std::size_t(s) + 1] - c.start[std::size_t(s)] >= bound; };

  // Rounds of consecutive start nodes, one slice per thread. Each slice runs its trials in order
  // under the best known at the round's start, lowered by its own completed trials; since the
  // best only falls in start order, that bound is never below the true one at its start node.
  // A trial given up under it is given up under the true one; a completed one counts only when
  // it is strictly better than the best of the trials before it, which the commit checks in
  // start order.
  const int slice = 256;
  for (int first = 1; first <= n; first += slice * threads) {
    const int round_best = best;
    auto found = std::vector<std::vector<Completed>>(std::size_t(threads));
    auto work = [&](int t) {
      int bound = round_best;
      const int lo = first + t * slice, hi = std::min(n, lo + slice - 1);
      for (int s = lo; s <= hi; ++s) {
        if (hopeless(s, bound)) continue;
        const int b = trials[std::size_t(t)].run(c, n, s, bound);
        if (b < 0) continue;
        bound = b;
        found[std::size_t(t)].push_back({s, b, trials[std::size_t(t)].number});
      }
    };
    const int used = std::min(threads, (n - first) / slice + 1);
    if (used == 1) {
      work(0);
    } else {
      std::vector<std::thread> pool;
      for (int t = 1; t < used; ++t) pool.emplace_back(work, t);
      work(0);
      for (std::thread& th : pool) th.join();
    }
    for (int t = 0; t < used; ++t)
      for (Completed& k : found[std::size_t(t)])
        if (k.bandwidth < best) {
          best = k.bandwidth;
          best_number = std::move(k.number);
        }
  }
  if (best < lists.bandwidth) {
    core::OneBased<std::int32_t, 1> number(n);
    std::copy(best_number.begin() + 1, best_number.end(), number.begin());
    result = result_from(number, best);
  }
  return result;
}

}  // namespace kestrun3
