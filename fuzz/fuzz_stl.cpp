// STL files chosen by the user, ASCII or binary. Where the bytes read as ASCII, the fast reader and
// the literal reference must agree on the outcome and the facets.
#include <cstdint>
#include <cstdlib>

#include "formats/stl.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::string_view bytes = in.rest_text();
  formats::stl::Facets fast, ref;
  formats::stl::Encoding encoding = formats::stl::Encoding::binary;
  const formats::Outcome a = formats::stl::read_bytes(bytes, fast, &encoding);
  if (a && encoding == formats::stl::Encoding::ascii) {
    const formats::Outcome b = formats::stl::read_ascii_reference(bytes, ref);
    if (!b || fast.corners != ref.corners) std::abort();
  }
  return 0;
}
