// Triangulated surfaces (CAD surfaces and extracted ones) in both element layouts.
#include <cstdint>

#include "formats/tri_surface.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int layout = in.byte() % 3;  // 2 is refused
  formats::tri_surface::Surface s;
  formats::tri_surface::read_text(in.rest_text(), layout, s);
  return 0;
}
