// The renumbering search: the worked meshes with their known results, and the fast search against
// the reference one on mesh families whose numbering, shape or ties stress the trial rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <span>

#include "kestrun3/optimize_node_numbering.hpp"

namespace {

using kestrun3::Numbering;

std::vector<std::int32_t> elements(std::initializer_list<std::array<int, 8>> list) {
  std::vector<std::int32_t> v;
  for (const auto& e : list) v.insert(v.end(), e.begin(), e.end());
  return v;
}

Numbering search(const std::vector<std::int32_t>& el, int n, int threads) {
  return kestrun3::build_node_adjacency(int(el.size() / 8), n, 8, el, threads);
}

std::vector<int> new_numbers(const Numbering& r) { return {r.new_number.begin(), r.new_number.end()}; }

TEST(FindMinBandwidthNumbering, WorkedMeshes) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> el;
    int n;
    int start_bandwidth;
    bool improved;
    int bandwidth;
    std::vector<int> new_number;  // per old node
  } cases[] = {
      {"one hexahedron, already minimal", elements({{1, 2, 3, 4, 5, 6, 7, 8}}), 8, 7, false, 7, {}},
      {"two hexahedra sharing a face, 11 to 7",
       elements({{1, 2, 3, 4, 5, 6, 7, 12}, {5, 6, 7, 12, 8, 9, 10, 11}}),
       12,
       11,
       true,
       7,
       {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 8}},
      {"a path of two-node elements, 2 to 1: the start's degree is the bandwidth it reaches",
       elements({{1, 3, 0, 0, 0, 0, 0, 0}, {3, 2, 0, 0, 0, 0, 0, 0}}),
       3,
       2,
       true,
       1,
       {1, 3, 2}},
      {"two hexahedra sharing no node, 15 to 7",
       elements({{1, 2, 3, 4, 13, 14, 15, 16}, {5, 6, 7, 8, 9, 10, 11, 12}}),
       16,
       15,
       true,
       7,
       {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16, 5, 6, 7, 8}},
  };
  for (const Case& k : cases) {
    const kestrun3::NeighbourLists lists = kestrun3::list_neighbours(int(k.el.size() / 8), k.n, 8, k.el);
    EXPECT_EQ(lists.bandwidth, k.start_bandwidth) << k.name;
    for (int threads : {0, 1, 2, 8}) {
      const Numbering r = search(k.el, k.n, threads);
      EXPECT_EQ(r.improved, k.improved) << k.name << ", threads " << threads;
      EXPECT_EQ(r.bandwidth, k.bandwidth) << k.name << ", threads " << threads;
      EXPECT_EQ(new_numbers(r), k.new_number) << k.name << ", threads " << threads;
      for (int i = 1; k.improved && i <= k.n; ++i) EXPECT_EQ(r.new_number(r.old_node(i)), i) << k.name;
    }
  }
}

TEST(FindMinBandwidthNumbering, NeighboursInFirstMetOrderPastFortyEightSlots) {
  // Node 1 shared by nine hexahedra: 63 neighbours, in element order.
  std::vector<std::int32_t> el;
  for (int j = 0; j < 9; ++j) {
    el.push_back(1);
    for (int p = 0; p < 7; ++p) el.push_back(2 + 7 * j + p);
  }
  const kestrun3::NeighbourLists lists = kestrun3::list_neighbours(9, 64, 8, el);
  ASSERT_EQ(lists.count(1), 63);
  std::vector<int> expected(63);
  std::iota(expected.begin(), expected.end(), 2);
  EXPECT_EQ(std::vector<int>(lists.of(1).begin(), lists.of(1).end()), expected);
  EXPECT_EQ(std::vector<int>(lists.of(64).begin(), lists.of(64).end()), (std::vector<int>{1, 58, 59, 60, 61, 62, 63}));
  EXPECT_EQ(lists.bandwidth, 63);
}

// A block of nx x ny x nz hexahedra with its nodes renamed by `rename` (old lexicographic number
// minus 1 -> number), shifted by `offset`.
void add_block(std::vector<std::int32_t>& el, int nx, int ny, int nz, const std::vector<int>& rename, int offset) {
  auto id = [&](int i, int j, int k) { return offset + rename[std::size_t(i + (nx + 1) * (j + (ny + 1) * k))]; };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        for (const std::array<int, 3>& c : std::array<std::array<int, 3>, 8>{
                 {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}})
          el.push_back(id(i + c[0], j + c[1], k + c[2]));
}

