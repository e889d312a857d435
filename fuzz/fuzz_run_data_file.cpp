// The input data file as a run reads it whole (every revision) and writes it back.
#include <cstdint>
#include <string>

#include "formats/run_data_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  formats::run_data_file::Content c;
  if (formats::run_data_file::parse(std::string(reinterpret_cast<const char*>(data), size), c)) {
    std::string out;
    formats::run_data_file::encode(c, "cases/fuzz.i3d", out);
  }
  return 0;
}
