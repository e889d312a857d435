// tamrek3: the calculation module. Reads "simulation.run" in the current folder (the program folder),
// calculates the case it names and writes its result family beside the data file. No arguments.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "run.hpp"

int main() {
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  const tamrek3::TestOptions test = tamrek3::parse_test_options(std::getenv(tamrek3::test_variable));
  return tamrek3::run_calculation(here, test, std::cout, std::cerr);
}
