// PNG: written as 8-bit RGB, not interlaced, filter 0 on every row, one IDAT chunk (deflate level 6).
// Read: 8-bit grey, RGB, palette, grey+alpha and RGBA, not interlaced, all five filters; alpha is
// laid over white.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>

#include "kit/image.hpp"

namespace kit {

namespace {

// These are the fixed leading bytes that png_size compares against.
constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Writes 32 bits big-endian, the byte order of every PNG integer.
void put32be(std::vector<std::uint8_t>& o, std::uint32_t v) {
  o.push_back(v >> 24);
  o.push_back((v >> 16) & 0xFF);
  o.push_back((v >> 8) & 0xFF);
  o.push_back(v & 0xFF);
}

std::uint32_t get32be(std::span<const std::uint8_t> b, std::size_t i) {
  return (std::uint32_t{b[i]} << 24) | (std::uint32_t{b[i + 1]} << 16) | (std::uint32_t{b[i + 2]} << 8) | b[i + 3];
}

// A chunk is its length, a 4-byte type, the data, then a CRC over the type and data only. `start`
// marks the type byte so the CRC covers exactly that span.
void chunk(std::vector<std::uint8_t>& o, const char type[5], std::span<const std::uint8_t> data) {
  put32be(o, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = o.size();
  o.insert(o.end(), type, type + 4);
  o.insert(o.end(), data.begin(), data.end());
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), &o[start], static_cast<uInt>(o.size() - start));
  put32be(o, static_cast<std::uint32_t>(crc));
}

// Returns whichever of left (a), up (b) or upper-left (c) lies nearest to a+b-c, with ties going
// to a, then b. For a=10, b=20, c=15: p=15, distances 5, 5 and 0, so c wins.
int paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

}  // namespace

// Every row gets filter byte 0 followed by its unchanged bytes. If compression fails, an empty
// vector is returned.
std::vector<std::uint8_t> encode_png(const Raster& r) {
  std::vector<std::uint8_t> o(signature, signature + 8);
  std::vector<std::uint8_t> ihdr;
  put32be(ihdr, r.w);
  put32be(ihdr, r.h);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter method 0, no interlace
  chunk(o, "IHDR", ihdr);
  const std::size_t row = 3 * static_cast<std::size_t>(r.w);
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * r.h);
  for (int y = 0; y < r.h; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), r.rgb.begin() + row * y, r.rgb.begin() + row * (y + 1));
  }
  // compressBound gives the largest possible output, so one compress2 call has room. The buffer is
  // then cut to the real size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) return {};
  packed.resize(packed_size);
  chunk(o, "IDAT", packed);
  chunk(o, "IEND", {});
  return o;
}

