// Result step files: the bytes are the file. A step that reads must pass the writer's checks, encode
// and read again; the header and single-block path reads the same bytes as a file.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "formats/result_step_file.hpp"
#include "fuzz_file.hpp"

namespace rsf = formats::result_step_file;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  rsf::Content c;
  if (rsf::read_bytes(bytes, c, {true}).ok()) {
    // No count that sizes the loaded step is left unbacked: without the object block the objects are
    // no more than the elements.
    if (c.header.ints[54] == 0 && c.header.object_count() > c.header.element_count()) std::abort();
    std::vector<std::byte> again;
    if (!rsf::encode(c, again).ok()) std::abort();
    rsf::Content back;
    if (!rsf::read_bytes(again, back, {true}).ok() || again.size() > size + 8) std::abort();
  }
  fuzz::MemoryFile file(std::span<const std::uint8_t>(data, size));
  if (!file.ok()) return 0;
  rsf::OpenStep s;
  if (rsf::open(file.path(), s).ok()) {
    std::vector<float> t(std::size_t(s.layout.size_of(core::StepBlock::temperature)));
    if (!rsf::read_block(s, core::StepBlock::temperature, std::span<float>(t)).ok()) std::abort();
  }
  return 0;
}
