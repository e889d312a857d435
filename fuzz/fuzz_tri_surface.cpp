// Triangulated surfaces (CAD surfaces and extracted ones) in both element layouts.
#include <cstdint>
#include <cstdlib>

#include "formats/read_block.hpp"
#include "formats/tri_surface.hpp"
#include "fuzz_file.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::uint8_t choice = in.byte();
  const int layout = choice % 3;  // 2 is refused
  const std::string_view text = in.rest_text();
  formats::tri_surface::Surface s, ref;
  const formats::Outcome a = formats::tri_surface::read_text(text, layout, s);
  // The fast pass and the list reader alone agree on the outcome and the place.
  const formats::Outcome b = formats::tri_surface::read_text_reference(text, layout, ref);
  if (a.status != b.status || a.line != b.line || !(s.vertices == ref.vertices) || !(s.triangles == ref.triangles) ||
      !(s.objects == ref.objects))
    std::abort();
  // The file reader, which reads the usual layout a block at a time, agrees with both: in its usual
  // blocks and in small ones of 1 to 300 bytes that the input chooses, so that lines fall on their borders.
  fuzz::MemoryFile file(in.rest());
  if (!file.ok()) return 0;
  const std::size_t small = 1 + (std::size_t(choice / 3) * 31 + size) % 300;
  for (std::size_t block : {std::size_t(0), small}) {
    formats::set_read_block_for_tests(block);
    formats::tri_surface::Surface from_file;
    const formats::Outcome c = formats::tri_surface::read(file.path(), layout, from_file);
    formats::set_read_block_for_tests(0);
    if (c.status != a.status || c.line != a.line || c.detail != a.detail || !(from_file.vertices == s.vertices) ||
        !(from_file.triangles == s.triangles) || !(from_file.objects == s.objects))
      std::abort();
  }
  return 0;
}