TEST(FindMinBandwidthNumbering, FastEqualsReferenceAtEveryThreadCount) {
  auto identity = [](int n) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), 1);
    return v;
  };
  struct Family {
    const char* name;
    std::vector<std::int32_t> el;
    int n;
  };
  std::vector<Family> families;
  const int block_nodes = 5 * 4 * 3;  // a 4 x 3 x 2 block
  {
    Family f{"lexicographic", {}, block_nodes};
    add_block(f.el, 4, 3, 2, identity(block_nodes), 0);
    families.push_back(f);
  }
  {
    std::vector<int> r = identity(block_nodes);
    std::shuffle(r.begin(), r.end(), std::mt19937(7));
    Family f{"shuffled", {}, block_nodes};
    add_block(f.el, 4, 3, 2, r, 0);
    families.push_back(f);
  }
  {
    std::vector<int> r = identity(block_nodes);
    std::reverse(r.begin(), r.end());
    Family f{"reverse", {}, block_nodes};
    add_block(f.el, 4, 3, 2, r, 0);
    families.push_back(f);
  }
  {
    // Two blocks without a shared node, the first numbered after the second.
    std::vector<int> r = identity(block_nodes);
    std::shuffle(r.begin(), r.end(), std::mt19937(11));
    Family f{"disconnected parts", {}, 2 * block_nodes};
    add_block(f.el, 4, 3, 2, r, block_nodes);
    add_block(f.el, 4, 3, 2, identity(block_nodes), 0);
    families.push_back(f);
  }
  for (int isolated : {1, 30, block_nodes + 1}) {
    // A node that belongs to no element: only a trial that starts from it can number it.
    std::vector<int> r = identity(block_nodes);
    for (int& x : r)
      if (x >= isolated) ++x;
    std::shuffle(r.begin(), r.end(), std::mt19937(isolated));
    Family f{"isolated node", {}, block_nodes + 1};
    add_block(f.el, 4, 3, 2, r, 0);
    families.push_back(f);
  }
  {
    // A fan of hexahedra around one node (over 48 neighbours) beside a block.
    std::vector<int> r = identity(block_nodes);
    std::shuffle(r.begin(), r.end(), std::mt19937(3));
    Family f{"node with over 48 neighbours", {}, block_nodes + 1 + 7 * 9};
    add_block(f.el, 4, 3, 2, r, 0);
    for (int j = 0; j < 9; ++j) {
      f.el.push_back(block_nodes + 1);
      for (int p = 0; p < 7; ++p) f.el.push_back(block_nodes + 2 + 7 * j + p);
    }
    f.el[1] = block_nodes + 1;  // joins the fan to the block
    std::vector<int> all = identity(f.n);
    std::shuffle(all.begin(), all.end(), std::mt19937(4));
    for (std::int32_t& x : f.el) x = all[std::size_t(x - 1)];
    families.push_back(f);
  }
  {
    // A long bar, shuffled: the corners of either end reach the same bandwidth.
    std::vector<int> r = identity(84);
    std::shuffle(r.begin(), r.end(), std::mt19937(2));
    Family f{"start-node ties", {}, 84};
    add_block(f.el, 1, 1, 20, r, 0);
    families.push_back(f);
  }
  {
    // A larger shuffled block: several rounds of the threaded search.
    const int n = 13 * 11 * 9;
    std::vector<int> r = identity(n);
    std::shuffle(r.begin(), r.end(), std::mt19937(5));
    Family f{"larger shuffled", {}, n};
    add_block(f.el, 12, 10, 8, r, 0);
    families.push_back(f);
  }
  // Parts large enough for the level bounds: a block numbered in order (no trial beats it), the
  // same shuffled, a thin slab, and two blocks of different shape sharing no node.
  for (int shuffled = 0; shuffled < 2; ++shuffled) {
    const int n = 17 * 15 * 13;
    std::vector<int> r = identity(n);
    if (shuffled) std::shuffle(r.begin(), r.end(), std::mt19937(17));
    Family f{shuffled ? "large block, shuffled" : "large block", {}, n};
    add_block(f.el, 16, 14, 12, r, 0);
    families.push_back(f);
  }
  {
    const int n = 31 * 31 * 3;
    std::vector<int> r = identity(n);
    std::shuffle(r.begin(), r.end(), std::mt19937(19));
    Family f{"thin slab, shuffled", {}, n};
    add_block(f.el, 30, 30, 2, r, 0);
    families.push_back(f);
  }
  {
    const int a = 21 * 11 * 11, b = 13 * 13 * 13;
    std::vector<int> r = identity(a + b);
    std::shuffle(r.begin(), r.end(), std::mt19937(23));
    std::vector<int> ra(r.begin(), r.begin() + a), rb(r.begin() + a, r.end());
    Family f{"two large parts, shuffled", {}, a + b};
    add_block(f.el, 20, 10, 10, ra, 0);
    add_block(f.el, 12, 12, 12, rb, 0);
    families.push_back(f);
  }

  for (const Family& f : families) {
    const Numbering ref = search(f.el, f.n, 0);
    // Each start on its own, under the starting bandwidth: the result is the first start node
    // that reaches the smallest bandwidth of all, whatever the later ones reach.
    const kestrun3::NeighbourLists lists = kestrun3::list_neighbours(int(f.el.size() / 8), f.n, 8, f.el);
    core::OneBased<std::int32_t, 1> number(f.n), queue(f.n);
    int best = lists.bandwidth, winner = 0, ties = 0;
    std::vector<int> winning;
    for (int s = 1; s <= f.n; ++s) {
      const int b = kestrun3::number_from_start(lists, s, lists.bandwidth, number, queue);
      if (b < 0 || b > best) continue;
      if (b == best) {
        ties += winner != 0;
        continue;
      }
      best = b;
      winner = s;
      ties = 0;
      winning.assign(number.begin(), number.end());
    }
    EXPECT_EQ(ref.improved, winner != 0) << f.name;
    EXPECT_EQ(new_numbers(ref), winning) << f.name;
    if (std::string(f.name) == "start-node ties") {
      EXPECT_GT(ties, 0);
    }
    for (int threads : {1, 2, 8}) {
      const Numbering fast = search(f.el, f.n, threads);
      EXPECT_EQ(fast.improved, ref.improved) << f.name << ", threads " << threads;
      EXPECT_EQ(fast.bandwidth, ref.bandwidth) << f.name << ", threads " << threads;
      EXPECT_EQ(new_numbers(fast), new_numbers(ref)) << f.name << ", threads " << threads;
    }
    // The starts swept in groups from the first (or after one trial), whatever the best is then,
    // by the wide sweeps where the processor has them and by the narrow ones.
    kestrun3::NeighbourLists lists_only = lists;
    lists_only.element_nodes.clear();
    for (const bool wide : {true, false})
      for (const std::int64_t costly : {0, 1}) {
        for (int threads : {1, 3}) {
          const Numbering swept = kestrun3::find_min_bandwidth_numbering_in_order(
              costly == 1 && threads == 3 ? lists_only : lists, threads, {}, costly, wide);
          EXPECT_EQ(swept.improved, ref.improved) << f.name << ", swept, threads " << threads << ", wide " << wide;
          EXPECT_EQ(new_numbers(swept), new_numbers(ref)) << f.name << ", swept, threads " << threads << ", wide "
                                                          << wide;
        }
      }
  }
}

