// The fixed-function renderer on its own: a two-coloured cube rendered off-screen.

#include "../../qt/gl_render.hpp"
#include "../../qt/offscreen_gl.hpp"
#include "literal_render.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>

namespace {

QApplication& app() {
  static int argc = 1;
  static char name[] = "gl_render_gui_test";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    return new QApplication(argc, argv);
  }();
  return *a;
}

// A scene from flat tables: facet f (from 0) has the corners corners[start[f] .. start[f+1]-1] and the
// material material[f]; material m (from 1) has colours[m-1] when defined[m-1] is set.
kit::SceneData scene_of(std::vector<float> x, std::vector<float> y, std::vector<float> z, const std::vector<int>& start,
                        const std::vector<int>& corners, const std::vector<int>& material,
                        const std::vector<std::uint32_t>& colours, const std::vector<std::uint8_t>& defined) {
  kit::SceneData s;
  s.x = std::move(x), s.y = std::move(y), s.z = std::move(z);
  for (std::size_t f = 0; f + 1 < start.size(); ++f) {
    const int size = start[f + 1] - start[f];
    if (s.facet_runs.empty() || s.facet_runs.back().size != size) s.facet_runs.push_back({start[f], int(f), size});
  }
  s.corners = corners;
  s.facet_material = material;
  s.wide = true;
  for (std::size_t m = 0; m < colours.size(); ++m)
    s.wide_materials.push_back(defined[m] ? (colours[m] | kit::material_defined_bit) : 0);
  return s;
}

QImage render(const kit::SceneData& s, kit::qt::DrawStyle style, const kit::qt::CameraLights& cam, int w, int h,
              int samples = 0) {
  return kit::qt::render_offscreen(s, kit::qt::prepare_drawing(s, style), cam, w, h, samples);
}

// Unit cube from -1 to 1; facets counter-clockwise seen from outside. Facet 1 (z = +1) has
// material 1, the others material 2.
struct Cube {
  std::vector<float> x, y, z;
  std::vector<int> start, corners, material;
  std::vector<std::uint32_t> colours;
  std::vector<std::uint8_t> defined;

