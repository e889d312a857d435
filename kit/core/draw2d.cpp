// 2D pictures of the drawing targets: the settings in force (area, units, colour, line width, font),
// the item list of every target, off-screen bitmaps and the backend's target hooks.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "draw2d_state.hpp"
#include "kit/backend.hpp"
#include "kit/draw2d.hpp"
#include "kit/model.hpp"
#include "sysio/fields.hpp"

namespace kit {

namespace gfx {

// One state for the process, made on first use and shared by every drawing call.
State& st() {
  static State s;
  return s;
}

// A target not drawn on yet gets an empty picture here.
TargetPicture& picture_of(const Target& t) { return st().pictures[t]; }

void touched(const Target& t, TargetPicture& p) {
  // Every change bumps revision and calls the changed hook when one is set, so a backend can
  // redraw.
  ++p.revision;
  if (st().hooks.changed) st().hooks.changed(t);
}

namespace {

// The box is clipped to the raster, with x1 and y1 exclusive. Example: (-5, 2, 10, 4) on an
// 8-pixel-wide raster fills columns 0..7 of rows 2 and 3.
void fill_rect(Raster& r, PixelBox b, std::uint32_t colour) {
  b.x0 = std::max(b.x0, 0);
  b.y0 = std::max(b.y0, 0);
  b.x1 = std::min(b.x1, r.w);
  b.y1 = std::min(b.y1, r.h);
  for (int y = b.y0; y < b.y1; ++y) {
    for (int x = b.x0; x < b.x1; ++x) set_pixel(r, x, y, colour);
  }
}

// Copies three bytes per pixel with the source's corner at (x0, y0), skipping each source pixel
// that falls outside dst.
void blit(Raster& dst, const Raster& src, int x0, int y0) {
  for (int y = 0; y < src.h; ++y) {
    const int dy = y0 + y;
    if (dy < 0 || dy >= dst.h) continue;
    for (int x = 0; x < src.w; ++x) {
      const int dx = x0 + x;
      if (dx < 0 || dx >= dst.w) continue;
      std::copy_n(&src.rgb[3 * (static_cast<std::size_t>(y) * src.w + x)], 3,
                  &dst.rgb[3 * (static_cast<std::size_t>(dy) * dst.w + dx)]);
    }
  }
}

}  // namespace

// Without a rendering backend a picture is its base (or white) with clears and bitmap puts applied;
// lines, text and 3D frames leave no pixels (the headless backend records them as data instead).
Raster render_target(const Target& t) {
  // A render hook replaces all of the drawing below.
  if (st().hooks.render) return st().hooks.render(t);
  const Size2 s = target_size(t);
  Raster r = make_raster(std::max(s.w, 0), std::max(s.h, 0));
  const TargetPicture* p = find_picture(t);
  if (!p) return r;
  // A base of another size is ignored.
  if (p->base && p->base->w == r.w && p->base->h == r.h) r = *p->base;
  for (const Item2d& it : p->items) {
    // A clear is always white, whatever colour the item carries.
    if (it.kind == ItemKind::clear) fill_rect(r, area_pixels(it.area, s), 0xFFFFFF);
    // Bitmap items are placed at their single point, read as pixels and truncated.
    if (it.kind == ItemKind::bitmap && it.pixels && it.x.size() == 1 && it.y.size() == 1) {
      blit(r, *it.pixels, static_cast<int>(it.x[0]), static_cast<int>(it.y[0]));
    }
  }
  return r;
}

}  // namespace gfx

using gfx::st;

void set_target_hooks(TargetHooks h) { st().hooks = std::move(h); }
const TargetHooks& get_target_hooks() { return st().hooks; }

namespace {

// Sizes as the headless backend has them: the main area and panes from the window model, picture
// fields from their size in dialog units.
Size2 model_size(const Target& t) {
  switch (t.kind) {
    case Target::main_area:
      // The main area is pane 0 of the window model.
      return model::pane_size(0);
    case Target::pane:
      return model::pane_size(t.id);
    case Target::picture: {
      const FieldModel* f = model::find_field(t.dialog, t.id);
      if (!f || !f->def) return {0, 0};
      // Pixels per dialog unit when no backend is running: a field of 100 × 40 units gives 150 ×
      // 65 pixels.
      std::array<double, 2> unit{1.5, 1.625};
      if (Backend* b = current_backend()) unit = b->dialog_unit_pixels();
      return {static_cast<int>(std::lround(f->def->size_w * unit[0])),
              static_cast<int>(std::lround(f->def->size_h * unit[1]))};
    }
    case Target::bitmap:
      break;
  }
  return {0, 0};
}

// Snapshots the settings in force, so later set_ calls leave items already drawn unchanged.
Item2d new_item(ItemKind kind) {
  const gfx::State& g = st();
  Item2d it;
  it.kind = kind;
  it.area = g.area;
  it.units = g.units;
  it.colour = g.colour;
  it.line_width = g.line_width;
  it.font = g.font;
  return it;
}

void add_item(Item2d it) {
  const Target t = st().current;
  TargetPicture& p = gfx::picture_of(t);
  p.items.push_back(std::move(it));
  gfx::touched(t, p);
}

// An item of the points common to x and y; fewer than `fewest` draw nothing.
void add_points_item(ItemKind kind, std::span<const double> x, std::span<const double> y, std::size_t fewest) {
  // Extra points of the longer span are dropped: five x and three y give three points.
  const std::size_t n = std::min(x.size(), y.size());
  if (n < fewest) return;
  Item2d it = new_item(kind);
  it.x.assign(x.begin(), x.begin() + n);
  it.y.assign(y.begin(), y.begin() + n);
  add_item(std::move(it));
}

// True when the area, in fractions of the target and with either corner first, reaches 0 and 1 on
// both axes.
bool covers_whole(const Box& a) {
  return std::min(a.x1, a.x2) <= 0 && std::min(a.y1, a.y2) <= 0 && std::max(a.x1, a.x2) >= 1 &&
         std::max(a.y1, a.y2) >= 1;
}

}  // namespace

void select_target(Target t) { st().current = t; }
Target current_target() { return st().current; }
Size2 target_size() { return target_size(st().current); }

Size2 target_size(const Target& t) {
  // Bitmaps take their size from their own table, even when a size hook is set.
  if (t.kind == Target::bitmap) {
    auto it = st().bitmaps.find(t.id);
    if (it == st().bitmaps.end()) return {0, 0};
    return {it->second.w, it->second.h};
  }
  if (st().hooks.size) return st().hooks.size(t);
  return model_size(t);
}

void set_area(double x1, double y1, double x2, double y2) { st().area = {x1, y1, x2, y2}; }
void set_units(double x1, double y1, double x2, double y2) { st().units = {x1, y1, x2, y2}; }
// Only the low 24 bits are kept.
void set_colour(std::uint32_t packed) { st().colour = packed & 0xFFFFFF; }
// Widths below 1 become 1.
void set_line_width(int px) { st().line_width = std::max(px, 1); }
void set_font(int family, double width, double height) { st().font = {family, width, height}; }

void clear_area() {
  const Target t = st().current;
  TargetPicture& p = gfx::picture_of(t);
  if (covers_whole(st().area)) {
    // A whole clear starts the picture afresh (and drops a 3D frame); the list never grows without end.
    p.items.clear();
    p.frame.reset();
    p.base.reset();
  }
  // A partial clear keeps what lies under it and adds a clear item over it.
  p.items.push_back(new_item(ItemKind::clear));
  gfx::touched(t, p);
}

void draw_line(double x1, double y1, double x2, double y2) {
  Item2d it = new_item(ItemKind::line);
  it.x = {x1, x2};
  it.y = {y1, y2};
  add_item(std::move(it));
}

void draw_polyline(std::span<const double> x, std::span<const double> y) {
  add_points_item(ItemKind::polyline, x, y, 2);
}

void fill_polygon(std::span<const double> x, std::span<const double> y) { add_points_item(ItemKind::polygon, x, y, 3); }

void draw_text(double x, double y, std::string_view text, Justify j, int angle_deg) {
  Item2d it = new_item(ItemKind::text);
  it.x = {x};
  it.y = {y};
  // Texts come from blank-padded fields: trailing blanks carry no ink and would shift centred text.
  it.text = std::string(sysio::trim_right(text));
  it.just = j;
  it.angle = angle_deg;
  add_item(std::move(it));
}

void draw_marker(double x, double y, int symbol) {
  Item2d it = new_item(ItemKind::marker);
  it.x = {x};
  it.y = {y};
  it.symbol = symbol;
  add_item(std::move(it));
}

namespace {

// The last picture file decoded, with what identifies that version of the file.
struct DecodedPicture {
  // path, dev, ino, size and mtime_ns identify the file version. A change in any of these, or in
  // max_pixels, decodes the file again.
  std::string path;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  std::int64_t mtime_ns = 0;
  std::uint64_t max_pixels = 0;
  Size2 image{0, 0};
  std::shared_ptr<const Raster> pixels;
  std::shared_ptr<const std::vector<std::uint8_t>> file;
};

DecodedPicture& last_picture() {
  static DecodedPicture p;
  return p;
}

// The product is taken in 64 bits so large sizes do not overflow. A zero or negative side never
// counts as within.
bool within(Size2 s, std::uint64_t max_pixels) {
  return s.w > 0 && s.h > 0 && static_cast<std::uint64_t>(s.w) * static_cast<std::uint64_t>(s.h) <= max_pixels;
}

}  // namespace

// Adds a picture item for a regular file that fits max_pixels, decoding only when the cached file
// or budget differs. The cache is emptied before reading, so a failure leaves nothing to reuse and
// the next call reads again. Items share the cached pixels and bytes. Returns false and draws
// nothing when the file is missing, unreadable, empty or over budget.
bool draw_picture_file(const std::string& path, std::uint64_t max_pixels) {
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
  const std::int64_t mtime_ns = std::int64_t{sb.st_mtim.tv_sec} * 1000000000 + sb.st_mtim.tv_nsec;
  DecodedPicture& c = last_picture();
  if (c.path != path || c.dev != sb.st_dev || c.ino != sb.st_ino || c.size != sb.st_size || c.mtime_ns != mtime_ns ||
      c.max_pixels != max_pixels) {
    c = DecodedPicture{};
    // A picture larger than its budget could never be shown at a sensible cost: it is not read at all.
    const std::int64_t max_bytes =
        static_cast<std::int64_t>(std::min<std::uint64_t>(4 * max_pixels + 65536, max_image_file_bytes));
    auto bytes = read_file_bytes(path, max_bytes);
    if (!bytes || bytes->empty()) return false;
    std::optional<Size2> header = image_size(*bytes);
    // The header alone can reject an image before any decoding.
    if (header && !within(*header, max_pixels)) return false;
    std::optional<Raster> pixels = decode_image(*bytes, max_pixels);
    // The decode hook is tried only when the built-in decoder gives no pixels.
    if (!pixels && st().hooks.decode) pixels = st().hooks.decode(*bytes);
    if (pixels && !within({pixels->w, pixels->h}, max_pixels)) return false;
    // With no pixels but a readable header, the item carries the size and the bytes but no pixels.
    std::optional<Size2> size = pixels ? Size2{pixels->w, pixels->h} : header;
    if (!size || !within(*size, max_pixels)) return false;
    c.image = *size;
    if (pixels) c.pixels = std::make_shared<const Raster>(std::move(*pixels));
    c.file = std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes));
    c.path = path;
    c.dev = sb.st_dev;
    c.ino = sb.st_ino;
    c.size = sb.st_size;
    c.mtime_ns = mtime_ns;
    c.max_pixels = max_pixels;
  }
  Item2d it = new_item(ItemKind::picture);
  it.text = path;
  it.image = c.image;
  it.pixels = c.pixels;
  it.file = c.file;
  add_item(std::move(it));
  return true;
}

