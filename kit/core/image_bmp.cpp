// BMP: 24-bit uncompressed, bottom-up rows padded to 4 bytes, 2835 pixels per metre (72 dpi).
#include <cstdint>

#include "kit/image.hpp"

namespace kit {

namespace {

// Writes 16 bits little-endian, low byte first, as every BMP header field is stored.
void put16(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(v & 0xFF);
  o.push_back((v >> 8) & 0xFF);
}
// Writes 32 bits as two little-endian halves, low half first.
void put32(std::vector<std::uint8_t>& o, std::uint32_t v) {
  put16(o, v & 0xFFFF);
  put16(o, v >> 16);
}
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t i) {
  return b[i] | (std::uint32_t{b[i + 1]} << 8) | (std::uint32_t{b[i + 2]} << 16) | (std::uint32_t{b[i + 3]} << 24);
}
std::uint32_t get16(std::span<const std::uint8_t> b, std::size_t i) { return b[i] | (std::uint32_t{b[i + 1]} << 8); }

}  // namespace

std::vector<std::uint8_t> encode_bmp(const Raster& r) {
  // Each row is rounded up to a multiple of 4 bytes: a 5-pixel row holds 15 data bytes, and
  // (15+3)&~3 gives 16.
  const std::uint32_t row = (3u * r.w + 3u) & ~3u;
  // This is the pixel-data size; the 54-byte header (14 for the file, 40 for the info) precedes
  // it, hence the offset of 54.
  const std::uint32_t image = row * r.h;
  std::vector<std::uint8_t> o;
  o.reserve(54 + image);
  o.push_back('B');
  o.push_back('M');
  put32(o, 54 + image);  // file size
  put32(o, 0);           // reserved
  put32(o, 54);          // offset of the pixels
  put32(o, 40);          // info header size
  put32(o, r.w);
  put32(o, r.h);  // positive: bottom-up
  put16(o, 1);    // planes
  put16(o, 24);   // bits per pixel
  put32(o, 0);    // no compression
  put32(o, image);
  put32(o, 2835);
  put32(o, 2835);
  put32(o, 0);  // colours used
  put32(o, 0);  // important colours
  // The bottom row is written first, as a positive height means bottom-up. Each pixel goes out in
  // blue, green, red order.
  for (int y = r.h - 1; y >= 0; --y) {
    const std::uint8_t* p = &r.rgb[3 * static_cast<std::size_t>(y) * r.w];
    for (int x = 0; x < r.w; ++x) {
      o.push_back(p[3 * x + 2]);
      o.push_back(p[3 * x + 1]);
      o.push_back(p[3 * x]);
    }
    // Zero bytes fill the row from its 3*w data bytes up to the padded length.
    for (std::uint32_t pad = 3u * r.w; pad < row; ++pad) o.push_back(0);
  }
  return o;
}

std::optional<Raster> decode_bmp(std::span<const std::uint8_t> b, std::uint64_t max_pixels) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  const std::uint32_t offset = get32(b, 10);
  const std::int32_t w = static_cast<std::int32_t>(get32(b, 18));
  const std::int32_t h_signed = static_cast<std::int32_t>(get32(b, 22));
  // Only info headers of at least 40 bytes, 24 bits per pixel and no compression are accepted.
  if (get32(b, 14) < 40 || get16(b, 28) != 24 || get32(b, 30) != 0) return std::nullopt;
  // Each dimension is limited to 65535. A negative height marks a file whose rows run top-down.
  if (w <= 0 || h_signed == 0 || w > 65535 || h_signed > 65535 || h_signed < -65535) return std::nullopt;
  const int h = h_signed < 0 ? -h_signed : h_signed;
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > max_pixels) return std::nullopt;
  const std::size_t row = (3u * static_cast<std::size_t>(w) + 3u) & ~std::size_t{3};
  // Dividing the remaining bytes by the row length checks that h full padded rows fit after the
  // offset, without multiplying row by h.
  if (offset > b.size() || (b.size() - offset) / row < static_cast<std::size_t>(h)) return std::nullopt;
  Raster r = make_raster(w, h);
  for (int y = 0; y < h; ++y) {
    // For a bottom-up file, raster row 0 comes from the last row in the file.
    const int file_row = h_signed > 0 ? h - 1 - y : y;
    const std::uint8_t* p = &b[offset + row * file_row];
    for (int x = 0; x < w; ++x) set_pixel(r, x, y, rgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]));
  }
  return r;
}

}  // namespace kit
