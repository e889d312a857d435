// The time line of a run: phases of each weld's programme cut by the phase time steps, the strength
// test after the welding, and the saved steps.
#include <gtest/gtest.h>

#include "timeline.hpp"

namespace {

using tamrek3::Phase;
namespace rdf = formats::run_data_file;

rdf::Content two_pulses() {
  rdf::Content d;
  d.simulation_type = 1;
  d.step_control = {0.01, 0.01, 0.01, 0.01, 0.01};
  rdf::Program p;
  p.line_integer = 1;  // current
  p.pulses.push_back({{30.0, 10.0, 80.0, 8.0}, {}});
  p.pulses.push_back({{20.0, 0.0, 80.0, 6.5}, {}});
  p.closing = {20.0, 50.0, 15.0, 0.0, 0.0};
  p.tool_steps.resize(1);
  p.tool_steps[0].steps.push_back({1.0, 10.0, 50.0, 4.2});
  d.programs.push_back(p);
  d.welds.push_back({});
  return d;
}

TEST(Timeline, PhasesOfAProgrammeCutByTheirTimeSteps) {
  const auto tl = tamrek3::build_timeline(two_pulses());
  const std::vector<Phase> phases{Phase::initial, Phase::squeeze, Phase::squeeze, Phase::weld, Phase::weld, Phase::weld,
                                  Phase::cool,    Phase::weld,    Phase::weld,    Phase::hold, Phase::hold};
  ASSERT_EQ(tl.size(), phases.size());
  for (std::size_t i = 0; i < tl.size(); ++i) {
    EXPECT_EQ(tl[i].phase, phases[i]) << i;
    EXPECT_EQ(tl[i].number, static_cast<int>(i));
  }
  EXPECT_DOUBLE_EQ(tl[3].current, 8000.0);
  EXPECT_DOUBLE_EQ(tl[7].current, 6500.0);
  EXPECT_DOUBLE_EQ(tl[6].current, 0.0);
  EXPECT_DOUBLE_EQ(tl[1].force, 4200.0);
  // The hold of 15 ms ends with a step of 5 ms, exactly at the programme's end.
  EXPECT_NEAR(tl[10].dt, 0.005, 1e-12);
  EXPECT_NEAR(tl[10].time, 0.095, 1e-12);
}

TEST(Timeline, ATimeStepThatIsNotPositiveGivesNoSteps) {
  rdf::Content d = two_pulses();
  d.step_control[1] = 0.0;  // the weld phase
  const auto tl = tamrek3::build_timeline(d);
  EXPECT_EQ(tl.size(), 5u);  // step 0, squeeze 2, hold 2
  d.programs[0].tool_steps[0].steps.clear();
  EXPECT_DOUBLE_EQ(tamrek3::build_timeline(d)[1].force, 3000.0);  // no force-controlled tool
}

TEST(Timeline, TheStrengthTestFollowsTheWelding) {
  rdf::Content d = two_pulses();
  d.simulation_type = 2;
  d.testing_reals = {100.0, 0.025};  // ms, s
  d.tool_connections.push_back({1, {0.0, 3.0, 4.0}, {}});
  const auto tl = tamrek3::build_timeline(d);
  ASSERT_EQ(tl.size(), 15u);
  EXPECT_EQ(tl[11].phase, Phase::test);
  EXPECT_DOUBLE_EQ(tl[14].test_speed, 5.0);
  // Every third step, the last welding step and the last step.
  EXPECT_EQ(tamrek3::saved_steps(tl, 3), (std::vector<int>{3, 6, 9, 10, 12, 14}));
  d.simulation_type = 3;
  EXPECT_EQ(tamrek3::build_timeline(d).size(), 5u);
}

TEST(Timeline, AtMostSixtySavedStepsEndingWithTheLast) {
  rdf::Content d = two_pulses();
  d.programs[0].closing[2] = 2000.0;  // a long hold: 200 steps
  const auto tl = tamrek3::build_timeline(d);
  const std::vector<int> saved = tamrek3::saved_steps(tl, 1);
  ASSERT_EQ(saved.size(), 60u);
  EXPECT_EQ(saved.back(), static_cast<int>(tl.size()) - 1);
  EXPECT_TRUE(std::is_sorted(saved.begin(), saved.end()));
  EXPECT_EQ(tamrek3::saved_steps(tl, 0), saved);  // an interval below 1 counts as 1
  EXPECT_EQ(tamrek3::saved_steps(tl, 100).size(), 3u);
}

}  // namespace
