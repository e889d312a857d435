// 2D graphics: drawing targets, areas and user units, lines, polygons, text, markers, pictures and
// off-screen bitmaps. Every target keeps its own picture as an item list (plus a 3D frame underneath
// when it was last drawn by the scene), so windows repaint without the program.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/gfx_types.hpp"
#include "kit/image.hpp"
#include "kit/scene.hpp"

namespace kit {

void select_target(Target);  // main area, a pane, a dialog picture field, a bitmap
Target current_target();
Size2 target_size();  // pixels of the current target
Size2 target_size(const Target&);

// Area: fractions of the target, y up; default the whole target. Units: user units of the area; default 0..1.
void set_area(double x1, double y1, double x2, double y2);
void set_units(double x1, double y1, double x2, double y2);
void clear_area();                      // fills the area with the background (white)
void set_colour(std::uint32_t packed);  // black at start
void set_line_width(int px);
void draw_line(double x1, double y1, double x2, double y2);
void draw_polyline(std::span<const double> x, std::span<const double> y);
void fill_polygon(std::span<const double> x, std::span<const double> y);
// Families 1 and 101 (both the sans font); width and height are fractions of the AREA.
void set_font(int family, double width, double height);
enum class Justify { left, centre, right };
// (x, y): left end, centre or right end of the text's vertical middle; angle 90 turns it counter-clockwise.
void draw_text(double x, double y, std::string_view text, Justify = Justify::left, int angle_deg = 0);
void draw_marker(double x, double y, int symbol);  // symbol 2: filled dot, 1.2 % of the area height
// Scaled into the area; false if missing, undecodable or larger than max_pixels. A file is decoded
// once and kept while it stays the same file (same inode, size and time), so repaints cost no decoding.
bool draw_picture_file(const std::string& path, std::uint64_t max_pixels = std::uint64_t{1} << 26);

int create_bitmap(int w, int h);       // white; handle > 0
int capture_bitmap();                  // copy of the current target's picture (GL targets rendered now)
void put_bitmap(int b, int x, int y);  // pixels, top-left, into the current target
void destroy_bitmap(int b);
bool bitmap_exists(int b);

// ---- The picture model (read by the backends and by tests) ----

struct Box {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};
struct Font2d {
  int family = 101;
  double width = 0.01, height = 0.02;
};

enum class ItemKind { clear, line, polyline, polygon, text, marker, picture, bitmap };

// One drawing operation with the settings in force when it was made. Coordinates are kept as the
// program passed them (user units of `units`, inside `area`); a bitmap put keeps pixel x, y.
struct Item2d {
  ItemKind kind = ItemKind::clear;
  Box area;
  Box units;
  std::uint32_t colour = 0;
  int line_width = 1;
  Font2d font;
  std::vector<double> x, y;
  std::string text;  // text; picture: the file path
  Justify just = Justify::left;
  int angle = 0;
  int symbol = 0;
  std::shared_ptr<const Raster> pixels;                   // bitmap put; picture when we could decode it
  std::shared_ptr<const std::vector<std::uint8_t>> file;  // picture: the file's bytes (backends decode)
  Size2 image{0, 0};                                      // picture or bitmap size in pixels
};

// What a target shows: a base raster (bitmaps), then the last 3D frame if any, then the 2D items.
struct TargetPicture {
  std::shared_ptr<const Raster> base;  // bitmaps: white or captured pixels; null elsewhere (white)
  std::optional<Frame3d> frame;        // made current by a 3D draw; dropped by clearing the whole target
  std::vector<Item2d> items;           // since the last whole-target clear or 3D draw
  std::uint64_t revision = 0;          // changes with every operation on the target
};

// The picture of a target; null when nothing was ever drawn there (shows white).
const TargetPicture* find_picture(const Target&);
// Pixel rectangle of an area (fractions, y up) on a target of the given size: x0, y0 top-left, x1, y1 exclusive.
struct PixelBox {
  int x0, y0, x1, y1;
};
PixelBox area_pixels(const Box& area, Size2 target);
// User-unit point -> pixel position (x right, y down) on a target of the given size.
std::array<double, 2> user_to_pixel(const Item2d&, double x, double y, Size2 target);
// Forget every picture, bitmap and the scene with its transformation (start and stop of a backend);
// the hooks stay until set_target_hooks({}) removes them.
void reset_pictures();

}  // namespace kit
