// Triangulated surfaces (CAD surfaces and extracted ones) in both element layouts.
#include <cstdint>
#include <cstdlib>

#include "formats/tri_surface.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int layout = in.byte() % 3;  // 2 is refused
  const std::string_view text = in.rest_text();
  formats::tri_surface::Surface s, ref;
  const formats::Outcome a = formats::tri_surface::read_text(text, layout, s);
  // The fast pass and the list reader alone agree on the outcome and the place.
  const formats::Outcome b = formats::tri_surface::read_text_reference(text, layout, ref);
  if (a.status != b.status || a.line != b.line || s.vertex_count() != ref.vertex_count() ||
      s.triangle_count() != ref.triangle_count())
    std::abort();
  return 0;
}
