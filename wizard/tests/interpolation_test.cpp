// The conduction-angle lookup in a machine's table, the peak of an alternating current, and a data
// file read whose programme names a machine the table lacks.
#include <gtest/gtest.h>

#include <cmath>

#include "wizard/interpolation.hpp"
#include "wizard_harness.hpp"

namespace {

// Two machines: 1 with rows (5, 60), (10, 90), (10, 95), (20, 100); 2 with one row (8, 70).
formats::MachineTable machines(int type_1) {
  formats::MachineTable t;
  t.count = 2;
  t.max_rows = 4;
  t.types = core::OneBased<int, 1>::filled({2}, 1);
  t.types(1) = type_1;
  t.row_counts = core::OneBased<int, 1>(2);
  t.row_counts(1) = 4;
  t.row_counts(2) = 1;
  t.table.create({4, 1}, 4);
  const float rows[4][2] = {{5, 60}, {10, 90}, {10, 95}, {20, 100}};
  for (int i = 1; i <= 4; ++i)
    for (int v = 1; v <= 2; ++v) t.table.set(v, i, 1, rows[i - 1][v - 1]);
  t.table.set(1, 1, 2, 8.0f);
  t.table.set(2, 1, 2, 70.0f);
  return t;
}

TEST(Interpolation, ClampedPiecewiseLinear) {
  const formats::MachineTable t = machines(1);
  struct Case {
    int k, rows;
    float x, y;
  };
  const std::vector<Case> cases = {
      {1, 4, 2.0f, 60.0f},     // below the first row
      {1, 4, 5.0f, 60.0f},     // on the first row
      {1, 4, 7.5f, 75.0f},     // inside
      {1, 4, 10.0f, 95.0f},    // on an interior row: the interval after it, offset 0 ... of the zero-width pair
      {1, 4, 15.0f, 97.5f},    // after the zero-width pair
      {1, 4, 20.0f, 100.0f},   // on the last row
      {1, 4, 50.0f, 100.0f},   // above
      {1, 2, 50.0f, 90.0f},    // only two rows in use
      {2, 1, 3.0f, 70.0f},     // one row
      {1, 99, 50.0f, 100.0f},  // more rows than the table holds
  };
  for (const Case& c : cases) {
    float y = -1.0f;
    wizard::interpolate_table(t, c.k, c.x, c.rows, y);
    EXPECT_FLOAT_EQ(y, c.y) << c.k << " " << c.x << " " << c.rows;
  }
  for (int rows : {0, -3}) {
    float y = 42.0f;
    wizard::interpolate_table(t, 1, 7.5f, rows, y);
    EXPECT_EQ(y, 42.0f);
  }
  float y = 42.0f;
  wizard::interpolate_table(t, 3, 7.5f, 4, y);  // no such machine
  EXPECT_EQ(y, 42.0f);

  // Full conduction gives the square root of two times the RMS value.
  EXPECT_NEAR(wizard::ac_peak(10.0f, 100.0f), 10.0f * std::sqrt(2.0f), 1.0e-4f);
  EXPECT_GT(wizard::ac_peak(10.0f, 60.0f), wizard::ac_peak(10.0f, 100.0f));
}

TEST(Interpolation, AProgrammeOnAMissingMachineTakesMachineOne) {
  for (int type : {1, 0}) {
    SCOPED_TRACE(type == 1 ? "AC" : "DC");
    wizard_test::Harness w("kalven_wizard_ac");
    w.machines = machines(type);
    core::CaseData& c = w.case_data;
    c.programs.machine_number(1) = 5;
    c.pulses.rms_value(1, 1) = 7.5f;
    c.pulses.conduction_angle(1, 1) = 33.0f;
    auto& profile = c.pulses.pulse_profile;
    const float times[4] = {0.0f, 0.0f, 200.0f, 200.0f};  // no up-slope, no down-slope
    for (int i = 1; i <= 4; ++i) {
      profile(1, core::pulse_profile_time, i, 1) = times[i - 1];
      profile(1, core::pulse_profile_value, i, 1) = 1.0f;
    }
    w.case_data.pulses.pulse_end_time(1, 1) = 200.0f;
    ASSERT_EQ(w.exchange(6001, wizard::dialog_write_data_file), 0);
    ASSERT_EQ(w.exchange(6001, wizard::dialog_read_data_file), 0);
    EXPECT_EQ(c.programs.machine_number(1), 1);
    if (type == 1) {
      EXPECT_FLOAT_EQ(c.pulses.conduction_angle(1, 1), 75.0f);
      const float peak = wizard::ac_peak(7.5f, 75.0f);
      for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(profile(1, core::pulse_profile_value, i, 1), peak) << i;
    } else {
      EXPECT_FLOAT_EQ(c.pulses.conduction_angle(1, 1), 33.0f);
      EXPECT_FLOAT_EQ(profile(1, core::pulse_profile_value, 2, 1), 1.0f);
    }
  }
}

// Both lookups on the same rows: a pair table T(2, s, K) with the rows in table 2, and an
// interleaved table T(b, 2, s, K) with the rows in series 2 of table 2; every other value of both
// arrays is NaN, so reading a neighbour would show.
TEST(Interpolation, PairAndInterleavedTablesReadTheSameRows) {
  const float nan = std::nanf("");
  const int s = 5;
  const float xs[s] = {1.0f, 2.0f, 2.0f, 4.0f, 6.0f};
  const float ys[s] = {10.0f, 20.0f, 30.0f, 50.0f, 40.0f};
  auto pairs = core::OneBased<float, 3>::filled({2, s, 2}, nan);
  auto strided = core::OneBased<float, 4>::filled({3, 2, s, 3}, nan);
  for (int i = 1; i <= s; ++i) {
    pairs(1, i, 2) = xs[i - 1];
    pairs(2, i, 2) = ys[i - 1];
    strided(2, 1, i, 2) = xs[i - 1];
    strided(2, 2, i, 2) = ys[i - 1];
  }
  struct Case {
    const char* what;
    int n;
    float x, y;  // y = 7: left as it was
  };
  const float below_two = std::nextafter(2.0f, 0.0f);
  const std::vector<Case> cases = {
      {"below the first", 5, 0.0f, 10.0f},
      {"on the first", 5, 1.0f, 10.0f},
      {"between knots", 5, 1.5f, 15.0f},
      {"at a repeated knot: the later row", 5, 2.0f, 30.0f},
      {"just below it: towards the earlier row", 5, below_two, 10.0f + (10.0f * (below_two - 1.0f)) / 1.0f},
      {"on an interior knot", 5, 4.0f, 50.0f},
      {"falling interval", 5, 5.0f, 45.0f},
      {"on the last", 5, 6.0f, 40.0f},
      {"above the last", 5, 9.0f, 40.0f},
      {"two rows in use", 2, 9.0f, 20.0f},
      {"one row", 1, 5.0f, 10.0f},
      {"more rows than the capacity", 9, 9.0f, 40.0f},
      {"no rows", 0, 5.0f, 7.0f},
      {"a negative count", -2, 5.0f, 7.0f},
      {"a NaN abscissa", 5, nan, 7.0f},
  };
  for (const Case& c : cases) {
    float a = 7.0f, b = 7.0f;
    wizard::interpolate_table(2, c.x, c.n, pairs, a, s);
    wizard::interpolate_strided_table(2, c.x, c.n, strided, b, s, 3, 2);
    EXPECT_EQ(a, c.y) << c.what;
    EXPECT_EQ(b, c.y) << c.what;
  }
  // Tables and series outside the arrays are not read.
  float y = 7.0f;
  wizard::interpolate_table(3, 1.5f, 5, pairs, y, s);
  wizard::interpolate_strided_table(2, 1.5f, 5, strided, y, s, 3, 4);
  wizard::interpolate_strided_table(4, 1.5f, 5, strided, y, s, 3, 2);
  EXPECT_EQ(y, 7.0f);
}

// The product comes first, then the division by the width: 10 x 1 / 3 rounds differently from
// 10 x (1 / 3) in single precision.
TEST(Interpolation, ProductBeforeDivision) {
  auto pairs = core::OneBased<float, 3>::filled({2, 2, 1}, 0.0f);
  pairs(1, 2, 1) = 3.0f;
  pairs(2, 2, 1) = 10.0f;
  volatile float ten = 10.0f, third = 1.0f / 3.0f;
  ASSERT_NE(ten * third, 10.0f / 3.0f);
  float y = 0.0f;
  wizard::interpolate_table(1, 1.0f, 2, pairs, y, 2);
  EXPECT_EQ(y, 10.0f / 3.0f);
}

TEST(Interpolation, AcPeak) {
  EXPECT_NEAR(wizard::ac_peak(8.5f, 100.0f), 12.02f, 0.005f);
  EXPECT_EQ(wizard::ac_peak(8.5f, 0.0f), 0.0f);  // nothing conducts: no level rather than a division by 0
  EXPECT_EQ(wizard::ac_peak(8.5f, 0.01f), 0.0f);
  EXPECT_GT(wizard::ac_peak(8.5f, 5.0f), 0.0f);
}

// A data file read: frequencies below 1 Hz take the preferred one; 1 Hz stays.
TEST(Interpolation, ProgrammesReadBelowOneHertzTakeThePreferredFrequency) {
  for (float f : {0.5f, 0.0f, 1.0f}) {
    wizard_test::Harness w("kalven_wizard_hz");
    w.machines = machines(1);
    w.preferences.frequency = 60.0f;
    w.case_data.programs.frequency(1) = f;
    ASSERT_EQ(w.exchange(6001, wizard::dialog_write_data_file), 0);
    ASSERT_EQ(w.exchange(6001, wizard::dialog_read_data_file), 0);
    EXPECT_EQ(w.case_data.programs.frequency(1), f < 1.0f ? 60.0f : 1.0f) << f;
  }
}

}  // namespace
