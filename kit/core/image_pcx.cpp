// PCX: version 5, run-length encoded, 8 bits in 3 planes (red, green, blue), an even number of bytes
// per plane line. Runs hold at most 63 bytes and end at the end of each plane line; single bytes of
// 0xC0 and above are written as runs of one.
#include <algorithm>
#include <cstdint>

#include "kit/image.hpp"

namespace kit {

namespace {

void put16(std::vector<std::uint8_t>& o, unsigned v) {
  o.push_back(v & 0xFF);
  o.push_back((v >> 8) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> encode_pcx(const Raster& r) {
  const int bpl = (r.w + 1) & ~1;  // bytes per plane line, even
  std::vector<std::uint8_t> o(128, 0);
  o[0] = 0x0A;  // manufacturer
  o[1] = 5;     // version
  o[2] = 1;     // run-length encoding
  o[3] = 8;     // bits per pixel and plane
  std::vector<std::uint8_t> h;
  put16(h, 0);
  put16(h, 0);
  put16(h, r.w > 0 ? r.w - 1 : 0);
  put16(h, r.h > 0 ? r.h - 1 : 0);
  put16(h, 72);
  put16(h, 72);
  std::copy(h.begin(), h.end(), o.begin() + 4);
  o[65] = 3;  // planes
  o[66] = bpl & 0xFF;
  o[67] = (bpl >> 8) & 0xFF;
  o[68] = 1;  // palette information: colour
  std::vector<std::uint8_t> line(bpl);
  for (int y = 0; y < r.h; ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      std::fill(line.begin(), line.end(), 0);
      for (int x = 0; x < r.w; ++x) line[x] = r.rgb[3 * (static_cast<std::size_t>(y) * r.w + x) + plane];
      for (int i = 0; i < bpl;) {
        int run = 1;
        while (i + run < bpl && run < 63 && line[i + run] == line[i]) ++run;
        if (run > 1 || line[i] >= 0xC0) o.push_back(static_cast<std::uint8_t>(0xC0 | run));
        o.push_back(line[i]);
        i += run;
      }
    }
  }
  return o;
}

std::optional<Raster> decode_pcx(std::span<const std::uint8_t> b, std::uint64_t max_pixels) {
  if (b.size() < 128 || b[0] != 0x0A || b[2] != 1 || b[3] != 8 || b[65] != 3) return std::nullopt;
  auto u16 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8); };
  const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1, bpl = u16(66);
  if (w <= 0 || h <= 0 || bpl < w) return std::nullopt;
  if (static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) > max_pixels) return std::nullopt;
  const std::size_t total = static_cast<std::size_t>(bpl) * 3 * h;
  // Each code byte pair gives at most 63 bytes: a header promising more than the file can hold is damaged.
  if (total > (std::size_t{1} << 28) || total > (b.size() - 128) * 63) return std::nullopt;
  std::vector<std::uint8_t> data;
  data.reserve(total);
  std::size_t i = 128;
  while (data.size() < total && i < b.size()) {
    std::uint8_t c = b[i++];
    int run = 1;
    if ((c & 0xC0) == 0xC0) {
      run = c & 0x3F;
      if (i >= b.size()) return std::nullopt;
      c = b[i++];
    }
    for (int k = 0; k < run && data.size() < total; ++k) data.push_back(c);
  }
  if (data.size() < total) return std::nullopt;
  Raster r = make_raster(w, h);
  for (int y = 0; y < h; ++y) {
    for (int plane = 0; plane < 3; ++plane) {
      const std::uint8_t* line = &data[(static_cast<std::size_t>(y) * 3 + plane) * bpl];
      for (int x = 0; x < w; ++x) r.rgb[3 * (static_cast<std::size_t>(y) * w + x) + plane] = line[x];
    }
  }
  return r;
}

}  // namespace kit
