// tamrek3: the calculation module. Reads "simulation.run" in the current folder (the program folder),
// calculates the case it names and writes its result family beside the data file. No arguments.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "run.hpp"
#include "sysio/process.hpp"

int main() {
  // Under a file-size limit a write fails and is reported instead of ending the run by a signal (which
  // would leave a temporary file behind).
  sysio::ignore_file_size_signal();
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  const tamrek3::TestOptions test = tamrek3::parse_test_options(std::getenv(tamrek3::test_variable));
  return tamrek3::run_calculation(here, test, std::cout, std::cerr);
}