// The largest level beyond the start, within its part, by a plain breadth-first search.
int largest_level(const kestrun3::NeighbourLists& lists, int s) {
  std::vector<int> dist(std::size_t(lists.node_count) + 1, -1), queue{s};
  std::vector<int> size{1};
  dist[std::size_t(s)] = 0;
  for (std::size_t k = 0; k < queue.size(); ++k)
    for (const std::int32_t t : lists.of(queue[k])) {
      if (dist[std::size_t(t)] >= 0) continue;
      dist[std::size_t(t)] = dist[std::size_t(queue[k])] + 1;
      if (std::size_t(dist[std::size_t(t)]) == size.size()) size.push_back(0);
      ++size[std::size_t(dist[std::size_t(t)])];
      queue.push_back(t);
    }
  return size.size() > 1 ? *std::max_element(size.begin() + 1, size.end()) : 0;
}

// The level sweeps on their own, wide (where the processor has them: through the elements, through
// the lists alone, and with elements that do not make the lists) and narrow: a start passes
// exactly when no level of its part reaches the bound. The bounds cut through the starts of each
// sweep, so that they drop out at different levels (and the wide sweep narrows its lines). The
// large block's work storage is taken in large pages; there the first 256 starts are checked.
TEST(FindMinBandwidthNumbering, LevelSweepsPassExactlyTheStartsWithSmallLevels) {
  auto shuffled = [](int n, unsigned seed) {
    std::vector<int> r(static_cast<std::size_t>(n));
    std::iota(r.begin(), r.end(), 1);
    std::shuffle(r.begin(), r.end(), std::mt19937(seed));
    return r;
  };
  struct Mesh {
    const char* name;
    std::vector<std::int32_t> el;
    int n;
    std::size_t checked = SIZE_MAX;  // starts checked
  };
  std::vector<Mesh> meshes;
  {
    Mesh m{"large shuffled block", {}, 35 * 34 * 33, 256};
    add_block(m.el, 34, 33, 32, shuffled(m.n, 43), 0);
    meshes.push_back(m);
  }
  {
    Mesh m{"shuffled block", {}, 13 * 11 * 9};
    add_block(m.el, 12, 10, 8, shuffled(m.n, 31), 0);
    meshes.push_back(m);
  }
  {
    Mesh m{"thin slab", {}, 21 * 21 * 3};
    add_block(m.el, 20, 20, 2, shuffled(m.n, 37), 0);
    meshes.push_back(m);
  }
  {
    Mesh m{"two parts and a node in no element", {}, 9 * 7 * 6 + 7 * 7 * 7 + 1};
    const std::vector<int> r = shuffled(m.n, 41);
    add_block(m.el, 8, 6, 5, std::vector<int>(r.begin(), r.begin() + 9 * 7 * 6), 0);
    add_block(m.el, 6, 6, 6, std::vector<int>(r.begin() + 9 * 7 * 6, r.end() - 1), 0);
    meshes.push_back(m);
  }
  for (const Mesh& m : meshes) {
    const kestrun3::NeighbourLists lists = kestrun3::list_neighbours(int(m.el.size() / 8), m.n, 8, m.el);
    std::vector<std::int32_t> starts(static_cast<std::size_t>(m.n));
    std::iota(starts.begin(), starts.end(), 1);
    std::shuffle(starts.begin(), starts.end(), std::mt19937(m.n));
    starts.resize(std::min(starts.size(), m.checked));
    std::vector<int> largest(std::size_t(m.n) + 1, 0), sorted;
    for (const std::int32_t s : starts) {
      largest[std::size_t(s)] = largest_level(lists, s);
      sorted.push_back(largest[std::size_t(s)]);
    }
    std::sort(sorted.begin(), sorted.end());
    kestrun3::NeighbourLists lists_only = lists, wrong_elements = lists;
    lists_only.element_nodes.clear();
    wrong_elements.element_nodes.resize(wrong_elements.element_nodes.size() - 8);  // one element short
    const std::pair<const kestrun3::NeighbourLists*, bool> sweeps[] = {
        {&lists, true}, {&lists_only, true}, {&wrong_elements, true}, {&lists, false}};
    for (const auto& [swept_lists, wide] : sweeps) {
      const std::size_t lanes = std::size_t(kestrun3::sweep_lanes(wide));
      for (const std::size_t q : {0, 1, 2, 3, 4}) {
        const int bound = q == 4 ? sorted.back() + 1 : std::max(1, sorted[sorted.size() * q / 4]);
        int passed = 0;
        for (std::size_t from = 0; from < starts.size(); from += lanes) {
          const std::span<const std::int32_t> group(starts.data() + from, std::min(lanes, starts.size() - from));
          const std::vector<std::uint8_t> pass = kestrun3::swept_starts(*swept_lists, group, bound, wide);
          for (std::size_t l = 0; l < group.size(); ++l) {
            EXPECT_EQ(pass[l] != 0, largest[std::size_t(group[l])] < bound)
                << m.name << ", start " << group[l] << ", bound " << bound << ", wide " << wide << ", elements "
                << swept_lists->element_nodes.size() / 8;
            passed += pass[l];
          }
        }
        if (q == 4) {
          EXPECT_EQ(std::size_t(passed), starts.size()) << m.name;
        }
      }
    }
  }
}

}  // namespace

