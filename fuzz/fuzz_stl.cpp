// STL files chosen by the user, ASCII or binary. Where the bytes read as ASCII, the fast reader and
// the literal reference must agree on the outcome and the facets.
#include <cstdint>
#include <cstdlib>

#include "formats/stl.hpp"
#include "fuzz_file.hpp"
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
  // The file reader, which reads a block at a time, agrees with the reader of the bytes.
  fuzz::MemoryFile file(in.rest());
  if (file.ok()) {
    formats::stl::Facets from_file;
    const formats::Outcome c = formats::stl::read(file.path(), from_file);
    if (c.status != a.status || c.line != a.line || c.offset != a.offset || c.detail != a.detail ||
        from_file.corners != fast.corners)
      std::abort();
  }
  return 0;
}
