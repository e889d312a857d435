/*
 * Tests OneBased, a one-based, column-major, multi-dimensional array. It covers the index layout
 * and offsets, resizing that keeps the entries common to the old and new extents in every
 * dimension, creating and releasing missing arrays, and rebuild with a chosen box of kept entries.
 * When bounds checking is compiled in, it also covers the abort on an out-of-range index.
 */
#include "core/one_based.hpp"

#include <gtest/gtest.h>

#include <cstdint>

using core::OneBased;

TEST(OneBased, ColumnMajorEntriesLieTogether) {
  OneBased<int, 2> a(3, 4);
  int n = 0;
  // Filling with the first index innermost writes data() in order, so the entries of one column
  // lie together.
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 3; ++i) a(i, j) = ++n;
  for (int k = 0; k < 12; ++k) EXPECT_EQ(a.data()[k], k + 1);
  // entry(2) points at column 2, whose first value is 4. count() is the extent of the last
  // dimension.
  EXPECT_EQ(a.entry(2)[0], 4);
  EXPECT_EQ(a.count(), 4);

  OneBased<int, 3> b(2, 3, 4);
  // In a 2 × 3 × 4 array the offset of (i, j, k) is (i-1) + 2(j-1) + 6(k-1). So (2, 3, 4) gives 1
  // + 4 + 18 = 23 and (1, 2, 1) gives 2.
  EXPECT_EQ(b.offset(2, 3, 4), 23u);
  EXPECT_EQ(b.offset(1, 2, 1), 2u);
}

TEST(OneBased, ResizeKeepsCommonEntriesInEveryDimension) {
  struct Case {
    int k0, n0, k1, n1;
  };
  // The cases grow and shrink each dimension alone and both together, and go to and from an extent
  // of 0.
  const Case cases[] = {{3, 4, 3, 6}, {3, 4, 3, 2}, {3, 4, 5, 4}, {3, 4, 2, 4},
                        {3, 4, 5, 2}, {3, 4, 2, 7}, {3, 4, 3, 0}, {3, 0, 3, 3}};
  for (const Case& c : cases) {
    OneBased<std::int32_t, 2> a(c.k0, c.n0);
    for (int j = 1; j <= c.n0; ++j)
      for (int i = 1; i <= c.k0; ++i) a(i, j) = 100 * j + i;
    a.resize(c.k1, c.n1, -7);
    ASSERT_EQ(a.extent(1), c.k1);
    ASSERT_EQ(a.extent(2), c.n1);
    for (int j = 1; j <= c.n1; ++j)
      for (int i = 1; i <= c.k1; ++i) {
        const bool kept = i <= c.k0 && j <= c.n0;
        EXPECT_EQ(a(i, j), kept ? 100 * j + i : -7)
            << c.k0 << "x" << c.n0 << " -> " << c.k1 << "x" << c.n1 << " at " << i << "," << j;
      }
  }
}

TEST(OneBased, ResizeOfMiddleDimensionOfThreeDimensionalArray) {
  OneBased<float, 3> a(9, 4, 3);
  for (int c = 1; c <= 3; ++c)
    for (int p = 1; p <= 4; ++p)
      for (int s = 1; s <= 9; ++s) a(s, p, c) = static_cast<float>(s + 10 * p + 100 * c);
  // Growing the middle extent changes the offset of every entry with c above 1, yet each entry
  // must still be found at its own (s, p, c). The new p slots take 0.5.
  a.resize(9, 6, 3, 0.5f);
  for (int c = 1; c <= 3; ++c)
    for (int p = 1; p <= 6; ++p)
      for (int s = 1; s <= 9; ++s) EXPECT_EQ(a(s, p, c), p <= 4 ? static_cast<float>(s + 10 * p + 100 * c) : 0.5f);
  // Shrinking without a fill value still keeps (9, 2, 3) = 9 + 20 + 300.
  a.resize(9, 2, 3);
  EXPECT_EQ(a(9, 2, 3), 9 + 20 + 300);
}

TEST(OneBased, MissingArrayIsCreatedAtNewExtent) {
  OneBased<int> a;
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(a.count(), 0);
  // resize on a missing array creates it at the new extent, filled with the value given.
  a.resize(5, 2);
  EXPECT_TRUE(a.exists());
  ASSERT_EQ(a.count(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(a(i), 2);
  a.release();
  EXPECT_FALSE(a.exists());
  EXPECT_EQ(a.size(), 0u);
  // An existing array of extent 0 still exists, and grows keeping nothing.
  a.create(0);
  EXPECT_TRUE(a.exists());
  a.resize(2, 9);
  EXPECT_EQ(a(2), 9);
}

TEST(OneBased, RebuildKeepsOnlyTheChosenBoxWithinBothExtents) {
  OneBased<int, 4> a(2, 3, 2, 2);
  for (std::size_t k = 0; k < a.size(); ++k) a.data()[k] = static_cast<int>(k) + 1;
  const OneBased<int, 4> old = a;
  // Grow the first and last extents, keep only the first entry of dimension 1, and ask for more
  // of dimension 3 than the array holds.
  a.rebuild({3, 3, 2, 4}, {1, 3, 5, 4}, -1);
  ASSERT_EQ(a.extents(), (std::array<int, 4>{3, 3, 2, 4}));
  for (int l = 1; l <= 4; ++l)
    for (int k = 1; k <= 2; ++k)
      for (int j = 1; j <= 3; ++j)
        for (int i = 1; i <= 3; ++i)
          EXPECT_EQ(a(i, j, k, l), i == 1 && l <= 2 ? old(i, j, k, l) : -1) << i << j << k << l;

  OneBased<float, 2> missing;
  // rebuild also creates a missing array, filled throughout.
  missing.rebuild({2, 2}, {2, 2}, 4.0f);
  EXPECT_EQ(missing(2, 2), 4.0f);
}

#ifdef KALVEN_BOUNDS_CHECK
TEST(OneBasedDeath, OutOfRangeIndexAborts) {
  OneBased<int, 2> a(3, 2);
  // Each message names the bad index, its dimension and the allowed range. An empty array's range
  // reads 1..0.
  EXPECT_DEATH(a(0, 1), "index 0 of dimension 1 outside 1..3");
  EXPECT_DEATH(a(1, 3), "index 3 of dimension 2 outside 1..2");
  OneBased<float, 4> b(1, 2, 3, 4);
  EXPECT_DEATH(b(1, 2, 3, 5), "index 5 of dimension 4 outside 1..4");
  OneBased<int> none;
  EXPECT_DEATH(none(1), "outside 1..0");
}
#endif