// Random small meshes of one to four parts sharing no node, numbered at random, in reverse or in
// order, some with nodes in no element, elements of fewer than eight nodes (a 0 ends them) or with
// a node repeated: the fast search equals the reference at every thread count.
TEST(FindMinBandwidthNumbering, FastEqualsReferenceOnRandomPartedMeshes) {
  int improved = 0, parted = 0;
  for (unsigned seed = 1; seed <= 160; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return lo + int(rng() % unsigned(hi - lo + 1)); };
    std::vector<std::int32_t> el;
    int n = 0;
    const int blocks = pick(1, 4);
    for (int b = 0; b < blocks; ++b) {
      const int nx = pick(1, 3), ny = pick(1, 3), nz = pick(1, 3);
      const int nodes = (nx + 1) * (ny + 1) * (nz + 1);
      std::vector<int> r(static_cast<std::size_t>(nodes));
      std::iota(r.begin(), r.end(), 1);
      add_block(el, nx, ny, nz, r, n);
      n += nodes;
    }
    parted += blocks > 1;
    const int extra = pick(0, 7);
    if (extra == 1 || extra == 2) n += extra;  // nodes in no element
    if (extra == 3) {
      // A chain of two-node elements hanging off the first block.
      for (int j = 0; j < 3; ++j) {
        const std::array<int, 8> e{j == 0 ? 1 : n + j, n + j + 1, 0, 0, 0, 0, 0, 0};
        el.insert(el.end(), e.begin(), e.end());
      }
      n += 3;
    }
    if (extra == 4) {
      // A part of two short elements: its highest node has one neighbour only.
      const std::array<int, 16> e{n + 1, n + 3, 0, 0, 0, 0, 0, 0, n + 2, n + 3, n + 1, 0, 0, 0, 0, 0};
      el.insert(el.end(), e.begin(), e.end());
      n += 3;
    }
    if (extra == 5) {
      // A hexahedron with a repeated node, and one of a single node.
      const std::array<int, 16> e{n + 1, n + 2, n + 3, n + 3, n + 4, n + 5, n + 6, n + 6,
                                  n + 7, n + 7, n + 7, n + 7, n + 7, n + 7, n + 7, n + 7};
      el.insert(el.end(), e.begin(), e.end());
      n += 7;
    }
    std::vector<int> to(static_cast<std::size_t>(n));
    std::iota(to.begin(), to.end(), 1);
    const int order = pick(0, 3);
    if (order == 1) std::reverse(to.begin(), to.end());
    if (order >= 2) std::shuffle(to.begin(), to.end(), rng);
    for (std::int32_t& x : el)
      if (x != 0) x = to[std::size_t(x - 1)];

    const Numbering ref = search(el, n, 0);
    improved += ref.improved;
    for (int threads : {1, 2, 8}) {
      const Numbering fast = search(el, n, threads);
      ASSERT_EQ(fast.improved, ref.improved) << "seed " << seed << ", threads " << threads;
      ASSERT_EQ(fast.bandwidth, ref.bandwidth) << "seed " << seed << ", threads " << threads;
      ASSERT_EQ(new_numbers(fast), new_numbers(ref)) << "seed " << seed << ", threads " << threads;
    }
    // Later starts completed before earlier ones, as threads may have them: ties still go to the
    // lower start.
    const kestrun3::NeighbourLists lists = kestrun3::list_neighbours(int(el.size() / 8), n, 8, el);
    std::vector<std::int32_t> starts(static_cast<std::size_t>(n));
    std::iota(starts.begin(), starts.end(), 1);
    std::reverse(starts.begin(), starts.end());
    for (int turn = 0; turn < 2; ++turn) {
      const Numbering fast = kestrun3::find_min_bandwidth_numbering_in_order(lists, 1, starts);
      ASSERT_EQ(fast.improved, ref.improved) << "seed " << seed << ", order " << turn;
      ASSERT_EQ(new_numbers(fast), new_numbers(ref)) << "seed " << seed << ", order " << turn;
      // The same with the starts swept in groups after the first few trials, wide and narrow.
      for (const bool wide : {true, false}) {
        const Numbering swept = kestrun3::find_min_bandwidth_numbering_in_order(lists, 2, starts, turn * 3, wide);
        ASSERT_EQ(swept.improved, ref.improved) << "seed " << seed << ", swept, order " << turn << ", wide " << wide;
        ASSERT_EQ(new_numbers(swept), new_numbers(ref)) << "seed " << seed << ", swept, order " << turn << ", wide "
                                                        << wide;
      }
      std::shuffle(starts.begin(), starts.end(), rng);
    }
  }
  // The families reach both outcomes.
  EXPECT_GT(improved, 20);
  EXPECT_LT(improved, 160);
  EXPECT_GT(parted, 40);
}
