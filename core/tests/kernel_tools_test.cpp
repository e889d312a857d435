#include "../src/kernel_tools.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace core;

TEST(KernelTools, BucketItemsKeepsTheItemsOrderWithinEachBucket) {
  const std::vector<int> bucket = {3, 0, 3, 1, 0, 3, 2, 0, 1, 3};
  std::vector<int> placed(bucket.size(), -1);
  std::vector<int> work;
  const int* bound = bucket_items(
      work, 5, bucket.size(), [&](std::size_t i) { return static_cast<std::size_t>(bucket[i]); },
      [&](std::size_t i, std::size_t at) { placed[at] = static_cast<int>(i); });
  EXPECT_EQ(std::vector<int>(bound, bound + 6), (std::vector<int>{0, 3, 5, 6, 10, 10}));  // bucket 4 empty
  EXPECT_EQ(placed, (std::vector<int>{1, 4, 7, 3, 8, 6, 0, 2, 5, 9}));
}

// The quick single-cell test must never claim a cell alone when the box search would visit
// another, and the box search must reach the cell of every point within the reach: on small and
// large cells, dense and hashed grids, near the origin and far from it, and for points placed on
// and beside cell borders.
TEST(KernelTools, GridQuickTestAgreesWithTheBoxSearch) {
  struct Case {
    const char* name;
    float lo, hi;
    double size;
    std::size_t points;
  };
  const Case cases[] = {
      {"unit cells", 0.0f, 20.0f, 1.0, 8000},
      {"smallest cells", -0.05f, 0.05f, 0.0025, 64000},
      {"far from the origin", 1.0e6f, 1.0e6f + 40.0f, 0.5, 64000},
      {"near the grid limit", 9.0e8f, 9.0e8f + 4096.0f, 64.0, 300000},
      {"hashed", 0.0f, 1.0e5f, 0.5, 100},
  };
  const double reach = 0.0011;
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    const float lo[3] = {c.lo, c.lo, c.lo}, hi[3] = {c.hi, c.hi, c.hi};
    const UniformGrid g = make_uniform_grid(lo, hi, c.size, 0.0025, c.points);
    EXPECT_EQ(g.hashed, c.name == std::string("hashed")) << c.name;
    const double reach_cells = grid_reach(g, reach);
    std::uniform_real_distribution<float> anywhere(c.lo, c.hi);
    std::uniform_int_distribution<int> offset(-40, 40);
    int alone = 0, shared = 0;
    for (int k = 0; k < 20000; ++k) {
      float p[3];
      for (int a = 0; a < 3; ++a) {
        p[a] = anywhere(rng);
        if (k % 2 == 0) {  // a cell border, then a few floats either side of it
          const double border = g.origin[a] + std::round((p[a] - g.origin[a]) / g.size) * g.size;
          p[a] = static_cast<float>(border + reach * (k % 4 == 0 ? 1.0 : -1.0));
          for (int s = offset(rng); s != 0; s += s > 0 ? -1 : 1) p[a] = std::nextafter(p[a], s > 0 ? 1e30f : -1e30f);
        }
      }
      double box_lo[3], box_hi[3];
      for (int a = 0; a < 3; ++a) {
        box_lo[a] = static_cast<double>(p[a]) - reach;
        box_hi[a] = static_cast<double>(p[a]) + reach;
      }
      std::set<std::size_t> visited;
      for_each_slot_in_box(g, box_lo, box_hi, [&](std::size_t s) { visited.insert(s); });
      const std::size_t own = grid_slot(g, grid_coord(g, p[0], 0), grid_coord(g, p[1], 1), grid_coord(g, p[2], 2));
      ASSERT_TRUE(visited.count(own)) << c.name;
      const std::size_t quick = grid_slot_alone(g, p, reach_cells);
      if (quick < g.slots) {
        ++alone;
        ASSERT_EQ(quick, own) << c.name;
        ASSERT_EQ(visited, std::set<std::size_t>{own}) << c.name << " at " << p[0] << " " << p[1] << " " << p[2];
      } else {
        ++shared;
      }
      // Corners of the box, as floats just inside the reach, lie in visited cells.
      for (int corner = 0; corner < 8; ++corner) {
        std::int64_t cell[3];
        bool within = true;
        for (int a = 0; a < 3; ++a) {
          const float edge = static_cast<float>((corner >> a & 1) ? box_hi[a] - 1e-4 : box_lo[a] + 1e-4);
          within = within && edge >= box_lo[a] && edge <= box_hi[a];  // floats may be too coarse for it
          cell[a] = grid_coord(g, edge, a);
        }
        if (within) {
          ASSERT_TRUE(visited.count(grid_slot(g, cell[0], cell[1], cell[2]))) << c.name;
        }
      }
    }
    EXPECT_GT(alone, 0) << c.name;  // both paths are exercised
    EXPECT_GT(shared, 0) << c.name;
  }
}
