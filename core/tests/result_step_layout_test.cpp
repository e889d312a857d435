// Start records of the result step file's blocks, and the revision gates of its tail.
#include "core/result_step_layout.hpp"

#include <gtest/gtest.h>

namespace {

using core::StepBlock;

// Builds a header at the given revision, 4.0 by default, with n, e and f37 in entries 30, 31 and
// 37. Every other entry stays as the default-constructed header has it.
core::ResultStepHeader header(std::int64_t n, std::int64_t e, std::int64_t f37, float revision = 4.0f) {
  core::ResultStepHeader h;
  h.revision = revision;
  h.f[30] = n;
  h.f[31] = e;
  h.f[37] = f37;
  return h;
}

TEST(ResultStepLayout, StartRecordsFollowTheBodyTableWithStrainRateBeforeStress) {
  // With n = 1000 and e = 700, the stress block starts at 58 + 25000 + 11900 = 36958.
  const std::int64_t n = 1000, e = 700, f37 = 3;
  const core::ResultStepLayout l = core::result_step_layout(header(n, e, f37));
  // Each start is the previous start plus the previous block's size: coordinates take 3n records,
  // connectivity 8e, element objects e, element values 7e, strain 7n, and strain rate and stress
  // 8n each.
  struct Row {
    StepBlock block;
    std::int64_t start;
  } rows[] = {
      {StepBlock::node_coordinates, 55 + 3},  // x of node k at 55 + 3k
      {StepBlock::connectivity, 58 + 3 * n},
      {StepBlock::element_objects, 58 + 3 * n + 8 * e},  // element e at 57 + 3N + 8E + e
      {StepBlock::velocity, 55 + 3 * n + 9 * e + 3},
      {StepBlock::relative_density, 58 + 9 * n + 10 * e},
      {StepBlock::strain_rate, 58 + 10 * n + 10 * e},
      {StepBlock::element_values, 58 + 18 * n + 10 * e},
      {StepBlock::strain, 58 + 18 * n + 17 * e},
      {StepBlock::stress, 58 + 25 * n + 17 * e},
      {StepBlock::peak_temperature, 58 + 33 * n + 17 * e},
      {StepBlock::temperature, 58 + 34 * n + 17 * e},
      {StepBlock::current_density, 58 + 35 * n + 17 * e},
      {StepBlock::contact_count, 58 + 36 * n + 17 * e},
      {StepBlock::node_groups, 59 + 36 * n + 17 * e},
      {StepBlock::optional_region_1, 59 + (40 + f37) * n + 17 * e},
  };
  // The block's number is printed with any failure.
  for (const Row& r : rows) EXPECT_EQ(l.start_of(r.block), r.start) << static_cast<int>(r.block);
  EXPECT_EQ(l.size_of(StepBlock::strain_rate), 8 * n);
  EXPECT_EQ(l.size_of(StepBlock::stress), 8 * n);
}

TEST(ResultStepLayout, OptionalBlocksTakeTheirFlaggedSizes) {
  core::ResultStepHeader h = header(10, 4, 1);
  // These entries size or switch on the optional blocks. With n = 10 and e = 4, optional_region_1
  // becomes 2 × 10 + 4 + 5 + 2 × 2 = 33.
  h.f[32] = 5;
  h.f[33] = 2;
  h.f[38] = 2;  // a multiplier: two values per node
  h.f[40] = 1;
  h.f[42] = 1;
  h.f[48] = 1;
  h.f[52] = 1;
  h.f[54] = 1;
  h.f[55] = 1;
  h.f[57] = 3;
  // tool_surface_block_size(2, 7, 3) gives 13 × 2 + 21 + 9 = 56, which tool_surfaces then takes as
  // its size.
  h.f[56] = core::tool_surface_block_size(2, 3 + 4, 1 + 2);
  EXPECT_EQ(h.f[56], 13 * 2 + 21 + 9);
  core::ResultStepTail tail;
  tail.metallurgy = 1;
  tail.extension_count = 2;
  tail.count_p = 1;
  tail.count_q = 4;
  tail.second_coordinates = 1;
  tail.second_tool_nodes = 1;
  tail.tool_node_total = 7;
  const core::ResultStepLayout l = core::result_step_layout(h, tail);
  EXPECT_EQ(l.size_of(StepBlock::optional_region_1), 2 * 10 + 4 + 5 + 2 * 2);
  EXPECT_EQ(l.size_of(StepBlock::node_pairs), 20);
  EXPECT_EQ(l.size_of(StepBlock::node_values), 0);
  EXPECT_EQ(l.size_of(StepBlock::optional_region_2), 8 * 4 + 18 * 4);
  EXPECT_EQ(l.size_of(StepBlock::object_values), 66 + 3);
  EXPECT_EQ(l.size_of(StepBlock::tool_surfaces), 56);
  EXPECT_EQ(l.size_of(StepBlock::element_values_25), 4);
  // Metallurgy takes 10 records per node: 100 here with n = 10, and 50 in the revision test with n
  // = 5.
  EXPECT_EQ(l.size_of(StepBlock::metallurgy), 100);
  EXPECT_EQ(l.size_of(StepBlock::extension_region), 2 * (3 * (1 + 4 + 9) + 4 + 2));
  EXPECT_EQ(l.size_of(StepBlock::second_coordinates), 30);
  EXPECT_EQ(l.size_of(StepBlock::second_tool_nodes), 22);
  // Blocks lie end to end, each starting right after the one before it.
  for (int b = 2; b <= core::step_block_count; ++b) EXPECT_EQ(l.start[b], l.start[b - 1] + l.size[b - 1]) << b;
  // last is the final record of block 31, counted inclusively.
  EXPECT_EQ(l.last, l.start[31] + l.size[31] - 1);
}

TEST(ResultStepLayout, RevisionGatesTheTail) {
  core::ResultStepTail tail;
  tail.metallurgy = 1;
  tail.second_coordinates = 1;
  struct Case {
    float revision;
    std::int64_t room, extension, counts, second;
  } cases[] = {
      {2.9f, 0, 0, 0, 0},  {2.909f, 0, 0, 0, 0},  {2.91f, 1, 0, 0, 0},
      {3.4f, 1, 12, 0, 0}, {3.429f, 1, 12, 0, 0}, {4.0f, 1, 12, 2, 3 * 5},
  };
  for (const Case& c : cases) {
    core::ResultStepHeader h = header(5, 2, 1, c.revision);
    h.f[55] = 1;
    const core::ResultStepLayout l = core::result_step_layout(h, tail);
    EXPECT_EQ(l.size_of(StepBlock::room_temperature), c.room) << c.revision;
    EXPECT_EQ(l.size_of(StepBlock::element_values_25), c.room * 2) << c.revision;
    EXPECT_EQ(l.size_of(StepBlock::extension_header), c.extension) << c.revision;
    EXPECT_EQ(l.size_of(StepBlock::metallurgy), c.extension ? 50 : 0) << c.revision;
    EXPECT_EQ(l.size_of(StepBlock::extension_counts), c.counts) << c.revision;
    EXPECT_EQ(l.size_of(StepBlock::second_coordinates), c.second) << c.revision;
  }
}

TEST(ResultStepLayout, DamagedHeadersGiveAnInvalidLayoutInsteadOfWrapping) {
  // Counts of 2e9 nodes and 2e9 elements still give a valid layout because the sizes are 64-bit.
  core::ResultStepHeader h = header(2'000'000'000, 2'000'000'000, 1);
  EXPECT_TRUE(core::result_step_layout(h).valid);
  h.f[52] = 2'000'000'000;  // 18 x 2e9 x 2e9 records
  EXPECT_FALSE(core::result_step_layout(h).valid);
  // A negative count makes the layout invalid instead of producing negative sizes.
  h = header(-1, 5, 1);
  EXPECT_FALSE(core::result_step_layout(h).valid);
  h = header(5, 5, 1);
  h.f[33] = -2;
  EXPECT_FALSE(core::result_step_layout(h).valid);
}

TEST(ResultStepLayout, InitialFileEndsOneRecordBeforeItsLastAndCountsIn64Bits) {
  const core::ResultStepLayout small = core::result_step_layout(header(8, 1, 1));
  // With n = 8 and e = 1, the file ends at record 74 + 328 + 17 - 1 = 418.
  EXPECT_EQ(small.last + 1, 74 + 41 * 8 + 17);
  // Here 41n alone is 2.46e9, beyond the 32-bit range, so the 64-bit results are what get checked.
  const std::int64_t n = 60'000'000, e = 50'000'000;
  const core::ResultStepLayout big = core::result_step_layout(header(n, e, 1));
  EXPECT_EQ(big.last + 1, 74 + 41 * n + 17 * e);
  EXPECT_EQ(big.start_of(StepBlock::stress), 58 + 25 * n + 17 * e);
}

}  // namespace
