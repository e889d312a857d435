/*
 * Converts between the kit's packed RGB rasters and Qt images, and paints target pictures.
 * compose_picture fills the image white, draws the base raster, then a 3D frame rendered
 * off-screen by render_frame, then the 2D items through paint_item. Frames of one scene share a
 * prepared drawing from drawing_for, which keeps a most-recently-used list of at most three
 * entries. Item coordinates become pixels through the area and user-coordinate helpers, and texts
 * are narrowed to their characters' share of the width.
 */
#include "picture_paint.hpp"

#include "offscreen_gl.hpp"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace kit::qt {

// Rows are w*3 bytes (R, G, B), top row first, so a 2x1 raster needs 6 bytes. A raster with no
// size or too few bytes gives a white image, sized zero on a negative side.
QImage raster_to_image(const Raster& r) {
  QImage img(std::max(r.w, 0), std::max(r.h, 0), QImage::Format_RGB32);
  if (r.w <= 0 || r.h <= 0 || r.rgb.size() < std::size_t(r.w) * r.h * 3) {
    img.fill(Qt::white);
    return img;
  }
  for (int y = 0; y < r.h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    const std::uint8_t* p = r.rgb.data() + std::size_t(y) * r.w * 3;
    for (int x = 0; x < r.w; ++x, p += 3) line[x] = qRgb(p[0], p[1], p[2]);
  }
  return img;
}

// A null image gives a default raster. Other formats are converted to RGB32 first, so alpha is
// dropped.
Raster image_to_raster(const QImage& src) {
  Raster r;
  if (src.isNull()) return r;
  QImage img = src.format() == QImage::Format_RGB32 ? src : src.convertToFormat(QImage::Format_RGB32);
  r.w = img.width();
  r.h = img.height();
  r.rgb.resize(std::size_t(r.w) * r.h * 3);
  for (int y = 0; y < r.h; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    std::uint8_t* p = r.rgb.data() + std::size_t(y) * r.w * 3;
    for (int x = 0; x < r.w; ++x, p += 3) {
      p[0] = std::uint8_t(qRed(line[x]));
      p[1] = std::uint8_t(qGreen(line[x]));
      p[2] = std::uint8_t(qBlue(line[x]));
    }
  }
  return r;
}