int create_bitmap(int w, int h) {
  gfx::State& g = st();
  // Ids come from next_bitmap and are not reused until reset_pictures. Negative sizes become 0.
  const int id = g.next_bitmap++;
  g.bitmaps[id] = {std::max(w, 0), std::max(h, 0)};
  return id;
}

int capture_bitmap() {
  // The current target's rendering becomes the base of the new bitmap's picture.
  Raster r = gfx::render_target(st().current);
  const int id = create_bitmap(r.w, r.h);
  TargetPicture& p = gfx::picture_of({Target::bitmap, id, 0});
  p.base = std::make_shared<const Raster>(std::move(r));
  return id;
}

void put_bitmap(int b, int x, int y) {
  if (!bitmap_exists(b)) return;
  Item2d it = new_item(ItemKind::bitmap);
  // The bitmap is rendered now, so later drawing on it does not change this item.
  Raster r = gfx::render_target({Target::bitmap, b, 0});
  it.image = {r.w, r.h};
  it.pixels = std::make_shared<const Raster>(std::move(r));
  it.x = {static_cast<double>(x)};
  it.y = {static_cast<double>(y)};
  // A put that covers the whole target hides everything under it: drop that, so that repeated
  // puts (exports, animation frames) do not pile up pictures.
  const Target t = st().current;
  const Size2 ts = target_size(t);
  // Example: a 640 × 480 bitmap put at (0, 0) on a 640 × 480 target clears the target first.
  if (x <= 0 && y <= 0 && x + it.image.w >= ts.w && y + it.image.h >= ts.h) {
    TargetPicture& p = gfx::picture_of(t);
    p.items.clear();
    p.frame.reset();
    p.base.reset();
  }
  add_item(std::move(it));
}

