// STL files chosen by the user, ASCII or binary. Where the bytes read as ASCII, the fast reader and
// the literal reference must agree on the outcome and the facets. The file reader, in its usual blocks
// and in small ones that the input chooses (so that lines, numbers and facets fall on block borders),
// gives what the reader of the bytes gives.
#include <cstdint>
#include <cstdlib>

#include "formats/read_block.hpp"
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
  fuzz::MemoryFile file(in.rest());
  if (!file.ok()) return 0;
  // A block of 1 to 300 bytes (up to six binary facets) from the first byte and the length.
  const std::size_t small = 1 + (std::size_t(size > 0 ? data[0] : 0) * 31 + size) % 300;
  for (std::size_t block : {std::size_t(0), small}) {
    formats::set_read_block_for_tests(block);
    formats::stl::Facets from_file;
    formats::stl::Encoding e = formats::stl::Encoding::binary;
    const formats::Outcome c = formats::stl::read(file.path(), from_file, &e);
    formats::set_read_block_for_tests(0);
    if (c.status != a.status || c.line != a.line || c.offset != a.offset || c.detail != a.detail ||
        from_file.corners != fast.corners || (a && e != encoding))
      std::abort();
  }
  return 0;
}
