/*
 * Tests the resizing of the weld-sequence and movement arrays. Each table is built with known
 * counts and every array is stamped with base + position + 1. After a resize, expect_kept checks
 * that each kept leading entry still holds its stamp at the same multi-index, and that every new
 * entry is zero. Further cases check that other action codes leave the arrays alone and that
 * released arrays are recreated zero-filled. The movement slot helpers and reference-code rounding
 * are checked too.
 */
#include "core/weld_sequence.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <string>

#include "table_check.hpp"

using namespace core;
using table_check::all;
using table_check::expect_kept;
using table_check::stamp;

namespace {

constexpr int objects = 3;  // third extent of the movement flags: 13

struct Sequence {
  WeldSequence s;
  MovementTable m;
  Sequence(int welds, int movements) {
    s.weld_count = welds;
    s.max_movements = movements;
    s.weld_program.create(welds);
    s.room_temperature_start.create(welds);
    s.movement_count.create(welds);
    // The third extent objects + 10 = 13 is the extent the resize calls below are expected to
    // produce for objects = 3.
    m.moved_object_flags.create(welds, movements, objects + 10);
    m.movement_time.create(welds, movements);
    m.movement_parameters.create(welds, movements, 11);
    // Stamps start at base + 1 and grow, so no stamped entry equals the zero that marks a new
    // entry.
    stamp(s.weld_program, 100);
    stamp(s.room_temperature_start, 200);
    stamp(s.movement_count, 300);
    stamp(m.moved_object_flags, 1000);
    stamp(m.movement_time, 2000);
    stamp(m.movement_parameters, 3000);
  }
};

}  // namespace

TEST(WeldSequence, AddAndDeleteWelds) {
  struct Step {
    int action, before, after, kept;
  };
  // Delete: the caller has already moved the later welds down; the last weld goes.
  for (const Step st : {Step{1, 1, 2, 1}, Step{1, 3, 4, 3}, Step{2, 2, 1, 1}, Step{2, 1, 0, 0}}) {
    SCOPED_TRACE("action " + std::to_string(st.action) + ", " + std::to_string(st.before) + " -> " +
                 std::to_string(st.after));
    Sequence q(st.before, 2);
    // The new count goes into weld_count before the call; the resize takes its target extent from
    // it, while the arrays still hold the old extent.
    q.s.weld_count = st.after;
    resize_process_arrays(st.action, 2, objects, q.s, q.m);
    const int n = st.after, o = st.before, k = st.kept;
    using I = std::int32_t;
    expect_kept<I, 1>(q.s.weld_program, {n}, {o}, {k}, 100, all<I, 1>(0), "weld_program");
    expect_kept<I, 1>(q.s.room_temperature_start, {n}, {o}, {k}, 200, all<I, 1>(0), "room_temperature_start");
    expect_kept<I, 1>(q.s.movement_count, {n}, {o}, {k}, 300, all<I, 1>(0), "movement_count");
    // Stamps are compared in the old layout. For 1 → 2 welds, flag (1,2,1) held 1000 + 1 + 1 =
    // 1002, and it must still read 1002 at the same index, although its linear position in the
    // {2,2,13} array is now 2.
    expect_kept<I, 3>(q.m.moved_object_flags, {n, 2, 13}, {o, 2, 13}, {k, 2, 13}, 1000, all<I, 3>(0), "flags");
    expect_kept<float, 2>(q.m.movement_time, {n, 2}, {o, 2}, {k, 2}, 2000, all<float, 2>(0.0f), "time");
    expect_kept<float, 3>(q.m.movement_parameters, {n, 2, 11}, {o, 2, 11}, {k, 2, 11}, 3000, all<float, 3>(0.0f),
                          "parameters");
  }
}

