// View frame files (.vfr), read from a file as the program reads them.
#include <cstdint>

#include "formats/view_frame.hpp"
#include "fuzz_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFile f({data, size});
  if (!f.ok()) return 0;
  formats::ViewFrame frame;
  formats::read_view_frame(f.path(), frame);
  return 0;
}