  explicit Cube(bool reversed) {
    for (int i = 0; i < 8; ++i) {
      x.push_back(i & 1 ? 1.f : -1.f);
      y.push_back(i & 2 ? 1.f : -1.f);
      z.push_back(i & 4 ? 1.f : -1.f);
    }
    // vertex number = 1 + (x>0) + 2 (y>0) + 4 (z>0)
    const int faces[6][4] = {{5, 6, 8, 7}, {1, 3, 4, 2}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (int f = 0; f < 6; ++f) {
      start.push_back(int(corners.size()));
      for (int k = 0; k < 4; ++k) corners.push_back(faces[f][reversed ? 3 - k : k]);
      material.push_back(f == 0 ? 1 : 2);
    }
    start.push_back(int(corners.size()));
    colours = {0x0000C8u /* red 200 */, 0x00B400u /* green 180 */};
    defined = {1, 1};
  }
  kit::SceneData scene() const { return scene_of(x, y, z, start, corners, material, colours, defined); }
};

int channel_distance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Lit colour of a face whose normal points at both lights: ambient 0.3 + 2 x 0.6 diffuse.
QRgb lit(int r, int g, int b, double f) {
  auto c = [f](int v) { return std::min(255, int(std::lround(v * f))); };
  return qRgb(c(r), c(g), c(b));
}

TEST(GlRender, CubeFrontFaceAndCornersAndInnerFace) {
  app();
  kit::qt::CameraLights cam;
  cam.eye = {0, 0, 20};
  cam.target = {0, 0, 0};
  cam.up = {0, 1, 0};
  // Lights placed so that the front face gets a known, unsaturated share: cos = 0.5 each.
  const float s = 20.f * std::sqrt(3.f);
  cam.light1 = {s, 0, 21};
  cam.light2 = {-s, 0, 21};

  for (auto style : {kit::qt::DrawStyle::flat, kit::qt::DrawStyle::gouraud}) {
    Cube c(false);
    QImage img = render(c.scene(), style, cam, 200, 150);
    ASSERT_FALSE(img.isNull());
    ASSERT_EQ(img.size(), QSize(200, 150));
    for (QPoint p : {QPoint(0, 0), QPoint(199, 0), QPoint(0, 149), QPoint(199, 149)})
      EXPECT_EQ(img.pixel(p) & 0xFFFFFF, 0xFFFFFFu);
    QRgb centre = img.pixel(100, 75);
    if (style == kit::qt::DrawStyle::flat)
      EXPECT_LE(channel_distance(centre, lit(200, 0, 0, 0.3 + 0.6)), 6) << std::hex << centre;
    else  // vertex normals of a cube corner lean outwards: darker, still red
      EXPECT_TRUE(qRed(centre) > 100 && qGreen(centre) < 20) << std::hex << centre;
  }

  Cube r(true);
  QImage img = render(r.scene(), kit::qt::DrawStyle::flat, cam, 200, 150);
  ASSERT_FALSE(img.isNull());
  // The front face now turns away and is culled; the back face's inside faces the viewer.
  QRgb centre = img.pixel(100, 75);
  EXPECT_EQ(qRed(centre), 0) << std::hex << centre;
  EXPECT_GT(qGreen(centre), 100) << std::hex << centre;
}

TEST(GlRender, FieldOfViewMatchesPickingFormula) {
  app();
  // A square of half-width 1 at distance 6 fills exactly the horizontal field (tan = 1/6).
  kit::qt::CameraLights cam;
  cam.eye = {0, 0, 6};
  std::vector<float> x = {-0.5f, 0.5f, 0.5f, -0.5f}, y = {-0.5f, -0.5f, 0.5f, 0.5f}, z(4, 0.f);
  std::vector<int> start = {0, 4}, corners = {1, 2, 3, 4}, material = {1};
  std::vector<std::uint32_t> colours = {0};
  std::vector<std::uint8_t> defined = {1};
  QImage img = render(scene_of(x, y, z, start, corners, material, colours, defined), kit::qt::DrawStyle::unlit, cam,
                      240, 120);
  ASSERT_FALSE(img.isNull());
  // Half-width 0.5 at distance 6 covers half of the width: columns 60..179, rows 0..119 (h/w = 1/2).
  EXPECT_EQ(img.pixel(62, 60) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(57, 60) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(177, 60) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(182, 60) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(img.pixel(120, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(img.pixel(120, 117) & 0xFFFFFF, 0u);
}

TEST(GlRender, WireDrawsOutlinesWithoutCulling) {
  app();
  kit::qt::CameraLights cam;
  cam.eye = {0, 0, 20};
  Cube r(true);
  QImage img = render(r.scene(), kit::qt::DrawStyle::wire, cam, 200, 150, 4);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.pixel(100, 75) & 0xFFFFFF, 0xFFFFFFu);  // inside the outline: background
  int coloured = 0;
  for (int x = 0; x < 200; ++x)
    if ((img.pixel(x, 75) & 0xFFFFFF) != 0xFFFFFFu) ++coloured;
  EXPECT_GE(coloured, 2);  // the left and right edges (front and back square)
}

// ---- The drawing against its reference: the same pixels ----

QImage render_literal(const kit::SceneData& s, kit::qt::DrawStyle style, const kit::qt::CameraLights& cam, int w,
                      int h) {
  QOffscreenSurface surface;
  QOpenGLContext ctx;
  if (!ctx.create()) return {};
  surface.setFormat(ctx.format());
  surface.create();
  if (!ctx.makeCurrent(&surface)) return {};
  QImage image;
  {
    QOpenGLFramebufferObjectFormat fmt;
    fmt.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(w, h, fmt);
    if (fbo.isValid() && fbo.bind()) {
      literal_render::draw(literal_render::build(s, style), s, cam, w, h);
      fbo.release();
      image = fbo.toImage(true).convertToFormat(QImage::Format_RGB32);
    }
  }
  ctx.doneCurrent();
  return image;
}

// Facets of 3 to 6 corners over a wavy sheet folded back over itself (so that the depth test decides),
// in colours from a handful that repeat, some materials seen from both sides, some undefined or beyond
// the table, and facets that cannot be drawn (a corner 0 or past the vertices, a run of two corners).
kit::SceneData mixed_scene(int cells, bool narrow, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
  kit::SceneData s;
  const int n = cells + 1;
  for (int layer = 0; layer < 2; ++layer)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const float u = float(i) / float(cells) * 4 - 2, v = float(j) / float(cells) * 4 - 2;
        s.x.push_back(u + jitter(rng));
        s.y.push_back(v + jitter(rng));
        s.z.push_back(0.3f * std::sin(2 * u) * std::cos(v) + (layer ? 0.15f : 0.0f) + jitter(rng));
      }
  auto at = [&](int layer, int i, int j) { return 1 + layer * n * n + j * n + i; };
  std::vector<std::vector<int>> facets;
  for (int layer = 0; layer < 2; ++layer)
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        const int a = at(layer, i, j), b = at(layer, i + 1, j), c = at(layer, i + 1, j + 1), d = at(layer, i, j + 1);
        const bool flip = layer == 1;  // the upper sheet faces down
        switch (rng() % 6) {
          case 0:
            facets.push_back(flip ? std::vector<int>{a, c, b} : std::vector<int>{a, b, c});
            facets.push_back(flip ? std::vector<int>{a, d, c} : std::vector<int>{a, c, d});
            break;
          case 1: {  // a pentagon through the middle of the top edge's neighbour
            const int e = j + 2 <= cells ? at(layer, i, j + 2) : d;
            facets.push_back(flip ? std::vector<int>{a, e, d, c, b} : std::vector<int>{a, b, c, d, e});
            break;
          }
          case 2: {
            const int e = i + 2 <= cells ? at(layer, i + 2, j) : b, g = i + 2 <= cells ? at(layer, i + 2, j + 1) : c;
            facets.push_back(flip ? std::vector<int>{a, d, c, g, e, b} : std::vector<int>{a, b, e, g, c, d});
            break;
          }
          default:
            facets.push_back(flip ? std::vector<int>{a, d, c, b} : std::vector<int>{a, b, c, d});
        }
      }
  const int nv = int(s.x.size());
  facets.push_back({1, 2, 0});           // a corner 0
  facets.push_back({1, 2, nv + 1, 3});   // a corner past the vertices
  facets.push_back({4, 5});              // two corners
  facets.push_back({7, 8, 9, nv + 40});  // past the vertices again
  const std::uint32_t palette[] = {0x2040E0, 0x20C060, 0xE0E020, 0x0080FF, 0x804020, 0xFFFFFF, 0x000000};
  const int materials = 40;
  std::vector<std::uint32_t> colours;
  for (int m = 1; m <= materials; ++m) colours.push_back(palette[rng() % 7]);
  for (const auto& f : facets) {
    const int size = int(f.size());
    if (s.facet_runs.empty() || s.facet_runs.back().size != size)
      s.facet_runs.push_back({std::int64_t(s.corners.size()), int(s.facet_material.size()), size});
    s.corners.insert(s.corners.end(), f.begin(), f.end());
    s.facet_material.push_back(int(rng() % (materials + 3)) - 1);  // -1 .. materials + 1
  }
  // Materials 5, 10, ... undefined; 3, 13, 23, ... seen from both sides.
  if (narrow) {
    s.material_palette.assign(std::begin(palette), std::end(palette));
    for (int m = 1; m <= materials; ++m) {
      const auto k = std::find(std::begin(palette), std::end(palette), colours[std::size_t(m - 1)]) - std::begin(palette);
      s.material_slot.push_back(m % 5 == 0 ? 0 : std::uint8_t(k + 1));
    }
  } else {
    s.wide = true;
    for (int m = 1; m <= materials; ++m)
      s.wide_materials.push_back(m % 5 == 0 ? 0 : colours[std::size_t(m - 1)] | kit::material_defined_bit);
  }
  for (int m = 3; m <= materials; m += 10) {
    s.both_sides.resize(std::size_t(m), 0);
    s.both_sides[std::size_t(m - 1)] = 1;
  }
  return s;
}

// A convex polygon of more corners than the drawing's chunk holds, seen from both sides, and two
// quadrilaterals over it, one facing up, one down.
kit::SceneData large_polygon() {
  kit::SceneData s;
  const int k = 20000;
  for (int i = 0; i < k; ++i) {
    const double a = 2 * 3.14159265358979 * i / k;
    s.x.push_back(float(1.5 * std::cos(a)));
    s.y.push_back(float(1.5 * std::sin(a)));
    s.z.push_back(float(0.2 * std::cos(3 * a)));
  }
  for (int i = 1; i <= k; ++i) s.corners.push_back(i);
  s.facet_runs.push_back({0, 0, k});
  s.facet_material.push_back(1);
  for (float x0 : {-1.0f, 0.2f}) {
    const int v = int(s.x.size()) + 1;
    s.x.insert(s.x.end(), {x0, x0 + 0.6f, x0 + 0.6f, x0});
    s.y.insert(s.y.end(), {-0.3f, -0.3f, 0.3f, 0.3f});
    s.z.insert(s.z.end(), {0.25f, 0.1f, 0.1f, 0.25f});
    if (s.facet_runs.back().size != 4) s.facet_runs.push_back({std::int64_t(s.corners.size()), int(s.facet_material.size()), 4});
    if (x0 < 0)
      s.corners.insert(s.corners.end(), {v, v + 1, v + 2, v + 3});
    else
      s.corners.insert(s.corners.end(), {v, v + 3, v + 2, v + 1});
    s.facet_material.push_back(2);
  }
  s.wide = true;
  s.wide_materials = {0x3070C0 | kit::material_defined_bit, 0x10A010 | kit::material_defined_bit};
  s.both_sides = {1};
  return s;
}

int drawn_pixels(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
  return n;
}

TEST(GlRender, EveryStyleGivesThePixelsOfTheWholeTriangleArrays) {
  app();
  struct Case {
    const char* name;
    kit::SceneData scene;
  };
  // 60 x 60 cells on two sheets: more than ten chunks of facets.
  const Case cases[] = {{"mixed, wide materials", mixed_scene(60, false, 7)},
                        {"mixed, palette materials", mixed_scene(25, true, 11)},
                        {"polygon larger than a chunk", large_polygon()}};
  kit::qt::CameraLights cams[2];
  cams[0].eye = {2.5f, -6.0f, 5.0f};
  cams[0].up = {0, 0, 1};
  cams[0].light1 = {10, -10, 20};
  cams[0].light2 = {-10, 5, 8};
  cams[1].eye = {-1.0f, 2.0f, -7.0f};  // from below: the other sheet's side and the turned-round copies
  cams[1].light1 = {-4, 4, -20};
  cams[1].light2 = {3, 0, 2};
  for (const Case& c : cases)
    for (const auto& cam : cams)
      for (auto style : {kit::qt::DrawStyle::wire, kit::qt::DrawStyle::unlit, kit::qt::DrawStyle::flat,
                         kit::qt::DrawStyle::gouraud}) {
        const QImage want = render_literal(c.scene, style, cam, 320, 240);
        const QImage got = render(c.scene, style, cam, 320, 240);
        ASSERT_FALSE(want.isNull());
        ASSERT_FALSE(got.isNull());
        EXPECT_GT(drawn_pixels(want), style == kit::qt::DrawStyle::wire ? 300 : 3000) << c.name << " style " << int(style);
        EXPECT_TRUE(got == want) << c.name << " style " << int(style);
      }
}

TEST(GlRender, DrawingKeepsNoCopyOfTheScene) {
  const kit::SceneData s = mixed_scene(20, false, 3);
  const std::int64_t facets = kit::facet_count(s), vertices = kit::vertex_count(s);
  // Nothing per facet in any style (the lit ones work out the facet normals as they draw); Gouraud
  // keeps a normal per vertex.
  ASSERT_GT(facets, 0);
  EXPECT_LT(kit::qt::drawing_bytes(kit::qt::prepare_drawing(s, kit::qt::DrawStyle::unlit)), 256);
  EXPECT_LT(kit::qt::drawing_bytes(kit::qt::prepare_drawing(s, kit::qt::DrawStyle::wire)), 256);
  EXPECT_LT(kit::qt::drawing_bytes(kit::qt::prepare_drawing(s, kit::qt::DrawStyle::flat)), 256);
  EXPECT_LE(kit::qt::drawing_bytes(kit::qt::prepare_drawing(s, kit::qt::DrawStyle::gouraud)), 12 * vertices + 256);
}

}  // namespace
