// The program's own resources: every file parses and passes the lint.
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/resources.hpp"

TEST(ProgramResources, ParseAndPassLint) {
  const std::filesystem::path folder = "../shell/resources";
  // The folder path is relative to the working directory, so a run started elsewhere skips instead
  // of failing.
  if (!std::filesystem::exists(folder)) GTEST_SKIP() << "no program resources yet";
  auto set = kit::resource_set::from_folder(folder);
  std::string report;
  // Each lint finding becomes one "file:line: reason" line, so one failed expectation prints every
  // finding.
  for (const auto& e : kit::lint(set)) report += e.file + ":" + std::to_string(e.line) + ": " + e.reason + "\n";
  EXPECT_TRUE(report.empty()) << report;
  EXPECT_TRUE(set.menus.count(30001));
  EXPECT_TRUE(set.menus.count(30002));
}
