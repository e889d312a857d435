// Restart files of the workpiece and of the tools; the first byte chooses which, and whether only the
// elements are read.
#include <cstdint>
#include <vector>

#include "formats/restart_file.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.byte();
  if (choice & 1) {
    formats::restart_file::ToolSet tools;
    formats::restart_file::read_tools_text(in.rest_text(), tools);
  } else {
    formats::restart_file::Workpiece w;
    formats::restart_file::ReadOptions options;
    options.elements_only = (choice & 2) != 0;
    formats::restart_file::read_workpiece_text(in.rest_text(), w, options);
  }
  return 0;
}
