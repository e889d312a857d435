// The dimension checks of the cap types and the sheets: each limit itself passes, a value just past it
// fails with its message, and only the first failing check in table order is reported.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "library/parametric_objects.hpp"

namespace {

using library::IsoElectrodeParameters;

// One table row: the cap type to check, an edit applied to default parameters, and the exact
// message expected back.
struct CapCase {
  const char* what;
  int type;
  // Runs on a freshly default-constructed parameter set, so each row states only what differs from
  // the defaults.
  std::function<void(IsoElectrodeParameters&)> change;
  const char* message;  // nullptr: passes
};

constexpr const char* d1_msg = "Geometric parameter d1 has to be greater than 4mm.";
constexpr const char* d2_msg = "Geometric parameter d2 has to be at least 3.5mm.";
constexpr const char* l1_msg = "Geometric parameter l1 has to be greater than 4mm.";
constexpr const char* l2_small = "Geometric parameter l2 is too small.";
constexpr const char* d2_big = "Geometric parameter d2 is too big compared to geometric parameter d1.";
constexpr const char* d3_big = "Geometric parameter d3 is too big compared to geometric parameter d1.";
constexpr const char* l2_big = "Geometric parameter l2 is too big compared to geometric parameter l1.";
constexpr const char* l2_big_r2 = "Geometric parameter l2 is too big compared to geometric parameters l1 and R2.";
constexpr const char* a_big = "Geometric parameter a is too big compared to remaining geometric parameters.";
constexpr const char* r1_d1 = "Geometric parameter R1 is too small compared to geometric parameter d1.";
constexpr const char* r1_d2 = "Geometric parameter R1 is too small compared to geometric parameter d2.";
constexpr const char* r2_msg = "Geometric parameter R2 is too small compared to geometric parameters d1 and d2.";

// The defaults implied by the rows are d1 16, l1 20 and d2 6, and R2 is 8 for F1 and G0. For
// example, "l2 = l1 - 3" passes at 17, and "d3 = d1 - 0.04" fails at 15.96.
TEST(IsoElectrodeChecks, LimitsPassAndValuesPastThemFail) {
  using P = IsoElectrodeParameters;
  const CapCase cases[] = {
      {"defaults", library::iso_a0, [](P&) {}, nullptr},
      {"d1, l1 and R1 at their limits", library::iso_a0,
       [](P& p) {
         // Sets d1, l1 and R1 to exactly 4 to show that each lower bound is inclusive.
         p.d1 = 4;
         p.l1 = 4;
         p.R1 = 4;
         // Lowers d3 and l2 along with d1 and l1, so the relative limits hold: d3 3 is under d1 -
         // 0.05 = 3.95, and l2 1 sits exactly at l1 - 3 = 1.
         p.d3 = 3;
         p.l2 = 1;
       },
       nullptr},
      {"d1 3.999", library::iso_a0, [](P& p) { p.d1 = 3.999f; }, d1_msg},
      {"l1 3.999", library::iso_a0, [](P& p) { p.l1 = 3.999f; }, l1_msg},
      {"l2 0.05", library::iso_a0, [](P& p) { p.l2 = 0.05f; }, nullptr},
      {"l2 0.049", library::iso_a0, [](P& p) { p.l2 = 0.049f; }, l2_small},
      {"d3 = d1 - 0.05", library::iso_a0, [](P& p) { p.d3 = p.d1 - 0.05f; }, nullptr},
      {"d3 = d1 - 0.04", library::iso_a0, [](P& p) { p.d3 = 15.96f; }, d3_big},
      {"l2 = l1 - 3", library::iso_a0, [](P& p) { p.l2 = 17; }, nullptr},
      {"l2 = l1 - 2.9", library::iso_a0, [](P& p) { p.l2 = 17.1f; }, l2_big},
      {"R1 below d1", library::iso_a0, [](P& p) { p.R1 = 15.99f; }, r1_d1},
      {"several faults: the first", library::iso_a0,
       [](P& p) {
         // All three values are below their limits, yet only the d1 message is expected, because
         // the first failing check is the one reported.
         p.d1 = 3;
         p.l1 = 2;
         p.R1 = 1;
       },
       d1_msg},
      {"defaults", library::iso_b0, [](P&) {}, nullptr},
      {"d2 3.5", library::iso_b0,
       [](P& p) {
         // R1 is raised so that this row tests only the 3.5mm minimum of d2.
         p.d2 = 3.5f;
         p.R1 = 40;
       },
       nullptr},
      {"d2 3.49", library::iso_b0, [](P& p) { p.d2 = 3.49f; }, d2_msg},
      {"d1 3 and d2 3: d1", library::iso_b0,
       [](P& p) {
         // Both d1 and d2 are too small; the d1 message wins, so d1 is checked before d2.
         p.d1 = 3;
         p.d2 = 3;
       },
       d1_msg},
      {"a 0", library::iso_b0, [](P& p) { p.a = 0; }, nullptr},
      {"a negative", library::iso_b0, [](P& p) { p.a = -0.001f; }, "Geometric parameter a has to be positive."},
      {"d2 = 0.9 d1", library::iso_b0, [](P& p) { p.d2 = 0.9f * p.d1; }, nullptr},
      {"d2 past 0.9 d1", library::iso_b0, [](P& p) { p.d2 = 14.5f; }, d2_big},
      {"l2 = l1 - d2/2", library::iso_b0, [](P& p) { p.l2 = 17; }, nullptr},
      {"l2 past l1 - d2/2", library::iso_b0, [](P& p) { p.l2 = 17.01f; }, l2_big},
      {"a 62.2 under amax 62.24", library::iso_b0, [](P& p) { p.a = 62.2f; }, nullptr},
      {"a 62.3 over amax", library::iso_b0, [](P& p) { p.a = 62.3f; }, a_big},
      {"R1 below d2", library::iso_b0, [](P& p) { p.R1 = 5.9f; }, r1_d2},
      {"defaults", library::iso_c0, [](P&) {}, nullptr},
      {"l2 = l1 - 2.9", library::iso_c0, [](P& p) { p.l2 = 17.1f; }, l2_big},
      {"R1 not checked", library::iso_c0, [](P& p) { p.R1 = 0.001f; }, nullptr},
      {"D0 any values", library::iso_d0, [](P&) {}, "This function is not yet available for type D0"},
      {"defaults", library::iso_f1, [](P&) {}, nullptr},
      {"R2 5 with d1 16, d2 6", library::iso_f1, [](P& p) { p.R2 = 5; }, nullptr},
      {"R2 4.9 with d1 16, d2 6", library::iso_f1, [](P& p) { p.R2 = 4.9f; }, r2_msg},
      {"l2 = l1 - 1 - R2", library::iso_f1, [](P& p) { p.l2 = 11; }, nullptr},
      {"l2 past l1 - 1 - R2", library::iso_f1, [](P& p) { p.l2 = 11.01f; }, l2_big_r2},
      {"a not checked for G0", library::iso_g0, [](P& p) { p.a = 500; }, nullptr},
      {"R2 at d1/2", library::iso_f1, [](P& p) { p.R2 = 8; }, nullptr},
      {"R2 past d1/2: the outline would leave d1", library::iso_f1,
       [](P& p) {
         // With d1 10, the default R2 of 8 exceeds d1/2 = 5. d3 is lowered too, so the expected R2
         // message is the first failure rather than a d3 check.
         p.d1 = 10;
         p.d3 = 8;
       },
       "Geometric parameter R2 is too big compared to geometric parameter d1: the cap's outline would leave its "
       "diameter. R2 can be at most d1/2 = 5.000mm."},
      {"R2 past d1/2 on G0", library::iso_g0, [](P& p) { p.R2 = 8.01f; },
       "Geometric parameter R2 is too big compared to geometric parameter d1: the cap's outline would leave its "
       "diameter. R2 can be at most d1/2 = 8.000mm."},
      {"R1 below d2", library::iso_g0, [](P& p) { p.R1 = 5; }, r1_d2},
      {"d2 past 0.9 d1", library::iso_g0,
       [](P& p) {
         // R2 20 is far above d1/2 = 8, yet the d2 message is expected, so the d2 check comes
         // before the R2 limit on G0.
         p.d2 = 14.5f;
         p.R2 = 20;
       },
       d2_big},
      {"type outside the list", 7, [](P& p) { p.d1 = 0; }, nullptr},
  };
  // Each row gets its own default parameters, so no edit carries over into the next row.
  for (const CapCase& c : cases) {
    IsoElectrodeParameters p;
    c.change(p);
    const std::optional<std::string> got = library::check_iso_electrode(c.type, p);
    // value_or("passed") turns an unexpected pass into a readable mismatch instead of a thrown
    // std::bad_optional_access.
    if (c.message)
      EXPECT_EQ(got.value_or("passed"), c.message) << "type " << c.type << ": " << c.what;
    else
      EXPECT_FALSE(got) << "type " << c.type << ": " << c.what << ": " << got.value_or("");
  }
}

// The rows imply these rules: R must be at least 2, l1 at least 3, and l1 at least R + 1. For
// example, l1 5 with R 4 passes, while R 4.01 or l1 4.9 fails.
TEST(StandardSheetChecks, LimitsPassAndTheFirstFailureIsReported) {
  const char* r_msg = "Geometric parameter R has to be greater than 2mm.";
  const char* l1_msg3 = "Geometric parameter l1 has to be greater than 3mm.";
  // This message is expected when l1 - R drops below 1, as in 5 - 4.01 = 0.99.
  const char* near = "Geometric parameter l1 is too small compared to geometric parameter R.";
  struct Case {
    float l1, R;
    // The row {1, 1.99} breaks both minimums but expects r_msg, so R is checked before l1.
    const char* message;
  } cases[] = {
      {12, 4.5f, nullptr}, {3, 2, nullptr},  {1, 1.99f, r_msg}, {2.5f, 2, l1_msg3},
      {5, 4, nullptr},     {5, 4.01f, near}, {4.9f, 4, near},
  };
  for (const Case& c : cases) {
    // Only l1 and R vary between rows; the two middle fields stay fixed at 6 and 1.
    const std::optional<std::string> got = library::check_standard_sheet({c.l1, 6, 1, c.R});
    if (c.message)
      EXPECT_EQ(got.value_or("passed"), c.message) << c.l1 << " " << c.R;
    else
      EXPECT_FALSE(got) << c.l1 << " " << c.R;
  }
}

}  // namespace
