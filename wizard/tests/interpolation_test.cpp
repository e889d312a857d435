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

}  // namespace
