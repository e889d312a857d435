// One run of the calculation module: the inputs read, the time line walked, every saved step written,
// then "<case>_last.r3d". Progress goes to "<case>.log" and the console, failures to the log and
// stderr with the exit code.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace tamrek3 {

// Test-only behaviour from the environment variable TAMREK3_TEST, a comma-separated list:
// "crash:k" (killed once step k is saved), "damage:k" (step k's step file cut, then killed),
// "steps:k" (stop after step k as if the run had ended there), "pace:ms" (a pause after each step),
// "hold:1" (once the last step file is written, wait up to two minutes for "<case>.go" beside the data
// file before ending, so that a test can look at the run while it is still on).
struct TestOptions {
  int crash = -1, damage = -1, steps = -1, pace_ms = 0, hold = 0;
};
inline constexpr const char* test_variable = "TAMREK3_TEST";

// Unknown or malformed items are ignored.
TestOptions parse_test_options(const char* text);

int run_calculation(const std::filesystem::path& program_folder, const TestOptions& test, std::ostream& console,
                    std::ostream& errors);

}  // namespace tamrek3
