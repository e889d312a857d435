/*
 * Tests number_object_groups and propagate_object_flag on small tables of objects built from plain
 * vectors. groups_of and propagate turn an Objects description into the one-based arrays each
 * function takes, read unset columns as zeros, and return plain vectors so that whole results can
 * be compared. The group cases check that joins, coating parents and interface bases merge objects
 * into groups numbered from 1 without gaps. The propagation cases check three things: a flag
 * spreads from solid objects to their layers and join partners, it stops on rings, and it leaves
 * every slot outside the one worked on alone.
 */
#include "core/object_groups.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace core;

namespace {

// Copies v into a one-based array whose extent is at least 1, so an empty vector, as in the "no
// objects" case, still gives an array that can be indexed.
OneBased<std::int32_t, 1> ints(const std::vector<std::int32_t>& v) {
  OneBased<std::int32_t, 1> a(std::max<int>(static_cast<int>(v.size()), 1));
  std::copy(v.begin(), v.end(), a.data());
  return a;
}

// One column per per-object input, with object i at index i - 1. kind sets the object count, and a
// column left empty is read as all zeros by the helpers below.
struct Objects {
  std::vector<std::int32_t> kind = {}, partner = {}, parent = {}, base = {};
  std::vector<std::int32_t> below = {}, above = {};  // layer links fields 4 and 5
};

// Runs number_object_groups and returns the n group numbers followed by the group count. The
// function both returns that count and stores it in entry n + 1.
std::vector<std::int32_t> groups_of(const Objects& o) {
  const int n = static_cast<int>(o.kind.size());
  // Only column 1 of interfaces is filled, from base. std::max keeps one row when there are no
  // objects.
  OneBased<std::int32_t, 2> interfaces(std::max(n, 1), 2);
  for (int i = 1; i <= n; ++i) interfaces(i, 1) = o.base.empty() ? 0 : o.base[static_cast<std::size_t>(i - 1)];
  OneBased<std::int32_t, 1> groups(n + 1);
  const std::int32_t g = number_object_groups(
      n, interfaces, ints(o.kind),
      ints(o.partner.empty() ? std::vector<std::int32_t>(static_cast<std::size_t>(n)) : o.partner), groups,
      ints(o.parent.empty() ? std::vector<std::int32_t>(static_cast<std::size_t>(n)) : o.parent));
  // The returned count must match the one written into the extra last entry.
  EXPECT_EQ(g, groups(n + 1));
  return std::vector<std::int32_t>(groups.data(), groups.data() + n + 1);
}

// Runs propagate_object_flag with flags as the starting values of weld 2, movement 1, and returns
// those n slots after the call.
std::vector<std::int32_t> propagate(const Objects& o, std::vector<std::int32_t> flags) {
  const int n = static_cast<int>(o.kind.size());
  // Of the five link rows, only rows 4 and 5 are set, from below and above.
  OneBased<std::int32_t, 2> links(5, n);
  for (int i = 1; i <= n; ++i) {
    links(4, i) = o.below.empty() ? 0 : o.below[static_cast<std::size_t>(i - 1)];
    links(5, i) = o.above.empty() ? 0 : o.above[static_cast<std::size_t>(i - 1)];
  }
  // Two welds, two movements; the flags of weld 2, movement 1 are worked on.
  OneBased<std::int32_t, 3> moved(2, 2, n + 10);
  // 7 is a sentinel: any slot the call is not meant to change must still hold it afterwards.
  moved.fill(7);
  for (int j = 1; j <= n; ++j) moved(2, 1, j) = flags[static_cast<std::size_t>(j - 1)];
  const std::vector<std::int32_t> partner =
      o.partner.empty() ? std::vector<std::int32_t>(static_cast<std::size_t>(n)) : o.partner;
  propagate_object_flag(2, 1, 2, n, 2, links, ints(o.kind), ints(partner), moved);
  // Slots n + 1 .. n + 10 lie beyond the objects and must keep the sentinel.
  for (int j = n + 1; j <= n + 10; ++j) EXPECT_EQ(moved(2, 1, j), 7) << "tool slot touched";
  EXPECT_EQ(moved(1, 1, 1), 7) << "another movement touched";
  std::vector<std::int32_t> out;
  for (int j = 1; j <= n; ++j) out.push_back(moved(2, 1, j));
  return out;
}

}  // namespace

