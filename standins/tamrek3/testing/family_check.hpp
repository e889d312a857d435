// Checks the result family a calculation run wrote for one data file: the names, the step files'
// lengths and counts, the physics the fields must agree on, the neutral files, the restart versions,
// `_last.r3d`, and that the process files hold every calculated step up to the last saved one.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tamrek3_testing {

struct FamilyCheckOptions {
  // Compare the node and element counts of every step with "<case>_fem.dat" and the tool count with
  // "<case>_tool.dat" (off for a family continued on a remeshed mesh).
  bool counts_from_solver_input = true;
  bool expect_last = true;  // "<case>_last.r3d" must exist and equal the last step file
};

struct FamilyReport {
  std::vector<int> steps;           // the step files found, in order
  std::vector<std::string> faults;  // empty when the family is sound
  bool ok() const { return faults.empty(); }
  std::string text() const;  // the faults, one per line
};

FamilyReport check_family(const std::filesystem::path& data_file, const FamilyCheckOptions& options = {});

}  // namespace tamrek3_testing
