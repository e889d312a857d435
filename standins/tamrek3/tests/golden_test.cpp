// Result files compared byte for byte with stored ones: a small step of one element per object, the
// restart pair of a case with two tools, and the weld file of a case with two nuggets. Set
// TAMREK3_UPDATE_GOLDEN=1 to rewrite the stored files after a deliberate change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "run.hpp"
#include "tamrek3_fixture.hpp"

namespace {

using namespace tamrek3_test;

const fs::path stored = fs::path(TAMREK3_TEST_DATA);

void expect_same(const fs::path& written, const std::string& name) {
  if (std::getenv("TAMREK3_UPDATE_GOLDEN")) fs::copy_file(written, stored / name, fs::copy_options::overwrite_existing);
  ASSERT_TRUE(fs::exists(stored / name)) << name;
  EXPECT_TRUE(slurp(written) == slurp(stored / name)) << name << " differs from the stored file";
}

fs::path run_sample(const Folder& f, const tamrek3_testing::SampleSpec& spec) {
  const fs::path data = tamrek3_testing::write_sample_case(f.dir / "Work", "weld 1", spec);
  tamrek3_testing::write_start_file(f.dir, data);
  std::ostringstream console, errors;
  EXPECT_EQ(tamrek3::run_calculation(f.dir, {}, console, errors), 0) << errors.str();
  return data;
}

TEST(Tamrek3Golden, SmallStepAndTwoToolRestart) {
  Folder f("golden_small");
  tamrek3_testing::SampleSpec spec;
  spec.divisions = 1;
  spec.save_interval = 4;
  run_sample(f, spec);
  expect_same(f.work("weld 1_fem12.r3d"), "small_step12.r3d");
  expect_same(f.work("weld 1_fem12.neu"), "small_step12.neu");
  expect_same(f.work("weld 1_fem_12.rst"), "small_step12.rst");
  expect_same(f.work("weld 1_tool_12.rst"), "two_tools12.rst");
}

TEST(Tamrek3Golden, TwoNuggets) {
  Folder f("golden_nuggets");
  tamrek3_testing::SampleSpec spec;
  spec.spots = 2;
  spec.divisions = 10;
  spec.save_interval = 4;
  const fs::path data = run_sample(f, spec);
  expect_same(f.work("weld 1.wld"), "two_nuggets.wld");
  const std::string wld = slurp(f.work("weld 1.wld"));
  EXPECT_NE(wld.find("\r\n      2\r\n"), std::string::npos);  // a step with two nuggets of the weld
  const auto report = tamrek3_testing::check_family(data);
  EXPECT_TRUE(report.ok()) << report.text();
}

}  // namespace
