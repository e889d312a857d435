// Tabulated material data files named by a case, read from a file as the data-file writer reads them:
// the header alone, then the whole file with the largest curve the first byte allows.
#include <cstdint>

#include "formats/input_data_file.hpp"
#include "fuzz_file.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::int32_t max_points = in.byte();
  fuzz::MemoryFile f(in.rest());
  if (!f.ok()) return 0;
  std::int32_t curves = 0, points = 0;
  formats::input_data_file::read_tabulated_header(f.path(), curves, points);
  formats::input_data_file::TabulatedFile out;
  formats::input_data_file::read_tabulated(f.path(), max_points, out);
  return 0;
}
