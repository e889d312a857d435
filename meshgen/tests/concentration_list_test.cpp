// Element-length lists of one block direction.
#include <gtest/gtest.h>

#include "meshgen/meshgen.hpp"

namespace {

TEST(ConcentrationList, KindsDivisionsAndFactors) {
  using L = std::vector<std::int32_t>;
  const struct {
    int n, kind, r;
    L want;
  } cases[] = {
      {5, 1, 2, {1, 1, 1, 1, 1}},
      {5, 2, 2, {1, 1, 2, 2, 2}},  // 1.5 becomes 1.6 and rounds up
      {5, 3, 2, {2, 2, 2, 1, 1}},
      {5, 4, 3, {3, 2, 1, 2, 3}},
      {3, 4, 2, {2, 1, 2}},
      {2, 4, 2, {2, 2}},
      {4, 4, 3, {3, 2, 2, 3}},
      {1, 2, 5, {1}},
      {1, 9, 5, {1}},  // one division needs no kind
      {3, 2, 1, {1, 1, 1}},
      {11, 2, 3, {1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3}},  // 1.5 and 2.5 both go up
      {5, 5, 2, {}},                                  // no list for an unknown kind
      {5, 0, 2, {}},
      {5, 2, 0, {}},  // a factor below 1 would give elements of no length
      {0, 1, 2, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(meshgen::build_concentration_list(c.n, c.kind, c.r), c.want) << c.n << " " << c.kind << " " << c.r;
  EXPECT_EQ(meshgen::build_concentration_list(150, 1, 2).size(), 150u);
}

}  // namespace