TEST(WeldSequence, OtherActionsAndMissingArrays) {
  Sequence q(2, 2);
  const Sequence before = q;
  q.s.weld_count = 5;
  // Actions 0 and 3 must leave the existing arrays exactly as they were, even though weld_count
  // now says 5.
  resize_process_arrays(0, 2, objects, q.s, q.m);
  resize_process_arrays(3, 2, objects, q.s, q.m);
  EXPECT_EQ(q.s.weld_program, before.s.weld_program);
  EXPECT_EQ(q.m.moved_object_flags, before.m.moved_object_flags);
  EXPECT_EQ(q.m.movement_parameters, before.m.movement_parameters);

  // A missing array is created zero-filled whatever the action.
  for (int action : {0, 1, 2}) {
    q.s.movement_count.release();
    q.m.movement_time.release();
    // Only the two released arrays are missing; any of these actions must recreate them at
    // weld_count = 5 entries, filled with zeros.
    resize_process_arrays(action, 2, objects, q.s, q.m);
    ASSERT_EQ(q.s.movement_count.count(), 5);
    EXPECT_EQ(q.s.movement_count(5), 0);
    EXPECT_EQ(q.m.movement_time.extents(), (std::array<int, 2>{5, 2}));
  }
}

TEST(MovementTable, AddAndDeleteMovementSlots) {
  struct Step {
    int action, before, after, kept;
  };
  // Action 2 with an unchanged extent copies everything back.
  for (const Step st : {Step{1, 1, 2, 1}, Step{2, 3, 2, 2}, Step{2, 2, 2, 2}, Step{1, 2, 3, 2}}) {
    SCOPED_TRACE("action " + std::to_string(st.action) + ", " + std::to_string(st.before) + " -> " +
                 std::to_string(st.after));
    Sequence q(3, st.before);
    // Only the movement extent changes; the weld extent stays 3 and the trailing extents 13 and 11
    // stay as built.
    resize_movement_arrays(st.action, st.after, objects, 3, q.m);
    const int m = st.after, o = st.before, k = st.kept;
    using I = std::int32_t;
    expect_kept<I, 3>(q.m.moved_object_flags, {3, m, 13}, {3, o, 13}, {3, k, 13}, 1000, all<I, 3>(0), "flags");
    expect_kept<float, 2>(q.m.movement_time, {3, m}, {3, o}, {3, k}, 2000, all<float, 2>(0.0f), "time");
    expect_kept<float, 3>(q.m.movement_parameters, {3, m, 11}, {3, o, 11}, {3, k, 11}, 3000, all<float, 3>(0.0f),
                          "parameters");
  }
}

TEST(MovementTable, OtherActionsAndMissingArrays) {
  Sequence q(2, 2);
  const MovementTable before = q.m;
  // Actions 0 and 7 must change nothing, whatever movement count they are given.
  resize_movement_arrays(0, 4, objects, 2, q.m);
  resize_movement_arrays(7, 1, objects, 2, q.m);
  EXPECT_EQ(q.m.moved_object_flags, before.moved_object_flags);
  EXPECT_EQ(q.m.movement_time, before.movement_time);

  MovementTable fresh;
  // On an empty table, action 5 still creates every array at welds × movements (× 13 or × 11),
  // filled with zeros.
  resize_movement_arrays(5, 2, objects, 3, fresh);
  EXPECT_EQ(fresh.moved_object_flags.extents(), (std::array<int, 3>{3, 2, 13}));
  EXPECT_EQ(fresh.movement_parameters.extents(), (std::array<int, 3>{3, 2, 11}));
  EXPECT_EQ(fresh.movement_time(3, 2), 0.0f);
}

TEST(MovementTable, SlotsOfToolsAndTheAfterHoldFlag) {
  EXPECT_EQ(movement_tool_slot(3, 1), 4);
  EXPECT_EQ(movement_after_hold_slot(3, 2), 6);
  EXPECT_EQ(movement_after_hold_slot(0, 9), 10);  // the last of the ten extra slots
}

TEST(MovementTable, ReferenceCodesReadRounded) {
  MovementTable m;
  resize_movement_arrays(1, 1, 1, 1, m);
  m.movement_parameters(1, 1, movement_value::reference) = -2.6f;
  m.movement_parameters(1, 1, movement_value::manual_reference) = 0.5f;
  // Halves round away from zero (-2.6 → -3, 0.5 → 1); NaN and values outside the int range, such
  // as 3e9, give 0.
  EXPECT_EQ(nearest_code(m.movement_parameters(1, 1, movement_value::reference)), -3);
  EXPECT_EQ(nearest_code(m.movement_parameters(1, 1, movement_value::manual_reference)), 1);
  EXPECT_EQ(nearest_code(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(nearest_code(3.0e9f), 0);
}