namespace {

// An entry matches only when owner, revision, style, vertex count and facet count all equal the
// scene's.
struct CacheEntry {
  // Identity by ownership, not address: a new scene may reuse a freed one's memory.
  std::weak_ptr<const SceneData> scene;
  std::uint64_t revision = 0;
  DrawStyle style = DrawStyle::flat;
  std::size_t vertices = 0, facets = 0;
  std::shared_ptr<const SceneDrawing> drawing;
};

std::list<CacheEntry>& cache() {
  static std::list<CacheEntry> c;
  return c;
}

QColor colour_of(std::uint32_t packed) { return QColor(red_of(packed), green_of(packed), blue_of(packed)); }

QRectF area_rect(const Box& area, Size2 size) {
  PixelBox b = area_pixels(area, size);
  return QRectF(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
}

QFont font_for(const Item2d& it, Size2 size) {
  QRectF a = area_rect(it.area, size);
  QFont f = QApplication::font();
  f.setStyleHint(QFont::SansSerif);
  // The font height is a fraction of the area height: 0.05 of a 400 px area gives 20 px, and never
  // less than 1 px.
  double px = std::max(1.0, it.font.height * a.height());
  f.setPixelSize(std::max(1, int(std::lround(px))));
  // Stretch the characters so that an average one is `width` of the area wide.
  double want = it.font.width * a.width();
  double have = QFontMetricsF(f).averageCharWidth();
  // For example, want 8 px and have 10 px gives stretch 80. The result is kept within 1..4000.
  if (want > 0 && have > 0) f.setStretch(std::clamp(int(std::lround(100.0 * want / have)), 1, 4000));
  return f;
}

QPointF to_pixel(const Item2d& it, double x, double y, Size2 size) {
  auto p = user_to_pixel(it, x, y, size);
  return QPointF(p[0], p[1]);
}

void paint_item(QPainter& g, const Item2d& it, Size2 size) {
  QColor c = colour_of(it.colour);
  switch (it.kind) {
    case ItemKind::clear: {
      PixelBox b = area_pixels(it.area, size);
      g.fillRect(QRect(b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0), Qt::white);
      break;
    }
    case ItemKind::line:
    case ItemKind::polyline: {
      QPen pen(c);
      pen.setWidth(std::max(1, it.line_width));
      pen.setCapStyle(Qt::FlatCap);
      pen.setJoinStyle(Qt::MiterJoin);
      g.setPen(pen);
      g.setBrush(Qt::NoBrush);
      QPolygonF poly;
      // Pairs beyond the shorter of x and y are ignored, and fewer than two points draw nothing.
      for (std::size_t k = 0; k < std::min(it.x.size(), it.y.size()); ++k) poly << to_pixel(it, it.x[k], it.y[k], size);
      if (poly.size() >= 2) g.drawPolyline(poly);
      break;
    }
    case ItemKind::polygon: {
      QPolygonF poly;
      for (std::size_t k = 0; k < std::min(it.x.size(), it.y.size()); ++k) poly << to_pixel(it, it.x[k], it.y[k], size);
      g.setPen(Qt::NoPen);
      g.setBrush(c);
      if (poly.size() >= 3) g.drawPolygon(poly);
      break;
    }
    case ItemKind::text: {
      if (it.x.empty() || it.y.empty()) break;
      QFont f = font_for(it, size);
      QString s = QString::fromUtf8(it.text.data(), qsizetype(it.text.size()));
      // A text never takes more room than its characters' share (width of the area each): the program
      // lays texts out by that share, and wide glyphs would otherwise run into what lies beside them.
      const double share = it.font.width * area_rect(it.area, size).width() * double(s.size());
      // Only shrinks: with share 60 px, drawn 75 px and stretch 100, the new stretch is floor(80)
      // = 80.
      if (const double drawn = QFontMetricsF(f).horizontalAdvance(s); share > 0 && drawn > share) {
        const int stretch = f.stretch() > 0 ? f.stretch() : 100;
        f.setStretch(std::clamp(int(std::floor(stretch * share / drawn)), 1, 4000));
      }
      QFontMetricsF fm(f);
      double w = fm.horizontalAdvance(s);
      double dx = it.just == Justify::left ? 0 : it.just == Justify::centre ? -w / 2 : -w;
      // Placing the baseline at (ascent - descent) / 2 below the point centres the glyphs
      // vertically on it.
      double baseline = (fm.ascent() - fm.descent()) / 2;
      g.save();
      g.setRenderHint(QPainter::TextAntialiasing, true);
      g.setFont(f);
      g.setPen(c);
      g.translate(to_pixel(it, it.x[0], it.y[0], size));
      // Qt turns clockwise on a y-down device, so negating makes a positive angle turn
      // counter-clockwise.
      if (it.angle != 0) g.rotate(-it.angle);
      g.drawText(QPointF(dx, baseline), s);
      g.restore();
      break;
    }
    case ItemKind::marker: {
      if (it.x.empty() || it.y.empty()) break;
      QRectF a = area_rect(it.area, size);
      // The diameter is 1.2% of the area height, at least 3 px: a 500 px area gives 6 px.
      double d = std::max(3.0, 0.012 * a.height());
      QPointF p = to_pixel(it, it.x[0], it.y[0], size);
      g.save();
      g.setRenderHint(QPainter::Antialiasing, true);
      g.setPen(Qt::NoPen);
      g.setBrush(c);
      g.drawEllipse(p, d / 2, d / 2);
      g.restore();
      break;
    }
    case ItemKind::picture: {
      QImage img;
      // Raw pixels take precedence over encoded file bytes, and bytes that do not decode draw
      // nothing.
      if (it.pixels)
        img = raster_to_image(*it.pixels);
      else if (it.file)
        img = QImage::fromData(it.file->data(), int(it.file->size()));
      if (img.isNull()) break;
      g.save();
      g.setRenderHint(QPainter::SmoothPixmapTransform, true);
      g.drawImage(area_rect(it.area, size), img);
      g.restore();
      break;
    }
    case ItemKind::bitmap: {
      if (!it.pixels || it.x.empty() || it.y.empty()) break;
      // The first coordinates are taken directly as pixels, floored, and the bitmap is drawn at
      // its natural size without the area mapping.
      g.drawImage(QPointF(std::floor(it.x[0]), std::floor(it.y[0])), raster_to_image(*it.pixels));
      break;
    }
  }
}

}  // namespace

std::shared_ptr<const SceneDrawing> drawing_for(const std::shared_ptr<const SceneData>& scene, int style) {
  // The scene is dereferenced, so it must not be null.
  const SceneData& s = *scene;
  DrawStyle ds = style_from_code(style);
  auto& c = cache();
  // A scene that is gone takes its drawing with it.
  c.remove_if([](const CacheEntry& e) { return e.scene.expired(); });
  // Equal owners: neither weak or shared pointer orders before the other.
  auto same = [&](const CacheEntry& e) { return !e.scene.owner_before(scene) && !scene.owner_before(e.scene); };
  for (auto it = c.begin(); it != c.end(); ++it) {
    if (same(*it) && it->revision == s.revision && it->style == ds && it->vertices == s.x.size() &&
        it->facets == s.facet_material.size()) {
      // The hit moves to the front. The trim below then drops the least recently used entries
      // beyond three.
      c.splice(c.begin(), c, it);
      return c.front().drawing;
    }
  }
  auto drawing = std::make_shared<const SceneDrawing>(prepare_drawing(s, ds));
  c.push_front({scene, s.revision, ds, s.x.size(), s.facet_material.size(), drawing});
  while (c.size() > 3) c.pop_back();
  return drawing;
}

void forget_drawings() { cache().clear(); }

CameraLights camera_of(const Frame3d& f) {
  CameraLights c;
  c.eye = f.camera.eye;
  c.target = f.camera.target;
  c.up = f.camera.up;
  c.light1 = f.lights.light1;
  c.light2 = f.lights.light2;
  return c;
}

QImage render_frame(const Frame3d& f, int w, int h) {
  if (w <= 0 || h <= 0) return {};
  if (!f.scene) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
  }
  auto drawing = drawing_for(f.scene, f.style);
  // A high-definition frame renders with 4 samples, any other frame without multisampling.
  QImage img = render_offscreen(*f.scene, *drawing, camera_of(f), w, h, f.high_definition ? 4 : 0);
  // When no GL context can be made, the frame falls back to white instead of a null image.
  if (img.isNull()) {
    img = QImage(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
  }
  return img;
}

void paint_items(QPainter& g, const std::vector<Item2d>& items, Size2 size) {
  // Items draw without antialiasing. Text and markers turn on their own hints inside save/restore.
  g.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& it : items) paint_item(g, it, size);
}

QImage compose_picture(const TargetPicture* p, Size2 size) {
  // A zero or negative size still gives a 1x1 image.
  int w = std::max(size.w, 1), h = std::max(size.h, 1);
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::white);
  if (!p) return img;
  QPainter g(&img);
  if (p->base) g.drawImage(0, 0, raster_to_image(*p->base));
  // The frame is rendered at the picture's own clamped size and drawn over the base raster.
  if (p->frame) g.drawImage(0, 0, render_frame(*p->frame, w, h));
  paint_items(g, p->items, size);
  g.end();
  return img;
}

}  // namespace kit::qt