// Items that already show the bitmap keep their own pixels.
void destroy_bitmap(int b) {
  st().bitmaps.erase(b);
  st().pictures.erase({Target::bitmap, b, 0});
}

bool bitmap_exists(int b) { return st().bitmaps.count(b) > 0; }

const TargetPicture* find_picture(const Target& t) {
  auto it = st().pictures.find(t);
  return it == st().pictures.end() ? nullptr : &it->second;
}

PixelBox area_pixels(const Box& a, Size2 s) {
  // Areas run upward from 0 to 1 while pixels run down. Example: (0.25, 0, 0.75, 0.5) on 400 × 200
  // gives x 100..300 and y 100..200.
  const double lx = std::min(a.x1, a.x2), hx = std::max(a.x1, a.x2);
  const double ly = std::min(a.y1, a.y2), hy = std::max(a.y1, a.y2);
  return {static_cast<int>(std::lround(lx * s.w)), static_cast<int>(std::lround((1 - hy) * s.h)),
          static_cast<int>(std::lround(hx * s.w)), static_cast<int>(std::lround((1 - ly) * s.h))};
}

// User units map onto the area, then the area maps onto pixels with y flipped. Example: units
// 0..10 across area 0..1 put x = 5 at 200 on a 400-pixel width. A zero span of units maps every
// value to the area's first edge.
std::array<double, 2> user_to_pixel(const Item2d& it, double x, double y, Size2 s) {
  const double ux = it.units.x2 - it.units.x1, uy = it.units.y2 - it.units.y1;
  const double fx = ux != 0 ? (x - it.units.x1) / ux : 0;
  const double fy = uy != 0 ? (y - it.units.y1) / uy : 0;
  const double ax = it.area.x1 + fx * (it.area.x2 - it.area.x1);
  const double ay = it.area.y1 + fy * (it.area.y2 - it.area.y1);
  return {ax * s.w, (1 - ay) * s.h};
}

void reset_pictures() {
  gfx::State& g = st();
  // Hooks survive the reset; everything else in the state returns to its defaults.
  TargetHooks hooks = std::move(g.hooks);
  g = gfx::State{};
  g.hooks = std::move(hooks);
}

}  // namespace kit
