// PCX pictures: the decoder with the default pixel budget, and the size from the header alone.
#include <cstdint>
#include <span>

#include "kit/image.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto r = kit::decode_pcx(bytes)) {
    // A decoded picture holds exactly its pixels.
    if (r->rgb.size() != 3 * static_cast<std::size_t>(r->w) * static_cast<std::size_t>(r->h)) __builtin_trap();
  }
  kit::image_size(bytes);
  kit::decode_image(bytes, 1 << 16);
  return 0;
}