// Only the signature and IHDR are read, with IHDR required as the first chunk. Zero sizes and
// sizes above 2^31-1 are refused so that both fit in an int.
std::optional<Size2> png_size(std::span<const std::uint8_t> b) {
  if (b.size() < 24) return std::nullopt;
  for (int i = 0; i < 8; ++i) {
    if (b[i] != signature[i]) return std::nullopt;
  }
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  const std::uint32_t w = get32be(b, 16), h = get32be(b, 20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
  return Size2{static_cast<int>(w), static_cast<int>(h)};
}

std::optional<Raster> decode_png(std::span<const std::uint8_t> b, std::uint64_t max_pixels) {
  const auto size = png_size(b);
  // 33 bytes cover the signature plus the whole IHDR chunk: 8 + 4 + 4 + 13 + 4.
  if (!size || b.size() < 33) return std::nullopt;
  const int w = size->w, h = size->h;
  if (static_cast<std::uint64_t>(w) * h > max_pixels) return std::nullopt;
  // IHDR data starts at byte 16: bit depth is at 24, colour type at 25, compression at 26, filter
  // at 27 and interlace at 28.
  const int depth = b[24], colour = b[25], interlace = b[28];
  if (depth != 8 || interlace != 0 || b[26] != 0 || b[27] != 0) return std::nullopt;
  int channels = 0;
  // Bytes per pixel by colour type: grey 1, RGB 3, palette index 1, grey+alpha 2, RGBA 4. Depth is
  // 8, so channels equals bytes.
  switch (colour) {
    case 0:
      channels = 1;
      break;
    case 2:
      channels = 3;
      break;
    case 3:
      channels = 1;
      break;
    case 4:
      channels = 2;
      break;
    case 6:
      channels = 4;
      break;
    default:
      return std::nullopt;
  }
  std::vector<std::uint8_t> idat, palette;
  std::size_t i = 8;
  bool ended = false;
  // Chunks are walked until IEND. Each needs 12 bytes of framing (length, type and CRC) plus its
  // data.
  while (i + 12 <= b.size()) {
    const std::uint32_t len = get32be(b, i);
    // Comparing against a subtraction keeps a huge len from wrapping i + 12 + len. The loop
    // condition already guarantees b.size() - i - 12 does not underflow.
    if (len > b.size() - i - 12) return std::nullopt;
    const std::uint8_t* type = &b[i + 4];
    const std::uint32_t crc = get32be(b, i + 8 + len);
    // A bad CRC on any chunk, ancillary ones included, rejects the whole file.
    if (crc32(crc32(0L, Z_NULL, 0), type, len + 4) != crc) return std::nullopt;
    auto data = b.subspan(i + 8, len);
    // All IDAT chunks join into one zlib stream, while a later PLTE replaces an earlier one.
    if (type[0] == 'I' && type[1] == 'D' && type[2] == 'A' && type[3] == 'T')
      idat.insert(idat.end(), data.begin(), data.end());
    if (type[0] == 'P' && type[1] == 'L' && type[2] == 'T' && type[3] == 'E') palette.assign(data.begin(), data.end());
    if (type[0] == 'I' && type[1] == 'E' && type[2] == 'N' && type[3] == 'D') {
      ended = true;
      break;
    }
    i += 12 + len;
  }
  // The file fails if IEND is missing, there is no image data, or a palette image lacks at least
  // one full entry.
  if (!ended || idat.empty() || (colour == 3 && palette.size() < 3)) return std::nullopt;
  const std::size_t stride = static_cast<std::size_t>(w) * channels;
  // Deflate expands at most about 1032 to 1: more promised pixels than that means a damaged file.
  if ((stride + 1) * h > idat.size() * 1100) return std::nullopt;
  // Each row is one filter byte plus stride bytes, and the inflated size must match that total
  // exactly.
  std::vector<std::uint8_t> raw((stride + 1) * h);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(raw.data(), &raw_size, idat.data(), static_cast<uLong>(idat.size())) != Z_OK ||
      raw_size != raw.size()) {
    return std::nullopt;
  }
  // Undo the row filters in place; `prev` is the previous unfiltered row (zeros above the first).
  std::vector<std::uint8_t> zero(stride, 0);
  const int bpp = channels;
  for (int y = 0; y < h; ++y) {
    // Rows are undone top to bottom in place, so prev already holds the unfiltered row above.
    std::uint8_t* cur = &raw[y * (stride + 1) + 1];
    const std::uint8_t* prev = y == 0 ? zero.data() : &raw[(y - 1) * (stride + 1) + 1];
    const int filter = cur[-1];
    for (std::size_t x = 0; x < stride; ++x) {
      const int a = x >= static_cast<std::size_t>(bpp) ? cur[x - bpp] : 0;
      const int up = prev[x];
      const int c = x >= static_cast<std::size_t>(bpp) ? prev[x - bpp] : 0;
      int add = 0;
      switch (filter) {
        case 0:
          add = 0;
          break;
        case 1:
          add = a;
          break;
        case 2:
          add = up;
          break;
        case 3:
          // The average filter uses the floor of the mean of left and up.
          add = (a + up) / 2;
          break;
        case 4:
          add = paeth(a, up, c);
          break;
        default:
          return std::nullopt;
      }
      // The sum wraps modulo 256 through the cast, as the filters require.
      cur[x] = static_cast<std::uint8_t>(cur[x] + add);
    }
  }
  Raster r = make_raster(w, h);
  // Blends v over white with rounding: v=0 with alpha=128 gives (0 + 255*127 + 127)/255 = 127.
  auto over_white = [](int v, int alpha) { return (v * alpha + 255 * (255 - alpha) + 127) / 255; };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* p = &raw[y * (stride + 1) + 1];
    for (int x = 0; x < w; ++x) {
      int cr = 0, cg = 0, cb = 0;
      const std::uint8_t* q = p + static_cast<std::size_t>(x) * channels;
      switch (colour) {
        case 0:
          cr = cg = cb = q[0];
          break;
        case 2:
          cr = q[0];
          cg = q[1];
          cb = q[2];
          break;
        case 3: {
          const std::size_t k = 3 * static_cast<std::size_t>(q[0]);
          // A palette index past the end of the palette leaves the pixel black.
          if (k + 2 < palette.size()) {
            cr = palette[k];
            cg = palette[k + 1];
            cb = palette[k + 2];
          }
          break;
        }
        case 4:
          cr = cg = cb = over_white(q[0], q[1]);
          break;
        case 6:
          cr = over_white(q[0], q[3]);
          cg = over_white(q[1], q[3]);
          cb = over_white(q[2], q[3]);
          break;
      }
      set_pixel(r, x, y, rgb(cr, cg, cb));
    }
  }
  return r;
}

}  // namespace kit
