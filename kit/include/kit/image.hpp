// Images: pixel rasters and the file formats the program writes (BMP, PCX, PNG, EPS made from a PNG),
// plus a PNG decoder for the program's own files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/gfx_types.hpp"

namespace kit {

// 8-bit RGB pixels, top row first, 3 bytes per pixel, no row padding.
struct Raster {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgb;
};

Raster make_raster(int w, int h, std::uint32_t packed = 0xFFFFFF);  // filled with one colour (white)
std::uint32_t pixel_at(const Raster&, int x, int y);                // packed r + 256 g + 65536 b
void set_pixel(Raster&, int x, int y, std::uint32_t packed);        // outside: ignored

enum class ImageFormat { bmp = 1, eps = 2, pcx = 3, png = 4 };

// The writers below show nothing. On failure, a given `why` receives one short line naming the cause
// for the user ("The folder does not exist: /a/b", "No space is left on the disk", ...).

// Saves the current 2D target's picture (bmp, pcx or png; eps is made by write_eps_from_png).
// False when the file cannot be written or the format is eps.
bool save_target_image(const std::string& path, ImageFormat, std::string* why = nullptr);
// The encoding half of save_target_image: writes the raster in the format to the path.
bool write_image_file(const std::string& path, ImageFormat, const Raster&, std::string* why = nullptr);

std::optional<Size2> png_size(const std::string& path);  // width and height from the IHDR chunk
std::optional<Size2> png_size(std::span<const std::uint8_t> bytes);
// An Encapsulated PostScript page of page_w x page_h points showing the PNG scaled to the whole box.
bool write_eps_from_png(const std::string& eps, const std::string& png, int page_w, int page_h,
                        std::string* why = nullptr);

// Pixel budgets of the decoders: a header promising more pixels than the budget is refused before
// anything is allocated. The default fits any picture the program writes or ships.
constexpr std::uint64_t default_pixel_budget = std::uint64_t{1} << 26;
// Files read for pictures: at most this many bytes.
constexpr std::int64_t max_image_file_bytes = std::int64_t{256} << 20;

std::vector<std::uint8_t> encode_bmp(const Raster&);  // 24-bit, bottom-up, rows padded to 4 bytes
std::vector<std::uint8_t> encode_pcx(const Raster&);  // version 5, RLE, 3 planes of 8 bits
std::vector<std::uint8_t> encode_png(const Raster&);  // 8-bit RGB, filter 0, one IDAT
std::vector<std::uint8_t> encode_eps(const Raster&, int page_w, int page_h);
// 8-bit grey, RGB, palette, grey+alpha and RGBA, not interlaced.
std::optional<Raster> decode_png(std::span<const std::uint8_t>, std::uint64_t max_pixels = default_pixel_budget);
// 24-bit uncompressed.
std::optional<Raster> decode_bmp(std::span<const std::uint8_t>, std::uint64_t max_pixels = default_pixel_budget);
// Version 5, 3 planes of 8 bits.
std::optional<Raster> decode_pcx(std::span<const std::uint8_t>, std::uint64_t max_pixels = default_pixel_budget);
// The picture formats above, recognised by content (not by name: the splash file has an odd name).
std::optional<Raster> decode_image(std::span<const std::uint8_t>, std::uint64_t max_pixels = default_pixel_budget);
std::optional<Size2> image_size(std::span<const std::uint8_t>);  // size from the header only

// A regular file's bytes, at most max_bytes of them; nullopt for a missing file, a pipe or device, a
// larger file or a read error. Never blocks on a pipe.
std::optional<std::vector<std::uint8_t>> read_file_bytes(const std::string& path,
                                                         std::int64_t max_bytes = max_image_file_bytes);
// Replaces the file whole (temporary file, then rename): a failed write keeps the old file.
bool write_file_bytes(const std::string& path, std::span<const std::uint8_t>, std::string* why = nullptr);

}  // namespace kit