TEST(ObjectGroups, JoinsMergeGroupsWithoutGaps) {
  struct Case {
    const char* name;
    Objects objects;
    std::vector<std::int32_t> want;  // groups, then the count
  };
  // In "coating and interface", object 3 (kind 3) has parent 1 and shares group 1, and object 4
  // (kind -1) has base 2 and shares group 2, so the count is 2. In "parent outside the objects",
  // object 2 names parent 9, beyond the two objects, so it gets group 0 and is not counted.
  const Case cases[] = {
      {"no joins", {{2, 2, 2, 2}}, {1, 2, 3, 4, 4}},
      {"2 names 3, 3 names 1", {{2, 2, 2, 2}, {0, 3, 1, 0}}, {1, 1, 1, 2, 2}},
      {"ring of three", {{2, 2, 2, 2}, {2, 3, 1, 0}}, {1, 1, 1, 2, 2}},
      {"4 names 2", {{1, 2, 2, 2}, {0, 0, 0, 2}}, {1, 2, 3, 2, 3}},
      {"coating and interface", {{1, 2, 3, -1}, {}, {0, 0, 1, 0}, {0, 0, 0, 2}}, {1, 2, 1, 2, 2}},
      {"coating on a coating", {{2, 3, 3, -1}, {}, {0, 1, 2, 0}, {0, 0, 0, 3}}, {1, 1, 1, 1, 1}},
      {"parent outside the objects", {{2, 3}, {}, {0, 9}}, {1, 0, 1}},
      {"no objects", {{}}, {0}},
  };
  // Each case reports its name on failure.
  for (const Case& c : cases) EXPECT_EQ(groups_of(c.objects), c.want) << c.name;
}

TEST(PropagateObjectFlag, LayersFollowTheirSolidObject) {
  // Workpiece 1 with a coating 2 above it.
  Objects o{{2, 3}};
  o.above = {2, 0};
  o.below = {0, 1};
  // A flag on the workpiece reaches its coating. A flag on the coating alone is cleared, because
  // the layer takes the value of the object it sits on.
  EXPECT_EQ(propagate(o, {1, 0}), (std::vector<std::int32_t>{1, 1}));
  EXPECT_EQ(propagate(o, {0, 1}), (std::vector<std::int32_t>{0, 0}));
}

TEST(PropagateObjectFlag, JoinedObjectFollowsItsPartner) {
  // Workpiece 3 names workpiece 1; object 4 is a coating on 3.
  Objects o{{2, 2, 2, 3}, {0, 0, 1, 0}};
  o.above = {0, 0, 4, 0};
  o.below = {0, 0, 0, 3};
  // Object 3 takes object 1's flag through its join and passes it on to its coating 4. Without a
  // flag on 1, the flags set on 3 and 4 are cleared.
  EXPECT_EQ(propagate(o, {1, 0, 0, 0}), (std::vector<std::int32_t>{1, 0, 1, 1}));
  EXPECT_EQ(propagate(o, {0, 0, 1, 1}), (std::vector<std::int32_t>{0, 0, 0, 0}));
}

TEST(PropagateObjectFlag, RingsOfJoinsAndLayersEnd) {
  // Joins 1 -> 2 -> 3 -> 1, and a layer ring 4 <-> 5 both ways; object 6 stays still.
  Objects o{{2, 2, 2, 2, 2, 2}, {2, 3, 1, 0, 0, 0}};
  o.below = {0, 0, 0, 5, 4, 0};
  o.above = {0, 0, 0, 5, 4, 0};
  // Object 5 picks up the flag through its layer links to 4, while object 6, linked to nothing,
  // stays 0. The call must return despite both rings.
  EXPECT_EQ(propagate(o, {1, 1, 1, 1, 0, 0}), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(propagate(o, {0, 0, 0, 0, 0, 0}), (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0}));
}

TEST(PropagateObjectFlag, ChainOfJoinsFromTheTopOfAStack) {
  // Electrode 1 under workpiece 2 (a stack by links); workpiece 3 names 2, workpiece 4 names 3.
  Objects o{{1, 2, 2, 2, 2}, {0, 0, 2, 3, 0}};
  o.above = {2, 0, 0, 0, 0};
  o.below = {0, 1, 0, 0, 0};
  // The flag climbs the stack from electrode 1 to workpiece 2, then follows the joins 3 -> 2 and 4
  // -> 3. Object 5 stays 0.
  EXPECT_EQ(propagate(o, {1, 0, 0, 0, 0}), (std::vector<std::int32_t>{1, 1, 1, 1, 0}));
}
