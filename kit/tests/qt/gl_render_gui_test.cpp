// The fixed-function renderer on its own: a two-coloured cube rendered off-screen.

#include "../../qt/gl_render.hpp"
#include "../../qt/offscreen_gl.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
  kit::qt::SceneView view() const { return {x, y, z, start, corners, material, colours, defined}; }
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
    auto arrays = kit::qt::build_render_arrays(c.view(), style);
    QImage img = kit::qt::render_offscreen(arrays, cam, 200, 150);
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
  auto arrays = kit::qt::build_render_arrays(r.view(), kit::qt::DrawStyle::flat);
  QImage img = kit::qt::render_offscreen(arrays, cam, 200, 150);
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
  kit::qt::SceneView v{x, y, z, start, corners, material, colours, defined};
  auto arrays = kit::qt::build_render_arrays(v, kit::qt::DrawStyle::unlit);
  QImage img = kit::qt::render_offscreen(arrays, cam, 240, 120);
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
  auto arrays = kit::qt::build_render_arrays(r.view(), kit::qt::DrawStyle::wire);
  QImage img = kit::qt::render_offscreen(arrays, cam, 200, 150, 4);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.pixel(100, 75) & 0xFFFFFF, 0xFFFFFFu);  // inside the outline: background
  int coloured = 0;
  for (int x = 0; x < 200; ++x)
    if ((img.pixel(x, 75) & 0xFFFFFF) != 0xFFFFFFu) ++coloured;
  EXPECT_GE(coloured, 2);  // the left and right edges (front and back square)
}

}  // namespace
