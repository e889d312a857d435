// Rasters, file bytes, format recognition and saving a target's picture.
#include <algorithm>
#include <string_view>

#include "draw2d_state.hpp"
#include "kit/image.hpp"
#include "sysio/atomic_file.hpp"

namespace kit {

// Negative sizes are clamped to 0, which gives an empty raster. Each pixel takes three bytes in
// red, green, blue order, row after row, and every pixel is filled with the one packed colour;
// make_raster(2, 1, c) gives 6 bytes.
Raster make_raster(int w, int h, std::uint32_t packed) {
  Raster r;
  r.w = std::max(w, 0);
  r.h = std::max(h, 0);
  r.rgb.resize(3 * static_cast<std::size_t>(r.w) * r.h);
  for (std::size_t i = 0; i < r.rgb.size(); i += 3) {
    r.rgb[i] = static_cast<std::uint8_t>(red_of(packed));
    r.rgb[i + 1] = static_cast<std::uint8_t>(green_of(packed));
    r.rgb[i + 2] = static_cast<std::uint8_t>(blue_of(packed));
  }
  return r;
}

// Reads outside the raster return 0 instead of failing. The byte index is 3*(y*w+x), so on a
// 4-wide raster pixel (1,2) starts at byte 27.
std::uint32_t pixel_at(const Raster& r, int x, int y) {
  if (x < 0 || y < 0 || x >= r.w || y >= r.h) return 0;
  const std::size_t i = 3 * (static_cast<std::size_t>(y) * r.w + x);
  return rgb(r.rgb[i], r.rgb[i + 1], r.rgb[i + 2]);
}

// Writes outside the raster are dropped, so decoders can call this without their own bounds
// checks.
void set_pixel(Raster& r, int x, int y, std::uint32_t packed) {
  if (x < 0 || y < 0 || x >= r.w || y >= r.h) return;
  const std::size_t i = 3 * (static_cast<std::size_t>(y) * r.w + x);
  r.rgb[i] = static_cast<std::uint8_t>(red_of(packed));
  r.rgb[i + 1] = static_cast<std::uint8_t>(green_of(packed));
  r.rgb[i + 2] = static_cast<std::uint8_t>(blue_of(packed));
}

// At most max_bytes are read through sysio::read_file. Any failure it reports gives nullopt;
// otherwise the bytes are copied into a vector.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path, std::int64_t max_bytes) {
  std::string s;
  if (!sysio::read_file(path, s, max_bytes)) return std::nullopt;
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

namespace {

// The cause is stored only when the caller passed a place for it. It always returns false, so
// callers can write `return failed(...)` or `ok || failed(...)`.
bool failed(std::string* why, std::string cause) {
  if (why) *why = std::move(cause);
  return false;
}

}  // namespace

// The bytes go through write_file_atomically. On failure the cause text comes from
// write_failure_cause for this path.
bool write_file_bytes(const std::string& path, std::span<const std::uint8_t> bytes, std::string* why) {
  const sysio::IoStatus st =
      sysio::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return st.ok() || failed(why, sysio::write_failure_cause(st, path));
}

// The image is encoded in memory first and then written in one call. EPS gets a page half the
// raster's pixel size each way, using integer division: a 640 by 480 raster gives a 320 by 240
// bounding box, and 641 wide gives 320.
bool write_image_file(const std::string& path, ImageFormat format, const Raster& r, std::string* why) {
  switch (format) {
    case ImageFormat::bmp:
      return write_file_bytes(path, encode_bmp(r), why);
    case ImageFormat::pcx:
      return write_file_bytes(path, encode_pcx(r), why);
    case ImageFormat::png:
      return write_file_bytes(path, encode_png(r), why);
    case ImageFormat::eps:
      return write_file_bytes(path, encode_eps(r, r.w / 2, r.h / 2), why);
  }
  // Reached only for a format value outside the four handled above.
  return failed(why, "Unknown image format");
}

// The current target is rendered at call time, so the saved pixels are whatever render_target
// returns at that moment.
bool save_target_image(const std::string& path, ImageFormat format, std::string* why) {
  // EPS is made from a PNG: write_eps_from_png.
  if (format == ImageFormat::eps) return failed(why, "An EPS file is made from a PNG file");
  const Raster r = gfx::render_target(current_target());
  // An empty picture is reported as an error rather than written as a zero-size image.
  if (r.w <= 0 || r.h <= 0) return failed(why, "The picture is empty");
  return write_image_file(path, format, r, why);
}

// The whole file is read with read_file_bytes' default limit, but only the header is examined.
std::optional<Size2> png_size(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return std::nullopt;
  return png_size(*bytes);
}

// page_w and page_h go straight into the bounding box. The PNG must decode through decode_png with
// its default pixel limit, so it must be 8-bit and not interlaced.
bool write_eps_from_png(const std::string& eps, const std::string& png, int page_w, int page_h, std::string* why) {
  auto bytes = read_file_bytes(png);
  if (!bytes) return failed(why, "The PNG file could not be read back: " + png);
  auto r = decode_png(*bytes);
  if (!r) return failed(why, "The PNG file could not be read back: " + png);
  return write_file_bytes(eps, encode_eps(*r, page_w, page_h), why);
}

// The decoder is chosen from leading bytes only: PNG needs at least 8 bytes, BMP 2, and PCX the
// full 128-byte header with its encoding byte at 1. Each decoder then checks the rest and applies
// max_pixels; unknown headers give nullopt.
std::optional<Raster> decode_image(std::span<const std::uint8_t> b, std::uint64_t max_pixels) {
  if (b.size() >= 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return decode_png(b, max_pixels);
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return decode_bmp(b, max_pixels);
  if (b.size() >= 128 && b[0] == 0x0A && b[2] == 1) return decode_pcx(b, max_pixels);
  return std::nullopt;
}

std::optional<Size2> image_size(std::span<const std::uint8_t> b) {
  auto u16 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8); };
  auto s32 = [&](std::size_t i) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[i]) | (std::uint32_t{b[i + 1]} << 8) |
                                     (std::uint32_t{b[i + 2]} << 16) | (std::uint32_t{b[i + 3]} << 24));
  };
  if (b.size() >= 24 && b[0] == 0x89 && b[1] == 'P') return png_size(b);
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M') {
    // BMP stores width and height as little-endian signed 32-bit values at bytes 18 and 22.
    const std::int32_t w = s32(18), h = s32(22);
    // A top-down file stores a negative height; INT_MIN has no positive counterpart.
    if (w > 0 && h != 0 && h != INT32_MIN) return Size2{w, h < 0 ? -h : h};
    return std::nullopt;
  }
  if (b.size() >= 128 && b[0] == 0x0A) {
    // PCX stores inclusive bounds (xmin at 4, ymin at 6, xmax at 8, ymax at 10), so bounds 0..639
    // give a width of 640.
    const int w = u16(8) - u16(4) + 1, h = u16(10) - u16(6) + 1;
    if (w > 0 && h > 0) return Size2{w, h};
  }
  return std::nullopt;
}

}  // namespace kit
