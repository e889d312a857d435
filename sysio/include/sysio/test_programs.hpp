#pragma once
// For tests only (the library kalven_test_paths): running the calculation module's stand-in the way the
// road and sample-case tests do.
#include <string>

namespace test_programs {

// Runs `program` without arguments in `folder`, with TAMREK3_TEST set to `test` (unset when empty) and
// its files limited to `file_limit` bytes when that is above 0. Its output goes to /dev/null unless
// TAMREK3_TEST_VERBOSE is set. Returns its exit code, or 128 + the signal that ended it.
int run_calculation_module(const char* program, const std::string& folder, const std::string& test = "",
                           long file_limit = 0);

}  // namespace test_programs
